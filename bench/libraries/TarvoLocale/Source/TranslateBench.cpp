// Keyed look-ups of the translator, the hottest path of the program: a hit on a text that
// was served before must be two binary searches and no allocation. Store: 400 sections of
// 40 entries each. "allocs" counts heap allocations per look-up.

#include "bench/support/AllocationCounter.h"
#include "libraries/TarvoLocale/Source/Translate.h"
#include "libraries/TarvoLocale/Source/zoConsts.h"

#include <benchmark/benchmark.h>

#include <QStringList>
#include <atomic>
#include <cstdlib>
#include <new>

namespace {

constexpr int kSections = 400;
constexpr int kIdents = 40;

TTarvoTranslator& Store() {
  static std::unique_ptr<TTarvoTranslator> translator = [] {
    auto t = std::make_unique<TTarvoFileTranslator>(QString());
    t->Replace(u"Variables", u"firm", "broker");
    for (int s = 0; s < kSections; ++s)
      for (int i = 0; i < kIdents; ++i)
        t->Replace(QStringLiteral("Section%1.Columns").arg(s), QStringLiteral("Ident%1").arg(i),
                   QStringLiteral("Text %1 of %2 for ${firm}\\n").arg(i).arg(s));
    return std::unique_ptr<TTarvoTranslator>(std::move(t));
  }();
  return *translator;
}

struct TKey {
  QString section;
  QString ident;
};

// Keys spread over the store, looked up in a fixed scrambled order.
const std::vector<TKey>& Keys(bool present) {
  static std::vector<TKey> keys[2];
  std::vector<TKey>& list = keys[present];
  if (list.empty()) {
    for (int k = 0; k < 1024; ++k) {
      const int s = (k * 7919) % kSections;
      const int i = (k * 104729) % kIdents;
      list.push_back(
          {QStringLiteral("section%1.COLUMNS").arg(s),
           present ? QStringLiteral("ident%1").arg(i) : QStringLiteral("Absent%1").arg(i)});
    }
  }
  return list;
}

void Report(benchmark::State& state, long before) {
  state.counters["allocs"] = benchmark::Counter(double(tt_bench::AllocationCount() - before),
                                                benchmark::Counter::kAvgIterations);
}

void BM_TranslateHit(benchmark::State& state) {
  TTarvoTranslator& translator = Store();
  const std::vector<TKey>& keys = Keys(true);
  const QString fallback = QStringLiteral("default");
  for (const TKey& key : keys) // serve each text once, as a running program has
    benchmark::DoNotOptimize(translator.Translate(key.section, key.ident, fallback));
  size_t next = 0;
  const long before = tt_bench::AllocationCount();
  for (auto _ : state) {
    const TKey& key = keys[next++ & 1023];
    QString text = translator.Translate(key.section, key.ident, fallback);
    benchmark::DoNotOptimize(text);
  }
  Report(state, before);
}
BENCHMARK(BM_TranslateHit);

void BM_TranslateMiss(benchmark::State& state) {
  TTarvoTranslator& translator = Store();
  const std::vector<TKey>& keys = Keys(false);
  const QString fallback = QStringLiteral("default text");
  size_t next = 0;
  const long before = tt_bench::AllocationCount();
  for (auto _ : state) {
    const TKey& key = keys[next++ & 1023];
    QString text = translator.Translate(key.section, key.ident, fallback);
    benchmark::DoNotOptimize(text);
  }
  Report(state, before);
}
BENCHMARK(BM_TranslateMiss);

// A text served for the first time after a change of the store: decoding and expansion.
void BM_TranslateFirstServe(benchmark::State& state) {
  TTarvoTranslator& translator = Store();
  const std::vector<TKey>& keys = Keys(true);
  size_t next = 0;
  for (auto _ : state) {
    state.PauseTiming();
    translator.Replace(u"Variables", u"firm",
                       (next & 1) ? QStringLiteral("dealer") : QStringLiteral("broker"));
    state.ResumeTiming();
    const TKey& key = keys[next++ & 1023];
    benchmark::DoNotOptimize(translator.Translate(key.section, key.ident));
  }
}
BENCHMARK(BM_TranslateFirstServe);

void BM_ConstValue(benchmark::State& state) {
  // The program's translator, without packs: every key serves its default.
  SetTranslatorClass([]() -> std::unique_ptr<TTarvoTranslator> {
    return std::make_unique<TTarvoFileTranslator>(QString());
  });
  const QString keys[] = {"DemoMode", "WebViewInitError", "SecInfoLast", "AllExchanges"};
  size_t next = 0;
  for (auto _ : state)
    benchmark::DoNotOptimize(ConstValue(keys[next++ & 3]));
}
BENCHMARK(BM_ConstValue);

} // namespace
