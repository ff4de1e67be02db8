/*
 * Checks which messages a tree, its header, columns and options send, in what order, and what
 * state the tree is in when they arrive. Handlers run inside the call that sends the message, so
 * OnMessage can sample values that have changed again once that call returns. A handler set as
 * OnSendMessage can also answer a message by writing into it, as the text width request shows.
 */
#include "libraries/VirtualTrees/Source/VirtualTrees.h"
#include "libraries/VirtualTrees/Source/VirtualTreesStringTree.h"
#include "tests/support/VirtualTreeChecks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Entry = tt_test::TMessageRecorder::TEntry;

TEST(TreeMessages, InvalidateWithoutAHandlerHasNoEffect) {
  TBaseVirtualTree tree;
  tree.SetRootNodeCount(2);
  tree.Invalidate();
  tree.InvalidateRect(TRect(0, 0, 10, 10));
  EXPECT_EQ(tree.TotalCount(), 2u);
  // The recorder is attached after the first two calls, so exactly the later pair is recorded.
  tt_test::TMessageRecorder recorder(tree);
  tree.Invalidate();
  tree.InvalidateRect(TRect(1, 2, 3, 4));
  ASSERT_EQ(recorder.entries.size(), 2u);
  EXPECT_EQ(recorder.entries[0].name, "TInvalidateTreeMessage");
  EXPECT_EQ(recorder.entries[1].rect, TRect(1, 2, 3, 4));
  EXPECT_EQ(recorder.entries[1].sender, &tree);
}

TEST(TreeMessages, TextWidthAnswersAreRounded) {
  struct Case {
    float answer;
    int width;
  };
  // The measured width is two text margins (4 each) plus the rounded answer.
  const Case cases[] = {{10.6f, 19}, {10.4f, 18}, {0, 8}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    TVirtualStringTree tree;
    tree.OnSendMessage = [&](TVTObject*, TMessageBase& message) {
      // The handler gets other messages of the tree too, so the cast picks out the width requests.
      if (auto* width = dynamic_cast<TGetTextWidthMessage*>(&message)) {
        EXPECT_EQ(width->Value(), "Node");
        // The width is 0 on arrival, so a request that nobody answers counts as an empty text.
        EXPECT_EQ(width->Width(), 0);
        width->SetWidth(c.answer);
      }
    };
    tree.SetRootNodeCount(1);
    // For example 10.6 rounds to 11 and gives 4 + 11 + 4 = 19, while 10.4 gives 18.
    EXPECT_EQ(tree.MeasureNodeWidth(tree.GetFirst(), 0), c.width);
  }
  // With no handler at all only the two margins remain.
  TVirtualStringTree silent;
  silent.SetRootNodeCount(1);
  EXPECT_EQ(silent.MeasureNodeWidth(silent.GetFirst(), 0), 8);
}

