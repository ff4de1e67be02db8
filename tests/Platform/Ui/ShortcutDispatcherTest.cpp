/*
 * Checks which action a key press reaches, given the focused widget, the action lists registered
 * for the widgets around it and the state of each action. Window builds a small real window with
 * two nested contexts, and Add records each executed action by name in ran, which the tests
 * compare with the expected order. Some tests send keys through Qt, others call Dispatch or
 * RunShortCut directly to see the result. The later tests change short cuts, lists, parents and
 * lifetimes between presses, so a lookup remembered from an earlier key must not be used once it
 * is out of date.
 */
#include "Platform/Ui/ShortcutDispatcher.h"

#include "Platform/Ui/Actions.h"
#include "Platform/Ui/Application.h"
#include "Platform/Ui/InputAdapter.h"

#include <QDialog>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <utility>

namespace {

// A focusable widget with no keys of its own.
class TPlainWidget : public QWidget {
 public:
  explicit TPlainWidget(QWidget* parent) : QWidget(parent) { setFocusPolicy(Qt::StrongFocus); }
};

// A main window whose dialog-key step takes Alt+1.
class TMainWindow : public QWidget, public IDialogKeyHandler {
 public:
  // Counts only the keys this window took, so a test can tell a dialog key from one that went on
  // to the actions.
  int DialogKeys = 0;
  bool DispatchDialogKey(const KeyInput& key) override {
    // The modifiers must match exactly: Alt+1 is taken, while Alt+2 or Ctrl+Alt+1 returns false
    // and goes on to the actions.
    if (key.vk != '1' || key.shift != ssAlt)
      return false;
    ++DialogKeys;
    return true;
  }
};

// The main window holds a frame with a line edit and a plain widget, and a plain widget of
// its own; the frame and the window each own an action list.
struct Window {
  // Declared first and so destroyed last: the action lists below go away while the widgets they
  // are registered for still exist.
  TMainWindow main;
  // The widgets belong to their Qt parents, so a test may delete the frame early; Qt then takes it
  // off the main window's children and it is not deleted twice.
  QWidget* frame = new QWidget(&main);
  QLineEdit* edit = new QLineEdit(frame);
  TPlainWidget* inner = new TPlainWidget(frame);
  TPlainWidget* outer = new TPlainWidget(&main);
  TActionList frameActions;
  TActionList mainActions;
  // Names of the executed actions in the order they ran, repeats included.
  std::vector<QString> ran;

  Window() {
    auto* layout = new QVBoxLayout(&main);
    auto* frameLayout = new QVBoxLayout(frame);
    frameLayout->addWidget(edit);
    frameLayout->addWidget(inner);
    layout->addWidget(frame);
    layout->addWidget(outer);
    RegisterActionList(frame, &frameActions);
    RegisterActionList(&main, &mainActions);
    main.resize(300, 200);
    main.show();
    main.activateWindow();
    // Activation is asynchronous, and the focus checks need an active window. This is EXPECT
    // because the ASSERT macros return from the function, which a constructor does not allow.
    EXPECT_TRUE(QTest::qWaitForWindowActive(&main));
  }

  // The list need not be one of this struct's own; tests also pass local lists. The handler
  // captures this, so the action must not be executed after the Window is gone.
  TCustomAction* Add(TActionList& list, const QString& name, TShortCut shortCut) {
    auto* action = new TCustomAction(&list);
    action->SetName(name);
    action->SetActionList(&list);
    action->SetShortCut(shortCut);
    action->OnExecute = [this](TBasicAction* sender) { ran.push_back(sender->Name()); };
    return action;
  }
};

void DisableOnUpdate(TCustomAction* action) {
  // The action stays enabled until its update handler runs, so a key that passes it over shows
  // that the dispatcher updates an action before deciding on it.
  action->OnUpdate = [](TBasicAction* sender) {
    static_cast<TCustomAction*>(sender)->SetEnabled(false);
  };
}

} // namespace

