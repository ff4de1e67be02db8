#include "SortUtils.h"

#include <algorithm>
#include <atomic>
#include <barrier>
#include <charconv>
#include <climits>
#include <cstring>
#include <exception>
#include <mutex>
#include <string_view>
#include <system_error>
#include <thread>

namespace {

constexpr int kMinMerge = 32;
constexpr int kMinGallop = 7;
constexpr int kItemsPerThread = 8192;
constexpr int kMaxThreads = 16;

std::atomic<int> gMaxSortingThreads{0};

// Doubles a galloping offset, saturating at `limit` instead of overflowing.
inline int NextOffset(int ofs, int limit) {
  return ofs > (INT_MAX - 1) / 2 ? limit : ofs * 2 + 1;
}

void ReverseRange(void** a, int lo, int hi) {
  std::reverse(a + lo, a + hi);
}

// Length of the run at a[lo..hi) (hi exclusive); a strictly descending run is reversed.
// cppcheck-suppress passedByValue ; TComparator is a small non-owning view, cheap to copy
int CountRunAndMakeAscending(void** a, int lo, int hi, TComparator c) {
  int runHi = lo + 1;
  if (runHi == hi)
    return 1;
  if (c(a[runHi++], a[lo]) < 0) {
    while (runHi < hi && c(a[runHi], a[runHi - 1]) < 0)
      ++runHi;
    ReverseRange(a, lo, runHi);
  } else {
    while (runHi < hi && c(a[runHi], a[runHi - 1]) >= 0)
      ++runHi;
  }
  return runHi - lo;
}

// Binary insertion of a[start..hi) into the sorted a[lo..start); equal items keep their order.
// cppcheck-suppress passedByValue ; TComparator is a small non-owning view, cheap to copy
void BinarySort(void** a, int lo, int hi, int start, TComparator c) {
  check(lo <= start && start <= hi, "BinarySort: lo <= start <= hi");
  if (start == lo)
    ++start;
  for (; start < hi; ++start) {
    void* pivot = a[start];
    // The place after every item that compares <= pivot, in [lo, start]. The search narrows
    // [left, left + span] without a branch on the comparison's result (on random input that
    // branch is mispredicted half the time): each step keeps the half that holds the place.
    int left = lo;
    int span = start - lo;
    while (span > 1) {
      const int half = span >> 1;
      left = c(pivot, a[left + half]) < 0 ? left : left + half;
      span -= half;
    }
    left += c(pivot, a[left]) < 0 ? 0 : 1;
    const int n = start - left;
    switch (n) {
    case 2:
      a[left + 2] = a[left + 1];
      [[fallthrough]];
    case 1:
      a[left + 1] = a[left];
      break;
    default:
      std::memmove(a + left + 1, a + left, sizeof(void*) * size_t(n));
    }
    a[left] = pivot;
  }
}

int MinRunLength(int n) {
  int r = 0;
  while (n >= kMinMerge) {
    r |= n & 1;
    n >>= 1;
  }
  return n + r;
}

// Leftmost place for key in the sorted stretch arr[base, base+len): the number of items
// that compare less than key.
int GallopLeft(void* key, void* const* arr, int base, int len, int hint, TComparator c) {
  check(len > 0 && hint >= 0 && hint < len, "GallopLeft: len > 0 and 0 <= hint < len");
  int lastOfs = 0;
  int ofs = 1;
  if (c(key, arr[base + hint]) > 0) {
    const int maxOfs = len - hint;
    while (ofs < maxOfs && c(key, arr[base + hint + ofs]) > 0) {
      lastOfs = ofs;
      ofs = NextOffset(ofs, maxOfs);
    }
    ofs = std::min(ofs, maxOfs);
    lastOfs += hint;
    ofs += hint;
  } else {
    const int maxOfs = hint + 1;
    while (ofs < maxOfs && c(key, arr[base + hint - ofs]) <= 0) {
      lastOfs = ofs;
      ofs = NextOffset(ofs, maxOfs);
    }
    ofs = std::min(ofs, maxOfs);
    const int tmp = lastOfs;
    lastOfs = hint - ofs;
    ofs = hint - tmp;
  }
  ++lastOfs;
  while (lastOfs < ofs) {
    const int m = lastOfs + ((ofs - lastOfs) >> 1);
    if (c(key, arr[base + m]) > 0)
      lastOfs = m + 1;
    else
      ofs = m;
  }
  return ofs;
}

// Rightmost place for key: the number of items that compare less than or equal to key.
int GallopRight(void* key, void* const* arr, int base, int len, int hint, TComparator c) {
  check(len > 0 && hint >= 0 && hint < len, "GallopRight: len > 0 and 0 <= hint < len");
  int ofs = 1;
  int lastOfs = 0;
  if (c(key, arr[base + hint]) < 0) {
    const int maxOfs = hint + 1;
    while (ofs < maxOfs && c(key, arr[base + hint - ofs]) < 0) {
      lastOfs = ofs;
      ofs = NextOffset(ofs, maxOfs);
    }
    ofs = std::min(ofs, maxOfs);
    const int tmp = lastOfs;
    lastOfs = hint - ofs;
    ofs = hint - tmp;
  } else {
    const int maxOfs = len - hint;
    while (ofs < maxOfs && c(key, arr[base + hint + ofs]) >= 0) {
      lastOfs = ofs;
      ofs = NextOffset(ofs, maxOfs);
    }
    ofs = std::min(ofs, maxOfs);
    lastOfs += hint;
    ofs += hint;
  }
  ++lastOfs;
  while (lastOfs < ofs) {
    const int m = lastOfs + ((ofs - lastOfs) >> 1);
    if (c(key, arr[base + m]) < 0)
      ofs = m;
    else
      lastOfs = m + 1;
  }
  return ofs;
}

[[noreturn]] void ContractViolated() {
  throw EInvalidArgument(QStringLiteral("Comparison method violates its general contract!"));
}

void CheckSortArguments(const TPointerList& items, int lo, int hi, TComparator comparer) {
  check(!items.empty(), "TimSort: Items is empty");
  check(0 <= lo && lo <= hi && size_t(hi) < items.size(), "TimSort: 0 <= Lo <= Hi < Length(Items)");
  check(bool(comparer), "TimSort: Comparer is not assigned");
}

} // namespace

