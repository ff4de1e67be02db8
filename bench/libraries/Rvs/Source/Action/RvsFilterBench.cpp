// TParamsFilter.Match over 1,000,000 records of a typical filter (an "=" list of 200 codes, a
// "contains" on a name, a "between" on a price), beside a hand-written loop over the same
// record bytes. Counters: records per second and heap allocations per record.

#include "bench/support/AllocationCounter.h"
#include "libraries/Rvs/Source/Action/RvsFilter.h"

#include "libraries/Rvs/Source/Data/RvsRecords.h"
#include "libraries/Rvs/Source/Data/RvsStrUtils.h"
#include "libraries/Rvs/Source/Data/RvsTables.h"
#include "libraries/Rvs/Source/Evaluator/Fixed.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>
#include <random>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace {

constexpr int kRecords = 1000000;
constexpr int kCodes = 1000;
// Listed codes are kCodes / kListedCodes = 5 apart: 0, 5, ... 995, so about one record in five
// passes the code test. The division is an integer one; a list longer than kCodes would make the
// step 0 and every entry the same code.
constexpr int kListedCodes = 200;

// Pads to five digits, so 5 becomes "C00005". The table and both code lists use it, which keeps
// their texts identical.
QString CodeText(int i) {
  return QStringLiteral("C%1").arg(i, 5, 10, QLatin1Char('0'));
}

struct TBenchData {
  TRvsTable Table{"SECURITIES"};
  std::vector<TRvsRecord*> Rows;
  TRvsParams Params;
  TRvsColumn* Code;
  TRvsColumn* Name;
  TRvsColumn* Price;

  TBenchData() {
    RegisterFixedVariantType();
    TRvsTableColumnList* columns = Table.Columns();
    Code = columns->Add("CODE", dtString);
    Code->SetLength(12);
    Name = columns->Add("NAME", dtString);
    columns->Add("LOTSIZE", dtInteger);
    Price = columns->Add("PRICE", dtFixed);
    columns->Add("UPDATED", dtDateTime);

    // The fixed seed repeats the same random sequence on each run, so timings are taken over
    // comparable data.
    std::mt19937 random(12345);
    const char* words[] = {"alpha", "bravo", "cable", "delta", "echo", "fabric", "gamma"};
    Rows.reserve(kRecords);
    for (int i = 0; i < kRecords; ++i) {
      const int code = int(random() % kCodes);
      // Of the seven words only "cable" contains "ca", so a name passes with chance 1 - (6/7)^2,
      // about 27%. The trailing record number makes each name distinct.
      const QString name = QStringLiteral("%1 %2 %3")
                               .arg(QString::fromLatin1(words[random() % 7]),
                                    QString::fromLatin1(words[random() % 7]))
                               .arg(i);
      const TFixed price =
          TFixed::Parse(QStringLiteral("%1.%2").arg(random() % 300).arg(random() % 100));
      Rows.push_back(Table.Records()->Add({CodeText(code), name, int(random() % 100),
                                           Variant(price), Variant(TDateTime(46000.5))}));
    }

    Variant codes = VarArrayCreate(0, kListedCodes - 1);
    for (int i = 0; i < kListedCodes; ++i)
      codes.PutElement(i, CodeText(i * (kCodes / kListedCodes)));
    Params.Add("CODE", codes);
    Params.Add("NAME", QStringLiteral("ca"))->SetRelation(prCS);
    // The value is the lower bound and the addon the upper. Prices run from 0 to just under 300,
    // so about two thirds pass; with all three tests, roughly 35,000 of the million records match.
    TRvsParam* price = Params.Add("PRICE", Variant(TFixed::Parse(QStringLiteral("50"))));
    price->SetRelation(prBW);
    price->SetAddon(Variant(TFixed::Parse(QStringLiteral("250.5"))));
  }
};

// Built on the first call and then shared, so both benchmarks read the same rows. They call it
// ahead of their timed loops, which keeps the filling out of the results.
TBenchData& Data() {
  static TBenchData data;
  return data;
}

