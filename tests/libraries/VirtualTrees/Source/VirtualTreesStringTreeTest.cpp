/*
 * Checks the string tree's cell texts and width cache, then the life cycle of an in-place edit.
 * The text and width tests watch the messages the tree sends through a recorder. The editing tests
 * share a fixture whose tree hands out a link wrapped around a fake control, so the calls the link
 * makes and the events the tree fires can be compared in order. The last test drives links
 * directly, without a string tree.
 */
#include "libraries/VirtualTrees/Source/VirtualTreesStringTree.h"
#include "tests/support/ErrorText.h"
#include "tests/support/VirtualTreeChecks.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// An edit control that records what the editor asks of it.
struct TFakeEdit : IEditControl {
  std::vector<std::string> calls;
  QRectF bounds;
  // Makes the next Hide throw after it has been recorded, which lets a test fail the end of an
  // edit midway.
  bool failHide = false;
  void Show() override { calls.push_back("show"); }
  void Hide() override {
    calls.push_back("hide");
    if (failHide)
      throw Exception("hide failed");
  }
  void SelectAll() override { calls.push_back("select all"); }
  void SetFocus() override { calls.push_back("focus"); }
  QRectF Bounds() const override { return bounds; }
  void SetBounds(const QRectF& value) override { bounds = value; }
};

TEST(StringTree, TextsComeFromTheEvents) {
  TVirtualStringTree tree;
  tree.SetRootNodeCount(2);
  PVirtualNode node = tree.GetFirstNoInit();
  EXPECT_EQ(tree.GetText(node, 0), "Node");
  // The node was fetched without initialising it, so it is GetText that has to bring this about.
  EXPECT_TRUE(node->States.Contains(vsInitialized));
  tree.OnGetText = [](TBaseVirtualTree*, PVirtualNode n, TColumnIndex column, TVTTextType,
                      QString& text) { text = QStringLiteral("%1:%2").arg(n->Index).arg(column); };
  // The second node has index 1, so column 3 gives "1:3".
  EXPECT_EQ(tree.GetText(node->NextSibling, 3), "1:3");
  EXPECT_FALSE(tree.IsCellEmpty(node, 0));
  // SetText without a handler stores nothing but still invalidates the node.
  tt_test::TMessageRecorder recorder(tree);
  tree.SetText(node, 0, "new");
  EXPECT_EQ(recorder.Names(true), "TInvalidateTreeNodeRectMessage");
  QString received;
  tree.OnNewText = [&](TBaseVirtualTree*, PVirtualNode, TColumnIndex, const QString& text) {
    received = text;
  };
  tree.SetText(node, 0, "new");
  EXPECT_EQ(received, "new");
}

TEST(StringTree, MainColumnWidthIsMeasuredOncePerNode) {
  TVirtualStringTree tree;
  tt_test::TMessageRecorder recorder(tree, 5);
  tree.Header().Columns().Add();
  tree.Header().Columns().Add();
  tree.SetRootNodeCount(1);
  PVirtualNode node = tree.GetFirst();
  // Drops the messages sent during setup, so the counts below start at zero.
  recorder.Clear();
  // The default text "Node" has four characters; at the 5 given to the recorder that makes 20,
  // plus a fixed 8.
  EXPECT_EQ(tree.MeasureNodeWidth(node, 0), 8 + 20);
  EXPECT_EQ(tree.MeasureNodeWidth(node, 0), 28);
  EXPECT_EQ(recorder.Count("TGetTextWidthMessage"), 1);
  tree.MeasureNodeWidth(node, 1); // other columns are measured every time
  tree.MeasureNodeWidth(node, 1);
  // One request for column 0 and two for column 1.
  EXPECT_EQ(recorder.Count("TGetTextWidthMessage"), 3);
  // Invalidating the node discards its cached width, so the next call asks again.
  tree.InvalidateNode(node);
  tree.MeasureNodeWidth(node, 0);
  EXPECT_EQ(recorder.Count("TGetTextWidthMessage"), 4);
  // The main column ends where it began, yet the cached width must be gone: it belongs to
  // whichever column was main when measured.
  tree.Header().SetMainColumn(1);
  tree.Header().SetMainColumn(0);
  tree.MeasureNodeWidth(node, 0);
  EXPECT_EQ(recorder.Count("TGetTextWidthMessage"), 5);
  EXPECT_EQ(tree.MeasureNodeWidth(tree.RootNode(), 0), 0);
}

