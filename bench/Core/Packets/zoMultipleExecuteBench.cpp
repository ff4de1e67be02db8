// The lists of a multiple execution made from 10,000 records of a view (a parameter that
// refers to a column, filled by FillParamsFromRecords for each record), beside copying the
// same records' values into plain vectors.
#include "Core/Packets/zoMultipleExecute.h"

#include "libraries/Rvs/Source/Data/RvsColumns.h"
#include "libraries/Rvs/Source/Data/RvsParams.h"
#include "libraries/Rvs/Source/Data/RvsRecords.h"
#include "libraries/Rvs/Source/Data/RvsStore.h"
#include "libraries/Rvs/Source/Data/RvsTables.h"
#include "libraries/Rvs/Source/Data/RvsViews.h"

#include <benchmark/benchmark.h>

namespace {

constexpr int kRecords = 10000;

// Send drops what it is given and the clock stays at 0, so no real sending or clock reading enters
// the timings.
class TNoPort : public IMultipleExecutePort {
 public:
  void Send(const QString&, const TRvsParams&, int64_t) override {}
  int64_t NowMs() override { return 0; }
};

struct TOrders {
  TRvsStore store{QStringLiteral("MAIN")};
  TRvsTable* table;
  TRvsParams params;

  TOrders() {
    table = store.Tables()->Add(QStringLiteral("ORDERS"));
    table->Columns()->Add(QStringLiteral("ORDERNO"), dtInteger);
    table->Columns()->Add(QStringLiteral("SECCODE"), dtChars)->SetLength(12);
    // Record i gets ORDERNO i + 1, so the numbers run from 1 to 10,000, while SECCODE is the same
    // in each and exactly fills its 12 characters.
    for (int i = 0; i < kRecords; ++i)
      table->Insert({Variant(int32_t(i + 1)), QStringLiteral("USD000UTSTOM")});
    // Both values are column references marked by the leading %, so a list takes its number and
    // code from its record: the first record stands for ORDERNO 1.
    params.Put(QStringLiteral("ORDERNO"), Variant(QStringLiteral("%ORDERNO")));
    params.Put(QStringLiteral("SECCODE"), Variant(QStringLiteral("%SECCODE")));
  }
};

void BM_ListsFromRecords(benchmark::State& state) {
  TOrders orders;
  TRvsView* view = orders.table->DefaultView();
  for (auto _ : state) {
    // Made anew in each iteration so that lists from one pass don't pile up in the next; the port
    // comes first because the run is built on it and must be destroyed before it.
    TNoPort port;
    TMultipleExecuteRun run(port);
    run.Add(orders.params, view, nullptr);
    benchmark::DoNotOptimize(run.Count());
  }
  state.counters["lists"] = kRecords;
  state.SetItemsProcessed(state.iterations() * kRecords);
}
BENCHMARK(BM_ListsFromRecords)->Unit(benchmark::kMillisecond);

// The baseline: the two values of each record copied out.
void BM_CopyRecordValues(benchmark::State& state) {
  TOrders orders;
  TRvsView* view = orders.table->DefaultView();
  // The columns are found by name once, outside the timed loop, which leaves only reading and
  // copying of values in the baseline.
  TRvsColumn* number = orders.table->Columns()->FindColumn(QStringLiteral("ORDERNO"));
  TRvsColumn* code = orders.table->Columns()->FindColumn(QStringLiteral("SECCODE"));
  for (auto _ : state) {
    std::vector<std::pair<Variant, Variant>> copies;
    // Reserving up front keeps regrowth of the vector out of the copying cost.
    copies.reserve(size_t(view->Count()));
    for (int i = 0; i < view->Count(); ++i) {
      TRvsRecord* record = view->Records()->GetItem(i);
      copies.emplace_back(record->GetDataC(number), record->GetDataC(code));
    }
    benchmark::DoNotOptimize(copies.size());
  }
  // A record's pair of values counts as one item, so this rate compares directly with that of the
  // lists.
  state.SetItemsProcessed(state.iterations() * kRecords);
}
BENCHMARK(BM_CopyRecordValues)->Unit(benchmark::kMillisecond);

} // namespace
