/*
 * Checks how check states, selection, focus and scroll offsets react to calls and to input. Where
 * a table lists independent cases, each gets a fresh tree; elsewhere a step starts from what the
 * previous one left. Input goes in through KeyDown, MouseWheel, Scroll and RightButtonDown, and
 * the outcome is read back from node states and tree properties. The pixel figures rest on
 * 18-pixel rows and a client size set beforehand. Offsets are zero or negative: -100 means the
 * content is shifted up or left by 100 pixels.
 */
#include "libraries/VirtualTrees/Source/VirtualTrees.h"
#include "tests/support/ErrorText.h"
#include "tests/support/VirtualTreeChecks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<PVirtualNode> Children(PVirtualNode node) {
  std::vector<PVirtualNode> result;
  for (PVirtualNode run = node->FirstChild; run != nullptr; run = run->NextSibling)
    result.push_back(run);
  return result;
}

// A tri-state parent with three check-box children under a tri-state grandparent.
struct TCheckTree {
  TBaseVirtualTree tree;
  PVirtualNode grandParent = nullptr;
  PVirtualNode parent = nullptr;
  std::vector<PVirtualNode> children;
  std::vector<PVirtualNode> checkedEvents;

  // The handlers are attached before any node exists, since check types are handed out during
  // initialisation. Levels are then built from the top, and each parent is initialised before it
  // gets children.
  TCheckTree() {
    tree.TreeOptions().SetAutoOptions({toAutoTristateTracking});
    tree.OnInitNode = [](TBaseVirtualTree*, PVirtualNode parentNode, PVirtualNode node,
                         TVirtualNodeInitStates&) {
      // True from the third level down. For the grandparent parentNode is null; for the parent the
      // path goes from the grandparent to the root, whose own Parent is null; for a child it ends
      // at the root itself.
      node->CheckType = parentNode != nullptr && parentNode->Parent->Parent != nullptr
                            ? ctCheckBox
                            : ctTriStateCheckBox;
    };
    // The lambda holds this, so a TCheckTree must stay where it was built: a copied handler would
    // go on writing into the original.
    tree.OnChecked = [this](TBaseVirtualTree*, PVirtualNode node) {
      checkedEvents.push_back(node);
    };
    tree.SetRootNodeCount(1);
    grandParent = tree.GetFirst();
    tree.SetChildCount(grandParent, 1);
    parent = tree.GetFirstChild(grandParent);
    tree.SetChildCount(parent, 3);
    children = Children(parent);
    for (PVirtualNode child : children)
      tree.GetVisible(child); // initialises
  }
};

TEST(CheckStates, PropagationDownWithRefusingChildren) {
  TCheckTree t;
  t.tree.OnChecking = [&](TBaseVirtualTree*, PVirtualNode node, TCheckState&, bool& allowed) {
    allowed = node != t.children[1];
  };
  // Two children accept and one refuses, so the parent ends mixed although checked was asked for,
  // and the grandparent becomes mixed with it.
  t.tree.SetCheckState(t.parent, csCheckedNormal);
  EXPECT_EQ(t.children[0]->CheckState, csCheckedNormal);
  EXPECT_EQ(t.children[1]->CheckState, csUncheckedNormal);
  EXPECT_EQ(t.parent->CheckState, csMixedNormal);
  EXPECT_EQ(t.grandParent->CheckState, csMixedNormal);
}

TEST(CheckStates, PropagationUpToEachLevel) {
  TCheckTree t;
  t.tree.SetCheckState(t.children[0], csCheckedNormal);
  t.tree.SetCheckState(t.children[1], csCheckedNormal);
  EXPECT_EQ(t.parent->CheckState, csMixedNormal);
  t.checkedEvents.clear();
  // Completes the three children, so the parent turns from mixed to checked. It is the
  // grandparent's only child, which makes the grandparent checked as well.
  t.tree.SetCheckState(t.children[2], csCheckedNormal);
  EXPECT_EQ(t.parent->CheckState, csCheckedNormal);
  EXPECT_EQ(t.grandParent->CheckState, csCheckedNormal);
  // The parent is told, after its own parent, and the checked child last.
  ASSERT_GE(t.checkedEvents.size(), 3u);
  EXPECT_EQ(t.checkedEvents.front(), t.grandParent);
  EXPECT_EQ(t.checkedEvents[1], t.parent);
  EXPECT_EQ(t.checkedEvents.back(), t.children[2]);
  t.tree.SetCheckState(t.children[2], csUncheckedNormal);
  EXPECT_EQ(t.parent->CheckState, csMixedNormal);
  EXPECT_FALSE(t.tree.TreeStates().Contains(tsCheckPropagation));
}

