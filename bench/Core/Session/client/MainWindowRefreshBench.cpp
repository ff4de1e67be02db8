// One refresh of 1,000 changed ORDERS rows (30 fields each, in packets of about 32 KiB)
// applied to a keyed table with three views, as the session client applies it: once with
// the main window's job monitor attached (the refresh job's completion through it, the
// table-limit binding on the model, both engines' indicator colours for the status bar),
// and once for the session alone.

#include "Core/MainForm/zoBaseMainForm.h"
#include "Core/MainForm/zoBaseMainFormJobs.h"
#include "Core/MainForm/zoBaseMainFormStatus.h"
#include "Core/Session/zoJxt.h"
#include "Core/Session/zoUlso.h"
#include "bench/support/OrdersRefresh.h"
#include "libraries/Rvs/Source/Data/RvsStore.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr int kRows = 1000;

// A window port that draws nothing.
class TQuietUi : public IMainWindowUi {
 public:
  bool AskLogon(TConnectLogon&) override { return false; }
  void ShowError(const QString&) override {}
  void ShowConnectionState(TTarvoClientState) override {}
  void SessionOpened() override {}
  void CloseWindow() override {}
};

struct TFixture : bench_rows::TOrdersRefresh {
  TRvsStore facadeStore{QStringLiteral("KQ")};
  TUlsoManager ulso{std::make_unique<TJxtClient>(
                        QStringLiteral("KQ"), QStringLiteral("Trading System"), wgNeutral, nullptr),
                    &facadeStore};
  TQuietUi ui;
  std::unique_ptr<TMainJobMonitor> monitor;
  TTarvoRefreshJob refreshJob{0, 0, 1};
  uint32_t indicatorSum = 0;

  explicit TFixture(bool attached) : TOrdersRefresh(kRows) {
    refreshJob.AddTable(bench_rows::kOrdersRef, bench_rows::kOrdersRef);
    refreshJob.SetResult(true, 0, QString(), QString());
    if (attached) {
      TMainJobHooks hooks;
      hooks.SessionOpen = [] { return true; };
      monitor =
          std::make_unique<TMainJobMonitor>(ulso, ui, nullptr, SteadyClock(), std::move(hooks));
      iface.OnTableOverflow = [this](TTarvoMessage* message) { monitor->TableOverflow(message); };
    }
    Cycle(); // every key exists: the cycles below update
  }
  void Cycle() {
    Apply();
    if (monitor) {
      monitor->JobStateChanged(ulso.Principal(), &refreshJob);
      for (TJxtClient* client : {ulso.Principal(), ulso.Secondary()})
        indicatorSum += IndicatorColors(client->State(), false, false).Fill;
    }
  }
};

void RefreshWithMainWindow(benchmark::State& state) {
  TFixture f(true);
  for (auto _ : state)
    f.Cycle();
  benchmark::DoNotOptimize(f.indicatorSum);
  state.SetItemsProcessed(int64_t(state.iterations()) * kRows);
}

void RefreshFacadeAlone(benchmark::State& state) {
  TFixture f(false);
  for (auto _ : state)
    f.Cycle();
  state.SetItemsProcessed(int64_t(state.iterations()) * kRows);
}

} // namespace

BENCHMARK(RefreshFacadeAlone)->Unit(benchmark::kMicrosecond);
BENCHMARK(RefreshWithMainWindow)->Unit(benchmark::kMicrosecond);
BENCHMARK(RefreshFacadeAlone)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
