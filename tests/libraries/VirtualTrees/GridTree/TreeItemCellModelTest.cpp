// The main column's cell for one node: indent by level, button and check box visibility,
// the shift without the root's lines, and the check box flipped by a click.

#include "libraries/VirtualTrees/Source/TreeItemCellModel.h"
#include "libraries/VirtualTrees/Source/VirtualTreesHeader.h"
#include "libraries/VirtualTrees/Source/VirtualTreesStringTree.h"

#include <gtest/gtest.h>

// Runs the cell layout and check state helpers on a bare tree without a window. Both tests are
// table driven, and the cases of a table share one tree, so each pass has to set what it depends
// on before it looks at the result. The layout test gives the same rectangle to nodes at three
// depths and varies only the two options; the click test walks through six check states of one
// node.
TEST(TreeItemCellLayout, IndentButtonAndCheckBoxByNodeAndOptions) {
  TVirtualStringTree tree;
  tree.SetIndent(10);
  PVirtualNode first = tree.AddChild(nullptr);
  PVirtualNode second = tree.AddChild(first);
  PVirtualNode third = tree.AddChild(second);
  PVirtualNode leaf = tree.AddChild(nullptr);
  const double checkWidth = 17;
  const double buttonWidth = 13;
  struct Case {
    const char* name;
    PVirtualNode node;
    bool checkSupport, showRoot;
    // Expected left edge. It equals the indent while the root's lines are shown; without them it
    // also loses a width: 10 - 17 = -7 with check boxes off, 10 - 13 = -3 with them on. A negative
    // edge is therefore a valid result, and the indent itself stays 10.
    double left, indent;
    bool check, button;
  };
  const Case cases[] = {
      {"first level", first, false, true, 0, 0, false, true},
      {"second level", second, false, true, 10, 10, false, true},
      {"third level", third, false, true, 20, 20, false, false},
      {"leaf, check boxes", leaf, true, true, 0, 0, true, false},
      {"third, check boxes", third, true, true, 20, 20, true, false},
      {"no root lines, check hidden", second, false, false, 10 - checkWidth, 10, false, true},
      {"no root lines, check shown", second, true, false, 10 - buttonWidth, 10, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TStringTreeOptions& options = tree.TreeOptions();
    TVTMiscOptions misc = options.MiscOptions();
    // Each option is set or cleared explicitly, because the tree still carries the values of the
    // previous case. The set is a local copy and takes effect only when written back.
    c.checkSupport ? misc.Include(toCheckSupport) : misc.Exclude(toCheckSupport);
    options.SetMiscOptions(misc);
    TVTPaintOptions paint = options.PaintOptions();
    c.showRoot ? paint.Include(toShowRoot) : paint.Exclude(toShowRoot);
    options.SetPaintOptions(paint);
    const TTreeItemCellLayout layout =
        LayOutTreeItemCell(tree, c.node, 0, 40, 120, 58, checkWidth, buttonWidth);
    EXPECT_DOUBLE_EQ(layout.IndentWidth, c.indent);
    EXPECT_DOUBLE_EQ(layout.Left, c.left);
    EXPECT_DOUBLE_EQ(layout.Right - layout.Left, 120); // moved, not narrowed
    EXPECT_EQ(layout.Top, 40);
    EXPECT_EQ(layout.Bottom, 58);
    EXPECT_EQ(layout.CheckVisible, c.check);
    EXPECT_EQ(layout.ButtonVisible, c.button);
  }
}

TEST(TreeItemCellLayout, ClickFlipsCheckedAndUncheckedAndLeavesMixed) {
  TVirtualStringTree tree;
  PVirtualNode node = tree.AddChild(nullptr);
  struct Case {
    TCheckState before, after;
    // Only the two checked states count as checked; mixed reads as not checked, pressed or not.
    bool checkedBefore;
  };
  const Case cases[] = {
      {csUncheckedNormal, csCheckedNormal, false}, {csUncheckedPressed, csCheckedPressed, false},
      {csCheckedNormal, csUncheckedNormal, true},  {csCheckedPressed, csUncheckedPressed, true},
      {csMixedNormal, csMixedNormal, false},       {csMixedPressed, csMixedPressed, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.before));
    // Written straight into the node, so the case starts from exactly this state; the result is
    // read back through the tree.
    node->CheckState = c.before;
    EXPECT_EQ(IsNodeChecked(tree, node), c.checkedBefore);
    SetNodeOppositeChecked(tree, node);
    EXPECT_EQ(tree.GetCheckState(node), c.after);
  }
  EXPECT_FALSE(IsNodeChecked(tree, nullptr));
  SetNodeOppositeChecked(tree, nullptr); // ignored
}
