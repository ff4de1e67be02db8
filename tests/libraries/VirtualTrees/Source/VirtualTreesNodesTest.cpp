/*
 * Drives the tree's node structure and checks links, counts, states, user data and events
 * afterwards. A test builds its own tree, attaches lambdas or a TMessageRecorder that write into
 * local variables, changes the structure and compares what was recorded. Calls ending in NoInit
 * and the link reads in Children leave nodes uninitialised, while GetFirst, GetNext and GetNode
 * initialise nodes, so the choice of call decides which events fire. TreeFaults returns an empty
 * string for a consistent tree; the last test asks it after each random step.
 */
#include "libraries/VirtualTrees/Source/VirtualTrees.h"
#include "libraries/VirtualTrees/Source/VirtualTreesStringTree.h"
#include "tests/support/ErrorText.h"
#include "tests/support/VirtualTreeChecks.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

using tt_test::TreeFaults;

// Follows the sibling links directly, so it neither initialises nodes nor fires events. The result
// is a snapshot: pointers to nodes deleted later must not be dereferenced.
std::vector<PVirtualNode> Children(PVirtualNode node) {
  std::vector<PVirtualNode> result;
  for (PVirtualNode run = node->FirstChild; run != nullptr; run = run->NextSibling)
    result.push_back(run);
  return result;
}

TEST(NodeModel, NodesAreInitialisedOnDemand) {
  TBaseVirtualTree tree;
  int initialised = 0;
  tree.OnInitNode = [&](TBaseVirtualTree*, PVirtualNode parent, PVirtualNode node,
                        TVirtualNodeInitStates& states) {
    ++initialised;
    // A top-level node arrives with a null parent, not with the hidden root, so this picks out the
    // second top-level node.
    if (parent == nullptr && node->Index == 1)
      states.Include(ivsHasChildren);
  };
  tree.OnInitChildren = [](TBaseVirtualTree*, PVirtualNode, uint32_t& count) { count = 4; };
  tree.SetRootNodeCount(3);
  EXPECT_EQ(initialised, 0);
  EXPECT_EQ(tree.TotalCount(), 3u);
  PVirtualNode first = tree.GetFirstNoInit();
  EXPECT_FALSE(first->States.Contains(vsInitialized));
  PVirtualNode second = tree.GetNextSibling(first);
  EXPECT_EQ(initialised, 1);
  EXPECT_TRUE(second->States.Contains(vsHasChildren));
  // The flag promises children, but none exist until the expansion asks OnInitChildren for a
  // count. Then 3 top-level rows and 4 children make 7 visible rows.
  EXPECT_EQ(second->ChildCount, 0u);
  tree.SetExpanded(second, true);
  EXPECT_EQ(second->ChildCount, 4u);
  EXPECT_EQ(tree.VisibleCount(), 7u);
  EXPECT_EQ(TreeFaults(tree), "");
}

// Rows count the visible nodes from 0. A row past the end gives the last node; nullptr comes back
// from the tree without nodes.
TEST(NodeModel, GetNodeMapsRowsAndAnswersTheLastNodePassed) {
  TBaseVirtualTree tree;
  int initialised = 0;
  tree.OnInitNode = [&](TBaseVirtualTree*, PVirtualNode, PVirtualNode, TVirtualNodeInitStates&) {
    ++initialised;
  };
  tree.SetRootNodeCount(3);
  const auto roots = Children(tree.RootNode());
  EXPECT_EQ(tree.GetNode(2), roots[2]);
  EXPECT_EQ(initialised, 3);
  EXPECT_EQ(tree.GetNode(10), roots[2]);
  tree.SetChildCount(roots[1], 2);
  tree.SetExpanded(roots[1], true);
  const auto children = Children(roots[1]);
  // With the middle node expanded, its children take rows 2 and 3 and push the last top-level node
  // from row 2 to row 4.
  const PVirtualNode expected[] = {roots[0], roots[1], children[0], children[1], roots[2]};
  for (uint32_t row = 0; row < 5; ++row) {
    SCOPED_TRACE(row);
    EXPECT_EQ(tree.GetNode(row), expected[row]);
  }
  TBaseVirtualTree empty;
  EXPECT_EQ(empty.GetNode(0), nullptr);
}

