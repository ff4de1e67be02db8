/*
 * Checks node walks, expansion, pixel geometry and sorting against lists and numbers worked out by
 * hand or by simpler reference code. Children and Shown read only the node links, so the walking
 * functions of the tree are compared with something independent of them. TreeFaults is expected to
 * return an empty string after changes to the structure. Many pixel values come from the default
 * row height of 18, and vertical offsets are zero or negative, so a row appears at its top plus
 * the offset.
 */
#include "libraries/VirtualTrees/Source/VirtualTrees.h"
#include "libraries/VirtualTrees/Source/VirtualTreesStringTree.h"
#include "tests/support/VirtualTreeChecks.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace {

using tt_test::TreeFaults;

// Takes a snapshot of the direct children in link order, hidden ones included; a node without
// children gives an empty list. The pointers keep naming the same nodes after a sort has relinked
// them, which the sorting tests need.
std::vector<PVirtualNode> Children(PVirtualNode node) {
  std::vector<PVirtualNode> result;
  for (PVirtualNode run = node->FirstChild; run != nullptr; run = run->NextSibling)
    result.push_back(run);
  return result;
}

// Shown nodes in display order, from the links alone; with children above, each node's
// shown children come before it.
void Shown(PVirtualNode node, std::vector<PVirtualNode>& out, bool childrenAbove = false) {
  // The starting node itself is neither tested nor added, so the hidden root node can be passed
  // in.
  for (PVirtualNode child = node->FirstChild; child != nullptr; child = child->NextSibling) {
    // Skipping a hidden node also skips everything below it, even if the descendants are marked
    // visible.
    if (!child->States.Contains(vsVisible))
      continue;
    if (!childrenAbove)
      out.push_back(child);
    // The children of a collapsed node are left out, but the node itself is still listed.
    if (child->States.Contains(vsExpanded))
      Shown(child, out, childrenAbove);
    if (childrenAbove)
      out.push_back(child);
  }
}

TEST(TreeNavigation, NoInitWalksNeverInitialise) {
  TBaseVirtualTree tree;
  int initialised = 0;
  // Counts initialisations; creating nodes through the counts below must not trigger any.
  tree.OnInitNode = [&](TBaseVirtualTree*, PVirtualNode, PVirtualNode, TVirtualNodeInitStates&) {
    ++initialised;
  };
  tree.SetRootNodeCount(3);
  for (PVirtualNode root : Children(tree.RootNode()))
    tree.SetChildCount(root, 2);
  int walked = 0;
  for (PVirtualNode run = tree.GetFirstNoInit(); run != nullptr; run = tree.GetNextNoInit(run))
    ++walked;
  for (PVirtualNode run = tree.GetLastNoInit(); run != nullptr; run = tree.GetPreviousNoInit(run))
    ++walked;
  for (PVirtualNode run = tree.GetFirstVisibleNoInit(); run != nullptr;
       run = tree.GetNextVisibleNoInit(run))
    ++walked;
  // The results do not matter here; the calls are made only to show that they initialise nothing.
  tree.GetLastVisibleNoInit();
  tree.GetLastChildNoInit(tree.GetFirstNoInit());
  // Three roots with two children each make 9 nodes for each full walk. The roots are collapsed,
  // so the visible walk returns 3.
  EXPECT_EQ(walked, 9 + 9 + 3);
  EXPECT_EQ(initialised, 0);
  // The initialising walk initialises every node it returns.
  for (PVirtualNode run = tree.GetFirst(); run != nullptr; run = tree.GetNext(run))
    EXPECT_TRUE(run->States.Contains(vsInitialized));
  // Nine calls for nine nodes: each was initialised once, including the children of collapsed
  // roots.
  EXPECT_EQ(initialised, 9);
}