// Changes below the refusing level stay. If the parent refuses, the child keeps its check and the
// grandparent is not changed; if the grandparent refuses, the parent still turns mixed, having one
// checked child of three.
TEST(CheckStates, AVetoStopsThePropagationAtItsLevel) {
  struct Case {
    const char* refusing; // which node refuses
    TCheckState child;
    TCheckState parent;
    TCheckState grandParent;
  };
  const Case cases[] = {
      {"none", csCheckedNormal, csMixedNormal, csMixedNormal},
      {"child", csUncheckedNormal, csUncheckedNormal, csUncheckedNormal},
      {"parent", csCheckedNormal, csUncheckedNormal, csUncheckedNormal},
      {"grandparent", csCheckedNormal, csMixedNormal, csUncheckedNormal},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.refusing);
    TCheckTree t;
    const std::string refusing = c.refusing;
    // Resolved per case, because the pointers belong to the tree just built. For the case without
    // a refusal it is nullptr, which equals no node, so each check is allowed.
    PVirtualNode vetoed = refusing == "child"         ? t.children[0]
                          : refusing == "parent"      ? t.parent
                          : refusing == "grandparent" ? t.grandParent
                                                      : nullptr;
    t.tree.OnChecking = [&](TBaseVirtualTree*, PVirtualNode node, TCheckState&, bool& allowed) {
      allowed = node != vetoed;
    };
    t.tree.SetCheckState(t.children[0], csCheckedNormal);
    EXPECT_EQ(t.children[0]->CheckState, c.child);
    EXPECT_EQ(t.parent->CheckState, c.parent);
    EXPECT_EQ(t.grandParent->CheckState, c.grandParent);
  }
}

TEST(CheckStates, RadioSiblingsAndDisabledNodes) {
  TBaseVirtualTree tree;
  tree.SetRootNodeCount(3);
  auto nodes = Children(tree.RootNode());
  for (PVirtualNode node : nodes)
    node->CheckType = ctRadioButton;
  std::vector<PVirtualNode> asked;
  tree.OnChecking = [&](TBaseVirtualTree*, PVirtualNode node, TCheckState&, bool&) {
    asked.push_back(node);
  };
  tree.SetCheckState(nodes[0], csCheckedNormal);
  tree.SetCheckState(nodes[2], csCheckedNormal);
  EXPECT_EQ(nodes[0]->CheckState, csUncheckedNormal);
  EXPECT_EQ(nodes[2]->CheckState, csCheckedNormal);
  // Checking nodes[2] switches nodes[0] off, yet OnChecking is asked for nodes[2] alone. A handler
  // that vetoes changes does not get to see this automatic unchecking.
  EXPECT_EQ(asked, (std::vector<PVirtualNode>{nodes[0], nodes[2]}));
  nodes[1]->States.Include(vsDisabled);
  tree.SetCheckState(nodes[1], csCheckedNormal);
  EXPECT_EQ(nodes[1]->CheckState, csUncheckedNormal);
  tree.TreeOptions().SetMiscOptions({toReadOnly});
  tree.SetCheckState(nodes[0], csCheckedNormal);
  EXPECT_EQ(nodes[0]->CheckState, csUncheckedNormal);
}

