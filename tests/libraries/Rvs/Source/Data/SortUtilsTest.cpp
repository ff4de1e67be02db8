/*
 * Checks serial and threaded sorting of pointer lists by comparing the result with
 * std::stable_sort. A typical test builds a vector of items with MakeItems, takes their addresses
 * with Pointers, gets the expected order from Oracle, and then sorts a list of the same addresses
 * with the code under test. Lists are compared pointer by pointer, so two equal keys in swapped
 * order already fail a test. The item vector owns what the lists point to and must stay alive and
 * unresized while they are in use. Other tests cover the thread limit, the number of comparisons,
 * run merging, and errors raised during a sort.
 */
#include "libraries/Rvs/Source/Data/SortUtils.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <random>
#include <stdexcept>
#include <string>
#include <thread>

namespace {

struct Item {
  int Key;
  // Original position of the item. CompareKeys ignores it, so items with equal keys count as ties;
  // one test uses it to tell which block an item came from.
  int Seq;
};

// Compares with < and > because subtracting the keys could overflow int.
int CompareKeys(void* a, void* b) {
  const int x = static_cast<Item*>(a)->Key;
  const int y = static_cast<Item*>(b)->Key;
  return x < y ? -1 : x > y ? 1 : 0;
}

enum class Pattern { Random, Presorted, Reversed, FewDistinct, NonIncreasing };

const char* Name(Pattern p) {
  switch (p) {
  case Pattern::Random:
    return "random";
  case Pattern::Presorted:
    return "presorted";
  case Pattern::Reversed:
    return "reversed";
  case Pattern::FewDistinct:
    return "few distinct";
  case Pattern::NonIncreasing:
    return "non-increasing";
  }
  return "";
}

// Builds n items whose Seq equals their index. The fixed seed and the plain modulo on mt19937
// output make the same call give the same data in every run.
std::vector<Item> MakeItems(int n, Pattern p, unsigned seed = 1) {
  std::mt19937 rng(seed);
  std::vector<Item> items(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    int key = 0;
    switch (p) {
    case Pattern::Random:
      key = int(rng() % 1000000);
      break;
    case Pattern::Presorted:
      key = i;
      break;
    case Pattern::Reversed:
      // Strictly descending, from n down to 1, with no ties.
      key = n - i;
      break;
    case Pattern::FewDistinct:
      key = int(rng() % 5);
      break;
    case Pattern::NonIncreasing:
      // Descending with ties: n = 7 gives 2 2 1 1 1 0 0. Reversing this as a whole would swap
      // equal items, so a stable sort may not treat it like the Reversed pattern.
      key = (n - i) / 3;
      break;
    }
    items[size_t(i)] = {key, i};
  }
  return items;
}

// The list holds addresses into the vector, so any later growth of the vector would leave them
// dangling.
TPointerList Pointers(std::vector<Item>& items) {
  TPointerList list;
  for (Item& item : items)
    list.push_back(&item);
  return list;
}

// Takes the list by value, so the caller's list keeps its unsorted order and can still be passed
// to the sort under test.
TPointerList Oracle(TPointerList list) {
  std::stable_sort(list.begin(), list.end(),
                   [](void* a, void* b) { return CompareKeys(a, b) < 0; });
  return list;
}

// Raises the thread limit to 16 for each test, so that thread counts up to 16 do not depend on the
// cores of the machine. Passing 0 afterwards drops that limit, including any value a test has set
// itself.
class SortUtilsTest : public ::testing::Test {
 protected:
  void SetUp() override { SetMaxSortingThreads(16); }
  void TearDown() override { SetMaxSortingThreads(0); }
};

const Pattern kPatterns[] = {Pattern::Random, Pattern::Presorted, Pattern::Reversed,
                             Pattern::FewDistinct, Pattern::NonIncreasing};

TEST_F(SortUtilsTest, TimSortMatchesStableSort) {
  const int sizes[] = {1, 2, 3, 31, 32, 33, 64, 511, 512, 1000, 8191, 8192, 16383, 16384, 200000};
  for (Pattern p : kPatterns) {
    for (int n : sizes) {
      SCOPED_TRACE(std::string(Name(p)) + " n=" + std::to_string(n));
      auto items = MakeItems(n, p);
      TPointerList list = Pointers(items);
      const TPointerList expected = Oracle(list);
      TimSort(list, 0, n - 1, CompareKeys);
      EXPECT_TRUE(list == expected);
    }
  }
}

TEST_F(SortUtilsTest, ParallelSortMatchesStableSortForEveryThreadCount) {
  for (Pattern p : {Pattern::Random, Pattern::Presorted, Pattern::Reversed, Pattern::FewDistinct}) {
    auto items = MakeItems(200000, p, 7);
    const TPointerList source = Pointers(items);
    const TPointerList expected = Oracle(source);
    for (int threads = 1; threads <= 16; ++threads) {
      SCOPED_TRACE(std::string(Name(p)) + " threads=" + std::to_string(threads));
      // Makes sure the requested count is really granted; otherwise the loop could repeat the same
      // smaller count without anyone noticing.
      ASSERT_EQ(SortingThreadCount(200000, threads), threads);
      TPointerList list = source;
      ParallelSort(list, 0, int(list.size()) - 1, CompareKeys, threads);
      EXPECT_TRUE(list == expected);
    }
  }
}

TEST_F(SortUtilsTest, ParallelSortAroundThresholds) {
  // 16383 and 16384 lie on either side of the step from one thread to two that the ThreadCount
  // test expects. 24577 and 49153 are one more than 3 and 6 times 8192, and 131072 is 16 times
  // 8192.
  const int sizes[] = {31, 32, 8191, 8192, 16383, 16384, 24577, 49153, 131072, 131073};
  for (Pattern p : kPatterns) {
    for (int n : sizes) {
      SCOPED_TRACE(std::string(Name(p)) + " n=" + std::to_string(n));
      auto items = MakeItems(n, p, 3);
      TPointerList list = Pointers(items);
      const TPointerList expected = Oracle(list);
      ParallelSort(list, 0, n - 1, CompareKeys);
      EXPECT_TRUE(list == expected);
    }
  }
}

TEST_F(SortUtilsTest, SortsOnlyTheGivenRange) {
  auto items = MakeItems(60000, Pattern::Random, 5);
  TPointerList list = Pointers(items);
  TPointerList expected = list;
  // The sort functions take an inclusive last index, so 100 to 50000 corresponds to the end
  // iterator at 50001. Items outside the range must keep their places, which comparing the whole
  // list verifies.
  std::stable_sort(expected.begin() + 100, expected.begin() + 50001,
                   [](void* a, void* b) { return CompareKeys(a, b) < 0; });
  TPointerList viaTimSort = list;
  TimSort(viaTimSort, 100, 50000, CompareKeys);
  EXPECT_TRUE(viaTimSort == expected);
  ParallelSort(list, 100, 50000, CompareKeys, 5);
  EXPECT_TRUE(list == expected);
}

TEST_F(SortUtilsTest, ThreadCount) {
  struct Case {
    int maxSorting;
    int count;
    int callerMax;
    int threads;
  };
  // Columns are the global limit, the item count, the caller's limit (0 for none) and the expected
  // threads. The smallest bound wins: 200000 items with a caller limit of 7 and a global limit of
  // 2 give 2, and even a global limit of 32 yields no more than 16.
  const Case cases[] = {
      {32, 16383, 0, 1},  {32, 16384, 0, 2}, {32, 200000, 0, 16}, {32, 200000, 1, 1},
      {32, 200000, 5, 5}, {2, 200000, 0, 2}, {2, 200000, 7, 2},   {1, 200000, 0, 1},
      {32, 8191, 0, 1},   {32, 0, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.maxSorting) + "/" + std::to_string(c.count) + "/" +
                 std::to_string(c.callerMax));
    SetMaxSortingThreads(c.maxSorting);
    EXPECT_EQ(SortingThreadCount(c.count, c.callerMax), c.threads);
  }
  // Zero and negative limits must still leave at least one thread to sort with.
  SetMaxSortingThreads(0);
  EXPECT_GE(MaxSortingThreads(), 1);
  SetMaxSortingThreads(-3);
  EXPECT_GE(MaxSortingThreads(), 1);
}