TEST(ShortcutDispatcher, KeysReachTheRightAction) {
  struct Case {
    const char* name;
    // Works on the row's own Window, because the actions can only be made once its lists exist.
    std::function<void(Window&)> setUp;
    std::function<QWidget*(Window&)> focus;
    int key;
    Qt::KeyboardModifiers modifiers;
    std::vector<QString> ran;
    QString editText; // the line edit's text afterwards
  };
  const auto inner = [](Window& w) -> QWidget* { return w.inner; };
  const auto outer = [](Window& w) -> QWidget* { return w.outer; };
  const auto edit = [](Window& w) -> QWidget* { return w.edit; };
  const Case cases[] = {
      {"two on Ctrl+C, the inner disabled by its update: the outer runs",
       [](Window& w) {
         // The search meets FrameCopy first, its update disables it, and the key moves outward to
         // MainCopy.
         DisableOnUpdate(w.Add(w.frameActions, "FrameCopy", scCtrl | 'C'));
         w.Add(w.mainActions, "MainCopy", scCtrl | 'C');
       },
       inner,
       Qt::Key_C,
       Qt::ControlModifier,
       {"MainCopy"},
       "abc"},
      {"two on Ctrl+C, both enabled: the inner runs",
       [](Window& w) {
         w.Add(w.frameActions, "FrameCopy", scCtrl | 'C');
         w.Add(w.mainActions, "MainCopy", scCtrl | 'C');
       },
       inner,
       Qt::Key_C,
       Qt::ControlModifier,
       {"FrameCopy"},
       "abc"},
      {"from outside the frame only the window's action counts",
       [](Window& w) {
         // The outer widget is a direct child of the window, so the frame is not among its parents
         // and FrameCopy is no candidate.
         w.Add(w.frameActions, "FrameCopy", scCtrl | 'C');
         w.Add(w.mainActions, "MainCopy", scCtrl | 'C');
       },
       outer,
       Qt::Key_C,
       Qt::ControlModifier,
       {"MainCopy"},
       "abc"},
      {"an invisible action is passed over, in the same list too",
       [](Window& w) {
         // Both actions are in one list: the hidden one must not end the search within that list.
         w.Add(w.frameActions, "Hidden", scCtrl | 'C')->SetVisible(false);
         w.Add(w.frameActions, "Shown", scCtrl | 'C');
       },
       inner,
       Qt::Key_C,
       Qt::ControlModifier,
       {"Shown"},
       "abc"},
      {"Del in a line edit edits",
       [](Window& w) { w.Add(w.frameActions, "DeleteRow", VK_DELETE); },
       edit,
       Qt::Key_Delete,
       Qt::NoModifier,
       {},
       "bc"},
      {"Ctrl+C in a line edit copies, the action stays",
       [](Window& w) { w.Add(w.mainActions, "MainCopy", scCtrl | 'C'); },
       edit,
       Qt::Key_C,
       Qt::ControlModifier,
       {},
       "abc"},
      {"Del on a focused custom widget runs the action",
       [](Window& w) { w.Add(w.frameActions, "DeleteRow", VK_DELETE); },
       inner,
       Qt::Key_Delete,
       Qt::NoModifier,
       {"DeleteRow"},
       "abc"},
      {"a key no edit claims goes from the line edit to the action",
       [](Window& w) { w.Add(w.frameActions, "Refresh", VK_F1 + 4); },
       edit,
       Qt::Key_F5,
       Qt::NoModifier,
       {"Refresh"},
       "abc"},
      {"Alt+1 goes to the window's dialog keys first",
       [](Window& w) { w.Add(w.mainActions, "FirstPage", scAlt | '1'); },
       inner,
       Qt::Key_1,
       Qt::AltModifier,
       {},
       "abc"},
      {"Alt+2 is not a dialog key: the action runs",
       [](Window& w) { w.Add(w.mainActions, "SecondPage", scAlt | '2'); },
       inner,
       Qt::Key_2,
       Qt::AltModifier,
       {"SecondPage"},
       "abc"},
      {"a secondary key runs the action as its short cut does",
       [](Window& w) {
         // The row presses Ctrl+Ins, not Ctrl+C, so only the secondary key can find the action.
         w.Add(w.frameActions, "CopyImage", scCtrl | 'C')
             ->SetSecondaryShortCuts({TShortCut(scCtrl | VK_INSERT)});
       },
       inner,
       Qt::Key_Insert,
       Qt::ControlModifier,
       {"CopyImage"},
       "abc"},
      {"a disabled action alone: nothing runs",
       [](Window& w) { DisableOnUpdate(w.Add(w.mainActions, "MainCopy", scCtrl | 'C')); },
       inner,
       Qt::Key_C,
       Qt::ControlModifier,
       {},
       "abc"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new window for each row, so that no action or count is carried over from the one before.
    Window w;
    c.setUp(w);
    w.edit->setText(QStringLiteral("abc"));
    // With the cursor in front of the "a", Del turns "abc" into "bc"; a row that expects "abc"
    // thus shows that the edit did not act on the key.
    w.edit->setCursorPosition(0);
    QWidget* focus = c.focus(w);
    focus->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), focus);
    // Sent as a Qt key event rather than by calling Dispatch, so the way from Qt to the dispatcher
    // is tested as well.
    QTest::keyClick(focus, Qt::Key(c.key), c.modifiers);
    EXPECT_EQ(w.ran, c.ran);
    EXPECT_EQ(w.edit->text(), c.editText);
    // Only the Alt+1 row may count a dialog key; the Alt+2 row must leave the counter at 0.
    EXPECT_EQ(w.main.DialogKeys, c.key == Qt::Key_1 ? 1 : 0);
  }
}

