/*
 * Exercises actions together with the list that groups them and the links that listen to them. An
 * action consults its list's handlers before its own, both when updating and when executing, and
 * the list may claim an execution for itself. List and action refer to each other without owning
 * each other, so the tests delete them in either order. The remaining tests cover check groups,
 * change signals, copying with Assign and hint handling.
 */
#include "Platform/Rtl/ActionList.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// Counts the signals that reach a link, so a test can tell a real change from a repeated
// assignment.
class CountingLink : public TBasicActionLink {
 public:
  using TBasicActionLink::TBasicActionLink;
  int Changes = 0;

 protected:
  void Changed() override { ++Changes; }
};

} // namespace

TEST(ActionListTest, ListHandlersComeFirstAndCanTakeOver) {
  // The form owns the list and the action, so neither is deleted by hand here.
  TComponent form;
  auto* list = new TActionList(&form);
  auto* action = new TCustomAction(&form);
  action->SetActionList(list);
  EXPECT_EQ(action->Index(), 0);

  std::vector<QString> calls;
  bool listHandles = false;
  list->OnExecute = [&](TContainedAction* a, bool& handled) {
    EXPECT_EQ(a, action);
    calls.push_back(QStringLiteral("list.execute"));
    // Setting handled to true ends the call chain before the action's own OnExecute. The update
    // handler leaves its flag alone, so the action's OnUpdate still runs after it.
    handled = listHandles;
  };
  list->OnUpdate = [&](TContainedAction*, bool&) {
    calls.push_back(QStringLiteral("list.update"));
  };
  action->OnExecute = [&](TBasicAction*) { calls.push_back(QStringLiteral("execute")); };
  action->OnUpdate = [&](TBasicAction*) { calls.push_back(QStringLiteral("update")); };

  // Execute performs an update first, which gives a handler the chance to change the enabled state
  // before the action runs.
  EXPECT_TRUE(action->Execute());
  EXPECT_EQ(calls, (std::vector<QString>{"list.update", "update", "list.execute", "execute"}));

  calls.clear();
  listHandles = true;
  EXPECT_TRUE(action->Execute());
  EXPECT_EQ(calls, (std::vector<QString>{"list.update", "update", "list.execute"}));

  // A disabled action updates but does not run.
  calls.clear();
  // This replacement handler logs nothing, so only the list's entry appears. The same Execute call
  // already sees the action disabled and stops before list.execute.
  action->OnUpdate = [&](TBasicAction*) { action->SetEnabled(false); };
  EXPECT_FALSE(action->Execute());
  EXPECT_EQ(calls, (std::vector<QString>{"list.update"}));

  // Without any handler nothing reports handled.
  TCustomAction bare;
  EXPECT_FALSE(bare.Execute());
  EXPECT_FALSE(bare.Update());
}

TEST(ActionListTest, ActionAndListLeaveEachOtherWhicheverGoesFirst) {
  TComponent form;
  auto* list = new TActionList(&form);
  auto* first = new TCustomAction(&form);
  auto* second = new TCustomAction(&form);
  first->SetActionList(list);
  second->SetActionList(list);
  ASSERT_EQ(list->ActionCount(), 2);
  EXPECT_EQ(second->Index(), 1);

  // Deleting the action takes it out of the list as well, and second moves from index 1 to 0.
  delete first;
  ASSERT_EQ(list->ActionCount(), 1);
  EXPECT_EQ(list->Actions(0), second);
  EXPECT_THROW(list->Actions(1), EListError);

  // The actions outlive their list: second drops its pointer and reports index -1, as an action
  // without a list does.
  delete list;
  EXPECT_EQ(second->ActionList(), nullptr);
  EXPECT_EQ(second->Index(), -1);
  EXPECT_FALSE(second->Execute()); // no list left to call into
}

TEST(ActionListTest, AutoCheckTogglesAndGroupsKeepOneChecked) {
  TActionList list;
  TCustomAction a;
  TCustomAction b;
  TCustomAction loner;
  for (TCustomAction* action : {&a, &b, &loner}) {
    action->SetActionList(&list);
    action->SetAutoCheck(true);
    // Even an empty handler counts as handled, so Execute reports true.
    action->OnExecute = [](TBasicAction*) {};
  }
  a.SetGroupIndex(1);
  b.SetGroupIndex(1);

  EXPECT_TRUE(a.Execute());
  EXPECT_TRUE(a.Checked());
  EXPECT_TRUE(a.Execute()); // a checked group member stays checked
  EXPECT_TRUE(a.Checked());
  EXPECT_TRUE(b.Execute());
  EXPECT_TRUE(b.Checked());
  EXPECT_FALSE(a.Checked());

  EXPECT_TRUE(loner.Execute());
  EXPECT_TRUE(loner.Checked());
  EXPECT_TRUE(loner.Execute());
  EXPECT_FALSE(loner.Checked());
  EXPECT_TRUE(b.Checked()); // other groups untouched

  // A disabled auto-check action keeps its state.
  b.SetEnabled(false);
  // Index 0 takes b out of the group. An ungrouped auto-check action would toggle off when
  // executed, so b stays checked only because it is disabled.
  b.SetGroupIndex(0);
  EXPECT_FALSE(b.Execute());
  EXPECT_TRUE(b.Checked());

  // Setting Checked directly follows the group too, and joining a group as its checked
  // member unchecks the member checked before.
  b.SetEnabled(true);
  b.SetGroupIndex(1);
  loner.SetChecked(true);
  // loner was checked while outside the group, so it is the act of joining that unchecks b.
  loner.SetGroupIndex(1);
  EXPECT_FALSE(b.Checked());
  a.SetChecked(true);
  EXPECT_FALSE(loner.Checked());
}