// ---------------------------------------------------------------------------------------------

// cppcheck-suppress passedByValue ; TComparator is a small non-owning view, cheap to copy
TTimSort::TTimSort(TPointerList& items, int len, TComparator comparer)
    : fItems(items), fItemsLen(len), fComparer(comparer), fMinGallop(kMinGallop) {
  // A merge copies out the shorter of its two runs, never more than half the range: the
  // buffer is made that large once, so no merge reallocates it and touches fresh pages.
  fTmpLen = len >> 1;
  fTmp = std::make_unique_for_overwrite<void*[]>(size_t(std::max(fTmpLen, 1)));
  // Enough for any input under the merge rule of MergeCollapse: run lengths grow at least
  // like Fibonacci numbers from the minimum run length upwards.
  fStackLen = len < 120 ? 5 : len < 1542 ? 10 : len < 119151 ? 19 : 40;
  fRunBase = std::make_unique<int[]>(size_t(fStackLen));
  fRunLen = std::make_unique<int[]>(size_t(fStackLen));
}

TTimSort::~TTimSort() = default;

void** TTimSort::EnsureCapacity(int minCapacity) {
  if (fTmpLen < minCapacity) {
    int newSize;
    if (minCapacity > INT_MAX / 2) {
      newSize = minCapacity;
    } else {
      newSize = 1;
      while (newSize <= minCapacity)
        newSize <<= 1;
      newSize = std::min(newSize, fItemsLen);
    }
    fTmp = std::make_unique_for_overwrite<void*[]>(size_t(std::max(newSize, 1)));
    fTmpLen = newSize;
    check(fTmpLen >= minCapacity,
          QString::asprintf("TTimSort.EnsureCapacity(%d) allocated only %d elements", minCapacity,
                            fTmpLen));
  }
  return fTmp.get();
}

