// The session clock on hand-driven clocks: when it synchronises, how it steps toward the
// server, the trading dates, the gateway-slowdown watch, and the computer's clock, which is
// set only with "SyncKQTime" on. Then the connection statistics.

#include "Core/Session/zoJxtClock.h"

#include "Core/Session/zoJxtTableCache.h"

#include "Base/zoPostMessage.h"
#include "tests/support/JxtWorkerFixture.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace core_test;

namespace {

const auto* const kQt = ::testing::AddGlobalTestEnvironment(new TQtEnvironment);

constexpr double kMicrosPerDay = 86400e6;

class TFakeComputerClock : public IComputerClock {
 public:
  TDateTime now = EncodeDateTime(2026, 12, 31, 10, 0, 0, 0);
  int failWith = 0;
  std::vector<TDateTime> set;
  TDateTime Now() const override { return now; }
  int SetLocalTime(TDateTime value) override {
    if (failWith != 0)
      return failWith;
    set.push_back(value);
    return 0;
  }
};

class TMessages : public IPostMessageListener {
 public:
  std::vector<std::pair<uint32_t, uintptr_t>> got;
  void HandleMessage(TMessage& message) override { got.emplace_back(message.Msg, message.WParam); }
};

struct ClockTest : ::testing::Test {
  int64_t micros = 1'000'000'000; // precise ticks
  uint32_t millis = 5000;         // synchronisation ticks
  TJxtSystemDateTime clock{[this] {
                             timeval t{};
                             t.tv_sec = micros / 1000000;
                             t.tv_usec = micros % 1000000;
                             return t;
                           },
                           [this] { return millis; }};
  TFakeComputerClock* computer = nullptr;
  std::unique_ptr<IComputerClock> previous;

  void SetUp() override {
    auto fake = std::make_unique<TFakeComputerClock>();
    computer = fake.get();
    previous = SetComputerClock(std::move(fake));
  }
  void TearDown() override { SetComputerClock(std::move(previous)); }

  // Lets both clocks run by `ms`.
  void Advance(int64_t ms) {
    micros += ms * 1000;
    millis += uint32_t(ms);
  }
  static TSysTimeRow Row(int h, int m, int s, std::optional<int64_t> us) {
    TSysTimeRow row;
    row.Date = EncodeDate(2026, 12, 31);
    row.Time = EncodeTime(h, m, s, 0);
    row.Micros = us;
    return row;
  }
  // The clock's time in microseconds of the day.
  int64_t ClockMicrosOfDay() const {
    const double value = clock.SystemDateTime().Value;
    return std::llround((value - std::floor(value)) * kMicrosPerDay);
  }
  static int64_t MicrosOfDay(int h, int m, int s) {
    return ((int64_t(h) * 60 + m) * 60 + s) * 1'000'000;
  }
  uint32_t Update(const TSysTimeRow& row, bool sync = false, IPostMessageListener* to = nullptr) {
    return clock.Update(row, 1, to, true, true, sync);
  }
};

} // namespace

TEST_F(ClockTest, SynchronisesAtMostOnceIn59001Milliseconds) {
  EXPECT_FALSE(clock.HasTime());
  EXPECT_EQ(clock.SystemDateTime().Value, 0);
  Update(Row(10, 0, 0, 0));
  EXPECT_EQ(ClockMicrosOfDay(), MicrosOfDay(10, 0, 0));
  // 58 s later the server says the clock is 5 s slow: too early to look.
  Advance(58000);
  Update(Row(10, 1, 3, 0));
  EXPECT_EQ(ClockMicrosOfDay(), MicrosOfDay(10, 0, 58));
  // At 59.001 s from the first synchronisation it looks again, and steps.
  Advance(1001);
  Update(Row(10, 1, 5, 1000));
  EXPECT_EQ(ClockMicrosOfDay(), MicrosOfDay(10, 1, 5) + 1000);
}