TEST(TreeNavigation, WalksInDisplayOrder) {
  TBaseVirtualTree tree;
  tree.SetRootNodeCount(3);
  auto roots = Children(tree.RootNode());
  tree.SetChildCount(roots[0], 2);
  tree.SetChildCount(roots[1], 2);
  // Only the first root is expanded, so the children of the second are part of the full walk but
  // not of the visible one.
  tree.SetExpanded(roots[0], true);
  auto a = Children(roots[0]);
  auto b = Children(roots[1]);
  const std::vector<PVirtualNode> all = {roots[0], a[0], a[1], roots[1], b[0], b[1], roots[2]};
  std::vector<PVirtualNode> walked;
  for (PVirtualNode run = tree.GetFirst(); run != nullptr; run = tree.GetNext(run))
    walked.push_back(run);
  EXPECT_EQ(walked, all);
  walked.clear();
  // The backward walk inserts at the front, so its result can be compared with the same forward
  // list.
  for (PVirtualNode run = tree.GetLast(); run != nullptr; run = tree.GetPrevious(run))
    walked.insert(walked.begin(), run);
  EXPECT_EQ(walked, all);
  walked.clear();
  for (PVirtualNode run = tree.GetFirstVisible(); run != nullptr; run = tree.GetNextVisible(run))
    walked.push_back(run);
  EXPECT_EQ(walked, (std::vector<PVirtualNode>{roots[0], a[0], a[1], roots[1], roots[2]}));
  EXPECT_EQ(tree.GetPreviousVisible(roots[1]), a[1]);
  EXPECT_EQ(tree.GetLastVisible(), roots[2]);
  // A hidden start continues after its nearest shown ancestor.
  EXPECT_EQ(tree.GetNextVisibleNoInit(b[0]), roots[2]);
  // The parent of b[1] is collapsed, which makes that parent the nearest node that is shown.
  EXPECT_EQ(tree.GetVisibleParent(b[1]), roots[1]);
  EXPECT_EQ(tree.GetNodeLevel(a[1]), 1u);
  EXPECT_TRUE(tree.HasAsParent(a[1], roots[0]));
  EXPECT_FALSE(tree.HasAsParent(a[1], roots[1]));
  // Only the sign counts: negative means the first node comes earlier. A parent comes before its
  // children in this order.
  EXPECT_LT(tree.CompareNodeOrder(a[1], b[0], false), 0);
  EXPECT_GT(tree.CompareNodeOrder(a[1], roots[0], false), 0);
  EXPECT_EQ(tree.LevelDistance(roots[0], a[0]), 1);
}

TEST(TreeNavigation, ChildrenAboveTheirParent) {
  TBaseVirtualTree tree;
  tree.TreeOptions().SetPaintOptions({toShowRoot, toChildrenAbove});
  tree.Resize(100, 200);
  tree.SetRootNodeCount(2);
  auto roots = Children(tree.RootNode());
  tree.SetChildCount(roots[0], 2);
  auto a = Children(roots[0]);
  tree.SetChildCount(a[1], 1);
  // Every parent follows its whole subtree, so the grandchild comes before a[1] and both come
  // before the first root.
  const std::vector<PVirtualNode> all = {a[0], a[1]->FirstChild, a[1], roots[0], roots[1]};
  std::vector<PVirtualNode> walked;
  for (PVirtualNode run = tree.GetFirst(true); run != nullptr; run = tree.GetNext(run, true))
    walked.push_back(run);
  EXPECT_EQ(walked, all);
  walked.clear();
  for (PVirtualNode run = tree.GetLastNoInit(nullptr, true); run != nullptr;
       run = tree.GetPreviousNoInit(run, true))
    walked.insert(walked.begin(), run);
  EXPECT_EQ(walked, all);
  // The order of walks that do not ask for it stays parent first.
  EXPECT_EQ(tree.GetFirstNoInit(), roots[0]);
  // Only the root is expanded; a[1] stays collapsed. The rows are therefore a[0] at 0, a[1] at 18,
  // the first root at 36 and the second at 54.
  tree.ToggleNode(roots[0]);
  EXPECT_EQ(tree.GetFirstVisible(), a[0]);
  EXPECT_EQ(tree.GetNextVisible(a[1]), roots[0]);
  EXPECT_EQ(tree.GetDisplayRect(roots[0], kNoColumn, false).Top, 36);
  int top = 0;
  // Row 2 covers 36 to 53, so 40 lies inside the parent, which is drawn below its children.
  EXPECT_EQ(tree.GetNodeAt(0, 40, false, top), roots[0]);
  EXPECT_EQ(top, 36);
  // The last argument asks for the order with children above, where the parent counts as the later
  // node.
  EXPECT_GT(tree.CompareNodeOrder(roots[0], a[0], true), 0);
  EXPECT_EQ(tt_test::TreeFaults(tree), "");
}

