/*
 * Exercises a microsecond clock that maps a tick count to wall time through a small set of
 * mappings, along with helpers for arithmetic, byte order, text and calendar dates. Apart from the
 * check against the system clock, the clock tests drive a tick source that moves only when told
 * to, so glides and jumps come out as predictable numbers. The synchronisation tests age the
 * clock, build a server time relative to its current reading, synchronise, then read the result.
 * Two tests replace mappings while a second thread reads them.
 */
#include "Libs/PreciseTime.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace {

timeval Tv(int64_t sec, int64_t usec = 0) {
  timeval t{};
  t.tv_sec = sec;
  t.tv_usec = usec;
  return t;
}

// Flattens a time to one count so that whole values compare at once: 10 s and 999'999 us give
// 10'999'999. The cast comes before the multiplication to keep it in 64 bits.
int64_t Us(const timeval& t) {
  return int64_t(t.tv_sec) * 1000000 + t.tv_usec;
}

// A clock over a tick count the test moves by hand.
struct ManualClock {
  // Declared before the clock, whose tick function reads it, so it is initialised first and
  // destroyed last.
  std::atomic<int64_t> ticks{int64_t(1'800'000'000) * 1000000};
  TPreciseClock clock{[this] {
                        const int64_t t = ticks.load();
                        return Tv(t / 1000000, t % 1000000);
                      },
                      Tv(1'800'000'000)};
  void Advance(int64_t us) { ticks += us; }
  // A server time `us` away from the clock's present reading, negative for behind. Call it after
  // Advance, since it depends on the current ticks.
  timeval Ahead(int64_t us) {
    timeval t = clock.Now();
    IncrementTime(t, us);
    return t;
  }
};

class PreciseTimeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* tz = std::getenv("TZ");
    // Copied into a string because setenv may invalidate the pointer getenv returned.
    fSavedTz = tz ? tz : "";
    // Tells an unset TZ from an empty one, which fSavedTz alone cannot.
    fHadTz = tz != nullptr;
    setenv("TZ", "UTC", 1);
    tzset();
  }
  void TearDown() override {
    if (fHadTz)
      setenv("TZ", fSavedTz.c_str(), 1);
    else
      unsetenv("TZ");
    tzset();
    // The separator is shared by the process; resetting it here covers a test that changed it and
    // then failed.
    SetPreciseDateSeparator('.');
  }
  std::string fSavedTz;
  bool fHadTz = false;
};

TEST_F(PreciseTimeTest, SynchronizeByOffset) {
  struct Case {
    int64_t offsetUs;
    int64_t ageUs; // how long the clock has run on its mapping
    TPreciseTimeSyncResult expected;
  };
  const Case cases[] = {
      {1000, 10'000'000, tsAlreadySync},
      {-2000, 10'000'000, tsAlreadySync},
      {3000, 10'000'000, tsSynchronized},
      {-3000, 10'000'000, tsSynchronized},
      {3000, 1'000'000, tsChanged}, // the 3 s glide would start before the mapping's base
      {2 * 86'400'000'000LL, 10'000'000, tsChanged},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.offsetUs);
    ManualClock m;
    m.Advance(c.ageUs);
    EXPECT_EQ(m.clock.Synchronize(m.Ahead(c.offsetUs)), c.expected);
  }
}

TEST_F(PreciseTimeTest, GlideReachesServerTimeWithoutRunningBackwards) {
  struct Case {
    int64_t ageUs;
    int64_t offsetUs;
  };
  // The glide takes offset x 1000 ticks, then the clock runs at the rate it measured
  // against the server since the mapping's base (the drift of the machine's clock).
  const Case cases[] = {{10'000'000, 3000}, {60'000'000, -5000}, {600'000'000, 50'000}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.offsetUs);
    ManualClock m;
    m.Advance(c.ageUs);
    const timeval server = m.Ahead(c.offsetUs);
    ASSERT_EQ(m.clock.Synchronize(server), tsSynchronized);
    const TMappingParams p = m.clock.Params();
    ASSERT_EQ(p.MapCount, 3);
    // The glide's length in ticks: an offset of 3000 us takes 3'000'000 ticks, walked below in 50
    // steps of 60'000.
    const int64_t span = std::llabs(c.offsetUs) * 1000;
    int64_t last = Us(m.clock.Now());
    EXPECT_EQ(last, Us(server) - c.offsetUs); // no jump at the start
    for (int64_t moved = 0; moved < span; moved += span / 50) {
      m.Advance(span / 50);
      const int64_t now = Us(m.clock.Now());
      // Holds for the negative offset too: the clock is slowed, never turned back.
      EXPECT_GT(now, last);
      last = now;
    }
    // At the end of the glide the clock stands on server time, corrected for the drift.
    EXPECT_EQ(last, Us(p.Mappings[2].BaseTime));
    // For an offset of 3000 after 10 s this is 3000 x 3'000'000 / 10'000'000 = 900 us, so the
    // clock ends 3'000'900 us past the server time taken at the start.
    const double drift = double(c.offsetUs) * double(span) / double(c.ageUs);
    EXPECT_NEAR(double(last - Us(server)), double(span) + drift, 2.0);
    m.Advance(1'000'000);
    EXPECT_GT(Us(m.clock.Now()), last);
  }
}

TEST_F(PreciseTimeTest, JumpAndRestartDuringGlide) {
  ManualClock m;
  m.Advance(10'000'000);
  const timeval far = m.Ahead(2 * 86'400'000'000LL);
  EXPECT_EQ(m.clock.Synchronize(far), tsChanged);
  EXPECT_EQ(Us(m.clock.Now()), Us(far));

  ManualClock g;
  g.Advance(10'000'000);
  ASSERT_EQ(g.clock.Synchronize(g.Ahead(3000)), tsSynchronized);
  // Only 1 s of the 3 s glide has passed, so the next synchronisation sets the time at once
  // instead of starting another glide.
  g.Advance(1'000'000);
  const timeval again = g.Ahead(3000);
  EXPECT_EQ(g.clock.Synchronize(again), tsChanged);
  EXPECT_EQ(Us(g.clock.Now()), Us(again));
}

TEST_F(PreciseTimeTest, SetupKeepsAtMostThreeMappings) {
  ManualClock m;
  // With the constructor's mapping this makes five in turn; the newest three stay, oldest first,
  // with seconds ending in 002, 003 and 004.
  for (int i = 1; i <= 4; ++i) {
    m.Advance(1000);
    m.clock.Setup(Tv(2'000'000'000 + i));
  }
  const TMappingParams p = m.clock.Params();
  EXPECT_EQ(p.MapCount, 3);
  EXPECT_EQ(p.Mappings[2].BaseTime.tv_sec, 2'000'000'004);
  EXPECT_EQ(p.Mappings[0].BaseTime.tv_sec, 2'000'000'002);
  // Ticks before a later mapping still read through the earlier one.
  EXPECT_EQ(m.clock.TicksToTime(p.Mappings[1].BaseTicks).tv_sec, 2'000'000'003);

  TPreciseClock copy(Tv(0));
  copy.Setup(m.clock);
  EXPECT_EQ(copy.Params().MapCount, 3);
}

TEST_F(PreciseTimeTest, ReadersNeverSeeAHalfWrittenSet) {
  // Each Setup maps the current ticks to a time whose seconds and microseconds agree;
  // a torn read would mix two sets and break the relation.
  ManualClock m;
  // The constructor's mapping keeps the relation as well (1'800'000'000 % 1000 is 0), so the
  // reader may start before the first Setup.
  std::atomic<bool> stop{false};
  std::atomic<int> bad{0};
  std::thread reader([&] {
    while (!stop) {
      const TMappingParams p = m.clock.Params();
      for (int i = 0; i < p.MapCount; ++i)
        if (p.Mappings[i].BaseTime.tv_usec != p.Mappings[i].BaseTime.tv_sec % 1000)
          ++bad;
    }
  });
  for (int i = 0; i < 20000; ++i)
    m.clock.Setup(Tv(2'000'000'000 + i, (2'000'000'000 + i) % 1000));
  // Must precede the join, or the reader would loop forever.
  stop = true;
  reader.join();
  EXPECT_EQ(bad, 0);
}

TEST_F(PreciseTimeTest, NowNeverMixesTwoSets) {
  // The ticks stand still, so Now is the newest mapping's base time; mixing the words of
  // two sets would break the relation between its seconds and microseconds.
  ManualClock m;
  std::atomic<bool> stop{false};
  std::atomic<int> bad{0};
  std::atomic<long> reads{0};
  std::thread reader([&] {
    while (!stop) {
      const timeval now = m.clock.Now();
      if (now.tv_usec != now.tv_sec % 1000)
        ++bad;
      ++reads;
    }
  });
  m.clock.Setup(Tv(2'000'000'000, 0));
  // Goes on past 20000 rounds until the reader has made 1000 reads, so a thread that starts late
  // still overlaps with the writes.
  for (int i = 1; i < 20000 || reads < 1000; ++i)
    m.clock.Setup(Tv(2'000'000'000 + i, (2'000'000'000 + i) % 1000));
  stop = true;
  reader.join();
  EXPECT_EQ(bad, 0);
}

TEST_F(PreciseTimeTest, ArithmeticCarriesAndCompares) {
  timeval t = Tv(10, 999'999);
  IncrementTicks(t, 2);
  EXPECT_EQ(t.tv_sec, 11);
  EXPECT_EQ(t.tv_usec, 1);
  // Borrows from the seconds: 11.000001 less 2 us is 10.999999.
  IncrementTime(t, -2);
  EXPECT_EQ(Us(t), 10'999'999);
  EXPECT_EQ(TimeDifference(Tv(12, 5), Tv(10, 999'999)), 1'000'006);
  EXPECT_EQ(TicksDifference(Tv(1), Tv(2)), -1'000'000);
  EXPECT_TRUE(PreciseTicksLessThan(Tv(1, 5), Tv(1, 6)));
  EXPECT_TRUE(PreciseTimeEqual(Tv(3, 3), Tv(3, 3)));
  EXPECT_EQ(PreciseTimeCompare(Tv(3, 4), Tv(3, 3)), 1);
  EXPECT_EQ(PreciseTimeCompare(Tv(3, 2), Tv(3, 3)), -1);
  EXPECT_EQ(PreciseTimeCompare(Tv(3, 3), Tv(3, 3)), 0);
}

TEST_F(PreciseTimeTest, NetworkOrder) {
  const timeval t = Tv(0x01020304, 0x000A0B0C);
  const uint64_t packed = HtoNPreciseTime(t);
  unsigned char bytes[8];
  // Takes the lowest byte first by shifting, so the check does not depend on the host's byte
  // order. The microseconds fill the low four bytes and the seconds the high four, each most
  // significant byte first.
  for (int i = 0; i < 8; ++i)
    bytes[i] = static_cast<unsigned char>(packed >> (8 * i));
  const unsigned char expected[8] = {0x00, 0x0A, 0x0B, 0x0C, 0x01, 0x02, 0x03, 0x04};
  EXPECT_EQ(0, std::memcmp(bytes, expected, 8));
  EXPECT_EQ(Us(NtoHPreciseTime(packed)), Us(t));
  // Past 2038 the 32-bit field still reads back.
  const timeval late = Tv(int64_t(3'000'000'000), 7);
  // 3'000'000'000 exceeds the signed 32-bit limit of 2'147'483'647 but fits an unsigned field.
  EXPECT_EQ(Us(NtoHPreciseTime(HtoNPreciseTime(late))), Us(late));
}

TEST_F(PreciseTimeTest, TextForms) {
  // The third field is the day of the week, ahead of the day of the month.
  TSystemTime s{2026, 12, 0, 27, 13, 5, 7, 0};
  timeval t{};
  ASSERT_TRUE(SystemTimeToPreciseTime(s, t));
  t.tv_usec = 42;
  struct Case {
    TPreciseDateTimeFormat format;
    const char* text;
  };
  const Case cases[] = {{dtDateTimeMicroseconds, "27.12.26 13:05:07.000042"},
                        {dtDateTime, "27.12.26 13:05:07"},
                        {dtDate, "27.12.26"},
                        {dtTimeMicroseconds, "13:05:07.000042"},
                        {dtTime, "13:05:07"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(PreciseTimeToString(t, c.format), c.text);
    char exact[32];
    const std::size_t len = std::strlen(c.text);
    // The size counts the terminating NUL while the returned length does not: "13:05:07" needs 9
    // bytes and returns 8.
    EXPECT_EQ(PreciseTimeToString(t, exact, len, c.format), 0u); // no room for the NUL
    EXPECT_EQ(PreciseTimeToString(t, exact, len + 1, c.format), len);
    EXPECT_STREQ(exact, c.text);
  }
  SetPreciseDateSeparator('/');
  EXPECT_EQ(PreciseTimeToString(t, dtDate), "27/12/26");
}

TEST_F(PreciseTimeTest, CalendarConversions) {
  TSystemTime s{2040, 2, 0, 29, 23, 59, 58, 123};
  timeval t{};
  ASSERT_TRUE(SystemTimeToPreciseTime(s, t)); // 64-bit seconds: no end in 2038
  EXPECT_EQ(t.tv_usec, 123000);
  TSystemTime back{};
  ASSERT_TRUE(PreciseTimeToSystemTime(t, back));
  EXPECT_EQ(back.wYear, 2040);
  EXPECT_EQ(back.wMonth, 2);
  EXPECT_EQ(back.wDay, 29);
  // The input gave 0 here, so the weekday is worked out from the date and a wrong one on input is
  // no error.
  EXPECT_EQ(back.wDayOfWeek, 3); // a Wednesday
  EXPECT_EQ(back.wMilliseconds, 123);

  // In turn: an hour before the epoch in UTC, 31 April, month 13 and hour 24. They are refused,
  // not rolled over into the next valid date.
  const TSystemTime bad[] = {{1969, 12, 0, 31, 23, 0, 0, 0},
                             {2026, 4, 0, 31, 0, 0, 0, 0},
                             {2026, 13, 0, 1, 0, 0, 0, 0},
                             {2026, 1, 0, 1, 24, 0, 0, 0}};
  for (const TSystemTime& b : bad)
    EXPECT_FALSE(SystemTimeToPreciseTime(b, t)) << b.wYear << "-" << b.wMonth << "-" << b.wDay;
}

TEST_F(PreciseTimeTest, SystemClockFollowsWallTime) {
  TPreciseClock clock;
  const int64_t wall = Us(PreciseGetTime());
  // The two readings are taken at different moments, hence the tolerance of one second.
  EXPECT_NEAR(double(Us(clock.Now()) - wall), 0.0, 1'000'000.0);
  EXPECT_EQ(PreciseGetFrequency(), 1000000);
}

} // namespace
