// TFixed arithmetic, comparison, formatting and parsing beside plain int64 arithmetic and
// std::to_chars / std::from_chars of the same values, in the same run. Every case works
// through a batch of operands; "ns/op" is the time per operation, and each TFixed case
// reports "x_baseline", its time per operation divided by that of its baseline (the
// baseline runs first). Aims: arithmetic within 3x, formatting and parsing within 2x.
// Operands of add and compare have mixed scales (the slow path) and, in the SameScale
// cases, equal ones.

#include "libraries/Rvs/Source/Evaluator/Fixed.h"

#include <benchmark/benchmark.h>

#include <QString>
#include <charconv>
#include <chrono>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int kBatch = 1024;

struct Operands {
  std::vector<TFixed> a, b;
  // B's mantissas at A's scale: the values of one column, the common case.
  std::vector<TFixed> sameScale;
  std::vector<int64_t> ia, ib;
  // Texts of the A operands: for TFixed with "." (UTF-16), for from_chars the mantissa.
  std::vector<QString> texts;
  std::vector<std::string> digits;
};

// Prices with two to four decimals and quantities: mantissas well inside 32 bits, so that
// products and quotients stay in range, as they do for the values the terminal handles.
const Operands& Data() {
  static const Operands kData = [] {
    Operands d;
    std::mt19937_64 rng(42);
    for (int i = 0; i < kBatch; ++i) {
      const int64_t x = int64_t(rng() % 100000000) - 50000000;
      int64_t y = int64_t(rng() % 1000000) + 1;
      if (rng() & 1)
        y = -y;
      d.a.emplace_back(x, int16_t(2 + rng() % 3));
      d.b.emplace_back(y, int16_t(rng() % 3));
      d.sameScale.emplace_back(y, d.a.back().Scale);
      d.ia.push_back(x);
      d.ib.push_back(y);
      d.texts.push_back(FixedToStr(d.a.back()));
      d.digits.push_back(std::to_string(x));
    }
    return d;
  }();
  return kData;
}

std::map<std::string, double>& Baselines() {
  static std::map<std::string, double> baselines;
  return baselines;
}

// Times the state loop with a clock of its own as well, so that a TFixed case can report its
// ratio to the baseline measured just before it.
template <class Body> void Run(benchmark::State& state, const char* op, bool baseline, Body body) {
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state)
    body();
  const double elapsed =
      std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
  const double perOp = elapsed / double(state.iterations() * kBatch);
  state.SetItemsProcessed(int64_t(state.iterations()) * kBatch);
  state.counters["ns/op"] = perOp;
  if (baseline) {
    Baselines()[op] = perOp;
  } else if (const auto found = Baselines().find(op); found != Baselines().end()) {
    state.counters["x_baseline"] = perOp / found->second;
  }
}

void Int64Add(benchmark::State& state) {
  const Operands& d = Data();
  Run(state, "add", true, [&] {
    for (int i = 0; i < kBatch; ++i)
      benchmark::DoNotOptimize(d.ia[i] + d.ib[i]);
  });
}

void FixedAdd(benchmark::State& state) {
  const Operands& d = Data();
  Run(state, "add", false, [&] {
    for (int i = 0; i < kBatch; ++i)
      benchmark::DoNotOptimize(AddFixed(d.a[i], d.b[i]));
  });
}

void FixedAddSameScale(benchmark::State& state) {
  const Operands& d = Data();
  Run(state, "add", false, [&] {
    for (int i = 0; i < kBatch; ++i)
      benchmark::DoNotOptimize(AddFixed(d.a[i], d.sameScale[i]));
  });
}

void Int64Multiply(benchmark::State& state) {
  const Operands& d = Data();
  Run(state, "multiply", true, [&] {
    for (int i = 0; i < kBatch; ++i)
      benchmark::DoNotOptimize(d.ia[i] * d.ib[i]);
  });
}

void FixedMultiply(benchmark::State& state) {
  const Operands& d = Data();
  Run(state, "multiply", false, [&] {
    for (int i = 0; i < kBatch; ++i)
      benchmark::DoNotOptimize(MultiplyFixed(d.a[i], d.b[i]));
  });
}