TEST(TreeExpansion, RefusedExpandChangesAndSendsNothing) {
  TBaseVirtualTree tree;
  tree.SetRootNodeCount(1);
  PVirtualNode node = tree.GetFirst();
  tree.SetChildCount(node, 3);
  // The handler refuses each expansion by clearing the flag it is given.
  tree.OnExpanding = [](TBaseVirtualTree*, PVirtualNode, bool& allowed) { allowed = false; };
  tt_test::TMessageRecorder recorder(tree);
  tree.ToggleNode(node);
  EXPECT_FALSE(node->States.Contains(vsExpanded));
  EXPECT_TRUE(recorder.entries.empty());
  EXPECT_EQ(tree.VisibleCount(), 1u);
}

TEST(TreeExpansion, AutoFreeOnCollapseAsksForChildrenAgain) {
  TBaseVirtualTree tree;
  tree.TreeOptions().SetAutoOptions({toAutoFreeOnCollapse});
  int asked = 0;
  tree.OnInitNode = [](TBaseVirtualTree*, PVirtualNode parent, PVirtualNode,
                       TVirtualNodeInitStates& states) {
    // The parent is null for top level nodes, so only these claim to have children and the three
    // created below them stay leaves.
    if (parent == nullptr)
      states.Include(ivsHasChildren);
  };
  tree.OnInitChildren = [&](TBaseVirtualTree*, PVirtualNode, uint32_t& count) {
    ++asked;
    count = 3;
  };
  tree.SetRootNodeCount(1);
  PVirtualNode node = tree.GetFirst();
  tree.ToggleNode(node);
  EXPECT_EQ(asked, 1);
  // The root and the three children delivered by the handler.
  EXPECT_EQ(tree.TotalCount(), 4u);
  tree.ToggleNode(node);
  // Collapsing frees the children but keeps vsHasChildren. Without that flag the node would look
  // like a leaf and the next toggle would have no reason to ask for children again.
  EXPECT_EQ(node->ChildCount, 0u);
  EXPECT_TRUE(node->States.Contains(vsHasChildren));
  EXPECT_EQ(TreeFaults(tree), "");
  tree.ToggleNode(node);
  EXPECT_EQ(asked, 2);
  EXPECT_EQ(tree.VisibleCount(), 4u);
}

TEST(TreeExpansion, HiddenChildrenFlagFollowsVisibility) {
  TBaseVirtualTree tree;
  tree.SetRootNodeCount(1);
  PVirtualNode parent = tree.GetFirst();
  tree.SetChildCount(parent, 2);
  tree.SetExpanded(parent, true);
  auto children = Children(parent);
  tree.SetVisible(children[0], false);
  // One child is still visible; the flag needs all of them hidden.
  EXPECT_FALSE(parent->States.Contains(vsAllChildrenHidden));
  tree.SetVisible(children[1], false);
  EXPECT_TRUE(parent->States.Contains(vsAllChildrenHidden));
  // The parent is still expanded, but it has no visible child left to add a row.
  EXPECT_EQ(tree.VisibleCount(), 1u);
  tree.SetVisible(children[0], true);
  EXPECT_FALSE(parent->States.Contains(vsAllChildrenHidden));
  // While updating the flag is refreshed at the end.
  tree.BeginUpdate();
  tree.SetVisible(children[0], false);
  tree.EndUpdate();
  EXPECT_TRUE(parent->States.Contains(vsAllChildrenHidden));
  EXPECT_EQ(TreeFaults(tree), "");
}

