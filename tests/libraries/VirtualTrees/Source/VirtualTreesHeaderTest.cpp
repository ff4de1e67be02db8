/*
 * Checks column bookkeeping, header heights and option setters of a tree through its public calls.
 * AddColumns supplies columns of given widths, and a TMessageRecorder is attached only after the
 * setup, so it holds just the messages of the steps under test. A column keeps its index when it
 * moves: PositionToIndex lists indexes in display order, and the left edges are sums of the widths
 * in that order. Deleting a column, by contrast, renumbers those with higher indexes.
 */
#include "libraries/VirtualTrees/Source/VirtualTrees.h"
#include "tests/support/VirtualTreeChecks.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// The returned reference points into the header of the tree, so it must not outlive the tree.
// Widths are given in index order, which is also the display order until a column is moved.
TVirtualTreeColumns& AddColumns(TBaseVirtualTree& tree, const std::vector<int>& widths) {
  TVirtualTreeColumns& columns = tree.Header().Columns();
  for (int width : widths)
    columns.Add().SetWidth(width);
  return columns;
}

TEST(TreeColumns, MainColumnIsClamped) {
  TBaseVirtualTree tree;
  // Without columns there is nothing to clamp to, and the 7 is not remembered either: once three
  // columns exist the main column is 0, not 2.
  tree.Header().SetMainColumn(7);
  EXPECT_EQ(tree.Header().MainColumn(), kNoColumn);
  AddColumns(tree, {10, 20, 30});
  EXPECT_EQ(tree.Header().MainColumn(), 0); // the first column becomes the main column
  tree.Header().SetMainColumn(7);
  EXPECT_EQ(tree.Header().MainColumn(), 2);
  tree.Header().SetMainColumn(-5);
  EXPECT_EQ(tree.Header().MainColumn(), 0);
  // The focused column follows the main column here, although the test never sets it directly.
  tree.Header().SetMainColumn(1);
  EXPECT_EQ(tree.FocusedColumn(), 1);
  // The deleted column was the main column, so the role falls back to column 0 instead of pointing
  // at a column that slid into index 1.
  tree.Header().Columns().Delete(1);
  EXPECT_EQ(tree.Header().MainColumn(), 0);
}

TEST(TreeColumns, MovingAColumnReordersPositionsAndLeftEdges) {
  TBaseVirtualTree tree;
  TVirtualTreeColumns& columns = AddColumns(tree, {10, 20, 30});
  tt_test::TMessageRecorder recorder(tree);
  // Column 0 goes to the last position and the others move up, giving the order 1, 2, 0. The left
  // edges are then 0, 20 and 20 + 30 = 50.
  columns.Items(0).SetPosition(2);
  EXPECT_EQ(columns.PositionToIndex(), (std::vector<TColumnIndex>{1, 2, 0}));
  EXPECT_EQ(columns.Items(1).Left(), 0);
  EXPECT_EQ(columns.Items(2).Left(), 20);
  EXPECT_EQ(columns.Items(0).Left(), 50);
  EXPECT_EQ(columns.Items(0).Position(), 2u);
  EXPECT_EQ(columns.TotalWidth(), 60);
  // One move changes three positions but sends a single message.
  ASSERT_EQ(recorder.Count("TUpdateColumnMessage"), 1);
  // Neighbours are found by position, not by index: in the order 1, 2, 0 column 0 is the last one.
  // Running off either end gives kInvalidColumn, while an unused position gives kNoColumn.
  EXPECT_EQ(columns.GetNextColumn(1), 2);
  EXPECT_EQ(columns.GetNextColumn(0), kInvalidColumn);
  EXPECT_EQ(columns.GetPreviousColumn(1), kInvalidColumn);
  EXPECT_EQ(columns.ColumnFromPosition(3), kNoColumn);
  // Past the end means the last position.
  columns.Items(1).SetPosition(9);
  EXPECT_EQ(columns.PositionToIndex(), (std::vector<TColumnIndex>{2, 0, 1}));
}

