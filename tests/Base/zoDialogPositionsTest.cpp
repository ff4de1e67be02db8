/*
 * Checks where a dialog is placed when it opens and what is kept of its place when it closes. The
 * geometry tests pass plain rectangles to RestoreDialogPlace, IsCentredOn, FitRectToArea and
 * FitPopupToDisplay, with two fake displays standing in for the real screens, so the results do
 * not depend on the machine. The last test takes TDialogPositions through load, write and save,
 * and compares the settings with a golden XML text. Rectangles are given as left, top, right,
 * bottom.
 */
#include "Base/zoDialogPositions.h"

#include "tests/support/FakeUiServices.h"
#include "tests/support/XmlCompare.h"

#include <gtest/gtest.h>
#include <memory>
#include <optional>

namespace {

// The primary display with a task bar at the bottom, and a smaller one to its right.
const tt_test::TFakeScreens& Displays() {
  // Built on the first call and shared by the tests after it; they get it as const, so no test can
  // change the displays for another.
  static const std::unique_ptr<tt_test::TFakeScreens> kScreens = [] {
    auto fake = std::make_unique<tt_test::TFakeScreens>();
    // The first rectangle is the whole display, the second its work area: 1080 against 1040 leaves
    // 40 pixels for the task bar. The second display has no task bar, so both of its rectangles
    // are equal.
    fake->Add({0, 0, 1920, 1080}, {0, 0, 1920, 1040})
        .Add({1920, 0, 3200, 1024}, {1920, 0, 3200, 1024});
    return fake;
  }();
  return *kScreens;
}
// The centre is (500, 400), the point that the stored mainX and mainY values and the centred
// rectangles below refer to.
const TRect kMain{100, 100, 900, 700};

// Whatever is left out becomes kNoPlaceValue, which means not stored. Place(50, 60) is thus a
// position without a size or a main window centre.
TStoredPlace Place(int x, int y, int w = kNoPlaceValue, int h = kNoPlaceValue,
                   int mainX = kNoPlaceValue, int mainY = kNoPlaceValue) {
  return {x, y, w, h, mainX, mainY};
}

} // namespace

TEST(DialogPositions, Restore) {
  const TSize size{400, 200};
  // The 400 by 200 dialog centred on kMain: 500 - 200 = 300 and 400 - 100 = 300.
  const TRect centred{300, 300, 700, 500};
  struct Case {
    const char* what;
    bool sizeable;
    std::optional<TRect> copy;
    TStoredPlace stored;
    std::vector<TRect> others;
    std::optional<TRect> bounds;
    TSize answerSize;
  };
  // A stored place is used only if more than a quarter of the dialog's 80000 square pixels lies on
  // a work area. At x = -200, y = 940 the visible part is 200 * 100 = 20000, exactly a quarter, so
  // the dialog is centred; at x = -199 it is 20100 and the place holds. Across two displays, the
  // second one shows 300 * 84 = 25200. Where another dialog of the kind already stands, the new
  // one moves by 24 pixels right and down until the spot is free.
  const Case cases[] = {
      {"nothing stored: placed as usual", false, {}, {}, {}, std::nullopt, size},
      {"stored on the main window's display",
       false,
       {},
       Place(50, 60, 999, 999, 500, 400),
       {},
       TRect{50, 60, 450, 260},
       size},
      {"stored without a main window centre",
       false,
       {},
       Place(2000, 60),
       {},
       TRect{2000, 60, 2400, 260},
       size},
      // Most of it lies on the second display's work area.
      {"across two displays", false, {}, Place(1820, 940), {}, TRect{1820, 940, 2220, 1140}, size},
      {"stored while the main window was on another display",
       false,
       {},
       Place(50, 60, 400, 200, 2500, 400),
       {},
       std::nullopt,
       size},
      {"second copy", false, centred, {}, {centred}, TRect{324, 324, 724, 524}, size},
      {"third copy",
       false,
       centred,
       {},
       {centred, {324, 324, 724, 524}},
       TRect{348, 348, 748, 548},
       size},
      {"a copy in another 3-pixel cell stays",
       false,
       TRect{303, 300, 703, 500},
       {},
       {centred},
       TRect{303, 300, 703, 500},
       size},
      {"three quarters off: centred instead", false, {}, Place(-300, 940), {}, centred, size},
      {"exactly a quarter on the area is not enough",
       false,
       {},
       Place(-200, 940),
       {},
       centred,
       size},
      {"more than a quarter is",
       false,
       {},
       Place(-199, 940),
       {},
       TRect{-199, 940, 201, 1140},
       size},
      {"three quarters off and the centre taken",
       false,
       {},
       Place(-300, 940),
       {centred},
       TRect{324, 324, 724, 524},
       size},
      {"sizeable: the stored size",
       true,
       {},
       Place(50, 60, 500, 300),
       {},
       TRect{50, 60, 550, 360},
       {500, 300}},
      {"sizeable without a place still takes the size",
       true,
       {},
       Place(kNoPlaceValue, kNoPlaceValue, 500, 300),
       {},
       std::nullopt,
       {500, 300}},
      {"fixed border keeps its size",
       false,
       {},
       Place(50, 60, 500, 300),
       {},
       TRect{50, 60, 450, 260},
       size},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TRestoreRequest request;
    request.Size = size;
    request.Sizeable = c.sizeable;
    request.OpenCopy = c.copy;
    request.Stored = c.stored;
    request.MainBounds = kMain;
    request.OthersOfKind = c.others;
    request.CentreReference = kMain;
    // An answer without bounds leaves the placing to the caller, yet its size still counts: a
    // sizeable dialog may have a stored size and no position.
    const TRestoreAnswer answer = RestoreDialogPlace(request, Displays());
    EXPECT_EQ(answer.Bounds, c.bounds);
    EXPECT_EQ(answer.Size, c.answerSize);
  }
}

