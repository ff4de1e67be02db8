#include "Platform/Rtl/Geometry.h"

#include <gtest/gtest.h>

#include <cfenv>
#include <climits>
#include <cmath>

TEST(Geometry, EdgesAreExclusive) {
  struct Case {
    TRect rect;
    int width, height;
    bool empty;
  };
  const Case cases[] = {
      {{0, 0, 10, 5}, 10, 5, false},   {{3, 4, 4, 5}, 1, 1, false}, {{2, 2, 2, 9}, 0, 7, true},
      {{2, 2, 9, 2}, 7, 0, true},      {{5, 5, 1, 9}, -4, 4, true}, {{}, 0, 0, true},
      {{-8, -6, -2, -1}, 6, 5, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.rect.Left << ',' << c.rect.Top << ',' << c.rect.Right
                                    << ',' << c.rect.Bottom);
    EXPECT_EQ(c.rect.Width(), c.width);
    EXPECT_EQ(c.rect.Height(), c.height);
    EXPECT_EQ(c.rect.Size(), TSize(c.width, c.height));
    EXPECT_EQ(c.rect.IsEmpty(), c.empty);
  }
  EXPECT_EQ(TRect::Bounds(3, 4, 5, 6), TRect(3, 4, 8, 10));
  EXPECT_EQ(TRect(TPoint(3, 4), TSize(5, 6)), TRect(3, 4, 8, 10));
  EXPECT_EQ(TRect(1, 2, 3, 4).TopLeft(), TPoint(1, 2));
  EXPECT_EQ(TRect(1, 2, 3, 4).BottomRight(), TPoint(3, 4));
  EXPECT_TRUE(TSize(0, 3).IsEmpty());
  EXPECT_FALSE(TSize(1, 1).IsEmpty());
}

TEST(Geometry, ContainsTakesTheLeftAndTopEdgesOnly) {
  const TRect rect{10, 20, 13, 22};
  struct Case {
    TPoint point;
    bool inside;
  };
  const Case cases[] = {{{10, 20}, true}, {{12, 21}, true},  {{13, 20}, false}, {{10, 22}, false},
                        {{9, 20}, false}, {{10, 19}, false}, {{13, 22}, false}, {{12, 20}, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.point.X << ',' << c.point.Y);
    EXPECT_EQ(rect.Contains(c.point), c.inside);
  }
  EXPECT_FALSE(TRect(4, 4, 4, 8).Contains({4, 5}));
}

