// The lookup popup's rows for a 100,000-row foreign-key source with 20 chosen values, beside
// selecting the same view plainly (no de-duplication, no current-first order); and a scan of
// 1,000,000 rows through the filter the builder writes from five conditions, beside the same
// parameters compiled directly.

#include "Core/Filters/zoFilterBrowser.h"
#include "Core/Filters/zoFilterBuilder.h"
#include "Core/Filters/zoLookupEditor.h"
#include "Core/Filters/zoNumberEditor.h"
#include "Core/Filters/zoStringEditor.h"
#include "libraries/Rvs/Source/Action/RvsFilter.h"
#include "libraries/Rvs/Source/Data/RvsRecords.h"
#include "libraries/Rvs/Source/Data/RvsStore.h"
#include "libraries/Rvs/Source/Data/RvsTables.h"

#include <benchmark/benchmark.h>

namespace {

// Two fixtures feed the benchmarks: one holds a foreign-key source for the lookup popup model, the
// other a million trades for filter scans. This browser gives the models their table and owns one
// filter, which the scan reads after the builder has applied its conditions. Each fixture is a
// function-local static, built on first use before the timed loop and kept for later benchmarks.
// The baselines run on the same tables as the code they are compared with.
class TBenchBrowser : public IRvsFilterBrowser {
 public:
  explicit TBenchBrowser(TRvsTable* table) : fTable(table) {}
  TRvsView* GetDataSet() const override { return nullptr; }
  TRvsTable* GetTable() const override { return fTable; }
  // A const method must return a mutable filter here. The cast is well defined as long as the
  // browser object itself is not const, as with both make_unique calls below.
  TRvsFilter* GetFilter() const override { return const_cast<TRvsFilter*>(&fFilter); }
  bool CanFilter(TRvsColumn*) const override { return true; }
  void CopyParams(TRvsParams* params) override { params->Clear(); }
  QStringList GetHiddenFields() const override { return {}; }
  QString ActionCaption() const override { return QStringLiteral("Trades"); }
  QString ActionCode() const override { return QStringLiteral("TRADES"); }
  void PrepareLookupFilter(TRvsColumn*, TRvsParams*) override {}

