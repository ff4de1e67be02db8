// The column lists of the table windows' setup dialog and its highlight-step conversions.

#include "Core/Browse/zoBrowseSetupLists.h"

#include <gtest/gtest.h>

namespace {

// The selected list as one string of marks and captions, e.g. "+A|+B| C".
std::string Shown(const TBrowseSetupColumns& lists) {
  std::string text;
  // The bar goes in front of every entry but the first. The mark comes from SelectedText itself,
  // so a movable column starts with a space: " A| C", not "A|C".
  for (int i = 0; i < int(lists.Selected().size()); ++i)
    text += (i ? "|" : "") + lists.SelectedText(i).toStdString();
  return text;
}

// Joins the captions of the columns that are not selected. There are no marks here, so a stale
// fixed mark would not show up in this string and has to be checked on the entries themselves.
std::string Available(const TBrowseSetupColumns& lists) {
  std::string text;
  for (const TSetupColumn& entry : lists.Available())
    text += (text.empty() ? "" : "|") + entry.Caption.toStdString();
  return text;
}

// Grid columns A..F, visible as given by the pattern: 'f' fixed, 'v' visible, '-' hidden.
std::vector<TSetupGridColumn> Grid(const std::string& pattern) {
  std::vector<TSetupGridColumn> grid;
  // The caption follows from the place in the pattern, hidden columns included: "ffv--" gives A
  // and B fixed, C movable, and D and E hidden. Any character other than 'f' and '-' counts as
  // plain visible.
  for (std::size_t i = 0; i < pattern.size(); ++i)
    grid.push_back({QString(QChar('A' + int(i))), pattern[i] != '-', pattern[i] == 'f'});
  return grid;
}

// Fixed columns count only as an unbroken run from the top of the selected list. In "fvfv" the
// movable B ends the run, so C loses its mark and the count is 1. A hidden column does not break
// the run: "-ffv" still gives 2. With fixing not allowed, the marks are dropped on loading.
TEST(BrowseSetupColumns, LoadCountsOnlyTheLeadingFixedRun) {
  struct Case {
    const char* pattern;
    bool allowFixed;
    const char* shown;
    int fixed;
    const char* available;
  } const cases[] = {
      {"ffvv", true, "+A|+B| C| D", 2, ""}, {"fvfv", true, "+A| B| C| D", 1, ""},
      {"-ffv", true, "+B|+C| D", 2, "A"},   {"ffvv", false, " A| B| C| D", 0, ""},
      {"v-f-", true, " A| C", 0, "B|D"},
  };
  for (const Case& c : cases) {
    TBrowseSetupColumns lists(c.allowFixed);
    lists.Load(Grid(c.pattern));
    EXPECT_EQ(Shown(lists), c.shown) << c.pattern;
    EXPECT_EQ(lists.FixedCount(), c.fixed) << c.pattern;
    EXPECT_EQ(Available(lists), c.available) << c.pattern;
  }
}

// The grid "ffv--" loads as "+A|+B| C" with the boundary at 2. Inserting above it makes the new
// columns fixed and raises the count from 2 to 4; inserting at 2 or below leaves them movable. The
// returned block holds the rows the inserted columns now occupy, after clamping: position 99
// becomes 3 and gives rows 3 and 4.
TEST(BrowseSetupColumns, InsertTakesTheMarkOfItsSideOfTheBoundary) {
  struct Case {
    int position;
    const char* shown;
    int fixed;
    std::vector<int> block;
  } const cases[] = {
      {0, "+D|+E|+A|+B| C", 4, {0, 1}},  {1, "+A|+D|+E|+B| C", 4, {1, 2}},
      {2, "+A|+B| D| E| C", 2, {2, 3}}, // at the boundary: movable
      {3, "+A|+B| C| D| E", 2, {3, 4}},  {99, "+A|+B| C| D| E", 2, {3, 4}}, // clamped to the end
      {-5, "+D|+E|+A|+B| C", 4, {0, 1}},                                    // clamped to the top
  };
  for (const Case& c : cases) {
    TBrowseSetupColumns lists(true);
    lists.Load(Grid("ffv--"));
    // The rows passed to Insert index this list, so the case means nothing unless D is row 0 and E
    // is row 1.
    ASSERT_EQ(Available(lists), "D|E");
    // The rows are given in reverse on purpose: D still lands ahead of E, so the order of the
    // available list counts, not the order of the argument.
    EXPECT_EQ(lists.Insert({1, 0}, c.position), c.block) << c.position;
    EXPECT_EQ(Shown(lists), c.shown) << c.position;
    EXPECT_EQ(lists.FixedCount(), c.fixed) << c.position;
    EXPECT_TRUE(lists.Available().empty());
  }
}

// Position 0 lies at the top, where a list with fixing would hand out marks; here D goes in
// movable. ToggleFix then returns the row it was given and changes nothing.
TEST(BrowseSetupColumns, InsertWithoutFixingKeepsEveryColumnMovable) {
  TBrowseSetupColumns lists(false);
  lists.Load(Grid("ffv--"));
  lists.Insert({0}, 0);
  EXPECT_EQ(Shown(lists), " D| A| B| C");
  EXPECT_EQ(lists.FixedCount(), 0);
  EXPECT_EQ(lists.ToggleFix(0), 0);
  EXPECT_EQ(Shown(lists), " D| A| B| C");
}

TEST(BrowseSetupColumns, RemoveReturnsColumnsSortedAndWithoutMark) {
  TBrowseSetupColumns lists(true);
  lists.Load(Grid("-ffvv-"));
  // The rows index the selected list "+B|+C| D| E", not the grid, so 3 is E and 0 is B. Taking out
  // the fixed B lowers the count from 2 to 1, while C keeps its mark.
  lists.Remove({3, 0});
  EXPECT_EQ(Shown(lists), "+C| D");
  EXPECT_EQ(lists.FixedCount(), 1);
  EXPECT_EQ(Available(lists), "A|B|E|F");
  // B was fixed when it was removed. The mark must go with the move, or the column would carry it
  // while standing outside the fixed run.
  for (const TSetupColumn& entry : lists.Available())
    EXPECT_FALSE(entry.Fixed);
}

// Each position comes from the class's own helper, so the helpers and Move are tested as a pair. A
// gapped selection is gathered into one block in its existing order: with rows 1 and 3 moved down,
// B and D close up and step past E to rows 3 and 4. Moving down from the last row leaves the order
// alone and returns the same row.
TEST(BrowseSetupColumns, MoveByTheButtonsPositions) {
  struct Case {
    const char* name;
    std::vector<int> rows;
    int position; // computed from rows by the button
    const char* shown;
    std::vector<int> block;
  } const cases[] = {
      {"up", {2}, TBrowseSetupColumns::MoveUpPosition({2}), " A| C| B| D| E", {1}},
      {"down", {2}, TBrowseSetupColumns::MoveDownPosition({2}), " A| B| D| C| E", {3}},
      {"down a gapped block",
       {1, 3},
       TBrowseSetupColumns::MoveDownPosition({1, 3}),
       " A| C| E| B| D",
       {3, 4}},
      {"up a gapped block",
       {1, 3},
       TBrowseSetupColumns::MoveUpPosition({1, 3}),
       " B| D| A| C| E",
       {0, 1}},
      {"top", {2, 4}, TBrowseSetupColumns::MoveTopPosition(), " C| E| A| B| D", {0, 1}},
      {"bottom", {0, 2}, TBrowseSetupColumns::MoveBottomPosition(5), " B| D| E| A| C", {3, 4}},
      {"down past the end", {4}, TBrowseSetupColumns::MoveDownPosition({4}), " A| B| C| D| E", {4}},
  };
  for (const Case& c : cases) {
    TBrowseSetupColumns lists(true);
    lists.Load(Grid("vvvvv"));
    EXPECT_EQ(lists.Move(c.rows, c.position), c.block) << c.name;
    EXPECT_EQ(Shown(lists), c.shown) << c.name;
  }
}

// Unlike Insert, Move does not give a column the mark of the place it lands in. D stays movable at
// row 1, which ends the fixed run after A, so B and C lose their marks and the count falls from 3
// to 1.
TEST(BrowseSetupColumns, AMovableColumnMovedIntoTheFixedBlockCutsIt) {
  TBrowseSetupColumns lists(true);
  lists.Load(Grid("fffvv"));
  lists.Move({3}, 1);
  EXPECT_EQ(Shown(lists), "+A| D| B| C| E");
  EXPECT_EQ(lists.FixedCount(), 1);
}

// The boundary of "ffvvv" is 2. A toggle may have to move the column to keep the fixed ones
// together at the top, so ToggleFix returns the row where it ended up: E goes from row 4 to row 2,
// and A from row 0 to row 1.
TEST(BrowseSetupColumns, ToggleFixAtAndAwayFromTheBoundary) {
  struct Case {
    int row;
    const char* shown;
    int fixed;
    int newRow;
  } const cases[] = {
      {2, "+A|+B|+C| D| E", 3, 2}, // first movable: becomes fixed in place
      {1, "+A| B| C| D| E", 1, 1}, // last fixed: becomes movable in place
      {4, "+A|+B|+E| C| D", 3, 2}, // movable further down: fixed, moved to the boundary
      {0, "+B| A| C| D| E", 1, 1}, // fixed further up: movable, moved to the boundary
  };
  for (const Case& c : cases) {
    TBrowseSetupColumns lists(true);
    lists.Load(Grid("ffvvv"));
    EXPECT_EQ(lists.ToggleFix(c.row), c.newRow) << c.row;
    EXPECT_EQ(Shown(lists), c.shown) << c.row;
    EXPECT_EQ(lists.FixedCount(), c.fixed) << c.row;
  }
}

TEST(BrowseSetupColumns, ResetAndTheDefaultTest) {
  TBrowseSetupColumns lists(true);
  lists.Load(Grid("ff-v-"));
  // These are grid indexes in display order, not rows of the selected list: 3, 0, 4 means D, A, E.
  // Reset therefore brings in E, hidden at loading, puts out B, and clears the mark A had.
  const std::vector<int> defaults{3, 0, 4};
  EXPECT_FALSE(lists.IsDefault(defaults));
  lists.Reset(defaults);
  EXPECT_EQ(Shown(lists), " D| A| E");
  EXPECT_EQ(lists.FixedCount(), 0);
  EXPECT_EQ(Available(lists), "B|C");
  EXPECT_TRUE(lists.IsDefault(defaults));

  lists.ToggleFix(0); // a fixed column is never the default
  EXPECT_FALSE(lists.IsDefault(defaults));
  // D is now the last fixed column, so this toggle frees it in place. The order has not changed,
  // and the list is the default again.
  lists.ToggleFix(0);
  EXPECT_TRUE(lists.IsDefault(defaults));
  lists.Move({2}, 0); // nor another order
  EXPECT_FALSE(lists.IsDefault(defaults));
  // Undoes the move above, so that the missing column is the only difference left for the next
  // check.
  lists.Reset(defaults);
  lists.Remove({2}); // nor a missing column
  EXPECT_FALSE(lists.IsDefault(defaults));
}

// A block cannot move up when it already fills the top rows without a gap, nor down when it fills
// the last ones. A gap makes the move possible even at the edge: rows 0 and 2 can go up because
// gathering them closes the gap.
TEST(BrowseSetupColumns, MoveEnablingAtTheEnds) {
  struct Case {
    std::vector<int> rows;
    int count;
    bool up;
    bool down;
  } const cases[] = {
      {{}, 5, false, false},    {{0}, 5, false, true},
      {{0, 1}, 5, false, true}, {{0, 2}, 5, true, true},
      {{4}, 5, true, false},    {{3, 4}, 5, true, false},
      {{2, 4}, 5, true, true},  {{0, 1, 2, 3, 4}, 5, false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TBrowseSetupColumns::CanMoveUp(c.rows), c.up) << c.rows.size();
    EXPECT_EQ(TBrowseSetupColumns::CanMoveDown(c.rows, c.count), c.down) << c.rows.size();
  }
  // With nothing selected the second argument comes back as it is; otherwise the position is one
  // past the last selected row, so rows 1 and 3 give 4.
  EXPECT_EQ(TBrowseSetupColumns::UseSelPosition({}, 7), 7);
  EXPECT_EQ(TBrowseSetupColumns::UseSelPosition({1, 3}, 7), 4);
}

// The stored step is one less than the number shown, and 0 stands for switched off: 3 shows as 4
// with the box checked, while 0 shows as an unchecked 2. Since 2 is the smallest number shown, 1
// is the smallest step that is on.
TEST(BrowseSetupColumns, HiliteStepBothWays) {
  EXPECT_EQ(HiliteStepShown(3).Checked, true);
  EXPECT_EQ(HiliteStepShown(3).Value, 4);
  EXPECT_EQ(HiliteStepShown(0).Checked, false);
  EXPECT_EQ(HiliteStepShown(0).Value, 2);
  EXPECT_EQ(HiliteStepShown(1).Value, 2);

  struct Case {
    const char* text;
    const char* onExit;
    int checkedApplied;
  } const cases[] = {
      {"4", "4", 3}, {"1", "2", 1}, {"2", "2", 1}, {"", "2", 0}, {"x", "2", 0}, {"99", "99", 98},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(HiliteStepOnExit(c.text), c.onExit) << c.text;
    // The raw text goes in here, not the text corrected on exit, and the two differ. An empty
    // field is corrected to "2", which would apply 1, yet applied directly it gives 0. "1" is
    // raised to 2 first and gives 1.
    EXPECT_EQ(HiliteStepApplied(true, c.text), c.checkedApplied) << c.text;
    EXPECT_EQ(HiliteStepApplied(false, c.text), 0) << c.text;
  }
}

} // namespace
