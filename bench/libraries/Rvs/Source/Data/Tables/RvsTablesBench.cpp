// Tables, views and the table stream at scale:
// - keyed updates of a 500,000-row table with three ordered views, half of them moving their
//   row in a view: updates per second and the 99th percentile of one update, beside
//   libstdc++'s order-statistics tree doing the same positional moves; once with bare views
//   (/0) and once with a link on every view (/1), as grids would be attached, with the
//   allocations made per update (the bench's own value list is one of them);
// - keyed inserts (upserts of new keys) into the same table;
// - a bulk load of 1,000,000 rows under the massive status and the one rebuild of the views
//   it ends with, on one thread and in parallel;
// - the table stream written to memory and read back, in bytes per second, beside memcpy of
//   the same bytes and a plain file write;
// - a table of 1,000,000 rows with its key view loaded from its stream and destroyed, and its
//   memory per record beside the raw size of a record's values; the same with three ordered
//   views besides.
// The ratios after the table set each figure beside its baseline of the same run.

#include "bench/libraries/Rvs/Source/Data/BenchRatios.h"
#include "bench/support/AllocationCounter.h"
#include "libraries/Rvs/Source/Data/RvsRecords.h"
#include "libraries/Rvs/Source/Data/RvsTables.h"
#include "libraries/Rvs/Source/Data/SortUtils.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <ext/pb_ds/assoc_container.hpp>
#include <ext/pb_ds/tree_policy.hpp>
#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <new>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int kRows = 500000;
constexpr int kUpdates = 100000;
constexpr int kBulkRows = 1000000;

std::unique_ptr<TRvsTable> MakeTable() {
  auto table = std::make_unique<TRvsTable>(QStringLiteral("BENCH"));
  table->Columns()->Add(QStringLiteral("ID"), dtInteger);
  table->Columns()->Add(QStringLiteral("A"), dtInteger);
  table->Columns()->Add(QStringLiteral("B"), dtInt64);
  table->Columns()->Add(QStringLiteral("C"), dtString)->SetLength(12);
  table->Columns()->Add(QStringLiteral("D"), dtDouble);
  table->SetPrimaryKey(QStringLiteral("ID"));
  return table;
}

std::vector<Variant> RowValues(int id, std::mt19937& random) {
  return {id, int(random() % 100000), int64_t(random() % 1000000),
          QStringLiteral("S%1").arg(random() % 5000), double(random() % 1000) / 8};
}

// A loaded table with three ordered views besides the primary one.
struct TLoaded {
  std::unique_ptr<TRvsTable> table = MakeTable();
  std::mt19937 random{42};
  explicit TLoaded(int rows) {
    table->EnterStatus(mtsMassive);
    for (int i = 0; i < rows; ++i)
      table->Insert(RowValues(i, random));
    table->LeaveStatus();
    table->Select(QStringLiteral("A"));
    table->Select(QStringLiteral("B desc"));
    table->Select(QStringLiteral("C,A"));
  }
};

double Percentile99(std::vector<double>& samples) {
  if (samples.empty())
    return 0;
  const size_t at = samples.size() * 99 / 100;
  std::nth_element(samples.begin(), samples.begin() + at, samples.end());
  return samples[at];
}

// A link that only counts the events, as a grid would hear them.
class TCountingLink : public TRvsViewLink {
 public:
  int64_t events = 0;
  void HandleEvent(PRvsEvent) override { ++events; }
};

void BM_KeyedUpdate_Table(benchmark::State& state) {
  TLoaded loaded(kRows);
  TRvsTable* table = loaded.table.get();
  // With state.range(0) set, every view has a link, so that each update is looked up and
  // told in every view (views without links skip the updates that leave them as they are).
  std::vector<std::unique_ptr<TCountingLink>> links;
  if (state.range(0) != 0)
    for (int i = 0; i < table->Views()->Count(); ++i) {
      links.push_back(std::make_unique<TCountingLink>());
      links.back()->SetView(table->Views()->Items(i));
    }
  std::mt19937 random(7);
  std::vector<double> latencies;
  latencies.reserve(kUpdates);
  const int64_t allocationsBefore = tt_bench::AllocationCount();
  for (auto _ : state) {
    for (int i = 0; i < kUpdates; ++i) {
      const int id = int(random() % kRows);
      const bool moves = i % 2 == 0;
      const auto start = std::chrono::steady_clock::now();
      // Half move their row in view "A"; the other half change a column no view orders by.
      if (moves)
        table->Upsert({id, int(random() % 100000)});
      else
        table->Upsert({id, Variant(), Variant(), Variant(), double(i)});
      latencies.push_back(
          std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start)
              .count());
    }
  }
  const int64_t allocations = tt_bench::AllocationCount() - allocationsBefore;
  state.SetItemsProcessed(int64_t(state.iterations()) * kUpdates);
  state.counters["p99_ns"] = Percentile99(latencies);
  if (tt_bench::CountsAllocations())
    state.counters["allocs_per_update"] =
        double(allocations) / double(int64_t(state.iterations()) * kUpdates);
}

