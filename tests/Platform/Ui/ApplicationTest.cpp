/*
 * Throws exceptions out of event handlers, queued slots, timers and paints, and checks that each
 * ends as a report while the program goes on. Reports are limited by time for each receiver, so
 * the tests replace the steady clock with a fake one and move it by hand. Most of them also
 * replace the report hook to collect or count reports; the test of the default report leaves the
 * hook alone and captures the log and the dialog instead.
 */
#include "Platform/Ui/Application.h"

#include "Platform/Ui/ExceptionReport.h"
#include "tests/support/FakeUiServices.h"
#include "tests/support/ScriptedTaskDialogs.h"

#include <QEventLoop>
#include <QMouseEvent>
#include <QPainter>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <stdexcept>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace {

// Collects the reports while it lives.
class ReportRecorder {
 public:
  // The hook captures this, so the recorder must stay where it is for as long as the hook is set.
  ReportRecorder() {
    fPrevious = SetExceptionReportHook(
        [this](const TExceptionReport& report) { Reports.push_back(report); });
  }
  ~ReportRecorder() { SetExceptionReportHook(fPrevious); }
  // A copy would restore the previous hook a second time, while the hook in place still pointed at
  // the first object.
  ReportRecorder(const ReportRecorder&) = delete;
  ReportRecorder& operator=(const ReportRecorder&) = delete;

  std::vector<TExceptionReport> Reports;

 private:
  TExceptionReportHook fPrevious;
};

// Throws from its handlers while told to; counts what it painted.
class TFaultyWidget : public QWidget {
 public:
  // Clicks fail from the start but paints do not, so a test can first show the widget normally.
  bool FailClicks = true;
  bool FailPaints = false;
  int Paints = 0;

 protected:
  void mousePressEvent(QMouseEvent*) override {
    if (FailClicks)
      throw EConvertError(QStringLiteral("'abc' is not a valid price"));
  }
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::green);
    if (FailPaints)
      throw std::runtime_error("paint failed");
    // Reached only when the paint did not throw, so failed paints are not counted.
    ++Paints;
  }
};

#if defined(__SANITIZE_ADDRESS__)
using LeaksOfQtFramesIgnored = __lsan::ScopedDisabler;
#else
// Without AddressSanitizer this does nothing. With it, the name stands for LeakSanitizer's scoped
// disabler, which ignores what is allocated while it lives.
struct LeaksOfQtFramesIgnored {};
#endif

void RunEventLoop(int ms) {
  QEventLoop loop;
  QTimer::singleShot(ms, &loop, &QEventLoop::quit);
  loop.exec();
}

// Faults are reported once a second per receiver: a fresh clock second for each case.
void NextSecond(tt_test::TFakeSteadyClock& clock) {
  clock.Advance(1000);
}

} // namespace

TEST(Application, NotifySurvivesThrowsFromHandlersSlotsTimersAndPaints) {
  auto* clock = new tt_test::TFakeSteadyClock;
  const tt_test::ServiceScope<ISteadyClock> scope(SetSteadyClock, clock);
  ReportRecorder recorder;
  TFaultyWidget widget;
  widget.setObjectName(QStringLiteral("faulty"));
  widget.resize(40, 30);
  widget.show();
  // The window must be on screen first, because repaint() does nothing for a hidden widget.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&widget));

  // An event handler. Unwinding leaves what Qt's own frames of the delivery held (the event's
  // copies for propagation): the net keeps the program running, it cannot undo those.
  NextSecond(*clock);
  {
    const LeaksOfQtFramesIgnored ignored;
    QTest::mouseClick(&widget, Qt::LeftButton);
  }
  // A queued slot.
  NextSecond(*clock);
  QObject receiver;
  // The queued connection only posts the call; the throw happens inside processEvents below.
  QMetaObject::invokeMethod(
      &receiver, [] { throw EListError(QStringLiteral("List index out of bounds (7)")); },
      Qt::QueuedConnection);
  QCoreApplication::processEvents();
  // A timer.
  NextSecond(*clock);
  QTimer timer;
  timer.setSingleShot(true);
  // An int has no exception class or message, so it is reported as an unknown exception.
  QObject::connect(&timer, &QTimer::timeout, [] { throw 42; });
  timer.start(1);
  // The timer runs on real time, not on the fake clock; 50 ms leaves ample room for its 1 ms.
  RunEventLoop(50);
  // A paint; the widget paints again afterwards.
  NextSecond(*clock);
  widget.FailPaints = true;
  const int paints = widget.Paints;
  {
    const LeaksOfQtFramesIgnored ignored;
    widget.repaint();
  }
  widget.FailPaints = false;
  // grab() paints the widget once more. The failed repaint added nothing to the count, hence
  // exactly one more than before.
  const QImage image = widget.grab().toImage();
  EXPECT_EQ(widget.Paints, paints + 1);
  EXPECT_EQ(image.pixel(20, 15), qRgb(0, 255, 0));

  // One report for each case, in the order above: click, slot, timer, paint.
  ASSERT_EQ(recorder.Reports.size(), 4u);
  EXPECT_EQ(recorder.Reports[0].ClassName, QStringLiteral("EConvertError"));
  EXPECT_EQ(recorder.Reports[0].Message, QStringLiteral("'abc' is not a valid price"));
  EXPECT_TRUE(recorder.Reports[0].Where.contains(QStringLiteral("\"faulty\"")));
  EXPECT_TRUE(recorder.Reports[0].Where.contains(QStringLiteral("MouseButtonPress")));
  EXPECT_EQ(recorder.Reports[1].ClassName, QStringLiteral("EListError"));
  EXPECT_EQ(recorder.Reports[2].ClassName, QStringLiteral("unknown exception"));
  EXPECT_EQ(recorder.Reports[3].ClassName, QStringLiteral("std::runtime_error"));
  EXPECT_EQ(recorder.Reports[3].Message, QStringLiteral("paint failed"));
  EXPECT_TRUE(recorder.Reports[3].Where.contains(QStringLiteral("Paint")));
}

