// One update pass of the main window's action list with 2000 open windows on 20 sheets: the
// list's handler over the catalogue's actions and plain ones up to 500 (the window and filter
// commands each from a snapshot of the desktop taken as it is updated), beside the window
// commands' rule called in a plain loop on a prepared snapshot, once per action of the pass.

#include "Base/zoAccessManager.h"
#include "Core/Desktop/zoBaseChildFrame.h"
#include "Core/Desktop/zoMDI.h"
#include "Core/MainForm/zoBaseMainForm.h"
#include "Core/MainForm/zoBaseMainFormActions.h"
#include "Core/MainForm/zoBaseMainFormWindowStates.h"
#include "Core/Session/zoTarvoCatalogue.h"
#include "Platform/Rtl/ActionList.h"
#include "bench/support/LightDesktop.h"
#include "libraries/Rvs/Source/Action/RvsDisplay.h"
#include "tests/support/FakeMainWindowUi.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr int kSheets = 20;
constexpr int kPerSheet = 100;
constexpr int kActions = 500;

TBaseChildClass gLight = [] {
  TBaseChildClass clazz;
  clazz.LayoutName = QStringLiteral("Light");
  clazz.Behaviour = {cbDuplicatable};
  return clazz;
}();

struct TDesk {
  int argc = 1;
  char name[6] = "bench";
  char* argv[2] = {name, nullptr};
  QCoreApplication app{argc, argv};
  QTemporaryDir folder;
  tt_test::FakeMainWindowUi ui;
  std::unique_ptr<TfmBaseMain> main;
  // The catalogue's list with plain actions added up to kActions.
  TActionList* list = nullptr;

  TDesk() {
    bench_desk::UseCurrencyCatalogue();
    main = std::make_unique<TfmBaseMain>(ui, TMainEditionConfig(),
                                         bench_desk::FolderEnvironment(folder.path()),
                                         bench_desk::LibraryFolder());
    main->initialize();
    list = main->ActionCatalogue()->Actions();
    for (int i = list->ActionCount(); i < kActions; ++i) {
      auto* action = new TCustomAction(main->ActionCatalogue());
      action->SetName(QStringLiteral("Plain%1").arg(i));
      action->SetActionList(list);
    }
    bench_desk::FillWithLightWindows(*main->MDIManager(), gLight, kSheets, kPerSheet);
  }
  ~TDesk() {
    main.reset();
    ClearConfigurationResources();
  }
};

TDesk& Desk() {
  static TDesk desk;
  return desk;
}

void BM_UpdatePassOver500Actions(benchmark::State& state) {
  TActionList* list = Desk().list;
  for (auto _ : state)
    for (int i = 0; i < list->ActionCount(); ++i)
      list->Actions(i)->Update();
  state.counters["actions"] = list->ActionCount();
}
BENCHMARK(BM_UpdatePassOver500Actions);

// Baseline: the rule as often, on the snapshot taken once.
void BM_RuleInAPlainLoopOnASnapshot(benchmark::State& state) {
  const TWindowStateSnapshot snapshot = Desk().main->WindowStateSnapshot();
  const int count = Desk().list->ActionCount();
  for (auto _ : state)
    for (int i = 0; i < count; ++i) {
      TWindowStateSnapshot s = snapshot;
      benchmark::DoNotOptimize(s);
      benchmark::DoNotOptimize(WindowActionStates(s));
    }
}
BENCHMARK(BM_RuleInAPlainLoopOnASnapshot);

// The window and filter commands' part of the pass alone: every action asked, the ten commands
// set from their snapshots.
void BM_WindowCommandsPartOfThePass(benchmark::State& state) {
  TfmBaseMain& main = *Desk().main;
  TActionList* list = Desk().list;
  for (auto _ : state)
    for (int i = 0; i < list->ActionCount(); ++i)
      benchmark::DoNotOptimize(main.UpdateWindowActionState(list->Actions(i)));
}
BENCHMARK(BM_WindowCommandsPartOfThePass);

// One snapshot of the desktop, as each window command's update takes it.
void BM_SnapshotOfTheDesktop(benchmark::State& state) {
  TfmBaseMain& main = *Desk().main;
  for (auto _ : state)
    benchmark::DoNotOptimize(main.WindowStateSnapshot());
}
BENCHMARK(BM_SnapshotOfTheDesktop);

} // namespace
