// The rules of activity, of the frame strips, sizing zones and resizing by a zone.

#include "libraries/TarvoControls/Source/BorderControlModel.h"
#include "libraries/TarvoControls/Source/ActiveControlModel.h"

#include <gtest/gtest.h>

// Window activity matters only once the target, the form and the inner focus are all present: it
// then picks acComplete over acSelected. With any of the three absent the result is acInactive,
// even when the window is active.
TEST(ActivityRule, FocusInsideAndWindowActivity) {
  struct Case {
    bool hasTarget, hasForm, inside, active;
    TActivity expected;
  };
  const Case cases[] = {
      {true, true, true, true, acComplete},     {true, true, true, false, acSelected},
      {true, true, false, true, acInactive},    {true, true, false, false, acInactive},
      {true, false, true, true, acInactive},    {false, true, true, true, acInactive},
      {false, false, false, false, acInactive},
  };
  for (const Case& c : cases) {
    // The four flags print as digits, so a failing second row shows as 1110.
    SCOPED_TRACE(testing::Message() << c.hasTarget << c.hasForm << c.inside << c.active);
    EXPECT_EQ(ActivityOf(c.hasTarget, c.hasForm, c.inside, c.active), c.expected);
  }
}

TEST(FrameTest, HalfOpenStrips) {
  const TSize size{100, 50};
  // The order is left, top, right, bottom, and the unequal widths reveal swapped sides. The right
  // strip starts at 100 - 4 = 96 and the bottom one at 50 - 2 = 48.
  const TPadding padding{8, 6, 4, 2};
  struct Case {
    TPoint point;
    bool onFrame;
  };
  const Case cases[] = {
      {{0, 0}, true},    {{7, 20}, true},   {{8, 20}, false}, // the inner edge is inside
      {{20, 5}, true},   {{20, 6}, false},  {{95, 20}, false}, {{96, 20}, true},
      {{20, 47}, false}, {{20, 48}, true},  {{99, 49}, true},  {{100, 20}, false},
      {{20, 50}, false}, {{-1, 20}, false}, // outside the control
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.point.X << "," << c.point.Y);
    EXPECT_EQ(IsOnFrame(c.point, size, padding), c.onFrame);
  }
}

// The left and top strips both contain (7, 7), and the corner must win there; (8, 0) is already
// the top side. The far corners begin at 100 - 8 = 92 and 60 - 8 = 52.
TEST(SizingZones, CornersBeforeSidesWithCursors) {
  const TSize size{100, 60};
  const TPadding padding{8, 8, 8, 8};
  struct Case {
    TPoint point;
    THitTestPressed zone;
    TCursor cursor;
  };
  const Case cases[] = {
      {{0, 0}, htpLeftTopCorner, crSizeNWSE},
      {{7, 7}, htpLeftTopCorner, crSizeNWSE},
      {{0, 52}, htpLeftBottomCorner, crSizeNESW},
      {{7, 59}, htpLeftBottomCorner, crSizeNESW},
      {{92, 0}, htpRightTopCorner, crSizeNESW},
      {{99, 7}, htpRightTopCorner, crSizeNESW},
      {{92, 52}, htpRightBottomCorner, crSizeNWSE},
      {{99, 59}, htpRightBottomCorner, crSizeNWSE},
      {{0, 8}, htpLeftSide, crSizeWE},
      {{7, 51}, htpLeftSide, crSizeWE},
      {{92, 30}, htpRightSide, crSizeWE},
      {{8, 0}, htpTopSide, crSizeNS},
      {{91, 7}, htpTopSide, crSizeNS},
      {{50, 52}, htpBottomSide, crSizeNS},
      {{8, 8}, htpNone, crDefault},
      {{91, 51}, htpNone, crDefault},
      {{100, 30}, htpNone, crDefault},
      {{50, 60}, htpNone, crDefault},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.point.X << "," << c.point.Y);
    const TSizingZone zone = HitTestZone(c.point, size, padding);
    EXPECT_EQ(zone.Zone, c.zone);
    EXPECT_EQ(zone.Cursor, c.cursor);
  }
}

TEST(SizingZones, ResizeBoundsMovesTheZonesEdges) {
  const TRect start(10, 20, 110, 80);
  // The two parts differ in size and sign, so a mixed-up axis shows: a moving left edge goes from
  // 10 to 15, a moving bottom edge from 80 to 77. Edges outside the zone stay put.
  const TPoint delta{5, -3};
  struct Case {
    THitTestPressed zone;
    TRect expected;
    // The right side, the bottom side and their shared corner give false for both, although they
    // do resize.
    bool movesLeft, movesTop;
  };
  const Case cases[] = {
      {htpNone, {10, 20, 110, 80}, false, false},
      {htpLeftTopCorner, {15, 17, 110, 80}, true, true},
      {htpLeftBottomCorner, {15, 20, 110, 77}, true, false},
      {htpRightTopCorner, {10, 17, 115, 80}, false, true},
      {htpRightBottomCorner, {10, 20, 115, 77}, false, false},
      {htpLeftSide, {15, 20, 110, 80}, true, false},
      {htpTopSide, {10, 17, 110, 80}, false, true},
      {htpRightSide, {10, 20, 115, 80}, false, false},
      {htpBottomSide, {10, 20, 110, 77}, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.zone));
    EXPECT_EQ(ResizeBounds(c.zone, delta, start), c.expected);
    EXPECT_EQ(MovesLeftEdge(c.zone), c.movesLeft);
    EXPECT_EQ(MovesTopEdge(c.zone), c.movesTop);
  }
}

TEST(SizingZones, WithSizeKeepsTheNamedEdges) {
  const TRect rect(10, 20, 30, 40);
  EXPECT_EQ(WithSize(rect, {50, 60}, false, false), TRect(10, 20, 60, 80));
  // With both flags set the right and bottom edges stay, so the left becomes 30 - 50 = -20 and the
  // top 40 - 60 = -20. Negative coordinates are not clamped.
  EXPECT_EQ(WithSize(rect, {50, 60}, true, true), TRect(-20, -20, 30, 40));
}
