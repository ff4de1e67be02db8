// Formulas parsed once and evaluated over 1,000,000 synthetic records through a provider,
// as a calculated column or a filter is: Position on the record, then Get_Value.
// Reports records/s and "allocs/record" (heap allocations per record, counted by the
// replaced allocation functions below; the aim for numeric formulas is none).

#include "libraries/Rvs/Source/Evaluator/ExpressionLibraries.h"
#include "libraries/Rvs/Source/Evaluator/Expressions.h"
#include "libraries/Rvs/Source/Evaluator/Fixed.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <random>
#include <vector>

namespace {
std::atomic<long long> allocations{0};
}

// Counting needs the C library's allocator; a sanitizer build has its own and counts nothing.
#ifndef __SANITIZE_ADDRESS__
// Qt's containers allocate with malloc, not operator new, so the C allocator is counted
// too: these definitions take the place of the C library's for the whole process and pass
// on to its own entry points.
extern "C" {
void* __libc_malloc(std::size_t size);                    // NOLINT(bugprone-reserved-identifier)
void* __libc_calloc(std::size_t count, std::size_t size); // NOLINT(bugprone-reserved-identifier)
void* __libc_realloc(void* p, std::size_t size);          // NOLINT(bugprone-reserved-identifier)
void __libc_free(void* p);                                // NOLINT(bugprone-reserved-identifier)

void* malloc(std::size_t size) {
  allocations.fetch_add(1, std::memory_order_relaxed);
  return __libc_malloc(size);
}
void* calloc(std::size_t count, std::size_t size) {
  allocations.fetch_add(1, std::memory_order_relaxed);
  return __libc_calloc(count, size);
}
void* realloc(void* p, std::size_t size) {
  allocations.fetch_add(1, std::memory_order_relaxed);
  return __libc_realloc(p, size);
}
void free(void* p) {
  __libc_free(p);
}
}

void* operator new(std::size_t size) {
  if (void* p = std::malloc(size ? size : 1))
    return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
  std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
  std::free(p);
}
#endif

namespace {

constexpr int kRecords = 1000000;

struct Record {
  int32_t quantity;
  double price;
  TFixed amount;
  Variant code; // a string, shared with the other records of the same code
};

const std::vector<Record>& Records() {
  static const std::vector<Record> kRecordSet = [] {
    RegisterStandardExpressionLibraries();
    const Variant codes[] = {Variant(QStringLiteral("sber")), Variant(QStringLiteral("gazp")),
                             Variant(QStringLiteral("lkoh")), Variant(QStringLiteral("usd000"))};
    std::vector<Record> r;
    r.reserve(kRecords);
    std::mt19937 rng(1);
    for (int i = 0; i < kRecords; ++i)
      r.push_back({int32_t(rng() % 100), double(rng() % 20000) / 100.0,
                   TFixed(int64_t(rng() % 2000000), 2), codes[rng() % 4]});
    return r;
  }();
  return kRecordSet;
}

// Columns of the current record; the context is a Record pointer.
class RecordProvider : public IExpressionProvider {
 public:
  bool Contains(const QString& name, int& index) override {
    static const char* const kNames[] = {"QTY", "PRICE", "AMOUNT", "CODE"};
    for (index = 0; index < 4; ++index)
      if (name == QLatin1String(kNames[index]))
        return true;
    index = -1;
    return false;
  }
  Variant Evaluate(int index) override {
    switch (index) {
    case 0:
      return Variant(fRecord->quantity);
    case 1:
      return Variant(fRecord->price);
    case 2:
      return VarFixedCreate(fRecord->amount);
    default:
      return fRecord->code;
    }
  }
  void SetContext(void* context) override { fRecord = static_cast<const Record*>(context); }

 private:
  const Record* fRecord = nullptr;
};

const char* const kFormulas[] = {
    // 0: comparisons, AND/OR and IIF over numbers and decimals.
    "IIF(((PRICE > 100) AND (QTY < 50)) OR (AMOUNT >= 10000), PRICE * QTY, 0)",
    // 1: a string function and a string comparison.
    "IIF(UPPER(CODE) = 'SBER', QTY, 0)",
    // 2: decimal arithmetic.
    "AMOUNT * QTY + AMOUNT",
};

void EvaluateOverRecords(benchmark::State& state) {
  const std::vector<Record>& records = Records();
  ExpressionParserPtr parser = CoExpressionParser::Create();
  parser->SetProvider(ExpressionProviderPtr(MakeInterface<RecordProvider>()));
  parser->SetExpression(QString::fromLatin1(kFormulas[state.range(0)]));
  const ExpressionEvaluatorPtr tree = parser->Parse();
  state.SetLabel(kFormulas[state.range(0)]);
  long long allocated = 0;
  for (auto _ : state) {
    const long long before = allocations.load(std::memory_order_relaxed);
    for (const Record& record : records) {
      tree->Position(const_cast<Record*>(&record));
      benchmark::DoNotOptimize(tree->Get_Value());
    }
    allocated += allocations.load(std::memory_order_relaxed) - before;
  }
  const double total = double(state.iterations()) * kRecords;
  state.SetItemsProcessed(int64_t(total));
  state.counters["records/s"] = benchmark::Counter(total, benchmark::Counter::kIsRate);
  state.counters["allocs/record"] = double(allocated) / total;
}

BENCHMARK(EvaluateOverRecords)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// Parsing itself, for a formula of the first kind.
void ParseFormula(benchmark::State& state) {
  Records();
  const ExpressionProviderPtr provider(MakeInterface<RecordProvider>());
  const QString text = QString::fromLatin1(kFormulas[0]);
  for (auto _ : state) {
    ExpressionParserPtr parser = CoExpressionParser::Create();
    parser->SetProvider(provider);
    parser->SetExpression(text);
    benchmark::DoNotOptimize(parser->Parse());
  }
}

BENCHMARK(ParseFormula);

} // namespace
