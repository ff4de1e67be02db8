// A rebuild of the quotes table after one level of the book changed, in each mode, beside the
// refill of the same quotes table from the item list already sorted (the rebuild's own floor),
// and beside the plain copy of the same source rows into a table of the same columns (one pass
// over the view and one refill between freeze and unlock).

#include "Core/Quotes/zoQuotesTable.h"

#include "libraries/Rvs/Source/Data/RvsColumns.h"
#include "libraries/Rvs/Source/Data/RvsRecordList.h"
#include "libraries/Rvs/Source/Data/RvsRecords.h"
#include "libraries/Rvs/Source/Data/RvsStore.h"
#include "libraries/Rvs/Source/Data/RvsTables.h"
#include "libraries/Rvs/Source/Data/RvsViews.h"
#include "libraries/Rvs/Source/Evaluator/Fixed.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

// A book of `levels` bids and `levels` offers of one security, one quote per level.
struct TBenchBook {
  TRvsStore store{QStringLiteral("KQ")};
  TRvsTable* book = store.Tables()->Add(QStringLiteral("EXT_ORDERBOOK"));
  std::unique_ptr<TRvsView> view;
  int edits = 0;

  explicit TBenchBook(int levels) {
    RegisterFixedVariantType();
    auto chars = [this](const char* name, int length) {
      book->Columns()->Add(QString::fromLatin1(name), dtChars)->SetLength(length);
    };
    chars("SECBOARD", 4);
    chars("SECCODE", 12);
    chars("BUYSELL", 1);
    book->Columns()->Add(QStringLiteral("PRICE"), dtFixed);
    book->Columns()->Add(QStringLiteral("QUANTITY"), dtInt64);
    book->Columns()->Add(QStringLiteral("MYORDERS"), dtInteger);
    for (int i = 0; i < levels; ++i) {
      book->Insert({QStringLiteral("CETS"), QStringLiteral("USD000UTSTOM"), QStringLiteral("B"),
                    TFixed(925000 - 25 * i, 4), Variant(int64_t(10 + i))});
      book->Insert({QStringLiteral("CETS"), QStringLiteral("USD000UTSTOM"), QStringLiteral("S"),
                    TFixed(926000 + 25 * i, 4), Variant(int64_t(10 + i))});
    }
    view.reset(book->Select(QString()));
  }
  // One level's quantity changes, as a refresh brings it.
  void ChangeOneLevel() {
    TRvsRecord* row = book->Records()->Records(edits++ % book->Records()->Count());
    row->Edit();
    row->SetDataN(QStringLiteral("QUANTITY"), Variant(int64_t(1 + edits % 97)));
    row->Post();
  }
};

void BM_RebuildQuotes(benchmark::State& state) {
  TBenchBook b(int(state.range(1)));
  TQuotesTable quotes;
  quotes.SetSource(b.view.get());
  quotes.SetMode(TQuotesMode(state.range(0)));
  quotes.CreateQuotesTable();
  for (auto _ : state) {
    b.ChangeOneLevel();
    quotes.RebuildQuotes();
    benchmark::DoNotOptimize(quotes.Quotes()->Records()->Count());
  }
  state.SetItemsProcessed(state.iterations() * 2 * state.range(1));
}

// The baseline: the view's rows copied cell by cell into a table with the source's columns.
void BM_CopyViewRows(benchmark::State& state) {
  TBenchBook b(int(state.range(0)));
  TRvsTable copy(QStringLiteral("Copy"));
  TRvsTableColumnList* source = b.book->Columns();
  for (int i = 0; i < source->Count(); ++i)
    copy.Columns()
        ->Add(source->Items(i)->Name(), source->Items(i)->DataType())
        ->SetLength(source->Items(i)->Length());
  for (auto _ : state) {
    b.ChangeOneLevel();
    copy.FreezeControls();
    copy.Clear();
    TRvsViewRecords* rows = b.view->Records();
    for (int r = 0; r < rows->Count(); ++r) {
      TRvsRecord* from = rows->GetItem(r);
      std::unique_ptr<TRvsRecord> row = copy.NewRow(false);
      for (int c = 0; c < source->Count(); ++c)
        row->CopyValueC(copy.Columns()->Items(c), from, source->Items(c));
      copy.Records()->Add(row.get());
      (void)row.release();
    }
    copy.UnlockControls();
    benchmark::DoNotOptimize(copy.Records()->Count());
  }
  state.SetItemsProcessed(state.iterations() * 2 * state.range(0));
}