TEST(TreeExpansion, FullExpandAndCollapse) {
  TBaseVirtualTree tree;
  tree.SetRootNodeCount(3);
  for (PVirtualNode root : Children(tree.RootNode())) {
    tree.SetChildCount(root, 2);
    for (PVirtualNode child : Children(root))
      tree.SetChildCount(child, 2);
  }
  tree.FullExpand();
  // 3 roots, 6 children and 12 grandchildren.
  EXPECT_EQ(tree.VisibleCount(), 21u);
  EXPECT_EQ(TreeFaults(tree), "");
  // The first root loses its 2 + 4 descendants from view: 21 - 6 = 15.
  tree.FullCollapse(tree.GetFirstNoInit());
  EXPECT_EQ(tree.VisibleCount(), 15u);
  EXPECT_EQ(TreeFaults(tree), "");
  // Without a node the whole tree is collapsed, leaving the three roots.
  tree.FullCollapse();
  EXPECT_EQ(tree.VisibleCount(), 3u);
  EXPECT_EQ(TreeFaults(tree), "");
}

TEST(TreeGeometry, NodeAtRowBoundaries) {
  TBaseVirtualTree tree;
  tree.SetRootNodeCount(3);
  auto roots = Children(tree.RootNode());
  struct Case {
    int y;
    int row; // -1: none
    int top;
  };
  // A row owns its top pixel but not the one after its last: 17 is still row 0 and 18 is row 1.
  // Positions above the content give the first row, positions below it give none.
  const Case cases[] = {{-5, 0, 0},  {0, 0, 0},   {17, 0, 0}, {18, 1, 18},
                        {35, 1, 18}, {53, 2, 36}, {54, -1, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.y);
    // Starting from -1 shows that the top is written even when no node is found, since 0 is
    // expected then.
    int top = -1;
    PVirtualNode node = tree.GetNodeAt(0, c.y, false, top);
    EXPECT_EQ(node, c.row < 0 ? nullptr : roots[static_cast<size_t>(c.row)]);
    EXPECT_EQ(top, c.top);
  }
}

TEST(TreeGeometry, OffsetsAreClampedIntoTheRange) {
  TBaseVirtualTree tree;
  tree.Resize(100, 200);
  tree.SetOffsetY(100);
  EXPECT_EQ(tree.OffsetY(), 0);
  // A height of 0 is not accepted and the default stays at 18.
  tree.SetDefaultNodeHeight(0);
  EXPECT_EQ(tree.DefaultNodeHeight(), 18u);
  tree.SetDefaultNodeHeight(20);
  tree.SetRootNodeCount(25); // 500 pixels
  EXPECT_EQ(tree.RangeY(), 500u);
  // The lowest offset is the client height minus the range: 200 - 500 = -300.
  tree.SetOffsetY(-10000);
  EXPECT_EQ(tree.OffsetY(), -300);
  tree.SetOffsetY(100);
  EXPECT_EQ(tree.OffsetY(), 0);
}

// With the default scroll bars a shrinking tree pulls the offset back into its range.
TEST(TreeGeometry, CollapseAtTheBottomKeepsTheOffsetInRange) {
  TBaseVirtualTree tree;
  tree.Resize(100, 100);
  tree.SetRootNodeCount(2);
  PVirtualNode parent = tree.GetNode(1);
  tree.SetChildCount(parent, 20);
  tree.SetExpanded(parent, true);
  tree.Scroll(false, SB_BOTTOM, 0);
  // Two roots and 20 children make 22 rows, or 396 pixels, so the bottom is reached at -296.
  EXPECT_EQ(tree.OffsetY(), 100 - 22 * 18);
  tree.SetExpanded(parent, false);
  // The remaining 36 pixels fit into the client area, so no other offset than 0 is possible. The
  // old -296 would show an empty area.
  EXPECT_EQ(tree.OffsetY(), 0);
  EXPECT_NE(tree.GetNodeAt(0, 10), nullptr);
  tree.SetExpanded(parent, true);
  tree.Scroll(false, SB_BOTTOM, 0);
  // Deleting the children must correct the offset just as collapsing does.
  tree.DeleteChildren(parent);
  EXPECT_EQ(tree.OffsetY(), 0);
}