TEST(TreeColumns, ScrollWidthAveragesTheScrollingColumns) {
  TBaseVirtualTree tree;
  TVirtualTreeColumns& columns = AddColumns(tree, {40, 60, 200});
  // SetOptions replaces the whole set, so the current options are read first and extended.
  TVTColumnOptions fixed = columns.Items(2).Options();
  fixed.Include(coFixed);
  columns.Items(2).SetOptions(fixed);
  // The fixed column is left out of the average: (40 + 60) / 2 = 50.
  EXPECT_EQ(columns.GetScrollWidth(), 50);
  EXPECT_EQ(columns.GetVisibleFixedWidth(), 200);
  // Index 0 is deleted twice because the remaining columns slide down. Only the fixed column is
  // left, so there is nothing to average.
  columns.Delete(0);
  columns.Delete(0);
  EXPECT_EQ(columns.GetScrollWidth(), 18); // the indent
}

TEST(TreeColumns, AddsInOneUpdateAreReportedAtItsEnd) {
  TBaseVirtualTree tree;
  tt_test::TMessageRecorder recorder(tree);
  TVirtualTreeColumns& columns = tree.Header().Columns();
  std::vector<int> countsSeen;
  // Samples the number of columns at the moment each add message arrives.
  recorder.OnMessage = [&](const tt_test::TMessageRecorder::TEntry& entry) {
    if (entry.name == "TAddColumnMessage")
      countsSeen.push_back(static_cast<int>(columns.PositionToIndex().size()));
  };
  columns.BeginUpdate();
  for (int i = 0; i < 3; ++i)
    columns.Add();
  EXPECT_EQ(recorder.Count("TAddColumnMessage"), 0);
  columns.EndUpdate();
  // Each message already sees all three columns, so the messages wait for the end of the update
  // and not just for their own column.
  EXPECT_EQ(countsSeen, (std::vector<int>{3, 3, 3}));
  EXPECT_EQ(columns.Items(2).Left(), 100);
  recorder.Clear();
  // Outside an update the message is sent before Add returns.
  columns.Add();
  EXPECT_EQ(recorder.Names(), "TAddColumnMessage");
}

TEST(TreeColumns, RemoveAndClearMessages) {
  TBaseVirtualTree tree;
  TVirtualTreeColumns& columns = AddColumns(tree, {10, 20, 30});
  // The order becomes 1, 2, 0, which makes the position of column 0 differ from its index.
  columns.Items(0).SetPosition(2);
  tree.Header().SetSortColumn(2);
  tt_test::TMessageRecorder recorder(tree);
  columns.Delete(0);
  ASSERT_EQ(recorder.Names(), "TRemoveColumnMessage");
  // The reported value is not the deleted index 0; it equals the position the column held.
  EXPECT_EQ(recorder.entries[0].value, 2);
  EXPECT_EQ(columns.PositionToIndex(), (std::vector<TColumnIndex>{0, 1}));
  // The sort column was 2 and follows its column down to index 1.
  EXPECT_EQ(tree.Header().SortColumn(), 1);
  recorder.Clear();
  columns.Clear();
  EXPECT_EQ(recorder.Names(), "TClearColumnsMessage");
  EXPECT_EQ(tree.Header().MainColumn(), kNoColumn);
  EXPECT_EQ(tree.Header().SortColumn(), kNoColumn);
}

TEST(TreeColumns, WidthLimitsAndDisplayName) {
  TBaseVirtualTree tree;
  TVirtualTreeColumn& column = AddColumns(tree, {50}).Items(0);
  column.SetMaxWidth(5);
  EXPECT_EQ(column.MaxWidth(), 10); // not below the minimum
  column.SetMinWidth(-3);
  EXPECT_EQ(column.MinWidth(), 0);
  column.SetMaxWidth(20000);
  EXPECT_EQ(column.MaxWidth(), 10000);
  // The width is still 50 although the maximum was 10 for a while, so lowering the limit does not
  // shrink an existing width.
  EXPECT_EQ(column.Width(), 50);
  column.SetText("Price");
  EXPECT_EQ(column.DisplayName(), "Price");
  // A caption in Cyrillic letters is not used as the display name; the generated name is returned
  // instead.
  column.SetText(QString::fromUtf16(u"Цена"));
  EXPECT_EQ(column.DisplayName(), "Column 0");
  // The caption takes the alignment of the column until it gets one of its own, which also
  // switches coUseCaptionAlignment on.
  EXPECT_EQ(column.CaptionAlignment(), taLeftJustify);
  column.SetAlignment(taRightJustify);
  EXPECT_EQ(column.CaptionAlignment(), taRightJustify);
  column.SetCaptionAlignment(taCenter);
  EXPECT_EQ(column.CaptionAlignment(), taCenter);
  EXPECT_TRUE(column.Options().Contains(coUseCaptionAlignment));
}

