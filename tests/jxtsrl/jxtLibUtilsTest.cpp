/*
 * Connections are kept in a table under integer handles, and these tests check who may use one at
 * a time, along with the log files and the parameter list. Acquire looks up a handle and tries the
 * asked lock; on success the caller uses the item and gives the lock back with Release, except
 * that a disconnect moves ownership out of the list. Refusals are codes, -4 for an unknown handle
 * and -33 for a busy one, and come back without waiting. The log tests tie the name that
 * LogFileName builds to the date that ClearLogHistory reads from names.
 */
#include "jxtsrl/jxtLibUtils.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>

using namespace jxtsrl;
namespace fs = std::filesystem;

namespace {

// A connection with a fixed state, which can also count its own destruction. The counter is
// borrowed, so it must outlive the item, and null means nothing is counted.
class TestItem : public TLogConnectionItem {
 public:
  explicit TestItem(int32_t state = 0, std::atomic<int>* freed = nullptr)
      : fState(state), fFreed(freed) {}
  ~TestItem() override {
    if (fFreed)
      ++*fFreed;
  }
  int32_t ConnectionState() override { return fState; }

 private:
  int32_t fState;
  std::atomic<int>* fFreed;
};

TEST(jxtLibUtilsTest, HandlesStartAtTheOffsetAndReuseFreedSlots) {
  TConnectionList list;
  // Without an argument the list picks its own offset, so just the range can be checked. As it is
  // at least 1, the first handle is not 0.
  ASSERT_GE(list.Offset(), 1);
  ASSERT_LE(list.Offset(), 1000);
  const int32_t first = list.Add(std::make_unique<TestItem>());
  const int32_t second = list.Add(std::make_unique<TestItem>());
  EXPECT_EQ(first, list.Offset());
  EXPECT_EQ(second, first + 1);

  TConnectionItem* item = nullptr;
  std::unique_ptr<TConnectionItem> taken;
  // A granted disconnect takes the item out of the list and into taken, which frees the slot.
  ASSERT_EQ(list.Acquire(first, item, lockDisconnect, &taken), 0);
  ASSERT_TRUE(taken);
  EXPECT_EQ(list.Acquire(first, item, lockNone), -4);
  EXPECT_EQ(item, nullptr);
  // The freed slot is filled first, so the same number now names another connection: a handle is
  // good only until its disconnect.
  EXPECT_EQ(list.Add(std::make_unique<TestItem>()), first);

  // One below the first handle, one far above the used ones, and the limits of int32_t, where a
  // handle minus the offset would leave the type's range.
  for (int32_t bad : {list.Offset() - 1, list.Offset() + 1000, -1, INT32_MIN, INT32_MAX})
    EXPECT_EQ(list.Acquire(bad, item, lockExclusive), -4) << bad;
}

// What a second call gets while a first one holds a lock.
TEST(jxtLibUtilsTest, LockMatrix) {
  struct Case {
    TLockType held;
    TLockType asked;
    int32_t result;
  };
  // One shared and one exclusive holder may overlap in either order, but two exclusive ones may
  // not. A disconnect needs the connection free of both. lockNone holds nothing, so it neither
  // blocks nor is blocked.
  const Case cases[] = {
      {lockNone, lockNone, 0},
      {lockNone, lockShared, 0},
      {lockNone, lockExclusive, 0},
      {lockNone, lockDisconnect, 0},
      {lockShared, lockNone, 0},
      {lockShared, lockShared, 0},
      {lockShared, lockExclusive, 0},
      {lockShared, lockDisconnect, -33},
      {lockExclusive, lockNone, 0},
      {lockExclusive, lockShared, 0},
      {lockExclusive, lockExclusive, -33},
      {lockExclusive, lockDisconnect, -33},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.held) + " then " + std::to_string(c.asked));
    TConnectionList list(7);
    const int32_t handle = list.Add(std::make_unique<TestItem>());
    TConnectionItem* first = nullptr;
    ASSERT_EQ(list.Acquire(handle, first, c.held), 0);
    TConnectionItem* second = nullptr;
    std::unique_ptr<TConnectionItem> taken;
    EXPECT_EQ(list.Acquire(handle, second, c.asked, &taken), c.result);
    const bool removed = c.asked == lockDisconnect && c.result == 0;
    // Ownership moves to the caller in one case, a granted disconnect; after a refusal the list
    // still owns the item.
    EXPECT_EQ(bool(taken), removed);
    // Only a lock hands out the connection: not a refusal, nor a look without a lock.
    EXPECT_EQ(second != nullptr, c.result == 0 && c.asked != lockNone);
    // After a disconnect the item belongs to taken and has left the list, so there is no lock to
    // give back.
    if (second && !removed)
      second->Release(c.asked);
    if (first)
      first->Release(c.held);
    // After the first call is done, a disconnect is granted unless one already was.
    TConnectionItem* last = nullptr;
    // Shows that the releases above really freed the locks: one left behind would give -33 here in
    // place of 0.
    EXPECT_EQ(list.Acquire(handle, last, lockDisconnect, &taken), removed ? -4 : 0);
  }
}

