// The rearrange geometry over the numbers a user meets: a 1200 x 800 desktop, a handful to
// dozens of windows, typed counts out of range, and a desktop not laid out yet.

#include "Core/Desktop/zoMDIRearrangeGeometry.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>

namespace {

constexpr auto kColumns = TRearrangeAxis::Columns;
constexpr auto kLines = TRearrangeAxis::Lines;

TEST(RearrangeGeometry, NearRoundsHalvesToEven) {
  EXPECT_EQ(NearInt(0.5), 0);
  EXPECT_EQ(NearInt(1.5), 2);
  EXPECT_EQ(NearInt(2.5), 2);
  EXPECT_EQ(NearInt(-0.5), 0);
  EXPECT_EQ(NearInt(2.51), 3);
}

struct LimitsCase {
  int Windows;
  double Width, Height;
  int MinColumns, NormColumns, MaxColumns, MinLines, NormLines, MaxLines;
};

TEST(RearrangeGeometry, LimitsTable) {
  const LimitsCase cases[] = {
      // d = 18 for columns (min 2, norm near(sqrt 20) = 4, max 1200 div 160 = 7), d = 8 for
      // lines (min 1, norm near(sqrt 8.9) = 3, max 800 div 80 = 10).
      {12, 1200, 800, 2, 4, 7, 1, 3, 10},
      {1, 1200, 800, 1, 1, 1, 1, 1, 1},
      // Many windows on a wide panel: the fewest columns keep windows at most 9:1.
      {40, 1600, 400, 5, 13, 10, 2, 3, 5},
      // Rounded panel sizes.
      {12, 1199.6, 799.5, 2, 4, 7, 1, 3, 10},
      // The last window closing: no window left.
      {0, 1200, 800, 0, 0, 0, 0, 0, 0},
  };
  for (const LimitsCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.Windows << " on " << c.Width << "x" << c.Height);
    const TRearrangeLimits limits = RearrangeLimits(c.Windows, c.Width, c.Height);
    EXPECT_EQ(limits.MinOf(kColumns), c.MinColumns);
    EXPECT_EQ(limits.NormOf(kColumns), c.NormColumns);
    EXPECT_EQ(limits.MaxOf(kColumns), c.MaxColumns);
    EXPECT_EQ(limits.MinOf(kLines), c.MinLines);
    EXPECT_EQ(limits.NormOf(kLines), c.NormLines);
    EXPECT_EQ(limits.MaxOf(kLines), c.MaxLines);
  }
}

// A panel without area used to make the ratio infinite (or NaN) and the search for the
// fewest columns never ended.
TEST(RearrangeGeometry, PanelWithoutAreaGivesUnitLimitsAndEmptyPreview) {
  const double sizes[][2] = {{1200, 0}, {0, 800}, {0, 0}, {-5, 800}};
  for (const auto& size : sizes) {
    SCOPED_TRACE(testing::Message() << size[0] << "x" << size[1]);
    auto result =
        std::async(std::launch::async, [&] { return RearrangeLimits(12, size[0], size[1]); });
    ASSERT_EQ(result.wait_for(std::chrono::seconds(5)), std::future_status::ready)
        << "the limits search does not end";
    const TRearrangeLimits limits = result.get();
    for (const auto axis : {kColumns, kLines}) {
      EXPECT_EQ(limits.MinOf(axis), 1);
      EXPECT_EQ(limits.MaxOf(axis), 1);
      EXPECT_EQ(limits.NormOf(axis), 1);
    }
    const TPreviewGeometry preview = PreviewGeometry(size[0], size[1], 161, 113);
    EXPECT_TRUE(preview.Area.isEmpty());
    EXPECT_EQ(preview.Scale, 0.0);
  }
}

TEST(RearrangeGeometry, TypedCountsSnapToTheLimits) {
  const TRearrangeLimits limits = RearrangeLimits(12, 1200, 800);
  EXPECT_EQ(limits.Snap(kColumns, 0), 2);
  EXPECT_EQ(limits.Snap(kColumns, 99), 7);
  EXPECT_EQ(limits.Snap(kColumns, 5), 5);
  EXPECT_EQ(limits.Snap(kLines, 0), 1);
  EXPECT_EQ(limits.Snap(kLines, 99), 10);
  // Columns leave 5 choices, lines 9: tiling goes by lines.
  EXPECT_EQ(limits.TileAxis(), kLines);
  EXPECT_EQ(RearrangeLimits(4, 1200, 800).TileAxis(), kColumns) << "3 choices each";
}

