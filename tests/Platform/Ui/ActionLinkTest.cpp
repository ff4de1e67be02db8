/*
 * Checks how an ActionLink ties a TCustomAction to a QAction. State flows one way, from the
 * action's caption, hint, key, enabled, visible and checked values to the QAction, and a trigger
 * of the QAction flows back as a run of the action. The tests change one side and read the other,
 * counting signals where a needless update would matter. The last test covers lifetimes: either
 * side may be deleted first, even during a run, and a QAction may be bound again.
 */
#include "Platform/Ui/ActionLink.h"

#include "Platform/Ui/Actions.h"

#include <QAction>
#include <QActionGroup>
#include <QMenu>
#include <QSignalSpy>
#include <gtest/gtest.h>

#include <memory>

namespace {

// Members are destroyed in reverse order, so owner and the QActions created under it go before
// list.
struct Fixture {
  TActionList list;
  TCustomAction* copy = new TCustomAction(&list);
  QObject owner;

  Fixture() {
    copy->SetActionList(&list);
    copy->SetCaption(QStringLiteral("&Copy"));
    // The bar splits the hint: the part before it becomes the tool tip, the part after it the
    // status tip.
    copy->SetHint(QStringLiteral("Copy the rows|Copies the selected rows"));
    copy->SetShortCut(scCtrl | 'C');
  }
};

} // namespace

TEST(ActionLink, TheQActionFollowsTheAction) {
  Fixture f;
  QAction* qaction = ActionLink::CreateAction(f.copy, &f.owner);
  // The key is shown only as text after a tab. NativeText lets the expectation follow the
  // platform's own spelling of Ctrl+C.
  EXPECT_EQ(qaction->text(),
            QStringLiteral("&Copy\t") +
                QKeySequence(Qt::CTRL | Qt::Key_C).toString(QKeySequence::NativeText));
  EXPECT_EQ(qaction->iconText(), QStringLiteral("Copy"));
  EXPECT_EQ(qaction->toolTip(), QStringLiteral("Copy the rows"));
  EXPECT_EQ(qaction->statusTip(), QStringLiteral("Copies the selected rows"));
  // Qt never holds the key: the dispatcher does.
  EXPECT_TRUE(qaction->shortcut().isEmpty());
  EXPECT_FALSE(qaction->isCheckable());

  f.copy->SetEnabled(false);
  EXPECT_FALSE(qaction->isEnabled());
  f.copy->SetVisible(false);
  EXPECT_FALSE(qaction->isVisible());
  f.copy->SetCaption(QStringLiteral("Copy &all"));
  // Without a key the tab goes too, so the text is the bare caption.
  f.copy->SetShortCut(scNone);
  EXPECT_EQ(qaction->text(), QStringLiteral("Copy &all"));
  // The QAction was not checkable so far; a checked action makes it so.
  f.copy->SetChecked(true);
  EXPECT_TRUE(qaction->isCheckable());
  EXPECT_TRUE(qaction->isChecked());
  EXPECT_EQ(ActionLink::Of(qaction)->CustomAction(), f.copy);
}

TEST(ActionLink, UnchangedStateTouchesNoQAction) {
  Fixture f;
  QAction* qaction = ActionLink::CreateAction(f.copy, &f.owner);
  // The spy starts after CreateAction, so the first filling of the QAction is not counted.
  QSignalSpy changed(qaction, &QAction::changed);
  // Three ways to ask for an update with nothing new to show: a bare Change, a setter given the
  // value it already has, and an explicit Refresh.
  f.copy->Change();
  f.copy->SetEnabled(true);
  ActionLink::Of(qaction)->Refresh();
  EXPECT_EQ(changed.count(), 0);
  f.copy->SetEnabled(false);
  EXPECT_EQ(changed.count(), 1);
}

TEST(ActionLink, TriggeringRunsTheActionAndTheExecutedHook) {
  Fixture f;
  int runs = 0;
  f.copy->OnExecute = [&runs](TBasicAction*) { ++runs; };
  std::vector<TBasicAction*> executed;
  // Setting the hook returns the one it replaces, which is kept to be put back after the checks.
  const TActionExecutedHook previous =
      SetActionExecutedHook([&executed](TBasicAction& action) { executed.push_back(&action); });
  QAction* qaction = ActionLink::CreateAction(f.copy, &f.owner);
  qaction->trigger();
  EXPECT_EQ(runs, 1);
  ASSERT_EQ(executed.size(), 1u);
  EXPECT_EQ(executed[0], f.copy);

  // A disabled action does not run; an update handler may enable it first.
  f.copy->SetEnabled(false);
  // This puts the QAction out of step with its action on purpose. Qt ignores trigger() on a
  // disabled QAction, so without it the action's own refusal would not be tested.
  qaction->setEnabled(true);
  qaction->trigger();
  EXPECT_EQ(runs, 1);
  f.copy->OnUpdate = [](TBasicAction* sender) {
    static_cast<TCustomAction*>(sender)->SetEnabled(true);
  };
  // The update handler runs before the enabled check, so this trigger counts. Two hook calls for
  // three triggers show that the refused one did not reach the hook.
  qaction->trigger();
  EXPECT_EQ(runs, 2);
  EXPECT_TRUE(qaction->isEnabled());
  EXPECT_EQ(executed.size(), 2u);
  SetActionExecutedHook(previous);
}

