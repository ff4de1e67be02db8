// A high-speed packet run of 1,000 entries against a facade whose every reply comes 5 ms
// (simulated) after its send: the run's simulated duration is reported beside the bound that
// three transactions in flight give (ceil(1000 / 3) * 5 ms), with the time the run's own work
// takes per entry. The baseline sends the same 1,000 parameter lists with no run around them.
#include "Core/Packets/zoExecutePacket.h"
#include "Core/Packets/zoOrderPacketFrame.h"

#include "libraries/Rvs/Source/Data/RvsColumns.h"
#include "libraries/Rvs/Source/Data/RvsParams.h"
#include "libraries/Rvs/Source/Data/RvsRecords.h"
#include "libraries/Rvs/Source/Data/RvsStore.h"
#include "libraries/Rvs/Source/Data/RvsTables.h"

#include <benchmark/benchmark.h>

#include <queue>

namespace {

constexpr int kEntries = 1000;
constexpr int64_t kLatencyMs = 5;

class TTimedPort : public IPacketRunPort {
 public:
  bool Connected() override { return true; }
  int PendingJobs() override { return int(fDue.size()); }
  void Send(const QString&, const TRvsParams& params, int64_t ref) override {
    benchmark::DoNotOptimize(params.Count());
    fDue.push({fNow + kLatencyMs, ref});
  }
  int Validate(const QString&, TRvsParams&) override { return 6; }
  TPacketConfirmAnswer Confirm(const QString&, const TRvsParams&, const QString&) override {
    return pcaYes;
  }
  TPacketErrorAnswer ShowError(const QString&) override { return peaContinue; }
  void ShowSuccess(const QString&) override {}
  int64_t NowMs() override { return fNow; }

  // Delivers the replies in time order; the simulated end time.
  int64_t Drain(TPacketRun& run) {
    while (!fDue.empty()) {
      const auto [at, ref] = fDue.top();
      fDue.pop();
      fNow = at;
      run.Reply(ref, true, QString());
    }
    return fNow;
  }

  using TDue = std::pair<int64_t, int64_t>;
  std::priority_queue<TDue, std::vector<TDue>, std::greater<TDue>> fDue;
  int64_t fNow = 0;
};

struct TPacket {
  TRvsStore store{QStringLiteral("MAIN")};
  TRvsTable* table;
  TOrderPacketFrameRules rules{QStringLiteral("ORDER"), QString(), QString()};
  std::vector<uint32_t> rows;

  TPacket() {
    table = store.Tables()->Add(QStringLiteral("SYS_PKT_ORDER"));
    TRvsTableColumnList* c = table->Columns();
    c->Add(QStringLiteral("SECBOARD"), dtChars)->SetLength(4);
    c->Add(QStringLiteral("SECCODE"), dtChars)->SetLength(12);
    c->Add(QStringLiteral("BUYSELL"), dtChars)->SetLength(1);
    c->Add(QStringLiteral("QUANTITY"), dtInteger);
    c->Add(QStringLiteral("SYS_ENTRYSTATUS"), dtChars)->SetLength(1);
    for (int i = 0; i < kEntries; ++i)
      rows.push_back(table
                         ->Insert({QStringLiteral("CETS"), QStringLiteral("USD000UTSTOM"),
                                   QStringLiteral("B"), Variant(int32_t(i + 1)), Variant::Null()})
                         ->RowID());
    rules.SetupGrid(table);
  }
};

void BM_HighSpeedPacketRun(benchmark::State& state) {
  int64_t simulated = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto packet = std::make_unique<TPacket>();
    TTimedPort port;
    TPacketRun run(port, packet->rules, packet->rows);
    run.BatchMode = true;
    run.DeleteExecuted = false;
    state.ResumeTiming();
    run.Start();
    simulated = port.Drain(run);
    benchmark::DoNotOptimize(run.Entered());
    state.PauseTiming();
    packet.reset();
    state.ResumeTiming();
  }
  const int64_t bound =
      (kEntries + TPacketRun::kMaxPending - 1) / TPacketRun::kMaxPending * kLatencyMs;
  state.counters["simulated_ms"] = double(simulated);
  state.counters["bound_ms"] = double(bound);
  state.counters["vs_bound"] = double(simulated) / double(bound);
  state.SetItemsProcessed(state.iterations() * kEntries);
}
BENCHMARK(BM_HighSpeedPacketRun)->Unit(benchmark::kMillisecond);

// The baseline: the same records' parameter lists sent with nothing around them.
void BM_SendListsBaseline(benchmark::State& state) {
  TPacket packet;
  for (auto _ : state) {
    TTimedPort port;
    for (uint32_t id : packet.rows) {
      TRvsParams params;
      packet.rules.RecordToParams(packet.table->Records()->FindRowID(id), params);
      port.Send(QStringLiteral("ORDER"), params, id);
    }
    benchmark::DoNotOptimize(port.fDue.size());
  }
  state.SetItemsProcessed(state.iterations() * kEntries);
}
BENCHMARK(BM_SendListsBaseline)->Unit(benchmark::kMillisecond);

} // namespace