// The user pointer is stored in the node's data area and takes 8 bytes, so sizes 0 to 7 must fail
// and 8 must work. The bounds assume a build with 8-byte pointers.
TEST(NodeModel, UserDataNeedsRoomForAPointer) {
  int value = 0;
  for (int size = 0; size <= 7; ++size) {
    SCOPED_TRACE(size);
    TBaseVirtualTree tree;
    tree.SetNodeDataSize(size);
    try {
      tree.AddChild(nullptr, &value);
      ADD_FAILURE() << "no error";
    } catch (const EVirtualTreeError& e) {
      EXPECT_EQ(std::string(e.what()), "Cannot set initial user data because there is not "
                                       "enough user data space allocated.");
      EXPECT_EQ(e.HelpContext(), 2008);
    }
    // The node was added before the error.
    EXPECT_EQ(tree.RootNodeCount(), 1u);
    EXPECT_FALSE(tree.GetFirstNoInit()->States.Contains(vsInitialUserData));
  }
  TBaseVirtualTree tree;
  tree.SetNodeDataSize(8);
  PVirtualNode node = tree.AddChild(nullptr, &value);
  EXPECT_TRUE(node->States.Contains(vsInitialUserData));
  // The area holds the pointer itself, not a copy of the int, hence the cast to int** and the
  // comparison with an address.
  EXPECT_EQ(*static_cast<int**>(tree.GetNodeData(node)), &value);
  PVirtualNode inserted = tree.InsertNode(node, amInsertAfter, &value);
  EXPECT_EQ(*static_cast<int**>(tree.GetNodeData(inserted)), &value);
  EXPECT_EQ(tree.GetNodeData(nullptr), nullptr);
  EXPECT_EQ(tree.GetNodeData(tree.RootNode()), nullptr);
}

// Blocks are made for the data size they were made with: a larger size written while nodes
// exist would let callers write past them, so it waits until the tree is empty.
TEST(NodeModel, DataSizeIsFixedWhileNodesExist) {
  TBaseVirtualTree tree;
  tree.SetNodeDataSize(2);
  tree.SetRootNodeCount(1);
  tree.SetNodeDataSize(64);
  // One node exists, so the request for 64 leaves 2 in force. Two bytes cannot hold a pointer,
  // which is why the AddChild below throws.
  EXPECT_EQ(tree.NodeDataSize(), 2);
  int value = 0;
  EXPECT_THROW(tree.AddChild(nullptr, &value), EVirtualTreeError);
  tree.Clear();
  tree.SetNodeDataSize(64);
  EXPECT_EQ(tree.NodeDataSize(), 64);
  PVirtualNode node = tree.AddChild(nullptr, &value);
  // Touches all 64 bytes. No expectation follows, since a block that is too small would show as
  // heap damage or in a memory checker, not in a value.
  std::memset(tree.GetNodeData(node), 0xAB, 64);
}

TEST(NodeModel, NodeDataIsAlignedAndBehindTheInternalArea) {
  TVirtualStringTree tree;
  tree.SetNodeDataSize(16);
  tree.SetRootNodeCount(5);
  for (PVirtualNode run = tree.GetFirstNoInit(); run != nullptr; run = tree.GetNextNoInit(run)) {
    auto address = reinterpret_cast<uintptr_t>(tree.GetNodeData(run));
    EXPECT_EQ(address % alignof(std::max_align_t), 0u);
    // The 4 bytes stand for the string tree's own area between node header and user data. They are
    // a lower bound, as alignment can push the data further back.
    EXPECT_GE(address, reinterpret_cast<uintptr_t>(run) + sizeof(TVirtualNode) + 4);
  }
  TBaseVirtualTree noData;
  noData.SetNodeDataSize(0);
  noData.SetRootNodeCount(1);
  EXPECT_EQ(tt_test::ErrorText([&] { noData.GetNodeData(noData.GetFirstNoInit()); }),
            "NodeDataSize not initialized.");
}