TEST(Selection, StaysSortedByAddressWithoutDuplicates) {
  TBaseVirtualTree tree;
  tree.TreeOptions().SetSelectionOptions({toMultiSelect});
  tree.SetRootNodeCount(5);
  auto nodes = Children(tree.RootNode());
  for (PVirtualNode node : nodes) {
    tree.SetSelected(node, true);
    // The repeated call must change nothing, or the count would reach 10.
    tree.SetSelected(node, true);
  }
  EXPECT_EQ(tree.SelectedCount(), 5u);
  tree.SetSelected(nodes[0], false);
  EXPECT_EQ(tree.SelectedCount(), 4u);
  // The expected lists follow the order of the nodes in the tree, so the comparison does not
  // depend on where the allocator placed them.
  EXPECT_EQ(tree.GetSortedSelection(false), (TNodeArray{nodes[1], nodes[2], nodes[3], nodes[4]}));
  EXPECT_EQ(tree.GetFirstSelected(), nodes[1]);
  // Deleted while updating: marked, packed at the end.
  tree.BeginUpdate();
  tree.DeleteNode(nodes[2]);
  // The count drops from 4 to 3 at once, although packing comes later. A node selected within the
  // same update must bring it back to 4 and survive the packing.
  EXPECT_EQ(tree.SelectedCount(), 3u);
  PVirtualNode added = tree.AddChild(nullptr);
  tree.SetSelected(added, true);
  tree.EndUpdate();
  EXPECT_EQ(tree.SelectedCount(), 4u);
  EXPECT_EQ(tree.GetSortedSelection(false), (TNodeArray{nodes[1], nodes[3], nodes[4], added}));
  tree.DeleteSelectedNodes();
  EXPECT_EQ(tree.TotalCount(), 1u);
  EXPECT_EQ(tree.SelectedCount(), 0u);
  EXPECT_EQ(tt_test::TreeFaults(tree), "");
}

// The first selected node, a top-level one, fixes the level or the sibling group. Both children
// are then turned down while the second root still fits, which leaves 2 of 4.
TEST(Selection, Constraints) {
  struct Case {
    TVTSelectionOptions options;
    size_t expected; // of first root, its child, second root, its child
  };
  const Case cases[] = {
      {{toMultiSelect}, 4},
      {{toMultiSelect, toLevelSelectConstraint}, 2},
      {{toMultiSelect, toSiblingSelectConstraint}, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.options.Value());
    TBaseVirtualTree tree;
    tree.TreeOptions().SetSelectionOptions(c.options);
    tree.SetRootNodeCount(2);
    auto roots = Children(tree.RootNode());
    tree.SetChildCount(roots[0], 1);
    tree.SetChildCount(roots[1], 1);
    tree.FullExpand();
    tree.SetSelected(roots[0], true);
    tree.SetSelected(roots[0]->FirstChild, true);
    tree.SetSelected(roots[1], true);
    tree.SetSelected(roots[1]->FirstChild, true);
    EXPECT_EQ(tree.SelectedCount(), c.expected);
    if (c.expected == 2) {
      EXPECT_TRUE(roots[0]->States.Contains(vsSelected));
      EXPECT_TRUE(roots[1]->States.Contains(vsSelected));
    }
  }
}

TEST(Selection, RangeAndInvert) {
  TBaseVirtualTree tree;
  tree.TreeOptions().SetSelectionOptions({toMultiSelect});
  tree.SetRootNodeCount(6);
  auto nodes = Children(tree.RootNode());
  tree.SetSelected(nodes[0], true);
  tree.SelectAll(true);
  EXPECT_EQ(tree.SelectedCount(), 6u);
  tree.ClearSelection();
  EXPECT_EQ(tree.SelectedCount(), 0u);
  tree.SetSelected(nodes[1], true); // the anchor
  tree.SetSelected(nodes[4], true);
  tree.SetSelected(nodes[4], false);
  EXPECT_EQ(tree.RangeAnchor(), nodes[1]);
  tree.KeyDown({ssShift}, VK_DOWN, 0); // no focus yet: the first node takes it
  tree.SetFocusedNode(nodes[1]);
  // The range runs from the anchor to the focus, so two steps down cover nodes 1 to 3. The step up
  // moves the focus back to node 2, and the range shrinks.
  tree.KeyDown({ssShift}, VK_DOWN, 0);
  tree.KeyDown({ssShift}, VK_DOWN, 0);
  EXPECT_EQ(tree.GetSortedSelection(false), (TNodeArray{nodes[1], nodes[2], nodes[3]}));
  tree.KeyDown({ssShift}, VK_UP, 0);
  EXPECT_EQ(tree.GetSortedSelection(false), (TNodeArray{nodes[1], nodes[2]}));
  // Without Shift the range is dropped. The focus goes from node 2 to 3 and the anchor moves with
  // it, so the next range would start there.
  tree.KeyDown({}, VK_DOWN, 0);
  EXPECT_EQ(tree.GetSortedSelection(false), (TNodeArray{nodes[3]}));
  EXPECT_EQ(tree.RangeAnchor(), nodes[3]);
  tree.KeyDown({ssCtrl}, 65, u'a');
  EXPECT_EQ(tree.SelectedCount(), 6u);
}