// Ahead by 2 s: set at once; by 0.5 s: moved half way; by 0.05 s: within the tolerance.
// Without microseconds the server's second counts from its middle, with a wider tolerance.
TEST_F(ClockTest, StepsTowardTheServerTime) {
  struct Case {
    const char* what;
    int64_t aheadMicros;
    bool withMicros;
    int64_t expectedMove;
  };
  const Case cases[] = {
      {"2 s ahead", 2'000'000, true, 2'000'000},
      {"0.5 s ahead", 500'000, true, 250'000},
      {"0.05 s ahead", 50'000, true, 0},
      {"0.8 s behind", -800'000, true, -400'000},
      {"0.5 s ahead without microseconds", 0, false, 0},
      {"1.2 s ahead without microseconds", 700'000, false, 1'200'000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TJxtSystemDateTime fresh(
        [this] {
          timeval t{};
          t.tv_sec = micros / 1000000;
          t.tv_usec = micros % 1000000;
          return t;
        },
        [this] { return millis; });
    fresh.Update(Row(10, 0, 0, 0), 1, nullptr, false, false, false);
    Advance(60000);
    const double before = fresh.SystemDateTime().Value;
    TSysTimeRow row = Row(10, 1, 0, c.withMicros ? std::optional<int64_t>(0) : std::nullopt);
    // The row's time is the clock's plus the lead (the micro part carries it).
    if (c.withMicros) {
      row.Micros = c.aheadMicros;
    } else {
      row.Time = TDateTime(row.Time.Value + double(c.aheadMicros) / kMicrosPerDay);
    }
    fresh.Update(row, 1, nullptr, false, false, false);
    const int64_t moved = std::llround((fresh.SystemDateTime().Value - before) * kMicrosPerDay);
    EXPECT_NEAR(double(moved), double(c.expectedMove), 2.0);
  }
}

TEST_F(ClockTest, TradingDatesFollowTheRowOrTheClock) {
  TSysTimeRow row = Row(23, 0, 0, 0);
  row.RateDate = EncodeDate(2026, 12, 30);
  EXPECT_EQ(Update(row), 1000u); // the clock's date is after the rate date: refresh every second
  EXPECT_EQ(clock.TomorrowDate(), EncodeDate(2027, 1, 1));
  EXPECT_EQ(clock.TradeSessionDate(), EncodeDate(2026, 12, 31));
  row.RateDate = EncodeDate(2026, 12, 31);
  row.TomorrowDate = EncodeDate(2027, 1, 4);
  row.TradeSessionDate = EncodeDate(2027, 1, 4);
  EXPECT_EQ(Update(row), 5000u);
  EXPECT_EQ(clock.TomorrowDate(), EncodeDate(2027, 1, 4));
  EXPECT_EQ(clock.TradeSessionDate(), EncodeDate(2027, 1, 4));
  clock.ResetDates();
  EXPECT_FALSE(clock.HasTime());
  EXPECT_EQ(clock.RateDate().Value, 0);
}

// The computer's clock is never set while "SyncKQTime" is off, nor for a server more than 15
// hours away; a failure turns the option off and posts 2028 with the error.
TEST_F(ClockTest, SetsTheComputersClockOnlyWhenAskedTo) {
  TMessages messages;
  Update(Row(10, 0, 0, 0), false, &messages);
  EXPECT_TRUE(computer->set.empty());

  Advance(60000);
  Update(Row(10, 1, 0, 0), true, &messages);
  ASSERT_EQ(computer->set.size(), 1u);
  EXPECT_NEAR(computer->set[0].Value, EncodeDateTime(2026, 12, 31, 10, 1, 0, 0).Value, 1e-9);

  // Not for the clearing engine, nor for a session on a store of its own.
  Advance(60000);
  clock.Update(Row(10, 2, 0, 0), 1, &messages, false, true, true);
  Advance(60000);
  clock.Update(Row(10, 3, 0, 0), 1, &messages, true, false, true);
  EXPECT_EQ(computer->set.size(), 1u);

  computer->now = EncodeDateTime(2026, 12, 30, 18, 0, 0, 0); // 16 hours behind
  Advance(60000);
  Update(Row(10, 4, 0, 0), true, &messages);
  EXPECT_EQ(computer->set.size(), 1u);

  computer->now = EncodeDateTime(2026, 12, 31, 10, 0, 0, 0);
  computer->failWith = 1; // EPERM
  bool turnedOff = false;
  clock.OnSyncTimeOff = [&] { turnedOff = true; };
  Advance(60000);
  Update(Row(10, 5, 0, 0), true, &messages);
  EXPECT_TRUE(turnedOff);
  ASSERT_TRUE(PumpUntil([&] { return !messages.got.empty(); }));
  EXPECT_EQ(messages.got.front(), (std::pair<uint32_t, uintptr_t>{kMsgTimeSyncFailed, 1}));
}

TEST_F(ClockTest, WatchesTheGatewayLaggingBehindTheEngine) {
  clock.SetCanGWSlowdown(true);
  clock.SetCheckGWSlowdown(true);
  int problems = 0;
  clock.OnProblems = [&] { ++problems; };
  auto row = [](int engine, int gateway) {
    TSysTimeRow r = Row(10, 0, 0, 0);
    r.EngineTime = EncodeTime(10, 0, engine, 0);
    r.GatewayTime = EncodeTime(9, 59, gateway, 0);
    return r;
  };
  Update(row(0, 0));
  Update(row(5, 0)); // the gateway time stays: nothing is decided
  EXPECT_FALSE(clock.GWSlowdown());
  // The gateway moves while the engine moved by less than the limit (15 s even for a refresh
  // interval of 5 s): a lag of 50 s is above the limit.
  clock.Update(row(10, 20), 5, nullptr, true, true, false);
  EXPECT_TRUE(clock.GWSlowdown());
  EXPECT_EQ(clock.GWSlowdownValue(), 50u);
  EXPECT_EQ(problems, 1);
  EXPECT_EQ(clock.GWSlowdownMsg(QStringLiteral("MICEX")).toStdString(),
            "Gateway MICEX slowdown detected (50 sec)");
  // Caught up: 14 s behind.
  clock.Update(row(12, 58), 5, nullptr, true, true, false);
  EXPECT_FALSE(clock.GWSlowdown());
  EXPECT_EQ(problems, 2);
  // Turning the check off (or a model without gateway times) clears it.
  clock.SetGWSlowdown(true);
  clock.SetCanGWSlowdown(false);
  clock.SetCheckGWSlowdown(true);
  EXPECT_FALSE(clock.CheckGWSlowdown());
  EXPECT_FALSE(clock.GWSlowdown());
}

TEST(ClientStatistics, StallsReconnectsAndLargeRefreshesMakeTheStatusText) {
  struct TIndicator : TStatusIndicator {
    std::vector<QString> texts;
    void ShowStatus(const QString& text) override { texts.push_back(text); }
    void Start(const QString& /*text*/, int /*total*/, int /*mode*/) override {}
    void Step() override {}
    void Finish() override {}
  } indicator;
  TJxtClientStatistics stats(&indicator);
  int problems = 0;
  stats.OnProblems = [&] { ++problems; };
  EXPECT_EQ(stats.ConnectionDuration().Value, 0);
  stats.StateChanged(mcsConnected);
  stats.RefreshApplied(false, QStringLiteral("SECURITIES"));
  EXPECT_TRUE(stats.LargeRefresh());
  stats.UpdateLongProcessing(false, QString(), false);
  ASSERT_FALSE(indicator.texts.empty());
  EXPECT_EQ(indicator.texts.back().toStdString(), "Loading table \"SECURITIES\"...");
  stats.UpdateLongProcessing(true, QStringLiteral("Opening table ORDERS..."), true);
  EXPECT_EQ(indicator.texts.back().toStdString(), "Opening table ORDERS...");
  stats.UpdateLongProcessing(true, QString(), false);
  EXPECT_EQ(indicator.texts.back().toStdString(), "Execution stalled...");
  const size_t shown = indicator.texts.size();
  stats.UpdateLongProcessing(true, QString(), false); // unchanged: not shown again
  EXPECT_EQ(indicator.texts.size(), shown);
  stats.SetStalled(true);
  stats.SetStalled(true);
  EXPECT_EQ(problems, 1);
  stats.UpdateLongProcessing(false, QString(), false); // while stalled nothing changes
  EXPECT_EQ(indicator.texts.size(), shown);
  EXPECT_EQ(stats.RefreshCount(), 1);
  stats.StateChanged(mcsDisconnected);
  EXPECT_FALSE(stats.Stalled());
  EXPECT_FALSE(stats.LargeRefresh());
  EXPECT_EQ(stats.RefreshCount(), 0);
  const double duration = stats.ConnectionDuration().Value;
  EXPECT_GE(duration, 0);
  EXPECT_LT(duration, 60.0 / 86400);
  QThread::msleep(5);
  EXPECT_EQ(stats.ConnectionDuration().Value, duration); // the last session's length
}
