// The idle monitor's unit, its wrap at 32 bits and the stamping of input events.

#include "Core/MainForm/IdleMonitor.h"

#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

TEST(IdleMonitor, TicksAreMillisecondsSinceTheOriginTruncated) {
  EXPECT_EQ(TIdleMonitor::ToTicks(TDateTime(0)), 0);
  // Day 0 is 30 December 1899, so this is day 1: 86 400 000 ms plus 1 500.
  EXPECT_EQ(TIdleMonitor::ToTicks(EncodeDateTime(1899, 12, 31, 0, 0, 1, 500)), 86401500);
  // Day 24 855 at 1 234 ms is 2 147 472 001 234 ms: its low 32 bits, read as signed.
  EXPECT_EQ(TIdleMonitor::ToTicks(TDateTime(24855 + 1234.0 / 86400000)),
            int32_t(uint32_t(uint64_t(2147472001234))));
  // The expected value is built from the whole day number and integer milliseconds, so a last
  // millisecond lost in the fraction of the day would show.
  EXPECT_EQ(
      TIdleMonitor::ToTicks(EncodeDateTime(2026, 12, 31, 23, 59, 59, 999)),
      int32_t(uint32_t(uint64_t(int64_t(EncodeDate(2026, 12, 31).Value) * 86400000 + 86399999))));
}

// 2^32 * 1000 ms falls on day 49 710 at 23 296 000 ms; the ticks wrap there.
TEST(IdleMonitor, InactivityAcrossTheWrap) {
  const TDateTime before(49710 + (23296000.0 - 1500) / 86400000);
  const TDateTime after(49710 + (23296000.0 + 1500) / 86400000);
  const int32_t last = TIdleMonitor::ToTicks(before);
  const int32_t current = TIdleMonitor::ToTicks(after);
  // 1 500 ms before the wrap reads as -1500 when signed, and 1 500 ms after it as 1500. The
  // difference is still the true 3 000 ms.
  EXPECT_EQ(uint32_t(last), 0xFFFFFA24U);
  EXPECT_EQ(current, 1500);
  EXPECT_EQ(IdleMilliseconds(current, last), 3000);

  // Current time, last input, expected idle time. The difference is taken modulo 2^32: in the last
  // row -4 294 966 000 plus 4 294 967 296 gives 1296.
  const int32_t table[][3] = {{100, 40, 60},
                              {INT32_MIN + 5, INT32_MAX - 4, 10},
                              {0, -1, 1},
                              {-2147483000, 2147483000, 1296}};
  for (const auto& row : table)
    EXPECT_EQ(IdleMilliseconds(row[0], row[1]), row[2]) << row[0] << " " << row[1];
}

TEST(IdleMonitor, InputEventsStampTheLastInput) {
  QWidget window;
  window.resize(50, 50);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  TIdleMonitor::Install();
  const int32_t installed = TIdleMonitor::LastInputTime();
  // The last input already lies within a second of now, so idle time does not count from some
  // distant origin.
  EXPECT_LE(IdleMilliseconds(TIdleMonitor::CurrentTime(), installed), 1000);

  QTest::qWait(30);
  // Taken just before the key, so a stamp at or after it can only come from this event. The wait
  // keeps it apart from the earlier stamp.
  const int32_t beforeKey = TIdleMonitor::CurrentTime();
  QTest::keyClick(&window, Qt::Key_A);
  EXPECT_GE(IdleMilliseconds(TIdleMonitor::LastInputTime(), beforeKey), 0);
  EXPECT_GE(IdleMilliseconds(TIdleMonitor::LastInputTime(), installed), 30);

  QTest::qWait(30);
  const int32_t beforeMouse = TIdleMonitor::CurrentTime();
  QTest::mouseClick(&window, Qt::LeftButton, {}, QPoint(10, 10));
  EXPECT_GE(IdleMilliseconds(TIdleMonitor::LastInputTime(), beforeMouse), 0);

  // Other events leave it.
  QTest::qWait(30);
  // The wait after update() lets the repaint be processed; a repaint is not user input and must
  // not move the stamp.
  const int32_t stamped = TIdleMonitor::LastInputTime();
  window.update();
  QTest::qWait(10);
  EXPECT_EQ(TIdleMonitor::LastInputTime(), stamped);
}

} // namespace