// The baseline of a rebuild: the same quotes table refilled, between freeze and unlock, from
// the item list a rebuild sorted, each item's cells copied into the row its layout gives it
// (classic and simple: a row per item, the book's prices being apart; alternative: the k-th
// bid beside the k-th offer). What a rebuild adds to it is making and sorting the items,
// the totals and the decisions of the layout.
void BM_RefillSortedItems(benchmark::State& state) {
  TBenchBook b(int(state.range(1)));
  TQuotesTable quotes;
  quotes.SetSource(b.view.get());
  const auto mode = TQuotesMode(state.range(0));
  quotes.SetMode(mode);
  quotes.CreateQuotesTable();
  quotes.RebuildQuotes();
  // Only quantities change below: the sorted order stays that of the first rebuild.
  const std::vector<TQuoteItem> items = quotes.Items();
  TRvsTable* table = quotes.Quotes();
  TRvsViewRecords* source = b.view->Records();
  std::vector<std::unique_ptr<TRvsRecord>> rows;
  const auto fill = [](TRvsRecord* row, TRvsRecord* from, const std::vector<TRvsColumn*>& sources,
                       const std::vector<TRvsColumn*>& targets) {
    for (size_t i = 0; i < sources.size(); ++i)
      row->CopyValueC(targets[i], from, sources[i]);
  };
  const auto rowAt = [&](size_t index, TRvsRecord* from) {
    while (rows.size() <= index) {
      rows.push_back(table->NewRow(false));
      rows.back()->SetDecimals(from->Decimals());
    }
    return rows[index].get();
  };
  for (auto _ : state) {
    b.ChangeOneLevel();
    table->FreezeControls();
    table->Clear();
    rows.clear();
    if (mode == qmAlternative) {
      size_t buys = 0;
      for (auto it = items.rbegin(); it != items.rend(); ++it)
        if (it->Side == 'B') {
          TRvsRecord* from = source->GetItem(it->RecNo);
          TRvsRecord* row = rowAt(buys++, from);
          fill(row, from, quotes.SourceB(), quotes.QuotesB());
          row->SetDataC(quotes.RecNoB(), Variant(it->RecNo));
        }
      size_t sells = 0;
      for (const TQuoteItem& item : items)
        if (item.Side == 'S') {
          TRvsRecord* from = source->GetItem(item.RecNo);
          TRvsRecord* row = rowAt(sells++, from);
          fill(row, from, quotes.SourceS(), quotes.QuotesS());
          row->SetDataC(quotes.RecNoS(), Variant(item.RecNo));
        }
    } else {
      for (const TQuoteItem& item : items) {
        TRvsRecord* from = source->GetItem(item.RecNo);
        TRvsRecord* row = rowAt(rows.size(), from);
        fill(row, from, quotes.SourceC(), quotes.QuotesC());
        if (mode == qmSimple) {
          row->SetDataC(quotes.RecNoC(), Variant(item.RecNo));
        } else if (item.Side == 'B') {
          fill(row, from, quotes.SourceB(), quotes.QuotesB());
          row->SetDataC(quotes.RecNoB(), Variant(item.RecNo));
        } else {
          fill(row, from, quotes.SourceS(), quotes.QuotesS());
          row->SetDataC(quotes.RecNoS(), Variant(item.RecNo));
        }
      }
    }
    for (std::unique_ptr<TRvsRecord>& row : rows) {
      table->Records()->Add(row.get());
      (void)row.release();
    }
    table->UnlockControls();
    benchmark::DoNotOptimize(table->Records()->Count());
  }
  state.SetItemsProcessed(state.iterations() * 2 * state.range(1));
}

} // namespace

// Modes: 0 classic, 1 alternative, -1 simple; 50 levels a side (a 2x50 book), then 20, 200
// and 2000 levels (40, 400 and 4,000 quotes).
BENCHMARK(BM_RebuildQuotes)->ArgsProduct({{0, 1, -1}, {50, 20, 200, 2000}});
BENCHMARK(BM_RefillSortedItems)->ArgsProduct({{0, 1, -1}, {50, 20, 200, 2000}});
BENCHMARK(BM_CopyViewRows)->Arg(50)->Arg(20)->Arg(200)->Arg(2000);
