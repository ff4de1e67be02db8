// The rearrange dialog's choices over a real desktop model (fake windows): the numbers shown
// first, typed numbers moved into the limits, OK's state, the preview rectangles, windows
// closing while the dialog is open, and the arrangement.

#include "Core/Desktop/zoMDIWindowsRearrange.h"

#include "MDIFixture.h"

#include <gtest/gtest.h>

using namespace tt_test;

namespace {

TBaseChildClass gRearranged = FakeClass(QStringLiteral("Rearranged"));

// Each test starts from an empty 1200 x 800 desktop and hands one of its sheets to a
// TWindowsRearrange, so the expected numbers follow from that size and the count of open windows.
class WindowsRearrange : public ::testing::Test {
 protected:
  void SetUp() override {
    Bind(gRearranged);
    // The static runs its initialiser once per process, so the fake modifier keys are installed a
    // single time although SetUp runs before each test.
    static const bool kKeys = [] {
      SetModifierKeys(std::make_unique<TFakeModifierKeys>());
      return true;
    }();
    (void)kKeys;
    fManager = std::make_unique<TMDIManager>(
        &fHost, [] { return std::make_unique<TFakePanel>(TRect(0, 0, 1200, 800)); });
    // Exact bounds are asserted below, so snapping must not play a part in them.
    fManager->Snapping().SetEnabled(false);
    fManager->Empty();
    fSheet = fManager->ActiveLayer();
  }
  void TearDown() override { fManager.reset(); }
  void Open(int count) {
    for (int i = 0; i < count; ++i)
      fManager->AppendChild(&gRearranged, {}, {}, true)->Display();
  }