// Both totals cover all iterations: three iterations mean 3,000,000 records, while "matched" is
// the average for one pass. It should agree between the two benchmarks.
void Report(benchmark::State& state, long long allocations, long long matches) {
  const double records = double(state.iterations()) * kRecords;
  state.counters["records/s"] = benchmark::Counter(records, benchmark::Counter::kIsRate);
  state.counters["allocs/record"] = double(allocations) / records;
  state.counters["matched"] = double(matches) / double(state.iterations());
}

void BM_FilterMatch_Compiled(benchmark::State& state) {
  TBenchData& data = Data();
  // Setup runs before the loop, so neither its time nor its allocations count towards matching.
  TParamsFilter filter(&data.Table);
  filter.Setup(&data.Params);
  long long allocations = 0;
  long long matches = 0;
  for (auto _ : state) {
    const long long before = tt_bench::AllocationCount();
    int count = 0;
    for (TRvsRecord* row : data.Rows)
      count += filter.Match(row) ? 1 : 0;
    allocations += tt_bench::AllocationCount() - before;
    matches += count;
    benchmark::DoNotOptimize(count);
  }
  Report(state, allocations, matches);
}

// The same three tests written out by hand over the record bytes: null flags, the counted
// 8-bit strings and the packed decimal, the codes in a hash set.
void BM_FilterMatch_HandLoop(benchmark::State& state) {
  TBenchData& data = Data();
  // The set below holds views into these strings, so the vector must outlive it and stay unchanged
  // once the set is built.
  std::vector<std::string> codeTexts;
  codeTexts.reserve(kListedCodes);
  for (int i = 0; i < kListedCodes; ++i)
    codeTexts.push_back(CodeText(i * (kCodes / kListedCodes)).toStdString());
  const std::unordered_set<std::string_view> codes(codeTexts.begin(), codeTexts.end());
  const std::string needle = "ca";
  const TFixed low = TFixed::Parse(QStringLiteral("50"));
  const TFixed high = TFixed::Parse(QStringLiteral("250.5"));
  const TRvsColumn* code = data.Code;
  const TRvsColumn* name = data.Name;
  const TRvsColumn* price = data.Price;
  // Returns false for a cell without a value and leaves out untouched. Otherwise out points
  // straight into the record, past the two-byte length, so nothing is allocated and the view lasts
  // only as long as the buffer. memcpy reads the length because the offset need not be aligned.
  auto text = [](const uint8_t* buffer, const TRvsColumn* column, std::string_view& out) {
    if (!CellHasValue(buffer, column))
      return false;
    uint16_t length;
    std::memcpy(&length, buffer + column->DataOffset(), 2);
    out =
        std::string_view(reinterpret_cast<const char*>(buffer + column->DataOffset() + 2), length);
    return true;
  };
  long long allocations = 0;
  long long matches = 0;
  for (auto _ : state) {
    const long long before = tt_bench::AllocationCount();
    int count = 0;
    for (TRvsRecord* row : data.Rows) {
      const uint8_t* buffer = row->ActiveBuffer();
      std::string_view value;
      // The code test comes first: one hash lookup drops about four records in five before the
      // costlier text search.
      if (!text(buffer, code, value) || !codes.contains(value))
        continue;
      // Only a negative result means not found; a name starting with "cable" gives position 0 and
      // passes.
      if (!text(buffer, name, value) ||
          FindAnsiText(value.data(), int(value.size()), needle.data(), int(needle.size())) < 0)
        continue;
      if (!CellHasValue(buffer, price))
        continue;
      // The decimal is unpacked only for the roughly 5% of records that passed both text tests.
      const TFixed cell = UnpackFixed(buffer + price->DataOffset());
      // Both bounds are inclusive: 50 and 250.5 themselves match.
      if (CompareFixed(cell, low) < 0 || CompareFixed(cell, high) > 0)
        continue;
      ++count;
    }
    allocations += tt_bench::AllocationCount() - before;
    matches += count;
    benchmark::DoNotOptimize(count);
  }
  Report(state, allocations, matches);
}

// One iteration is a pass over all million records, hence milliseconds.
BENCHMARK(BM_FilterMatch_Compiled)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FilterMatch_HandLoop)->Unit(benchmark::kMillisecond);

} // namespace
