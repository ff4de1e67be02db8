// The facade's Execute of an ORDER until its job is handed to the worker (the transaction
// found in the model, its SYS_TRANSLOG row written, the parameter string built, the job
// queued) beside the baseline of inserting the same finished SYS_TRANSLOG row through the
// table API, in the same run. The model comes from a real connect to the local exchange;
// the session is then disconnected, so the worker answers each job at once without the
// exchange. 1,000 transactions per iteration; the answers are taken and the log emptied
// outside the timing.

#include "Base/zoAccessManager.h"
#include "Core/Session/zoJxtTransLog.h"
#include "Core/Session/zoTarvoCatalogue.h"
#include "Core/Session/zoUlso.h"
#include "libraries/Rvs/Source/Data/RvsMarkets.h"
#include "libraries/Rvs/Source/Data/RvsParams.h"
#include "libraries/Rvs/Source/Data/RvsRecordList.h"
#include "libraries/Rvs/Source/Data/RvsStore.h"
#include "libraries/Rvs/Source/Data/RvsTables.h"
#include "tests/support/ExchangeSim.h"
#include "tests/support/PumpUntil.h"
#include "tests/support/TempFolder.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <benchmark/benchmark.h>

#include <memory>
#include <stdexcept>

namespace {

using tt_test::PumpUntil;

constexpr int kTransactions = 1000;

QCoreApplication& App() {
  static int argc = 1;
  static char name[] = "bench";
  static char* argv[] = {name, nullptr};
  static QCoreApplication app(argc, argv);
  return app;
}

void FillOrder(TRvsParams& params) {
  params.Add(QStringLiteral("SECBOARD"), Variant(QStringLiteral("CETS")));
  params.Add(QStringLiteral("SECCODE"), Variant(QStringLiteral("USD000UTSTOM")));
  params.Add(QStringLiteral("BUYSELL"), Variant(QStringLiteral("B")));
  params.Add(QStringLiteral("PRICE"), Variant(92.5));
  params.Add(QStringLiteral("QUANTITY"), Variant(2));
  params.Add(QStringLiteral("HIDDEN"), Variant(0));
}

// The facade after one connect of the trading engine, disconnected again.
struct TSession {
  tt_test::ExchangeSim sim{tt_test::FxMarketOptions()};
  tt_test::TempFolder logs{"bench-execute"};
  TRvsStore store{QStringLiteral("KQ")};
  std::unique_ptr<TUlsoManager> manager;
  int answered = 0;

  TSession() {
    App();
    RegisterCoreConfiguration();
    SetSupportedMarkets(TRvsMarketTypes(MarketBit(mktCurrency) | MarketBit(mktClearing)));
    const QString library = QFileInfo(QStringLiteral(JXTSRL_LIBRARY)).absolutePath();
    manager = std::make_unique<TUlsoManager>(
        std::make_unique<TJxtClient>(QStringLiteral("KQ"), QStringLiteral("Trading System"),
                                     wgNeutral, nullptr, library),
        &store, library);
    const QStringList params = {QStringLiteral("HOST=127.0.0.1:%1").arg(sim.Port()),
                                QStringLiteral("SERVER=EXSIM"),
                                QStringLiteral("USERID=MU0001"),
                                QStringLiteral("PASSWORD=demo1"),
                                QStringLiteral("Interface=IFCBroker_CUR"),
                                QStringLiteral("Encrypt.AllowPlainLogon=1"),
                                QStringLiteral("LOGFOLDER=") + QString::fromStdString(logs.Path())};
    manager->Connect(dllLocal, QStringLiteral("Bench"), params, &store, false);
    if (!PumpUntil([&] { return manager->Principal()->ConnectEstablished(); }))
      throw std::runtime_error("the exchange did not accept the connect");
    manager->Disconnect();
    PumpUntil([&] { return manager->Principal()->State() == mcsDisconnected; });
  }
  TRvsTable* Log() const { return store.FindTable(QStringLiteral("SYS_TRANSLOG")); }
  void JobDone(TTarvoJob* /*job*/) { ++answered; }
};

TSession& Session() {
  static TSession session;
  return session;
}

void BM_ExecuteToWorker(benchmark::State& state) {
  TSession& session = Session();
  TRvsParams params;
  FillOrder(params);
  const TTarvoJobDoneEvent onDone(&session, &TSession::JobDone);
  for (auto _ : state) {
    for (int i = 0; i < kTransactions; ++i)
      session.manager->Execute(QStringLiteral("ORDER"), &params, onDone, i, 0);
    state.PauseTiming();
    const int expected = session.answered + kTransactions;
    PumpUntil([&] { return session.answered >= expected; });
    session.Log()->Clear();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * kTransactions);
}
BENCHMARK(BM_ExecuteToWorker)->Unit(benchmark::kMillisecond);

// The same finished row inserted alone into the same table.
void BM_InsertLogRowAlone(benchmark::State& state) {
  TSession& session = Session();
  TRvsTable* table = session.Log();
  TRvsParams params;
  FillOrder(params);
  const QString text = MaskPasswordParams(params, kTransLogParamsSize);
  for (auto _ : state) {
    for (int i = 0; i < kTransactions; ++i)
      table->Insert({Variant(i + 1), Variant(TDateTime(0.5)), Variant(QStringLiteral("KQ:ORDER")),
                     Variant(text), Variant(int64_t(0)), Variant(QStringLiteral("N")),
                     Variant(QStringLiteral("Not connected"))});
    state.PauseTiming();
    table->Clear();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * kTransactions);
}
BENCHMARK(BM_InsertLogRowAlone)->Unit(benchmark::kMillisecond);

} // namespace