TEST_F(SortUtilsTest, MaxSortingThreadsSwitch) {
  struct Case {
    std::vector<std::string> arguments;
    int value;
  };
  // The name matches in any letter case after a single '-' or '/'. The first occurrence decides,
  // even if its value is unusable, so "x" followed by a later 5 gives 0. The value must be a whole
  // int: a trailing space or a number too large for int gives 0, the same result as no switch at
  // all.
  const Case cases[] = {
      {{"-maxsortingthreads", "2"}, 2},
      {{"-user", "u", "/MAXSORTINGTHREADS", "3"}, 3},
      {{"/MAXSORTINGTHREADS", "x"}, 0},
      {{"-maxsortingthreads"}, 0},
      {{"-maxsortingthreads", "4", "-maxsortingthreads", "5"}, 4},
      {{"-maxsortingthreads", "x", "-maxsortingthreads", "5"}, 0},
      {{"maxsortingthreads", "6"}, 0},
      {{"--maxsortingthreads", "6"}, 0},
      {{"-maxsortingthreads", "7 "}, 0},
      {{"-maxsortingthreads", "+8"}, 8},
      {{"-maxsortingthreads", "99999999999"}, 0},
      {{}, 0},
  };
  for (const Case& c : cases) {
    std::string trace;
    for (const std::string& a : c.arguments)
      trace += a + " ";
    SCOPED_TRACE(trace);
    EXPECT_EQ(MaxSortingThreadsSwitch(c.arguments), c.value);
  }
  const char* argv[] = {"tradeterm", "-maxsortingthreads", "2"};
  InitMaxSortingThreads(3, argv);
  EXPECT_EQ(MaxSortingThreads(), 2);
  EXPECT_EQ(SortingThreadCount(200000, 0), 2);
  const char* noSwitch[] = {"tradeterm", "/MAXSORTINGTHREADS", "x"};
  InitMaxSortingThreads(3, noSwitch);
  // hardware_concurrency may return 0 when the count is unknown, hence the lower bound of 1.
  EXPECT_EQ(MaxSortingThreads(), std::max(1, int(std::thread::hardware_concurrency())));
}

