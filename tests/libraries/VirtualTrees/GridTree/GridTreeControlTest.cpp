// The tree grid as forms use it, without a widget: what a node rectangle's repaint, the node
// height after loading, a moved column and a tree repaint do to the grid, and the node
// operations on the grid itself.

#include "libraries/VirtualTrees/Source/GridTree.h"
#include "tests/support/FakeGridPresentation.h"
#include "tests/support/FakeUiServices.h"

#include <QHash>
#include <QStringList>

#include <gtest/gtest.h>

namespace {

struct TreeGridControl : ::testing::Test {
  QHash<PVirtualNode, QStringList> texts;
  int textAsks = 0;
  tt_test::TFakeTextMeasurer measurer;
  tt_test::TFakeGridPresentation view;
  TVornVirtualTreeGrid grid;
  TVirtualStringTreeModel& tree = grid.Tree();

  TreeGridControl() {
    grid.SetTextMeasurer(&measurer);
    grid.SetPresentation(&view);
    tree.OnGetText = [this](TBaseVirtualTree*, PVirtualNode node, TColumnIndex column, TVTTextType,
                            QString& text) {
      ++textAsks;
      text = texts.value(node).value(std::max(column, 0));
    };
    for (const char* caption : {"name", "value"}) {
      TVirtualTreeColumn& column = tree.Header().Columns().Add();
      column.SetText(caption);
      column.SetWidth(100);
    }
  }
  PVirtualNode Add(PVirtualNode parent, const QString& text) {
    PVirtualNode node = tree.AddChild(parent);
    texts[node] = QStringList{text, text + "-2"};
    return node;
  }
};

TEST_F(TreeGridControl, ARepaintedNodeRereadsItsRowAndRepaintsIt) {
  Add(nullptr, "a");
  PVirtualNode b = Add(nullptr, "b");
  Add(nullptr, "c");
  grid.SetClientSize({300, 200});
  texts[b][1] = "changed";
  view.Invalidated.clear();
  tree.InvalidateNode(b);
  // The row of b, every column, with the new text; and that row repainted.
  ASSERT_NE(grid.Model().CachedValue({1, 1}), nullptr);
  EXPECT_EQ(grid.Model().CachedValue({1, 1})->AsString(), "changed");
  EXPECT_EQ(grid.Model().CachedValue({1, 0}), nullptr);
  EXPECT_EQ(grid.Model().CachedValue({1, 2}), nullptr);
  ASSERT_FALSE(view.Invalidated.empty());
  const TRect row = grid.GetActualRowBounds(1);
  for (const TRect& rect : view.Invalidated)
    EXPECT_TRUE(rect.Top >= row.Top && rect.Bottom <= row.Bottom + grid.RowAxis().Spacing)
        << rect.Top << " " << rect.Bottom;
}

TEST_F(TreeGridControl, TheTreesGridLinesAreTheLinesTheGridDraws) {
  EXPECT_FALSE(grid.HasOption(vgoRowLines));
  EXPECT_FALSE(grid.HasOption(vgoColLines));
  EXPECT_EQ(grid.RowLineThickness(), 0);
  TVTPaintOptions paint = tree.TreeOptions().PaintOptions();
  paint.Include(toShowHorzGridLines);
  paint.Include(toShowVertGridLines);
  tree.TreeOptions().SetPaintOptions(paint);
  EXPECT_TRUE(grid.HasOption(vgoRowLines));
  EXPECT_TRUE(grid.HasOption(vgoColLines));
  EXPECT_EQ(grid.RowLineThickness(), 1);
  // The header's options survive the grid's own.
  EXPECT_TRUE(grid.Model().HasOption(gboRowLines));
  EXPECT_EQ(grid.Model().HasOption(gboHeader), tree.Header().Options().Contains(hoVisible));
  EXPECT_EQ(grid.Model().HasOption(gboColumnResize),
            tree.Header().Options().Contains(hoColumnResize));
}

TEST_F(TreeGridControl, AfterLoadingTheRowHeightFollowsTheNodeHeight) {
  view.LineWidth = 1;
  TVTPaintOptions paint = tree.TreeOptions().PaintOptions();
  paint.Include(toShowHorzGridLines);
  tree.TreeOptions().SetPaintOptions(paint);
  grid.Model().SetRowHeight(20);
  ASSERT_EQ(tree.DefaultNodeHeight(), 21u);
  // Not loaded: the grid keeps its row height.
  tree.SetDefaultNodeHeight(30);
  EXPECT_EQ(grid.GetEffectiveRowHeight(), 20);
  grid.Loaded();
  tree.SetDefaultNodeHeight(26);
  EXPECT_EQ(grid.GetEffectiveRowHeight(), 25);
  EXPECT_EQ(tree.DefaultNodeHeight(), 26u);
  // A second Loaded does not subscribe twice.
  grid.Loaded();
  EXPECT_EQ(grid.Model().Hub().ListenerCount(typeid(TUpdateRowHeigthMessage)), 1);
}

TEST_F(TreeGridControl, AMovedColumnTakesItsNewPlaceInTheHeader) {
  Add(nullptr, "a");
  TVirtualTreeColumns& header = tree.Header().Columns();
  ASSERT_EQ(header.Items(0).Position(), 0u);
  grid.Model().MoveColumn(0, 1);
  EXPECT_EQ(header.Items(0).Position(), 1u);
  EXPECT_EQ(header.Items(1).Position(), 0u);
  // The cells still show what they showed.
  EXPECT_EQ(grid.Model().GetValue(1, 0).AsString(), "a");
  EXPECT_EQ(grid.Model().GetValue(0, 0).AsString(), "a-2");
  EXPECT_EQ(grid.ColCount(), 2);
}

TEST_F(TreeGridControl, ATreeRepaintKeepsTheScrollPosition) {
  for (int i = 0; i < 100; ++i)
    Add(nullptr, QString::number(i));
  grid.SetClientSize({300, 200});
  grid.Model().SetViewportPosition({0, 500});
  ASSERT_EQ(grid.Model().ViewportPosition().Y, 500);
  tree.Invalidate();
  EXPECT_EQ(grid.Model().ViewportPosition().Y, 500);
  EXPECT_EQ(grid.RowCount(), 100);
  PVirtualNode first = tree.GetFirst();
  tree.AddChild(first);
  tree.SetExpanded(first, true);
  EXPECT_EQ(grid.RowCount(), 101);
  EXPECT_EQ(grid.Model().ViewportPosition().Y, 500);
}

TEST_F(TreeGridControl, NodeOperationsOnTheGridAreTheTrees) {
  EXPECT_EQ(grid.GetNode(0), nullptr);
  PVirtualNode a = grid.AddChild(nullptr);
  PVirtualNode a1 = grid.AddChild(a);
  PVirtualNode b = grid.AddChild(nullptr);
  EXPECT_EQ(grid.GetChildCount(a), 1u);
  EXPECT_EQ(grid.GetNodeLevel(a1), 1u);
  EXPECT_EQ(grid.RowCount(), 2);
  grid.SetExpanded(a, true);
  EXPECT_EQ(grid.RowCount(), 3);
  EXPECT_EQ(grid.GetNode(1), a1);
  grid.SelectRange(a, b, false);
  EXPECT_EQ(grid.SelectedCount(), 3u);
  grid.ClearSelection();
  EXPECT_EQ(grid.SelectedCount(), 0u);
  grid.FullCollapse();
  EXPECT_EQ(grid.RowCount(), 2);
  grid.DeleteNode(b);
  EXPECT_EQ(grid.RowCount(), 1);
  grid.Clear();
  EXPECT_EQ(grid.RowCount(), 0);
}

TEST_F(TreeGridControl, ThePressOnTheTreesButtonPlaceDoesNotToggle) {
  // The grid's item cell answers presses on buttons; the tree's guess from its indent would
  // toggle the node a second time.
  TVTPaintOptions paint = tree.TreeOptions().PaintOptions();
  paint.Include(toShowButtons);
  tree.TreeOptions().SetPaintOptions(paint);
  PVirtualNode a = Add(nullptr, "a");
  Add(a, "a1");
  tree.SetClientSize(300, 200);
  tree.RightButtonDown(0, 3, 3);
  EXPECT_FALSE(tree.GetExpanded(a));
  EXPECT_EQ(tree.FocusedNode(), a);
}

} // namespace