void TTimSort::PushRun(int runBase, int runLen) {
  check(fStackSize < fStackLen, "TTimSort.PushRun: run stack overflow");
  fRunBase[fStackSize] = runBase;
  fRunLen[fStackSize] = runLen;
  ++fStackSize;
}

void TTimSort::MergeCollapse() {
  // The run below the top three is checked as well: looking at the top three alone lets the
  // invariant break further down, and the stack can then outgrow its capacity.
  const int* len = fRunLen.get();
  while (fStackSize > 1) {
    int n = fStackSize - 2;
    if ((n > 0 && len[n - 1] <= len[n] + len[n + 1]) ||
        (n > 1 && len[n - 2] <= len[n - 1] + len[n])) {
      if (len[n - 1] < len[n + 1])
        --n;
    } else if (len[n] > len[n + 1]) {
      break;
    }
    MergeAt(n);
  }
}

void TTimSort::MergeForceCollapse() {
  while (fStackSize > 1) {
    int n = fStackSize - 2;
    if (n > 0 && fRunLen[n - 1] < fRunLen[n + 1])
      --n;
    MergeAt(n);
  }
}

void TTimSort::MergeAt(int i) {
  check(fStackSize >= 2, "TTimSort.MergeAt: stack size >= 2");
  check(i >= 0 && (i == fStackSize - 2 || i == fStackSize - 3), "TTimSort.MergeAt: bad index");
  int base1 = fRunBase[i];
  int len1 = fRunLen[i];
  const int base2 = fRunBase[i + 1];
  int len2 = fRunLen[i + 1];
  check(len1 > 0 && len2 > 0, "TTimSort.MergeAt: len1 > 0 and len2 > 0");
  check(base1 + len1 == base2, "TTimSort.MergeAt: runs are not adjacent");

  fRunLen[i] = len1 + len2;
  if (i == fStackSize - 3) {
    fRunBase[i + 1] = fRunBase[i + 2];
    fRunLen[i + 1] = fRunLen[i + 2];
  }
  --fStackSize;

  void** a = fItems.data();
  const int k = GallopRight(a[base2], a, base1, len1, 0, fComparer);
  base1 += k;
  len1 -= k;
  if (len1 == 0)
    return;
  len2 = GallopLeft(a[base1 + len1 - 1], a, base2, len2, len2 - 1, fComparer);
  if (len2 == 0)
    return;
  if (len1 <= len2)
    MergeLo(base1, len1, base2, len2);
  else
    MergeHi(base1, len1, base2, len2);
}

