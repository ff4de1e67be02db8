// One change of a scheme's colours reaching 200 stylers (each re-resolving its borrowed
// entries and reloading its target once), beside assigning the same colours to 200 style sets
// in a loop.

#include "libraries/TarvoDraw/Source/TarvoStyle.h"

#include <benchmark/benchmark.h>

namespace {

constexpr int kStylers = 200;
constexpr int kEntries = 8;

class Target : public ITarvoStyleTarget {
 public:
  void ReloadPresentation() override { ++Reloads; }
  int64_t Reloads = 0;
};

class Styler : public TTarvoCustomStyler {
 public:
  Styler() : TTarvoCustomStyler(nullptr, std::make_unique<TTarvoSimpleStyles>()) {}
};

void BM_SchemeChangeThroughStylers(benchmark::State& state) {
  TTarvoSimpleScheme scheme;
  for (int i = 0; i < kEntries; ++i) {
    TTarvoCustomColors& entry = scheme.Styles().Items().Add();
    entry.SetName(QStringLiteral("E%1").arg(i));
    entry.SetAvailable(Bit(tcvBackColor) | Bit(tcvForeColor));
  }
  std::vector<std::unique_ptr<Styler>> stylers;
  std::vector<Target> targets(kStylers);
  for (int i = 0; i < kStylers; ++i) {
    stylers.push_back(std::make_unique<Styler>());
    stylers.back()->Styles().Items().Borrow(scheme.Styles().Items());
    stylers.back()->SetScheme(&scheme);
    stylers.back()->SetTarget(&targets[size_t(i)]);
  }
  TAlphaColor color = 0xFF000001;
  for (auto _ : state) {
    scheme.Styles().BeginChanges();
    for (int i = 0; i < kEntries; ++i)
      scheme.Styles().Items().Items(i).SetValue(tcvBackColor, color + TAlphaColor(i));
    scheme.Styles().LeaveChanges();
    color += 16;
  }
  benchmark::DoNotOptimize(targets.front().Reloads);
  state.counters["reloads_per_styler_per_change"] =
      double(targets.front().Reloads) / double(state.iterations());
  for (auto& styler : stylers)
    styler->SetTarget(nullptr);
}
BENCHMARK(BM_SchemeChangeThroughStylers);

// The same colours set straight into 200 local style sets, one change bracket and one
// reload each: the work a styler would do if every view were updated by hand.
void BM_AssignColoursInALoop(benchmark::State& state) {
  std::vector<std::unique_ptr<TTarvoSimpleStyles>> sets;
  std::vector<Target> targets(kStylers);
  for (int s = 0; s < kStylers; ++s) {
    sets.push_back(std::make_unique<TTarvoSimpleStyles>());
    Target* target = &targets[size_t(s)];
    sets.back()->OnChange = [target](TTarvoCustomStyles&) { target->ReloadPresentation(); };
    for (int i = 0; i < kEntries; ++i) {
      TTarvoCustomColors& entry = sets.back()->Items().Add();
      entry.SetName(QStringLiteral("E%1").arg(i));
      entry.SetAvailable(Bit(tcvBackColor) | Bit(tcvForeColor));
    }
  }
  TAlphaColor color = 0xFF000001;
  for (auto _ : state) {
    for (auto& set : sets) {
      set->BeginChanges();
      for (int i = 0; i < kEntries; ++i)
        set->Items().Items(i).SetValue(tcvBackColor, color + TAlphaColor(i));
      set->LeaveChanges();
    }
    color += 16;
  }
  benchmark::DoNotOptimize(targets.front().Reloads);
}
BENCHMARK(BM_AssignColoursInALoop);

} // namespace