TEST(Focus, ChangeIsAskedAndReported) {
  TBaseVirtualTree tree;
  tree.SetRootNodeCount(3);
  auto nodes = Children(tree.RootNode());
  std::vector<std::string> events;
  tree.OnFocusChanging = [&](TBaseVirtualTree*, PVirtualNode oldNode, PVirtualNode newNode,
                             TColumnIndex, TColumnIndex, bool& allowed) {
    events.push_back("changing");
    allowed = newNode != nodes[2];
    (void)oldNode;
  };
  tree.OnFocusChanged = [&](TBaseVirtualTree*, PVirtualNode, TColumnIndex) {
    events.push_back("changed");
  };
  tree.SetFocusedNode(nodes[1]);
  tree.SetFocusedNode(nodes[1]);
  tree.SetFocusedNode(nodes[2]);
  // The first call is asked and reported. The second names the node already focused and causes
  // neither event. The third is asked and refused, so no report follows.
  EXPECT_EQ(events, (std::vector<std::string>{"changing", "changed", "changing"}));
  EXPECT_EQ(tree.FocusedNode(), nodes[1]);
  // Columns: focus only moves to a column that allows it.
  tree.Header().Columns().Add();
  tree.Header().Columns().Add();
  TVTColumnOptions options = tree.Header().Columns().Items(1).Options();
  options.Exclude(coAllowFocus);
  tree.Header().Columns().Items(1).SetOptions(options);
  // Detached so that a refusal can come from the column option alone; with no handler the change
  // to column 0 is allowed.
  tree.OnFocusChanging = nullptr;
  tree.SetFocusedColumn(1);
  EXPECT_EQ(tree.FocusedColumn(), kNoColumn);
  tree.SetFocusedColumn(0);
  EXPECT_EQ(tree.FocusedColumn(), 0);
}

// One keystroke with its options, followed by the focused row, vertical offset and number of
// selected nodes expected after it.
struct TKeyCase {
  const char* name;
  TShiftState shift;
  uint16_t key;
  TVTSelectionOptions selection;
  TVTMiscOptions misc;
  int focusedRow; // -1: none
  int offsetY;
  int selected;
};

// The client shows 90 / 18 = 5 rows. Page Down takes the focus from row 2 to 7, whose bottom is at
// 144, so the offset becomes 90 - 144 = -54. Ctrl scrolls and leaves the focus alone. The lowest
// offset is 90 - 360 = -270, and Shift+End selects rows 2 to 19, which are 18 nodes. With
// toGridExtensions it is Ctrl+End that moves the focus to the last row, while plain End leaves the
// row as it is.
TEST(Keyboard, KeysModifiersAndOptions) {
  // Twenty rows of 18 pixels, a 90-pixel client, the focus starting on row 2.
  const TKeyCase cases[] = {
      {"down", {}, VK_DOWN, {}, {}, 3, 0, 1},
      {"up", {}, VK_UP, {}, {}, 1, 0, 1},
      {"ctrl down scrolls", {ssCtrl}, VK_DOWN, {}, {}, 2, -18, 1},
      {"page down", {}, VK_NEXT, {}, {}, 7, -54, 1},
      {"ctrl page down scrolls", {ssCtrl}, VK_NEXT, {}, {}, 2, -90, 1},
      {"end", {}, VK_END, {}, {}, 19, -270, 1},
      {"home", {}, VK_HOME, {}, {}, 0, 0, 1},
      {"ctrl end scrolls", {ssCtrl}, VK_END, {}, {}, 2, -270, 1},
      {"ctrl end with grid extensions", {ssCtrl}, VK_END, {}, {toGridExtensions}, 19, -270, 1},
      {"end with grid extensions", {}, VK_END, {}, {toGridExtensions}, 2, 0, 1},
      {"shift down ranges", {ssShift}, VK_DOWN, {toMultiSelect}, {}, 3, 0, 2},
      {"shift end ranges", {ssShift}, VK_END, {toMultiSelect}, {}, 19, -270, 18},
      {"shift down single", {ssShift}, VK_DOWN, {}, {}, 3, 0, 1},
      {"ctrl down keeps the selection", {ssCtrl}, VK_DOWN, {toMultiSelect}, {}, 2, -18, 1},
      {"right without children", {}, VK_RIGHT, {}, {}, 2, 0, 1},
      {"backspace on top level", {}, VK_BACK, {}, {}, 2, 0, 1},
  };
  for (const TKeyCase& c : cases) {
    SCOPED_TRACE(c.name);
    TBaseVirtualTree tree;
    tree.TreeOptions().SetSelectionOptions(c.selection);
    tree.TreeOptions().SetMiscOptions(c.misc);
    tree.Resize(100, 90);
    tree.SetRootNodeCount(20);
    tree.SetFocusedNode(tree.GetNode(2));
    tree.SetSelected(tree.GetNode(2), true);
    tree.KeyDown(c.shift, c.key, 0);
    PVirtualNode focused = tree.FocusedNode();
    // Index counts among siblings and equals the row only because all nodes here are top-level.
    EXPECT_EQ(focused == nullptr ? -1 : static_cast<int>(focused->Index), c.focusedRow);
    EXPECT_EQ(tree.OffsetY(), c.offsetY);
    EXPECT_EQ(tree.SelectedCount(), static_cast<uint32_t>(c.selected));
  }
}