TEST(ActionLink, CheckMarksAreTheActionsOwn) {
  Fixture f;
  // A checked action without AutoCheck stays checked when its menu entry is clicked.
  f.copy->SetChecked(true);
  QAction* qaction = ActionLink::CreateAction(f.copy, &f.owner);
  // Qt toggles a checkable QAction by itself when it is triggered, so the link has to set the mark
  // back to the action's state.
  qaction->trigger();
  EXPECT_TRUE(f.copy->Checked());
  EXPECT_TRUE(qaction->isChecked());

  // A radio group: the QActions share an exclusive group, checking one unchecks the others.
  auto* first = new TCustomAction(&f.list);
  auto* second = new TCustomAction(&f.list);
  for (TCustomAction* action : {first, second}) {
    action->SetActionList(&f.list);
    // The shared index 3 makes the two one group. The copy action sets no index, and its QAction
    // gets no group.
    action->SetGroupIndex(3);
    action->SetAutoCheck(true);
  }
  QAction* qfirst = ActionLink::CreateAction(first, &f.owner);
  QAction* qsecond = ActionLink::CreateAction(second, &f.owner);
  ASSERT_NE(qfirst->actionGroup(), nullptr);
  EXPECT_EQ(qfirst->actionGroup(), qsecond->actionGroup());
  EXPECT_TRUE(qfirst->actionGroup()->isExclusive());
  EXPECT_EQ(qaction->actionGroup(), nullptr);
  qfirst->trigger();
  EXPECT_TRUE(first->Checked());
  qsecond->trigger();
  EXPECT_FALSE(first->Checked());
  EXPECT_TRUE(second->Checked());
  EXPECT_FALSE(qfirst->isChecked());
  EXPECT_TRUE(qsecond->isChecked());
  // Clicking the checked member keeps it checked.
  qsecond->trigger();
  EXPECT_TRUE(second->Checked());
  EXPECT_TRUE(qsecond->isChecked());
}

TEST(ActionLink, EitherSideMayGoFirst) {
  {
    // The action goes first: the QAction stays and triggering it does nothing.
    QObject owner;
    // No owner is given, since the test deletes the action by hand.
    auto* action = new TCustomAction;
    QAction* qaction = ActionLink::CreateAction(action, &owner);
    delete action;
    EXPECT_EQ(ActionLink::Of(qaction)->CustomAction(), nullptr);
    // There is nothing to compare here; the trigger only has to get through with no action behind
    // it.
    qaction->trigger();
  }
  {
    // The QAction goes first: the action changes and runs without it.
    auto action = std::make_unique<TCustomAction>();
    int runs = 0;
    action->OnExecute = [&runs](TBasicAction*) { ++runs; };
    auto* qaction = new QAction;
    ActionLink::Bind(action.get(), qaction);
    delete qaction;
    action->SetCaption(QStringLiteral("gone"));
    action->Execute();
    EXPECT_EQ(runs, 1);
  }
  {
    // The action deletes its own menu entry while it runs.
    auto action = std::make_unique<TCustomAction>();
    auto* menu = new QMenu;
    QAction* qaction = ActionLink::CreateAction(action.get(), menu);
    action->SetAutoCheck(true);
    // The menu is the QAction's parent, so the QAction dies inside its own trigger(). Whatever
    // follows the handler must not touch it.
    action->OnExecute = [menu](TBasicAction*) { delete menu; };
    qaction->trigger();
    EXPECT_TRUE(action->Checked());
  }
  {
    // Binding again replaces the old link.
    QObject owner;
    TCustomAction first;
    TCustomAction second;
    second.SetCaption(QStringLiteral("second"));
    QAction* qaction = ActionLink::CreateAction(&first, &owner);
    ActionLink::Bind(&second, qaction);
    // Links are children of their QAction, so a single child means the first link did not stay
    // beside the second.
    EXPECT_EQ(qaction->findChildren<ActionLink*>().size(), 1);
    first.SetCaption(QStringLiteral("first"));
    EXPECT_EQ(qaction->text(), QStringLiteral("second"));
  }
}