// Geometry against the walking definitions, on random trees with mixed heights and with all
// heights at the default (where the row-number path answers).
TEST(TreeGeometry, MatchesTheWalkingReference) {
  // Odd seeds keep all heights at the default and even ones mix them; seeds above 8 place children
  // above their parent. Fixed seeds make a failure repeatable.
  for (unsigned seed = 1; seed <= 12; ++seed) {
    SCOPED_TRACE(seed);
    std::mt19937 random(seed);
    TBaseVirtualTree tree;
    const bool childrenAbove = seed > 8;
    if (childrenAbove)
      tree.TreeOptions().SetPaintOptions({toShowRoot, toChildrenAbove});
    tree.Resize(200, 150);
    // At least four roots exist, and the loop changes only what lies below or on a node, so the
    // list it picks from is never empty.
    tree.SetRootNodeCount(4 + random() % 6);
    for (int i = 0; i < 40; ++i) {
      // Rebuilt in each round because changing a child count can remove nodes, and their old
      // pointers must not be used again.
      std::vector<PVirtualNode> all;
      for (PVirtualNode run = tree.GetFirstNoInit(); run != nullptr; run = tree.GetNextNoInit(run))
        all.push_back(run);
      PVirtualNode node = all[random() % all.size()];
      switch (random() % 4) {
      case 0:
        tree.SetChildCount(node, random() % 4);
        break;
      case 1:
        tree.ToggleNode(node);
        break;
      case 2:
        // Visibility changes in only one of five such rounds, so that many rows remain to compare.
        if (random() % 5 == 0)
          tree.SetVisible(node, !node->States.Contains(vsVisible));
        break;
      case 3:
        if (seed % 2 == 0)
          tree.SetNodeHeight(node, 5 + random() % 30);
        break;
      }
    }
    ASSERT_EQ(TreeFaults(tree), "");
    std::vector<PVirtualNode> shown;
    Shown(tree.RootNode(), shown, childrenAbove);
    std::vector<PVirtualNode> walked;
    for (PVirtualNode run = tree.GetFirstVisibleNoInit(); run != nullptr;
         run = tree.GetNextVisibleNoInit(run))
      walked.push_back(run);
    EXPECT_EQ(walked, shown);
    walked.clear();
    for (PVirtualNode run = tree.GetLastVisibleNoInit(); run != nullptr;
         run = tree.GetPreviousVisibleNoInit(run))
      walked.insert(walked.begin(), run);
    EXPECT_EQ(walked, shown);
    // The offset may be clamped, so the checks below read it back instead of using the requested
    // value.
    tree.SetOffsetY(-static_cast<int>(random() % 200));
    int top = 0;
    for (PVirtualNode node : shown) {
      // Display rectangles include the scroll offset, while GetNodeAt with false takes positions
      // measured from the top of the content.
      const TRect r = tree.GetDisplayRect(node, kNoColumn, false);
      EXPECT_EQ(r.Top, top + tree.OffsetY());
      EXPECT_EQ(r.Height(), node->NodeHeight);
      // The first and last pixel of a row are where an error of one would show.
      for (int y : {top, top + node->NodeHeight - 1}) {
        int nodeTop = 0;
        EXPECT_EQ(tree.GetNodeAt(0, y, false, nodeTop), node) << y;
        EXPECT_EQ(nodeTop, top);
      }
      top += node->NodeHeight;
    }
    int nodeTop = 0;
    // After the loop, top is the summed height of all shown rows, the first position below the
    // content.
    EXPECT_EQ(tree.GetNodeAt(0, top, false, nodeTop), nullptr);
    // The total of the root node includes 18 pixels of its own that are not part of any row.
    EXPECT_EQ(static_cast<int>(tree.RootNode()->TotalHeight) - 18, top);
  }
}

TEST(TreeGeometry, DisplayRectOfTheText) {
  TVirtualStringTree tree;
  tree.OnSendMessage = [](TVTObject*, TMessageBase& message) {
    // Each text is answered with a width of 20, so the label positions do not depend on a font.
    if (auto* width = dynamic_cast<TGetTextWidthMessage*>(&message))
      width->SetWidth(20);
  };
  TVirtualTreeColumns& columns = tree.Header().Columns();
  columns.Add().SetWidth(100);
  columns.Add().SetWidth(100);
  tree.Resize(300, 100);
  tree.SetRootNodeCount(1);
  PVirtualNode node = tree.GetFirst();
  tree.SetChildCount(node, 1);
  tree.SetExpanded(node, true);
  PVirtualNode child = node->FirstChild;
  // Main column: margin 4, one indent for the level and one for the root; text 20 + 2 * 4.
  EXPECT_EQ(tree.GetDisplayRect(child, 0, true), TRect(40, 18, 68, 36));
  // Without the text flag the rectangle spans the column, and its right edge is 99 for a width of
  // 100.
  EXPECT_EQ(tree.GetDisplayRect(child, 0, false), TRect(0, 18, 99, 36));
  columns.Items(1).SetAlignment(taRightJustify);
  // The second column ends at 199; the 28 pixels of the label are measured back from there.
  EXPECT_EQ(tree.GetDisplayRect(child, 1, true), TRect(171, 18, 199, 36));
}

