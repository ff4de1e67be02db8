// The two hot paths of the actions in the window layers, each beside a baseline in the same
// run:
//   - an update pass over 500 actions whose handlers read a (fake) active browser, against
//     the same handlers called in a plain loop (aim: at most 1.5 times the baseline);
//   - a short cut that 20 nested contexts share, dispatched from the innermost focus, against
//     calling the winning action directly (aim: at most 3 times).
// The argument of the update benchmarks: 0 the browser's state stays, 1 it changes every pass
// (so every action's state changes too).

#include "Platform/Ui/ActionUpdater.h"
#include "Platform/Ui/Actions.h"
#include "Platform/Ui/Application.h"
#include "Platform/Ui/ShortcutDispatcher.h"

#include <QWidget>
#include <benchmark/benchmark.h>

#include <functional>
#include <memory>
#include <vector>

namespace {

// What update handlers ask of the grid that has the focus.
class IBrowser {
 public:
  virtual ~IBrowser() = default;
  virtual int RecordCount() const = 0;
  virtual int SelectedCount() const = 0;
  virtual bool Editing() const = 0;
  virtual bool ReadOnly() const = 0;
};

class TFakeBrowser : public IBrowser {
 public:
  int Records = 120;
  int Selected = 3;
  bool Edit = false;
  bool Locked = false;
  int RecordCount() const override { return Records; }
  int SelectedCount() const override { return Selected; }
  bool Editing() const override { return Edit; }
  bool ReadOnly() const override { return Locked; }
  void Flip() {
    Selected = Selected == 0 ? 3 : 0;
    Edit = !Edit;
    Locked = !Locked;
  }
};

TCustomAction* Sender(TBasicAction* sender) {
  return static_cast<TCustomAction*>(sender);
}

// The five kinds of update handlers a browser's actions have.
TActionEvent Handler(int kind, const IBrowser* const* active) {
  switch (kind % 5) {
  case 0:
    return [active](TBasicAction* s) { Sender(s)->SetEnabled((*active)->SelectedCount() > 0); };
  case 1:
    return [active](TBasicAction* s) { Sender(s)->SetEnabled(!(*active)->Editing()); };
  case 2:
    return [active](TBasicAction* s) {
      Sender(s)->SetEnabled((*active)->RecordCount() > 0 && !(*active)->ReadOnly());
    };
  case 3:
    return [active](TBasicAction* s) { Sender(s)->SetChecked((*active)->Editing()); };
  default:
    return [active](TBasicAction* s) { Sender(s)->SetVisible(!(*active)->ReadOnly()); };
  }
}

// A window of five frames with 100 actions each.
struct UpdateFixture {
  static constexpr int kFrames = 5;
  static constexpr int kActionsPerFrame = 100;

  TFakeBrowser browser;
  const IBrowser* active = &browser;
  QWidget window;
  std::vector<std::unique_ptr<TActionList>> lists;
  std::vector<TCustomAction*> actions;
  std::vector<TActionEvent> handlers;

  UpdateFixture() {
    for (int f = 0; f < kFrames; ++f) {
      auto* frame = new QWidget(&window);
      lists.push_back(std::make_unique<TActionList>());
      TActionList* list = lists.back().get();
      RegisterActionList(frame, list);
      for (int i = 0; i < kActionsPerFrame; ++i) {
        auto* action = new TCustomAction(list);
        action->SetActionList(list);
        action->OnUpdate = Handler(i, &active);
        actions.push_back(action);
        handlers.push_back(action->OnUpdate);
      }
    }
  }
};

void BM_HandlersInAPlainLoop(benchmark::State& state) {
  UpdateFixture fixture;
  const bool change = state.range(0) != 0;
  for (auto _ : state) {
    if (change)
      fixture.browser.Flip();
    for (size_t i = 0; i < fixture.actions.size(); ++i)
      fixture.handlers[i](fixture.actions[i]);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(fixture.actions.size()));
}
BENCHMARK(BM_HandlersInAPlainLoop)->Arg(0)->Arg(1);

void BM_UpdatePass(benchmark::State& state) {
  UpdateFixture fixture;
  const bool change = state.range(0) != 0;
  for (auto _ : state) {
    if (change)
      fixture.browser.Flip();
    ActionUpdater::UpdateForm(&fixture.window);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(fixture.actions.size()));
}
BENCHMARK(BM_UpdatePass)->Arg(0)->Arg(1);

// Twenty frames inside each other, each with ten actions, one of them on Ctrl+C; the focus
// sits in the innermost frame, whose Ctrl+C action wins.
struct ShortCutFixture {
  static constexpr int kContexts = 20;
  static constexpr int kActionsPerContext = 10;
  static constexpr TShortCut kShared = scCtrl | 'C';

  QWidget window;
  QWidget* focus = nullptr;
  std::vector<std::unique_ptr<TActionList>> lists;
  TCustomAction* winner = nullptr;
  int64_t runs = 0;

  ShortCutFixture() {
    QWidget* parent = &window;
    for (int c = 0; c < kContexts; ++c) {
      QWidget* frame = c == 0 ? &window : new QWidget(parent);
      lists.push_back(std::make_unique<TActionList>());
      TActionList* list = lists.back().get();
      RegisterActionList(frame, list);
      for (int i = 0; i < kActionsPerContext; ++i) {
        auto* action = new TCustomAction(list);
        action->SetActionList(list);
        action->SetShortCut(i == kActionsPerContext - 1 ? kShared : TShortCut(VK_F1 + i));
        action->OnUpdate = [](TBasicAction* s) { Sender(s)->SetEnabled(true); };
        action->OnExecute = [this](TBasicAction*) { ++runs; };
        if (i == kActionsPerContext - 1)
          winner = action;
      }
      parent = frame;
    }
    focus = new QWidget(parent);
  }
};

void BM_WinningActionCalledDirectly(benchmark::State& state) {
  ShortCutFixture fixture;
  for (auto _ : state)
    benchmark::DoNotOptimize(fixture.winner->Execute());
  if (fixture.runs != int64_t(state.iterations()))
    state.SkipWithError("the action did not run every time");
}
BENCHMARK(BM_WinningActionCalledDirectly);

void BM_SharedShortCutDispatched(benchmark::State& state) {
  ShortCutFixture fixture;
  const KeyInput key{'C', 3, ssCtrl};
  for (auto _ : state)
    benchmark::DoNotOptimize(ShortcutDispatcher::Dispatch(fixture.focus, key));
  if (fixture.runs != int64_t(state.iterations()))
    state.SkipWithError("the short cut did not run the action every time");
}
BENCHMARK(BM_SharedShortCutDispatched);

} // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  TApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