TEST_F(SortUtilsTest, NoComparisonForOneItem) {
  Item item{1, 0};
  TPointerList list{&item};
  int comparisons = 0;
  auto counting = [&](void* a, void* b) {
    ++comparisons;
    return CompareKeys(a, b);
  };
  TimSort(list, 0, 0, counting);
  EXPECT_EQ(comparisons, 0);
}

// Ascending or strictly descending input is a single run, so finding it takes one comparison per
// neighbouring pair: 99999 for 100000 items. Any extra comparison would mean needless merging or
// searching.
TEST_F(SortUtilsTest, OrderedInputTakesOnePass) {
  for (Pattern p : {Pattern::Presorted, Pattern::Reversed}) {
    SCOPED_TRACE(Name(p));
    auto items = MakeItems(100000, p);
    TPointerList list = Pointers(items);
    long comparisons = 0;
    auto counting = [&](void* a, void* b) {
      ++comparisons;
      return CompareKeys(a, b);
    };
    TimSort(list, 0, int(list.size()) - 1, counting);
    EXPECT_EQ(comparisons, long(list.size()) - 1);
  }
}

// Run lengths that the merge rule looking only at the top three runs lets grow out of order
// (the known counter-example construction). Under that rule 100000 items push 21 runs,
// beyond the stack of 19 that a range of this size gets.
std::vector<long> BreakingRunLengths(int minRun, long length) {
  std::vector<long> runs;
  // Adds runs of total X whose merges leave the invariant broken below the top.
  auto addWrong = [&](long x) {
    // Splits x into pieces of at least minRun, putting each piece in front of the previous one.
    // With minRun 25, x = 55 splits into 27 and 28, so the list starts 28, 27.
    while (x >= 2L * minRun + 1) {
      long next = x / 2 + 1;
      // These ranges choose a larger remainder that will itself be split again. With minRun 25, x
      // = 80 leaves 51 instead of 41, and 51 then splits into 25 and 26, giving 26, 25, 29.
      if (3L * minRun + 3 <= x && x <= 4L * minRun + 1)
        next = 2L * minRun + 1;
      else if (5L * minRun + 5 <= x && x <= 6L * minRun + 5)
        next = 3L * minRun + 3;
      else if (8L * minRun + 9 <= x && x <= 10L * minRun + 9)
        next = 5L * minRun + 5;
      else if (13L * minRun + 15 <= x && x <= 16L * minRun + 17)
        next = 8L * minRun + 9;
      runs.insert(runs.begin(), x - next);
      x = next;
    }
    runs.insert(runs.begin(), x);
  };
  long total = 0;
  long y = minRun + 4;
  long x = minRun;
  // The list is built back to front, so runs added later are pushed earlier. With minRun 25 the
  // first round gives 29, 25; then x becomes 29 + 25 + 1 = 55 and y becomes 29 + 55 + 1 = 85.
  while (total + y + x <= length) {
    total += x + y;
    addWrong(x);
    runs.insert(runs.begin(), y);
    // runs[1] exists here because addWrong inserts at least one run and y was just placed before
    // it.
    x = y + runs[1] + 1;
    y += x + 1;
  }
  if (total + x <= length) {
    total += x;
    addWrong(x);
  }
  // The last run takes up the remainder, so the lengths add up to exactly the requested length.
  // Both additions to total are guarded, so it cannot be negative.
  runs.push_back(length - total);
  return runs;
}