void TTimSort::MergeLo(int base1, int len1Value, int base2, int len2Value) {
  check(len1Value > 0 && len2Value > 0 && base1 + len1Value == base2, "TTimSort.MergeLo: bad runs");
  void** a = fItems.data();
  void** tmp = EnsureCapacity(len1Value);
  const TComparator c = fComparer;
  int len1 = len1Value;
  int len2 = len2Value;
  std::memcpy(tmp, a + base1, sizeof(void*) * size_t(len1));
  int cursor1 = 0;
  int cursor2 = base2;
  int dest = base1;

  a[dest++] = a[cursor2++];
  if (--len2 == 0) {
    std::memcpy(a + dest, tmp + cursor1, sizeof(void*) * size_t(len1));
    return;
  }
  if (len1 == 1) {
    std::memmove(a + dest, a + cursor2, sizeof(void*) * size_t(len2));
    a[dest + len2] = tmp[cursor1];
    return;
  }

  int minGallop = fMinGallop;
  for (;;) {
    int count1 = 0; // times in a row that run 1 won
    int count2 = 0; // times in a row that run 2 won
    bool done = false;
    {
      // Pointers rather than indexes keep the loop's state in registers across the call.
      void** from2 = a + cursor2;
      void** const end2 = from2 + len2;
      void** from1 = tmp + cursor1;
      void** const last1 = from1 + len1 - 1;
      void** to = a + dest;
      do {
        if (c(*from2, *from1) < 0) {
          *to++ = *from2++;
          ++count2;
          count1 = 0;
          if (from2 == end2) {
            done = true;
            break;
          }
        } else {
          *to++ = *from1++;
          ++count1;
          count2 = 0;
          if (from1 == last1) {
            done = true;
            break;
          }
        }
      } while ((count1 | count2) < minGallop);
      cursor2 = int(from2 - a);
      len2 = int(end2 - from2);
      cursor1 = int(from1 - tmp);
      len1 = int(last1 - from1) + 1;
      dest = int(to - a);
    }
    if (done)
      break;

    do {
      count1 = GallopRight(a[cursor2], tmp, cursor1, len1, 0, c);
      if (count1 != 0) {
        std::memcpy(a + dest, tmp + cursor1, sizeof(void*) * size_t(count1));
        dest += count1;
        cursor1 += count1;
        len1 -= count1;
        if (len1 <= 1) {
          done = true;
          break;
        }
      }
      a[dest++] = a[cursor2++];
      if (--len2 == 0) {
        done = true;
        break;
      }
      count2 = GallopLeft(tmp[cursor1], a, cursor2, len2, 0, c);
      if (count2 != 0) {
        std::memmove(a + dest, a + cursor2, sizeof(void*) * size_t(count2));
        dest += count2;
        cursor2 += count2;
        len2 -= count2;
        if (len2 == 0) {
          done = true;
          break;
        }
      }
      a[dest++] = tmp[cursor1++];
      if (--len1 == 1) {
        done = true;
        break;
      }
      --minGallop;
    } while (count1 >= kMinGallop || count2 >= kMinGallop);
    if (done)
      break;
    if (minGallop < 0)
      minGallop = 0;
    minGallop += 2;
  }
  fMinGallop = minGallop < 1 ? 1 : minGallop;

  if (len1 == 1) {
    std::memmove(a + dest, a + cursor2, sizeof(void*) * size_t(len2));
    a[dest + len2] = tmp[cursor1];
  } else if (len1 == 0) {
    ContractViolated();
  } else {
    std::memcpy(a + dest, tmp + cursor1, sizeof(void*) * size_t(len1));
  }
}

void TTimSort::MergeHi(int base1, int len1Value, int base2, int len2Value) {
  check(len1Value > 0 && len2Value > 0 && base1 + len1Value == base2, "TTimSort.MergeHi: bad runs");
  void** a = fItems.data();
  void** tmp = EnsureCapacity(len2Value);
  const TComparator c = fComparer;
  int len1 = len1Value;
  int len2 = len2Value;
  std::memcpy(tmp, a + base2, sizeof(void*) * size_t(len2));
  int cursor1 = base1 + len1 - 1;
  int cursor2 = len2 - 1;
  int dest = base2 + len2 - 1;

  a[dest--] = a[cursor1--];
  if (--len1 == 0) {
    std::memcpy(a + dest - (len2 - 1), tmp, sizeof(void*) * size_t(len2));
    return;
  }
  if (len2 == 1) {
    dest -= len1;
    cursor1 -= len1;
    std::memmove(a + dest + 1, a + cursor1 + 1, sizeof(void*) * size_t(len1));
    a[dest] = tmp[cursor2];
    return;
  }

  int minGallop = fMinGallop;
  for (;;) {
    int count1 = 0;
    int count2 = 0;
    bool done = false;
    {
      // As in MergeLo. past1 is one after run 1's current item, so that it never points
      // before the array.
      void** past1 = a + cursor1 + 1;
      void** const first1 = past1 - len1;
      void** from2 = tmp + cursor2;
      void** const first2 = from2 - len2 + 1;
      void** to = a + dest;
      do {
        if (c(*from2, past1[-1]) < 0) {
          *to-- = *--past1;
          ++count1;
          count2 = 0;
          if (past1 == first1) {
            done = true;
            break;
          }
        } else {
          *to-- = *from2--;
          ++count2;
          count1 = 0;
          if (from2 == first2) {
            done = true;
            break;
          }
        }
      } while ((count1 | count2) < minGallop);
      cursor1 = int(past1 - a) - 1;
      len1 = int(past1 - first1);
      cursor2 = int(from2 - tmp);
      len2 = int(from2 - first2) + 1;
      dest = int(to - a);
    }
    if (done)
      break;

    do {
      count1 = len1 - GallopRight(tmp[cursor2], a, base1, len1, len1 - 1, c);
      if (count1 != 0) {
        dest -= count1;
        cursor1 -= count1;
        len1 -= count1;
        std::memmove(a + dest + 1, a + cursor1 + 1, sizeof(void*) * size_t(count1));
        if (len1 == 0) {
          done = true;
          break;
        }
      }
      a[dest--] = tmp[cursor2--];
      if (--len2 == 1) {
        done = true;
        break;
      }
      count2 = len2 - GallopLeft(a[cursor1], tmp, 0, len2, len2 - 1, c);
      if (count2 != 0) {
        dest -= count2;
        cursor2 -= count2;
        len2 -= count2;
        std::memcpy(a + dest + 1, tmp + cursor2 + 1, sizeof(void*) * size_t(count2));
        if (len2 <= 1) {
          done = true;
          break;
        }
      }
      a[dest--] = a[cursor1--];
      if (--len1 == 0) {
        done = true;
        break;
      }
      --minGallop;
    } while (count1 >= kMinGallop || count2 >= kMinGallop);
    if (done)
      break;
    if (minGallop < 0)
      minGallop = 0;
    minGallop += 2;
  }
  fMinGallop = minGallop < 1 ? 1 : minGallop;

  if (len2 == 1) {
    dest -= len1;
    cursor1 -= len1;
    std::memmove(a + dest + 1, a + cursor1 + 1, sizeof(void*) * size_t(len1));
    a[dest] = tmp[cursor2];
  } else if (len2 == 0) {
    ContractViolated();
  } else {
    std::memcpy(a + dest - (len2 - 1), tmp, sizeof(void*) * size_t(len2));
  }
}

