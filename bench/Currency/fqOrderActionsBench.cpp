// Preparing the withdrawal packet of 10,000 selected orders (the active ones, the lowest 99
// order numbers), beside std::sort of the same order numbers already read into a vector (the
// floor: ordering the selection by number).

#include "Currency/fqOrderActions.h"

#include "libraries/Rvs/Source/Data/RvsColumns.h"
#include "libraries/Rvs/Source/Data/RvsRecordList.h"
#include "libraries/Rvs/Source/Data/RvsRecords.h"
#include "libraries/Rvs/Source/Data/RvsTables.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <vector>

namespace {

constexpr int kOrders = 10000;

struct TBenchSelection {
  TRvsTable orders{QStringLiteral("ORDERS")};
  std::vector<TRvsRecord*> rows;
  std::vector<int64_t> numbers;

  TBenchSelection() {
    orders.Columns()->Add(QStringLiteral("ORDERNO"), dtInt64);
    orders.Columns()->Add(QStringLiteral("STATUS"), dtChars)->SetLength(1);
    orders.Columns()->Add(QStringLiteral("SECCODE"), dtChars)->SetLength(12);
    std::mt19937_64 random(7);
    for (int i = 0; i < kOrders; ++i) {
      const int64_t number = int64_t(9000000000) + int64_t(random() % 1000000000);
      orders.Insert(
          {Variant(number), Variant(QStringLiteral("O")), Variant(QStringLiteral("USD000UTSTOM"))});
      numbers.push_back(number);
    }
    // A grid's marks come in the order the user made them, not the table's.
    for (int i = 0; i < kOrders; ++i)
      rows.push_back(orders.Records()->Records(i));
    std::shuffle(rows.begin(), rows.end(), random);
  }
};

TBenchSelection& Selection() {
  static TBenchSelection selection;
  return selection;
}

void BM_WdOrdersPacket(benchmark::State& state) {
  TBenchSelection& s = Selection();
  for (auto _ : state) {
    TWdOrdersPacket packet = WdOrdersPacket(s.rows);
    benchmark::DoNotOptimize(packet.Numbers.data());
  }
  state.SetItemsProcessed(state.iterations() * kOrders);
}
BENCHMARK(BM_WdOrdersPacket)->Unit(benchmark::kMicrosecond);

void BM_SortNumbers(benchmark::State& state) {
  TBenchSelection& s = Selection();
  for (auto _ : state) {
    std::vector<int64_t> numbers = s.numbers;
    std::sort(numbers.begin(), numbers.end());
    benchmark::DoNotOptimize(numbers.data());
  }
  state.SetItemsProcessed(state.iterations() * kOrders);
}
BENCHMARK(BM_SortNumbers)->Unit(benchmark::kMicrosecond);

} // namespace