TEST(TreeColumns, HeaderHeights) {
  TBaseVirtualTree tree;
  TVTHeader& header = tree.Header();
  header.SetDefaultHeight(5);
  EXPECT_EQ(header.DefaultHeight(), 10);
  EXPECT_EQ(header.Height(), 10); // followed the default
  // An explicit height cuts the link to the default, so the later default of 20 leaves it at 40.
  header.SetHeight(40);
  header.SetDefaultHeight(20);
  EXPECT_EQ(header.Height(), 40);
}

// Switching toMultiSelect either way or adding a level or sibling constraint clears the selection.
// Dropping a constraint or changing an unrelated option keeps it.
TEST(TreeOptions, SelectionOptionChangesClearTheSelection) {
  struct Case {
    TVTSelectionOptions from;
    TVTSelectionOptions to;
    bool clears;
  };
  const Case cases[] = {
      {{toMultiSelect}, {}, true},
      {{}, {toMultiSelect}, true},
      {{toMultiSelect}, {toMultiSelect, toLevelSelectConstraint}, true},
      {{toMultiSelect}, {toMultiSelect, toSiblingSelectConstraint}, true},
      {{toMultiSelect}, {toMultiSelect, toCenterScrollIntoView}, false},
      {{toMultiSelect, toLevelSelectConstraint}, {toMultiSelect}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.to.Value());
    TBaseVirtualTree tree;
    // The starting options are set before the node is selected and before the recorder is
    // attached, so neither the selection nor the message count is affected by them.
    tree.TreeOptions().SetSelectionOptions(c.from);
    tree.SetRootNodeCount(3);
    tree.SetSelected(tree.GetFirst(), true);
    tt_test::TMessageRecorder recorder(tree);
    tree.TreeOptions().SetSelectionOptions(c.to);
    EXPECT_EQ(tree.SelectedCount(), c.clears ? 0u : 1u);
    // The grid message is sent once whether or not the selection was cleared.
    EXPECT_EQ(recorder.Count("TUpdateGridTreeMessage"), 1);
  }
}

TEST(TreeOptions, AssignWritesThroughTheProperties) {
  TBaseVirtualTree source;
  source.TreeOptions().SetMiscOptions({toEditable});
  source.TreeOptions().SetAutoOptions({toAutoSort});
  TBaseVirtualTree dest;
  tt_test::TMessageRecorder recorder(dest);
  dest.SetTreeOptions(source.TreeOptions());
  EXPECT_EQ(dest.TreeOptions().MiscOptions(), TVTMiscOptions{toEditable});
  EXPECT_EQ(dest.TreeOptions().AutoOptions(), TVTAutoOptions{toAutoSort});
  // Two option sets changed, yet the grid is told to update once.
  EXPECT_EQ(recorder.Count("TUpdateGridTreeMessage"), 1);
}

TEST(TreeColumns, HeaderAssignCopiesColumns) {
  TBaseVirtualTree source;
  TVirtualTreeColumns& columns = AddColumns(source, {10, 20, 30});
  columns.Items(2).SetPosition(0);
  source.Header().SetMainColumn(1);
  TBaseVirtualTree dest;
  dest.SetHeader(source.Header());
  EXPECT_TRUE(dest.Header().Columns().Equals(columns));
  EXPECT_EQ(dest.Header().MainColumn(), 1);
  // Column 2, 30 pixels wide, stands before column 0 in the source, so an edge of 30 shows that
  // the copy took over the order and not only the widths.
  EXPECT_EQ(dest.Header().Columns().Items(0).Left(), 30);
}

} // namespace