// ---------------------------------------------------------------------------------------------

void TimSort(TPointerList& items, int loValue, int hiValue, TComparator comparer) {
  CheckSortArguments(items, loValue, hiValue, comparer);
  void** a = items.data();
  int lo = loValue;
  const int hi = hiValue + 1;
  int remaining = hi - lo;
  if (remaining < 2)
    return;
  if (remaining < kMinMerge) {
    const int initRunLen = CountRunAndMakeAscending(a, lo, hi, comparer);
    BinarySort(a, lo, hi, lo + initRunLen, comparer);
    return;
  }

  TTimSort sorter(items, remaining, comparer);
  const int minRun = MinRunLength(remaining);
  do {
    int runLen = CountRunAndMakeAscending(a, lo, hi, comparer);
    if (runLen < minRun) {
      const int force = std::min(remaining, minRun);
      BinarySort(a, lo, lo + force, lo + runLen, comparer);
      runLen = force;
    }
    sorter.PushRun(lo, runLen);
    sorter.MergeCollapse();
    lo += runLen;
    remaining -= runLen;
  } while (remaining != 0);
  check(lo == hi, "TimSort: Lo = Hi + 1 after the last run");
  sorter.MergeForceCollapse();
  check(sorter.StackSize() == 1, "TimSort: one run remains");
}

void MergeAdjacentRuns(TPointerList& items, int base1, int len1, int base2, int len2,
                       TComparator comparer) {
  TTimSort sorter(items, len1 + len2, comparer);
  sorter.PushRun(base1, len1);
  sorter.PushRun(base2, len2);
  sorter.MergeForceCollapse();
}

// cppcheck-suppress passedByValue ; TComparator is a small non-owning view, cheap to copy
bool IsSorted(const TPointerList& items, int lo, int hi, TComparator comparer) {
  for (int i = lo + 1; i <= hi; ++i)
    if (comparer(items[size_t(i - 1)], items[size_t(i)]) > 0)
      return false;
  return true;
}

void SetMaxSortingThreads(int value) {
  gMaxSortingThreads.store(value);
}

int MaxSortingThreads() {
  const int value = gMaxSortingThreads.load();
  if (value >= 1)
    return value;
  return std::max(1, int(std::thread::hardware_concurrency()));
}

