// The worst keystroke of typed completion in a lookup combo over a 100,000-record view, beside
// the view's own Find with the same options, in the same run (baseline first). The view is
// ordered by the key, not by the shown name, so the search walks the whole view; the only
// record whose name starts with the typed text is the last one. Each model keystroke is the
// whole step: the search, picking the found record and rebuilding the text. "x_baseline" is
// the model's time divided by the Find's. Aim: at most 1.2x.

#include "Platform/Rtl/TextMeasurer.h"
#include "libraries/Rvs/Source/Data/RvsColumns.h"
#include "libraries/Rvs/Source/Data/RvsRecords.h"
#include "libraries/Rvs/Source/Grid/RvsLookupModel.h"

#include <benchmark/benchmark.h>

#include <QString>
#include <chrono>
#include <map>
#include <memory>
#include <string>

namespace {

constexpr int kRecords = 100000;

class TFixedMeasurer : public ITextMeasurer {
 public:
  int TextWidth(const QString& text) const override { return int(text.size()) * 7; }
  int LineHeight() const override { return 16; }
};

struct Data {
  std::unique_ptr<TRvsTable> table;
  TRvsView* view = nullptr;
};

Data& Securities() {
  static Data data = [] {
    Data d;
    d.table = std::make_unique<TRvsTable>(QStringLiteral("SECURITIES"));
    d.table->Columns()->Add(QStringLiteral("CODE"), dtInteger);
    d.table->Columns()->Add(QStringLiteral("NAME"), dtWideString)->SetLength(40);
    d.table->SetPrimaryKey(QStringLiteral("CODE"));
    for (int i = 0; i < kRecords; ++i) {
      const QString name = i == kRecords - 1
                               ? QStringLiteral("Zeta holding")
                               : QStringLiteral("Security %1").arg(i, 6, 10, QChar(u'0'));
      d.table->Insert({i, name});
    }
    d.view = d.table->Select(QStringLiteral("CODE"));
    return d;
  }();
  return data;
}

std::map<std::string, double>& Baselines() {
  static std::map<std::string, double> baselines;
  return baselines;
}

void Report(benchmark::State& state, double seconds, bool baseline) {
  const double perOp = seconds * 1e6 / double(state.iterations());
  state.counters["us/op"] = perOp;
  if (baseline)
    Baselines()["keystroke"] = perOp;
  else if (const auto found = Baselines().find("keystroke"); found != Baselines().end())
    state.counters["x_baseline"] = perOp / found->second;
}

void ViewFind(benchmark::State& state) {
  Data& d = Securities();
  const TRvsLocateOptions options{loNearest, loNoCase, loPartial};
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    const int row = d.view->Find({Variant(QStringLiteral("ze"))}, QStringLiteral("NAME"), options);
    benchmark::DoNotOptimize(row);
  }
  Report(state, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(),
         true);
}

void LookupKeystroke(benchmark::State& state) {
  Data& d = Securities();
  TFixedMeasurer measurer;
  TCustomRvsLookupComboModel combo(FormatSettings::Invariant(), &measurer);
  combo.SetListSource(d.view);
  combo.SetKeyField(QStringLiteral("CODE"));
  combo.SetListFields(QStringLiteral("NAME"));
  combo.SetStyle(lcsDropDownList);
  double seconds = 0;
  for (auto _ : state) {
    state.PauseTiming();
    // "z" typed, its record picked; the next key types "e".
    combo.SetKeyValue(Variant::Null());
    combo.SyncEditState(QStringLiteral("z"), 1, 0);
    state.ResumeTiming();
    const auto start = std::chrono::steady_clock::now();
    combo.KeyDown(KeyInput{0, u'e', 0});
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    benchmark::DoNotOptimize(combo.RowIndex());
  }
  if (combo.RowIndex() != kRecords - 1)
    state.SkipWithError("the keystroke did not complete to the last record");
  Report(state, seconds, false);
  combo.SetListSource(nullptr);
}

BENCHMARK(ViewFind)->Unit(benchmark::kMicrosecond);
BENCHMARK(LookupKeystroke)->Unit(benchmark::kMicrosecond);

} // namespace
