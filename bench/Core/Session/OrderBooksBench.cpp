// 10,000 changes of the user's own orders (partial fills, price changes, withdrawals and new
// orders) applied to the orders table, with the own-order books fed from every change, beside
// the same changes with the books off.

#include "Core/Session/zoOrderQueue.h"
#include "libraries/Rvs/Source/Data/RvsColumns.h"
#include "libraries/Rvs/Source/Data/RvsRecordList.h"
#include "libraries/Rvs/Source/Data/RvsRecords.h"
#include "libraries/Rvs/Source/Data/RvsStore.h"
#include "libraries/Rvs/Source/Data/RvsTables.h"

#include <benchmark/benchmark.h>

#include <random>

namespace {

constexpr int kChanges = 10000;

// Every text column goes through here, so each gets an explicit length, which the dtInteger and
// dtFixed columns do without.
void Chars(TRvsTable* table, const char* name, int length) {
  table->Columns()->Add(QString::fromLatin1(name), dtChars)->SetLength(length);
}

// Both variants replay the same changes: every iteration starts from an empty table and a
// generator seeded with 7, and the books flag draws no random number. The difference in time is
// therefore the Update calls alone. A draw made under only one value of the flag would shift all
// later choices and end the comparison.
void ApplyChanges(benchmark::State& state, bool books) {
  RegisterFixedVariantType();
  const TFixed prices[] = {
      TFixed::Parse(QStringLiteral("100.5")), TFixed::Parse(QStringLiteral("101")),
      TFixed::Parse(QStringLiteral("99.25")), TFixed::Parse(QStringLiteral("102.75"))};
  for (auto _ : state) {
    state.PauseTiming();
    TRvsStore store(QStringLiteral("IFACE"));
    TRvsTable* orders = store.Tables()->Add(QStringLiteral("ORDERS"));
    orders->Columns()->Add(QStringLiteral("ORDERNO"), dtInteger);
    Chars(orders, "USERID", 12);
    Chars(orders, "SECBOARD", 4);
    Chars(orders, "SECCODE", 12);
    Chars(orders, "STATUS", 1);
    Chars(orders, "BUYSELL", 1);
    orders->Columns()->Add(QStringLiteral("PRICE"), dtFixed);
    orders->Columns()->Add(QStringLiteral("BALANCE"), dtInteger);
    orders->SetPrimaryKey(QStringLiteral("ORDERNO"));
    // Built in both variants, so its construction cannot count as a difference. It is declared
    // after the store and so destroyed before it, while the table it was given still exists.
    TOrderBooks ownBooks(nullptr, orders, nullptr);
    ownBooks.SetUserID(QStringLiteral("ME"));
    std::mt19937 random(7);
    int next = 1;
    state.ResumeTiming();
    for (int i = 0; i < kChanges; ++i) {
      const int live = orders->Records()->Count();
      // The first 200 changes are all inserts and draw nothing for this test, as the left side
      // already decides. Later about one change in four inserts, so a run ends with roughly 200 +
      // 9,800 / 4 = 2,650 rows. The threshold also keeps live above zero for the modulo below.
      if (live < 200 || random() % 4 == 0) {
        TRvsRecord* row =
            orders->Insert({next++, QStringLiteral("ME"), QStringLiteral("TQBR"),
                            QString::fromLatin1(random() % 2 ? "SBER" : "GAZP"),
                            QStringLiteral("O"), QString::fromLatin1(random() % 2 ? "B" : "S"),
                            Variant(prices[random() % 4]), int(1 + random() % 50)});
        if (books)
          ownBooks.Update(true, row);
        continue;
      }
      // No row is ever deleted, so the pick can fall on an order that is already withdrawn or has
      // no balance left.
      auto* row = static_cast<TRvsRecord*>(orders->Records()->GetItem(int(random() % live)));
      row->Edit();
      switch (random() % 3) {
      case 0: {
        // A fill takes one unit and stops at zero: 5 becomes 4, 1 becomes 0, and 0 stays 0.
        const int balance = int(row->GetDataN(QStringLiteral("BALANCE")).AsInteger());
        row->SetDataN(QStringLiteral("BALANCE"), balance > 1 ? balance - 1 : 0);
        break;
      }
      case 1:
        row->SetDataN(QStringLiteral("PRICE"), Variant(prices[random() % 4]));
        break;
      default:
        row->SetDataN(QStringLiteral("STATUS"), QStringLiteral("W"));
        break;
      }
      // The edit is posted before the books are told, so Update is called on a finished row. Its
      // flag is true for a new row and false for a changed one.
      row->Post();
      if (books)
        ownBooks.Update(false, row);
    }
  }
  state.SetItemsProcessed(state.iterations() * kChanges);
}

void BM_OrderChangesBooksOff(benchmark::State& state) {
  ApplyChanges(state, false);
}
void BM_OrderChangesBooksOn(benchmark::State& state) {
  ApplyChanges(state, true);
}
BENCHMARK(BM_OrderChangesBooksOff)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OrderChangesBooksOn)->Unit(benchmark::kMillisecond);

} // namespace
