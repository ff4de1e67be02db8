#include "Core/MainForm/zoBaseMainFormPolicy.h"

#include "Platform/Rtl/Exception.h"

#include <gtest/gtest.h>

namespace {

class HandClock : public ISteadyClock {
 public:
  int64_t NowMs() const override { return fNow; }
  void Advance(int64_t ms) { fNow += ms; }
  int64_t fNow = 0;
};

TJobFacts Job(TTarvoJobType type, bool success, int32_t code, bool silent = false,
              bool fromTrading = true, const char* transaction = "", bool hasView = false) {
  TJobFacts job;
  job.Type = type;
  job.Success = success;
  job.ErrorCode = code;
  job.Silent = silent;
  job.FromTrading = fromTrading;
  job.Transaction = QString::fromLatin1(transaction);
  job.HasView = hasView;
  return job;
}

TEST(SheetImages, PaddedOnlyWhenTheWindowHasIconsOfItsOwn) {
  struct Case {
    int standard, own;
    int count, total;
    // choice -> icon pairs, and icon -> choice pairs
    std::vector<std::pair<int, int>> toIcon;
    std::vector<std::pair<int, int>> toIndex;
  };
  const Case cases[] = {
      // 30 module images and 5 own icons: padded to 100, own icons at 100..104.
      {30,
       5,
       35,
       105,
       {{0, 0}, {29, 29}, {30, 100}, {34, 104}},
       {{29, 29}, {30, -2}, {99, -2}, {100, 30}, {104, 34}}},
      // No own icons: one to one over the module's images (no padding, no 2n-100 count).
      {30, 0, 30, 30, {{0, 0}, {29, 29}}, {{0, 0}, {29, 29}}},
      {100, 0, 100, 100, {{99, 99}}, {{99, 99}}},
      {100, 3, 103, 103, {{99, 99}, {100, 100}}, {{100, 100}, {102, 102}}},
      {0, 0, 0, 0, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.standard << "+" << c.own);
    const TSheetImageMap map(c.standard, c.own);
    EXPECT_EQ(map.PageImagesCount(), c.count);
    EXPECT_EQ(map.TotalImages(), c.total);
    for (const auto& [index, icon] : c.toIcon)
      EXPECT_EQ(map.IndexToIcon(index), icon) << index;
    for (const auto& [icon, index] : c.toIndex)
      EXPECT_EQ(map.IconToIndex(icon), index) << icon;
    // Every choice maps to an icon inside the list and back.
    for (int index = 0; index < map.PageImagesCount(); ++index) {
      EXPECT_LT(map.IndexToIcon(index), map.TotalImages());
      EXPECT_EQ(map.IconToIndex(map.IndexToIcon(index)), index);
    }
  }
}

TEST(SheetImages, MoreThanHundredModuleImagesAssert) {
  EXPECT_THROW(TSheetImageMap(101, 0), EAssertionFailed);
  EXPECT_THROW(TSheetImageMap(101, 4), EAssertionFailed);
}

TEST(JobMonitor, FailedJobReactions) {
  struct Case {
    const char* what;
    TJobFacts job;
    TJobWindowState state;
    TJobFailureReaction expected;
  };
  const TJobWindowState starting{};
  TJobWindowState online{};
  online.Initialized = true;
  TJobWindowState quitting = online;
  quitting.QuitPending = true;
  TJobWindowState aborting = online;
  aborting.AbnormalTermination = true;
  TJobWindowState offline{};
  offline.Offline = true;
  const Case cases[] = {
      {"connect -5 reopens logon",
       Job(tjtConnect, false, -5),
       starting,
       {false, true, true, false, true, true}},
      {"connect -34 no logon",
       Job(tjtConnect, false, -34),
       starting,
       {false, true, true, false, true, false}},
      {"connect -16 no logon",
       Job(tjtConnect, false, -16),
       starting,
       {false, true, true, false, true, false}},
      {"-101 quits silently",
       Job(tjtLoadTable, false, -101),
       online,
       {true, false, false, false, false, false}},
      {"-100 not shown", Job(tjtLoadTable, false, -100), online, {}},
      {"heartbeat in start-up",
       Job(tjtExecute, false, -3, false, true, "USER_HEARTBEAT"),
       starting,
       {false, false, true, false, true, false}},
      {"language in start-up",
       Job(tjtExecute, false, -3, false, true, "CHANGE_LANGUAGE"),
       starting,
       {false, false, true, false, true, false}},
      {"other transaction in start-up",
       Job(tjtExecute, false, -3, false, true, "ORDER"),
       starting,
       {false, true, true, false, true, false}},
      {"clearing job in start-up",
       Job(tjtLoadTable, false, -3, false, false),
       starting,
       {false, false, true, false, true, false}},
      {"offline start-up",
       Job(tjtLoadTable, false, -3),
       offline,
       {false, false, true, false, true, false}},
      {"view load fails views",
       Job(tjtLoadTable, false, -3, false, true, "", true),
       online,
       {false, false, true, true, true, false}},
      {"silent shows nothing",
       Job(tjtLoadTable, false, -3, true),
       online,
       {false, false, true, false, false, false}},
      {"abnormal termination", Job(tjtLoadTable, false, -3), aborting, {}},
      {"quit pending", Job(tjtConnect, false, -5), quitting, {}},
      {"success", Job(tjtConnect, true, 0), starting, {}},
  };
  HandClock clock;
  const TJobMonitorPolicy policy(clock);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const TJobFailureReaction got = policy.Failed(c.job, c.state);
    EXPECT_EQ(got.SetQuitPending, c.expected.SetQuitPending);
    EXPECT_EQ(got.Disconnect, c.expected.Disconnect);
    EXPECT_EQ(got.Report, c.expected.Report);
    EXPECT_EQ(got.FailViews, c.expected.FailViews);
    EXPECT_EQ(got.ShowDialog, c.expected.ShowDialog);
    EXPECT_EQ(got.PostRelogon, c.expected.PostRelogon);
  }
}