// An action run by its short cut can tell: the mark is set only while the dispatcher runs it.
TEST(ShortcutDispatcher, AnActionKnowsWhenAKeyRunsIt) {
  Window w;
  std::vector<bool> fromKey;
  TCustomAction* withdraw = w.Add(w.mainActions, "Withdraw", TShortCut(VK_DELETE));
  withdraw->OnExecute = [&](TBasicAction*) { fromKey.push_back(HandlingShortCut()); };
  w.outer->setFocus();
  // RunShortCut returns the action it ran, and the handler sees the mark set during that call.
  EXPECT_EQ(ShortcutDispatcher::RunShortCut(w.outer, TShortCut(VK_DELETE)), withdraw);
  // Executed directly, the same handler must see the mark cleared, which gives the second entry,
  // false.
  withdraw->Execute();
  EXPECT_EQ(fromKey, (std::vector<bool>{true, false}));
  EXPECT_FALSE(HandlingShortCut());
}

TEST(ShortcutDispatcher, AModalDialogBlocksTheMainWindowsActions) {
  Window w;
  w.Add(w.mainActions, "Save", scCtrl | 'S');
  // A child of the main window, so the blocking has to come from its modality and not from the two
  // being unrelated.
  QDialog dialog(&w.main);
  auto* field = new TPlainWidget(&dialog);
  TActionList dialogActions;
  RegisterActionList(&dialog, &dialogActions);
  auto* apply = new TCustomAction(&dialogActions);
  apply->SetActionList(&dialogActions);
  apply->SetShortCut(scCtrl | 'S');
  int applied = 0;
  apply->OnExecute = [&applied](TBasicAction*) { ++applied; };

  dialog.setWindowModality(Qt::ApplicationModal);
  dialog.show();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
  // A key that somehow reaches the main window does nothing while the dialog is up.
  QTest::keyClick(w.outer, Qt::Key_S, Qt::ControlModifier);
  EXPECT_TRUE(w.ran.empty());
  // Null means that no action ran, although Save is still registered and enabled.
  EXPECT_EQ(ShortcutDispatcher::RunShortCut(w.outer, scCtrl | 'S'), nullptr);
  // The dialog's own action does run.
  field->setFocus();
  QTest::keyClick(field, Qt::Key_S, Qt::ControlModifier);
  EXPECT_EQ(applied, 1);
  EXPECT_TRUE(w.ran.empty());
  dialog.close();
  // Closing the dialog is enough to free the main window's actions; nothing is registered again. A
  // single "Save" in ran also shows that the blocked presses were dropped, not kept for later.
  QTest::keyClick(w.outer, Qt::Key_S, Qt::ControlModifier);
  EXPECT_EQ(w.ran, std::vector<QString>{"Save"});
}