void Int64Divide(benchmark::State& state) {
  const Operands& d = Data();
  Run(state, "divide", true, [&] {
    for (int i = 0; i < kBatch; ++i)
      benchmark::DoNotOptimize(d.ia[i] / d.ib[i]);
  });
}

void FixedDivide(benchmark::State& state) {
  const Operands& d = Data();
  Run(state, "divide", false, [&] {
    for (int i = 0; i < kBatch; ++i)
      benchmark::DoNotOptimize(DivideFixed(d.a[i], d.b[i], 4, rmHalfEven));
  });
}

void Int64Compare(benchmark::State& state) {
  const Operands& d = Data();
  Run(state, "compare", true, [&] {
    for (int i = 0; i < kBatch; ++i)
      benchmark::DoNotOptimize((d.ia[i] > d.ib[i]) - (d.ia[i] < d.ib[i]));
  });
}

void FixedCompare(benchmark::State& state) {
  const Operands& d = Data();
  Run(state, "compare", false, [&] {
    for (int i = 0; i < kBatch; ++i)
      benchmark::DoNotOptimize(CompareFixed(d.a[i], d.b[i]));
  });
}

void FixedCompareSameScale(benchmark::State& state) {
  const Operands& d = Data();
  Run(state, "compare", false, [&] {
    for (int i = 0; i < kBatch; ++i)
      benchmark::DoNotOptimize(CompareFixed(d.a[i], d.sameScale[i]));
  });
}

void ToCharsFormat(benchmark::State& state) {
  const Operands& d = Data();
  char buffer[32];
  Run(state, "format", true, [&] {
    for (int i = 0; i < kBatch; ++i) {
      benchmark::DoNotOptimize(std::to_chars(buffer, buffer + sizeof buffer, d.ia[i]).ptr);
      benchmark::ClobberMemory();
    }
  });
}

void FixedFormat(benchmark::State& state) {
  const Operands& d = Data();
  const FormatSettings& fs = DefaultFixedFormatSettings();
  char16_t buffer[kFixedTextMax + 1];
  Run(state, "format", false, [&] {
    for (int i = 0; i < kBatch; ++i) {
      benchmark::DoNotOptimize(FormatFixedTo(buffer, d.a[i], fs, false, -1));
      benchmark::ClobberMemory();
    }
  });
}

// The allocating form, for comparison with the buffer form above.
void FixedToQString(benchmark::State& state) {
  const Operands& d = Data();
  Run(state, "format", false, [&] {
    for (int i = 0; i < kBatch; ++i)
      benchmark::DoNotOptimize(FixedToStr(d.a[i]));
  });
}

void FromCharsParse(benchmark::State& state) {
  const Operands& d = Data();
  Run(state, "parse", true, [&] {
    for (int i = 0; i < kBatch; ++i) {
      int64_t value = 0;
      const std::string& s = d.digits[i];
      benchmark::DoNotOptimize(std::from_chars(s.data(), s.data() + s.size(), value).ec);
      benchmark::DoNotOptimize(value);
    }
  });
}

void FixedParse(benchmark::State& state) {
  const Operands& d = Data();
  const FormatSettings& fs = DefaultFixedFormatSettings();
  Run(state, "parse", false, [&] {
    for (int i = 0; i < kBatch; ++i) {
      int64_t value = 0;
      int16_t scale = 0;
      benchmark::DoNotOptimize(ParseFixedText(d.texts[i], value, scale, fs));
      benchmark::DoNotOptimize(value);
    }
  });
}

BENCHMARK(Int64Add);
BENCHMARK(FixedAdd);
BENCHMARK(FixedAddSameScale);
BENCHMARK(Int64Multiply);
BENCHMARK(FixedMultiply);
BENCHMARK(Int64Divide);
BENCHMARK(FixedDivide);
BENCHMARK(Int64Compare);
BENCHMARK(FixedCompare);
BENCHMARK(FixedCompareSameScale);
BENCHMARK(ToCharsFormat);
BENCHMARK(FixedFormat);
BENCHMARK(FixedToQString);
BENCHMARK(FromCharsParse);
BENCHMARK(FixedParse);

} // namespace