// Pushes the runs through a model of the three-run rule and gives the deepest stack.
size_t DepthUnderTopThreeRule(const std::vector<long>& runs) {
  std::vector<long> stack;
  size_t depth = 0;
  for (long run : runs) {
    stack.push_back(run);
    // Measured right after the push and before any merging, when the stack is at its deepest for
    // this run.
    depth = std::max(depth, stack.size());
    while (stack.size() > 1) {
      // n is the run just below the top. Only n - 1, n and n + 1 are examined, so a violation
      // deeper in the stack goes unnoticed, and the stack can grow deeper than the invariant would
      // allow.
      size_t n = stack.size() - 2;
      if (n > 0 && stack[n - 1] <= stack[n] + stack[n + 1]) {
        if (stack[n - 1] < stack[n + 1])
          --n;
      } else if (stack[n] > stack[n + 1]) {
        break;
      }
      stack[n] += stack[n + 1];
      stack.erase(stack.begin() + long(n) + 1);
    }
  }
  return depth;
}

TEST_F(SortUtilsTest, CraftedRunsThatBreakTheTopThreeRule) {
  for (int n : {100000, 119150}) {
    SCOPED_TRACE(n);
    // Halves n until it is below 32 and adds 1 if any bit shifted out was set: 100000 gives 24 + 1
    // = 25, and 119150 gives 29 + 1 = 30. The crafted lengths depend on this value.
    int minRun = n;
    int r = 0;
    while (minRun >= 32) {
      r |= minRun & 1;
      minRun >>= 1;
    }
    minRun += r;
    const std::vector<long> runs = BreakingRunLengths(minRun, n);
    // Confirms that the input really overflows 19 entries under the weaker rule; without that, a
    // successful sort below would prove nothing.
    ASSERT_GT(DepthUnderTopThreeRule(runs), 19u);

    // Each run is 0 ... 0 1, so a new run starts after every 1.
    std::vector<Item> items(static_cast<size_t>(n), Item{0, 0});
    // end is the index of the last item of the current run, so lengths 3 and 2 mark indexes 2 and
    // 4, giving keys 0 0 1 0 1.
    long end = -1;
    for (long len : runs) {
      end += len;
      items[size_t(end)].Key = 1;
    }
    for (int i = 0; i < n; ++i)
      items[size_t(i)].Seq = i;
    TPointerList list = Pointers(items);
    const TPointerList expected = Oracle(list);
    TPointerList viaParallel = list;
    ASSERT_NO_THROW(TimSort(list, 0, n - 1, CompareKeys));
    EXPECT_TRUE(list == expected);
    ASSERT_NO_THROW(ParallelSort(viaParallel, 0, n - 1, CompareKeys, 1));
    EXPECT_TRUE(viaParallel == expected);
  }
}

TEST_F(SortUtilsTest, InconsistentComparisonIsReported) {
  for (int threads : {1, 4}) {
    SCOPED_TRACE(threads);
    auto items = MakeItems(50000, Pattern::Random);
    TPointerList list = Pointers(items);
    // Atomic because with four threads the comparator runs concurrently. The arguments are ignored
    // and the result, from -3 to 4, follows only from the call order, so the answers contradict
    // each other.
    std::atomic<unsigned> state{12345};
    auto erratic = [&](void*, void*) {
      const unsigned s = state.fetch_add(2654435761u) * 2246822519u;
      return int(s >> 29) - 3;
    };
    try {
      ParallelSort(list, 0, int(list.size()) - 1, erratic, threads);
      ADD_FAILURE() << "no error";
    } catch (const Exception& e) {
      const QString& text = e.Message();
      // Either message is accepted, since the contradiction may show up during a merge or only in
      // the check of the finished list.
      EXPECT_TRUE(text == "Comparison method violates its general contract!" ||
                  text == "Not sorted list after sorting!")
          << e.what();
    }
    // Every item is still there exactly once.
    std::sort(list.begin(), list.end());
    TPointerList original = Pointers(items);
    std::sort(original.begin(), original.end());
    EXPECT_TRUE(list == original);
  }
}

