/*
 * Writes log files into a temporary folder and compares the bytes on disk. Open log files share
 * one manager, whose single writer thread empties a ring of queued lines; closing the last file
 * drains the ring and ends the thread. For that reason contents are read after the log's scope has
 * ended, except where a flush is under test. Other tests cover the choice of a free file name, the
 * blocking of callers when the ring is full, and the connection log with its error lines.
 */
#include "jxtsrl/LogManager.h"

#include "Libs/PreciseTime.h"
#include "jxtsrl/ExtUtils.h"
#include "jxtsrl/jxtLibUtils.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <thread>
#include <vector>

using namespace jxtsrl;
namespace fs = std::filesystem;

namespace {

// A file that cannot be opened gives an empty text and no error, so a missing log shows up in the
// caller's comparison.
std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

timeval Tv(int64_t sec, int64_t usec) {
  timeval t{};
  t.tv_sec = sec;
  t.tv_usec = usec;
  return t;
}

class LogManagerTest : public ::testing::Test {
 protected:
  // The expected heads are spelled out in UTC, so the zone is fixed before a line is written.
  void SetUp() override {
    setenv("TZ", "UTC", 1);
    tzset();
  }
  // This runs after the test body has returned and its local log files are closed. A reference
  // that a test took itself and did not give back is found here too.
  void TearDown() override { EXPECT_EQ(LogManagerRefCount(), 0) << "a log file was left open"; }
  tt_test::TempFolder fTemp{"jxtlog"};
  const fs::path fFolder{fTemp.Path()};
};

TEST_F(LogManagerTest, LineHeadsByFlags) {
  const std::string name = (fFolder / "heads.log").string();
  const timeval t = Tv(1798376707, 42); // 27.12.26 13:05:07.000042 UTC
  const std::string id = [] {
    char text[16];
    std::snprintf(text, sizeof text, "0x%X", CurrentThreadId());
    return std::string(text);
  }();
  {
    TLogFile file(name, false, leAnsi);
    // Flags 0 to 7 cover each mix of three bits: 1 adds the time, 2 the id of the calling thread,
    // 4 the line break. Flags 3 therefore gives "[time id] m3" without a break, and "m4" follows
    // on the same line.
    for (TLogFlags flags = 0; flags < 8; ++flags)
      file.Write("m" + std::to_string(flags), flags, t);
    file.Write("flushed", LogFlag(lfLineBreak) | LogFlag(lfFlush), t);
    // A flushed line is on disk when the call returns.
    EXPECT_NE(ReadAll(name).find("flushed\n"), std::string::npos);
  }
  const std::string stamp = "27.12.26 13:05:07.000042";
  const std::string expected = "m0[" + stamp + "] m1[" + id + "] m2[" + stamp + " " + id +
                               "] m3m4\n[" + stamp + "] m5\n[" + id + "] m6\n[" + stamp + " " + id +
                               "] m7\nflushed\n";
  EXPECT_EQ(ReadAll(name), expected);
  struct stat info {};
  ASSERT_EQ(stat(name.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST_F(LogManagerTest, Utf8FileGetsOneByteOrderMark) {
  const std::string name = (fFolder / "sub" / "dir" / "u.log").string(); // folders created
  {
    TLogFile file(name, true, leUtf8);
    // The input bytes are in code page 1251; the 6 letters become 12 bytes in UTF-8. The second
    // opening appends to the file, so it must not write the mark again.
    file.Write("\xCF\xF0\xE8\xE2\xE5\xF2", LogFlag(lfLineBreak), Tv(0, 0)); // "Привет"
  }
  {
    TLogFile file(name, true, leUtf8);
    file.Write("again", LogFlag(lfLineBreak), Tv(0, 0));
  }
  EXPECT_EQ(ReadAll(name), "\xEF\xBB\xBF\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82\nagain\n");
}

TEST_F(LogManagerTest, SecondWriterOfTheSameNameMovesToTheNextName) {
  const std::string name = (fFolder / "jxtsrl_20261227_x.log").string();
  // ready tells the parent that the child has tried to take the lock, and done tells the child to
  // exit. Without this order the parent could open the name first.
  int ready[2];
  int done[2];
  ASSERT_EQ(pipe(ready), 0);
  ASSERT_EQ(pipe(done), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // Another process holding the log open for writing.
    const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT, 0600);
    const bool locked = fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    char byte = locked ? 'y' : 'n';
    (void)!::write(ready[1], &byte, 1);
    (void)!::read(done[0], &byte, 1);
    // _exit skips the exit handlers and the buffered output that fork copied from the test
    // process. The end of the process also closes fd, which frees the lock.
    _exit(0);
  }
  char byte = 0;
  ASSERT_EQ(::read(ready[0], &byte, 1), 1);
  ASSERT_EQ(byte, 'y');
  {
    TLogFile file(name, true, leUtf8);
    EXPECT_EQ(file.FileName(), (fFolder / "jxtsrl_20261227_x.2.log").string());
    // Without share-violation tolerance the held name fails at once.
    EXPECT_THROW(TLogFile(name, false, leUtf8), jxtsrl::Exception);
  }
  (void)!::write(done[1], &byte, 1);
  int status = 0;
  // The lock is gone only once the child has ended, so opening the plain name again has to wait
  // for it.
  waitpid(child, &status, 0);
  for (int fd : {ready[0], ready[1], done[0], done[1]})
    ::close(fd);
  TLogFile reopened(name, false, leUtf8); // free again
  EXPECT_EQ(reopened.FileName(), name);
}

// Writers that start at the same moment race between creating a name and locking it: the
// one that created a file may find it already taken by another. Each must still get a file.
TEST_F(LogManagerTest, WritersStartingTogetherEachGetAName) {
  constexpr int kWriters = 8;
  for (int round = 0; round < 20; ++round) {
    const std::string name = (fFolder / ("race" + std::to_string(round) + ".log")).string();
    std::atomic<int> waiting{kWriters};
    std::atomic<int> failures{0};
    std::vector<std::unique_ptr<TLogFile>> files(kWriters);
    std::vector<std::thread> threads;
    threads.reserve(kWriters);
    for (int i = 0; i < kWriters; ++i)
      threads.emplace_back([&, i] {
        // Each thread counts itself in and spins until the last one has arrived, so the
        // constructors start almost together.
        waiting.fetch_sub(1);
        while (waiting.load() > 0) {
        }
        try {
          // The vector has its full size before the threads start and each thread writes its own
          // slot, so no lock is needed.
          files[i] = std::make_unique<TLogFile>(name, true, leAnsi);
        } catch (const jxtsrl::Exception&) {
          // An exception that left the thread function would end the whole process, so it is
          // counted here and checked after the joins.
          failures.fetch_add(1);
        }
      });
    for (auto& thread : threads)
      thread.join();
    ASSERT_EQ(failures.load(), 0) << "round " << round;
    std::set<std::string> names;
    for (const auto& file : files)
      names.insert(file->FileName());
    EXPECT_EQ(names.size(), size_t(kWriters));
  }
}

TEST_F(LogManagerTest, FullRingBlocksTheCallerUntilTheWriterTakesALine) {
  const std::string name = (fFolder / "ring.log").string();
  {
    TLogFile file(name, false, leAnsi);
    // This extra reference must be given back below, or TearDown finds the count above zero.
    TLogManager* manager = AcquireLogManager();
    manager->PauseWriter(true);
    std::atomic<int> queued{0};
    // queued rises only after Write has returned. With the writer paused 127 lines fit, and the
    // caller waits inside the 128th Write, so the counter stays at 127 although 130 lines are to
    // be sent.
    std::thread caller([&] {
      for (int i = 0; i < 130; ++i) {
        file.Write(std::to_string(i), LogFlag(lfLineBreak), Tv(0, 0));
        ++queued;
      }
    });
    for (int i = 0; i < 200 && queued < 127; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // This gives a caller that failed to block the time to move past 127 and be noticed.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(queued, 127);
    EXPECT_EQ(manager->QueuedCount(), 127);
    // The writer must run again before the join: the caller is waiting for a free place and would
    // otherwise never finish.
    manager->PauseWriter(false);
    caller.join();
    EXPECT_EQ(queued, 130);
    ReleaseLogManager();
  }
  std::string expected;
  for (int i = 0; i < 130; ++i)
    expected += std::to_string(i) + "\n";
  EXPECT_EQ(ReadAll(name), expected); // nothing dropped, order kept, all drained at close
}

TEST_F(LogManagerTest, ShortAndLongLinesAreWrittenWhole) {
  const std::string name = (fFolder / "long.log").string();
  const std::string exact(256, 'a');
  const std::string longer(257, 'b');
  const std::string huge(40000, 'c'); // larger than the file buffer
  {
    TLogFile file(name, false, leAnsi);
    for (const std::string* text : {&exact, &longer, &huge})
      file.Write(*text, LogFlag(lfLineBreak), Tv(0, 0));
  }
  EXPECT_EQ(ReadAll(name), exact + "\n" + longer + "\n" + huge + "\n");
}

TEST_F(LogManagerTest, ConnectionLogStampsWithTheConnectionClock) {
  const std::string name = (fFolder / "conn.log").string();
  // The time source returns a fixed value, so the stamps are predictable. The clock stands outside
  // the block so that it outlives the log that gets its address.
  TPreciseClock clock([] { return Tv(1798376707, 5); }, Tv(1798376707, 5));
  {
    TLoktLogFile log(2, name, &clock);
    log.LogFmt("%s=%d", "x", 5);
    log.LogCustom("raw", false, false);
    log.Log(leSend, 0x1F, 12, "body");
    EXPECT_TRUE(log.GetEnabled());
  }
  const std::string text = ReadAll(name);
  const std::string head = "[27.12.26 13:05:07.000005 0x";
  // rfind with start 0 can match only at the beginning, which makes this a prefix test: the byte
  // order mark and then the first head.
  EXPECT_EQ(text.rfind("\xEF\xBB\xBF" + head, 0), 0u);
  EXPECT_NE(text.find("] ***** Logging started *****\n"), std::string::npos);
  EXPECT_NE(text.find("] x=5\n["), std::string::npos);
  EXPECT_NE(text.find("] raw["), std::string::npos);
  EXPECT_NE(text.find("] 2\t0x1F\t12\t\"body\"\n"), std::string::npos);
  EXPECT_NE(text.find("] ***** Logging stopped *****\n"), std::string::npos);

  TLoktLogFile off(0, (fFolder / "never.log").string(), &clock);
  off.FastLog("nothing");
  EXPECT_FALSE(off.GetEnabled());
  EXPECT_FALSE(fs::exists(fFolder / "never.log"));
}

class LoggedItem : public TLogConnectionItem {
 public:
  int32_t ConnectionState() override { return 0; }
};

TEST_F(LogManagerTest, ErrorLinesUseTheReplyTextOrTheCodeText) {
  const std::string name = (fFolder / "errors.log").string();
  {
    LoggedItem item;
    item.SetLogLevel(1);
    item.OpenLog(1, name);
    // Four bytes for DataLen and nine for the text leave no room for a closing zero, so the text
    // can be measured only by DataLen.
    alignas(4) char buffer[4 + 9] = {};
    auto* msg = reinterpret_cast<TJxtMsg*>(buffer);
    msg->DataLen = 9;
    std::memcpy(msg->Data, "bad thing", 9);
    // The three calls share one reply: code -8 prints the reply's text, -4 prints the fixed text
    // of the code instead, and 0 writes no such line.
    item.LogError("<-- jxtsrl.JxtRefresh()", -8, msg);
    item.LogError("<-- jxtsrl.JxtRefresh()", -4, msg);
    item.LogError("<-- jxtsrl.JxtRefresh()", 0, msg);
  }
  const std::string text = ReadAll(name);
  EXPECT_NE(text.find("] <-- jxtsrl.JxtRefresh(): -8: bad thing\n"), std::string::npos);
  EXPECT_NE(text.find("] <-- jxtsrl.JxtRefresh(): -4: Invalid connection handle\n"),
            std::string::npos);
  EXPECT_EQ(text.find(": 0: "), std::string::npos);
}

} // namespace

namespace {

// The threads of this process, as the kernel lists them.
int ThreadCount() {
  int count = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator("/proc/self/task"))
    ++count;
  return count;
}

} // namespace

TEST_F(LogManagerTest, WriterThreadRunsOnlyWhileALogFileIsOpen) {
  const int before = ThreadCount();
  const timeval t = Tv(1798376707, 0);
  const std::string first = (fFolder / "first.log").string();
  const std::string second = (fFolder / "second.log").string();
  {
    // The pointer allows the file to be closed by reset in the middle of the block, before the
    // counts are compared.
    auto a = std::make_unique<TLogFile>(first, false, leAnsi);
    EXPECT_EQ(ThreadCount(), before + 1) << "the first log file starts one writer";
    {
      TLogFile b(second, false, leAnsi);
      EXPECT_EQ(ThreadCount(), before + 1) << "a second log file shares the writer";
      b.Write("second line", LogFlag(lfLineBreak), t);
    }
    EXPECT_EQ(ThreadCount(), before + 1) << "the writer stays while a log file is open";
    // Three times the ring's size makes the ring wrap around. Finding the line with the highest
    // number later shows that closing waited for the lines still queued.
    for (int i = 0; i < 3 * TLogManager::kQueueSize; ++i)
      a->Write("line " + std::to_string(i), LogFlag(lfLineBreak), t);
    a.reset();
    // Closing the last file drains the ring and joins the writer before it returns.
    EXPECT_EQ(LogManagerRefCount(), 0);
    EXPECT_EQ(ThreadCount(), before);
  }
  const std::string text = ReadAll(first);
  EXPECT_NE(text.find("line " + std::to_string(3 * TLogManager::kQueueSize - 1) + "\n"),
            std::string::npos);
  EXPECT_EQ(ReadAll(second), "second line\n");

  // A later log file starts a new writer, and it stops again with that file.
  {
    TLogFile again((fFolder / "again.log").string(), false, leAnsi);
    EXPECT_EQ(ThreadCount(), before + 1);
    again.Write("again", LogFlag(lfLineBreak), t);
  }
  EXPECT_EQ(ThreadCount(), before);
  EXPECT_EQ(ReadAll(fFolder / "again.log"), "again\n");
}
