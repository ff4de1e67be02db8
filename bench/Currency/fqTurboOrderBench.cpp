// The quick order panel's hot paths, each beside its floor in the same run:
// - a quantity keystroke to the order handed to the facade in turbo mode (both sides walked,
//   the parameters built, validated, confirmed, executed) beside building the same parameters
//   and handing them to the same fake facade;
// - the sides kept over a 500-level book (the whole side walked) beside copying the quote
//   list; the counter "repaints" is the share of updates that asked for a repaint of an
//   unchanged book (it must stay 0).

#include "Currency/fqTurboOrder.h"

#include "libraries/Rvs/Source/Data/RvsParams.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

constexpr int kLevels = 500;

// Offers from the best on, then bids with the best last, each level 10 lots on a 0.0025 grid.
std::vector<TQuoteItem> DeepBook() {
  std::vector<TQuoteItem> items;
  const int perSide = kLevels / 2;
  for (int i = 0; i < perSide; ++i) {
    TQuoteItem item;
    item.Side = 'S';
    item.RecNo = i;
    item.Quantity = int64_t(i + 1) * 10;
    item.ExactPrice = TFixed(925000 + 25 * i, 4);
    items.push_back(item);
  }
  for (int i = 0; i < perSide; ++i) {
    TQuoteItem item;
    item.Side = 'B';
    item.RecNo = perSide + i;
    item.Quantity = int64_t(perSide - i) * 10;
    item.ExactPrice = TFixed(924975 - 25 * (perSide - 1 - i), 4);
    items.push_back(item);
  }
  return items;
}

class TBenchPort : public ITurboOrderPort {
 public:
  int32_t Clock = 1000;
  int64_t Sent = 0;
  TTurboSecurity Security;

  bool IsAdministrator() override { return false; }
  bool OrderAccessible() override { return true; }
  TTurboSecurity DescribeSecurity(TRvsRecord*) override { return Security; }
  QString FirmId() override { return QStringLiteral("MB0001"); }
  QString DefaultAccount(const QString&, const QString&) override {
    return QStringLiteral("MB0001TA0001");
  }
  std::optional<QString> DefaultClientCode(const QString&) override { return std::nullopt; }
  std::optional<QString> BrokerRef(const QString&, const QString&, const QString&) override {
    return std::nullopt;
  }
  int Validate(const QString&, TRvsParams&) override { return 6; }
  bool ConfirmSilently(bool, QChar, const QString&, const TRvsParams&) override { return true; }
  void Execute(const QString& transaction, const TRvsParams& params) override {
    Sent += transaction.size() + params.Count();
  }
  void OpenDialog(bool, QChar, const TRvsParams&) override {}
  void ShowNoDefaultAccount() override {}
  bool ShowTurboWarning() override { return true; }
  bool TurboWarningFired() override { return true; }
  void SetTurboWarningFired(bool) override {}
  int TurboLockTimeout() override { return 0; }
  int TurboOffTimeout() override { return 0; }
  int32_t Now() override { return Clock; }
  int32_t LastInputTime() override { return Clock; }
};

TRvsRecord* BenchRecord() {
  static int dummy = 0;
  return reinterpret_cast<TRvsRecord*>(&dummy);
}

void Describe(TBenchPort& port) {
  port.Security.Board = QStringLiteral("CETS");
  port.Security.SecCode = QStringLiteral("USD000UTSTOM");
  port.Security.Decimals = 4;
  port.Security.MinStep = TFixed(25, 4);
  port.Security.InstrType = QLatin1Char('C');
  port.Security.OrderMethods = 3;
}

void BM_TurboKeystrokeToFacade(benchmark::State& state) {
  RegisterFixedVariantType();
  TBenchPort port;
  Describe(port);
  TTurboOrderModel model(port);
  model.SetSecurity(BenchRecord());
  model.SetVisible(true);
  model.UpdateQuotes(DeepBook());
  model.SetTurboMode(true);
  const QString texts[] = {QStringLiteral("10"), QStringLiteral("12")};
  int n = 0;
  for (auto _ : state) {
    model.SetOrderText(texts[n++ & 1]);
    port.Clock += 1000;
    model.Click(lrRight, false);
  }
  benchmark::DoNotOptimize(port.Sent);
}
BENCHMARK(BM_TurboKeystrokeToFacade);

void BM_SameParametersToFakeFacade(benchmark::State& state) {
  RegisterFixedVariantType();
  TBenchPort port;
  TTurboOrderFacts facts;
  facts.Board = QStringLiteral("CETS");
  facts.SecCode = QStringLiteral("USD000UTSTOM");
  facts.Valid = true;
  facts.Price = TFixed(925025, 4);
  facts.Account = QStringLiteral("MB0001TA0001");
  facts.FirmId = QStringLiteral("MB0001");
  int n = 0;
  for (auto _ : state) {
    facts.Quantity = (n++ & 1) ? 12 : 10;
    TRvsParams params;
    const QString transaction = BuildTurboOrder(facts, params);
    port.Execute(transaction, params);
  }
  benchmark::DoNotOptimize(port.Sent);
}
BENCHMARK(BM_SameParametersToFakeFacade);

void BM_UpdateSides500Levels(benchmark::State& state) {
  TBenchPort port;
  Describe(port);
  TTurboOrderModel model(port);
  model.SetSecurity(BenchRecord());
  model.SetVisible(true);
  const std::vector<TQuoteItem> book = DeepBook();
  model.UpdateQuotes(book);
  // More than a side holds: every level of both sides is walked.
  model.SetOrderText(QStringLiteral("100000"));
  int64_t repaints = 0;
  for (auto _ : state)
    repaints += model.UpdateQuotes(book) ? 1 : 0;
  state.counters["repaints"] = double(repaints) / double(state.iterations());
}
BENCHMARK(BM_UpdateSides500Levels);

void BM_CopyQuoteList500Levels(benchmark::State& state) {
  const std::vector<TQuoteItem> book = DeepBook();
  std::vector<TQuoteItem> copy;
  for (auto _ : state) {
    copy = book;
    benchmark::DoNotOptimize(copy.data());
  }
}
BENCHMARK(BM_CopyQuoteList500Levels);

} // namespace
