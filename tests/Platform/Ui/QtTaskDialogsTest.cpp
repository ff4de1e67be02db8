/*
 * Drives real modal message boxes from inside their own event loops and checks the answer, the
 * texts, the log and the parent window. A dialog call blocks the test, so the step that presses a
 * button or key is queued with WhenTheBoxShows before the call is made. The tests that set a main
 * form clear it again at the end, because the application object outlives their widgets.
 */
#include "Platform/Ui/QtTaskDialogs.h"

#include "Platform/Ui/Application.h"

#include <QCheckBox>
#include <QDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

namespace {

// Runs `act` on the message box once it is up.
void WhenTheBoxShows(std::function<void(QMessageBox&)> act) {
  // A zero timer does not fire until an event loop runs, and the next one to run is that of the
  // box. Queued after the blocking call, it would come too late.
  QTimer::singleShot(0, [act = std::move(act)] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    // Leaves only this lambda on failure, not the test that queued it.
    ASSERT_NE(box, nullptr);
    act(*box);
  });
}

// The match is on the exact caption; null when no button has it.
QPushButton* ButtonWithText(QMessageBox& box, const QString& text) {
  for (QAbstractButton* button : box.buttons())
    if (button->text() == text)
      return qobject_cast<QPushButton*>(button);
  return nullptr;
}

// Global because a Qt message handler is a plain function pointer, so the lambda installed below
// cannot capture anything.
QString gLog;

} // namespace

TEST(QtTaskDialogs, AsksWithAMessageBoxAndLogsQuestionAndAnswer) {
  gLog.clear();
  const QtMessageHandler previous = qInstallMessageHandler(
      [](QtMsgType, const QMessageLogContext&, const QString& message) { gLog += message + '\n'; });
  QWidget main;
  TApplication::Instance()->SetMainForm(&main);
  QWidget* parent = nullptr;
  WhenTheBoxShows([&parent](QMessageBox& box) {
    parent = box.parentWidget();
    EXPECT_EQ(box.windowTitle(), QStringLiteral("Orders"));
    EXPECT_EQ(box.text(), QStringLiteral("Cancel the order?"));
    EXPECT_EQ(box.informativeText(), QStringLiteral("Account=A-77\n\nNote"));
    // The custom captions replace the standard ones in button order: "Keep it" goes to mrYes, the
    // default, and mrNo keeps "No".
    EXPECT_EQ(box.defaultButton()->text(), QStringLiteral("Keep it"));
    ButtonWithText(box, QStringLiteral("No"))->click();
  });
  const int32_t answer =
      TaskMessageDlgEx(QStringLiteral("Orders"), QStringLiteral("Account=A-77"), {mrYes, mrNo},
                       {QStringLiteral("Keep it")}, QStringLiteral("Cancel the order?"),
                       QStringLiteral("Note"), zoConfirmation, nullptr, 0, mrYes);
  qInstallMessageHandler(previous);
  TApplication::Instance()->SetMainForm(nullptr);
  EXPECT_EQ(answer, mrNo);
  // Nothing active, nothing modal: over the main window.
  EXPECT_EQ(parent, &main);
  EXPECT_TRUE(gLog.contains(QStringLiteral("Cancel the order?"))) << gLog.toStdString();
  EXPECT_TRUE(gLog.contains(QStringLiteral(": 7"))) << gLog.toStdString();
  // The question goes into the log, but the detail text with the account must not.
  EXPECT_FALSE(gLog.contains(QStringLiteral("A-77"))) << gLog.toStdString();
}

TEST(QtTaskDialogs, EscGivesTheCancelChoiceAndADoubleConfirmationWantsItsTick) {
  // Esc picks mrClose here, although it is neither the first nor the last button.
  WhenTheBoxShows([](QMessageBox& box) { QTest::keyClick(&box, Qt::Key_Escape); });
  EXPECT_EQ(TaskMessageDlg(QStringLiteral("Retry?"), zoWarning, {mrRetry, mrClose, mrOk}), mrClose);

  WhenTheBoxShows([](QMessageBox& box) {
    QPushButton* ok = ButtonWithText(box, QStringLiteral("OK"));
    ASSERT_NE(ok, nullptr);
    // OK stays disabled until the box is ticked, and the tick is also reported through the last
    // argument.
    EXPECT_FALSE(ok->isEnabled());
    box.checkBox()->setChecked(true);
    EXPECT_TRUE(ok->isEnabled());
    ok->click();
  });
  bool checked = false;
  EXPECT_EQ(TaskMessageDlg(QStringLiteral("Send all orders?"), zoDoubleConfirm, {mrOk, mrCancel}, 0,
                           mrNone, &checked),
            mrOk);
  EXPECT_TRUE(checked);
}

TEST(QtTaskDialogs, TheParentIsTheModalWindowElseTheActiveOneElseTheMain) {
  QWidget main;
  QWidget active;
  TApplication::Instance()->SetMainForm(&main);
  EXPECT_EQ(TQtTaskDialogService::DialogParent(nullptr), &main);
  active.show();
  active.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&active));
  EXPECT_EQ(TQtTaskDialogService::DialogParent(nullptr), &active);
  QDialog modal(&active);
  modal.setWindowModality(Qt::ApplicationModal);
  modal.show();
  EXPECT_EQ(TQtTaskDialogService::DialogParent(nullptr), &modal);
  // A popup parent given by the caller: its window.
  auto* inside = new QWidget(&main);
  // A parent given by the caller wins even while the modal dialog is up.
  EXPECT_EQ(TQtTaskDialogService::DialogParent(inside), &main);
  modal.close();
  TApplication::Instance()->SetMainForm(nullptr);
}

TEST(QtTaskDialogs, OffTheGuiThreadItIsAClearError) {
  QString error;
  std::unique_ptr<QThread> worker(QThread::create([&error] {
    try {
      // The exception is caught within the thread, since one that left the thread function would
      // end the program.
      TaskMessageDlg(QStringLiteral("Reconnect?"), zoConfirmation, {mrYes, mrNo});
    } catch (const EAssertionFailed& e) {
      error = e.Message();
    }
  }));
  worker->start();
  // Waiting for the end of the thread also makes it safe to read error here.
  worker->wait();
  EXPECT_TRUE(error.contains(QStringLiteral("GUI thread"))) << error.toStdString();
  EXPECT_TRUE(error.contains(QStringLiteral("Reconnect?"))) << error.toStdString();
}