TEST(NodeModel, InsertNodeInEachMode) {
  TBaseVirtualTree tree;
  tree.SetRootNodeCount(5);
  auto roots = Children(tree.RootNode());
  // Goes in at index 3, so the old nodes 3 and 4 are renumbered to 4 and 5. The next insertion
  // takes index 2 from roots[2], which becomes 3.
  PVirtualNode after = tree.InsertNode(roots[2], amInsertAfter);
  EXPECT_EQ(after->Index, 3u);
  EXPECT_EQ(roots[3]->Index, 4u);
  EXPECT_EQ(roots[4]->Index, 5u);
  PVirtualNode before = tree.InsertNode(roots[2], amInsertBefore);
  EXPECT_EQ(before->Index, 2u);
  EXPECT_EQ(roots[2]->Index, 3u);
  PVirtualNode first = tree.InsertNode(roots[0], amAddChildFirst);
  PVirtualNode last = tree.InsertNode(roots[0], amAddChildLast);
  EXPECT_EQ(Children(roots[0]), (std::vector<PVirtualNode>{first, last}));
  EXPECT_EQ(tree.InsertNode(roots[0], amNoWhere), nullptr);
  // Sibling modes on the root become child modes.
  PVirtualNode top = tree.InsertNode(nullptr, amInsertBefore);
  EXPECT_EQ(tree.GetFirstNoInit(), top);
  EXPECT_EQ(tree.TotalCount(), 10u);
  EXPECT_EQ(TreeFaults(tree), "");
}

TEST(NodeModel, SetChildCountUpAndDown) {
  TBaseVirtualTree tree;
  tt_test::TMessageRecorder recorder(tree);
  std::vector<TChangeReason> reasons;
  tree.OnStructureChange = [&](TBaseVirtualTree*, PVirtualNode, TChangeReason reason) {
    reasons.push_back(reason);
  };
  tree.SetRootNodeCount(1);
  PVirtualNode node = tree.GetFirst();
  tree.SetChildCount(node, 5);
  tree.SetExpanded(node, true);
  EXPECT_EQ(tree.VisibleCount(), 6u);
  reasons.clear();
  tree.SetChildCount(node, 3);
  EXPECT_EQ(node->ChildCount, 3u);
  EXPECT_EQ(reasons, (std::vector<TChangeReason>{crAccumulated}));
  EXPECT_EQ(TreeFaults(tree), "");
  reasons.clear();
  tree.SetChildCount(node, 0);
  EXPECT_EQ(node->ChildCount, 0u);
  // Removing the children through the count leaves the flag set, so vsHasChildren together with
  // ChildCount 0 is a valid state. The flag alone does not prove that FirstChild is set.
  EXPECT_TRUE(node->States.Contains(vsHasChildren));
  EXPECT_EQ(reasons, (std::vector<TChangeReason>{crChildDeleted}));
  EXPECT_EQ(TreeFaults(tree), "");
  reasons.clear();
  tree.SetChildCount(node, 0);
  EXPECT_TRUE(reasons.empty() || reasons == std::vector<TChangeReason>{});
}