TEST(TreeGeometry, HitTestClassifiesThePosition) {
  TVirtualStringTree tree;
  tree.OnSendMessage = [](TVTObject*, TMessageBase& message) {
    if (auto* width = dynamic_cast<TGetTextWidthMessage*>(&message))
      width->SetWidth(20);
  };
  tree.TreeOptions().SetPaintOptions({toShowRoot, toShowButtons});
  tree.Resize(300, 200);
  tree.SetRootNodeCount(2);
  PVirtualNode parent = tree.GetFirst();
  tree.SetChildCount(parent, 2);
  // The second root has no children and so no button: the same x that hits a button on the parent
  // hits plain indent here.
  PVirtualNode leaf = parent->NextSibling;
  tree.UpdateScrollBars(true);
  // One indent (18) for the root level, the margin (4), then the label of 20 + 2 * 4 pixels;
  // the content is 50 pixels wide and 36 high.
  ASSERT_EQ(tree.RangeX(), 50u);
  struct Case {
    int x;
    int y;
    PVirtualNode node;
    THitPositions positions;
  };
  // The edges are the point of the table: x 50 still belongs to the item but 51 is to its right,
  // and y 36 is nowhere while 37 is below.
  const Case cases[] = {
      {5, 5, parent, {hiOnItem, hiOnItemButton}},
      {5, 20, leaf, {hiOnItem, hiOnItemIndent}},
      {20, 5, parent, {hiOnItem}},
      {30, 5, parent, {hiOnItem, hiOnItemLabel}},
      {49, 5, parent, {hiOnItem, hiOnItemLabel}},
      {50, 5, parent, {hiOnItem, hiOnItemRight}},
      {51, 5, nullptr, {hiToRight}},
      {-1, 5, nullptr, {hiToLeft}},
      {10, 37, nullptr, {hiBelow}},
      {10, 36, nullptr, {hiNowhere}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
    THitInfo info;
    tree.GetHitTestInfoAt(c.x, c.y, true, info);
    EXPECT_EQ(info.HitNode, c.node);
    EXPECT_EQ(info.HitPositions.Value(), c.positions.Value());
    EXPECT_EQ(info.HitColumn, kNoColumn);
  }
  // At x 20 the parent reported no special part before; with a check type the same spot is its
  // check box.
  parent->CheckType = ctCheckBox;
  THitInfo info;
  tree.GetHitTestInfoAt(20, 5, true, info);
  EXPECT_TRUE(info.HitPositions.Contains(hiOnItemCheckbox));
}

TEST(TreeGeometry, AutoScrollOnExpandShowsTheChildrenBelowTheNode) {
  struct Case {
    uint32_t children;
    int offset;
  };
  // Client 100 pixels high; the node is the fourth row (top 54).
  const Case cases[] = {{1, 0}, {2, -8}, {10, -54}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.children);
    TBaseVirtualTree tree;
    tree.TreeOptions().SetAutoOptions({toAutoScrollOnExpand});
    tree.Resize(100, 100);
    tree.SetRootNodeCount(6);
    PVirtualNode node = tree.GetNode(3);
    tree.SetChildCount(node, c.children);
    tree.ToggleNode(node);
    EXPECT_EQ(tree.OffsetY(), c.offset);
  }
}

