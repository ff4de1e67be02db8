// Calls on the same connections from several threads at once, against the local exchange:
// connect, disconnect, status, statistics and calls refused as busy. The threads tell each
// other what they did only through relaxed atomics, which order nothing, so under
// ThreadSanitizer (the TT_TSAN build) every touch of a connection that the library's own
// handle table and call locks do not order before its freeing is reported.

#include "tests/jxtsrl/protocol/JxtHarness.h"

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

using namespace jxt_test;

namespace {

constexpr auto kRelaxed = std::memory_order_relaxed;

// Results outside the expected ones, gathered from every thread. The mutex is taken only
// for an unexpected result, so it adds no ordering to a run that goes right.
class TOddResults {
 public:
  void Check(const std::string& call, int32_t handle, int32_t result,
             std::initializer_list<int32_t> allowed) {
    for (int32_t ok : allowed)
      if (result == ok)
        return;
    std::lock_guard lock(fGuard);
    fLines.push_back(call + "(" + std::to_string(handle) + ") = " + std::to_string(result));
  }
  std::vector<std::string> Lines() {
    std::lock_guard lock(fGuard);
    return fLines;
  }

 private:
  std::mutex fGuard;
  std::vector<std::string> fLines;
};

class JxtConcurrency : public ::testing::Test {
 protected:
  // Errors-only logs: the connect still writes its result line after taking the handle.
  // Threads that connect at the same time log under prefixes of their own.
  std::string Params(const std::string& logPrefix = "") {
    return WithLogging(NewModeParams(fSim, fLogs.Path(), "LogPrefix=" + logPrefix + "\r\n"), "1");
  }

  int32_t Connect() {
    char error[256];
    const int32_t idx = fApi.JxtConnect(Params().c_str(), error);
    EXPECT_GT(idx, 0) << error;
    return idx;
  }

  // The handle the next connection gets: the slot of a disconnected one is reused.
  int32_t NextHandle() {
    const int32_t idx = Connect();
    EXPECT_EQ(fApi.JxtDisconnect(idx), 0);
    return idx;
  }

