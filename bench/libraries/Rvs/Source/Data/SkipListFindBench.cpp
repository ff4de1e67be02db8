// The unrolled skip list's ordered search at 10^6 items, each a pointer to a value the
// comparison reads (as a view's records are): Find, which walks the buckets, beside a binary
// search that reads the items by position and std::lower_bound over a plain array.

#include "libraries/Rvs/Source/Data/SmartList.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <random>
#include <vector>

namespace {

constexpr int kCount = 1000000;

int CompareValues(void* a, void* b) {
  const int64_t x = *static_cast<const int64_t*>(a);
  const int64_t y = *static_cast<const int64_t*>(b);
  return x < y ? -1 : (x > y ? 1 : 0);
}

// Values spread over memory in random order, listed in value order.
struct TSorted {
  std::vector<std::unique_ptr<int64_t>> values;
  std::vector<void*> order;
  TUnrolledSkipList list;
  std::vector<int64_t> keys;

  TSorted() {
    std::mt19937 random(5);
    std::vector<int> shuffled(kCount);
    for (int i = 0; i < kCount; ++i)
      shuffled[size_t(i)] = i;
    std::shuffle(shuffled.begin(), shuffled.end(), random);
    // Allocated in shuffled order, so that neighbours in value order lie apart.
    std::vector<std::unique_ptr<int64_t>> spread(kCount);
    for (int i : shuffled)
      spread[size_t(i)] = std::make_unique<int64_t>(int64_t(i) * 2);
    values.swap(spread);
    for (const auto& value : values) {
      order.push_back(value.get());
      list.Add(value.get());
    }
    for (int i = 0; i < 4096; ++i)
      keys.push_back(int64_t(random() % (2 * kCount)));
  }
};

TSorted& Sorted() {
  static TSorted sorted;
  return sorted;
}

void BM_SkipList_FindWalk(benchmark::State& state) {
  TSorted& s = Sorted();
  size_t k = 0;
  for (auto _ : state) {
    int64_t key = s.keys[k++ & 4095];
    int index;
    benchmark::DoNotOptimize(s.list.Find(&key, index, CompareValues));
    benchmark::DoNotOptimize(index);
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_SkipList_FindByPosition(benchmark::State& state) {
  TSorted& s = Sorted();
  size_t k = 0;
  for (auto _ : state) {
    int64_t key = s.keys[k++ & 4095];
    int low = 0;
    int high = s.list.Count() - 1;
    while (low <= high) {
      const int mid = low + (high - low) / 2;
      if (CompareValues(s.list.Get(mid), &key) < 0)
        low = mid + 1;
      else
        high = mid - 1;
    }
    benchmark::DoNotOptimize(low);
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_Vector_LowerBound(benchmark::State& state) {
  TSorted& s = Sorted();
  size_t k = 0;
  for (auto _ : state) {
    int64_t key = s.keys[k++ & 4095];
    const auto at = std::lower_bound(s.order.begin(), s.order.end(), &key,
                                     [](void* a, void* b) { return CompareValues(a, b) < 0; });
    benchmark::DoNotOptimize(at);
  }
  state.SetItemsProcessed(state.iterations());
}

} // namespace

BENCHMARK(BM_SkipList_FindWalk);
BENCHMARK(BM_SkipList_FindByPosition);
BENCHMARK(BM_Vector_LowerBound);