 private:
  TRvsTable* fTable;
  TRvsFilter fFilter;
};

// Pads to six digits, so 42 becomes "F000042" and text order equals numeric order.
QString Code(int i) {
  return QStringLiteral("F%1").arg(i, 6, 10, QLatin1Char('0'));
}

struct TLookupFixture {
  TLookupFixture() : Store("S") {
    Firms = Store.Tables()->Add("FIRMS");
    Firms->Columns()->Add("FIRMID", dtString)->SetLength(12);
    Firms->Columns()->Add("NAME", dtString);
    // 7919 shares no factor with 100,000, so the codes come out scattered (0, 7919, 15838, ...)
    // yet each exactly once. The largest product, 791,892,081, still fits an int.
    for (int i = 0; i < 100000; ++i)
      Firms->Records()->Add({Variant(Code((i * 7919) % 100000)), Variant(QStringLiteral("Firm"))});
    Trades = Store.Tables()->Add("TRADES");
    Trades->Columns()->Add("FIRM", "FIRMS", "FIRMID");
    Browser = std::make_unique<TBenchBrowser>(Trades);
    Condition = Params.Add();
    Condition->SetName("FIRM");
    // Chooses F000000, F005000 and so on up to F095000, all of which exist in FIRMS.
    for (int i = 0; i < 20; ++i)
      Condition->Items()->Add()->SetValue(Variant(Code(i * 5000)));
  }
  // Firms and Trades point to tables obtained from Store, and Browser keeps one of those pointers.
  // Declared first, Store is destroyed last.
  TRvsStore Store;
  TRvsTable* Firms;
  TRvsTable* Trades;
  std::unique_ptr<TBenchBrowser> Browser;
  TRvsParams Params;
  TRvsParam* Condition;
};

TLookupFixture& Lookup() {
  static TLookupFixture fixture;
  return fixture;
}

void BM_LookupPopupRows(benchmark::State& state) {
  TLookupFixture& f = Lookup();
  for (auto _ : state) {
    // A new model on every pass, so the timing covers construction and teardown as well as Setup.
    TLookupEditorModel editor(f.Trades->Columns()->FindColumn("FIRM"), f.Trades, f.Browser.get());
    editor.SetParam(f.Condition);
    editor.Setup();
    benchmark::DoNotOptimize(editor.RowCount());
  }
}
BENCHMARK(BM_LookupPopupRows)->Unit(benchmark::kMillisecond);

// A header click on a column without a condition: a new, empty condition offers every code.
void BM_LookupPopupRowsNoCondition(benchmark::State& state) {
  TLookupFixture& f = Lookup();
  for (auto _ : state) {
    TRvsParams params;
    TRvsParam* condition = params.Add();
    condition->SetName("FIRM");
    condition->SetEnabled(false);
    TLookupEditorModel editor(f.Trades->Columns()->FindColumn("FIRM"), f.Trades, f.Browser.get());
    editor.SetParam(condition);
    editor.Setup();
    benchmark::DoNotOptimize(editor.RowCount());
  }
}
BENCHMARK(BM_LookupPopupRowsNoCondition)->Unit(benchmark::kMillisecond);

void BM_PlainSelectBaseline(benchmark::State& state) {
  TLookupFixture& f = Lookup();
  for (auto _ : state) {
    TRvsView* view = f.Firms->Select("FIRMID");
    benchmark::DoNotOptimize(view->Count());
    // The caller frees the view, and that cost is part of the measured time.
    delete view;
  }
}
BENCHMARK(BM_PlainSelectBaseline)->Unit(benchmark::kMillisecond);

struct TScanFixture {
  TScanFixture() : Store("S") {
    Table = Store.Tables()->Add("TRADES");
    TRvsTableColumnList* columns = Table->Columns();
    columns->Add("SECCODE", dtString)->SetLength(12);
    columns->Add("QTY", dtInteger);
    columns->Add("PRICE", dtDouble);
    columns->Add("ACCOUNT", dtString)->SetLength(12);
    columns->Add("SIDE", dtInteger);
    const QString codes[] = {"SBER", "GAZP", "LKOH", "YNDX"};
    // SIDE changes every four rows because SECCODE repeats every four; with i % 2 each code would
    // always have the same side. Row 100 holds SBER, 100, 100.0, ACC0 and side (100 / 4) % 2 = 1,
    // while row 96 has side 0.
    for (int i = 0; i < 1000000; ++i)
      Table->Records()->Add({Variant(codes[i % 4]), Variant(int32_t(i % 1000)),
                             Variant(double(i % 500)), Variant(QStringLiteral("ACC%1").arg(i % 10)),
                             Variant(int32_t((i / 4) % 2))});
    Browser = std::make_unique<TBenchBrowser>(Table);
    // The five conditions as the builder's editors write them.
    TFilterBuilderModel builder(Browser.get(), "Filter");
    // These casts are unchecked: they rely on AddEditor giving a string editor for string columns
    // and a number editor for numeric ones. Changing a column's type above means changing its cast
    // here.
    static_cast<TStringEditorModel*>(builder.AddEditor(columns->FindColumn("SECCODE")))
        ->TextEdited("B");
    auto* qty = static_cast<TNumberEditorModel*>(builder.AddEditor(columns->FindColumn("QTY")));
    qty->SetRelation(prGE);
    qty->InputEdited(qty->Input(), "100");
    auto* price = static_cast<TNumberEditorModel*>(builder.AddEditor(columns->FindColumn("PRICE")));
    price->SetRelation(prLT);
    price->InputEdited(price->Input(), "400");
    static_cast<TStringEditorModel*>(builder.AddEditor(columns->FindColumn("ACCOUNT")))
        ->TextEdited("ACC");
    // No relation is set, so the editor's initial one applies; the direct SIDE condition below
    // likewise keeps the default of its parameter.
    auto* side = static_cast<TNumberEditorModel*>(builder.AddEditor(columns->FindColumn("SIDE")));
    side->InputEdited(side->Input(), "1");
    // Has to run before the constructor ends, because the builder is local and the scans read only
    // the browser's filter.
    builder.ApplyFilter();
    // The same conditions written directly.
    TRvsParam* p = Direct.Add("SECCODE", Variant(QStringLiteral("B")));
    p->SetRelation(prCS);
    Direct.Add("QTY", Variant(100.0))->SetRelation(prGE);
    Direct.Add("PRICE", Variant(400.0))->SetRelation(prLT);
    Direct.Add("ACCOUNT", Variant(QStringLiteral("ACC")))->SetRelation(prCS);
    Direct.Add("SIDE", Variant(1.0));
  }
  // Sets up a new filter on each call, so that cost is timed too, but only once per million rows.
  // Both benchmarks go through this loop, which leaves the parameters as the only difference.
  int Scan(const TRvsParams* params) const {
    TParamsFilter filter(Table);
    filter.Setup(params);
    int hits = 0;
    TRvsTableRecordList* records = Table->Records();
    for (int i = 0; i < records->GetCount(); ++i)
      hits += filter.Match(static_cast<TRvsRecord*>(records->GetItem(i)));
    return hits;
  }
  TRvsStore Store;
  TRvsTable* Table;
  std::unique_ptr<TBenchBrowser> Browser;
  TRvsParams Direct;
};

TScanFixture& Scan() {
  static TScanFixture fixture;
  return fixture;
}

void BM_BuilderFilterScan(benchmark::State& state) {
  TScanFixture& f = Scan();
  for (auto _ : state)
    benchmark::DoNotOptimize(f.Scan(f.Browser->GetFilter()->Params()));
  // An extra scan after the timed loop. The baseline reports the same counter, so differing values
  // show that the two filters do not accept the same rows.
  state.counters["hits"] = f.Scan(f.Browser->GetFilter()->Params());
}
BENCHMARK(BM_BuilderFilterScan)->Unit(benchmark::kMillisecond);

void BM_DirectFilterScanBaseline(benchmark::State& state) {
  TScanFixture& f = Scan();
  for (auto _ : state)
    benchmark::DoNotOptimize(f.Scan(&f.Direct));
  state.counters["hits"] = f.Scan(&f.Direct);
}
BENCHMARK(BM_DirectFilterScanBaseline)->Unit(benchmark::kMillisecond);

} // namespace
