#include "libraries/TarvoControls/Source/TarvoPlacement.h"

#include <gtest/gtest.h>
#include <optional>

namespace {

// The primary display with a task bar at the bottom, and a smaller one to its right.
const TDisplayAreas kDisplays({{0, 0, 1920, 1040}, {1920, 0, 3200, 1024}});

} // namespace

TEST(TarvoPlacement, DisplayOfARectangleIsTheLargestOverlap) {
  struct Case {
    TRect rect;
    int display;
  };
  const Case cases[] = {
      {{100, 100, 500, 400}, 0},
      {{1800, 100, 2100, 400}, 1},   // 180 columns on the second, 120 on the primary
      {{1770, 100, 2070, 400}, 0},   // 150 on each: the first of equals
      {{5000, 5000, 5100, 5100}, 0}, // on none
      {{2000, 900, 2400, 1100}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rect.Left);
    EXPECT_EQ(kDisplays.DisplayOf(c.rect), c.display);
  }
  EXPECT_EQ(kDisplays.DisplayAt({1920, 0}), 1);
  EXPECT_EQ(kDisplays.DisplayAt({1919, 1039}), 0);
  EXPECT_EQ(kDisplays.DisplayAt({100, 1039 + 1}), 0); // the task bar: no work area, primary
  EXPECT_EQ(kDisplays.DisplayAt({-10, -10}), 0);
}

TEST(TarvoPlacement, CentredAndKeptInsideTheWorkArea) {
  struct Case {
    const char* what;
    TRect reference;
    TSize size;
    TRect placed;
  };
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
    EXPECT_EQ(CentredPlace(c.reference, c.size, kDisplays), c.placed);
  }
}

TEST(TarvoPlacement, ReferenceByPosition) {
  const TRect main{2000, 100, 2800, 700};
  struct Case {
    const char* what;
    TFormPosition position;
    std::optional<TRect> reference;
    bool visible, minimized;
    std::optional<TRect> expected;
  };
  const Case cases[] = {
      {"main form centre", poMainFormCenter, main, true, false, main},
      {"hidden main form: its display", poMainFormCenter, main, false, false,
       kDisplays.WorkArea(1)},
      {"minimised form: the display", poMainFormCenter, main, true, true, kDisplays.WorkArea(1)},
      {"desktop centre", poDesktopCenter, main, true, false, kDisplays.WorkArea(1)},
      {"no reference form", poMainFormCenter, std::nullopt, true, false, std::nullopt},
      {"screen centre: the window system's", poScreenCenter, main, true, false, std::nullopt},
      {"designed", poDesigned, main, true, false, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(PlacementReference(c.position, c.reference, c.visible, c.minimized, kDisplays),
              c.expected);
  }
}