TEST(NodeModel, OneStructureChangeAfterTheCountsAreFinal) {
  TBaseVirtualTree tree;
  tt_test::TMessageRecorder recorder(tree);
  std::vector<uint32_t> countsSeen;
  // The total is read inside the message, so the vector holds what a listener sees at that moment.
  // A message sent too early would record an old count, and a surplus one would add an entry.
  recorder.OnMessage = [&](const tt_test::TMessageRecorder::TEntry& entry) {
    if (entry.name == "TStructureChangedMessage")
      countsSeen.push_back(tree.TotalCount());
  };
  tree.SetRootNodeCount(3);
  auto roots = Children(tree.RootNode());
  tree.SetChildCount(roots[0], 4);
  countsSeen.clear();
  tree.DeleteNode(roots[0]);
  EXPECT_EQ(countsSeen, (std::vector<uint32_t>{2}));
  countsSeen.clear();
  tree.SetChildCount(nullptr, 1);
  EXPECT_EQ(countsSeen, (std::vector<uint32_t>{1}));
  countsSeen.clear();
  tree.AddChild(nullptr);
  tree.InsertNode(tree.GetFirstNoInit(), amInsertBefore);
  tree.DeleteChildren(nullptr);
  EXPECT_EQ(countsSeen, (std::vector<uint32_t>{2, 3, 0}));
  EXPECT_EQ(TreeFaults(tree), "");
}

TEST(NodeModel, UpdatesDeliverOneStructureChange) {
  struct Case {
    const char* name;
    bool insertOne;
    TChangeReason expected;
  };
  const Case cases[] = {{"same reasons", false, crChildAdded},
                        {"different reasons", true, crAccumulated}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TBaseVirtualTree tree;
    std::vector<TChangeReason> reasons;
    tree.OnStructureChange = [&](TBaseVirtualTree*, PVirtualNode, TChangeReason reason) {
      reasons.push_back(reason);
    };
    tt_test::TMessageRecorder recorder(tree);
    tree.BeginUpdate();
    for (int i = 0; i < 10; ++i)
      tree.AddChild(nullptr);
    if (c.insertOne)
      tree.InsertNode(tree.GetFirstNoInit(), amInsertAfter);
    // Structure events are held back while an update is open: the 10 or 11 changes stay silent
    // until EndUpdate sends one event and one message.
    EXPECT_TRUE(reasons.empty());
    tree.EndUpdate();
    EXPECT_EQ(reasons, (std::vector<TChangeReason>{c.expected}));
    EXPECT_EQ(recorder.Count("TStructureChangedMessage"), 1);
  }
}

TEST(NodeModel, DeletingTheFocusedNodeClearsTheFocus) {
  TBaseVirtualTree tree;
  tree.SetRootNodeCount(3);
  std::vector<PVirtualNode> focused;
  // The focus is set before the handler is attached, so the vector holds just the change caused by
  // the deletion, with nullptr as the new node.
  tree.SetFocusedNode(tree.GetNode(1));
  tree.OnFocusChanged = [&](TBaseVirtualTree*, PVirtualNode node, TColumnIndex) {
    focused.push_back(node);
  };
  tree.DeleteNode(tree.GetNode(1));
  EXPECT_EQ(focused, (std::vector<PVirtualNode>{nullptr}));
  EXPECT_EQ(tree.FocusedNode(), nullptr);
  EXPECT_EQ(TreeFaults(tree), "");
}

TEST(NodeModel, FreeNodeFiresForInitialisedNodesOnly) {
  TBaseVirtualTree tree;
  int freed = 0;
  tree.OnFreeNode = [&](TBaseVirtualTree*, PVirtualNode) { ++freed; };
  tree.SetRootNodeCount(4);
  // GetFirst initialises node 0 and GetNode(2) brings in nodes 1 and 2, while node 3 stays
  // untouched. Clear therefore fires 3 events for 4 nodes.
  tree.GetFirst();
  tree.GetNode(2);
  tree.Clear();
  EXPECT_EQ(freed, 3);
  EXPECT_EQ(tree.TotalCount(), 0u);
  EXPECT_EQ(TreeFaults(tree), "");
}