// The same positional work on order-statistics trees: for each update, the old and new
// positions in three ordered indexes, moving the key in the first.
void BM_KeyedUpdate_OrderStatisticsTree(benchmark::State& state) {
  // The same work for either table case, so that each has its baseline by the same name.
  using TKey = std::pair<int64_t, int>;
  using TTree =
      __gnu_pbds::tree<TKey, __gnu_pbds::null_type, std::less<TKey>, __gnu_pbds::rb_tree_tag,
                       __gnu_pbds::tree_order_statistics_node_update>;
  std::mt19937 random(42);
  std::vector<int64_t> a(kRows), b(kRows), c(kRows);
  TTree byA, byB, byC;
  for (int i = 0; i < kRows; ++i) {
    a[size_t(i)] = random() % 100000;
    b[size_t(i)] = -int64_t(random() % 1000000);
    c[size_t(i)] = random() % 5000;
    byA.insert({a[size_t(i)], i});
    byB.insert({b[size_t(i)], i});
    byC.insert({c[size_t(i)], i});
  }
  std::mt19937 updates(7);
  std::vector<double> latencies;
  latencies.reserve(kUpdates);
  int64_t positions = 0;
  for (auto _ : state) {
    for (int i = 0; i < kUpdates; ++i) {
      const int id = int(updates() % kRows);
      const auto start = std::chrono::steady_clock::now();
      positions += int64_t(byA.order_of_key({a[size_t(id)], id}));
      positions += int64_t(byB.order_of_key({b[size_t(id)], id}));
      positions += int64_t(byC.order_of_key({c[size_t(id)], id}));
      if (i % 2 == 0) {
        byA.erase({a[size_t(id)], id});
        a[size_t(id)] = updates() % 100000;
        byA.insert({a[size_t(id)], id});
        positions += int64_t(byA.order_of_key({a[size_t(id)], id}));
      }
      latencies.push_back(
          std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start)
              .count());
    }
  }
  benchmark::DoNotOptimize(positions);
  state.SetItemsProcessed(int64_t(state.iterations()) * kUpdates);
  state.counters["p99_ns"] = Percentile99(latencies);
}

void BM_KeyedInsert_Table(benchmark::State& state) {
  TLoaded loaded(kRows);
  std::mt19937 random(9);
  int next = kRows;
  for (auto _ : state) {
    for (int i = 0; i < 10000; ++i)
      loaded.table->Upsert(RowValues(next++, random));
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * 10000);
}

// Loads 1,000,000 rows with the views switched off, then times the rebuild that ends the
// mass load.
void BM_BulkLoadPrepare(benchmark::State& state) {
  const int threads = int(state.range(0));
  const int saved = MaxSortingThreads();
  SetMaxSortingThreads(threads);
  for (auto _ : state) {
    auto table = MakeTable();
    table->Select(QStringLiteral("A"));
    table->Select(QStringLiteral("B desc"));
    std::mt19937 random(3);
    table->EnterStatus(mtsMassive);
    for (int i = 0; i < kBulkRows; ++i)
      table->Insert(RowValues(i, random));
    const auto start = std::chrono::steady_clock::now();
    table->LeaveStatus();
    state.SetIterationTime(
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  SetMaxSortingThreads(saved);
  state.SetItemsProcessed(int64_t(state.iterations()) * kBulkRows);
}

void BM_StreamSave_Table(benchmark::State& state) {
  TLoaded loaded(int(state.range(0)));
  int64_t bytes = 0;
  for (auto _ : state) {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    loaded.table->SaveToStream(buffer, true);
    bytes += buffer.size();
  }
  state.SetBytesProcessed(bytes);
}

void BM_StreamLoad_Table(benchmark::State& state) {
  TLoaded loaded(int(state.range(0)));
  QBuffer saved;
  saved.open(QIODevice::WriteOnly);
  loaded.table->SaveToStream(saved, true);
  QByteArray data = saved.data();
  int64_t bytes = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto target = MakeTable();
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    state.ResumeTiming();
    target->LoadFromStream(buffer);
    bytes += data.size();
    state.PauseTiming();
    target.reset();
    state.ResumeTiming();
  }
  state.SetBytesProcessed(bytes);
}

// The heap in use, in bytes, as the allocator counts it (headers of blocks included).
int64_t HeapBytes() {
  const struct mallinfo2 info = mallinfo2();
  return int64_t(info.uordblks + info.hblkhd);
}

// A table of 1,000,000 rows with only its key view, loaded from its stream and then
// destroyed; the destroy also reports the memory per record against the raw size of the
// five values (4 + 4 + 8 + 13 + 8 bytes: the string's 12 characters and its count byte).
void BM_TableLifetime(benchmark::State& state, bool destroy) {
  constexpr int kLifetimeRows = 1000000;
  QByteArray data;
  {
    auto source = MakeTable();
    std::mt19937 random(5);
    source->EnterStatus(mtsMassive);
    for (int i = 0; i < kLifetimeRows; ++i)
      source->Insert(RowValues(i, random));
    source->LeaveStatus();
    QBuffer saved(&data);
    saved.open(QIODevice::WriteOnly);
    source->SaveToStream(saved, true);
  }
  double perRecord = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto table = MakeTable();
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    const int64_t before = HeapBytes();
    if (!destroy)
      state.ResumeTiming();
    table->LoadFromStream(buffer);
    if (!destroy)
      state.PauseTiming();
    perRecord = double(HeapBytes() - before) / kLifetimeRows;
    if (destroy)
      state.ResumeTiming();
    table.reset();
    if (!destroy)
      state.ResumeTiming();
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * kLifetimeRows);
  if (destroy) {
    state.counters["bytes_per_record"] = perRecord;
    state.counters["raw_bytes"] = 4 + 4 + 8 + 13 + 8;
    state.counters["record_size"] = MakeTable()->Columns()->RecordSize();
    state.counters["ratio_to_raw"] = perRecord / (4 + 4 + 8 + 13 + 8);
  }
}