TEST(DialogPositions, CentredWithinAPixel) {
  struct Case {
    TRect bounds;
    bool centred;
  };
  // The centres are compared, not the edges. {300, 301, 699, 500} has its centre at (499.5,
  // 400.5), half a pixel off each way, and passes; a shift of 2 on one axis fails.
  const Case cases[] = {{{300, 300, 700, 500}, true},  {{301, 299, 701, 499}, true},
                        {{302, 300, 702, 500}, false}, {{300, 302, 700, 502}, false},
                        {{300, 301, 699, 500}, true},  {{1820, 940, 2220, 1140}, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bounds.Left);
    EXPECT_EQ(IsCentredOn(c.bounds, kMain), c.centred);
  }
}

TEST(DialogPositions, FitIntoAnArea) {
  const TRect area{0, 0, 1920, 1040};
  struct Case {
    TRect rect;
    bool fitSize;
    TRect fitted;
  };
  // A rectangle that sticks out is moved back first: {1900, 1000, 2000, 1100} goes 80 left and 60
  // up. One that is too wide is cut to the area only with fitSize. Otherwise its 2050 pixels keep
  // their right edge at 1920, and the left edge ends at -130.
  const Case cases[] = {
      {{10, 10, 110, 60}, false, {10, 10, 110, 60}},
      {{1900, 1000, 2000, 1100}, false, {1820, 940, 1920, 1040}},
      {{-50, -20, 50, 30}, false, {0, 0, 100, 50}},
      {{-50, 10, 2000, 60}, false, {-130, 10, 1920, 60}}, // wider: ends on the right edge
      {{-50, 10, 2000, 60}, true, {0, 10, 1920, 60}},
      {{10, 10, 2000, 60}, true, {0, 10, 1920, 60}},
      {{10, -10, 20, 1100}, true, {10, 0, 20, 1040}},
      {{0, 0, 3000, 50}, true, {0, 0, 1920, 50}}, // needs a move: gets the area's width
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rect.Left);
    EXPECT_EQ(FitRectToArea(c.rect, area, c.fitSize), c.fitted);
  }
  // A popup opened at a point of the second display stays on it.
  EXPECT_EQ(FitPopupToDisplay({3100, 900, 3300, 1100}, {3150, 950}, false, Displays()),
            (TRect{3000, 824, 3200, 1024}));
}

TEST(DialogPositions, StoreAgainstGoldenXml) {
  TXmlDocument settings = TXmlDocument::LoadFromString(QStringLiteral(
      "<profile><Other a=\"1\"/><Dialogs><Dialog Name=\"TdlgOld\" x=\"1\" y=\"2\"/></Dialogs>"
      "</profile>"));
  TDialogPositions positions;
  positions.Load(settings.DocumentElement());
  EXPECT_EQ(positions.Read(QStringLiteral("TdlgOld")).X, 1);
  // An attribute missing from the XML reads as kNoPlaceValue, not as 0, which would be a real
  // coordinate.
  EXPECT_EQ(positions.Read(QStringLiteral("TdlgOld")).W, kNoPlaceValue);

  // The size is stored instead of the right and bottom edges: 646 - 310 = 336 and 348 - 200 = 148.
  positions.WritePlace(QStringLiteral("TdlgOrder"), {310, 200, 646, 348}, TPoint{500, 400});
  // A negative x is a valid position and is kept. Without a main window centre, mainX and mainY
  // are not written.
  positions.WritePlace(QStringLiteral("TdlgFind"), {-5, 20, 195, 120}, std::nullopt);
  // Closed centred: the size stays, the place goes.
  positions.WritePlace(QStringLiteral("TdlgSetup"), {10, 20, 110, 120}, TPoint{500, 400});
  positions.WriteCentred(QStringLiteral("TdlgSetup"));
  // Never stored and closed centred: nothing.
  positions.WriteCentred(QStringLiteral("TdlgNew"));
  positions.Save(settings.DocumentElement());

  const TXmlDocument golden = TXmlDocument::LoadFromString(QStringLiteral(
      "<profile><Other a=\"1\"/><Dialogs>"
      "<Dialog Name=\"TdlgOld\" x=\"1\" y=\"2\"/>"
      "<Dialog Name=\"TdlgOrder\" x=\"310\" y=\"200\" w=\"336\" h=\"148\" mainX=\"500\" "
      "mainY=\"400\"/>"
      "<Dialog Name=\"TdlgFind\" x=\"-5\" y=\"20\" w=\"200\" h=\"100\"/>"
      "<Dialog Name=\"TdlgSetup\" w=\"100\" h=\"100\" mainX=\"500\" mainY=\"400\"/>"
      "</Dialogs></profile>"));
  // An empty text means no difference. This also covers what must survive the save: the foreign
  // Other element and the entry for TdlgOld, which was not written again.
  EXPECT_EQ(tt_test::XmlDifference(settings.DocumentElement(), golden.DocumentElement()), "");

  const TStoredPlace setup = positions.Read(QStringLiteral("TdlgSetup"));
  EXPECT_EQ(setup.X, kNoPlaceValue);
  EXPECT_EQ(setup.W, 100);

  // Settings without the element: no store, and saving leaves the settings alone.
  TXmlDocument empty = TXmlDocument::LoadFromString(QStringLiteral("<profile/>"));
  // Loading again drops the former store, so TdlgOrder from the first settings must not be found.
  positions.Load(empty.DocumentElement());
  EXPECT_FALSE(positions.HasStore());
  EXPECT_FALSE(positions.Node(QStringLiteral("TdlgOrder"), false));
  positions.Save(empty.DocumentElement());
  EXPECT_EQ(empty.DocumentElement().ChildCount(), 0);
}
