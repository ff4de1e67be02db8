// Parsing and formatting 1,000,000 number texts through the number edit's model beside the
// exact decimal's own parse and format of the same values, in the same run (baseline first).
// Texts are prices and quantities with 0 to 4 decimals, signed, as an edit holds them.
// "ns/op" is the time per text; each model case reports "x_baseline", its time divided by
// that of TFixed on the same texts. Aim: at most 1.5x.

#include "libraries/Rvs/Source/Evaluator/Fixed.h"
#include "libraries/TarvoControls/Source/TarvoNumberEditModel.h"

#include <benchmark/benchmark.h>

#include <QString>
#include <chrono>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int kTexts = 1000000;

struct Data {
  std::vector<QString> texts;
  std::vector<TFixed> fixed;
  std::vector<TNumberEditValue> values;
};

const Data& Texts() {
  static const Data kData = [] {
    Data d;
    std::mt19937_64 rng(7);
    d.texts.reserve(kTexts);
    for (int i = 0; i < kTexts; ++i) {
      int64_t mantissa = int64_t(rng() % 10000000000ULL);
      if (rng() % 4 == 0)
        mantissa = -mantissa;
      const int scale = int(rng() % 5);
      d.fixed.emplace_back(mantissa, int16_t(scale));
      d.values.push_back(TNumberEditValue::Create(mantissa, scale));
      d.texts.push_back(FixedToStr(d.fixed.back(), FormatSettings::Invariant()));
    }
    return d;
  }();
  return kData;
}

std::map<std::string, double>& Baselines() {
  static std::map<std::string, double> baselines;
  return baselines;
}

template <class Body> void Run(benchmark::State& state, const char* op, bool baseline, Body body) {
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state)
    body();
  const double elapsed =
      std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
  const double perOp = elapsed / double(state.iterations() * kTexts);
  state.SetItemsProcessed(int64_t(state.iterations()) * kTexts);
  state.counters["ns/op"] = perOp;
  if (baseline)
    Baselines()[op] = perOp;
  else if (const auto found = Baselines().find(op); found != Baselines().end())
    state.counters["x_baseline"] = perOp / found->second;
}

void FixedParse(benchmark::State& state) {
  const Data& d = Texts();
  const FormatSettings& fs = FormatSettings::Invariant();
  Run(state, "parse", true, [&] {
    for (const QString& text : d.texts) {
      int64_t value;
      int16_t scale;
      benchmark::DoNotOptimize(ParseFixedText(text, value, scale, fs));
      benchmark::DoNotOptimize(value);
    }
  });
}

void ModelParse(benchmark::State& state) {
  const Data& d = Texts();
  TNumberEditModel model(FormatSettings::Invariant());
  Run(state, "parse", false, [&] {
    for (const QString& text : d.texts) {
      TNumberEditValue v;
      benchmark::DoNotOptimize(model.TryParse(text, v));
      benchmark::DoNotOptimize(v);
    }
  });
}

void FixedFormat(benchmark::State& state) {
  const Data& d = Texts();
  const FormatSettings& fs = FormatSettings::Invariant();
  Run(state, "format", true, [&] {
    for (const TFixed& value : d.fixed)
      benchmark::DoNotOptimize(FixedToStr(value, fs));
  });
}

// The text a value set by code gets: all its decimals (the float format keeps them while
// they fit the digit budget).
void ModelFormat(benchmark::State& state) {
  const Data& d = Texts();
  TNumberEditModel model(FormatSettings::Invariant());
  model.SetFormat(nefFloat);
  model.SetOptions(NumberEditOption(neoNegativeAllowed));
  Run(state, "format", false, [&] {
    for (const TNumberEditValue& value : d.values)
      benchmark::DoNotOptimize(model.ValueToText(value));
  });
}

BENCHMARK(FixedParse)->Unit(benchmark::kMillisecond);
BENCHMARK(ModelParse)->Unit(benchmark::kMillisecond);
BENCHMARK(FixedFormat)->Unit(benchmark::kMillisecond);
BENCHMARK(ModelFormat)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
