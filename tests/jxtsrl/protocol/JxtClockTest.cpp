// The machine's clock and the connection's clock at logon: the library keeps its own clock in
// step with the server and sets the host clock only when the caller asks for it.
//
// This executable defines settimeofday itself and exports it (see CMakeLists.txt), so the
// library, loaded later, binds to this stand-in: it records the call and never touches the
// real clock.

#include "tests/jxtsrl/protocol/JxtHarness.h"

#include <sys/time.h>

#include <atomic>
#include <cstdlib>
#include <ctime>
#include <sstream>

using namespace jxt_test;

namespace {

std::atomic<int> g_setCalls{0};
std::atomic<int64_t> g_setSeconds{0};

} // namespace

extern "C" int settimeofday(const struct timeval* tv, const struct timezone*) noexcept {
  g_setCalls.fetch_add(1);
  if (tv)
    g_setSeconds.store(tv->tv_sec);
  return 0;
}

namespace {

// True when the library's calls to settimeofday reach the stand-in above; a test that would
// otherwise set the machine's clock is skipped without it.
bool StandInIsBound() {
  return dlsym(RTLD_DEFAULT, "settimeofday") == reinterpret_cast<void*>(&settimeofday);
}

} // namespace

TEST(JxtClock, SystemClockIsSetOnlyOnExplicitRequest) {
  if (!StandInIsBound())
    GTEST_SKIP() << "settimeofday of the test is not what the library binds to";
  tt_test::ExchangeSim sim;
  TempFolder logs;
  JxtApi& api = Api();
  struct Case {
    const char* name;
    bool newMode;
    const char* extra;
    bool sets;
  };
  const Case cases[] = {
      // The old mode keeps its clock in step by default; the host clock stays alone.
      {"old mode, defaults", false, "", false},
      {"old mode, SYNCTIME=1", false, "SYNCTIME=1\r\n", false},
      {"old mode, SYNCSYSTEMCLOCK=0", false, "SYNCSYSTEMCLOCK=0\r\n", false},
      {"old mode, SYNCSYSTEMCLOCK=1", false, "SYNCSYSTEMCLOCK=1\r\n", true},
      {"old mode, SYNCSYSTEMCLOCK=1 SYNCTIME=0", false, "SYNCSYSTEMCLOCK=1\r\nSYNCTIME=0\r\n",
       false},
      {"new mode, defaults", true, "", false},
      {"new mode, SYNCTIME=1", true, "SYNCTIME=1\r\n", false},
      {"new mode, SYNCSYSTEMCLOCK=1", true, "SYNCSYSTEMCLOCK=1\r\n", false},
      {"new mode, SYNCSYSTEMCLOCK=1 SYNCTIME=Y", true, "SYNCSYSTEMCLOCK=1\r\nSYNCTIME=Y\r\n", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    g_setCalls = 0;
    g_setSeconds = 0;
    const std::string params = c.newMode ? NewModeParams(sim, logs.Path(), c.extra)
                                         : OldModeParams(sim, logs.Path(), c.extra);
    char error[256];
    const time_t before = time(nullptr);
    const int32_t idx = api.JxtConnect(params.c_str(), error);
    const time_t after = time(nullptr);
    ASSERT_GE(idx, 1) << error;
    // A later call does not set it either: only the logon carries the clock.
    TJxtMsg* msg = nullptr;
    EXPECT_EQ(api.JxtStructure2(idx, &msg), 0);
    EXPECT_EQ(api.JxtDisconnect(idx), 0);
    EXPECT_EQ(g_setCalls.load(), c.sets ? 1 : 0);
    if (c.sets) {
      // The server's time of the logon reply (the local exchange runs on this clock).
      EXPECT_GE(g_setSeconds.load(), int64_t(before) - 1);
      EXPECT_LE(g_setSeconds.load(), int64_t(after) + 1);
    }
  }
}

TEST(JxtClock, ConnectionClockFollowsTheServersLocalTime) {
  // The logon reply's calendar time is the server's local time: run the exchange and this
  // process three hours east of UTC, so that reading it as UTC (or the server writing UTC)
  // shows as a skew of hours.
  const char* oldTz = std::getenv("TZ");
  const std::string savedTz = oldTz ? oldTz : "";
  setenv("TZ", "XYZ-3", 1);
  tzset();
  {
    tt_test::ExchangeSim sim;
    JxtApi& api = Api();
    for (const bool newMode : {false, true}) {
      SCOPED_TRACE(newMode ? "new mode" : "old mode");
      TempFolder logs;
      const std::string params =
          newMode ? NewModeParams(sim, logs.Path()) : OldModeParams(sim, logs.Path());
      char error[256];
      const int32_t idx = api.JxtConnect(params.c_str(), error);
      ASSERT_GE(idx, 1) << error;
      EXPECT_EQ(api.JxtDisconnect(idx), 0);
      const std::string all = ReadLogs(logs.Path());
      const std::string head = "Synchronizing DLL clock with ULSOBridge, skew=";
      const size_t at = all.find(head);
      ASSERT_NE(at, std::string::npos) << all;
      // The exchange runs on this machine's clock: what is left is the trip time and the
      // milliseconds of the calendar form.
      const long long skew = std::atoll(all.c_str() + at + head.size());
      EXPECT_LT(std::llabs(skew), 2000000) << all.substr(at, 90);
    }
  }
  if (oldTz)
    setenv("TZ", savedTz.c_str(), 1);
  else
    unsetenv("TZ");
  tzset();
}