TEST(TreeGeometry, ScrollIntoView) {
  TBaseVirtualTree tree;
  tree.Resize(100, 90);
  tree.SetRootNodeCount(20);
  PVirtualNode node = tree.GetNode(10); // top 180
  EXPECT_TRUE(tree.ScrollIntoView(node, false));
  // Scrolls just far enough to put the bottom of the row, 180 + 18 = 198, at the bottom of the
  // client area.
  EXPECT_EQ(tree.OffsetY(), 90 - 198);
  // The result tells whether the offset had to change; the node is already fully in view.
  EXPECT_FALSE(tree.ScrollIntoView(node, false));
  EXPECT_TRUE(tree.ScrollIntoView(tree.GetNode(0), false));
  EXPECT_EQ(tree.OffsetY(), 0);
  EXPECT_TRUE(tree.ScrollIntoView(node, true));
  // Centring puts the bottom of the row at the middle of the client area: 45 - 198 = -153.
  EXPECT_EQ(tree.OffsetY(), -198 + 45);
}

TEST(TreeSorting, MergeSortKeepsEqualNodesInOrder) {
  TBaseVirtualTree tree;
  tree.SetRootNodeCount(5);
  auto nodes = Children(tree.RootNode());
  const std::vector<int> keys = {2, 1, 2, 0, 2};
  // Keys belong to the nodes, not to their changing indexes.
  std::vector<std::pair<PVirtualNode, int>> keyed;
  for (size_t i = 0; i < 5; ++i)
    keyed.emplace_back(nodes[i], keys[i]);
  tree.OnCompareNodes = [&](TBaseVirtualTree*, PVirtualNode a, PVirtualNode b, TColumnIndex,
                            int& result) {
    // Looks the key up by node pointer, since sorting changes the index of a node.
    auto key = [&](PVirtualNode n) {
      for (auto& [node, k] : keyed)
        if (node == n)
          return k;
      return -1;
    };
    result = key(a) - key(b);
  };
  tree.Sort(nullptr, 0, sdAscending);
  EXPECT_EQ(Children(tree.RootNode()),
            (std::vector<PVirtualNode>{nodes[3], nodes[1], nodes[0], nodes[2], nodes[4]}));
  // Descending order is not the ascending list reversed: the three nodes with key 2 keep their
  // order among themselves.
  tree.Sort(nullptr, 0, sdDescending);
  EXPECT_EQ(Children(tree.RootNode()),
            (std::vector<PVirtualNode>{nodes[0], nodes[2], nodes[4], nodes[1], nodes[3]}));
  EXPECT_EQ(TreeFaults(tree), "");
}

// The reference: the same top-down merge over a vector.
std::vector<int> ReferenceMergeSort(std::vector<int> items,
                                    const std::function<int(int, int)>& cmp) {
  if (items.size() <= 1)
    return items;
  // Odd sizes give the smaller half to the left: 37 splits into 18 and 19. The split decides which
  // pairs are compared, so the tree has to halve its list in the same way.
  const size_t half = items.size() / 2;
  std::vector<int> left = ReferenceMergeSort({items.begin(), items.begin() + half}, cmp);
  std::vector<int> right = ReferenceMergeSort({items.begin() + half, items.end()}, cmp);
  std::vector<int> out;
  size_t i = 0;
  size_t j = 0;
  // Each step asks the comparison once, and a tie takes the left item, which keeps equal items in
  // order.
  while (i < left.size() && j < right.size())
    out.push_back(cmp(left[i], right[j]) > 0 ? right[j++] : left[i++]);
  out.insert(out.end(), left.begin() + i, left.end());
  out.insert(out.end(), right.begin() + j, right.end());
  return out;
}