TEST(ShortcutDispatcher, CommandsListEveryContextOfAShortCut) {
  Window w;
  TActionList appActions;
  // A null context stands for the whole application: its actions can be reached from both widgets
  // and come after those of the widgets' own contexts.
  RegisterActionList(nullptr, &appActions);
  TCustomAction* frameCopy = w.Add(w.frameActions, "FrameCopy", scCtrl | 'C');
  TCustomAction* mainCopy = w.Add(w.mainActions, "MainCopy", scCtrl | 'C');
  TCustomAction* appCopy = w.Add(appActions, "AppCopy", scCtrl | 'C');
  TCustomAction* refresh = w.Add(w.mainActions, "Refresh", VK_F1 + 4);

  // The candidates run from the innermost context outward: the frame, the main window, then the
  // application.
  const Command fromInner = ShortcutDispatcher::CommandFor(w.inner, scCtrl | 'C');
  ASSERT_EQ(fromInner.Actions.size(), 3u);
  EXPECT_EQ(fromInner.Actions[0].Context, w.frame);
  EXPECT_EQ(fromInner.Actions[0].Action, frameCopy);
  EXPECT_EQ(fromInner.Actions[1].Context, &w.main);
  EXPECT_EQ(fromInner.Actions[1].Action, mainCopy);
  EXPECT_EQ(fromInner.Actions[2].Context, nullptr);
  EXPECT_EQ(fromInner.Actions[2].Action, appCopy);
  // From the outer widget the frame's entry drops out, which leaves the window's and the
  // application's.
  EXPECT_EQ(ShortcutDispatcher::CommandFor(w.outer, scCtrl | 'C').Actions.size(), 2u);

  // Commands does not start from a widget: it groups the actions of all contexts by short cut.
  // Four actions on two keys give two commands, with the plain F5 (VK_F1 + 4) ahead of Ctrl+C.
  const std::vector<Command> commands = ShortcutDispatcher::Commands();
  ASSERT_EQ(commands.size(), 2u);
  EXPECT_EQ(commands[0].ShortCut, VK_F1 + 4);
  EXPECT_EQ(commands[0].Actions.size(), 1u);
  EXPECT_EQ(commands[0].Actions[0].Action, refresh);
  EXPECT_EQ(commands[1].Id, ShortCutToText(scCtrl | 'C'));
  EXPECT_EQ(commands[1].Actions.size(), 3u);

  // A destroyed list leaves its context; a destroyed context takes its lists along.
  const QWidget* frame = w.frame;
  delete w.frame;
  w.frame = nullptr;
  EXPECT_FALSE(IsActionContext(frame));
  // Ctrl+C is still the second command, since Refresh keeps F5 in front of it; its three entries
  // are down to two without the frame's.
  EXPECT_EQ(ShortcutDispatcher::Commands()[1].Actions.size(), 2u);
  // This was the only list registered for the null context, so the context goes with it.
  UnregisterActionList(nullptr, &appActions);
  EXPECT_FALSE(IsActionContext(nullptr));
}