TEST(Geometry, IntersectAndUnion) {
  struct Case {
    TRect a, b, common, both;
  };
  const Case cases[] = {
      // Overlapping.
      {{0, 0, 10, 10}, {5, 5, 15, 15}, {5, 5, 10, 10}, {0, 0, 15, 15}},
      // Side by side: they share the edge value but no pixel.
      {{0, 0, 10, 10}, {10, 0, 20, 10}, {}, {0, 0, 20, 10}},
      // One inside the other.
      {{0, 0, 10, 10}, {2, 3, 4, 5}, {2, 3, 4, 5}, {0, 0, 10, 10}},
      // Apart.
      {{0, 0, 2, 2}, {5, 6, 7, 8}, {}, {0, 0, 7, 8}},
      // An empty rectangle never widens the union.
      {{50, 50, 50, 60}, {1, 2, 3, 4}, {}, {1, 2, 3, 4}},
      {{1, 2, 3, 4}, {-9, -9, -9, -9}, {}, {1, 2, 3, 4}},
      {{5, 5, 5, 5}, {7, 7, 6, 6}, {}, {}},
      // Negative coordinates.
      {{-10, -10, 0, 0}, {-5, -20, 5, -5}, {-5, -10, 0, -5}, {-10, -20, 5, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << c.a.Left << ',' << c.a.Top << ',' << c.a.Right << ',' << c.a.Bottom << " / "
                 << c.b.Left << ',' << c.b.Top << ',' << c.b.Right << ',' << c.b.Bottom);
    EXPECT_EQ(c.a.Intersect(c.b), c.common);
    EXPECT_EQ(c.b.Intersect(c.a), c.common);
    EXPECT_EQ(c.a.IntersectsWith(c.b), !c.common.IsEmpty());
    EXPECT_EQ(c.a.Union(c.b), c.both);
    EXPECT_EQ(c.b.Union(c.a), c.both);
  }
}

TEST(Geometry, OffsetAndInflateKeepOrChangeTheSize) {
  TRect rect{1, 2, 11, 7};
  rect.Offset(5, -2);
  EXPECT_EQ(rect, TRect(6, 0, 16, 5));
  rect.Offset(TPoint(-6, 0));
  EXPECT_EQ(rect, TRect(0, 0, 10, 5));
  rect.Inflate(2, 1);
  EXPECT_EQ(rect, TRect(-2, -1, 12, 6));
  rect.Inflate(-3, -2);
  EXPECT_EQ(rect, TRect(1, 1, 9, 4));
  rect.Inflate(-5, 0); // shrinking past the middle leaves an inverted, empty rectangle
  EXPECT_EQ(rect, TRect(6, 1, 4, 4));
  EXPECT_TRUE(rect.IsEmpty());
  EXPECT_NE(TRect(0, 0, 1, 1), TRect(0, 0, 1, 2));
  EXPECT_NE(TPoint(1, 2), TPoint(2, 1));
}

TEST(Geometry, QtConversionsKeepTheCoveredPixels) {
  struct Case {
    TRect rect;
    QRect qrect;
  };
  const Case cases[] = {
      {{0, 0, 10, 5}, QRect(0, 0, 10, 5)},
      {{3, 4, 4, 5}, QRect(3, 4, 1, 1)},
      {{-7, -3, 2, 8}, QRect(-7, -3, 9, 11)},
      {{2, 2, 2, 9}, QRect(2, 2, 0, 7)},
      {{}, QRect()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.rect.Left << ',' << c.rect.Top << ',' << c.rect.Right
                                    << ',' << c.rect.Bottom);
    const QRect converted = ToQRect(c.rect);
    EXPECT_EQ(converted, c.qrect);
    EXPECT_EQ(converted.isEmpty(), c.rect.IsEmpty());
    EXPECT_EQ(FromQRect(c.qrect), c.rect);
    if (!c.rect.IsEmpty()) {
      // QRect's right() and bottom() are the last pixel inside.
      EXPECT_EQ(converted.right(), c.rect.Right - 1);
      EXPECT_EQ(converted.bottom(), c.rect.Bottom - 1);
      EXPECT_TRUE(converted.contains(ToQPoint(c.rect.TopLeft())));
      EXPECT_FALSE(converted.contains(ToQPoint(c.rect.BottomRight())));
    }
  }
  // A QRect built from two corners keeps them inclusive.
  EXPECT_EQ(FromQRect(QRect(QPoint(1, 2), QPoint(4, 6))), TRect(1, 2, 5, 7));
  EXPECT_EQ(FromQPoint(QPoint(-3, 9)), TPoint(-3, 9));
  EXPECT_EQ(ToQSize(TSize(4, 0)), QSize(4, 0));
  EXPECT_EQ(FromQSize(QSize(7, 8)), TSize(7, 8));
}

TEST(Geometry, NamedRoundings) {
  struct Case {
    double value;
    int halfEven, halfAway, ceiling;
  };
  const Case cases[] = {
      {0.5, 0, 1, 1},
      {1.5, 2, 2, 2},
      {2.5, 2, 3, 3},
      {-0.5, 0, -1, 0},
      {-1.5, -2, -2, -1},
      {-2.5, -2, -3, -2},
      {0.49, 0, 0, 1},
      {0.51, 1, 1, 1},
      {-0.9, -1, -1, 0},
      {7.0, 7, 7, 7},
      {1e12, INT_MAX, INT_MAX, INT_MAX},
      {-1e12, INT_MIN, INT_MIN, INT_MIN},
      {std::nan(""), 0, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(RoundHalfEven(c.value), c.halfEven);
    EXPECT_EQ(RoundHalfAway(c.value), c.halfAway);
    EXPECT_EQ(RoundCeiling(c.value), c.ceiling);
    EXPECT_EQ(RoundPixel(c.value, prHalfEven), c.halfEven);
    EXPECT_EQ(RoundPixel(c.value, prHalfAway), c.halfAway);
    EXPECT_EQ(RoundPixel(c.value, prCeiling), c.ceiling);
  }
}

TEST(Geometry, RoundingsIgnoreTheRoundingDirectionSetAtRunTime) {
  const int saved = std::fegetround();
  for (const int direction : {FE_UPWARD, FE_DOWNWARD, FE_TOWARDZERO}) {
    std::fesetround(direction);
    EXPECT_EQ(RoundHalfEven(2.5), 2);
    EXPECT_EQ(RoundHalfEven(3.5), 4);
    EXPECT_EQ(RoundHalfAway(-2.5), -3);
    EXPECT_EQ(RoundCeiling(-0.5), 0);
  }
  std::fesetround(saved);
}

TEST(Geometry, FractionalRectangles) {
  const TRectF rect{10.5, 20.5, 110.5, 70.25};
  EXPECT_DOUBLE_EQ(rect.Width(), 100);
  EXPECT_DOUBLE_EQ(rect.Height(), 49.75);
  EXPECT_EQ(rect.Round(prHalfEven), TRect(10, 20, 110, 70));
  EXPECT_EQ(rect.Round(prHalfAway), TRect(11, 21, 111, 70));
  EXPECT_EQ(rect.Round(prCeiling), TRect(11, 21, 111, 71));
  EXPECT_EQ(TRectF(TRect(1, 2, 3, 4)), TRectF(1, 2, 3, 4));
  EXPECT_EQ(TRectF::Bounds(1, 2, 3, 4), TRectF(1, 2, 4, 6));
  EXPECT_TRUE(TRectF(0, 0, 0.0, 5).IsEmpty());
  EXPECT_TRUE(TRectF(0, 0, std::nan(""), 5).IsEmpty());
  EXPECT_FALSE(TRectF(0, 0, 0.25, 0.25).IsEmpty());
}