// Deleting the root's children frees plain leaves directly and hands the focused, the
// selected and the parent nodes to the full delete: every initialised node is freed once,
// the focus change is told, and the selection and counts end empty.
TEST(NodeModel, DeletingChildrenFreesPlainAndMarkedNodesAlike) {
  TBaseVirtualTree tree;
  std::vector<PVirtualNode> freed;
  tree.OnFreeNode = [&](TBaseVirtualTree*, PVirtualNode node) { freed.push_back(node); };
  tree.SetRootNodeCount(6);
  auto roots = Children(tree.RootNode());
  tree.SetChildCount(roots[3], 2);
  // Run for its side effect: GetNext initialises the nodes it reaches, and uninitialised ones
  // would be freed without an event. The 6 top-level nodes and 2 children give the 8 events
  // expected below.
  for (PVirtualNode run = tree.GetFirst(); run != nullptr; run = tree.GetNext(run)) {
  }
  tree.SetSelected(roots[1], true);
  tree.SetSelected(roots[4], true);
  tree.SetFocusedNode(roots[2]);
  std::vector<PVirtualNode> focused;
  tree.OnFocusChanged = [&](TBaseVirtualTree*, PVirtualNode node, TColumnIndex) {
    focused.push_back(node);
  };
  tree.DeleteChildren(nullptr);
  EXPECT_EQ(freed.size(), 8u);
  EXPECT_EQ(focused, (std::vector<PVirtualNode>{nullptr}));
  EXPECT_EQ(tree.FocusedNode(), nullptr);
  EXPECT_EQ(tree.SelectedCount(), 0u);
  EXPECT_EQ(tree.TotalCount(), 0u);
  EXPECT_EQ(tree.GetFirstNoInit(), nullptr);
  EXPECT_EQ(TreeFaults(tree), "");
}

TEST(NodeModel, ReadOnlyTreesKeepTheirNodes) {
  TBaseVirtualTree tree;
  tree.SetRootNodeCount(2);
  // The option has to follow the creation of the nodes, because it turns structural calls into
  // no-ops. AddChild answers nullptr and the others return without an error.
  tree.TreeOptions().SetMiscOptions({toReadOnly});
  EXPECT_EQ(tree.AddChild(nullptr), nullptr);
  tree.DeleteNode(tree.GetFirstNoInit());
  tree.SetChildCount(nullptr, 5);
  tree.Clear();
  EXPECT_EQ(tree.TotalCount(), 2u);
}

TEST(NodeModel, ReserveNodeDataAreaRoundsToFourAndOnlyBeforeNodes) {
  struct TTree : TBaseVirtualTree {
    using TBaseVirtualTree::ReserveNodeDataArea;
  };
  TTree tree;
  const uint32_t first = tree.ReserveNodeDataArea(3);
  const uint32_t second = tree.ReserveNodeDataArea(1);
  EXPECT_EQ(first, sizeof(TVirtualNode));
  // The 3 bytes asked for first occupy 4, so the second area starts 4 bytes further on. Offsets
  // count from the start of the node, whose header comes first.
  EXPECT_EQ(second, sizeof(TVirtualNode) + 4);
  tree.SetRootNodeCount(1);
  EXPECT_EQ(tt_test::ErrorText([&] { tree.ReserveNodeDataArea(4); }),
            "Internal data allocation must be done before any node is created.");
}

