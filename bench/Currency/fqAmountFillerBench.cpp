// The amount filler over the 100,000 rows of a refresh of the orders table, beside the same
// decimal products written in a plain loop over the same rows (the floor: reading QUANTITY
// and writing AMOUNT with the lot size already known). Both loops first empty each row's
// AMOUNT, as a refresh hands the filler rows without one.

#include "Currency/fqAmountFiller.h"

#include "libraries/Rvs/Source/Data/RvsColumns.h"
#include "libraries/Rvs/Source/Data/RvsRecords.h"
#include "libraries/Rvs/Source/Data/RvsTables.h"

#include <benchmark/benchmark.h>

namespace {

constexpr int kRows = 100000;
constexpr int kSecurities = 40;

struct TBenchOrders {
  TRvsTable securities{QStringLiteral("SECURITIES")};
  TRvsTable orders{QStringLiteral("ORDERS")};
  TRvsColumn* quantity = nullptr;
  TRvsColumn* amount = nullptr;
  std::vector<TFixed> lots;

  TBenchOrders() {
    RegisterFixedVariantType();
    securities.Columns()->Add(QStringLiteral("SECBOARD"), dtChars)->SetLength(4);
    securities.Columns()->Add(QStringLiteral("SECCODE"), dtChars)->SetLength(12);
    securities.Columns()->Add(QStringLiteral("LOTSIZE"), dtFixed);
    for (int i = 0; i < kSecurities; ++i)
      securities.Insert({QStringLiteral("CETS"), QStringLiteral("SEC%1").arg(i),
                         TFixed(int64_t(1 + i % 4) * 25, 1)});
    orders.Columns()->Add(QStringLiteral("SECBOARD"), dtChars)->SetLength(4);
    orders.Columns()->Add(QStringLiteral("SECCODE"), dtChars)->SetLength(12);
    quantity = orders.Columns()->Add(QStringLiteral("QUANTITY"), dtFixed);
    amount = orders.Columns()->Add(QStringLiteral("AMOUNT"), dtFixed);
    for (int i = 0; i < kRows; ++i) {
      const int security = i % kSecurities;
      orders.Insert({QStringLiteral("CETS"), QStringLiteral("SEC%1").arg(security),
                     TFixed(int64_t(1 + i % 97), 0), Variant()});
      lots.push_back(TFixed(int64_t(1 + security % 4) * 25, 1));
    }
  }
};

TBenchOrders& Orders() {
  static TBenchOrders orders;
  return orders;
}

void BM_AmountFiller(benchmark::State& state) {
  TBenchOrders& t = Orders();
  TAmountFiller filler(&t.orders, &t.securities);
  for (auto _ : state) {
    for (int i = 0; i < kRows; ++i) {
      TRvsRecord* row = t.orders.Records()->Records(i);
      row->Edit();
      row->SetDataC(t.amount, Variant::Null());
      filler.FillRow(row);
      row->Post();
    }
  }
  state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_AmountFiller)->Unit(benchmark::kMillisecond);

void BM_PlainProducts(benchmark::State& state) {
  TBenchOrders& t = Orders();
  for (auto _ : state) {
    for (int i = 0; i < kRows; ++i) {
      TRvsRecord* row = t.orders.Records()->Records(i);
      row->Edit();
      row->SetDataC(t.amount, Variant::Null());
      row->SetDataC(t.amount, TFixed(row->GetDataC(t.quantity)) * t.lots[i]);
      row->Post();
    }
  }
  state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_PlainProducts)->Unit(benchmark::kMillisecond);

} // namespace