int MaxSortingThreadsSwitch(const std::vector<std::string>& arguments) {
  static constexpr std::string_view kName = "maxsortingthreads";
  for (size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    if (argument.size() != kName.size() + 1 || (argument[0] != '-' && argument[0] != '/'))
      continue;
    bool matches = true;
    for (size_t k = 0; k < kName.size() && matches; ++k) {
      char ch = argument[k + 1];
      if (ch >= 'A' && ch <= 'Z')
        ch = char(ch - 'A' + 'a');
      matches = ch == kName[k];
    }
    if (!matches)
      continue;
    if (i + 1 == arguments.size())
      return 0;
    const std::string& text = arguments[i + 1];
    const char* first = text.data();
    const char* last = text.data() + text.size();
    if (first != last && *first == '+')
      ++first;
    int value = 0;
    const auto [end, error] = std::from_chars(first, last, value);
    return error == std::errc() && end == last && first != last ? value : 0;
  }
  return 0;
}

void InitMaxSortingThreads(int argc, const char* const* argv) {
  std::vector<std::string> arguments;
  for (int i = 1; i < argc; ++i)
    arguments.emplace_back(argv[i]);
  SetMaxSortingThreads(MaxSortingThreadsSwitch(arguments));
}

int SortingThreadCount(int count, int maximumThreadCount) {
  int t = count / kItemsPerThread;
  t = std::min(t, MaxSortingThreads());
  t = std::min(t, kMaxThreads);
  if (maximumThreadCount >= 1)
    t = std::min(t, maximumThreadCount);
  return std::max(t, 1);
}

// ---------------------------------------------------------------------------------------------
// Parallel sort. Thread i sorts its block, then the blocks are merged in a tree: at step 2, 4,
// 8, ... the threads first..last of a group merge the group's lower half (already merged,
// described by task `first`) with its upper half (task `last`). The group's last thread
// splits the merge into one independent piece per thread and gives each piece its place;
// every thread then moves its own piece there and merges it. All threads meet at barriers:
// before each split (the blocks are finished), after it (the pieces are known), and between
// reading the pieces out and writing them to their places (no piece is overwritten before
// it is read). After the last merge every thread checks that its piece is in order.
//
// A failure in any thread is recorded (the first one wins) and every thread skips the work
// that is left but still passes every barrier, so none is left waiting; the caller joins the
// workers and rethrows the recorded error.

namespace {

struct TSortingTask {
  int Lo = 0;
  int Count = 0;
  int Base1 = 0;
  int Len1 = 0;
  int Base2 = 0;
  int Len2 = 0;
  // Where the piece goes (its A part, then its B part), and which parts must move there.
  int Dest = 0;
  bool MoveA = false;
  bool MoveB = false;
};

struct TSortingTasks {
  // cppcheck-suppress passedByValue ; TComparator is a small non-owning view, cheap to copy
  TSortingTasks(TPointerList& items, TComparator comparer, int threadCount)
      : Items(items), Comparer(comparer), ThreadCount(threadCount), Barrier(threadCount) {}

  TPointerList& Items;
  TComparator Comparer;
  int ThreadCount;
  TSortingTask Threads[kMaxThreads];
  std::barrier<> Barrier;
  std::atomic<bool> Failed{false};
  std::atomic<bool> NotSorted{false};
  std::mutex ErrorLock;
  std::exception_ptr Error;

  void Fail(std::exception_ptr error) {
    std::lock_guard lock(ErrorLock);
    if (!Error)
      Error = std::move(error);
    Failed.store(true);
  }

