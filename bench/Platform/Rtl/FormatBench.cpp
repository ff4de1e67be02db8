// Text formatting of numbers and dates: log lines, grid cells and exported values.

#include "Platform/Rtl/DateTime.h"
#include "Platform/Rtl/Format.h"

#include <benchmark/benchmark.h>

#include <QString>
#include <cstdint>
#include <vector>

namespace {

// Times the conversion of numbers and dates to text and back, one value per iteration. The price
// cases share the 64 values made here, from 90.0000 to 113.3919, and walk round them so that
// neighbouring passes handle different input. Inputs are prepared before each loop, and results go
// through DoNotOptimize so that the work is not removed. The parsing cases take their success flag
// the same way but do not check it.
std::vector<double> Prices() {
  std::vector<double> values;
  values.reserve(64);
  for (int i = 0; i < 64; ++i)
    values.push_back(double(900000 + i * 3713) / 10000); // 90.0000 .. 113.x
  return values;
}

void BM_FormatLogLine(benchmark::State& state) {
  const QString table = QStringLiteral("SECURITIES");
  int handle = 0;
  for (auto _ : state) {
    // Changes both numbers in the line on each pass: the first one holds 1 and 0x7000001.
    ++handle;
    QString line =
        Format("<-- jxtsrl.JxtAddTable(%d = '%s', 0x%x): %d", handle, table, 0x7000000 + handle, 0);
    benchmark::DoNotOptimize(line);
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_FormatFixed(benchmark::State& state) {
  const std::vector<double> prices = Prices();
  size_t i = 0;
  for (auto _ : state) {
    // The second index wraps as well: at i = 63 the pair is 113.3919 and 90.0000.
    QString text = Format("Order price is out of risk range: %.4f - %.4f", prices[i % 64],
                          prices[(i + 1) % 64]);
    benchmark::DoNotOptimize(text);
    ++i;
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_FloatToStr(benchmark::State& state) {
  // 0: prices with few digits (the short form); 1: values that need 17 digits.
  std::vector<double> values = Prices();
  // Dividing by 3 turns most prices into endless fractions: 90.3713 becomes 30.12376666 and so on.
  if (state.range(0) == 1)
    for (double& v : values)
      v = v / 3;
  size_t i = 0;
  for (auto _ : state) {
    QString text = FloatToStr(values[i++ % values.size()]);
    benchmark::DoNotOptimize(text);
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_StrToFloat(benchmark::State& state) {
  std::vector<QString> texts;
  // The texts are made before the loop, so that only the parsing is timed.
  for (double v : Prices())
    texts.push_back(FloatToStr(v));
  size_t i = 0;
  for (auto _ : state) {
    // Set anew on each pass, so no result is carried over from the one before.
    double v = 0;
    const bool ok = TryStrToFloat(texts[i++ % texts.size()], v);
    benchmark::DoNotOptimize(ok);
    benchmark::DoNotOptimize(v);
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_CurrToStr(benchmark::State& state) {
  // An amount in ten-thousandths: 1234567 stands for 123.4567, and the step of 37 makes the next
  // one 123.4604.
  int64_t scaled = 1234567;
  for (auto _ : state) {
    QString text = CurrToStr(scaled);
    benchmark::DoNotOptimize(text);
    scaled += 37;
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_StrToCurr(benchmark::State& state) {
  // The same texts as in the float case, so the two parsers can be compared.
  std::vector<QString> texts;
  for (double v : Prices())
    texts.push_back(FloatToStr(v));
  size_t i = 0;
  for (auto _ : state) {
    int64_t scaled = 0;
    const bool ok = TryStrToCurr(texts[i++ % texts.size()], scaled);
    benchmark::DoNotOptimize(ok);
    benchmark::DoNotOptimize(scaled);
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_FormatDateTime(benchmark::State& state) {
  const TDateTime value = EncodeDateTime(2024, 3, 5, 14, 7, 9, 45);
  // Argument 0 gives the time with milliseconds, 14:07:09.045; any other gives the date and time,
  // 05.03.2024 14:07:09.
  const QString pattern =
      state.range(0) == 0 ? QStringLiteral("hh:nn:ss.zzz") : QStringLiteral("dd.mm.yyyy hh:nn:ss");
  for (auto _ : state) {
    QString text = FormatDateTime(pattern, value);
    benchmark::DoNotOptimize(text);
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_StrToDateTime(benchmark::State& state) {
  // The text has to suit the date order and separators that the parser expects; otherwise the loop
  // would time a failed parse, and nothing would report it.
  const QString text = QStringLiteral("03/05/2024 14:07:09");
  for (auto _ : state) {
    TDateTime value;
    const bool ok = TryStrToDateTime(text, value);
    benchmark::DoNotOptimize(ok);
    benchmark::DoNotOptimize(value);
  }
  state.SetItemsProcessed(state.iterations());
}

} // namespace

BENCHMARK(BM_FormatLogLine);
BENCHMARK(BM_FormatFixed);
// The range matches the two value sets chosen inside the benchmark; the date pattern case below
// has two as well.
BENCHMARK(BM_FloatToStr)->DenseRange(0, 1);
BENCHMARK(BM_StrToFloat);
BENCHMARK(BM_CurrToStr);
BENCHMARK(BM_StrToCurr);
BENCHMARK(BM_FormatDateTime)->DenseRange(0, 1);
BENCHMARK(BM_StrToDateTime);