TEST(TreeMessages, EveryScrollActionEndsWithAnEndScroll) {
  struct Case {
    uint16_t code;
    int invalidations; // the end scroll of the vertical bar invalidates the tree
    bool thumbTracking;
  };
  // Thumb tracking is the exception to the end scroll: the drag is still going on, so its state
  // stays set and nothing is invalidated. The bare code 9 is handled like the other finished
  // actions.
  const Case cases[] = {{SB_LINEDOWN, 1, false},  {SB_THUMBTRACK, 0, true},
                        {SB_ENDSCROLL, 1, false}, {SB_THUMBPOSITION, 1, false},
                        {SB_BOTTOM, 1, false},    {9, 1, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    TBaseVirtualTree tree;
    tree.SetRootNodeCount(3);
    // Three rows of 18 pixels need 54, more than the 20 available, so there is something to
    // scroll.
    tree.Resize(100, 20);
    tt_test::TMessageRecorder recorder(tree);
    tree.Scroll(false, c.code, 5);
    EXPECT_EQ(recorder.Count("TInvalidateTreeMessage"), c.invalidations);
    EXPECT_EQ(tree.TreeStates().Contains(tsThumbTracking), c.thumbTracking);
  }
}

TEST(TreeMessages, ToggleFollowsTheTotalsAndPrecedesTheRowNumbers) {
  TBaseVirtualTree tree;
  tree.SetRootNodeCount(2);
  PVirtualNode first = tree.GetFirst();
  PVirtualNode second = first->NextSibling;
  tree.SetChildCount(first, 3);
  tt_test::TMessageRecorder recorder(tree);
  struct Seen {
    bool expanded;
    uint32_t rootHeight;
    uint32_t expandedCount;
    uint32_t visibleCount;
    uint32_t secondRow;
  };
  std::vector<Seen> seen;
  // Totals and row numbers are read while the toggle is still running; reading them afterwards
  // would hide the order of the steps.
  recorder.OnMessage = [&](const Entry& entry) {
    if (entry.name == "TToggleMessage")
      seen.push_back({first->States.Contains(vsExpanded), tree.RootNode()->TotalHeight,
                      first->ExpandedTotalCount, tree.VisibleCount(), second->VisibleIndex});
  };
  tree.ToggleNode(first);
  tree.ToggleNode(first);
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_TRUE(seen[0].expanded);
  // Five shown rows plus the 18 pixels of the root node itself.
  EXPECT_EQ(seen[0].rootHeight, 18u * 6);
  EXPECT_EQ(seen[0].expandedCount, 3u);
  EXPECT_EQ(seen[0].visibleCount, 5u);
  EXPECT_EQ(seen[0].secondRow, 1u); // renumbered after the message
  EXPECT_FALSE(seen[1].expanded);
  EXPECT_EQ(seen[1].visibleCount, 2u);
  // The second root was row 4 below the three children and is still numbered so when the collapse
  // is reported; it becomes row 1 before ToggleNode returns.
  EXPECT_EQ(seen[1].secondRow, 4u);
  EXPECT_EQ(second->VisibleIndex, 1u);
}

TEST(TreeMessages, FocusChangingPrecedesAndFocusChangedFollows) {
  TBaseVirtualTree tree;
  tree.SetRootNodeCount(3);
  PVirtualNode target = tree.GetNode(2);
  tt_test::TMessageRecorder recorder(tree);
  std::vector<PVirtualNode> focusAtMessage;
  recorder.OnMessage = [&](const Entry& entry) {
    // Searching backwards from position 0 can match only at the start, so this is a prefix test
    // for both focus messages.
    if (entry.name.rfind("TFocus", 0) == 0)
      focusAtMessage.push_back(tree.FocusedNode());
  };
  tree.SetFocusedNode(target);
  EXPECT_EQ(recorder.Names(), "TFocusChangingMessage,TFocusChangedMessage");
  // The changing message still sees the old focus, here none; the changed message sees the new
  // one.
  EXPECT_EQ(focusAtMessage, (std::vector<PVirtualNode>{nullptr, target}));
  // A refused change still sends the changing message and nothing else.
  recorder.Clear();
  // Installed only now, so that the first focus change could go through.
  tree.OnFocusChanging = [](TBaseVirtualTree*, PVirtualNode, PVirtualNode, TColumnIndex,
                            TColumnIndex, bool& allowed) { allowed = false; };
  tree.SetFocusedNode(tree.GetNode(0));
  EXPECT_EQ(recorder.Names(), "TFocusChangingMessage");
  EXPECT_EQ(tree.FocusedNode(), target);
}

TEST(TreeMessages, HeaderColumnsAndOptionsSendWithThemselvesAsSender) {
  TBaseVirtualTree tree;
  tt_test::TMessageRecorder recorder(tree);
  tree.Header().SetHeight(30);
  tree.Header().Columns().Add();
  tree.TreeOptions().SetPaintOptions({toShowButtons});
  tree.TreeOptions().SetAutoOptions({toAutoSort});
  tree.SetDefaultNodeHeight(20);
  // Five setters give four messages: changing the automatic options sends none. The order is that
  // of the calls, which the sender checks below rely on.
  ASSERT_EQ(recorder.Names(), "TUpdateHeaderMessage,TAddColumnMessage,TUpdateGridTreeMessage,"
                              "TUpdateRowHeigthMessage");
  EXPECT_EQ(recorder.entries[0].sender, &tree.Header());
  EXPECT_EQ(recorder.entries[1].sender, &tree.Header().Columns());
  EXPECT_EQ(recorder.entries[2].sender, &tree.TreeOptions());
  EXPECT_EQ(recorder.entries[3].sender, &tree);
}

} // namespace