// A negative state code does not mean that the lock was refused: the item is handed out and
// locked, so the caller must release it in this case too. Without the first Release the second
// Acquire would give -33.
TEST(jxtLibUtilsTest, StateCodesPassThrough) {
  for (int32_t state : {0, -2, -5, -19}) {
    TConnectionList list;
    const int32_t handle = list.Add(std::make_unique<TestItem>(state));
    TConnectionItem* item = nullptr;
    EXPECT_EQ(list.Acquire(handle, item, lockExclusive), state);
    item->Release(lockExclusive);
    EXPECT_EQ(list.Acquire(handle, item, lockExclusive), state) << "released after a state code";
    item->Release(lockExclusive);
  }
}

TEST(jxtLibUtilsTest, SecondDataCallOnAnotherThreadGetsMinus33AtOnce) {
  TConnectionList list;
  const int32_t handle = list.Add(std::make_unique<TestItem>());
  std::mutex guard;
  std::condition_variable changed;
  bool holding = false;
  bool release = false;
  // Starts at 1, which Acquire does not return here, so a call that did not run would be noticed.
  // It is written by the thread and read after join.
  int32_t firstResult = 1;
  std::thread first([&] {
    TConnectionItem* item = nullptr;
    firstResult = list.Acquire(handle, item, lockExclusive);
    std::unique_lock lock(guard);
    holding = true;
    changed.notify_all();
    // Waiting lets go of the mutex, which guards just the two flags, while the connection lock
    // stays held for the second thread to run into.
    changed.wait(lock, [&] { return release; });
    item->Release(lockExclusive);
  });
  {
    std::unique_lock lock(guard);
    changed.wait(lock, [&] { return holding; });
  }
  int32_t secondResult = 1;
  int32_t statusResult = 1;
  int32_t disconnectResult = 1;
  std::thread second([&] {
    TConnectionItem* item = nullptr;
    secondResult = list.Acquire(handle, item, lockExclusive);
    // A look without a lock still gets the state, 0, in the middle of another call, so status can
    // be asked at any time.
    statusResult = list.Acquire(handle, item, lockNone);
    disconnectResult = list.Acquire(handle, item, lockDisconnect);
  });
  second.join(); // returns while the first call still holds the lock: nothing waited
  EXPECT_EQ(secondResult, -33);
  EXPECT_EQ(statusResult, 0);
  EXPECT_EQ(disconnectResult, -33);
  {
    // The flag is set under the mutex, or the change could fall between the waiter's check and its
    // sleep and the wake-up would be lost.
    std::lock_guard lock(guard);
    release = true;
  }
  changed.notify_all();
  first.join();
  EXPECT_EQ(firstResult, 0);
  TConnectionItem* item = nullptr;
  std::unique_ptr<TConnectionItem> taken;
  EXPECT_EQ(list.Acquire(handle, item, lockDisconnect, &taken), 0);
}

TEST(jxtLibUtilsTest, ClearFreesEveryConnectionAndHolder) {
  std::atomic<int> freed{0};
  {
    TConnectionList list;
    for (int i = 0; i < 3; ++i)
      list.Add(std::make_unique<TestItem>(0, &freed));
    list.AddTemporaryHolder(std::make_unique<TTemporaryHolder>());
    list.Clear();
    EXPECT_EQ(freed, 3);
    EXPECT_EQ(list.Count(), 0);
    list.Add(std::make_unique<TestItem>(0, &freed));
  }
  // Clear freed three, and the list's destructor frees the item added afterwards. The counter is
  // declared outside the block so that it is still there at that moment.
  EXPECT_EQ(freed, 4);
}

TEST(jxtLibUtilsTest, ItemSettings) {
  TestItem item;
  // Blanks are trimmed and the case is normalised before the name is stored, so the texts are
  // found however the user typed it.
  item.SetLanguage("  UKRAINIAN ");
  EXPECT_EQ(item.Language(), "Ukrainian");
  EXPECT_EQ(item.Localize("ERR_1"), "Ok");
  item.SetLogLevel(3);
  // A negative level is ignored, and the earlier 3 stays.
  item.SetLogLevel(-1);
  EXPECT_EQ(item.LogLevel(), 3);
}

// Gives each test a folder of its own. fTemp must stay declared before fFolder, as members are
// initialised in that order and the path is taken from it.
class TempFolder : public ::testing::Test {
 protected:
  void Touch(const std::string& name) { std::ofstream(fFolder / name) << "x"; }
  tt_test::TempFolder fTemp{"jxtlibutils"};
  const fs::path fFolder{fTemp.Path()};
};

using namespace std::chrono;

