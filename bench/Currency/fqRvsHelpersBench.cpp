// A session tick of the edition's storage: 100 securities of the central-bank auction board
// whose negotiated-deal books (50 rows each) changed, aggregated again, and 20 auctions with a
// changed deal each, their levels written again; beside copying the 5,000 book rows into a
// table of the same columns (the floor: reading every row once and writing one row for it).

#include "Currency/fqRvsHelpers.h"

#include "libraries/Rvs/Source/Data/RvsColumns.h"
#include "libraries/Rvs/Source/Data/RvsRecordList.h"
#include "libraries/Rvs/Source/Data/RvsRecords.h"
#include "libraries/Rvs/Source/Data/RvsStore.h"
#include "libraries/Rvs/Source/Data/RvsTables.h"
#include "libraries/Rvs/Source/Evaluator/Fixed.h"
#include "tests/support/CurrencyStorageTables.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

// Times a session tick of the storage against a plain copy of the same book rows. Both benchmarks
// share one static store, built on first use together with the storage attached to it and pointers
// to the records a tick will change. A tick edits and posts those records and then calls
// SessionTimer once; the copy only reads the book and rewrites its own table, so neither changes
// how many book rows the other meets.
constexpr int kSecurities = 100;
constexpr int kBookRows = 50;
constexpr int kAuctions = 20;
constexpr int kDealsPerAuction = 10;

QString Code(int security) {
  return QStringLiteral("SEC%1").arg(security, 4, 10, QLatin1Char('0'));
}

TDateTime Hours(double hours) {
  return TDateTime(hours / 24);
}

struct TBenchStore {
  // Declared before storage, which is given its address, so it is destroyed after storage.
  TRvsStore store{QStringLiteral("KQ")};
  TRvsTable* book = nullptr;
  TRvsTable* copy = nullptr;
  // Plain pointers to records in the tables, reused by each tick, so rows of the book and of
  // negdeals must not be removed between runs.
  std::vector<TRvsRecord*> changedBookRows;
  std::vector<TRvsRecord*> changedDeals;
  TGVStorage storage;
  // Kept here and not in the benchmark, because the library may call that function several times;
  // a count restarted at 0 could write a quantity that is already there.
  int64_t turn = 0;

  TBenchStore() {
    tt_test::TCurrencyStorageTables tables(store);
    TRvsTable* auctStats = tables.auctStats;
    TRvsTable* negdeals = tables.negdeals;
    book = tables.book;
    copy = store.Tables()->Add(QStringLiteral("BOOK_COPY"));
    tt_test::TCurrencyStorageTables::BookColumns(copy, false);

    // The helpers are created before the inserts below, so they are in place for the whole fill.
    storage.SetStore(&store);
    storage.CreateHelpers();
    for (int a = 0; a < kAuctions; ++a)
      auctStats->Insert({a + 1, QStringLiteral("ACBT"), Code(a), QStringLiteral("B"), Hours(10),
                         Hours(11), QStringLiteral("A"), QStringLiteral("B")});
    int dealNo = 0;
    for (int a = 0; a < kAuctions; ++a)
      for (int d = 0; d < kDealsPerAuction; ++d) {
        // Ten deals fall on four prices: 100.00 and 100.25 get three each, 100.50 and 100.75 two
        // each.
        TRvsRecord* deal =
            negdeals->Insert({++dealNo, Hours(10.5), QStringLiteral("ACBT"), Code(a),
                              QStringLiteral("B"), TFixed(int64_t(10000 + 25 * (d % 4)), 2), 10 + d,
                              10 + d, QStringLiteral("O"), Variant()});
        if (d == 0)
          changedDeals.push_back(deal);
      }
    for (int s = 0; s < kSecurities; ++s)
      for (int r = 0; r < kBookRows; ++r) {
        // Even rows are "B" from 90.00 to 90.40, odd ones "S" from 91.05 to 91.45, so a security
        // has ten prices of five rows each.
        TRvsRecord* row = book->Insert(
            {s * kBookRows + r, QStringLiteral("ACBT"), Code(s),
             r % 2 == 0 ? QStringLiteral("B") : QStringLiteral("S"),
             TFixed(int64_t(9000 + (r % 10) * 5 + (r % 2 == 0 ? 0 : 100)), 2), 1 + r % 7});
        if (r == 0)
          changedBookRows.push_back(row);
      }
    storage.SessionTimer();
  }
};

TBenchStore& Store() {
  static TBenchStore store;
  return store;
}

void BM_SessionTick(benchmark::State& state) {
  TBenchStore& t = Store();
  TGVNegdeals& negdeals = *t.storage.Negdeals();
  TRvsColumn* quantity = t.book->Columns()->FindColumn(QStringLiteral("QUANTITY"));
  for (auto _ : state) {
    ++t.turn;
    for (TRvsRecord* row : t.changedBookRows) {
      row->Edit();
      // Turn 4 writes 5 and turn 5 writes 1: neighbouring turns never write the same quantity, so
      // each edit is a real change.
      row->SetDataC(quantity, int(1 + t.turn % 5));
      row->Post();
    }
    for (TRvsRecord* deal : t.changedDeals) {
      deal->Edit();
      deal->SetDataC(negdeals.cQuantity, int(10 + t.turn % 5));
      deal->Post();
    }
    t.storage.SessionTimer();
  }
  // What each tick wrote: the aggregated rows of every security and the auctions' levels.
  state.counters["bookRows"] = double(t.storage.NegdealbookAgg()->Table()->Records()->Count());
  state.counters["levels"] = double(t.storage.CbAuctOrders()->Table()->Records()->Count());
  // Counts all 5,000 book rows though 120 records are edited, so the rate can be set beside the
  // copy's.
  state.SetItemsProcessed(state.iterations() * kSecurities * kBookRows);
}
BENCHMARK(BM_SessionTick)->Unit(benchmark::kMillisecond);

void BM_CopyBookRows(benchmark::State& state) {
  TBenchStore& t = Store();
  TRvsTableColumnList* from = t.book->Columns();
  TRvsTableColumnList* to = t.copy->Columns();
  for (auto _ : state) {
    t.copy->FreezeControls();
    t.copy->Records()->Clear();
    TRvsTableRecordList* rows = t.book->Records();
    for (int i = 0; i < rows->Count(); ++i) {
      TRvsRecord* source = rows->Records(i);
      std::unique_ptr<TRvsRecord> row = t.copy->NewRow();
      // Columns are paired by position, so the copy needs the book's columns in the same order.
      for (int c = 0; c < from->Count(); ++c)
        row->CopyValueC(to->Items(c), source, from->Items(c));
      // The pointer lets go only after Add has returned; if Add throws, the row is still freed
      // here.
      t.copy->Records()->Add(row.get());
      (void)row.release();
    }
    t.copy->UnlockControls();
  }
  state.SetItemsProcessed(state.iterations() * kSecurities * kBookRows);
}
BENCHMARK(BM_CopyBookRows)->Unit(benchmark::kMillisecond);

} // namespace