TEST(TreeSorting, AnInconsistentCompareGivesTheMergeOrder) {
  for (unsigned seed = 1; seed <= 5; ++seed) {
    SCOPED_TRACE(seed);
    TBaseVirtualTree tree;
    tree.SetNodeDataSize(sizeof(int));
    tree.SetRootNodeCount(37);
    // Each node stores its starting position as an id, so the sorted tree can be read back as a
    // list of numbers.
    int id = 0;
    for (PVirtualNode run = tree.GetFirstNoInit(); run != nullptr; run = run->NextSibling)
      *static_cast<int*>(tree.GetNodeData(run)) = id++;
    // Answers depend on a running counter, not on the keys alone.
    auto makeCompare = [](unsigned s) {
      // The generator is shared, so copies of the returned function continue one sequence instead
      // of each starting over.
      auto state = std::make_shared<std::mt19937>(s);
      // Answers are -1, 0 or 1 and ignore both arguments. The results can be expected to match
      // only if the tree makes the same comparisons in the same order as the reference.
      return [state](int, int) { return static_cast<int>((*state)() % 3) - 1; };
    };
    auto treeCompare = makeCompare(seed);
    tree.OnCompareNodes = [&](TBaseVirtualTree* sender, PVirtualNode a, PVirtualNode b,
                              TColumnIndex, int& result) {
      result = treeCompare(*static_cast<int*>(sender->GetNodeData(a)),
                           *static_cast<int*>(sender->GetNodeData(b)));
    };
    tree.Sort(nullptr, 0, sdAscending);
    std::vector<int> ids(37);
    for (int i = 0; i < 37; ++i)
      ids[static_cast<size_t>(i)] = i;
    // A new comparison with the same seed replays the answers from the start; reusing treeCompare
    // would continue where the tree stopped.
    const std::vector<int> expected = ReferenceMergeSort(ids, makeCompare(seed));
    std::vector<int> sorted;
    for (PVirtualNode run = tree.GetFirstNoInit(); run != nullptr; run = run->NextSibling)
      sorted.push_back(*static_cast<int*>(tree.GetNodeData(run)));
    EXPECT_EQ(sorted, expected);
    EXPECT_EQ(TreeFaults(tree), "");
  }
}

TEST(TreeSorting, AutoSortFollowsAddsAndTheSortColumn) {
  TBaseVirtualTree tree;
  tree.SetNodeDataSize(sizeof(int));
  tree.Header().Columns().Add();
  tree.TreeOptions().SetAutoOptions({toAutoSort});
  tree.OnCompareNodes = [](TBaseVirtualTree* sender, PVirtualNode a, PVirtualNode b, TColumnIndex,
                           int& result) {
    result =
        *static_cast<int*>(sender->GetNodeData(a)) - *static_cast<int*>(sender->GetNodeData(b));
  };
  auto keys = [&] {
    std::vector<int> result;
    for (PVirtualNode run = tree.GetFirstNoInit(); run != nullptr; run = run->NextSibling)
      result.push_back(*static_cast<int*>(tree.GetNodeData(run)));
    return result;
  };
  // The key is written after AddChild returns, so sorting has to wait: inside the update the nodes
  // stay in the order they were added.
  tree.BeginUpdate();
  for (int key : {5, 3, 9}) {
    PVirtualNode node = tree.AddChild(nullptr);
    *static_cast<int*>(tree.GetNodeData(node)) = key;
  }
  EXPECT_EQ(keys(), (std::vector<int>{5, 3, 9}));
  tree.EndUpdate(); // sorts the whole tree
  EXPECT_EQ(keys(), (std::vector<int>{3, 5, 9}));
  // Changing the direction sorts at once, without an explicit call to Sort.
  tree.Header().SetSortDirection(sdDescending);
  EXPECT_EQ(keys(), (std::vector<int>{9, 5, 3}));
  tree.Header().SetSortColumn(0);
  EXPECT_EQ(tree.Header().SortColumn(), 0);
  tree.Header().SetSortColumn(4);
  EXPECT_EQ(tree.Header().SortColumn(), 0); // clamped to the last column
  EXPECT_EQ(TreeFaults(tree), "");
}

TEST(TreeSorting, SortingRenumbersTheRows) {
  TBaseVirtualTree tree;
  tree.SetRootNodeCount(4);
  auto roots = Children(tree.RootNode());
  tree.SetChildCount(roots[0], 3);
  tree.SetExpanded(roots[0], true);
  // Comparing the current indexes backwards reverses the siblings on every level.
  tree.OnCompareNodes = [&](TBaseVirtualTree*, PVirtualNode a, PVirtualNode b, TColumnIndex,
                            int& result) {
    result = static_cast<int>(b->Index) - static_cast<int>(a->Index);
  };
  tree.SortTree(0, sdAscending);
  EXPECT_EQ(TreeFaults(tree), "");
  EXPECT_EQ(tree.GetNode(0), roots[3]);
  // The three other roots have no children and take rows 0 to 2, so the expanded root moves from
  // row 0 to row 3 with its children after it.
  EXPECT_EQ(roots[0]->VisibleIndex, 3u);
}

} // namespace
