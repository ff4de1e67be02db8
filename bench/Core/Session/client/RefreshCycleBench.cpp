// A refresh cycle of 10,000 changed ORDERS rows (30 fields, 302 bytes each) in packets of
// about 32 KiB, buffered and applied to a keyed table with three views as the session client
// applies them, beside the same 10,000 keyed updates through the table API from values
// decoded beforehand.

#include "bench/support/OrdersRefresh.h"
#include "libraries/Rvs/Source/Data/RvsRecordList.h"
#include "libraries/Rvs/Source/Data/RvsTables.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

constexpr int kRows = 10000;

struct TFixture : bench_rows::TOrdersRefresh {
  TFixture() : TOrdersRefresh(kRows) {
    Apply(); // every key exists: the cycles below update
  }
  void Cycle() { Apply(); }
};

void RefreshCycle(benchmark::State& state) {
  TFixture f;
  for (auto _ : state)
    f.Cycle();
  state.SetItemsProcessed(int64_t(state.iterations()) * kRows);
}

void KeyedUpdatesBaseline(benchmark::State& state) {
  TFixture f;
  std::vector<std::vector<Variant>> rows;
  rows.reserve(kRows);
  const int columns = f.orders->RvsTable->Columns()->Count();
  for (int r = 0; r < kRows; ++r) {
    TRvsRecord* record = f.orders->RvsTable->Records()->Records(r);
    std::vector<Variant> values;
    values.reserve(size_t(columns));
    for (int c = 0; c < columns; ++c)
      values.push_back(record->GetDataI(c));
    rows.push_back(std::move(values));
  }
  for (auto _ : state)
    for (const std::vector<Variant>& values : rows)
      benchmark::DoNotOptimize(f.orders->RvsTable->Upsert(values));
  state.SetItemsProcessed(int64_t(state.iterations()) * kRows);
}

} // namespace

BENCHMARK(RefreshCycle)->Unit(benchmark::kMillisecond);
BENCHMARK(KeyedUpdatesBaseline)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