TEST(JobMonitor, RefreshErrorsAtMostOnceAMinute) {
  HandClock clock;
  // Far beyond the 32-bit millisecond wrap (49.7 days).
  clock.fNow = int64_t(1) << 33;
  TJobMonitorPolicy policy(clock);
  TJobWindowState online{};
  online.Initialized = true;
  const TJobFacts refresh = Job(tjtRefresh, false, -3);
  const auto show = [&] {
    if (!policy.Failed(refresh, online).ShowDialog)
      return false;
    policy.BeginReport(refresh);
    EXPECT_TRUE(policy.DisplayingRefreshError());
    // While one is on the screen, a second one is not shown.
    EXPECT_FALSE(policy.Failed(refresh, online).Report);
    policy.EndReport(refresh);
    return true;
  };
  EXPECT_TRUE(show());
  clock.Advance(30000);
  EXPECT_FALSE(show());
  clock.Advance(40000);
  EXPECT_TRUE(show());
  clock.Advance(60000);
  EXPECT_FALSE(show()) << "exactly 60 s is not more than 60 s";
  clock.Advance(1);
  EXPECT_TRUE(show());
  // Other errors are never held back.
  EXPECT_TRUE(policy.Failed(Job(tjtLoadTable, false, -3), online).ShowDialog);
  // 49.7 days and ten seconds later: a 32-bit tick difference would read ten seconds.
  clock.Advance((int64_t(1) << 32) + 10000);
  EXPECT_TRUE(show());
  // A new logon forgets the last refresh error.
  policy.ResetRefreshErrors();
  EXPECT_TRUE(show());
}

TEST(ClearingSignal, KeptWithinTenMinutesThenRaisedAgain) {
  HandClock clock;
  clock.fNow = int64_t(5) << 32;
  TClearingSignalWindow window(clock);
  EXPECT_FALSE(window.Expired()) << "no signal yet";
  window.Appended();
  clock.Advance(300000);
  EXPECT_FALSE(window.Expired());
  clock.Advance(300000);
  EXPECT_FALSE(window.Expired());
  clock.Advance(1);
  EXPECT_TRUE(window.Expired());
  EXPECT_FALSE(window.Expired()) << "the window starts again";
  // 49.7 days and a minute later: a 32-bit tick difference would read one minute.
  clock.Advance((int64_t(1) << 32) + 60000);
  EXPECT_TRUE(window.Expired());
}

TEST(QuitSequence, ClosesOnceDisconnectedInEitherOrder) {
  // Failed connect job first (facade still disconnecting), then the state change.
  TQuitSequence quit;
  EXPECT_FALSE(quit.StateChanged(mcsDisconnected)) << "no quit asked";
  quit.Request();
  EXPECT_FALSE(quit.JobDone(mcsDisconnecting));
  EXPECT_TRUE(quit.StateChanged(mcsDisconnected));
  // State change first (while the job is still out), then the job.
  TQuitSequence other;
  other.Request();
  EXPECT_FALSE(other.StateChanged(mcsConnecting));
  EXPECT_TRUE(other.JobDone(mcsDisconnected));
}

TEST(SessionOpenGate, SecondCallOpensWhicheverComesFirst) {
  TSessionOpenGate gate;
  EXPECT_FALSE(gate.Arrive());
  EXPECT_TRUE(gate.FirstArrived());
  EXPECT_TRUE(gate.Arrive());
  EXPECT_FALSE(gate.Arrive()) << "opens once";
  gate.Reset();
  EXPECT_FALSE(gate.FirstArrived());
  EXPECT_FALSE(gate.Arrive());
  EXPECT_TRUE(gate.Arrive());
}

} // namespace
