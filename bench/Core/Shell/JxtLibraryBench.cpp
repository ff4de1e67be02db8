// A calculated column Lookup('BANKACC','BANKACCID','FIRSTLEVEL') evaluated over 100,000
// rows through the expression evaluator, beside the same search done directly on the
// accounts' default view.

#include "Core/Shell/zoJxtLibrary.h"
#include "bench/libraries/Rvs/Source/Data/BenchRatios.h"
#include "libraries/Rvs/Source/Data/RvsColumns.h"
#include "libraries/Rvs/Source/Data/RvsRecords.h"
#include "libraries/Rvs/Source/Data/RvsStore.h"
#include "libraries/Rvs/Source/Data/RvsTables.h"
#include "libraries/Rvs/Source/Data/RvsViewStorages.h"
#include "libraries/Rvs/Source/Data/RvsViews.h"
#include "libraries/Rvs/Source/Evaluator/ExpressionLibraries.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

// Fills an accounts table and a larger table of rows that refer to it, then finds each row's
// account in two ways: by FindRow on the accounts' view and by a parsed Lookup expression. Both
// benchmarks share the one TData, which is also the host that the expression library is built on.
// main registers the libraries before it runs the benchmarks, then has their times compared as a
// ratio.
constexpr int kRows = 100000;
constexpr int kAccounts = 2000;

struct TData : IJxtLibraryHost {
  TRvsStore store{QStringLiteral("MAIN")};
  TRvsTable* accounts;
  TRvsTable* rows;
  std::vector<TRvsRecord*> records;

  TData() {
    accounts = store.Tables()->Add(QStringLiteral("BANKACC"));
    accounts->Columns()->Add(QStringLiteral("BANKACCID"), dtString)->SetLength(12);
    accounts->Columns()->Add(QStringLiteral("FIRSTLEVEL"), dtString)->SetLength(12);
    accounts->SetPrimaryKey(QStringLiteral("BANKACCID"));
    // Numbers are padded to five digits: account 42 gets the key ACC00042 and the level L0, as 42
    // % 7 is 0.
    for (int i = 0; i < kAccounts; ++i)
      accounts->Insert(
          {QStringLiteral("ACC%1").arg(i, 5, 10, QChar(u'0')), QStringLiteral("L%1").arg(i % 7)});
    rows = store.Tables()->Add(QStringLiteral("ROWS"));
    rows->Columns()->Add(QStringLiteral("BANKACCID"), dtString)->SetLength(12);
    // 7919 and 2,000 share no factor, so each run of 2,000 rows meets every account once, in
    // scattered order: row 1 gets ACC01919, row 2 ACC01838. The largest product, 791,892,081, fits
    // an int; beyond about 271,000 rows it would overflow.
    for (int i = 0; i < kRows; ++i)
      records.push_back(
          rows->Insert({QStringLiteral("ACC%1").arg((i * 7919) % kAccounts, 5, 10, QChar(u'0'))}));
  }
  TDateTime SystemDateTime() const override { return {}; }
  // Knows the accounts table alone, in upper or lower case; other names give null.
  TRvsTable* NeedRvsTable(const QString& name) override {
    return name.compare(u"BANKACC", Qt::CaseInsensitive) == 0 ? accounts : nullptr;
  }
  TRvsRecord* FindSecurity(const QString&, const QString&) override { return nullptr; }
  const TAccessManager* AccessManager() const override { return nullptr; }
};

TData& Data() {
  static TData data;
  return data;
}

InterfacePtr<TJxtLibrary>& Library() {
  static InterfacePtr<TJxtLibrary> library;
  return library;
}

void BM_Lookup_Direct(benchmark::State& state) {
  TData& data = Data();
  TRvsView* view = data.accounts->DefaultView();
  // The key column belongs to ROWS and the result column to BANKACC. Both are looked up before the
  // loop, so the timing holds only the search and the read.
  TRvsColumn* key = data.rows->Columns()->GetName(QStringLiteral("BANKACCID"));
  TRvsColumn* result = data.accounts->Columns()->GetName(QStringLiteral("FIRSTLEVEL"));
  for (auto _ : state) {
    for (TRvsRecord* row : data.records) {
      const int found = view->FindRow(row, {key});
      // A negative index means no match and gives an empty Variant. The generated keys all have an
      // account.
      Variant value = found < 0 ? Variant() : view->Records()->GetItem(found)->GetDataC(result);
      benchmark::DoNotOptimize(value);
    }
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * kRows);
}

void BM_Lookup_Expression(benchmark::State& state) {
  TData& data = Data();
  ExpressionParserPtr parser = CoExpressionParser::Create();
  parser->SetProvider(ExpressionProviderPtr(new TRvsProvider(data.rows->Columns())));
  parser->SetExpression(QStringLiteral("Lookup('BANKACC','BANKACCID','FIRSTLEVEL')"));
  // Parsed once, after the provider and the text are set; the loop times evaluation alone.
  ExpressionEvaluatorPtr root = parser->Parse();
  for (auto _ : state) {
    for (TRvsRecord* row : data.records) {
      // Position picks the record that Get_Value then works on, so it must come first for each
      // row.
      root->Position(row);
      Variant value = root->Get_Value();
      benchmark::DoNotOptimize(value);
    }
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * kRows);
}

} // namespace

// The TRatio in main uses the words Lookup, Direct and Expression from these names, so rename them
// together. The 100000 is plain text and does not follow kRows.
BENCHMARK(BM_Lookup_Direct)->Name("Lookup/Direct/100000")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Lookup_Expression)->Name("Lookup/Expression/100000")->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  RegisterStandardExpressionLibraries();
  // The right side is evaluated first, so Data() is built before the static pointer in Library()
  // and outlives it; the library holds its address.
  Library() = InterfacePtr<TJxtLibrary>(new TJxtLibrary(&Data()));
  Library()->SetStore(&Data().store);
  RegisterJxtLibrary(Library());
  // At most 3 times the direct search.
  return RunWithRatios(argc, argv, {TRatio("Lookup", "Expression", "Direct", 1 / 3.0)});
}
