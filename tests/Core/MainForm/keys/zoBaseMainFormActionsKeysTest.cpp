// The keys that several actions of the main window's catalogue share, pressed in a real
// window: the dispatcher runs the first action of the key that the window's state leaves
// visible and enabled, and an action's second key runs it as its first does.

#include "Core/MainForm/zoBaseMainFormActions.h"

#include "Platform/Ui/Actions.h"

#include <QApplication>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>

namespace {

// A focusable widget with no keys of its own, as a grid is for these keys.
class TFocusWidget : public QWidget {
 public:
  TFocusWidget() { setFocusPolicy(Qt::StrongFocus); }
};

// The enabling rules of the later window code, reduced to the one fact each key depends on.
struct TWindowState {
  bool chartActive = false;      // an image to copy
  bool cellSelected = false;     // a grid cell to copy
  bool validationActive = false; // the order-validation window is the active one
  bool scheduleActive = false;   // the schedule window is the active one
  bool trader = false;           // the user's roles allow the order packet, not the admin one
};

TEST(MainFormKeys, SharedKeysRunTheActionTheWindowEnables) {
  struct Case {
    const char* name;
    TWindowState state;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    QStringList ran;
  };
  const Case cases[] = {
      {"Ctrl+C in a grid copies the cell",
       {false, true},
       Qt::Key_C,
       Qt::ControlModifier,
       {"CopyCell"}},
      {"Ctrl+C on a chart copies the image",
       {true, false},
       Qt::Key_C,
       Qt::ControlModifier,
       {"CopyObject"}},
      {"Ctrl+Ins copies the image too",
       {true, false},
       Qt::Key_Insert,
       Qt::ControlModifier,
       {"CopyObject"}},
      {"Ctrl+C with nothing to copy runs nothing", {}, Qt::Key_C, Qt::ControlModifier, {}},
      {"Del in the validation window",
       {false, false, true, false},
       Qt::Key_Delete,
       Qt::NoModifier,
       {"ValidationDelete"}},
      {"Del in the schedule window",
       {false, false, false, true},
       Qt::Key_Delete,
       Qt::NoModifier,
       {"ScheduleRemove"}},
      {"Ctrl+F2 for a trader",
       {false, false, false, false, true},
       Qt::Key_F2,
       Qt::ControlModifier,
       {"OrderPacket"}},
      {"Ctrl+F2 for an administrator",
       {false, false, false, false, false},
       Qt::Key_F2,
       Qt::ControlModifier,
       {"AdminMsgPacket"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TBaseMainFormActions catalogue;
    TWindowState state = c.state;
    QStringList ran;
    const std::map<std::string, std::function<bool()>> enabled = {
        {"CopyObject", [&] { return state.chartActive; }},
        {"CopyCell", [&] { return state.cellSelected; }},
        {"ValidationDelete", [&] { return state.validationActive; }},
        {"ScheduleRemove", [&] { return state.scheduleActive; }},
    };
    for (const char* name : {"CopyObject", "CopyCell", "ValidationDelete", "ScheduleRemove",
                             "OrderPacket", "AdminMsgPacket"}) {
      TCustomAction* action = catalogue.FindAction(QString::fromLatin1(name));
      ASSERT_NE(action, nullptr);
      if (auto* context = dynamic_cast<TRvsContextAction*>(action))
        context->OnExecute = [&ran](TRvsContextAction* sender, const InterfacePtr<IRvsContext>&) {
          ran << sender->Name();
        };
      else
        action->OnExecute = [&ran](TBasicAction* sender) { ran << sender->Name(); };
    }
    for (const auto& [name, rule] : enabled) {
      TCustomAction* action = catalogue.FindAction(QString::fromStdString(name));
      action->OnUpdate = [action, rule = rule](TBasicAction*) { action->SetEnabled(rule()); };
    }
    // Roles hide what the user may not use.
    catalogue.FindAction(QStringLiteral("OrderPacket"))->SetVisible(state.trader);
    catalogue.FindAction(QStringLiteral("AdminMsgPacket"))->SetVisible(!state.trader);

    TFocusWidget window;
    RegisterActionList(&window, catalogue.Actions());
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    window.setFocus();
    QTest::keyClick(&window, c.key, c.modifiers);
    EXPECT_EQ(ran, c.ran);
    UnregisterActionList(&window, catalogue.Actions());
  }
}

} // namespace