// The memory per record of a 1,000,000-row table with three ordered views besides the key
// view, each having found a record once (so that each keeps its records' places), against
// the raw size of the five values.
void BM_MemoryWithViews(benchmark::State& state) {
  constexpr int kMemoryRows = 1000000;
  double perRecord = 0;
  for (auto _ : state) {
    const int64_t before = HeapBytes();
    auto table = MakeTable();
    std::mt19937 random(6);
    table->EnterStatus(mtsMassive);
    for (int i = 0; i < kMemoryRows; ++i)
      table->Insert(RowValues(i, random));
    table->LeaveStatus();
    TRvsRecord* probe = table->Find({kMemoryRows / 2});
    for (const char* order : {"A", "B desc", "C,A"})
      benchmark::DoNotOptimize(table->Select(QString::fromLatin1(order))->IndexOf(probe));
    benchmark::DoNotOptimize(table->PrimaryView()->IndexOf(probe));
    perRecord = double(HeapBytes() - before) / kMemoryRows;
  }
  state.counters["bytes_per_record"] = perRecord;
  state.counters["ratio_to_raw"] = perRecord / (4 + 4 + 8 + 13 + 8);
}

// Random finds by primary key in tables of 10^4..10^6 rows, beside std::map of the same keys.
constexpr int kFinds = 100000;

void BM_FindKey_Table(benchmark::State& state) {
  const int rows = int(state.range(0));
  auto table = MakeTable();
  std::mt19937 random(4);
  table->EnterStatus(mtsMassive);
  for (int i = 0; i < rows; ++i)
    table->Insert(RowValues(i, random));
  table->LeaveStatus();
  table->Find({0}); // the key index is made on the first find
  int64_t found = 0;
  for (auto _ : state)
    for (int i = 0; i < kFinds; ++i)
      found += table->Find({int(random() % unsigned(rows))}) != nullptr ? 1 : 0;
  benchmark::DoNotOptimize(found);
  state.SetItemsProcessed(int64_t(state.iterations()) * kFinds);
}

void BM_FindKey_StdMap(benchmark::State& state) {
  const int rows = int(state.range(0));
  std::map<int, std::unique_ptr<int64_t>> map;
  for (int i = 0; i < rows; ++i)
    map.emplace(i, std::make_unique<int64_t>(i));
  std::mt19937 random(4);
  int64_t found = 0;
  for (auto _ : state)
    for (int i = 0; i < kFinds; ++i) {
      const auto it = map.find(int(random() % unsigned(rows)));
      found += it != map.end() ? *it->second : 0;
    }
  benchmark::DoNotOptimize(found);
  state.SetItemsProcessed(int64_t(state.iterations()) * kFinds);
}

// A view of 1,000,000 rows ordered by a 64-bit column, built again on one thread, beside
// TimSort of as many pointers to plain 64-bit keys of the same spread.
constexpr int kRebuildRows = 1000000;