TEST(ActionListTest, PropertiesSignalOnlyRealChanges) {
  TCustomAction action;
  CountingLink link(&action);
  EXPECT_TRUE(action.Enabled());
  EXPECT_TRUE(action.Visible());
  EXPECT_EQ(action.ImageIndex(), -1);
  EXPECT_EQ(action.ShortCut(), scNone);
  EXPECT_EQ(action.HelpType(), htKeyword);

  action.SetCaption(QStringLiteral("&Buy..."));
  action.SetCaption(QStringLiteral("&Buy..."));
  action.SetHint(QStringLiteral("Buy"));
  action.SetEnabled(true);
  action.SetEnabled(false);
  action.SetShortCut(TShortCut(scCtrl | 'B'));
  action.SetShortCut(TShortCut(scCtrl | 'B'));
  action.SetImageIndex(4);
  action.SetVisible(false);
  action.SetHelpContext(12);
  action.SetHelpKeyword(QStringLiteral("buy"));
  action.SetHelpType(htContext);
  action.SetGroupIndex(3);
  action.SetAutoCheck(true);
  action.SetChecked(true);
  action.SetCategory(QStringLiteral("Orders"));
  // Sixteen setter calls were made, and three of them repeat the value already held: the second
  // caption, SetEnabled(true) and the second shortcut. That leaves 13 signals.
  EXPECT_EQ(link.Changes, 13);
  // The modifier and the key share one number: 0x4000 for Ctrl plus 0x42 for the letter B.
  EXPECT_EQ(action.ShortCut(), 0x4042);

  TCustomAction copy;
  // Assign does not copy the category, so this value must survive it.
  copy.SetCategory(QStringLiteral("Other"));
  copy.Assign(action);
  EXPECT_EQ(copy.Caption(), action.Caption());
  EXPECT_EQ(copy.Hint(), action.Hint());
  EXPECT_FALSE(copy.Enabled());
  EXPECT_FALSE(copy.Visible());
  EXPECT_EQ(copy.ShortCut(), action.ShortCut());
  EXPECT_EQ(copy.ImageIndex(), 4);
  EXPECT_EQ(copy.HelpContext(), 12);
  EXPECT_EQ(copy.HelpKeyword(), QStringLiteral("buy"));
  EXPECT_EQ(copy.HelpType(), htContext);
  EXPECT_EQ(copy.GroupIndex(), 3);
  EXPECT_TRUE(copy.AutoCheck());
  EXPECT_TRUE(copy.Checked());
  EXPECT_EQ(copy.Category(), QStringLiteral("Other"));

  // A second key (Ctrl+Ins) signals once and is copied like the first.
  const TShortCut ctrlIns = TShortCut(scCtrl | 0x2D);
  action.SetSecondaryShortCuts({ctrlIns});
  action.SetSecondaryShortCuts({ctrlIns});
  // Two calls with equal lists add one signal to the earlier 13.
  EXPECT_EQ(link.Changes, 14);
  EXPECT_TRUE(action.HasShortCut(ctrlIns));
  EXPECT_TRUE(action.HasShortCut(TShortCut(scCtrl | 'B')));
  EXPECT_FALSE(action.HasShortCut(scNone));
  // The copy was made before the second key was set, and Assign keeps no lasting tie to its
  // source.
  EXPECT_FALSE(copy.HasShortCut(ctrlIns));
  copy.Assign(action);
  EXPECT_EQ(copy.SecondaryShortCuts(), std::vector<TShortCut>{ctrlIns});
}

TEST(ActionListTest, HintHandlerMayRewriteOrSuppressTheHint) {
  TCustomAction action;
  QString hint = QStringLiteral("Buy");
  EXPECT_TRUE(action.DoHint(hint));
  action.OnHint = [](QString& text, bool& canShow) {
    text += QStringLiteral(" now");
    // The handler edits the caller's string in place. The first call gives "Buy now", 7
    // characters, which may show; the second starts from that text and reaches 11, so the hint is
    // suppressed.
    canShow = text.size() < 10;
  };
  EXPECT_TRUE(action.DoHint(hint));
  EXPECT_EQ(hint, QStringLiteral("Buy now"));
  EXPECT_FALSE(action.DoHint(hint));
}