TEST(ShortcutDispatcher, ASecondaryKeyIsACommandOfItsOwn) {
  Window w;
  TCustomAction* image = w.Add(w.frameActions, "CopyImage", scCtrl | 'C');
  // Ctrl+C is here on purpose, though it is already the main short cut: the action must still be
  // listed once under that key.
  image->SetSecondaryShortCuts({TShortCut(scCtrl | VK_INSERT), TShortCut(scCtrl | 'C')});
  TCustomAction* cell = w.Add(w.mainActions, "CopyCell", scCtrl | 'C');

  // Ordered by short cut: Ctrl+Ins first.
  const std::vector<Command> commands = ShortcutDispatcher::Commands();
  ASSERT_EQ(commands.size(), 2u);
  // Both have the Ctrl flag, so the key code decides: VK_INSERT is 45 and 'C' is 67.
  EXPECT_EQ(commands[0].ShortCut, scCtrl | VK_INSERT);
  ASSERT_EQ(commands[0].Actions.size(), 1u);
  EXPECT_EQ(commands[0].Actions[0].Action, image);
  EXPECT_EQ(commands[1].ShortCut, scCtrl | 'C');
  ASSERT_EQ(commands[1].Actions.size(), 2u) << "a key listed twice is one entry";
  EXPECT_EQ(commands[1].Actions[0].Action, image);
  EXPECT_EQ(commands[1].Actions[1].Action, cell);
  // CopyImage belongs to the frame, which does not contain the outer widget, so the command comes
  // back empty.
  EXPECT_EQ(ShortcutDispatcher::CommandFor(w.outer, scCtrl | VK_INSERT).Actions.size(), 0u);
}

TEST(ShortcutDispatcher, AWidgetMovedToAnotherWindowTakesThatWindowsKeys) {
  Window first;
  Window second;
  first.Add(first.mainActions, "FirstSave", scCtrl | 'S');
  second.Add(second.mainActions, "SecondSave", scCtrl | 'S');
  auto* moving = new TPlainWidget(first.frame);
  const KeyInput save{'S', 19, ssCtrl};
  const KeyInput firstPage{'1', u'1', ssAlt};
  // The first two keys let the dispatcher look up the first window, so that a remembered window
  // would show as a wrong count after the move.
  EXPECT_TRUE(ShortcutDispatcher::Dispatch(moving, save));
  EXPECT_TRUE(ShortcutDispatcher::Dispatch(moving, firstPage));
  EXPECT_EQ(first.main.DialogKeys, 1);
  // The window is kept for the next key only while no widget moves.
  moving->setParent(second.frame);
  // The very key sent last before the move: it must now count in the second window, while the
  // first one stays at 1.
  EXPECT_TRUE(ShortcutDispatcher::Dispatch(moving, firstPage));
  EXPECT_TRUE(ShortcutDispatcher::Dispatch(moving, save));
  EXPECT_EQ(first.main.DialogKeys, 1);
  EXPECT_EQ(second.main.DialogKeys, 1);
  // A frame taken out of its window and made a window of its own.
  second.frame->setParent(nullptr);
  // The frame is now the top window above the moving widget. It is no dialog-key handler, and
  // SecondSave is in the main window's list, so neither key finds a taker.
  second.frame->setWindowFlags(Qt::Window);
  EXPECT_FALSE(ShortcutDispatcher::Dispatch(moving, firstPage));
  EXPECT_FALSE(ShortcutDispatcher::Dispatch(moving, save));
  EXPECT_EQ(second.main.DialogKeys, 1);
  EXPECT_EQ(first.ran, std::vector<QString>{"FirstSave"});
  EXPECT_EQ(second.ran, std::vector<QString>{"SecondSave"});
  // setParent(nullptr) took the frame away from its main window, so the test has to delete it; the
  // moved widget goes with it as its child.
  delete second.frame;
}