// The handlers capture this, so a fixture has to stay where it was constructed.
struct TEditFixture {
  TVirtualStringTree tree;
  std::shared_ptr<TFakeEdit> edit = std::make_shared<TFakeEdit>();
  std::shared_ptr<TBaseStringEditLink> link = std::make_shared<TBaseStringEditLink>();
  std::vector<std::string> events;

  TEditFixture() {
    link->SetEdit(edit);
    tree.TreeOptions().SetMiscOptions({toEditable});
    // Reads the link member at the moment of the call, so a test can swap in a fresh link between
    // edits.
    tree.OnCreateEditor = [this](TBaseVirtualTree*, PVirtualNode, TColumnIndex,
                                 std::shared_ptr<IVTEditLink>& result) { result = link; };
    tree.OnEdited = [this](TBaseVirtualTree*, PVirtualNode, TColumnIndex) {
      events.push_back("edited");
    };
    tree.OnEditCancelled = [this](TBaseVirtualTree*, TColumnIndex) {
      events.push_back("cancelled");
    };
    tree.SetRootNodeCount(3);
  }
};

TEST(Editing, LifeCycleThroughTheEditLink) {
  TEditFixture f;
  PVirtualNode node = f.tree.GetNode(1);
  EXPECT_TRUE(f.tree.EditNode(node, kNoColumn));
  EXPECT_TRUE(f.tree.IsEditing());
  EXPECT_EQ(f.tree.FocusedNode(), node);
  EXPECT_EQ(f.edit->calls, (std::vector<std::string>{"show", "select all", "focus"}));
  EXPECT_EQ(f.link->Tree(), &f.tree);
  EXPECT_EQ(f.link->Node(), node);
  EXPECT_TRUE(f.tree.EditNode(node, kNoColumn)); // already editing
  EXPECT_TRUE(f.tree.EndEditNode());
  EXPECT_FALSE(f.tree.IsEditing());
  EXPECT_EQ(f.tree.EditLink(), nullptr);
  EXPECT_EQ(f.events, (std::vector<std::string>{"edited"}));
  // The link is used up: a second edit with it fails to begin.
  EXPECT_FALSE(f.tree.EditNode(node, kNoColumn));
  EXPECT_EQ(f.tree.EditLink(), nullptr);
}

TEST(Editing, CancelAndImplicitEnds) {
  TEditFixture f;
  PVirtualNode node = f.tree.GetNode(0);
  ASSERT_TRUE(f.tree.EditNode(node, kNoColumn));
  EXPECT_TRUE(f.tree.CancelEditNode());
  EXPECT_EQ(f.events, (std::vector<std::string>{"cancelled"}));
  // Asked of the link directly, because the tree has already let go of it.
  EXPECT_FALSE(f.link->CancelEdit());   // the second cancel answers False
  EXPECT_TRUE(f.tree.CancelEditNode()); // nothing to cancel
  // Moving the focus ends an edit first.
  f.link = std::make_shared<TBaseStringEditLink>();
  f.link->SetEdit(f.edit);
  ASSERT_TRUE(f.tree.EditNode(node, kNoColumn));
  // Ends the edit as a success: the last event is "edited", not "cancelled".
  f.tree.SetFocusedNode(f.tree.GetNode(2));
  EXPECT_FALSE(f.tree.IsEditing());
  EXPECT_EQ(f.events.back(), "edited");
}

TEST(Editing, AFailedEndKeepsTheEditAndTheFocus) {
  TEditFixture f;
  PVirtualNode node = f.tree.GetNode(0);
  ASSERT_TRUE(f.tree.EditNode(node, kNoColumn));
  f.edit->failHide = true;
  // The exception reaches the caller, and the edit stays open so that it can be ended again once
  // Hide works.
  EXPECT_THROW(f.tree.EndEditNode(), Exception);
  EXPECT_TRUE(f.tree.IsEditing());
  f.edit->failHide = false;
  EXPECT_TRUE(f.tree.EndEditNode());
}

