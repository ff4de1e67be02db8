// The desktop with 2000 open windows on 20 sheets: activating a board, finding a window's
// frame and rebuilding the sheet bar beside a plain scan of 2000 pointers; opening a kind
// that is open (the open window is found) beside one SameContext pass over the windows;
// saving and loading 20 sheets of 100 light windows beside writing and parsing the same XML.

#include "bench/support/LightChild.h"
#include "tests/Core/Desktop/MDIFixture.h"

#include <benchmark/benchmark.h>

#include <algorithm>

using namespace tt_test;

namespace {

constexpr int kSheets = 20;
constexpr int kPerSheet = 100;

TBaseChildClass gLight = FakeClass(QStringLiteral("Light"));
TBaseChildClass gBrowse = FakeClass(QStringLiteral("Browse"));

using bench_desk::TLightChild;

// Activation only counts, so that finding the open window does not switch sheets.
class TQuietChild : public TFakeChild {
 public:
  using TFakeChild::TFakeChild;
  void Activate(const InterfacePtr<IRvsContext>&) override { ++Activations; }
};

// A sheet bar that only counts, so that the fake's own text building is not measured.
class TCountingBar : public IMDISheetBar {
 public:
  void AddButton(TMDILayer*) override { ++Calls; }
  void RemoveButton(TMDILayer*) override { ++Calls; }
  void PressButton(TMDILayer*) override { ++Calls; }
  void RefreshButton(TMDILayer*) override { ++Calls; }
  void RewriteHints() override { ++Calls; }
  int Calls = 0;
};

class TBenchHost : public TFakeHost {
 public:
  IMDISheetBar* SheetBar() override { return &Counting; }
  TCountingBar Counting;
};

struct TDesktop {
  TBenchHost host;
  std::unique_ptr<TMDIManager> manager;
  std::vector<InterfacePtr<IRvsContext>> contexts;

  explicit TDesktop(bool withContexts) {
    gLight.Create = [](TMDIManager& m) -> std::unique_ptr<TBaseChild> {
      return std::make_unique<TLightChild>(m, gLight);
    };
    gBrowse.Create = [](TMDIManager& m) -> std::unique_ptr<TBaseChild> {
      return std::make_unique<TQuietChild>(m, gBrowse, true);
    };
    ClearChildFactories();
    RegisterFactory(gLight);
    manager = MakeManager(host);
    TZOBoard* board = manager->Board(0);
    TRvsContextAction* action = host.FindContextAction(QStringLiteral("ORDERS"));
    for (int s = 0; s < kSheets; ++s) {
      board->SetActive(board->Append(QStringLiteral("Sheet %1").arg(s), 0)->Index());
      for (int w = 0; w < kPerSheet; ++w) {
        InterfacePtr<IRvsContext> context;
        if (withContexts) {
          context = action->Prepare();
          context->GetParams()->Add(QStringLiteral("N"), Variant(s * kPerSheet + w));
          contexts.push_back(context);
        }
        TBaseChild* window =
            manager->AppendChild(withContexts ? &gBrowse : &gLight, context, {}, true);
        window->Display();
      }
    }
    board->SetActive(1);
  }
};

void BM_ActivateBoard(benchmark::State& state) {
  TDesktop desktop(false);
  for (auto _ : state) {
    desktop.manager->SetActive(-1);
    desktop.manager->ActivateBoard(0);
  }
}
BENCHMARK(BM_ActivateBoard);

void BM_FindFrameOfTheLastWindow(benchmark::State& state) {
  TDesktop desktop(false);
  IMDIChild* last = desktop.manager->Frames().back()->Window();
  for (auto _ : state)
    benchmark::DoNotOptimize(desktop.manager->FindFrame(last));
}
BENCHMARK(BM_FindFrameOfTheLastWindow);

void BM_RebuildSheetBar(benchmark::State& state) {
  TDesktop desktop(false);
  for (auto _ : state)
    desktop.manager->UpdateLayers();
  benchmark::DoNotOptimize(desktop.host.Counting.Calls);
}
BENCHMARK(BM_RebuildSheetBar);

// Baseline of the three above.
void BM_PlainScanOf2000Pointers(benchmark::State& state) {
  std::vector<void*> pointers(size_t(kSheets * kPerSheet));
  for (size_t i = 0; i < pointers.size(); ++i)
    pointers[i] = &pointers[i];
  void* last = pointers.back();
  for (auto _ : state) {
    benchmark::DoNotOptimize(pointers.data());
    benchmark::DoNotOptimize(std::find(pointers.begin(), pointers.end(), last));
  }
}
BENCHMARK(BM_PlainScanOf2000Pointers);

void BM_AppendChildOfAnOpenKind(benchmark::State& state) {
  TDesktop desktop(true);
  // The window is on the last sheet: every other sheet is searched first.
  const InterfacePtr<IRvsContext> target = desktop.contexts.back();
  for (auto _ : state)
    benchmark::DoNotOptimize(desktop.manager->AppendChild(&gBrowse, target, {}, false));
}
BENCHMARK(BM_AppendChildOfAnOpenKind);

// Baseline: one comparison of every window's context with the one asked for.
void BM_SameContextPass(benchmark::State& state) {
  TDesktop desktop(true);
  const InterfacePtr<IRvsContext> target = desktop.contexts.back();
  for (auto _ : state) {
    int same = 0;
    for (const auto& context : desktop.contexts)
      same += SameContext(context.get(), target.get()) ? 1 : 0;
    benchmark::DoNotOptimize(same);
  }
}
BENCHMARK(BM_SameContextPass);

void BM_SaveAndLoad(benchmark::State& state) {
  TDesktop desktop(false);
  for (auto _ : state) {
    TXmlDocument document(QStringLiteral("Desktop"));
    desktop.manager->Save(document.DocumentElement());
    const QByteArray bytes = document.SaveToBytes();
    desktop.manager->Clear();
    const TXmlDocument read = TXmlDocument::LoadFromBytes(bytes);
    desktop.manager->Load(read.DocumentElement(), mdiNormal);
    benchmark::DoNotOptimize(bytes.size());
  }
}
BENCHMARK(BM_SaveAndLoad)->Unit(benchmark::kMillisecond);

// Baseline: the same document written and parsed, without the desktop.
void BM_XmlWriteAndParseAlone(benchmark::State& state) {
  TDesktop desktop(false);
  TXmlDocument document(QStringLiteral("Desktop"));
  desktop.manager->Save(document.DocumentElement());
  for (auto _ : state) {
    const QByteArray bytes = document.SaveToBytes();
    const TXmlDocument read = TXmlDocument::LoadFromBytes(bytes);
    benchmark::DoNotOptimize(read.DocumentElement().ChildCount());
  }
}
BENCHMARK(BM_XmlWriteAndParseAlone)->Unit(benchmark::kMillisecond);

} // namespace