// The same key pressed again finds what changed since: a short cut moved to another action,
// an action that left its list or was freed, a list registered on the way, and an update
// handler that frees the next candidate. A key updates the action it runs once.
TEST(ShortcutDispatcher, ARepeatedKeyFollowsChangesOfTheActionsAndLists) {
  Window w;
  const KeyInput copy{'C', 3, ssCtrl};
  TCustomAction* inner = w.Add(w.frameActions, "InnerCopy", scCtrl | 'C');
  TCustomAction* outer = w.Add(w.mainActions, "OuterCopy", scCtrl | 'C');
  int updates = 0;
  // Counts the updates: one press must add exactly one, whether or not the lookup is repeated.
  inner->OnUpdate = [&updates](TBasicAction*) { ++updates; };
  EXPECT_TRUE(ShortcutDispatcher::Dispatch(w.inner, copy));
  EXPECT_EQ(updates, 1);
  EXPECT_TRUE(ShortcutDispatcher::Dispatch(w.inner, copy));
  EXPECT_EQ(updates, 2);
  // InnerCopy now answers to Ctrl+X only, so the same Ctrl+C falls to OuterCopy.
  inner->SetShortCut(scCtrl | 'X');
  EXPECT_TRUE(ShortcutDispatcher::Dispatch(w.inner, copy));
  // As a secondary key Ctrl+C leads to the inner action again, ahead of the outer one.
  inner->SetSecondaryShortCuts({scCtrl | 'C'});
  EXPECT_TRUE(ShortcutDispatcher::Dispatch(w.inner, copy));
  // The action stays alive but is in no list, so the key goes to OuterCopy once more.
  inner->SetActionList(nullptr);
  EXPECT_TRUE(ShortcutDispatcher::Dispatch(w.inner, copy));
  // With the last candidate freed, Dispatch returns false and must not touch the old pointer.
  delete outer;
  EXPECT_FALSE(ShortcutDispatcher::Dispatch(w.inner, copy));
  // A list of the frame registered after the key was last looked up.
  TActionList later;
  RegisterActionList(w.frame, &later);
  w.Add(later, "LaterCopy", scCtrl | 'C');
  EXPECT_TRUE(ShortcutDispatcher::Dispatch(w.inner, copy));
  UnregisterActionList(w.frame, &later);
  // Seven presses give six names: the one after the delete of OuterCopy ran nothing.
  EXPECT_EQ(w.ran, (std::vector<QString>{"InnerCopy", "InnerCopy", "OuterCopy", "InnerCopy",
                                         "OuterCopy", "LaterCopy"}));

  // The first candidate's update frees the second and gives up the key: the key goes on to
  // the third, never to the freed one.
  w.ran.clear();
  TCustomAction* first = w.Add(w.frameActions, "First", scCtrl | 'D');
  auto* second = new TCustomAction(&w.frameActions);
  second->SetName("Second");
  second->SetActionList(&w.frameActions);
  second->SetShortCut(scCtrl | 'D');
  second->OnExecute = [&w](TBasicAction* sender) { w.ran.push_back(sender->Name()); };
  w.Add(w.mainActions, "Third", scCtrl | 'D');
  const KeyInput d{'D', 4, ssCtrl};
  // A first press with all three in place runs First, so the dispatcher has already seen these
  // candidates when the next press frees one.
  EXPECT_TRUE(ShortcutDispatcher::Dispatch(w.inner, d));
  TCustomAction* doomed = second;
  first->OnUpdate = [&doomed](TBasicAction* sender) {
    // The exchange clears the pointer before the delete, so a second call of this handler deletes
    // null, which does nothing.
    delete std::exchange(doomed, nullptr);
    static_cast<TCustomAction*>(sender)->SetEnabled(false);
  };
  EXPECT_TRUE(ShortcutDispatcher::Dispatch(w.inner, d));
  // "First" comes from the press before the handler was set, "Third" from the one in which First
  // disabled itself and Second was freed.
  EXPECT_EQ(w.ran, (std::vector<QString>{"First", "Third"}));
}
