// Sorting 10^4 to 10^7 record pointers with an indirect comparison (the pointers are sorted,
// the keys live in the records, and every sort calls the comparison through a pointer, as
// the data-table engine's comparisons are called): TimSort and the parallel sort against
// std::stable_sort, std::sort and, where it builds, libstdc++'s parallel stable sort, all in
// one run; std::stable_sort also with the key test inlined, as a reference.
// Inputs: random keys, presorted, reversed, and few distinct keys (8).
//
// Aims: random input within 1.2x of std::stable_sort on one thread; presorted and reversed
// input in one pass, at least 10x faster than std::stable_sort; the parallel sort at least
// 5x faster than TimSort for 10^7 items on 8 cores. The ratio table after the run says
// which aims are met on this machine.

#include "BenchRatios.h"
#include "libraries/Rvs/Source/Data/SortUtils.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#ifdef TT_HAVE_GNU_PARALLEL
#include <parallel/algorithm>
#endif

namespace {

struct TRecord {
  int64_t Key;
  int64_t Payload;
};

int CompareRecords(void* a, void* b) {
  const int64_t x = static_cast<const TRecord*>(a)->Key;
  const int64_t y = static_cast<const TRecord*>(b)->Key;
  return x < y ? -1 : x > y ? 1 : 0;
}

// Read through a volatile pointer, so that no sort can see which function it calls and
// inline it: every sort pays the same indirect call per comparison.
int (*volatile gCompare)(void*, void*) = CompareRecords;

enum TPattern { pRandom, pPresorted, pReversed, pFewDistinct };
const char* const kPatternNames[] = {"random", "presorted", "reversed", "few-distinct"};

// The records and their pointer list for one case; one case is kept at a time, since the
// benchmarks of a case run one after another.
struct TInput {
  int Count = -1;
  int Pattern = -1;
  std::vector<TRecord> Records;
  TPointerList Pointers;
};

const TPointerList& Input(int count, int pattern) {
  static TInput input;
  if (input.Count != count || input.Pattern != pattern) {
    input.Count = count;
    input.Pattern = pattern;
    input.Records.assign(size_t(count), TRecord{});
    std::mt19937_64 random(uint64_t(count) * 31 + uint64_t(pattern));
    for (int i = 0; i < count; ++i) {
      int64_t key = 0;
      switch (pattern) {
      case pRandom:
        key = int64_t(random() >> 1);
        break;
      case pPresorted:
        key = i;
        break;
      case pReversed:
        key = count - i;
        break;
      case pFewDistinct:
        key = int64_t(random() % 8);
        break;
      }
      input.Records[size_t(i)] = {key, i};
    }
    input.Pointers.resize(size_t(count));
    for (int i = 0; i < count; ++i)
      input.Pointers[size_t(i)] = &input.Records[size_t(i)];
  }
  return input.Pointers;
}

template <class Sort> void RunSort(benchmark::State& state, int count, int pattern, Sort sort) {
  const TPointerList& source = Input(count, pattern);
  TPointerList items;
  for (auto _ : state) {
    state.PauseTiming();
    items = source;
    state.ResumeTiming();
    sort(items);
    benchmark::DoNotOptimize(items.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * count);
}

void Register(const std::string& variant, int count, int pattern,
              const std::function<void(TPointerList&)>& sort) {
  const std::string name =
      "Sort/" + variant + "/" + kPatternNames[pattern] + "/" + std::to_string(count);
  benchmark::RegisterBenchmark(
      name.c_str(),
      [count, pattern, sort](benchmark::State& state) { RunSort(state, count, pattern, sort); })
      ->UseRealTime()
      ->Unit(benchmark::kMillisecond);
}

} // namespace

int main(int argc, char** argv) {
  for (int pattern : {pRandom, pPresorted, pReversed, pFewDistinct}) {
    for (int count : {10000, 100000, 1000000, 10000000}) {
      // The standard sorts get the comparison through the same indirect call as ours, so
      // that the algorithms are compared; "inlined" lets the compiler inline the key test.
      Register("std::stable_sort", count, pattern, [](TPointerList& items) {
        const TComparator compare(gCompare);
        std::stable_sort(items.begin(), items.end(),
                         [compare](void* a, void* b) { return compare(a, b) < 0; });
      });
      Register("std::stable_sort-inlined", count, pattern, [](TPointerList& items) {
        std::stable_sort(items.begin(), items.end(), [](void* a, void* b) {
          return static_cast<const TRecord*>(a)->Key < static_cast<const TRecord*>(b)->Key;
        });
      });
      Register("std::sort", count, pattern, [](TPointerList& items) {
        const TComparator compare(gCompare);
        std::sort(items.begin(), items.end(),
                  [compare](void* a, void* b) { return compare(a, b) < 0; });
      });
      Register("TimSort", count, pattern,
               [](TPointerList& items) { TimSort(items, 0, int(items.size()) - 1, gCompare); });
      Register("ParallelSort", count, pattern, [](TPointerList& items) {
        ParallelSort(items, 0, int(items.size()) - 1, gCompare);
      });
#ifdef TT_HAVE_GNU_PARALLEL
      Register("gnu_parallel", count, pattern, [](TPointerList& items) {
        const TComparator compare(gCompare);
        __gnu_parallel::stable_sort(items.begin(), items.end(),
                                    [compare](void* a, void* b) { return compare(a, b) < 0; });
      });
#endif
    }
  }
  std::printf("Processors: %u, sorting threads: %d\n", std::thread::hardware_concurrency(),
              MaxSortingThreads());
  return RunWithRatios(argc, argv,
                       {
                           {"Sort", "TimSort", "std::stable_sort", 1 / 1.2, "random"},
                           {"Sort", "TimSort", "std::stable_sort", 10, "presorted"},
                           {"Sort", "TimSort", "std::stable_sort", 10, "reversed"},
                           {"Sort", "TimSort", "std::stable_sort", 0, "few-distinct"},
                           {"Sort", "TimSort", "std::stable_sort-inlined"},
                           {"Sort", "TimSort", "std::sort"},
                           {"Sort", "ParallelSort", "TimSort", 5, "random/10000000"},
                           {"Sort", "ParallelSort", "TimSort", 0, "random/1000000"},
                           {"Sort", "ParallelSort", "TimSort", 0, "presorted"},
                           {"Sort", "ParallelSort", "TimSort", 0, "reversed"},
                           {"Sort", "ParallelSort", "TimSort", 0, "few-distinct"},
                           {"Sort", "ParallelSort", "std::stable_sort"},
                           {"Sort", "ParallelSort", "gnu_parallel"},
                       });
}
