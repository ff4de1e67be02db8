// Opening a table window on 1,000,000 records: the window binds its table, selects its
// filtered and ordered view, builds its columns and paints once (offscreen). The baseline
// selects the same view with the same record filter and no window. Both in one run.
// A burst of inserted rows, each changing the row count of an open window, is measured beside
// the same burst into the table with its view alone.
#include "Core/Browse/zoBaseBrowseFrame.h"
#include "Core/Desktop/zoMDI.h"
#include "Platform/Ui/QtServices.h"
#include "libraries/Rvs/Source/Action/RvsActions.h"
#include "libraries/Rvs/Source/Data/RvsColumns.h"
#include "libraries/Rvs/Source/Data/RvsParams.h"
#include "libraries/Rvs/Source/Data/RvsStore.h"
#include "libraries/Rvs/Source/Data/RvsTables.h"
#include "libraries/Rvs/Source/Grid/RvsGrid.h"
#include "libraries/Rvs/Source/Grid/RvsGridView.h"
#include "libraries/TarvoControls/Source/MDI.h"
#include "tests/Core/Desktop/MDIFixture.h"

#include <QApplication>
#include <QPixmap>
#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr int kRows = 1000000;
const QString kOrder = QStringLiteral("SECBOARD,SECCODE");

struct TBigStore {
  TBigStore() {
    store = new TRvsStore(QStringLiteral("BENCHSTORE"));
    RvsStores()->Add(store);
    table = store->Tables()->Add(QStringLiteral("SECURITIES"));
    table->Columns()->Add(QStringLiteral("SECBOARD"), dtChars)->SetLength(4);
    table->Columns()->Add(QStringLiteral("SECCODE"), dtChars)->SetLength(12);
    table->Columns()->Add(QStringLiteral("PRICE"), dtInt64);
    table->FreezeControls();
    for (int i = 0; i < kRows; ++i)
      table->Insert({i % 2 == 0 ? QStringLiteral("TQBR") : QStringLiteral("EQOB"),
                     QStringLiteral("S%1").arg(kRows - i, 7, 10, QLatin1Char('0')), int64_t(i)});
    table->UnlockControls();
  }
  ~TBigStore() { delete store; }
  TRvsStore* store;
  TRvsTable* table;
};

TBigStore& Big() {
  static TBigStore big;
  return big;
}

// The record filter both sides apply: the window's parameter SECBOARD = TQBR.
TRvsParams& BoardParams() {
  static TRvsParams params;
  if (params.Count() == 0)
    params.Add(QStringLiteral("SECBOARD"), QStringLiteral("TQBR"));
  return params;
}

// The view both sides select: the table ordered by kOrder with `filters` set to the window's
// record filter (they must outlive the view).
std::unique_ptr<TRvsView> SelectBoardView(TRvsTable* table, TBrowseFilters& filters) {
  filters.SetParamsFilter(TBrowseFilters::fsMain, table, &BoardParams(), true);
  return std::unique_ptr<TRvsView>(
      table->Select(kOrder, QString(), [&filters](TRvsView*, TRvsRecord* row, bool& accept) {
        accept = filters.Match(row);
      }));
}

// A desktop on an offscreen screen where table windows can be opened, and the actions that
// open them over the big store's SECURITIES with the window's order and record filter.
struct TBrowseDesk {
  tt_test::TFakeHost host;
  QWidget screen;
  std::unique_ptr<TMDIManager> manager;
  TComponent owner;

  TBrowseDesk() {
    screen.resize(900, 600);
    manager = std::make_unique<TMDIManager>(&host, [this] { return TMDIPanel::CreateOn(&screen); });
    manager->Empty();
    RegisterFactory(TfrBaseBrowse::ClassInfo());
  }
  ~TBrowseDesk() { ClearChildFactories(); }
  TBrowseDesk(const TBrowseDesk&) = delete;
  TBrowseDesk& operator=(const TBrowseDesk&) = delete;

  TRvsBrowseAction* SecuritiesAction(const QString& name) {
    auto* action = new TRvsBrowseAction(&owner);
    action->SetName(name);
    action->SetCaption(QStringLiteral("Securities"));
    action->SetStore(QStringLiteral("BENCHSTORE"));
    action->SetTable(QStringLiteral("SECURITIES"));
    action->SetOrder(kOrder);
    action->Params()->Put(QStringLiteral("SECBOARD"), QStringLiteral("TQBR"));
    return action;
  }
};