TEST(Editing, RefusalsAndErrors) {
  {
    TEditFixture f;
    f.tree.TreeOptions().SetMiscOptions({toEditable, toReadOnly});
    EXPECT_FALSE(f.tree.EditNode(f.tree.GetNode(1), kNoColumn));
    // A read-only tree refuses before it moves the focus.
    EXPECT_EQ(f.tree.FocusedNode(), nullptr);
  }
  {
    TEditFixture f;
    f.tree.TreeOptions().SetMiscOptions({});
    EXPECT_FALSE(f.tree.EditNode(f.tree.GetNode(1), kNoColumn));
  }
  {
    TEditFixture f;
    f.tree.OnEditing = [](TBaseVirtualTree*, PVirtualNode, TColumnIndex, bool& allowed) {
      allowed = false;
    };
    EXPECT_FALSE(f.tree.EditNode(f.tree.GetNode(1), kNoColumn));
    // Here the focus has already moved when OnEditing refuses, unlike the read-only case above.
    EXPECT_EQ(f.tree.FocusedNode(), f.tree.GetNode(1));
  }
  {
    TEditFixture f;
    // Leaves the result null, which is an error, not a quiet refusal.
    f.tree.OnCreateEditor = [](TBaseVirtualTree*, PVirtualNode, TColumnIndex,
                               std::shared_ptr<IVTEditLink>&) {};
    try {
      f.tree.EditNode(f.tree.GetNode(1), kNoColumn);
      // Without this the test would pass when nothing is thrown.
      ADD_FAILURE() << "no error";
    } catch (const EVirtualTreeError& e) {
      EXPECT_EQ(std::string(e.what()), "Edit link must not be nil.");
      EXPECT_EQ(e.HelpContext(), 2000);
    }
    f.tree.OnCreateEditor = nullptr;
    EXPECT_EQ(tt_test::ErrorText([&] { f.tree.EditNode(f.tree.GetNode(2), kNoColumn); }),
              "No default Edit link");
    // The tree has no columns, so 0 is invalid. The column is checked before an editor is sought,
    // or the message would again be the one about the default link.
    EXPECT_EQ(tt_test::ErrorText([&] { f.tree.EditNode(f.tree.GetNode(2), 0); }),
              "Column must be a valid column index (-1 if no header is shown).");
  }
}

TEST(Editing, LinkBoundsAreAtLeastThirtyWide) {
  struct Case {
    TAlignment alignment;
    TRect requested;
    QRectF placed;
  };
  // 80 to 100 is only 20 wide. Right-justified it keeps its right edge and moves left to 70;
  // left-justified it keeps 80 and grows to 110. A left edge of -5 is cut to 0, and the remaining
  // 60 needs no widening.
  const Case cases[] = {
      {taRightJustify, TRect(80, 0, 100, 18), QRectF(70, 0, 30, 18)},
      {taLeftJustify, TRect(80, 0, 100, 18), QRectF(80, 0, 30, 18)},
      {taLeftJustify, TRect(-5, 2, 60, 20), QRectF(0, 2, 60, 18)},
  };
  for (const Case& c : cases) {
    TBaseStringEditLink link;
    auto edit = std::make_shared<TFakeEdit>();
    link.SetEdit(edit);
    link.SetAlignment(c.alignment);
    link.SetBounds(c.requested);
    EXPECT_EQ(edit->bounds, c.placed);
    // QRectF's right is left plus width, so the first case reads back as 70 to 100.
    EXPECT_EQ(link.GetBounds(),
              TRect(static_cast<int>(c.placed.left()), static_cast<int>(c.placed.top()),
                    static_cast<int>(c.placed.right()), static_cast<int>(c.placed.bottom())));
  }
  TBaseStringEditLink noControl;
  // With no control set, the bounds are an empty rectangle and preparing an edit is refused.
  EXPECT_EQ(noControl.GetBounds(), TRect());
  TBaseVirtualTree plainTree;
  EXPECT_FALSE(noControl.PrepareEdit(plainTree, nullptr, kNoColumn));
}

} // namespace