  TFakeHost fHost;
  std::unique_ptr<TMDIManager> fManager;
  TMDILayer* fSheet = nullptr;
};

TEST_F(WindowsRearrange, TwelveWindowsOnTwelveHundredByEightHundred) {
  Open(12);
  TWindowsRearrange choices(*fSheet);
  choices.SetNaturalCounts();
  // 12 windows give 4 columns and 3 lines, 4 x 3 = 12, with no empty cell.
  EXPECT_EQ(choices.Count(TRearrangeAxis::Columns), 4);
  EXPECT_EQ(choices.Count(TRearrangeAxis::Lines), 3);
  struct Case {
    TRearrangeAxis axis;
    std::optional<int> typed;
    std::optional<int> kept;
  };
  // With 12 windows, columns stay within 2 to 7 and lines within 1 to 10: 0 and 99 move to the
  // nearer limit, 5 is kept. The empty case comes last because the checks after the loop need
  // lines without a number and columns at 5.
  const Case cases[] = {{TRearrangeAxis::Columns, 0, 2}, {TRearrangeAxis::Columns, 99, 7},
                        {TRearrangeAxis::Columns, 5, 5}, {TRearrangeAxis::Lines, 0, 1},
                        {TRearrangeAxis::Lines, 99, 10}, {TRearrangeAxis::Lines, {}, {}}};
  for (const Case& c : cases) {
    EXPECT_EQ(choices.SetCount(c.axis, c.typed), c.kept);
    EXPECT_EQ(choices.Count(c.axis), c.kept);
  }
  choices.SetKind(TRearrangeKind::Lines);
  EXPECT_FALSE(choices.CanArrange()) << "no number of lines";
  choices.SetKind(TRearrangeKind::Columns);
  EXPECT_TRUE(choices.CanArrange());

  // Tile uses lines here: 3 lines of 4 windows over the 161 x 113 box's sheet area.
  choices.SetKind(TRearrangeKind::Tile);
  const TWindowsRearrange::TPreview preview = choices.Preview(161, 113);
  ASSERT_EQ(preview.Rects.size(), 12U);
  EXPECT_EQ(preview.Rects, GridRects(TRearrangeAxis::Lines, 3, QRectF(preview.Geometry.Area), 12));
  ASSERT_TRUE(choices.Arrange());
  // One of 4 cells across is 1200 / 4 = 300 wide, and one of 3 down is 800 / 3 = 266.67 high,
  // rounded to 267.
  const TRect first = fSheet->MRU(0)->Bounds();
  EXPECT_EQ(first.Left, 0);
  EXPECT_EQ(first.Top, 0);
  EXPECT_EQ(first.Right, 300);
  EXPECT_EQ(first.Bottom, NearInt(800.0 / 3));
}

TEST_F(WindowsRearrange, WindowsClosingWhileOpenNarrowTheChoices) {
  Open(12);
  TWindowsRearrange choices(*fSheet);
  choices.Observe();
  // 7 and 10 are the upper limits for 12 windows, so both numbers have to come down once only five
  // are left.
  choices.SetCount(TRearrangeAxis::Columns, 7);
  choices.SetCount(TRearrangeAxis::Lines, 10);
  for (int i = 0; i < 7; ++i)
    fSheet->MRU(0)->Free();
  // Five windows left: at most 5 columns and 5 lines.
  EXPECT_EQ(choices.Windows().size(), 5U);
  EXPECT_EQ(choices.Count(TRearrangeAxis::Columns), 5);
  EXPECT_EQ(choices.Count(TRearrangeAxis::Lines), 5);
  while (fSheet->Count() > 0)
    fSheet->MRU(0)->Free();
  EXPECT_FALSE(choices.HasWindows());
  EXPECT_FALSE(choices.CanArrange());
  EXPECT_TRUE(choices.Preview(161, 113).Rects.empty());
  EXPECT_FALSE(choices.Arrange());
}

TEST_F(WindowsRearrange, BeforeAnythingIsChosenThePreviewShowsTheWindowsWhereTheyAre) {
  Open(1);
  fSheet->Item(0)->SetBounds(TRect(120, 80, 720, 480));
  TWindowsRearrange choices(*fSheet);
  choices.SetKind(TRearrangeKind::Columns);
  // Without a number of columns there is no grid to draw, so the preview falls back to the
  // window's own bounds.
  choices.SetCount(TRearrangeAxis::Columns, {});
  const TWindowsRearrange::TPreview preview = choices.Preview(161, 113);
  ASSERT_EQ(preview.Rects.size(), 1U);
  // TRect's right and bottom lie just outside the window while QRect's corner points are inside
  // it, hence 719 and 479 for 720 and 480.
  EXPECT_EQ(preview.Rects[0],
            ScaleRect(QRect(QPoint(120, 80), QPoint(719, 479)), preview.Geometry.Scale));
  EXPECT_TRUE(preview.OnTop.empty());
  // A window on top of all sheets shows over the sheet's preview; not over its own sheet's.
  TBaseChild* ticker = fManager->AppendChild(&gRearranged, {}, {}, true);
  ticker->Display();
  ticker->Frame()->SetLayer(fManager->ActiveBoard()->Item(0));
  ticker->Frame()->SetBounds(TRect(600, 0, 1200, 400));
  const TWindowsRearrange::TPreview withTicker = choices.Preview(161, 113);
  ASSERT_EQ(withTicker.OnTop.size(), 1U);
  EXPECT_EQ(withTicker.OnTop[0], ScaleRect(QRect(600, 0, 600, 400), withTicker.Geometry.Scale));
  EXPECT_TRUE(TWindowsRearrange(*fManager->ActiveBoard()->Item(0)).Preview(161, 113).OnTop.empty());
  // A single window tiles to the whole sheet.
  choices.SetKind(TRearrangeKind::Tile);
  // Tile needs no typed number: columns are still empty here. The ticker is on another sheet, so
  // fSheet counts one window and its cell is 1200 x 800.
  ASSERT_TRUE(choices.Arrange());
  const TRect whole = fSheet->Item(0)->Bounds();
  EXPECT_EQ(whole.Right - whole.Left, 1200);
  EXPECT_EQ(whole.Bottom - whole.Top, 800);
}

} // namespace