  static void Pause(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

  tt_test::ExchangeSim fSim;
  TempFolder fLogs;
  JxtApi& fApi = Api();
};

} // namespace

TEST_F(JxtConcurrency, ConnectDisconnectStatusAndStatisticsFromSeveralThreads) {
  constexpr int kConnectors = 3, kCycles = 6, kSweepers = 2;
  const int32_t first = NextHandle();
  std::atomic<bool> stop{false};
  std::atomic<int> connects{0}, sweptAway{0}, refused{0};
  TOddResults odd;
  auto connector = [&](int number) {
    const std::string params = Params("c" + std::to_string(number) + "_");
    for (int cycle = 0; cycle < kCycles; ++cycle) {
      char error[256];
      const int32_t idx = fApi.JxtConnect(params.c_str(), error);
      odd.Check(std::string("JxtConnect: ") + error, idx, idx > 0 ? 1 : idx, {1});
      if (idx <= 0)
        continue;
      connects.fetch_add(1, kRelaxed);
      Pause(2); // the sweepers may take the connection meanwhile
      odd.Check("JxtConnectionStatus", idx, fApi.JxtConnectionStatus(idx), {0, -4});
      char text[256];
      odd.Check("JxtExecTrans", idx, fApi.JxtExecTrans(idx, "NO_SUCH", "", text), {-18, -33, -4});
      int32_t rc;
      while ((rc = fApi.JxtDisconnect(idx)) == -33)
        std::this_thread::yield();
      odd.Check("JxtDisconnect", idx, rc, {0, -4});
    }
  };
  auto sweeper = [&] {
    while (!stop.load(kRelaxed)) {
      for (int32_t idx = first; idx < first + kConnectors + 1; ++idx) {
        odd.Check("JxtConnectionStatus", idx, fApi.JxtConnectionStatus(idx), {0, -4});
        TJxtConnStats stats{};
        stats.Size = sizeof stats;
        odd.Check("JxtConnectionStats", idx, fApi.JxtConnectionStats(idx, &stats), {0, -4});
        char text[256];
        const int32_t exec = fApi.JxtExecTrans(idx, "NO_SUCH", "", text);
        odd.Check("JxtExecTrans", idx, exec, {-18, -33, -4});
        if (exec == -33) {
          refused.fetch_add(1, kRelaxed);
          odd.Check("JxtExecTrans text", idx,
                    std::string(text) == "Another JXT*() function call is in progress" ? 0 : 1,
                    {0});
        }
        const int32_t rc = fApi.JxtDisconnect(idx);
        odd.Check("JxtDisconnect", idx, rc, {0, -33, -4});
        if (rc == 0)
          sweptAway.fetch_add(1, kRelaxed);
      }
      std::this_thread::yield();
    }
  };
  std::vector<std::thread> connectors, sweepers;
  for (int i = 0; i < kSweepers; ++i)
    sweepers.emplace_back(sweeper);
  for (int i = 0; i < kConnectors; ++i)
    connectors.emplace_back(connector, i);
  for (std::thread& t : connectors)
    t.join();
  stop.store(true, kRelaxed);
  for (std::thread& t : sweepers)
    t.join();
  EXPECT_EQ(odd.Lines(), std::vector<std::string>());
  EXPECT_EQ(connects.load(), kConnectors * kCycles);
  EXPECT_GT(sweptAway.load(), 0) << "no connection was disconnected by another thread";
  for (int32_t idx = first; idx < first + kConnectors + 1; ++idx)
    EXPECT_EQ(fApi.JxtConnectionStatus(idx), -4) << idx;
}

// A disconnect from another thread that finds the handle while its connect is still
// reporting on the connection waits for that connect: the connect holds the connection until
// it returns.
TEST_F(JxtConcurrency, DisconnectOfAFreshHandleCannotOvertakeItsConnect) {
  const int32_t handle = NextHandle();
  std::atomic<bool> stop{false};
  std::atomic<int> taken{0};
  std::thread taker([&] {
    while (!stop.load(kRelaxed)) {
      const int32_t rc = fApi.JxtDisconnect(handle);
      if (rc == 0)
        taken.fetch_add(1, kRelaxed);
      else if (rc != -4 && rc != -33)
        ADD_FAILURE() << "JxtDisconnect: " << rc;
      std::this_thread::yield();
    }
  });
  constexpr int kConnects = 4;
  for (int i = 0; i < kConnects; ++i) {
    // With a reply record the connect also fills the connection's result holder.
    TJxtExecTransResult logon{};
    EXPECT_EQ(fApi.JxtConnectEx(Params().c_str(), &logon), handle);
    // No call until the other thread has freed the connection: only the library's own
    // ordering stands between the connect's last touch of it and the disconnect.
    while (taken.load(kRelaxed) <= i)
      Pause(1);
  }
  stop.store(true, kRelaxed);
  taker.join();
  EXPECT_EQ(taken.load(), kConnects);
}

// A call refused as busy keeps nothing of the connection: the connection may be freed
// right after the refusal, by a thread that never heard of it.
TEST_F(JxtConcurrency, RefusedCallLeavesNothingToFree) {
  const int32_t idx = Connect();
  TJxtMsg* msg = nullptr;
  const int32_t orders = fApi.JxtOpenTable(idx, "ORDERS", "", 1, &msg);
  ASSERT_GE(orders, 0);
  ASSERT_EQ(fApi.JxtAddTable(idx, orders, 1), 0);
  fSim.Fault("6 1 delay 300");
  std::thread refresher([&] {
    TJxtMsg* reply = nullptr;
    int32_t rc;
    while ((rc = fApi.JxtRefresh(idx, &reply)) == -33)
      std::this_thread::yield();
    EXPECT_EQ(rc, 0);
  });
  std::atomic<bool> refusedSeen{false}, finish{false};
  std::thread caller([&] {
    TJxtExecTransResult reply{};
    while (fApi.JxtExecTransEx(idx, "NO_SUCH", "", 0, &reply) != -33)
      Pause(1);
    EXPECT_EQ(reply.ReplyCount, 1u);
    refusedSeen.store(true, kRelaxed);
    // From here on this thread neither calls the library nor synchronises with anyone.
    while (!finish.load(kRelaxed))
      Pause(1);
  });
  while (!refusedSeen.load(kRelaxed))
    Pause(1);
  refresher.join();
  EXPECT_EQ(fApi.JxtDisconnect(idx), 0);
  finish.store(true, kRelaxed);
  caller.join();
}