TEST(RearrangeGeometry, CascadeSizes) {
  struct Case {
    int Windows, Width, Height, Run;
  } const cases[] = {
      {5, 1100, 700, 6},
      // 40 windows: 1200 - 800 keeps a quarter, 800 - 800 does not: a third of the height
      // and runs of (2 x 266) div 20 + 1 = 27.
      {40, 660, 266, 27},
      {1, 1180, 780, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Windows);
    const TCascadeSizes sizes = CascadeSizes(1200, 800, c.Windows);
    EXPECT_EQ(sizes.Width, c.Width);
    EXPECT_EQ(sizes.Height, c.Height);
    EXPECT_EQ(sizes.Run, c.Run);
  }
}

TEST(RearrangeGeometry, CascadeRestartsAfterARunAndPutsTheLeastRecentFirst) {
  const std::vector<QRect> five = CascadeRects(1200, 800, 5);
  ASSERT_EQ(five.size(), 5u);
  EXPECT_EQ(five[4], QRect(0, 0, 1100, 700)) << "least recently used at the corner";
  EXPECT_EQ(five[0], QRect(80, 80, 1100, 700)) << "most recently used on top, last";

  const std::vector<QRect> forty = CascadeRects(1200, 800, 40);
  // Entry 39 - i has corner (i mod 27) x 20.
  EXPECT_EQ(forty[39].topLeft(), QPoint(0, 0));
  EXPECT_EQ(forty[39 - 26].topLeft(), QPoint(520, 520));
  EXPECT_EQ(forty[39 - 27].topLeft(), QPoint(0, 0));
  EXPECT_EQ(forty[0].topLeft(), QPoint(240, 240));
  for (const QRect& rect : forty)
    EXPECT_EQ(rect.size(), QSize(660, 266));

  const std::vector<QRect> scaled = CascadeRects(1200, 800, 5, 0.1);
  EXPECT_EQ(scaled[0], QRect(8, 8, 110, 70));
}

TEST(RearrangeGeometry, ThreeColumnsOfSevenWindows) {
  const std::vector<QRect> cells = GridRects(kColumns, 3, QRectF(0, 0, 1200, 800), 7);
  ASSERT_EQ(cells.size(), 7u);
  // Columns of 3, 2 and 2 windows, the most recent top left.
  const QRect expected[] = {
      {0, 0, 400, 267},     {0, 267, 400, 266}, {0, 533, 400, 267},   {400, 0, 400, 400},
      {400, 400, 400, 400}, {800, 0, 400, 400}, {800, 400, 400, 400},
  };
  for (size_t i = 0; i < 7; ++i)
    EXPECT_EQ(cells[i], expected[i]) << i;

  const std::vector<QRect> lines = GridRects(kLines, 3, QRectF(10, 20, 1200, 800), 7);
  EXPECT_EQ(lines[0], QRect(10, 20, 400, 267));
  EXPECT_EQ(lines[3], QRect(10, 287, 600, 266));
  EXPECT_EQ(lines[6], QRect(610, 553, 600, 267));
}

TEST(RearrangeGeometry, GridEdgeCases) {
  EXPECT_TRUE(GridRects(kColumns, 3, QRectF(0, 0, 100, 100), 0).empty());
  // A count below 1 acts as one column.
  const std::vector<QRect> one = GridRects(kColumns, 0, QRectF(0, 0, 100, 100), 2);
  EXPECT_EQ(one[0], QRect(0, 0, 100, 50));
  EXPECT_EQ(one[1], QRect(0, 50, 100, 50));
  // More columns than windows: every window its own column.
  const std::vector<QRect> wide = GridRects(kColumns, 4, QRectF(0, 0, 400, 100), 2);
  EXPECT_EQ(wide[1], QRect(100, 0, 100, 100));
}

TEST(RearrangeGeometry, PreviewScale) {
  // Wider than the box: full width, centred vertically.
  const TPreviewGeometry wide = PreviewGeometry(1600, 800, 161, 113);
  EXPECT_DOUBLE_EQ(wide.Scale, 161.0 / 1600);
  EXPECT_EQ(wide.Pos, QPoint(0, 16));
  EXPECT_EQ(wide.Area, QRect(0, 0, 161, 113 - 32));
  const TPreviewGeometry tall = PreviewGeometry(800, 800, 161, 113);
  EXPECT_DOUBLE_EQ(tall.Scale, 113.0 / 800);
  EXPECT_EQ(tall.Pos, QPoint(24, 0));
  EXPECT_EQ(tall.Area, QRect(0, 0, 161 - 48, 113));
  EXPECT_EQ(ScaleRect(QRect(100, 50, 300, 200), 0.5), QRect(50, 25, 150, 100));
}

} // namespace
