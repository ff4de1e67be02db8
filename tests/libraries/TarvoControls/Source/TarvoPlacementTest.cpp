/*
 * Checks how a form is placed: CentredPlace centres a size over a reference rectangle and shifts
 * it into a display's work area, and PlacementReference picks such a rectangle, or none, from the
 * form position and the reference form's state. Both get their displays from the fixture's fake
 * screens, so the expected numbers do not depend on the monitors of the machine.
 */
#include "libraries/TarvoControls/Source/TarvoPlacement.h"

#include "tests/support/FakeUiServices.h"

#include <gtest/gtest.h>
#include <optional>

namespace {

// The primary display with a task bar at the bottom, and a smaller one to its right.
class Placement : public ::testing::Test {
 protected:
  // Each Add takes the bounds, then the work area, as left, top, right, bottom; the task bar takes
  // the lowest 40 rows of the first display.
  Placement() {
    fScreens.Add({0, 0, 1920, 1080}, {0, 0, 1920, 1040})
        .Add({1920, 0, 3200, 1024}, {1920, 0, 3200, 1024});
  }
  tt_test::TFakeScreens fScreens;
};

} // namespace

TEST_F(Placement, CentredAndKeptInsideTheWorkArea) {
  struct Case {
    const char* what;
    TRect reference;
    TSize size;
    TRect placed;
  };
  // Near the right edge the centre is x = 1800, so a width of 400 would span 1600 to 2000; it
  // moves left by 80 to end at 1920. A width of 2000 would start at -40; the left edge wins, so it
  // starts at 0 and runs out on the right.
  const Case cases[] = {
      {"over the main form", {100, 100, 900, 700}, {400, 200}, {300, 300, 700, 500}},
      {"odd sums truncate", {101, 0, 900, 701}, {400, 200}, {300, 250, 700, 450}},
      {"wider than the work area", {0, 0, 1920, 1040}, {2000, 300}, {0, 370, 2000, 670}},
      {"taller: the top stays on the area", {0, 0, 1920, 1040}, {300, 1100}, {810, 0, 1110, 1100}},
      {"near the right edge", {1700, 100, 1900, 300}, {400, 100}, {1520, 150, 1920, 250}},
      {"near the bottom", {100, 1000, 300, 1040}, {100, 200}, {150, 840, 250, 1040}},
      {"on the second display", {2000, 0, 3200, 1024}, {400, 200}, {2400, 412, 2800, 612}},
      {"off the second display's right edge",
       {3000, 500, 3400, 600},
       {600, 100},
       {2600, 500, 3200, 600}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(CentredPlace(c.reference, c.size, fScreens), c.placed);
  }
}

TEST_F(Placement, ReferenceByPosition) {
  const TRect main{2000, 100, 2800, 700};
  struct Case {
    const char* what;
    TFormPosition position;
    std::optional<TRect> reference;
    bool visible, minimized;
    std::optional<TRect> expected;
  };
  // The form starts at x = 2000, hence display index 1, the second one added. Its own rectangle
  // counts only while it is visible and not minimised.
  const Case cases[] = {
      {"main form centre", poMainFormCenter, main, true, false, main},
      {"hidden main form: its display", poMainFormCenter, main, false, false,
       fScreens.Display(1).WorkArea},
      {"minimised form: the display", poMainFormCenter, main, true, true,
       fScreens.Display(1).WorkArea},
      {"desktop centre", poDesktopCenter, main, true, false, fScreens.Display(1).WorkArea},
      {"no reference form", poMainFormCenter, std::nullopt, true, false, std::nullopt},
      {"screen centre: the window system's", poScreenCenter, main, true, false, std::nullopt},
      {"designed", poDesigned, main, true, false, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(PlacementReference(c.position, c.reference, c.visible, c.minimized, fScreens),
              c.expected);
  }
}
