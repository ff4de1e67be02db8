// Variant copies, comparisons, conversions and arithmetic: the operations the data-table
// engine and the expression evaluator run per cell. Each case works on a small batch of
// values so that one iteration does not sit in a single cache line.

#include "Platform/Rtl/DateTime.h"
#include "Platform/Rtl/Variant.h"

#include <benchmark/benchmark.h>

#include <QString>
#include <array>
#include <functional>

namespace {

// Runs each Variant operation over batches of 64 values and reports the rate per value. Small
// builders make the batches by type, four shared loops copy, compare, convert or calculate, and
// the benchmarks mostly just pair a loop with its batches. The batches are built before the timed
// loop starts, so their construction is not measured. Where two batches are compared with < or
// combined, the second is read backwards.
constexpr int kBatch = 64;

using Batch = std::array<Variant, kBatch>;

// Runs from -250000 to 248897 and steps over zero from -4511 to 3408, so both signs occur.
Batch Ints() {
  Batch b;
  for (int i = 0; i < kBatch; ++i)
    b[i] = Variant(i * 7919 - 250000);
  return b;
}

// Runs from -40.5 to 38.25 in steps of 1.25, all of which a double holds exactly.
Batch Doubles() {
  Batch b;
  for (int i = 0; i < kBatch; ++i)
    b[i] = Variant(i * 1.25 - 40.5);
  return b;
}

// The scaled numbers are ten-thousandths: -400000 is -40.0000 and the last, 377735, is 37.7735.
Batch Currencies() {
  Batch b;
  for (int i = 0; i < kBatch; ++i)
    b[i] = Variant(Currency::FromScaled(int64_t(i) * 12345 - 400000));
  return b;
}

// All texts share their first 12 characters, so a comparison finds the difference only near the
// end.
Batch Strings() {
  Batch b;
  for (int i = 0; i < kBatch; ++i)
    b[i] = Variant(QStringLiteral("EUR_RUB_TOM_%1").arg(i));
  return b;
}

// The same numbers as in Doubles. QString::number writes six significant digits by default, and
// none of these needs more than four, so the texts are exact.
Batch NumberTexts() {
  Batch b;
  for (int i = 0; i < kBatch; ++i)
    b[i] = Variant(QString::number(i * 1.25 - 40.5));
  return b;
}

Batch Dates() {
  Batch b;
  // The remainders keep each part in range: i = 28 gives 1 March, 04:28.
  for (int i = 0; i < kBatch; ++i)
    b[i] = Variant(EncodeDateTime(2024, 3, 1 + i % 28, i % 24, i % 60, 0, 0));
  return b;
}

// Each pass handles a whole batch, so the iterations are multiplied by 64.
void CountItems(benchmark::State& state) {
  state.SetItemsProcessed(int64_t(state.iterations()) * kBatch);
}

// ---- Copy -----------------------------------------------------------------------------

void Copy(benchmark::State& state, const Batch& in) {
  // Lives across passes: the first assigns to empty values, later ones replace a value of the same
  // type, and clearing the old one is part of the cost.
  Batch out;
  for (auto _ : state) {
    for (int i = 0; i < kBatch; ++i)
      out[i] = in[i];
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  CountItems(state);
}

void BM_CopyInteger(benchmark::State& state) {
  Copy(state, Ints());
}
void BM_CopyCurrency(benchmark::State& state) {
  Copy(state, Currencies());
}
void BM_CopyString(benchmark::State& state) {
  Copy(state, Strings());
}
void BM_CopyArray(benchmark::State& state) {
  Batch arrays;
  // Each element is itself an array of three values of different types.
  for (int i = 0; i < kBatch; ++i)
    arrays[i] = VarArrayOf({Variant(i), Variant(QStringLiteral("x")), Variant(1.5)});
  Copy(state, arrays);
}

// ---- Compare --------------------------------------------------------------------------

void Compare(benchmark::State& state, const Batch& a, const Batch& b) {
  for (auto _ : state) {
    int less = 0;
    // Index i meets 63 - i, so no element is compared with its own twin. With the same rising
    // batch on both sides, the first 32 comparisons are true and the other 32 false.
    for (int i = 0; i < kBatch; ++i)
      less += a[i] < b[kBatch - 1 - i] ? 1 : 0;
    benchmark::DoNotOptimize(less);
  }
  CountItems(state);
}

void BM_CompareIntegerInteger(benchmark::State& state) {
  Compare(state, Ints(), Ints());
}
void BM_CompareIntegerDouble(benchmark::State& state) {
  Compare(state, Ints(), Doubles());
}
void BM_CompareCurrencyCurrency(benchmark::State& state) {
  Compare(state, Currencies(), Currencies());
}
void BM_CompareStringString(benchmark::State& state) {
  Compare(state, Strings(), Strings());
}
// A number against text that holds a number: the text is read on every comparison.
void BM_CompareDoubleNumberText(benchmark::State& state) {
  Compare(state, Doubles(), NumberTexts());
}

void BM_SameValue(benchmark::State& state) {
  const Batch a = Currencies(), b = Currencies();
  for (auto _ : state) {
    int same = 0;
    // Here equal indexes meet, so all 64 pairs are equal and no comparison can stop early at a
    // difference.
    for (int i = 0; i < kBatch; ++i)
      same += VarSameValue(a[i], b[i]) ? 1 : 0;
    benchmark::DoNotOptimize(same);
  }
  CountItems(state);
}

// ---- Convert --------------------------------------------------------------------------

void Convert(benchmark::State& state, const Batch& in, TVarType to) {
  for (auto _ : state) {
    for (int i = 0; i < kBatch; ++i) {
      // Created and destroyed inside the loop, so freeing a converted string is timed as well.
      Variant v = VarAsType(in[i], to);
      benchmark::DoNotOptimize(v);
    }
  }
  CountItems(state);
}

void BM_ConvertIntegerToString(benchmark::State& state) {
  Convert(state, Ints(), varUString);
}
void BM_ConvertDoubleToString(benchmark::State& state) {
  Convert(state, Doubles(), varUString);
}
void BM_ConvertCurrencyToString(benchmark::State& state) {
  Convert(state, Currencies(), varUString);
}
void BM_ConvertDateToString(benchmark::State& state) {
  Convert(state, Dates(), varUString);
}
void BM_ConvertStringToDouble(benchmark::State& state) {
  Convert(state, NumberTexts(), varDouble);
}
void BM_ConvertStringToCurrency(benchmark::State& state) {
  Convert(state, NumberTexts(), varCurrency);
}
void BM_ConvertDoubleToCurrency(benchmark::State& state) {
  Convert(state, Doubles(), varCurrency);
}
void BM_ConvertIntegerToInt64(benchmark::State& state) {
  Convert(state, Ints(), varInt64);
}
void BM_ConvertStringToAnsi(benchmark::State& state) {
  Convert(state, Strings(), varString);
}

// ---- Arithmetic -----------------------------------------------------------------------

void Arithmetic(benchmark::State& state, const Batch& a, const Batch& b, TVarOp op) {
  for (auto _ : state) {
    for (int i = 0; i < kBatch; ++i) {
      // Reading backwards keeps the results small: for integers each sum is -1103, as with -250000
      // + 248897.
      Variant v = VarBinaryOp(a[i], b[kBatch - 1 - i], op);
      benchmark::DoNotOptimize(v);
    }
  }
  CountItems(state);
}

void BM_AddIntegerInteger(benchmark::State& state) {
  Arithmetic(state, Ints(), Ints(), opAdd);
}
void BM_AddIntegerDouble(benchmark::State& state) {
  Arithmetic(state, Ints(), Doubles(), opAdd);
}
void BM_MultiplyCurrencyCurrency(benchmark::State& state) {
  Arithmetic(state, Currencies(), Currencies(), opMultiply);
}
void BM_DivideCurrencyInteger(benchmark::State& state) {
  Batch divisors = Ints();
  // A zero divisor would make this a case of division by zero, so it is replaced by 1 before the
  // timing starts.
  for (Variant& v : divisors)
    if (v.AsInteger() == 0)
      v = Variant(1);
  Arithmetic(state, Currencies(), divisors, opDivide);
}
void BM_ConcatStringString(benchmark::State& state) {
  // For two strings opAdd joins them: the first result is EUR_RUB_TOM_0EUR_RUB_TOM_63.
  Arithmetic(state, Strings(), Strings(), opAdd);
}

} // namespace

BENCHMARK(BM_CopyInteger);
BENCHMARK(BM_CopyCurrency);
BENCHMARK(BM_CopyString);
BENCHMARK(BM_CopyArray);
BENCHMARK(BM_CompareIntegerInteger);
BENCHMARK(BM_CompareIntegerDouble);
BENCHMARK(BM_CompareCurrencyCurrency);
BENCHMARK(BM_CompareStringString);
BENCHMARK(BM_CompareDoubleNumberText);
BENCHMARK(BM_SameValue);
BENCHMARK(BM_ConvertIntegerToString);
BENCHMARK(BM_ConvertDoubleToString);
BENCHMARK(BM_ConvertCurrencyToString);
BENCHMARK(BM_ConvertDateToString);
BENCHMARK(BM_ConvertStringToDouble);
BENCHMARK(BM_ConvertStringToCurrency);
BENCHMARK(BM_ConvertDoubleToCurrency);
BENCHMARK(BM_ConvertIntegerToInt64);
BENCHMARK(BM_ConvertStringToAnsi);
BENCHMARK(BM_AddIntegerInteger);
BENCHMARK(BM_AddIntegerDouble);
BENCHMARK(BM_MultiplyCurrencyCurrency);
BENCHMARK(BM_DivideCurrencyInteger);
BENCHMARK(BM_ConcatStringString);