// Threads of this process, from the kernel's task list.
int ThreadsOfProcess() {
  int count = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/task"))
    ++count;
  return count;
}

// A joined thread may still be listed for a moment while the kernel finishes it: waits until
// the list is down to `count` at most, bounded only for a failing run.
bool ThreadsReturnTo(int count) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (ThreadsOfProcess() > count && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  // Counts again rather than relying on how the loop ended, so reaching the deadline is reported
  // as a failure only if threads are still left.
  return ThreadsOfProcess() <= count;
}

TEST_F(SortUtilsTest, ComparatorErrorInAnyThreadReachesTheCaller) {
  // The comparison fails on an item of the first block (sorted by a worker), on one of the
  // last block (sorted by the calling thread), or only when items of two different blocks
  // meet, which happens in the merges alone. Every time the error reaches the caller, every
  // worker has ended, and the items are all still there.
  const int n = 200000;
  // Taken before the first sort, so threads that were already running do not count as leftover
  // workers.
  const int baseline = ThreadsOfProcess();
  for (int threads : {2, 3, 6, 16}) {
    for (int where : {0, 1, 2}) {
      SCOPED_TRACE(std::to_string(threads) + "/" + std::to_string(where));
      auto items = MakeItems(n, Pattern::Random, 11);
      TPointerList list = Pointers(items);
      const int chunk = n / threads;
      const auto block = [&](void* p) {
        // The clamp puts the remainder of the division into the last block: with 3 threads chunk
        // is 66666, and item 199999 would otherwise land in block 3.
        return std::min(static_cast<Item*>(p)->Seq / chunk, threads - 1);
      };
      Item* poison = where == 1 ? &items.back() : &items.front();
      // Several workers may fail at the same time, so the counter is atomic and the test requires
      // at least one failure, not exactly one.
      std::atomic<int> failures{0};
      auto failing = [&](void* a, void* b) {
        const bool fail = where == 2 ? block(a) != block(b) : (a == poison || b == poison);
        if (fail) {
          ++failures;
          throw std::runtime_error("comparison failed");
        }
        return CompareKeys(a, b);
      };
      EXPECT_THROW(ParallelSort(list, 0, n - 1, failing, threads), std::runtime_error);
      EXPECT_GE(failures.load(), 1);
      EXPECT_TRUE(ThreadsReturnTo(baseline))
          << ThreadsOfProcess() << " threads, " << baseline << " before";
      std::sort(list.begin(), list.end());
      TPointerList original = Pointers(items);
      std::sort(original.begin(), original.end());
      EXPECT_TRUE(list == original);
    }
  }
}

// Bad input must throw: an empty list, a last index before the first, indexes outside the list,
// and an empty comparator. Because the last index is inclusive, 2 is already out of range for two
// items.
TEST_F(SortUtilsTest, Preconditions) {
  Item a{1, 0};
  Item b{0, 1};
  TPointerList empty;
  TPointerList two{&a, &b};
  EXPECT_THROW(TimSort(empty, 0, 0, CompareKeys), EAssertionFailed);
  EXPECT_THROW(TimSort(two, 1, 0, CompareKeys), EAssertionFailed);
  EXPECT_THROW(TimSort(two, -1, 1, CompareKeys), EAssertionFailed);
  EXPECT_THROW(TimSort(two, 0, 2, CompareKeys), EAssertionFailed);
  EXPECT_THROW(TimSort(two, 0, 1, TComparator()), EAssertionFailed);
  EXPECT_THROW(ParallelSort(two, 0, 1, TComparator()), EAssertionFailed);
  EXPECT_TRUE(IsSorted(two, 1, 1, CompareKeys));
  EXPECT_FALSE(IsSorted(two, 0, 1, CompareKeys));
}

// Merges 300 items with three per key and 500 items with five per key, both covering keys 0 to 99.
// For key 0, items 0 to 2 must come before items 300 to 304, as ties go to the left run.
TEST_F(SortUtilsTest, MergeAdjacentRunsIsStable) {
  std::vector<Item> items;
  items.reserve(300);
  for (int i = 0; i < 300; ++i)
    items.push_back({i / 3, i});
  for (int i = 0; i < 500; ++i)
    items.push_back({i / 5, 300 + i});
  // Taken only after all items are added, because growing past the reserved 300 may move them.
  TPointerList list = Pointers(items);
  const TPointerList expected = Oracle(list);
  MergeAdjacentRuns(list, 0, 300, 300, 500, CompareKeys);
  EXPECT_TRUE(list == expected);
}

} // namespace
