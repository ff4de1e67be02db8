#include "Platform/Rtl/Screens.h"
#include "Platform/Rtl/TextMeasurer.h"

#include "tests/support/FakeUiServices.h"

#include <gtest/gtest.h>

namespace {

// Two displays side by side, the second the primary one, each with a task bar at the bottom.
void AddTwoDisplays(tt_test::TFakeScreens& screens) {
  screens.Add({0, 0, 1920, 1080}, {0, 0, 1920, 1040});
  screens.Add({1920, 0, 3200, 1024}, {1920, 0, 3200, 984}, true);
}

} // namespace

TEST(Screens, PointsAndRectanglesFindTheirDisplay) {
  tt_test::TFakeScreens screens;
  AddTwoDisplays(screens);
  EXPECT_EQ(screens.Primary().Index, 1);
  struct Case {
    TPoint point;
    int display;
  };
  const Case points[] = {{{0, 0}, 0},      {{1919, 1079}, 0}, {{1920, 0}, 1}, {{3199, 500}, 1},
                         {{3200, 500}, 1}, {{100, 1080}, 1},  {{-5, -5}, 1},  {{2500, 1030}, 1}};
  for (const auto& c : points) {
    SCOPED_TRACE(testing::Message() << c.point.X << ',' << c.point.Y);
    EXPECT_EQ(screens.ScreenAt(c.point).Index, c.display);
  }
  struct RectCase {
    TRect rect;
    int display;
  };
  const RectCase rects[] = {
      {TRect::Bounds(1700, 100, 400, 300), 0},  // 220 px on the first, 180 on the second
      {TRect::Bounds(1800, 100, 400, 300), 1},  // 120 against 280
      {TRect::Bounds(1820, 100, 200, 300), 0},  // a tie goes to the first
      {TRect::Bounds(-900, -900, 100, 100), 1}, // on none: the primary
      {TRect(100, 100, 100, 500), 1},           // empty: the primary
  };
  for (const auto& c : rects) {
    SCOPED_TRACE(testing::Message() << c.rect.Left << ',' << c.rect.Top);
    EXPECT_EQ(screens.DisplayOf(c.rect).Index, c.display);
  }
  EXPECT_EQ(screens.DisplayOf(TRect::Bounds(2000, 0, 10, 10)).WorkArea, TRect(1920, 0, 3200, 984));
}

TEST(Screens, NoDisplaysAndNoService) {
  const tt_test::TFakeScreens none;
  EXPECT_EQ(none.Primary().Index, -1);
  EXPECT_EQ(none.ScreenAt({0, 0}).Index, -1);
  EXPECT_TRUE(none.DisplayOf({0, 0, 10, 10}).WorkArea.IsEmpty());

  auto previous = SetScreens(nullptr);
  EXPECT_THROW(Screens(), EAssertionFailed);
  SetScreens(std::move(previous));
}

TEST(TextMeasurer, ExtentCountsLinesAndTheWidestOne) {
  const tt_test::TFakeTextMeasurer measurer;
  EXPECT_EQ(measurer.TextExtent(QString()), TSize(0, 13));
  EXPECT_EQ(measurer.TextExtent(QStringLiteral("Цена")), TSize(28, 13));
  EXPECT_EQ(measurer.TextExtent(QStringLiteral("ab\nabcd\n")), TSize(28, 39));
}
