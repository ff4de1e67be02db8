// Arranging the windows of a sheet of a real desktop model (fake windows on a 1000 x 800
// panel): tiles, columns and lines in most-recently-used order, cascades, the windows'
// normal state and the snapping switched back.

#include "Core/Desktop/zoMDIRearrangeGeometry.h"

#include "MDIFixture.h"

#include <gtest/gtest.h>

using namespace tt_test;

namespace {

// File-wide window class that Open hands to AppendChild by address. SetUp has to bind it before
// the first window is made.
TBaseChildClass gArranged = FakeClass(QStringLiteral("Arranged"));

class Arrange : public ::testing::Test {
 protected:
  void SetUp() override {
    Bind(gArranged);
    fManager = MakeManager(fHost);
    fManager->Empty();
    fSheet = fManager->ActiveLayer();
  }
  void TearDown() override { fManager.reset(); }

  // ASSERT_NE leaves only this helper, not the calling test, so a window that could not be made
  // shows up later, for example in a check of the sheet's count.
  void Open(int count) {
    for (int i = 0; i < count; ++i) {
      TBaseChild* window = fManager->AppendChild(&gArranged, {}, {}, true);
      ASSERT_NE(window, nullptr);
      window->Display();
    }
  }
  // QRect is built from a width and height while TRect holds edges, hence the subtractions: Left
  // 80 and Right 980 give a width of 900.
  QRect BoundsOf(int mru) const {
    const TRect r = fSheet->MRU(mru)->Bounds();
    return QRect(r.Left, r.Top, r.Right - r.Left, r.Bottom - r.Top);
  }

  TFakeHost fHost;
  std::unique_ptr<TMDIManager> fManager;
  TMDILayer* fSheet = nullptr;
};

TEST_F(Arrange, ColumnsAndLinesFollowTheMostRecentlyUsedOrder) {
  Open(7);
  ASSERT_EQ(fSheet->Count(), 7);
  // The expected cells come from GridRects itself, so the loop checks which window gets which
  // cell: cell 0 belongs to MRU(0), the most recently used window.
  const std::vector<QRect> columns =
      GridRects(TRearrangeAxis::Columns, 3, QRectF(0, 0, 1000, 800), 7);
  ASSERT_TRUE(ArrangeLayer(*fSheet, TRearrangeKind::Columns, 3));
  for (int i = 0; i < 7; ++i)
    EXPECT_EQ(BoundsOf(i), columns[size_t(i)]) << i;
  // A typed count beyond the limits is moved into them: 800 div 80 = 10 lines, but 7 windows.
  ASSERT_TRUE(ArrangeLayer(*fSheet, TRearrangeKind::Lines, 99));
  const std::vector<QRect> lines = GridRects(TRearrangeAxis::Lines, 7, QRectF(0, 0, 1000, 800), 7);
  for (int i = 0; i < 7; ++i)
    EXPECT_EQ(BoundsOf(i), lines[size_t(i)]) << i;
}

TEST_F(Arrange, TileRestoresWindowsAndSwitchesSnappingBack) {
  Open(12);
  // Snapping is on before the call, so the later check shows that arranging left it on.
  fManager->Snapping().SetEnabled(true);
  auto* frame = dynamic_cast<TZOFrame*>(fSheet->MRU(3));
  ASSERT_NE(frame, nullptr);
  // One maximized window among the twelve: it has to become normal again, or it could not take its
  // cell.
  frame->SetStatus(wsMaximized);
  ASSERT_TRUE(ArrangeLayer(*fSheet, TRearrangeKind::Tile));
  EXPECT_TRUE(fManager->Snapping().Enabled());
  EXPECT_EQ(frame->Status(), wsNormal);
  const TRearrangeLimits limits = RearrangeLimits(12, 1000, 800);
  const std::vector<QRect> cells =
      GridRects(limits.TileAxis(), limits.NormOf(limits.TileAxis()), QRectF(0, 0, 1000, 800), 12);
  for (int i = 0; i < 12; ++i)
    EXPECT_EQ(BoundsOf(i), cells[size_t(i)]) << i;
}

TEST_F(Arrange, CascadeAndEmptySheet) {
  EXPECT_FALSE(ArrangeLayer(*fSheet, TRearrangeKind::Cascade)) << "no windows";
  Open(5);
  ASSERT_TRUE(ArrangeLayer(*fSheet, TRearrangeKind::Cascade));
  // The cascade runs from the least recently used window at the origin to MRU(0) at 80, 80. That
  // is four steps of 20, and 80 + 900 = 980 still lies within the width of 1000.
  EXPECT_EQ(BoundsOf(4), QRect(0, 0, 900, 700));
  EXPECT_EQ(BoundsOf(0), QRect(80, 80, 900, 700));
}

} // namespace
