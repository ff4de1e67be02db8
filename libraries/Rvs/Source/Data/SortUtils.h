#pragma once
// Stable sorting of pointer arrays: TimSort on one thread and a parallel variant that sorts
// blocks on worker threads and merges them in a tree. The pointers are never dereferenced;
// only the comparison looks at what they point to.

#include "Platform/Rtl/Exception.h"

#include <memory>
#include <string>
#include <type_traits>
#include <vector>

using TPointerList = std::vector<void*>;

// Raised when a comparison is found not to be a consistent total preorder.
TT_DECLARE_EXCEPTION(EInvalidArgument, Exception)

// A comparison of two items: negative when Item1 sorts before Item2, zero when equal,
// positive when after. It refers to a callable without owning it, so it is valid only while
// that callable lives (a lambda passed straight to a sort call lives for the whole call).
class TComparator {
 public:
  TComparator() = default;
  // A plain function is called directly: one indirect call per comparison, not two.
  TComparator(int (*function)(void*, void*)) : fFunction(function) {}
  template <class F, class = std::enable_if_t<!std::is_same_v<std::decay_t<F>, TComparator> &&
                                              !std::is_function_v<std::remove_reference_t<F>>>>
  TComparator(F&& f)
      : fObject(const_cast<void*>(static_cast<const void*>(std::addressof(f)))),
        fCall([](void* object, void* item1, void* item2) -> int {
          return (*static_cast<std::remove_reference_t<F>*>(object))(item1, item2);
        }) {}

  int operator()(void* item1, void* item2) const {
    return fFunction ? fFunction(item1, item2) : fCall(fObject, item1, item2);
  }
  explicit operator bool() const { return fFunction != nullptr || fCall != nullptr; }

 private:
  int (*fFunction)(void*, void*) = nullptr;
  void* fObject = nullptr;
  int (*fCall)(void*, void*, void*) = nullptr;
};

// Sorts Items[Lo..Hi] (both inclusive) stably on the calling thread.
void TimSort(TPointerList& items, int loValue, int hiValue, TComparator comparer);

// Sorts Items[Lo..Hi] stably, on up to 16 threads when the range is large: one thread per
// 8192 items, at most MaxSortingThreads() and at most MaximumThreadCount (below 1: no limit
// of the caller's). Returns when the range is sorted and every worker has ended; an error
// raised in any thread reaches the caller.
void ParallelSort(TPointerList& items, int lo, int hi, TComparator comparer,
                  int maximumThreadCount = 0);

// The number of threads ParallelSort uses for Count items.
int SortingThreadCount(int count, int maximumThreadCount);

// True when Comparer(Items[i-1], Items[i]) <= 0 for every i in Lo+1..Hi.
bool IsSorted(const TPointerList& items, int lo, int hi, TComparator comparer);

// Merges the adjacent sorted stretches Items[Base1, Base1+Len1) and [Base2, Base2+Len2).
void MergeAdjacentRuns(TPointerList& items, int base1, int len1, int base2, int len2,
                       TComparator comparer);

// The process-wide limit of sorting threads. Program entry sets it from the
// "maxsortingthreads" switch; a value below 1 means the number of processors.
void SetMaxSortingThreads(int value);
int MaxSortingThreads();

// The value of the "maxsortingthreads" switch in the program's arguments (the program name
// excluded): an argument of "-" or "/" and the name in any ASCII case, its value the next
// argument as a decimal integer. The first such switch decides; 0 when it is absent, given
// last or followed by no integer.
int MaxSortingThreadsSwitch(const std::vector<std::string>& arguments);
// SetMaxSortingThreads from the switch in argv[1..argc-1].
void InitMaxSortingThreads(int argc, const char* const* argv);

// The state of one TimSort of one range: the pending run stack and the merge buffer.
class TTimSort {
 public:
  TTimSort(TPointerList& items, int len, TComparator comparer);
  ~TTimSort();
  TTimSort(const TTimSort&) = delete;
  TTimSort& operator=(const TTimSort&) = delete;

  // The temporary buffer, with at least MinCapacity slots.
  void** EnsureCapacity(int minCapacity);

  void PushRun(int runBase, int runLen);
  // Merges pending runs until the stack satisfies, for every i,
  // RunLen[i-2] > RunLen[i-1] + RunLen[i] and RunLen[i-1] > RunLen[i].
  void MergeCollapse();
  void MergeForceCollapse();
  int StackSize() const { return fStackSize; }
  void MergeLo(int base1, int len1Value, int base2, int len2Value);
  void MergeHi(int base1, int len1Value, int base2, int len2Value);

 private:
  void MergeAt(int i);

  TPointerList& fItems;
  int fItemsLen;
  std::unique_ptr<void*[]> fTmp;
  int fTmpLen;
  TComparator fComparer;
  int fMinGallop;
  int fStackLen;
  int fStackSize = 0;
  std::unique_ptr<int[]> fRunBase;
  std::unique_ptr<int[]> fRunLen;
};