  template <class Work> void Guarded(Work&& work) {
    if (Failed.load())
      return;
    try {
      work();
    } catch (...) {
      Fail(std::current_exception());
    }
  }
};

// The group of threads that `index` belongs to at `step`, and whether that group has a merge
// to do there (a group equal to the one of the previous step has been merged already).
struct Group {
  int First;
  int Last;
  bool Active;
};

Group GroupAt(int step, int index, int threadCount) {
  const int first = index / step * step;
  const int last = std::min(first + step - 1, threadCount - 1);
  const int half = step / 2;
  const bool active = first != last && last / half * half != first;
  return {first, last, active};
}

void SplitMerge(TSortingTasks& tasks, int first, int last) {
  TSortingTask* t = tasks.Threads;
  void** a = tasks.Items.data();
  const int lo1 = t[first].Lo;
  const int len1 = t[first].Count;
  const int lo2 = t[last].Lo;
  const int len2 = t[last].Count;
  const int k = last - first + 1;
  check(lo1 + len1 == lo2 && k >= 2, "SplitMerge: blocks are not adjacent");

  // Piece j takes len1 div k items of A, and the B items that compare less than the first A
  // item of piece j + 1; the last piece takes what remains.
  const int endB = lo2 + len2;
  int ca = lo1;
  int cb = lo2;
  for (int j = first; j <= last; ++j) {
    TSortingTask& task = t[j];
    task.Base1 = ca;
    if (j < last) {
      task.Len1 = len1 / k;
      void* bound = a[ca + task.Len1];
      int left = cb;
      int right = endB;
      while (left < right) {
        const int mid = left + (right - left) / 2;
        if (tasks.Comparer(bound, a[mid]) > 0)
          left = mid + 1;
        else
          right = mid;
      }
      task.Base2 = cb;
      task.Len2 = left - cb;
    } else {
      task.Len1 = lo1 + len1 - ca;
      task.Base2 = cb;
      task.Len2 = endB - cb;
    }
    ca += task.Len1;
    cb += task.Len2;
  }
  int sumA = 0;
  int sumB = 0;
  for (int j = first; j <= last; ++j) {
    if (j > first)
      sumA += t[j].Len1;
    if (j < last)
      sumB += t[j].Len2;
  }
  check(sumA + t[first].Len1 == len1 && sumB + t[last].Len2 == len2,
        "SplitMerge: pieces do not cover both blocks");

  // The pieces go side by side: A0 B0 A1 B1 ... A(k-1) B(k-1). A0 and the last B part are in
  // place already; when no piece but the last holds B items, every piece is.
  int dest = lo1;
  for (int j = first; j <= last; ++j) {
    TSortingTask& task = t[j];
    task.Dest = dest;
    task.MoveA = sumB > 0 && j > first;
    task.MoveB = sumB > 0 && j < last && task.Len2 > 0;
    dest += task.Len1 + task.Len2;
    task.Lo = lo1;
    task.Count = len1 + len2;
  }
  check(dest == endB && t[first].Dest == lo1 && t[last].Dest + t[last].Len1 + t[last].Len2 == endB,
        "SplitMerge: pieces leave a gap");
}

// Reads the parts of this thread's piece that must move into `buffer`.
void ReadPiece(TSortingTasks& tasks, int index, std::vector<void*>& buffer) {
  const TSortingTask& task = tasks.Threads[index];
  void* const* a = tasks.Items.data();
  buffer.clear();
  if (task.MoveA)
    buffer.insert(buffer.end(), a + task.Base1, a + task.Base1 + task.Len1);
  if (task.MoveB)
    buffer.insert(buffer.end(), a + task.Base2, a + task.Base2 + task.Len2);
}

// Writes the moved parts to the piece's place; afterwards Base1 + Len1 = Base2.
void WritePiece(TSortingTasks& tasks, int index, const std::vector<void*>& buffer) {
  TSortingTask& task = tasks.Threads[index];
  void** a = tasks.Items.data();
  size_t from = 0;
  if (task.MoveA) {
    std::memcpy(a + task.Dest, buffer.data(), sizeof(void*) * size_t(task.Len1));
    from = size_t(task.Len1);
  }
  if (task.MoveB)
    std::memcpy(a + task.Dest + task.Len1, buffer.data() + from, sizeof(void*) * size_t(task.Len2));
  task.Base1 = task.Dest;
  task.Base2 = task.Dest + task.Len1;
  task.MoveA = task.MoveB = false;
}

void RunMergePiece(TSortingTasks& tasks, int index) {
  const TSortingTask& task = tasks.Threads[index];
  if (task.Len2 > 0 && task.Len1 > 0)
    MergeAdjacentRuns(tasks.Items, task.Base1, task.Len1, task.Base2, task.Len2, tasks.Comparer);
}

// After the last merge the pieces tile the range: each thread checks its own piece and the
// step from the item before it.
void CheckPiece(TSortingTasks& tasks, int index, int lo) {
  const TSortingTask& task = tasks.Threads[index];
  const int first = std::max(task.Base1 - 1, lo);
  const int last = task.Base2 + task.Len2 - 1;
  if (!IsSorted(tasks.Items, first, last, tasks.Comparer))
    tasks.NotSorted.store(true);
}

void RunSortingThread(TSortingTasks& tasks, int index, int lo) noexcept {
  const TSortingTask& own = tasks.Threads[index];
  // cppcheck-suppress throwInNoexceptFunction ; Guarded catches and records every exception
  tasks.Guarded([&] { TimSort(tasks.Items, own.Lo, own.Lo + own.Count - 1, tasks.Comparer); });
  int p = 1;
  while (p < tasks.ThreadCount)
    p *= 2;
  std::vector<void*> buffer;
  for (int step = 2; step <= p; step *= 2) {
    const Group group = GroupAt(step, index, tasks.ThreadCount);
    tasks.Barrier.arrive_and_wait();
    if (group.Active && group.Last == index)
      tasks.Guarded([&] { SplitMerge(tasks, group.First, group.Last); });
    tasks.Barrier.arrive_and_wait();
    if (group.Active)
      tasks.Guarded([&] { ReadPiece(tasks, index, buffer); });
    tasks.Barrier.arrive_and_wait();
    if (group.Active) {
      tasks.Guarded([&] {
        WritePiece(tasks, index, buffer);
        RunMergePiece(tasks, index);
      });
    }
  }
  tasks.Barrier.arrive_and_wait();
  tasks.Guarded([&] { CheckPiece(tasks, index, lo); });
}

// cppcheck-suppress passedByValue ; TComparator is a small non-owning view, cheap to copy
void CheckSorted(const TPointerList& items, int lo, int hi, TComparator comparer) {
  check(IsSorted(items, lo, hi, comparer), "Not sorted list after sorting!");
}

} // namespace