TEST_F(TempFolder, LogFileNameIsConcatenatedAndStaysInItsFolder) {
  // day(7) is fully qualified because the variable being declared is itself called day and already
  // hides the type at this point.
  const year_month_day day{year(2026), month(12), std::chrono::day(7)};
  EXPECT_EQ(LogFileName("/logs", day, "p_", "TRADER%s%d", ""),
            "/logs/jxtsrl_20261207_p_TRADER%s%d.log");
  EXPECT_EQ(LogFileName("/logs/", day, "", "srv", "_stats"), "/logs/jxtsrl_20261207_srv_stats.log");
  // Separators and the line break are replaced, so a prefix or user name from the settings cannot
  // move the file out of the log folder.
  const std::string escaped = LogFileName("/logs", day, "../../", "a/../../b\n", "");
  EXPECT_EQ(fs::path(escaped).parent_path(), "/logs");
  EXPECT_EQ(escaped.find('\n'), std::string::npos);
}

TEST_F(TempFolder, PurgeByAge) {
  const char* names[] = {"jxtsrl_20261220_a.log", "jxtsrl_20261221_a.log",
                         "jxtsrl_20261131_a.log", "jxtsrl_20261201_a.txt",
                         "other_20261201_a.log",  "jxtsrl_20261201_b_stats.log"};
  for (const char* name : names)
    Touch(name);
  const year_month_day today{year(2026), month(12), day(27)};
  // Run first, while the files are still there: 0 switches the purge off and does not mean a limit
  // of zero days.
  ClearLogHistory(fFolder.string(), 0, today);
  for (const char* name : names)
    EXPECT_TRUE(fs::exists(fFolder / name)) << "KeepLogs 0 keeps " << name;
  // With 27 December as today and 7 days kept, the file of the 20th is seven days old and goes,
  // while that of the 21st stays. Names with another prefix, extension or an impossible date are
  // left alone.
  ClearLogHistory(fFolder.string(), 7, today);
  EXPECT_FALSE(fs::exists(fFolder / "jxtsrl_20261220_a.log"));
  EXPECT_FALSE(fs::exists(fFolder / "jxtsrl_20261201_b_stats.log"));
  EXPECT_TRUE(fs::exists(fFolder / "jxtsrl_20261221_a.log"));
  EXPECT_TRUE(fs::exists(fFolder / "jxtsrl_20261131_a.log")); // not a date
  EXPECT_TRUE(fs::exists(fFolder / "jxtsrl_20261201_a.txt"));
  EXPECT_TRUE(fs::exists(fFolder / "other_20261201_a.log"));
}

TEST(jxtLibUtilsParamsTest, Lookup) {
  // Keys ignore case and the first of two equal ones wins, so "Host" gives the address and not
  // "second". A value that is no number, or an empty switch, gives the caller's default.
  const TParamList params("HOST=127.0.0.1:4000\r\nhost=second\nRETRIES=x\nTRACE=yes\nFLAG=0\n"
                          "EMPTY=\n");
  EXPECT_EQ(params.GetStrParam("Host"), "127.0.0.1:4000");
  EXPECT_TRUE(params.HasParam("empty"));
  EXPECT_FALSE(params.HasParam("MISSING"));
  EXPECT_TRUE(params.HasParams({"MISSING", "FLAG"}));
  EXPECT_EQ(params.GetIntParam("RETRIES", 10), 10);
  EXPECT_EQ(params.GetIntParam("MISSING", 3), 3);
  EXPECT_TRUE(params.GetBoolParam("TRACE", false));
  EXPECT_FALSE(params.GetBoolParam("FLAG", true));
  EXPECT_TRUE(params.GetBoolParam("EMPTY", true));
}

TEST(jxtLibUtilsParamsTest, EditingAndDisplay) {
  TParamList params("; a comment\nUSERID=TR1\n# another\nPASSWORD=secret1\nnot a key\n"
                    "Validata.KeyPIN=1234\nSigning.UserPW=pw2\n\nA B=1\nMIXEDPassword=p3\n");
  params.DeleteCommentedParams();
  // Besides the two comments, the empty line, the line without "=" and the key with a blank in it
  // go, which leaves five.
  EXPECT_EQ(params.Lines().size(), 5u);
  const std::string shown = params.ToDisplayString();
  EXPECT_EQ(shown, "USERID=TR1 PASSWORD=**** Validata.KeyPIN=**** Signing.UserPW=**** "
                   "MIXEDPassword=****");
  for (const char* secret : {"secret1", "1234", "pw2", "p3"})
    EXPECT_EQ(shown.find(secret), std::string::npos) << secret;
  params.DeleteParam("userid");
  params.AddParam("X", "1");
  EXPECT_EQ(params.Lines().back(), "X=1");
  EXPECT_FALSE(params.HasParam("USERID"));

  std::string text = "A=1\r\nB=2\r\n";
  // The old line is removed and the new one put at the end with the key as passed, "a". An empty
  // value removes the key when the last argument is false and is written as "C=" when it is true.
  TParamList::ReplaceParam(text, "a", "3", false);
  EXPECT_EQ(text, "B=2\r\na=3\r\n");
  TParamList::ReplaceParam(text, "B", "", false);
  EXPECT_EQ(text, "a=3\r\n");
  TParamList::ReplaceParam(text, "C", "", true);
  EXPECT_EQ(text, "a=3\r\nC=\r\n");
}

} // namespace
