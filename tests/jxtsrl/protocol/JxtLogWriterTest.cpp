// The library's log writer thread, seen from a process that loads the library by path: it
// runs only while a connection has a log file open.

#include "tests/jxtsrl/protocol/JxtHarness.h"

#include <filesystem>

using namespace jxt_test;

namespace {

// The threads of this process, as the kernel lists them.
int ThreadCount() {
  int count = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/task"))
    ++count;
  return count;
}

} // namespace

TEST(JxtLogWriter, RunsOnlyWhileALogFileIsOpen) {
  tt_test::ExchangeSim sim;
  TempFolder logs;
  JxtApi& api = Api(); // loaded: no log file yet
  const int before = ThreadCount();
  char error[256];

  // No connection log and no statistics file: no writer.
  std::string quietParams = NewModeParams(sim, logs.Path());
  quietParams.replace(quietParams.find("LOGGING=4,2"), 11, "LOGGING=0,0");
  const int32_t quiet = api.JxtConnect(quietParams.c_str(), error);
  ASSERT_GT(quiet, 0) << error;
  EXPECT_EQ(ThreadCount(), before);
  EXPECT_TRUE(std::filesystem::is_empty(logs.Path()));

  // One writer for every open log, however many connections keep one.
  const int32_t first = api.JxtConnect(NewModeParams(sim, logs.Path()).c_str(), error);
  ASSERT_GT(first, 0) << error;
  EXPECT_EQ(ThreadCount(), before + 1);
  const int32_t second =
      api.JxtConnect(NewModeParams(sim, logs.Path(), {}, "MU0002", "demo2").c_str(), error);
  ASSERT_GT(second, 0) << error;
  EXPECT_EQ(ThreadCount(), before + 1);
  EXPECT_EQ(api.JxtDisconnect(first), 0);
  EXPECT_EQ(ThreadCount(), before + 1);

  // The last log closed: the writer has ended, and a later log starts one again.
  EXPECT_EQ(api.JxtDisconnect(second), 0);
  EXPECT_EQ(ThreadCount(), before);
  const int32_t again = api.JxtConnect(NewModeParams(sim, logs.Path()).c_str(), error);
  ASSERT_GT(again, 0) << error;
  EXPECT_EQ(ThreadCount(), before + 1);
  EXPECT_EQ(api.JxtDisconnect(again), 0);
  EXPECT_EQ(ThreadCount(), before);
  EXPECT_EQ(api.JxtDisconnect(quiet), 0);
}