void ParallelSort(TPointerList& items, int lo, int hi, TComparator comparer,
                  int maximumThreadCount) {
  CheckSortArguments(items, lo, hi, comparer);
  const int count = hi - lo + 1;
  const int threadCount = SortingThreadCount(count, maximumThreadCount);
  if (threadCount < 2) {
    TimSort(items, lo, hi, comparer);
    CheckSorted(items, lo, hi, comparer);
    return;
  }

  TSortingTasks tasks(items, comparer, threadCount);
  const int chunk = count / threadCount;
  for (int i = 0; i < threadCount; ++i) {
    tasks.Threads[i].Lo = lo + i * chunk;
    tasks.Threads[i].Count = i < threadCount - 1 ? chunk : hi - (lo + i * chunk) + 1;
  }

  std::vector<std::thread> workers;
  workers.reserve(size_t(threadCount - 1));
  for (int i = 0; i < threadCount - 1; ++i) {
    try {
      workers.emplace_back(RunSortingThread, std::ref(tasks), i, lo);
    } catch (...) {
      // Threads that could not start never reach the barrier: stand in for them.
      tasks.Fail(std::current_exception());
      for (int missing = i; missing < threadCount - 1; ++missing)
        tasks.Barrier.arrive_and_drop();
      break;
    }
  }
  RunSortingThread(tasks, threadCount - 1, lo);
  for (std::thread& worker : workers)
    worker.join();
  if (tasks.Error)
    std::rethrow_exception(tasks.Error);

  const TSortingTask& whole = tasks.Threads[threadCount - 1];
  check(whole.Lo == lo && whole.Count == count, "ParallelSort: the last task covers the range");
  check(!tasks.NotSorted.load(), "Not sorted list after sorting!");
}
