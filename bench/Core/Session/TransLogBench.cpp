// Writing and completing a transaction-log row (the parameters masked and turned into XML
// text, the row inserted, then found again and completed), beside the baseline of inserting
// the same finished row through the table API, in the same run. 1,000 rows per iteration
// into the catalogue's SYS_TRANSLOG table, emptied between iterations.

#include "Core/Connection/zoTarvoJobs.h"
#include "Core/Session/zoJxtTransLog.h"
#include "libraries/Rvs/Source/Data/RvsParams.h"
#include "libraries/Rvs/Source/Data/RvsStore.h"
#include "libraries/Rvs/Source/Data/RvsTables.h"
#include "tests/Core/Session/TransLogTable.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

constexpr int kRows = 1000;

void FillOrderParams(TRvsParams& params) {
  params.Add(QStringLiteral("SECBOARD"), Variant(QStringLiteral("CETS")));
  params.Add(QStringLiteral("SECCODE"), Variant(QStringLiteral("USD000UTSTOM")));
  params.Add(QStringLiteral("BUYSELL"), Variant(QStringLiteral("B")));
  params.Add(QStringLiteral("PRICE"), Variant(92.6));
  params.Add(QStringLiteral("QUANTITY"), Variant(2));
  params.Add(QStringLiteral("BROKERREF"), Variant(QStringLiteral("ref 42")));
  params.Add(QStringLiteral("CLIENTPIN"), Variant(QStringLiteral("1234")));
}

void BM_LogAndComplete(benchmark::State& state) {
  TRvsStore store(QStringLiteral("KQ"));
  TRvsTable* table = tt_test::AddTransLogTable(store);
  TJxtTransLog log;
  log.SetTable(table);
  TRvsParams params;
  FillOrderParams(params);
  std::vector<std::unique_ptr<TTarvoExecuteJob>> jobs;
  for (auto _ : state) {
    state.PauseTiming();
    table->Clear();
    jobs.clear();
    state.ResumeTiming();
    std::vector<TRvsRecord*> rows;
    rows.reserve(kRows);
    for (int i = 0; i < kRows; ++i)
      rows.push_back(log.LogTransaction(QStringLiteral("KQ"), QStringLiteral("ORDER"), &params,
                                        TDateTime(0.5)));
    // The jobs come back from the worker: made outside the timing.
    state.PauseTiming();
    for (TRvsRecord* row : rows) {
      jobs.push_back(std::make_unique<TTarvoExecuteJob>(nullptr, QByteArray("x"), row, nullptr, 0));
      jobs.back()->SetResult(true, 0, QString(), QStringLiteral("Order 42 placed (101)"));
    }
    state.ResumeTiming();
    for (const auto& job : jobs)
      log.LogTransactionResult(job.get());
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * kRows);
}
BENCHMARK(BM_LogAndComplete)->Unit(benchmark::kMillisecond);

// The same finished row (text, masked parameters, status and message) inserted alone.
void BM_InsertRowAlone(benchmark::State& state) {
  TRvsStore store(QStringLiteral("KQ"));
  TRvsTable* table = tt_test::AddTransLogTable(store);
  TRvsParams params;
  FillOrderParams(params);
  const QString text = MaskPasswordParams(params, kTransLogParamsSize);
  for (auto _ : state) {
    state.PauseTiming();
    table->Clear();
    state.ResumeTiming();
    for (int i = 0; i < kRows; ++i)
      table->Insert({Variant(i + 1), Variant(TDateTime(0.5)), Variant(QStringLiteral("KQ:ORDER")),
                     Variant(text), Variant(int64_t(0)), Variant(QStringLiteral("Y")),
                     Variant(QStringLiteral("Order 42 placed (101)"))});
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * kRows);
}
BENCHMARK(BM_InsertRowAlone)->Unit(benchmark::kMillisecond);

} // namespace

namespace {

// The parts of a logged row: the masked parameter text alone.
void BM_MaskParams(benchmark::State& state) {
  TRvsParams params;
  FillOrderParams(params);
  for (auto _ : state)
    for (int i = 0; i < kRows; ++i)
      benchmark::DoNotOptimize(MaskPasswordParams(params, kTransLogParamsSize));
  state.SetItemsProcessed(int64_t(state.iterations()) * kRows);
}
BENCHMARK(BM_MaskParams)->Unit(benchmark::kMillisecond);

} // namespace