TEST(Application, AReceiversFaultIsReportedOnceASecondAtMost) {
  auto* clock = new tt_test::TFakeSteadyClock;
  const tt_test::ServiceScope<ISteadyClock> scope(SetSteadyClock, clock);
  ReportRecorder recorder;
  TFaultyWidget first;
  TFaultyWidget second;
  const LeaksOfQtFramesIgnored ignored;
  // The clicks fall at 0, 300, 600, 900 and 1200 ms. Those at 300 to 900 are within a second of
  // the first report and are dropped, separately for each widget.
  for (int i = 0; i < 5; ++i) {
    QTest::mouseClick(&first, Qt::LeftButton);
    QTest::mouseClick(&second, Qt::LeftButton);
    clock->Advance(300);
  }
  // At 0 and 1200 ms for each of the two.
  EXPECT_EQ(recorder.Reports.size(), 4u);
  // The loop left the clock at 1500 ms, so this click comes at 2500 ms, 1300 ms after the last
  // report for the first widget.
  clock->Advance(1000);
  QTest::mouseClick(&first, Qt::LeftButton);
  EXPECT_EQ(recorder.Reports.size(), 5u);
}

TEST(Application, TheDefaultReportLogsWithheldValuesAndShowsAnErrorDialog) {
  auto* clock = new tt_test::TFakeSteadyClock;
  const tt_test::ServiceScope<ISteadyClock> scope(SetSteadyClock, clock);
  // Qt takes a plain function pointer as message handler, so the lambda cannot capture and the
  // text has to be static. It outlives the test, hence the clear().
  static QString log;
  log.clear();
  const QtMessageHandler previous = qInstallMessageHandler(
      [](QtMsgType, const QMessageLogContext&, const QString& message) { log += message + '\n'; });
  tt_test::ScriptedTaskDialogs dialogs;
  dialogs.Answer(mrOk, QStringLiteral("Password=s3cret"));
  QObject receiver;
  // The receiver's name can get into the log as well, so it carries a value that must be withheld
  // too.
  receiver.setObjectName(QStringLiteral("Login=trader7"));
  QMetaObject::invokeMethod(
      &receiver,
      [] { throw EConvertError(QStringLiteral("Cannot connect with\nPassword=s3cret")); },
      Qt::QueuedConnection);
  QCoreApplication::processEvents();
  // The former handler is back before the checks, so their own output is not collected.
  qInstallMessageHandler(previous);

  // The dialog shows the whole message; the log withholds the values.
  ASSERT_EQ(dialogs.Questions().size(), 1u);
  EXPECT_EQ(dialogs.Questions()[0].Kind, zoError);
  EXPECT_EQ(dialogs.Questions()[0].Buttons, std::vector<int32_t>{mrOk});
  EXPECT_TRUE(log.contains(QStringLiteral("EConvertError"))) << log.toStdString();
  EXPECT_TRUE(log.contains(QStringLiteral("Cannot connect with"))) << log.toStdString();
  EXPECT_FALSE(log.contains(QStringLiteral("s3cret"))) << log.toStdString();
  EXPECT_FALSE(log.contains(QStringLiteral("trader7"))) << log.toStdString();
}

TEST(Application, AFaultDuringAReportIsOnlyLogged) {
  auto* clock = new tt_test::TFakeSteadyClock;
  const tt_test::ServiceScope<ISteadyClock> scope(SetSteadyClock, clock);
  int reports = 0;
  // A receiver of its own, so that the once-a-second limit for outer cannot be what keeps the
  // nested fault from the hook.
  QObject inner;
  const TExceptionReportHook previous = SetExceptionReportHook([&](const TExceptionReport&) {
    ++reports;
    // The hook's own dialog would spin an event loop in which more faults come up.
    QMetaObject::invokeMethod(
        &inner, [] { throw EListError(QStringLiteral("nested")); }, Qt::QueuedConnection);
    QCoreApplication::processEvents();
  });
  QObject outer;
  QMetaObject::invokeMethod(
      &outer, [] { throw EListError(QStringLiteral("outer")); }, Qt::QueuedConnection);
  QCoreApplication::processEvents();
  SetExceptionReportHook(previous);
  // A second call of the hook would mean that the nested fault had been reported from within the
  // first report.
  EXPECT_EQ(reports, 1);
}