// Random sequences of structural changes, each followed by the from-scratch check.
TEST(NodeModel, RandomSequencesKeepEveryCountConsistent) {
  // The remainders of the seed choose the options: seed 9 combines toAutoFreeOnCollapse with
  // toChildrenAbove, seed 17 toChildrenAbove with toMultiSelect. No seed up to 24 has all three.
  for (unsigned seed = 1; seed <= 24; ++seed) {
    SCOPED_TRACE(seed);
    std::mt19937 random(seed);
    TBaseVirtualTree tree;
    tree.SetClientSize(300, 200);
    tree.OnCompareNodes = [](TBaseVirtualTree*, PVirtualNode a, PVirtualNode b, TColumnIndex,
                             int& result) {
      // Orders by address remainders from 0 to 6, so more than seven nodes are bound to contain
      // ties. Addresses are fixed while a node lives, which keeps the order consistent during a
      // sort.
      result = static_cast<int>(reinterpret_cast<uintptr_t>(a) % 7) -
               static_cast<int>(reinterpret_cast<uintptr_t>(b) % 7);
    };
    tree.TreeOptions().SetAutoOptions(seed % 3 == 0 ? TVTAutoOptions{toAutoFreeOnCollapse}
                                                    : TVTAutoOptions{});
    if (seed % 4 == 1)
      tree.TreeOptions().SetPaintOptions({toShowRoot, toChildrenAbove});
    if (seed % 5 == 2)
      tree.TreeOptions().SetSelectionOptions({toMultiSelect});
    tree.SetRootNodeCount(5);
    std::vector<PVirtualNode> nodes;
    auto collect = [&] {
      nodes.clear();
      for (PVirtualNode run = tree.GetFirstNoInit(); run != nullptr; run = tree.GetNextNoInit(run))
        nodes.push_back(run);
    };
    auto pick = [&]() -> PVirtualNode {
      // Rebuilt before each choice, since the previous step may have deleted nodes and an old list
      // could hand out a dangling pointer. The NoInit walk keeps the collecting from initialising
      // nodes.
      collect();
      if (nodes.empty())
        return nullptr;
      return nodes[random() % nodes.size()];
    };
    int updates = 0;
    for (int step = 0; step < 600; ++step) {
      PVirtualNode node = pick();
      const unsigned action = random() % 13;
      switch (action) {
      case 0:
        tree.AddChild(random() % 4 == 0 ? nullptr : node);
        break;
      case 1:
        if (node != nullptr)
          tree.InsertNode(node, static_cast<TVTNodeAttachMode>(1 + random() % 4));
        break;
      case 2:
        // Runs one time in three and only above 3 nodes, because one deletion can take a whole
        // subtree and would soon leave little to work on.
        if (node != nullptr && tree.TotalCount() > 3 && random() % 3 == 0)
          tree.DeleteNode(node);
        break;
      case 3:
        if (node != nullptr)
          tree.SetChildCount(node,
                             random() % 4 == 0 ? random() % 3 : node->ChildCount + random() % 4);
        break;
      case 4:
      case 5:
        if (node != nullptr)
          tree.ToggleNode(node);
        break;
      case 6:
        if (node != nullptr)
          tree.SetVisible(node, !node->States.Contains(vsVisible));
        break;
      case 7:
        tree.Sort(random() % 2 == 0 || node == nullptr ? nullptr : node, 0,
                  random() % 2 == 0 ? sdAscending : sdDescending);
        break;
      case 8:
        if (node != nullptr)
          tree.SetNodeHeight(node, 10 + random() % 20);
        break;
      case 9:
        if (random() % 2 == 0)
          tree.FullExpand(random() % 2 == 0 ? nullptr : node);
        else
          tree.FullCollapse(random() % 2 == 0 ? nullptr : node);
        break;
      case 10:
        // Up to 3 updates nest. With 3 open this condition fails and one is closed; with none open
        // and the coin against it, nothing happens.
        if (updates < 3 && random() % 2 == 0) {
          tree.BeginUpdate();
          ++updates;
        } else if (updates > 0) {
          tree.EndUpdate();
          --updates;
        }
        break;
      case 11:
        if (node != nullptr)
          tree.SetSelected(node, true);
        if (random() % 8 == 0)
          tree.DeleteSelectedNodes();
        break;
      case 12:
        if (node != nullptr)
          tree.SetFocusedNode(node);
        if (random() % 20 == 0)
          tree.SortTree(0, sdAscending);
        break;
      }
      // Updates may still be open here, so the counts must be right at once and not just after
      // EndUpdate. A failure ends the whole test, as later steps would work on a damaged tree.
      const std::string faults = TreeFaults(tree);
      ASSERT_EQ(faults, "") << "after step " << step << " action " << action;
      ASSERT_LE(tree.SelectedCount(), tree.TotalCount());
    }
    while (updates-- > 0)
      tree.EndUpdate();
    EXPECT_EQ(TreeFaults(tree), "");
  }
}

} // namespace
