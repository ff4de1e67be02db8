#include "Platform/Ui/ActionUpdater.h"

#include "Platform/Ui/ActionLink.h"
#include "Platform/Ui/Actions.h"
#include "Platform/Ui/Application.h"
#include "Platform/Ui/ExceptionReport.h"
#include "tests/support/FakeUiServices.h"

#include <QAction>
#include <QEventLoop>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// An action list whose every update is counted.
struct CountedList {
  TActionList list;
  TCustomAction* action = new TCustomAction(&list);
  int updates = 0;

  explicit CountedList(QObject* context) {
    action->SetActionList(&list);
    action->OnUpdate = [this](TBasicAction*) { ++updates; };
    RegisterActionList(context, &list);
  }
};

// A frame with its own step after its actions' updates, which records the order.
class TStepFrame : public QWidget, public IActionUpdates {
 public:
  TStepFrame(QWidget* parent, std::vector<QString>& steps, QString name)
      : QWidget(parent), fSteps(steps), fName(std::move(name)) {}
  void UpdateActions() override { fSteps.push_back(fName); }

 private:
  std::vector<QString>& fSteps;
  QString fName;
};

// Runs a blocking event loop for `ms`, as the program's main loop runs: it goes idle whenever
// it has nothing to do.
void RunEventLoop(int ms) {
  QEventLoop loop;
  QTimer::singleShot(ms, &loop, &QEventLoop::quit);
  loop.exec();
}

} // namespace

TEST(ActionUpdater, APassCoversTheActiveAndMainWindowsTheirFramesAndClients) {
  ActionUpdater updater;
  QWidget active;
  QWidget main;
  QWidget other;
  auto* frame = new QWidget(&main);
  auto* nested = new QWidget(frame);
  // A window owned by the main window is a window of its own.
  QWidget owned(&main, Qt::Dialog);
  QObject client;
  CountedList activeList(&active), mainList(&main), frameList(frame), nestedList(nested),
      ownedList(&owned), otherList(&other), clientList(&client);
  active.show();
  active.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&active));
  updater.SetMainForm(&main);
  updater.RegisterClient(&client);

  const int before[] = {activeList.updates, otherList.updates, ownedList.updates};
  ASSERT_TRUE(updater.UpdateAll());
  EXPECT_EQ(activeList.updates, before[0] + 1);
  EXPECT_EQ(mainList.updates, 1);
  EXPECT_EQ(frameList.updates, 1);
  EXPECT_EQ(nestedList.updates, 1);
  EXPECT_EQ(clientList.updates, 1);
  EXPECT_EQ(ownedList.updates, before[2]);
  EXPECT_EQ(otherList.updates, before[1]);

  // The main window as the active one, and a client inside it: each list once a pass.
  updater.SetMainForm(&active);
  updater.RegisterClient(&active);
  ASSERT_TRUE(updater.UpdateAll());
  EXPECT_EQ(activeList.updates, before[0] + 2);
  updater.UnregisterClient(&active);
  updater.UnregisterClient(&client);
  ASSERT_TRUE(updater.UpdateAll());
  EXPECT_EQ(clientList.updates, 2);
}

TEST(ActionUpdater, IdlePassesAreThrottledAndNeverNested) {
  auto* clock = new tt_test::TFakeSteadyClock;
  const tt_test::ServiceScope<ISteadyClock> scope(SetSteadyClock, clock);
  ActionUpdater updater;
  QObject client;
  CountedList counted(&client);
  updater.RegisterClient(&client);

  EXPECT_TRUE(updater.Idle());
  EXPECT_EQ(counted.updates, 1);
  clock->Advance(60);
  EXPECT_FALSE(updater.Idle());
  EXPECT_EQ(counted.updates, 1);
  clock->Advance(40);
  EXPECT_TRUE(updater.Idle());
  EXPECT_EQ(counted.updates, 2);

  // An update handler that asks for another pass, or spins the event loop, gets none.
  bool nestedPass = true;
  counted.action->OnUpdate = [&](TBasicAction*) {
    ++counted.updates;
    nestedPass = updater.UpdateAll() || updater.Idle();
    clock->Advance(500);
    QCoreApplication::processEvents();
  };
  clock->Advance(100);
  EXPECT_TRUE(updater.Idle());
  EXPECT_FALSE(nestedPass);
  EXPECT_EQ(counted.updates, 3);
}