TEST(Keyboard, TabWalksTheFocusableColumnsAndRows) {
  TBaseVirtualTree tree;
  tree.TreeOptions().SetSelectionOptions({toExtendedFocus});
  TVirtualTreeColumns& columns = tree.Header().Columns();
  for (int i = 0; i < 3; ++i)
    columns.Add();
  TVTColumnOptions options = columns.Items(1).Options();
  options.Exclude(coAllowFocus);
  columns.Items(1).SetOptions(options);
  tree.Resize(300, 100);
  tree.SetRootNodeCount(2);
  tree.SetFocusedNode(tree.GetNode(0));
  tree.SetFocusedColumn(0);
  struct Step {
    TShiftState shift;
    uint32_t row;
    TColumnIndex column;
  };
  // One tree takes all steps in turn, and an entry holds the position after its keystroke. Column
  // 1 refuses the focus, so Tab goes from column 0 to 2 and then to the next row. In the last cell
  // Tab stays put; Shift+Tab walks back across the row boundary.
  const Step steps[] = {{{}, 0, 2}, {{}, 1, 0},        {{}, 1, 2},
                        {{}, 1, 2}, {{ssShift}, 1, 0}, {{ssShift}, 0, 2}};
  for (const Step& step : steps) {
    tree.KeyDown(step.shift, VK_TAB, 0);
    EXPECT_EQ(tree.FocusedNode(), tree.GetNode(step.row));
    EXPECT_EQ(tree.FocusedColumn(), step.column);
  }
}

TEST(Keyboard, LeftAndRightCollapseExpandAndClimb) {
  TBaseVirtualTree tree;
  tree.SetRootNodeCount(2);
  PVirtualNode parent = tree.GetFirst();
  tree.SetChildCount(parent, 2);
  tree.SetFocusedNode(parent);
  // Right first expands and only on the next press enters the first child. Left mirrors this: it
  // climbs from the child to the parent, and a further press collapses the parent.
  tree.KeyDown({}, VK_RIGHT, 0);
  EXPECT_TRUE(parent->States.Contains(vsExpanded));
  tree.KeyDown({}, VK_RIGHT, 0);
  EXPECT_EQ(tree.FocusedNode(), parent->FirstChild);
  tree.KeyDown({}, VK_LEFT, 0);
  EXPECT_EQ(tree.FocusedNode(), parent);
  tree.KeyDown({}, VK_LEFT, 0);
  EXPECT_FALSE(parent->States.Contains(vsExpanded));
  tree.KeyDown({}, VK_DOWN, 0);
  tree.KeyDown({}, VK_DOWN, 0); // the last shown node keeps the focus
  EXPECT_EQ(tree.FocusedNode(), parent->NextSibling);
}

