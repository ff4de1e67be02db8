// The persistent point: clamping ranges, change events and assignment.

#include "libraries/TarvoControls/Source/Location.h"

#include <gtest/gtest.h>

TEST(Location, RangesClampOnlyWhenMinIsBelowMax) {
  struct Case {
    TRange range;
    int value;
    int stored;
  };
  // With {1, 128}, 0 is raised to 1 and 129 lowered to 128. Equal bounds {5, 5} and reversed
  // bounds {9, 2} switch clamping off, so 900 and -3 are stored as given.
  const Case cases[] = {
      {{0, 0}, -500, -500}, {{1, 128}, 0, 1},   {{1, 128}, 129, 128},
      {{1, 128}, 64, 64},   {{5, 5}, 900, 900}, {{9, 2}, -3, -3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    TLocation location;
    location.SetRangeX(c.range.Min, c.range.Max);
    location.SetX(c.value);
    EXPECT_EQ(location.X(), c.stored);
  }
}

TEST(Location, ChangesFireOnceAndRangesReapply) {
  TLocation location;
  int changes = 0;
  location.OnChange = [&] { ++changes; };
  location.SetX(0); // unchanged
  EXPECT_EQ(changes, 0);
  location.SetRangeX(1, 128); // X = 0 is clamped to 1
  EXPECT_EQ(location.X(), 1);
  EXPECT_EQ(changes, 1);
  // X and Y both change, from (1, 0) to (7, 9), yet one event is sent.
  location.SetAsPoint({7, 9});
  EXPECT_EQ(changes, 2);
  EXPECT_EQ(location.AsPoint(), TPoint(7, 9));
  location.SetAsPoint({7, 9});
  EXPECT_EQ(changes, 2);
}

TEST(Location, AssignCopiesRangesOnlyWhenThePointDiffers) {
  TLocation source(4, 4);
  source.SetRangeX(1, 10);
  TLocation target(4, 4);
  int changes = 0;
  target.OnChange = [&] { ++changes; };
  // The points are equal, so Assign ends early: no event, and the target keeps its default range.
  target.Assign(source);
  EXPECT_EQ(changes, 0);
  EXPECT_EQ(target.RangeX(), TRange{});

  TLocation other(3, 4);
  other.OnChange = [&] { ++changes; };
  // X goes from 3 to 4, so the range 1 to 10 comes along, still with a single event.
  other.Assign(source);
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(other.RangeX(), (TRange{1, 10}));
  EXPECT_EQ(other.X(), 4);
}