TEST(ActionUpdater, AnEarlyIdleComesBackWhenTheIntervalIsOver) {
  ActionUpdater updater;
  QObject client;
  CountedList counted(&client);
  updater.RegisterClient(&client);
  ASSERT_TRUE(updater.Idle());
  // Too early: no pass now, but one when the interval is over, with no event meanwhile.
  EXPECT_FALSE(updater.Idle());
  const int64_t passes = updater.Passes();
  RunEventLoop(int(ActionUpdater::kMinIntervalMs) * 3);
  EXPECT_GT(updater.Passes(), passes);
  // An idle event loop runs a handful of passes, not one per loop turn.
  EXPECT_LE(updater.Passes(), passes + 4);
}

TEST(ActionUpdater, UnchangedStateTouchesNoQAction) {
  ActionUpdater updater;
  QObject client;
  TActionList list;
  RegisterActionList(&client, &list);
  auto* action = new TCustomAction(&list);
  action->SetActionList(&list);
  bool canRun = true;
  action->OnUpdate = [&canRun](TBasicAction* sender) {
    static_cast<TCustomAction*>(sender)->SetEnabled(canRun);
  };
  QObject owner;
  QAction* qaction = ActionLink::CreateAction(action, &owner);
  updater.RegisterClient(&client);
  QSignalSpy changed(qaction, &QAction::changed);
  for (int i = 0; i < 3; ++i)
    updater.UpdateAll();
  EXPECT_EQ(changed.count(), 0);
  canRun = false;
  updater.UpdateAll();
  updater.UpdateAll();
  EXPECT_EQ(changed.count(), 1);
  EXPECT_FALSE(qaction->isEnabled());
}

TEST(ActionUpdater, InnerFramesTakeTheirStepFirst) {
  std::vector<QString> steps;
  TStepFrame window(nullptr, steps, QStringLiteral("window"));
  auto* frame = new TStepFrame(&window, steps, QStringLiteral("frame"));
  auto* nested = new TStepFrame(frame, steps, QStringLiteral("nested"));
  CountedList windowList(&window), nestedList(nested);
  ActionUpdater::UpdateForm(&window);
  // The frame has no lists, yet its step runs as part of its window's.
  EXPECT_EQ(steps, (std::vector<QString>{"nested", "window"}));
  EXPECT_EQ(nestedList.updates, 1);
  EXPECT_EQ(windowList.updates, 1);
}

TEST(ActionUpdater, AMenuUpdatesItsActionsWhenAboutToShow) {
  TActionList list;
  auto* action = new TCustomAction(&list);
  bool canRun = false;
  action->OnUpdate = [&canRun](TBasicAction* sender) {
    static_cast<TCustomAction*>(sender)->SetEnabled(canRun);
  };
  QMenu menu;
  // Adding the entry is enough: the application watches every menu that gets actions.
  menu.addAction(ActionLink::CreateAction(action, &menu));
  canRun = true;
  action->SetEnabled(false);
  ASSERT_FALSE(menu.actions()[0]->isEnabled());
  emit menu.aboutToShow();
  EXPECT_TRUE(menu.actions()[0]->isEnabled());
}

TEST(ActionUpdater, AFaultOfAnIdleUpdateIsReportedAndTheLoopGoesOn) {
  std::vector<TExceptionReport> reports;
  const TExceptionReportHook previous = SetExceptionReportHook(
      [&reports](const TExceptionReport& report) { reports.push_back(report); });
  ActionUpdater updater;
  QObject client;
  TActionList list;
  RegisterActionList(&client, &list);
  auto* action = new TCustomAction(&list);
  action->SetActionList(&list);
  int updates = 0;
  action->OnUpdate = [&updates](TBasicAction*) {
    ++updates;
    throw EConvertError(QStringLiteral("'x' is not a valid integer value"));
  };
  updater.RegisterClient(&client);
  RunEventLoop(int(ActionUpdater::kMinIntervalMs) * 3);
  SetExceptionReportHook(previous);
  EXPECT_GE(updates, 2);
  // The updater's faults are reported once a second at most.
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].ClassName, QStringLiteral("EConvertError"));
  EXPECT_EQ(reports[0].Message, QStringLiteral("'x' is not a valid integer value"));
}
