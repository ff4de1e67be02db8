#pragma once
// Runs the event loop of the calling thread until a condition holds, for tests whose results
// arrive as posted messages, timers or another thread's work:
//
//   ASSERT_TRUE(tt_test::PumpUntil([&] { return recorder.Done().size() == 2; }));
//   tt_test::PumpFor(300); // then check that nothing further arrived
//
// The deadline only bounds a failing wait; a passing one returns as soon as the condition
// holds, so it is generous for a machine loaded by parallel sanitizer builds.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <functional>

namespace tt_test {

inline constexpr int kPumpMs = 20000;

// Delivers events until `done` holds or `ms` pass; returns `done()`.
inline bool PumpUntil(const std::function<bool()>& done, int ms = kPumpMs) {
  QElapsedTimer timer;
  timer.start();
  while (!done() && timer.elapsed() < ms) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    // Leaves the processor to the threads the condition waits for.
    QThread::msleep(1);
  }
  return done();
}

// Delivers events for `ms`, for checks that something does not happen.
inline void PumpFor(int ms) {
  PumpUntil([] { return false; }, ms);
}

} // namespace tt_test