void BM_Rebuild_View(benchmark::State& state) {
  auto table = MakeTable();
  std::mt19937 random(8);
  table->EnterStatus(mtsMassive);
  for (int i = 0; i < kRebuildRows; ++i)
    table->Insert(RowValues(i, random));
  table->LeaveStatus();
  TRvsView* view = table->Select(QStringLiteral("B desc"));
  // On one thread, as the baseline sorts.
  const int saved = MaxSortingThreads();
  SetMaxSortingThreads(1);
  for (auto _ : state)
    view->Refresh();
  SetMaxSortingThreads(saved);
  state.SetItemsProcessed(int64_t(state.iterations()) * kRebuildRows);
}

void BM_Rebuild_TimSort(benchmark::State& state) {
  std::mt19937 random(8);
  std::vector<int64_t> keys(kRebuildRows);
  for (int64_t& key : keys)
    key = -int64_t(random() % 1000000);
  TPointerList unsorted(kRebuildRows);
  for (int i = 0; i < kRebuildRows; ++i)
    unsorted[size_t(i)] = &keys[size_t(i)];
  std::shuffle(unsorted.begin(), unsorted.end(), random);
  auto compare = [](void* a, void* b) {
    const int64_t x = *static_cast<const int64_t*>(a);
    const int64_t y = *static_cast<const int64_t*>(b);
    return x < y ? -1 : (x > y ? 1 : 0);
  };
  for (auto _ : state) {
    state.PauseTiming();
    TPointerList items = unsorted;
    state.ResumeTiming();
    TimSort(items, 0, kRebuildRows - 1, compare);
    benchmark::DoNotOptimize(items.data());
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * kRebuildRows);
}

// The floor: the same number of bytes copied record by record, and written to a file.
void BM_StreamSave_MemcpyAndFile(benchmark::State& state) {
  TLoaded loaded(200000);
  QBuffer saved;
  saved.open(QIODevice::WriteOnly);
  loaded.table->SaveToStream(saved, true);
  const int64_t size = saved.size();
  const int recordSize = loaded.table->Columns()->RecordSize();
  std::vector<uint8_t> out(size_t(size) + size_t(recordSize));
  QTemporaryDir dir;
  int64_t bytes = 0;
  for (auto _ : state) {
    size_t at = 0;
    for (int i = 0; i < loaded.table->Records()->Count(); ++i) {
      std::memcpy(out.data() + at, loaded.table->Records()->Records(i)->Original(),
                  size_t(recordSize));
      at += size_t(recordSize);
    }
    QFile file(dir.filePath(QStringLiteral("raw.bin")));
    file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    file.write(reinterpret_cast<const char*>(out.data()), qint64(at));
    bytes += int64_t(at);
  }
  state.SetBytesProcessed(bytes);
}

void BM_StreamSave_File(benchmark::State& state) {
  TLoaded loaded(200000);
  QTemporaryDir dir;
  const QString name = dir.filePath(QStringLiteral("table.bin"));
  int64_t bytes = 0;
  for (auto _ : state) {
    loaded.table->SaveToFile(name, true);
    bytes += QFile(name).size();
  }
  state.SetBytesProcessed(bytes);
}

} // namespace

BENCHMARK(BM_KeyedUpdate_Table)
    ->Name("KeyedUpdate/Table")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KeyedUpdate_OrderStatisticsTree)
    ->Name("KeyedUpdate/OrderStatisticsTree")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KeyedInsert_Table)->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BulkLoadPrepare)
    ->Arg(1)
    ->Arg(16)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StreamSave_Table)->Name("Stream/Save")->Arg(200000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StreamLoad_Table)->Name("Stream/Load")->Arg(200000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StreamSave_File)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StreamSave_MemcpyAndFile)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_TableLifetime, load, false)
    ->Name("Lifetime/Load/1000000")
    ->Iterations(2)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_TableLifetime, destroy, true)
    ->Name("Lifetime/Destroy/1000000")
    ->Iterations(2)
    ->Unit(benchmark::kMillisecond);

BENCHMARK(BM_MemoryWithViews)
    ->Name("Memory/ThreeViews/1000000")
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

BENCHMARK(BM_FindKey_Table)
    ->Name("FindKey/Table")
    ->Arg(10000)
    ->Arg(100000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FindKey_StdMap)
    ->Name("FindKey/StdMap")
    ->Arg(10000)
    ->Arg(100000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Rebuild_View)
    ->Name("Rebuild/View/1000000")
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Rebuild_TimSort)
    ->Name("Rebuild/TimSort/1000000")
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  return RunWithRatios(argc, argv,
                       {
                           {"KeyedUpdate", "Table", "OrderStatisticsTree", 1.5},
                           {"Stream", "Load", "Save", 0.5},
                           {"Lifetime", "Destroy", "Load", 5},
                           {"Rebuild", "View", "TimSort", 0.5},
                           {"FindKey", "Table", "StdMap", 1 / 1.5},
                       });
}