// A delta of 120 is one notch and moves 20 pixels, so -100 becomes -80 on the way up. Ctrl makes
// it a page of 90 pixels, Shift applies it to the horizontal offset, and both together move by the
// client width of 100.
TEST(Input, WheelTurnsIntoOffsets) {
  struct Case {
    const char* name;
    TShiftState shift;
    int16_t delta;
    int offsetY;
    int offsetX;
  };
  // Content 360 x 400 (one wide column) in a 100 x 90 client, scrolled to (-100, -100).
  const Case cases[] = {
      {"one notch up", {}, 120, -80, -100},
      {"one notch down", {}, -120, -120, -100},
      {"half a notch", {}, 60, -90, -100},
      {"ctrl: a page", {ssCtrl}, -120, -190, -100},
      {"shift: sideways", {ssShift}, 120, -100, -80},
      {"ctrl shift: a width", ssShift | ssCtrl, -120, -100, -200},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TBaseVirtualTree tree;
    tree.Header().Columns().Add().SetWidth(400);
    tree.Resize(100, 90);
    tree.SetRootNodeCount(20);
    // The limits are 90 - 360 = -270 down and 100 - 400 = -300 across, so starting from -100 no
    // case is clamped. Size and content come first because they set these limits.
    tree.SetOffsetXY(TPoint(-100, -100));
    EXPECT_TRUE(tree.MouseWheel(c.shift, c.delta));
    EXPECT_EQ(tree.OffsetY(), c.offsetY);
    EXPECT_EQ(tree.OffsetX(), c.offsetX);
  }
}

// A line is 20 pixels and a page the client height, so page up gives -100 + 90 = -10. Thumb
// positions are positive and become negative offsets: 55 gives -55, while 300 goes past the limit
// and ends at 90 - 360 = -270.
TEST(Input, ScrollCodes) {
  struct Case {
    uint16_t code;
    int position;
    int offsetY;
  };
  // 360 pixels of content in a 90-pixel client, starting at -100.
  const Case cases[] = {
      {SB_LINEUP, 0, -80},    {SB_LINEDOWN, 0, -120},      {SB_PAGEUP, 0, -10},
      {SB_PAGEDOWN, 0, -190}, {SB_THUMBPOSITION, 55, -55}, {SB_THUMBTRACK, 300, -270},
      {SB_TOP, 0, 0},         {SB_BOTTOM, 0, -270},        {SB_ENDSCROLL, 0, -100}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    TBaseVirtualTree tree;
    tree.Resize(100, 90);
    tree.SetRootNodeCount(20);
    tree.SetOffsetY(-100);
    tree.Scroll(false, c.code, c.position);
    EXPECT_EQ(tree.OffsetY(), c.offsetY);
  }
}

// A right press must not leave the tree believing a button is still down: afterwards keyboard
// focus moves centre their node again.
TEST(Input, CentringStillWorksAfterARightPress) {
  TBaseVirtualTree tree;
  tree.TreeOptions().SetSelectionOptions({toCenterScrollIntoView});
  tree.Resize(100, 90);
  tree.SetRootNodeCount(40);
  // With 18-pixel rows, y = 20 falls into row 1, which takes the focus. No release is sent, yet
  // neither button flag may remain set.
  tree.RightButtonDown({}, 10, 20);
  EXPECT_EQ(tree.FocusedNode(), tree.GetNode(1));
  EXPECT_EQ(tree.LastClickPos(), TPoint(10, 20));
  EXPECT_FALSE(tree.TreeStates().Contains(tsRightButtonDown));
  EXPECT_FALSE(tree.TreeStates().Contains(tsLeftButtonDown));
  tree.SetFocusedNode(tree.GetNode(20)); // bottom 378, centred: 45 - 378
  // Row 20 ends at 21 * 18 = 378 and half the client is 45, giving -333. The limit of 90 - 720 =
  // -630 is far off, so clamping cannot hide a wrong result.
  EXPECT_EQ(tree.OffsetY(), 45 - 378);
}

TEST(Input, RightPressSelectsWithRightClickSelect) {
  TBaseVirtualTree tree;
  tree.TreeOptions().SetSelectionOptions({toRightClickSelect, toMultiSelect});
  tree.Resize(100, 90);
  tree.SetRootNodeCount(5);
  tree.RightButtonDown({}, 10, 40);
  EXPECT_TRUE(tree.GetNode(2)->States.Contains(vsSelected));
  tree.RightButtonDown({ssCtrl}, 10, 60);
  EXPECT_EQ(tree.SelectedCount(), 2u);
  // Here y = 5 is row 0, after presses in rows 2 and 3. Row 1 was not pressed and can only come in
  // through the range, so Shift must fill the gap.
  tree.RightButtonDown({ssShift}, 10, 5);
  EXPECT_EQ(tree.GetSortedSelection(false),
            (TNodeArray{tree.GetNode(0), tree.GetNode(1), tree.GetNode(2), tree.GetNode(3)}));
}

} // namespace