void BM_SelectViewAlone(benchmark::State& state) {
  TRvsTable* table = Big().table;
  for (auto _ : state) {
    TBrowseFilters filters;
    std::unique_ptr<TRvsView> view = SelectBoardView(table, filters);
    benchmark::DoNotOptimize(view->Count());
    state.counters["rows"] = view->Count();
  }
}
BENCHMARK(BM_SelectViewAlone)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_OpenBrowseWindow(benchmark::State& state) {
  Big();
  TBrowseDesk desk;
  TMDIManager& manager = *desk.manager;
  TRvsBrowseAction* action = desk.SecuritiesAction(QStringLiteral("actBigSecurities"));
  for (auto _ : state) {
    auto* window = dynamic_cast<TfrBaseBrowse*>(
        manager.AppendChild(&TfrBaseBrowse::ClassInfo(), action->Prepare(), TXmlNode(), true));
    window->Display();
    window->resize(800, 400);
    const QPixmap painted = window->grab();
    benchmark::DoNotOptimize(painted.width());
    benchmark::DoNotOptimize(window->Grid->View()->Count());
    state.counters["rows"] = window->Grid->View()->Count();
    state.PauseTiming();
    window->Frame()->Free();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_OpenBrowseWindow)->Unit(benchmark::kMillisecond)->Iterations(5);

// A burst of rows arriving in a table that an open window shows: each insert changes the
// window's row count, then the event loop runs once (where deferred work is done). The
// baseline inserts the same rows into the table with the same view selected and no window.
// The rows stay (the table has no key to delete them by): each round adds kBurst to both.
constexpr int kBurst = 2000;

void InsertBurst(TRvsTable* table, int round) {
  for (int i = 0; i < kBurst; ++i)
    table->Insert({QStringLiteral("TQBR"), QStringLiteral("N%1-%2").arg(round).arg(i), int64_t(i)});
}

void BM_RowBurstViewAlone(benchmark::State& state) {
  TRvsTable* table = Big().table;
  TBrowseFilters filters;
  std::unique_ptr<TRvsView> view = SelectBoardView(table, filters);
  int round = 0;
  for (auto _ : state) {
    InsertBurst(table, round);
    QApplication::processEvents();
    benchmark::DoNotOptimize(view->Count());
    ++round;
  }
}
BENCHMARK(BM_RowBurstViewAlone)->Unit(benchmark::kMillisecond)->Iterations(5);

// `eachRow`: the caption is rebuilt at every row-count change, as the window did before it
// waited for the end of a burst (the measure of what waiting saves, in the same run).
void RowBurstIntoWindow(benchmark::State& state, bool eachRow) {
  TRvsTable* table = Big().table;
  TBrowseDesk desk;
  TMDIManager& manager = *desk.manager;
  TRvsBrowseAction* action = desk.SecuritiesAction(QStringLiteral("actBurstSecurities"));
  auto* window = dynamic_cast<TfrBaseBrowse*>(
      manager.AppendChild(&TfrBaseBrowse::ClassInfo(), action->Prepare(), TXmlNode(), true));
  window->Display();
  window->resize(800, 400);
  if (eachRow)
    window->Grid->DataGrid().OnRowNoChange = [window](TCustomVornGrid&) {
      window->UpdateWindowCaption(0);
    };
  QApplication::processEvents();
  int round = 0;
  for (auto _ : state) {
    InsertBurst(table, round);
    QApplication::processEvents();
    benchmark::DoNotOptimize(window->Caption());
    ++round;
  }
  state.counters["rows"] = window->Grid->View()->Count();
  window->Grid->DataGrid().OnRowNoChange = nullptr;
  window->Frame()->Free();
}

void BM_RowBurstIntoWindow(benchmark::State& state) {
  RowBurstIntoWindow(state, false);
}
BENCHMARK(BM_RowBurstIntoWindow)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_RowBurstIntoWindowCaptionEachRow(benchmark::State& state) {
  RowBurstIntoWindow(state, true);
}
BENCHMARK(BM_RowBurstIntoWindowCaptionEachRow)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  InstallQtServices();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
