// The session timer's tick of the main window on real widgets (offscreen) with 2000 open
// windows on 20 sheets and 20 listening modules: the tick's broadcast, and while the Window menu
// is open its list checked against the desktop (rebuilt only when it changed), beside the
// broadcast alone.

#include "Base/zoAccessManager.h"
#include "Core/Desktop/zoBaseChildFrame.h"
#include "Core/Desktop/zoMDI.h"
#include "Core/MainForm/zoBaseMainForm.h"
#include "Core/MainForm/zoBaseMainFormView.h"
#include "Core/Session/zoBroadcastManager.h"
#include "Core/Session/zoTarvoCatalogue.h"

#include "Platform/Ui/Application.h"
#include "bench/support/LightDesktop.h"

#include <QApplication>
#include <QFileInfo>
#include <QMenu>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

constexpr int kSheets = 20;
constexpr int kPerSheet = 100;
constexpr int kModules = 20;

TBaseChildClass gLight = [] {
  TBaseChildClass clazz;
  clazz.LayoutName = QStringLiteral("Light");
  return clazz;
}();

// A module that hears every broadcast and does nothing with it.
class TListeningModule : public IBroadcastListener {
 public:
  void HandleBroadcast(TBroadcast& broadcast) override { benchmark::DoNotOptimize(&broadcast); }
  QString GetListenerName() const override { return QStringLiteral("TListeningModule"); }
};

class TTickingMain : public TfmBaseMain {
 public:
  using TfmBaseMain::TfmBaseMain;
  void Tick(int counter) { TarvoSessionTimer(counter); }
};

struct TWindow {
  int argc = 1;
  char name[6] = "bench";
  char* argv[2] = {name, nullptr};
  std::unique_ptr<TApplication> app;
  QTemporaryDir folder;
  std::vector<std::unique_ptr<TListeningModule>> modules;
  std::unique_ptr<TfmBaseMainView> view;
  std::unique_ptr<TTickingMain> main;

  TWindow() {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    app = std::make_unique<TApplication>(argc, argv);
    bench_desk::UseCurrencyCatalogue();
    view = std::make_unique<TfmBaseMainView>();
    main = std::make_unique<TTickingMain>(*view, TMainEditionConfig(),
                                          bench_desk::FolderEnvironment(folder.path()),
                                          bench_desk::LibraryFolder());
    for (int i = 0; i < kModules; ++i) {
      modules.push_back(std::make_unique<TListeningModule>());
      main->AddModule(modules.back().get());
    }
    view->Attach(*main);
    bench_desk::FillWithLightWindows(*main->MDIManager(), gLight, kSheets, kPerSheet);
  }
  ~TWindow() {
    main.reset();
    view.reset();
    ClearConfigurationResources();
  }
};

TWindow& Window() {
  static TWindow window;
  return window;
}

void BM_SessionTick(benchmark::State& state) {
  TTickingMain& main = *Window().main;
  int counter = 0;
  for (auto _ : state)
    main.Tick(counter++);
}
BENCHMARK(BM_SessionTick);

void BM_SessionTickWithTheWindowMenuOpen(benchmark::State& state) {
  TWindow& window = Window();
  QMenu* menu = window.view->WindowMenu();
  window.view->show();
  menu->popup(QPoint(10, 10));
  int counter = 0;
  for (auto _ : state)
    window.main->Tick(counter++);
  state.counters["open"] = menu->isVisible() ? 1 : 0;
  menu->hide();
}
BENCHMARK(BM_SessionTickWithTheWindowMenuOpen);

// Baseline: the tick's broadcast to the same listeners alone.
void BM_TickBroadcastAlone(benchmark::State& state) {
  TBroardcastManager& bus = *Window().main->BroadcastManager();
  for (auto _ : state) {
    TTarvoSessionTimerBroadcast tick(false);
    bus.Broadcast(tick);
  }
}
BENCHMARK(BM_TickBroadcastAlone);

} // namespace
