// The session facade and its executor through the real client library against the local
// exchange's currency market: the trading engine connects on request and the clearing engine
// follows on the session timer; tables open by (qualified) name and refresh at the interval;
// transactions pass the executor's checks and complete their transaction-log rows.

#include "Core/Session/zoUlso.h"

#include "Base/zoAccessManager.h"
#include "Base/zoSettings.h"
#include "Core/Connection/zoJxtConsts.h"
#include "Core/Session/zoJxtClientCache.h"
#include "Core/Session/zoOpenedTables.h"
#include "Core/Session/zoOrderQueue.h"
#include "Core/Session/zoTarvoCatalogue.h"
#include "Core/Session/zoTarvoError.h"
#include "Core/Validation/zoValidationManager.h"
#include "Core/ValueSets/zoValueSets.h"
#include "libraries/Rvs/Source/Data/RvsParams.h"
#include "libraries/Rvs/Source/Data/RvsRecordList.h"
#include "libraries/Rvs/Source/Data/RvsRecords.h"
#include "libraries/Rvs/Source/Data/RvsStore.h"
#include "libraries/Rvs/Source/Data/RvsTables.h"
#include "tests/support/JxtWorkerFixture.h"
#include "tests/support/ScriptedTaskDialogs.h"
#include "tests/support/StdString.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using namespace core_test;

namespace {

const auto* const kQt = ::testing::AddGlobalTestEnvironment(new TQtEnvironment);

using tt_test::S;

// The facade over both engines of the currency market, with the completions it reported.
struct TFacade {
  tt_test::ExchangeSim sim{tt_test::FxMarketOptions()};
  tt_test::TempFolder logs{"ulso"};
  TRvsStore store{QStringLiteral("KQ")};
  std::unique_ptr<TUlsoManager> manager;
  std::vector<TTarvoJob*> pending;
  std::vector<QString> done; // "NAME:Y" or "NAME:N <class> / <message>"
  std::vector<QString> failures;

  // `extraConfig`: further lines of the exchange's configuration after fx.conf.
  explicit TFacade(const std::vector<std::string>& extraConfig = {}) : sim(Options(extraConfig)) {
    ClearConfigurationResources();
    RegisterCoreConfiguration();
    SetSupportedMarkets(TRvsMarketTypes(MarketBit(mktCurrency) | MarketBit(mktClearing)));
    Make();
  }
  static tt_test::ExchangeSimOptions Options(const std::vector<std::string>& extraConfig) {
    tt_test::ExchangeSimOptions options = tt_test::FxMarketOptions();
    options.extraConfig.insert(options.extraConfig.end(), extraConfig.begin(), extraConfig.end());
    return options;
  }
  // The facade of a run of the program (a second call: the next run, against the same
  // exchange).
  void Make() {
    manager.reset();
    failures.clear();
    done.clear();
    manager = std::make_unique<TUlsoManager>(
        std::make_unique<TJxtClient>(QStringLiteral("KQ"), QStringLiteral("Trading System"),
                                     wgNeutral, nullptr, LibraryFolder()),
        &store, LibraryFolder());
    for (TJxtClient* client : {manager->Principal(), manager->Secondary()}) {
      client->OnJobDone = [this](TJxtClient* who, TTarvoJob* job) {
        if (!job->Success())
          failures.push_back(who->ID() + QLatin1Char(' ') + job->ErrorMsg() +
                             QStringLiteral(" / ") + job->ErrorSource());
      };
    }
    TJxtClient* clearing = manager->Secondary();
    clearing->RegisterConnectParam(QStringLiteral("HOST"),
                                   QStringLiteral("127.0.0.1:%1").arg(sim.Port(1)), false);
    clearing->RegisterConnectParam(QStringLiteral("SERVER"), QStringLiteral("EXSIM-FX"), false);
    clearing->RegisterConnectParam(QStringLiteral("INTERFACE"), QStringLiteral("IFC_Trade56R"),
                                   false);
  }
  ~TFacade() {
    manager.reset();
    ClearConfigurationResources();
  }

  bool ConnectBoth() {
    manager->StartSessionTimer(100);
    manager->Connect(dllLocal, QStringLiteral("Main"), ConnectParams(sim, logs.Path()), &store,
                     false);
    return PumpUntil(
               [&] {
                 return manager->Secondary()->ConnectEstablished() ||
                        manager->Secondary()->FatalError();
               },
               20000) &&
           manager->Secondary()->ConnectEstablished();
  }
  bool ConnectPrincipal(bool useCachedData = false) {
    manager->Connect(dllLocal, QStringLiteral("Main"), ConnectParams(sim, logs.Path()), &store,
                     useCachedData);
    return PumpUntil(
               [&] { return manager->Principal()->ConnectEstablished() || !failures.empty(); }) &&
           manager->Principal()->ConnectEstablished();
  }
  TTarvoJobDoneEvent OnDone() { return TTarvoJobDoneEvent(this, &TFacade::JobDone); }
  void JobDone(TTarvoJob* job) {
    done.push_back(job->Success()
                       ? static_cast<TTarvoParamedJob*>(job)->MessageName() + QStringLiteral(":Y")
                       : static_cast<TTarvoParamedJob*>(job)->MessageName() +
                             QStringLiteral(":N ") + job->ErrorClass() + QStringLiteral(" / ") +
                             job->ErrorMsg());
  }
  int Rows(const char* name) const {
    TRvsTable* table = manager->FindRvsTable(QString::fromLatin1(name));
    return table ? table->Records()->Count() : -1;
  }
  TRvsTable* Log() const { return store.FindTable(QStringLiteral("SYS_TRANSLOG")); }
  QString LogValue(int row, const char* column) const {
    return VarToStr(Log()->Records()->Records(row)->GetDataN(QString::fromLatin1(column)));
  }
};

void FillOrder(TRvsParams& params, double price, int lots) {
  params.Add(QStringLiteral("SECBOARD"), Variant(QStringLiteral("CETS")));
  params.Add(QStringLiteral("SECCODE"), Variant(QStringLiteral("USD000UTSTOM")));
  params.Add(QStringLiteral("BUYSELL"), Variant(QStringLiteral("B")));
  params.Add(QStringLiteral("PRICE"), Variant(price));
  params.Add(QStringLiteral("QUANTITY"), Variant(lots));
  params.Add(QStringLiteral("HIDDEN"), Variant(0));
}

} // namespace

// The whole road: both engines connected (the clearing engine by the timer), SECURITIES and
// ORDERS opened, an ORDER sent through the executor, seen in ORDERS after a refresh, its log
// row completed.
TEST(UlsoManager, ConnectsBothEnginesOpensTablesAndSendsAnOrder) {
  TFacade f;
  EXPECT_EQ(TUlsoManager::Instance(), f.manager.get());
  ASSERT_TRUE(f.ConnectBoth()) << (f.failures.empty() ? "" : S(f.failures.front())) << " "
                               << S(f.manager->Secondary()->ErrorMessage());
  EXPECT_EQ(f.manager->State(), int(mcsConnected));
  EXPECT_TRUE(f.manager->MultiConnected());
  EXPECT_EQ(f.manager->Clearing(), f.manager->Secondary());
  // The currency market is served with its clearing: the model counts both systems. A market
  // of one system would need no companion connection.
  TTarvoIface* market = f.manager->Principal()->Market();
  ASSERT_NE(market, nullptr);
  EXPECT_EQ(market->SystemCount, 2);
  market->SystemCount = 1;
  EXPECT_FALSE(f.manager->MultiConnectRequired());
  EXPECT_FALSE(f.manager->MultiConnected());
  EXPECT_EQ(f.manager->Clearing(), f.manager->Principal());
  market->SystemCount = 2;
  // Qualified names go to their session's model.
  EXPECT_NE(f.manager->FindTable(QStringLiteral("ORDERS")), nullptr);
  EXPECT_EQ(f.manager->FindTable(QStringLiteral("RE:ORDERS")), nullptr);
  EXPECT_NE(f.manager->FindTable(QStringLiteral("RE:RM_POSN")), nullptr);
  EXPECT_THROW(f.manager->FindTable(QStringLiteral("XX:ORDERS")), EJxtError);

  const int64_t securities = f.manager->LoadTable(QStringLiteral("SECURITIES"), nullptr, false,
                                                  TTarvoJobDoneEvent(), tltLoad, 0);
  const int64_t orders = f.manager->LoadTable(QStringLiteral("ORDERS"), nullptr, false,
                                              TTarvoJobDoneEvent(), tltLoad, 0);
  ASSERT_NE(securities, 0);
  ASSERT_NE(orders, securities);
  // The same table with the same parameters is the same opened table.
  EXPECT_EQ(f.manager->LoadTable(QStringLiteral("ORDERS"), nullptr, false, TTarvoJobDoneEvent(),
                                 tltLoad, 0),
            orders);
  ASSERT_TRUE(PumpUntil([&] { return f.Rows("SECURITIES") > 0 && f.Rows("ORDERS") >= 0; }));
  ASSERT_TRUE(PumpUntil([&] {
    TOpenedTable* table = f.manager->Executor().OpenedTable(orders);
    return table && table->Status == tosOpened;
  }));
  const int ordersBefore = f.Rows("ORDERS");
  TRvsParams order;
  FillOrder(order, 92.5, 2);
  ASSERT_NE(f.Log(), nullptr);
  const int logBefore = f.Log()->Records()->Count();
  f.manager->Execute(QStringLiteral("ORDER"), &order, f.OnDone(), 7, 0);
  ASSERT_EQ(f.Log()->Records()->Count(), logBefore + 1);
  EXPECT_EQ(S(f.LogValue(logBefore, "TRANSACTION")), "KQ:ORDER");
  EXPECT_TRUE(f.LogValue(logBefore, "STATUS").isEmpty());
  ASSERT_TRUE(PumpUntil([&] { return !f.done.empty(); }));
  EXPECT_EQ(S(f.done.front()), "ORDER:Y");
  EXPECT_EQ(S(f.LogValue(logBefore, "STATUS")), "Y");
  EXPECT_FALSE(f.LogValue(logBefore, "MESSAGE").isEmpty());
  ASSERT_TRUE(PumpUntil([&] { return f.Rows("ORDERS") == ordersBefore + 1; }))
      << f.Rows("ORDERS") << " " << (f.failures.empty() ? "" : S(f.failures.front()));
  EXPECT_EQ(f.manager->Executor().TransLog().PendingCount(), 0);

  f.manager->CloseTable(securities, false);
  f.manager->Disconnect();
  ASSERT_TRUE(PumpUntil([&] {
    return f.manager->Principal()->State() == mcsDisconnected &&
           f.manager->Secondary()->State() == mcsDisconnected;
  }));
}

// The cache folder of the trading engine's table cache (the settings' folders stand aside).
void UseCacheFolder(TUlsoManager& manager, const QString& folder) {
  TJxtClientCache* cache = TJxtExecutor::CacheOf(manager.Principal());
  ASSERT_NE(cache, nullptr);
  cache->SetFolderSource([folder](const QString&) {
    return std::optional<TJxtClientCache::TFolders>(TJxtClientCache::TFolders{folder, folder});
  });
}

bool AllOpened(TUlsoManager& manager, const std::vector<int64_t>& refs) {
  for (int64_t ref : refs) {
    TOpenedTable* table = manager.Executor().OpenedTable(ref);
    if (!table || table->Status != tosOpened)
      return false;
  }
  return true;
}

// A session saved at disconnect is restored by the next run: the snapshot gives the library
// its handles back, the opened tables and their rows come from the cache files, and refreshes
// go on from there. A cut table file is deleted and that table loaded from the server instead.
TEST(UlsoManager, TheNextRunRestoresTheSessionFromTheTableCache) {
  TFacade f;
  tt_test::TempFolder cache{"ulso-cache"};
  const QString folder = QString::fromStdString(cache.Path());
  UseCacheFolder(*f.manager, folder);
  ASSERT_TRUE(f.ConnectPrincipal()) << (f.failures.empty() ? "" : S(f.failures.front()));
  std::vector<int64_t> refs;
  for (const char* name : {"SECURITIES", "ORDERS"})
    refs.push_back(f.manager->LoadTable(QString::fromLatin1(name), nullptr, false,
                                        TTarvoJobDoneEvent(), tltLoad, 0));
  ASSERT_TRUE(PumpUntil([&] { return AllOpened(*f.manager, refs) && f.Rows("SECURITIES") > 0; }));
  const int ordersBefore = f.Rows("ORDERS");
  TRvsParams order;
  FillOrder(order, 92.5, 2);
  f.manager->Execute(QStringLiteral("ORDER"), &order, f.OnDone(), 0, 0);
  ASSERT_TRUE(PumpUntil([&] { return f.Rows("ORDERS") == ordersBefore + 1; }));
  const int securities = f.Rows("SECURITIES");
  f.manager->Disconnect();
  ASSERT_TRUE(PumpUntil([&] { return f.manager->Principal()->State() == mcsDisconnected; }));
  for (const char* file : {"Snapshot.bin", "Handles.bin", "Interface.bin", "SECURITIES", "ORDERS"})
    EXPECT_TRUE(QFile::exists(folder + QLatin1Char('/') + QLatin1String(file))) << file;

  // The next run: the rows are there as soon as the connect completes, before any reply.
  f.Make();
  UseCacheFolder(*f.manager, folder);
  ASSERT_TRUE(f.ConnectPrincipal(true)) << (f.failures.empty() ? "" : S(f.failures.front()));
  EXPECT_EQ(f.Rows("SECURITIES"), securities);
  EXPECT_EQ(f.Rows("ORDERS"), ordersBefore + 1);
  TTableList& opened = f.manager->Executor().OpenedTables();
  int restored = 0;
  for (int i = 0; i < opened.Count(); ++i) {
    const TOpenedTable* table = opened.GetTable(i);
    EXPECT_EQ(table->Status, tosOpened) << S(table->TableName);
    EXPECT_GE(table->ID, 0) << S(table->TableName);
    EXPECT_GT(table->RefreshInterval, 0u) << S(table->TableName);
    ++restored;
  }
  EXPECT_EQ(restored, 2);
  // Opening a restored table again is answered by the restored entry, which keeps its handle
  // (the answer once gave it handle 0, another table's, and its refreshes went astray).
  const int64_t orders = f.manager->LoadTable(QStringLiteral("ORDERS"), nullptr, false,
                                              TTarvoJobDoneEvent(), tltLoad, 0);
  EXPECT_EQ(f.manager->Executor().OpenedTables().Count(), 2);
  EXPECT_NE(orders, 0);
  TRvsParams next;
  FillOrder(next, 92.4, 1);
  f.manager->Execute(QStringLiteral("ORDER"), &next, f.OnDone(), 0, 0);
  ASSERT_TRUE(PumpUntil([&] { return f.Rows("ORDERS") == ordersBefore + 2; }))
      << f.Rows("ORDERS") << " " << (f.failures.empty() ? "" : S(f.failures.front())) << " "
      << (f.done.empty() ? "" : S(f.done.back())) << " refreshes "
      << f.manager->Principal()->Statistics().RefreshCount();
  f.manager->Disconnect();
  ASSERT_TRUE(PumpUntil([&] { return f.manager->Principal()->State() == mcsDisconnected; }));

  // A cut ORDERS file: SECURITIES still from its file, ORDERS from the server.
  QFile ordersFile(folder + QStringLiteral("/ORDERS"));
  ASSERT_TRUE(ordersFile.open(QIODevice::ReadWrite));
  ASSERT_TRUE(ordersFile.resize(ordersFile.size() / 2));
  ordersFile.close();
  f.Make();
  UseCacheFolder(*f.manager, folder);
  ASSERT_TRUE(f.ConnectPrincipal(true)) << (f.failures.empty() ? "" : S(f.failures.front()));
  EXPECT_EQ(f.Rows("SECURITIES"), securities);
  EXPECT_FALSE(QFile::exists(folder + QStringLiteral("/ORDERS")));
  ASSERT_TRUE(PumpUntil([&] { return f.Rows("ORDERS") == ordersBefore + 2; }))
      << f.Rows("ORDERS") << " " << (f.failures.empty() ? "" : S(f.failures.front()));
  EXPECT_EQ(f.manager->Executor().OpenedTables().Count(), 2);
}

// The order book of one security opened with a depth, then again with another: the first one
// is closed, the new one answers its parameters; its rows go by parameters; a reload of a
// table nobody looks at closes the old opened table.
TEST(UlsoManager, QuotesReopenWithNewParametersAndRowsClearByParameters) {
  TFacade f;
  ASSERT_TRUE(f.ConnectPrincipal()) << (f.failures.empty() ? "" : S(f.failures.front()));
  TRvsParams book;
  book.Add(QStringLiteral("SECBOARD"), Variant(QStringLiteral("CETS")));
  book.Add(QStringLiteral("SECCODE"), Variant(QStringLiteral("USD000UTSTOM")));
  book.Add(QStringLiteral("DEPTH"), Variant(10));
  const int64_t deep = f.manager->LoadTable(QStringLiteral("EXT_ORDERBOOK"), &book, false,
                                            TTarvoJobDoneEvent(), tltLoad, 0);
  ASSERT_TRUE(PumpUntil([&] { return AllOpened(*f.manager, {deep}); }));
  EXPECT_EQ(S(VarToStr(f.manager->GetOpenedTableParam(deep, QStringLiteral("DEPTH")))), "10");
  EXPECT_EQ(S(VarToStr(f.manager->GetOpenedTableParam(deep, QStringLiteral("SECCODE")))),
            "USD000UTSTOM");
  EXPECT_TRUE(f.manager->GetOpenedTableParam(deep, QStringLiteral("NOSUCH")).IsNull());
  EXPECT_TRUE(f.manager->GetOpenedTableParam(0, QStringLiteral("DEPTH")).IsNull());
  // A reference that names no opened table is not followed.
  EXPECT_TRUE(f.manager->GetOpenedTableParam(deep + 8, QStringLiteral("DEPTH")).IsNull());
  ASSERT_TRUE(PumpUntil([&] { return f.Rows("EXT_ORDERBOOK") > 0; }));

  book.Find(QStringLiteral("DEPTH"))->SetValue(Variant(5));
  const int64_t shallow = f.manager->SetQuotesInputParams(QStringLiteral("EXT_ORDERBOOK"),
                                                          QStringLiteral("DEPTH"), &book);
  ASSERT_NE(shallow, 0);
  ASSERT_NE(shallow, deep);
  TOpenedTable* old = f.manager->Executor().OpenedTable(deep);
  EXPECT_TRUE(old == nullptr || old->Status == tosClosed);
  ASSERT_TRUE(PumpUntil([&] { return AllOpened(*f.manager, {shallow}); }));
  EXPECT_EQ(S(VarToStr(f.manager->GetOpenedTableParam(shallow, QStringLiteral("DEPTH")))), "5");
  ASSERT_TRUE(PumpUntil([&] { return f.Rows("EXT_ORDERBOOK") > 0; }));
  EXPECT_EQ(f.manager->SetQuotesInputParams(QStringLiteral("EXT_ORDERBOOK"),
                                            QStringLiteral("NOSUCH"), &book),
            0);

  TRvsTable* rows = f.manager->FindRvsTable(QStringLiteral("EXT_ORDERBOOK"));
  TRvsParams other;
  other.Add(QStringLiteral("SECCODE"), Variant(QStringLiteral("EUR_RUB__TOM")));
  const int before = rows->Records()->Count();
  f.manager->ClearTableForParams(rows, &other);
  EXPECT_EQ(rows->Records()->Count(), before);
  TRvsParams mine;
  mine.Add(QStringLiteral("SECCODE"), Variant(QStringLiteral("USD000UTSTOM")));
  f.manager->ClearTableForParams(rows, &mine);
  EXPECT_EQ(rows->Records()->Count(), 0);

  // Rows of excluded boards are no longer cached; without boards every board is again.
  TJxtClientCache* cache = TJxtExecutor::CacheOf(f.manager->Principal());
  ASSERT_NE(cache, nullptr);
  f.manager->ClearBoardSensitiveData({QStringLiteral("CNGD"), QStringLiteral(" "), QString()});
  EXPECT_EQ(cache->Cache().CacheFilter().ExcludedBoards(), QStringList{QStringLiteral("CNGD")});
  f.manager->ClearBoardSensitiveData({});
  EXPECT_TRUE(cache->Cache().CacheFilter().ExcludedBoards().isEmpty());

  // Nobody looks at ORDERS: a reload that may close the unused table closes it.
  const int64_t orders = f.manager->LoadTable(QStringLiteral("ORDERS"), nullptr, false,
                                              TTarvoJobDoneEvent(), tltLoad, 0);
  ASSERT_TRUE(PumpUntil([&] { return AllOpened(*f.manager, {orders}); }));
  EXPECT_EQ(f.manager->Executor().ReloadTable(orders, nullptr, false), orders);
  const int64_t again = f.manager->Executor().ReloadTable(orders, nullptr, true);
  ASSERT_NE(again, 0);
  ASSERT_TRUE(PumpUntil([&] { return AllOpened(*f.manager, {again}); }));
  EXPECT_EQ(f.manager->Executor().ReloadTable(0, nullptr, true), 0);
}

// NEGDEALBOOK is one set of rows for all its openings (each answer replaces them all): a
// window that narrows its book and widens it again shows every row at once, although none
// changed; the narrowed opening that nobody shows any longer is closed, so that its answers
// cannot replace the rows again.
TEST(UlsoManager, AReloadOfATableOfOneSetOfRowsShowsTheRowsOfTheNewOpening) {
  TFacade f({"market-add " + tt_test::ExchangeSim::DataDir() + "/negdealbook.market"});
  ASSERT_TRUE(f.ConnectPrincipal()) << (f.failures.empty() ? "" : S(f.failures.front()));
  TRvsParams all;
  all.Add(QStringLiteral("SECBOARD"), Variant(QStringLiteral("CNGD")));
  all.Add(QStringLiteral("SECCODE"), Variant(QStringLiteral("USD000UTSTOM")));
  TRvsParams narrowed;
  narrowed.Assign(all);
  narrowed.Add(QStringLiteral("SETTLECODE"), Variant(QStringLiteral("T1")));
  const int64_t whole = f.manager->LoadTable(QStringLiteral("NEGDEALBOOK"), &all, false,
                                             TTarvoJobDoneEvent(), tltLoad, 0);
  ASSERT_TRUE(PumpUntil([&] {
    return AllOpened(*f.manager, {whole}) && f.Rows("NEGDEALBOOK") == 4;
  })) << f.Rows("NEGDEALBOOK");
  // Two windows show the whole book; one of them narrows it and widens it again.
  TRvsTable* rows = f.manager->FindRvsTable(QStringLiteral("NEGDEALBOOK"));
  TRvsView* other = rows->SelectA(QString(), QString(), nullptr);
  TRvsView* mine = rows->SelectA(QString(), QString(), nullptr);
  other->SetInfo(whole);
  mine->SetInfo(whole);
  const int64_t t1 = f.manager->Executor().ReloadTable(whole, &narrowed, false);
  ASSERT_TRUE(PumpUntil([&] { return AllOpened(*f.manager, {t1}) && f.Rows("NEGDEALBOOK") == 2; }))
      << f.Rows("NEGDEALBOOK");
  EXPECT_TRUE(AllOpened(*f.manager, {whole})) << "the other window still shows it";
  mine->SetInfo(t1);
  EXPECT_EQ(f.manager->Executor().ReloadTable(t1, &all, false), whole);
  EXPECT_TRUE(PumpUntil([&] { return f.Rows("NEGDEALBOOK") == 4; }, 5000)) << f.Rows("NEGDEALBOOK");
  EXPECT_TRUE(PumpUntil([&] { return f.manager->Executor().OpenedTable(t1) == nullptr; }));
  EXPECT_TRUE(AllOpened(*f.manager, {whole}));
  EXPECT_TRUE(f.failures.empty()) << S(f.failures.front());
}

// A table with lookups opens its lookup tables first and waits for them: ORDERS shows the
// names of firms and securities, so those tables are loaded before ORDERS is asked for.
TEST(UlsoManager, LookupTablesAreLoadedBeforeTheTableThatShowsThem) {
  TFacade f;
  ASSERT_TRUE(f.ConnectPrincipal()) << (f.failures.empty() ? "" : S(f.failures.front()));
  TTarvoMessage* orders = f.manager->FindTable(QStringLiteral("ORDERS"));
  ASSERT_NE(orders, nullptr);
  std::vector<QString> lookups;
  for (int i = 0; i < orders->Lookups.Count(); ++i) {
    const TTarvoMessage* table = orders->Lookups.GetLookup(i)->LookupTable;
    if (table && table != orders &&
        std::find(lookups.begin(), lookups.end(), table->Name()) == lookups.end())
      lookups.push_back(table->Name());
  }
  ASSERT_FALSE(lookups.empty());
  std::vector<QString> order; // tables in the order their loads completed
  const int64_t ref = f.manager->LoadTable(QStringLiteral("ORDERS"), nullptr, false,
                                           TTarvoJobDoneEvent(), tltLoad, 0);
  TTableList& opened = f.manager->Executor().OpenedTables();
  EXPECT_EQ(opened.Count(), int(lookups.size()) + 1);
  for (const QString& name : lookups) {
    bool listed = false;
    for (int i = 0; i < opened.Count(); ++i)
      listed = listed || opened.GetTable(i)->TableName == name;
    EXPECT_TRUE(listed) << S(name);
  }
  ASSERT_TRUE(PumpUntil([&] {
    for (int i = 0; i < opened.Count(); ++i) {
      const TOpenedTable* table = opened.GetTable(i);
      if (table->Status == tosOpened &&
          std::find(order.begin(), order.end(), table->TableName) == order.end())
        order.push_back(table->TableName);
    }
    return AllOpened(*f.manager, {ref});
  })) << (f.failures.empty() ? "" : S(f.failures.front()));
  ASSERT_FALSE(order.empty());
  EXPECT_EQ(S(order.back()), "ORDERS");
  for (const QString& name : lookups)
    EXPECT_NE(std::find(order.begin(), order.end(), name), order.end()) << S(name);
  EXPECT_TRUE(f.failures.empty()) << S(f.failures.front());
  // Opened again, nothing more is asked for.
  EXPECT_EQ(f.manager->LoadTable(QStringLiteral("ORDERS"), nullptr, false, TTarvoJobDoneEvent(),
                                 tltLoad, 0),
            ref);
  EXPECT_EQ(opened.Count(), int(lookups.size()) + 1);
}

// A gateway's session beside the two engines: it connects on the session timer with its own
// user into its own store, its tables open through its own executor by qualified name, and
// its transactions are logged in the main store's log.
TEST(UlsoManager, AnAuxiliarySessionConnectsAndServesItsQualifiedNames) {
  TRvsStore gatewayStore{QStringLiteral("GW")};
  std::unique_ptr<TJxtClient> gateway;
  TFacade f;
  gateway = std::make_unique<TJxtClient>(QStringLiteral("GW"), QStringLiteral("Gateway"), wgNeutral,
                                         nullptr, LibraryFolder());
  gateway->OnJobDone = [&f](TJxtClient* who, TTarvoJob* job) {
    if (!job->Success())
      f.failures.push_back(who->ID() + QLatin1Char(' ') + job->ErrorMsg());
  };
  for (const auto& [name, value] :
       {std::pair{"HOST", QStringLiteral("127.0.0.1:%1").arg(f.sim.Port())},
        {"SERVER", QStringLiteral("EXSIM")},
        {"INTERFACE", QStringLiteral("IFCBroker_CUR")},
        {"USERID", QStringLiteral("MU0002")},
        {"PASSWORD", QStringLiteral("demo2")}})
    gateway->RegisterConnectParam(QLatin1String(name), value, false);
  EXPECT_FALSE(f.manager->HasAuxiliaryConnects());
  f.manager->AddAuxiliaryConnect(gateway.get(), &gatewayStore, f.manager->Principal());
  EXPECT_TRUE(f.manager->HasAuxiliaryConnects());
  ASSERT_EQ(f.manager->Sessions().size(), 3u);
  EXPECT_EQ(f.manager->Sessions()[2], gateway.get());
  EXPECT_EQ(f.manager->FindSession(QStringLiteral("GW")), gateway.get());
  EXPECT_EQ(f.manager->FindSession(QStringLiteral("XX")), nullptr);
  EXPECT_THROW(f.manager->GetSession(QStringLiteral("XX")), EJxtError);
  EXPECT_NE(&f.manager->ExecutorOf(gateway.get()), &f.manager->Executor());

  ASSERT_TRUE(f.ConnectBoth()) << (f.failures.empty() ? "" : S(f.failures.front()));
  ASSERT_TRUE(PumpUntil([&] { return gateway->ConnectEstablished() || gateway->FatalError(); }))
      << S(gateway->ErrorMessage());
  ASSERT_TRUE(gateway->ConnectEstablished()) << S(gateway->ErrorMessage());
  EXPECT_EQ(S(gateway->UserId()), "MU0002");
  EXPECT_EQ(f.manager->FindStore(&gatewayStore), gateway.get());
  EXPECT_EQ(f.manager->FindStore(&f.store), f.manager->Principal());

  const int64_t orders = f.manager->LoadTable(QStringLiteral("GW:ORDERS"), nullptr, false,
                                              TTarvoJobDoneEvent(), tltLoad, 0);
  ASSERT_NE(orders, 0);
  TJxtExecutor& own = f.manager->ExecutorOf(gateway.get());
  EXPECT_NE(own.OpenedTable(orders), nullptr);
  EXPECT_EQ(f.manager->Executor().OpenedTable(orders), nullptr);
  ASSERT_TRUE(PumpUntil([&] {
    TOpenedTable* table = own.OpenedTable(orders);
    return table && table->Status == tosOpened;
  })) << (f.failures.empty() ? "" : S(f.failures.front()));
  TRvsTable* gatewayOrders = f.manager->FindRvsTable(QStringLiteral("GW:ORDERS"));
  ASSERT_NE(gatewayOrders, nullptr);
  EXPECT_EQ(gatewayStore.FindTable(QStringLiteral("ORDERS")), gatewayOrders);
  EXPECT_NE(f.manager->FindRvsTable(QStringLiteral("ORDERS")), gatewayOrders);
  EXPECT_EQ(S(VarToStr(f.manager->GetOpenedTableParam(orders, QStringLiteral("NOSUCH")))), "");

  const int before = gatewayOrders->Records()->Count();
  const int logBefore = f.Log()->Records()->Count();
  TRvsParams order;
  FillOrder(order, 92.3, 1);
  f.manager->Execute(QStringLiteral("GW:ORDER"), &order, f.OnDone(), 0, 0);
  ASSERT_EQ(f.Log()->Records()->Count(), logBefore + 1);
  EXPECT_EQ(S(f.LogValue(logBefore, "TRANSACTION")), "GW:ORDER");
  ASSERT_TRUE(PumpUntil([&] { return !f.done.empty(); }));
  EXPECT_EQ(S(f.done.front()), "ORDER:Y");
  ASSERT_TRUE(PumpUntil([&] { return gatewayOrders->Records()->Count() == before + 1; }))
      << gatewayOrders->Records()->Count();

  f.manager->CloseTable(orders, false);
  EXPECT_EQ(own.OpenedTable(orders)->Status, tosClosed);
  f.manager->Disconnect();
  ASSERT_TRUE(PumpUntil([&] {
    return f.manager->Principal()->State() == mcsDisconnected &&
           gateway->State() == mcsDisconnected;
  }));
}

// An error shown while the library logs offers the way to its log files; choosing it tells
// the folder of the connection's parameters.
TEST(UlsoManager, AnErrorDialogOffersTheLogFilesWhileTheLibraryLogs) {
  TFacade f;
  ASSERT_TRUE(f.ConnectPrincipal()) << (f.failures.empty() ? "" : S(f.failures.front()));
  EXPECT_TRUE(f.manager->LoggingTurnedOn());
  const QString folder = QString::fromStdString(f.logs.Path()) + QLatin1Char('/');
  EXPECT_EQ(S(f.manager->LoggingFolder()), S(folder));
  tt_test::ScriptedTaskDialogs dialogs;
  dialogs.Answer(100, QStringLiteral("Store is full"))
      .Answer(mrClose, QStringLiteral("Log-files can be found at \"") + folder + QLatin1Char('"'));
  // Only the table load fails: a periodic refresh that happens to complete meanwhile (a slow
  // machine) must not raise a second, unscripted error.
  f.manager->Principal()->OnJobDone = [](TJxtClient*, TTarvoJob* job) {
    if (job->JobType() == tjtLoadTable)
      throw EJxtError(QStringLiteral("Store is full"), QStringLiteral("Test"));
  };
  f.manager->LoadTable(QStringLiteral("BOARDS"), nullptr, false, TTarvoJobDoneEvent(), tltLoad, 0);
  ASSERT_TRUE(PumpUntil([&] { return dialogs.Questions().size() == 2; }));
  const TTaskDialogRequest& error = dialogs.Questions().front();
  ASSERT_EQ(error.Buttons.size(), 2u);
  EXPECT_EQ(error.Buttons[0], int32_t(mrOk));
  ASSERT_EQ(error.ButtonCaptions.size(), 2);
  EXPECT_EQ(S(error.ButtonCaptions[1]), "Show log files");
  EXPECT_EQ(dialogs.Pending(), 0u);
  f.manager->Principal()->OnJobDone = nullptr;
}

// The row of `table` whose columns hold the texts (trimmed), or null.
TRvsRecord* FindRow(TRvsTable* table, const std::vector<std::pair<const char*, QString>>& match) {
  for (int i = 0; i < table->Records()->Count(); ++i) {
    TRvsRecord* row = table->Records()->Records(i);
    bool all = true;
    for (const auto& [column, text] : match)
      all = all && VarToStr(row->GetDataN(QString::fromLatin1(column))).trimmed() == text;
    if (all)
      return row;
  }
  return nullptr;
}

// Once the user's type is known the trader's own orders show in the order book's MYORDERS,
// VOLUME and VALUE at their levels, and follow new orders at the next refresh; the value sets
// reach the model, and SYS_INVALUESET marks the securities of the active set.
TEST(UlsoManager, OwnOrdersShowInTheBookAndValueSetsMarkTheSecurities) {
  TFacade f;
  // The columns the order-book window and the value-set filter read.
  RegisterConfigurationBytes(QStringLiteral("KQConfiguration10"),
                             "<Catalogue><KQ><ModifyTables>"
                             "<Table Name=\"EXT_ORDERBOOK\">"
                             "<Add Name=\"MYORDERS\" Type=\"Integer\" Size=\"9\"/>"
                             "<Add Name=\"VOLUME\" Type=\"Integer\" Size=\"19\"/>"
                             "<Add Name=\"VALUE\" Type=\"Fixed\" Size=\"20\" Precision=\"4\"/>"
                             "</Table>"
                             "<Table Name=\"SECURITIES\">"
                             "<Add Name=\"SYS_INVALUESET\" Type=\"Boolean\"/>"
                             "</Table>"
                             "</ModifyTables></KQ></Catalogue>");
  TValueSets sets;
  RegisterDefaultValueSets(sets, QStringLiteral("SECURITIES"));
  sets.GetSet(vstSecs)->NeedList(QStringLiteral("CETS"))->Include(QStringLiteral("USD000UTSTOM"));
  f.manager->SetValueSets(&sets, true);
  ASSERT_TRUE(f.ConnectPrincipal()) << (f.failures.empty() ? "" : S(f.failures.front()));
  EXPECT_EQ(f.manager->Principal()->Market()->ValueSets, &sets);
  TRvsParams book;
  book.Add(QStringLiteral("SECBOARD"), Variant(QStringLiteral("CETS")));
  book.Add(QStringLiteral("SECCODE"), Variant(QStringLiteral("USD000UTSTOM")));
  book.Add(QStringLiteral("DEPTH"), Variant(20));
  std::vector<int64_t> refs;
  for (const char* name : {"SECURITIES", "ORDERS", "USERS"})
    refs.push_back(f.manager->LoadTable(QString::fromLatin1(name), nullptr, false,
                                        TTarvoJobDoneEvent(), tltLoad, 0));
  refs.push_back(f.manager->LoadTable(QStringLiteral("EXT_ORDERBOOK"), &book, false,
                                      TTarvoJobDoneEvent(), tltLoad, 0));
  ASSERT_TRUE(PumpUntil([&] {
    return AllOpened(*f.manager, refs) && f.manager->Principal()->OwnOrderBooks() != nullptr;
  })) << "trader: "
      << AccessManager().MemberOf(QStringLiteral("Traders"));
  EXPECT_EQ(S(f.manager->Principal()->OwnOrderBooks()->UserID()), "MU0001");

  TRvsTable* securities = f.manager->FindRvsTable(QStringLiteral("SECURITIES"));
  TRvsRecord* usd = FindRow(securities, {{"SECBOARD", "CETS"}, {"SECCODE", "USD000UTSTOM"}});
  ASSERT_NE(usd, nullptr);
  const Variant lot = usd->GetDataN(QStringLiteral("LOTSIZE"));
  const TFixed lotSize = VarIsEmptyOrNull(lot) ? TFixed(1) : TFixed(lot);

  TRvsTable* levels = f.manager->FindRvsTable(QStringLiteral("EXT_ORDERBOOK"));
  auto level = [&] {
    return FindRow(levels, {{"SECCODE", "USD000UTSTOM"}, {"BUYSELL", "B"}, {"PRICE", "92.5"}});
  };
  EXPECT_EQ(level(), nullptr); // nobody bids 92.5 yet
  TRvsParams order;
  FillOrder(order, 92.5, 2);
  f.manager->Execute(QStringLiteral("ORDER"), &order, f.OnDone(), 0, 0);
  ASSERT_TRUE(PumpUntil([&] {
    TRvsRecord* row = level();
    return row && !row->GetDataN(QStringLiteral("MYORDERS")).IsNull();
  })) << (f.failures.empty() ? "" : S(f.failures.front()));
  EXPECT_EQ(S(VarToStr(level()->GetDataN(QStringLiteral("MYORDERS")))), "1");
  EXPECT_EQ(S(VarToStr(level()->GetDataN(QStringLiteral("VOLUME")))), "2");
  EXPECT_EQ(CompareFixed(TFixed(level()->GetDataN(QStringLiteral("VALUE"))),
                         TFixed(Variant(92.5)) * TFixed(2) * lotSize),
            0)
      << S(VarToStr(level()->GetDataN(QStringLiteral("VALUE"))));
  TRvsParams second;
  FillOrder(second, 92.5, 1);
  f.manager->Execute(QStringLiteral("ORDER"), &second, f.OnDone(), 0, 0);
  ASSERT_TRUE(PumpUntil([&] {
    return VarToStr(level()->GetDataN(QStringLiteral("MYORDERS"))) == QLatin1String("2");
  }));
  EXPECT_EQ(S(VarToStr(level()->GetDataN(QStringLiteral("VOLUME")))), "3");
  // Another user's level stays without own orders.
  TRvsRecord* offer = FindRow(levels, {{"SECCODE", "USD000UTSTOM"}, {"BUYSELL", "S"}});
  ASSERT_NE(offer, nullptr);
  EXPECT_TRUE(offer->GetDataN(QStringLiteral("MYORDERS")).IsNull());

  // Only USD000UTSTOM of CETS is in the set; boards without a list let every security pass.
  f.manager->UpdateValueSetFlags();
  int marked = 0, unmarked = 0;
  for (int i = 0; i < securities->Records()->Count(); ++i) {
    TRvsRecord* row = securities->Records()->Records(i);
    const QString board = VarToStr(row->GetDataN(QStringLiteral("SECBOARD"))).trimmed();
    const QString code = VarToStr(row->GetDataN(QStringLiteral("SECCODE"))).trimmed();
    const bool expected = board != QLatin1String("CETS") || code == QLatin1String("USD000UTSTOM");
    const Variant flag = row->GetDataN(QStringLiteral("SYS_INVALUESET"));
    EXPECT_EQ(!flag.IsNull(), expected) << S(board) << " " << S(code);
    (flag.IsNull() ? unmarked : marked)++;
  }
  EXPECT_GT(marked, 0);
  EXPECT_GT(unmarked, 0);
  ASSERT_NE(sets.GetSet(vstSecs)->WholeList(), nullptr);
  EXPECT_TRUE(sets.GetSet(vstSecs)->WholeList()->Contains(QStringLiteral("USD000UTSTOM")));
}

// The currency catalogue names no value set for a transaction field; an overlay gives
// ORDER's SECCODE the securities set. An order for a security the board's list leaves out is
// then refused by the facade before it reaches the exchange, its log row completed as
// refused; a listed security, or the value sets switched off, lets it through.
TEST(UlsoManager, AnOrderForASecurityOutsideTheValueSetIsRefusedThroughExecute) {
  TFacade f;
  RegisterConfigurationBytes(QStringLiteral("KQConfiguration10"),
                             "<Catalogue><KQ><ModifyTransactions>"
                             "<Transaction Name=\"ORDER\">"
                             "<Field Name=\"SECCODE\" ValueSet=\"Secs\"/>"
                             "</Transaction>"
                             "</ModifyTransactions></KQ></Catalogue>");
  TValueSets sets;
  RegisterDefaultValueSets(sets, QStringLiteral("SECURITIES"));
  TValueList* cets = sets.GetSet(vstSecs)->NeedList(QStringLiteral("CETS"));
  cets->Include(QStringLiteral("OTHER"));
  f.manager->SetValueSets(&sets, true);
  ASSERT_TRUE(f.ConnectPrincipal()) << (f.failures.empty() ? "" : S(f.failures.front()));
  struct TCase {
    const char* name;
    bool listed;
    bool useValueSets;
    bool refused;
  };
  const TCase cases[] = {
      {"not in the board's list", false, true, true},
      {"value sets switched off", false, false, false},
      {"in the board's list", true, true, false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.listed)
      cets->Include(QStringLiteral("USD000UTSTOM"));
    f.manager->SetValueSets(&sets, c.useValueSets);
    TRvsParams params;
    FillOrder(params, 92.5, 1);
    f.done.clear();
    const int rows = f.Log()->Records()->Count();
    f.manager->Execute(QStringLiteral("ORDER"), &params, f.OnDone(), 0, 0);
    ASSERT_TRUE(PumpUntil([&] { return !f.done.empty(); }));
    const QString& outcome = f.done.front();
    EXPECT_EQ(outcome.contains(u"\"USD000UTSTOM\" for field"), c.refused) << S(outcome);
    EXPECT_EQ(outcome.contains(u"disabled by Data Sets"), c.refused) << S(outcome);
    EXPECT_EQ(outcome.startsWith(u"ORDER:Y"), !c.refused) << S(outcome);
    ASSERT_EQ(f.Log()->Records()->Count(), rows + 1);
    if (c.refused) {
      EXPECT_EQ(S(f.LogValue(rows, "STATUS")), "N");
    }
  }
}

// The engines give out their table handles each on its own, so a clearing-engine table opened
// beside the trading engine's gets a handle one of those has too: each refresh still reaches
// its own engine's table. A trade fills ORDERS on the trading engine and RM_POSN on the
// clearing engine; SECURITIES keeps its rows throughout.
TEST(UlsoManager, TablesOfBothEnginesRefreshSideBySide) {
  TFacade f;
  ASSERT_TRUE(f.ConnectBoth()) << (f.failures.empty() ? "" : S(f.failures.front()));
  std::vector<int64_t> refs;
  for (const char* name : {"SECURITIES", "ORDERS", "RE:RM_POSN"})
    refs.push_back(f.manager->LoadTable(QString::fromLatin1(name), nullptr, false,
                                        TTarvoJobDoneEvent(), tltLoad, 0));
  ASSERT_TRUE(PumpUntil([&] {
    for (int64_t ref : refs) {
      TOpenedTable* table = f.manager->Executor().OpenedTable(ref);
      if (!table || table->Status != tosOpened)
        return false;
    }
    return f.Rows("SECURITIES") > 0;
  })) << (f.failures.empty() ? "" : S(f.failures.front()));
  const TOpenedTable* posn = f.manager->Executor().OpenedTable(refs[2]);
  EXPECT_EQ(posn->Session, f.manager->Secondary()->SystemIndex());
  const int securities = f.Rows("SECURITIES");
  const int ordersBefore = f.Rows("ORDERS");
  const int posnBefore = f.Rows("RE:RM_POSN");
  // Crosses the market maker's offer at 92.60.
  TRvsParams order;
  FillOrder(order, 92.6, 1);
  f.manager->Execute(QStringLiteral("ORDER"), &order, f.OnDone(), 0, 0);
  ASSERT_TRUE(PumpUntil([&] { return !f.done.empty(); }));
  EXPECT_EQ(S(f.done.front()), "ORDER:Y");
  ASSERT_TRUE(PumpUntil(
      [&] {
        return !f.failures.empty() ||
               (f.Rows("ORDERS") > ordersBefore && f.Rows("RE:RM_POSN") > posnBefore);
      },
      8000))
      << f.Rows("ORDERS") << " " << f.Rows("RE:RM_POSN");
  EXPECT_TRUE(f.failures.empty()) << S(f.failures.front());
  // A few more rounds on both engines change nothing and fail nothing.
  PumpFor(1500);
  EXPECT_TRUE(f.failures.empty()) << (f.failures.empty() ? "" : S(f.failures.front()));
  EXPECT_EQ(f.Rows("SECURITIES"), securities);
  EXPECT_GT(f.Rows("ORDERS"), ordersBefore);
  EXPECT_GT(f.Rows("RE:RM_POSN"), posnBefore);
  f.manager->Disconnect();
  ASSERT_TRUE(PumpUntil([&] {
    return f.manager->Principal()->State() == mcsDisconnected &&
           f.manager->Secondary()->State() == mcsDisconnected;
  }));
}

// Refusals found before a transaction is sent reach the caller as cancelled jobs through the
// completion event; a transaction that was logged has its row completed with STATUS "N".
TEST(UlsoManager, RefusedTransactionsAreCancelledAndTheirRowsCompleted) {
  TFacade f;
  ASSERT_TRUE(f.ConnectPrincipal()) << (f.failures.empty() ? "" : S(f.failures.front()));
  struct TCase {
    const char* name;
    bool demo;
    TTarvoJobFlags flags;
    int64_t lots;
    bool logged;
    const char* text; // in the completion's message; empty: the exchange's answer
  };
  const TCase cases[] = {
      {"NO_SUCH", false, 0, 1, false, "Transaction \"NO_SUCH\" is not found on market"},
      {"ORDER", false, 0, 10000000000000LL, true, "Too long value for ORDER.QUANTITY"},
      {"ORDER", true, 0, 1, true, "No transactions allowed in DEMO-mode (ORDER)"},
      {"ORDER", false, TTarvoJobFlags(1u << mjfDoNotLog), 1, false, ""},
      // On the whitelist in demo mode, in any case; the exchange answers it.
      {"change_language", true, 0, 1, true, ""},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::string(c.name) + (c.demo ? " demo" : ""));
    InitializeProgramFlags(QString(),
                           c.demo ? QStringList{QStringLiteral("tt"), QStringLiteral("-demo")}
                                  : QStringList{QStringLiteral("tt")});
    TRvsParams params;
    FillOrder(params, 92.5, 1);
    params.Find(QStringLiteral("QUANTITY"))->SetValue(Variant(c.lots));
    if (QString::fromLatin1(c.name) == QLatin1String("change_language"))
      params.Add(QStringLiteral("LANGUAGE"), Variant(QStringLiteral("E")));
    f.done.clear();
    const int rows = f.Log()->Records()->Count();
    f.manager->Execute(QString::fromLatin1(c.name), &params, f.OnDone(), 0, c.flags);
    ASSERT_TRUE(PumpUntil([&] { return !f.done.empty(); }));
    InitializeProgramFlags(QString(), {QStringLiteral("tt")});
    ASSERT_EQ(f.Log()->Records()->Count(), rows + (c.logged ? 1 : 0));
    if (*c.text) {
      EXPECT_NE(f.done.front().indexOf(QString::fromLatin1(c.text)), -1) << S(f.done.front());
      EXPECT_NE(f.done.front().indexOf(u":N Transaction cancelled / "), -1) << S(f.done.front());
      if (c.logged) {
        EXPECT_EQ(S(f.LogValue(rows, "STATUS")), "N");
        EXPECT_NE(f.LogValue(rows, "MESSAGE").indexOf(QString::fromLatin1(c.text)), -1);
      }
    } else {
      EXPECT_EQ(f.done.front().indexOf(u"Transaction cancelled"), -1) << S(f.done.front());
      if (c.logged) {
        EXPECT_FALSE(f.LogValue(rows, "STATUS").isEmpty());
      }
    }
  }
  EXPECT_EQ(f.manager->Executor().TransLog().PendingCount(), 0);
  EXPECT_THROW(f.manager->Executor().GetClient(2), EJxtError);
}

// A transaction the worker hands back unexecuted (the connection was lost) is completed as
// cancelled on either engine: its handler hears of it and its log row is completed.
TEST(UlsoManager, AReturnedTransactionCompletesItsLogRowOnEitherEngine) {
  TFacade f;
  ASSERT_TRUE(f.ConnectPrincipal());
  TTarvoMessage* order = f.manager->FindTransaction(QStringLiteral("ORDER"));
  ASSERT_NE(order, nullptr);
  f.manager->Executor().TransLog().SetTable(f.Log());
  for (TJxtClient* client : {f.manager->Principal(), f.manager->Secondary()}) {
    SCOPED_TRACE(S(client->ID()));
    TRvsParams params;
    FillOrder(params, 92.5, 1);
    TRvsRecord* row =
        f.manager->Executor().TransLog().LogTransaction(client->ID(), order->Name(), &params, {});
    auto* job =
        new TTarvoExecuteJob(order, order->ConstructParamString(&params, false), row, &params, 0);
    job->SetTransLogSerial(f.manager->Executor().TransLog().SerialOf(row));
    job->SetOnDone(f.OnDone());
    f.done.clear();
    PostMessage(client->Window(), kMsgJobRemoved, 0, reinterpret_cast<intptr_t>(job),
                ReleaseLParam<TTarvoJob>);
    ASSERT_TRUE(PumpUntil([&] { return !f.done.empty(); }));
    EXPECT_NE(f.done.front().indexOf(u"ORDER:N Transaction cancelled"), -1) << S(f.done.front());
    const int last = f.Log()->Records()->Count() - 1;
    EXPECT_EQ(S(f.LogValue(last, "STATUS")), "N");
    EXPECT_EQ(S(f.LogValue(last, "TRANSACTION")), S(client->ID() + QStringLiteral(":ORDER")));
  }
  EXPECT_EQ(f.manager->Executor().TransLog().PendingCount(), 0);
}

// A follow-up refresh reorders its tables so that none starves: the orders and the trades
// table swap on odd rounds and go last every seventh; tables loading in full go last except
// every 49th round.
TEST(JxtExecutor, FollowUpRefreshesReorderTheirTables) {
  TTarvoMessage orders(true), trades(true), quotes(true), loading(true);
  orders.TableType = tttOrders;
  trades.TableType = tttTrades;
  TOpenedTable o(&orders, QStringLiteral("ORDERS"), {}), t(&trades, QStringLiteral("TRADES"), {}),
      q(&quotes, QStringLiteral("QUOTES"), {}), l(&loading, QStringLiteral("BIG"), {});
  l.LoadingInProgress = true;
  auto names = [](const std::vector<TOpenedTable*>& due) {
    std::string text;
    for (const TOpenedTable* table : due)
      text += (text.empty() ? "" : " ") + S(table->TableName);
    return text;
  };
  struct TCase {
    int round;
    const char* expected;
  };
  const TCase cases[] = {
      {1, "TRADES QUOTES ORDERS BIG"},
      {2, "ORDERS QUOTES TRADES BIG"},
      {7, "QUOTES TRADES ORDERS BIG"},
      {14, "QUOTES ORDERS TRADES BIG"},
      // Every 49th round the table loading in full keeps its place.
      {49, "BIG QUOTES TRADES ORDERS"},
      {98, "BIG QUOTES ORDERS TRADES"},
  };
  for (const TCase& c : cases) {
    std::vector<TOpenedTable*> due = {&o, &l, &q, &t};
    TJxtExecutor::ReorderFollowUp(due, c.round);
    EXPECT_EQ(names(due), c.expected) << "round " << c.round;
  }
}

// With the clearing switch off ("noclearing") the clearing engine is never connected and the
// trading engine stands for it.
TEST(UlsoManager, WithoutClearingTheClearingSessionStaysDisconnected) {
  TFacade f;
  f.manager->SetClearingEnabled(false);
  f.manager->StartSessionTimer(50);
  ASSERT_TRUE(f.ConnectPrincipal());
  PumpFor(1000);
  EXPECT_FALSE(f.manager->MultiConnected());
  EXPECT_EQ(f.manager->Clearing(), f.manager->Principal());
  EXPECT_FALSE(f.manager->Secondary()->ConnectAttempted());
  EXPECT_EQ(f.manager->Secondary()->State(), mcsDisconnected);
}

// What the facade answers of its sessions for the rest of the terminal: refresh intervals on
// every session (each with its own lower limit), the statistics by system index, prices in
// the security's decimals, and a loaded table's reference kept in its view.
TEST(UlsoManager, AnswersForItsSessionsPricesAndViews) {
  TFacade f;
  ASSERT_TRUE(f.ConnectPrincipal()) << (f.failures.empty() ? "" : S(f.failures.front()));
  EXPECT_EQ(S(f.manager->UserID()), S(f.manager->Principal()->UserId()));
  EXPECT_EQ(S(f.manager->ProfileName()), "Main");
  EXPECT_EQ(f.manager->Market(), f.manager->Principal()->Market());

  f.manager->SetRefreshInterval(0);
  EXPECT_DOUBLE_EQ(f.manager->RefreshInterval(), 0.2);
  EXPECT_DOUBLE_EQ(f.manager->Secondary()->RefreshInterval(), 1.0);
  f.manager->SetRefreshInterval(100);
  EXPECT_DOUBLE_EQ(f.manager->Principal()->RefreshInterval(), 60.0);
  EXPECT_DOUBLE_EQ(f.manager->Secondary()->RefreshInterval(), 60.0);
  f.manager->SetRefreshInterval(0.5);

  TRvsTable* orders = f.manager->FindRvsTable(QStringLiteral("ORDERS"));
  ASSERT_NE(orders, nullptr);
  TRvsView* ordersView = orders->DefaultView();
  const TUlsoTableHelper helper(f.manager.get(), orders);
  EXPECT_EQ(helper.Manager(), f.manager.get());
  EXPECT_TRUE(helper.Exists());
  const int64_t securities =
      f.manager->LoadTableAndRefresh(QStringLiteral("SECURITIES"), nullptr, false, nullptr);
  const int64_t ordersRef =
      f.manager->LoadTableAndRefresh(QStringLiteral("ORDERS"), nullptr, false, nullptr);
  ASSERT_NE(securities, 0);
  EXPECT_EQ(ordersView->Info(), ordersRef);
  ASSERT_TRUE(PumpUntil([&] { return f.Rows("SECURITIES") > 0; }));
  const int refreshes = f.manager->RefreshCount(0);
  ASSERT_TRUE(PumpUntil([&] { return f.manager->RefreshCount(0) > refreshes; }));
  EXPECT_FALSE(f.manager->LargeRefresh(0));
  EXPECT_EQ(f.manager->RefreshCount(1), 0);
  EXPECT_THROW(f.manager->RefreshCount(2), EJxtError);
  EXPECT_THROW(f.manager->LargeRefresh(-1), EJxtError);
  EXPECT_GT(f.manager->PendingJobCount(), -1);

  // The fx market's securities have four decimals; an unknown one gets the shortest text.
  const struct {
    double Price;
    const char* Board;
    const char* Code;
    const char* Text;
  } prices[] = {
      {92.5, "CETS", "USD000UTSTOM", "92.5000"},
      {1.08206, "CETS", "EURUSD000TOM", "1.0821"},
      {-3, "CNGD", "USD000UTSTOM", "-3.0000"},
      {92.5, "CETS", "NOSUCHSEC", "92.5"},
      {0.1, "", "", "0.1"},
  };
  for (const auto& c : prices) {
    EXPECT_EQ(S(f.manager->FormatPrice(c.Price, QString::fromLatin1(c.Board),
                                       QString::fromLatin1(c.Code))),
              c.Text)
        << c.Code;
    TRvsParams params;
    params.Add(QStringLiteral("SECBOARD"), Variant(QString::fromLatin1(c.Board)));
    params.Add(QStringLiteral("SECCODE"), Variant(QString::fromLatin1(c.Code)));
    EXPECT_EQ(S(f.manager->FormatPrice(c.Price, &params)), c.Text) << c.Code;
  }
  EXPECT_EQ(S(f.manager->FormatPrice(92.5, nullptr)), "92.5");
  // Without a row of the system-time table the clock has no day at all.
  EXPECT_FALSE(f.manager->IsWeekend());
  f.manager->Disconnect();
  ASSERT_TRUE(PumpUntil([&] { return f.manager->Principal()->State() == mcsDisconnected; }));
}

// Once the store is created the validator reads the trading engine's model: its securities,
// boards and order values, also after a reconnect has replaced the model.
TEST(UlsoManager, TheValidatorReadsThePrincipalsModelOnceTheStoreIsCreated) {
  TFacade f;
  ASSERT_TRUE(f.ConnectPrincipal()) << (f.failures.empty() ? "" : S(f.failures.front()));
  EXPECT_EQ(f.manager->Validator()->Market(), nullptr);
  TBroadcast created(irTarvoStoreCreated);
  f.manager->HandleBroadcast(created);
  ITarvoIface* market = f.manager->Validator()->Market();
  ASSERT_NE(market, nullptr);
  EXPECT_EQ(market->Store(), &f.store);
  EXPECT_EQ(market->FindTable(QStringLiteral("SECURITIES")),
            f.store.FindTable(QStringLiteral("SECURITIES")));

  for (int run = 0; run < 2; ++run) {
    const int64_t securities = f.manager->LoadTable(QStringLiteral("SECURITIES"), nullptr, false,
                                                    TTarvoJobDoneEvent(), tltLoad, 0);
    ASSERT_NE(securities, 0);
    ASSERT_TRUE(PumpUntil([&] { return f.Rows("SECURITIES") > 0; }));
    TRvsRecord* usd = market->FindSecurity(QStringLiteral("CETS"), QStringLiteral("USD000UTSTOM"));
    ASSERT_NE(usd, nullptr) << run;
    TRvsParams params;
    FillOrder(params, 92.5, 2);
    EXPECT_EQ(market->FindSecurity(&params), usd);
    EXPECT_EQ(market->FindSecurity(QStringLiteral("CETS"), QStringLiteral("NOSUCHSEC")), nullptr);
    EXPECT_EQ(market->GetBoardOrderMethods(QStringLiteral("CETS"), 0),
              f.manager->Market()->GetBoardOrderMethods(QStringLiteral("CETS"), 0));
    // Two lots of 1,000 dollars at 92.5025: the value in roubles, to the kopeck.
    EXPECT_EQ(
        S(FixedToStr(market->QuantityToValue(usd, 2, StrToFixed(QStringLiteral("92.5025")),
                                             QStringLiteral("T1"), vcrIncludePrice, TDateTime()))),
        "185005.00");
    EXPECT_EQ(S(FixedToStr(market->QuantityToValue(usd, 2, TFixed(92), QStringLiteral("T1"),
                                                   vcrExcludePrice, TDateTime()))),
              "2000.00");
    EXPECT_TRUE(FixedIsZero(
        market->QuantityToValue(nullptr, 2, TFixed(92), QString(), vcrIncludePrice, TDateTime())));
    f.manager->Disconnect();
    ASSERT_TRUE(PumpUntil([&] { return f.manager->Principal()->State() == mcsDisconnected; }));
    if (run == 0) {
      ASSERT_TRUE(f.ConnectPrincipal());
    }
  }
}

// The clearing engine waits for the user's role on the trading engine: without one the
// session timer leaves it alone.
TEST(UlsoManager, TheClearingSessionWaitsForTheUsersRole) {
  TFacade f;
  ASSERT_TRUE(f.ConnectPrincipal());
  ASSERT_FALSE(AccessManager().UserRoleSafe().isEmpty());
  AccessManager().Clear();
  f.manager->StartSessionTimer(50);
  PumpFor(1500);
  EXPECT_TRUE(f.manager->MultiConnected());
  EXPECT_FALSE(f.manager->Secondary()->ConnectAttempted());
  EXPECT_EQ(f.manager->Secondary()->State(), mcsDisconnected);
}

// The interface files of every session that has connected: the trading engine's without a
// suffix, the clearing engine's with "1", each readable with its session's header; a folder
// that cannot be made is a failure, not a success.
TEST(UlsoManager, SessionMetadataIsSavedForEverySessionThatConnected) {
  TFacade f;
  tt_test::TempFolder target{"ulso-meta"};
  const QDir folder(QString::fromStdString(target.Path()));
  EXPECT_TRUE(f.manager->SaveSessionMetadata(folder.filePath(QStringLiteral("before"))));
  EXPECT_FALSE(QDir(folder.filePath(QStringLiteral("before"))).exists());

  ASSERT_TRUE(f.ConnectBoth()) << (f.failures.empty() ? "" : S(f.failures.front()));
  const QString path = folder.filePath(QStringLiteral("meta"));
  ASSERT_TRUE(f.manager->SaveSessionMetadata(path));
  for (const char* name : {"Interface.bin", "ServInfo.bin", "Interface1.bin", "ServInfo1.bin"})
    EXPECT_TRUE(QFile::exists(QDir(path).filePath(QString::fromLatin1(name)))) << name;
  for (TJxtClient* client : {f.manager->Principal(), f.manager->Secondary()}) {
    TJxtTableCache& cache = TJxtExecutor::CacheOf(client)->Cache();
    ASSERT_FALSE(cache.Metadata().InterfaceData.isEmpty()) << S(client->ID());
    EXPECT_EQ(cache.LoadInterface(path, true).InterfaceData, cache.Metadata().InterfaceData)
        << S(client->ID());
  }

  QFile blocker(folder.filePath(QStringLiteral("blocked")));
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  EXPECT_FALSE(f.manager->SaveSessionMetadata(folder.filePath(QStringLiteral("blocked"))));
  f.manager->Disconnect();
  ASSERT_TRUE(PumpUntil([&] {
    return f.manager->Principal()->State() == mcsDisconnected &&
           f.manager->Secondary()->State() == mcsDisconnected;
  }));
}

// The session's opening loads the best negotiated deals of the main store for the whole
// session: its default view holds the opened table, so the refresh cycle keeps it, and its
// rows arrive. The session clock's system-time load keeps its opened table on the table.
TEST(UlsoManager, TheSessionOpeningLoadsTheBestNegdealsAndTheClockKeepsItsLoad) {
  TFacade f;
  ASSERT_TRUE(f.ConnectPrincipal()) << (f.failures.empty() ? "" : S(f.failures.front()));
  TRvsTable* stats = f.manager->FindRvsTable(QStringLiteral("SEC_SETTLECODE_STATS"));
  ASSERT_NE(stats, nullptr);
  EXPECT_EQ(stats->Records()->Count(), 0);
  TBroadcast opened(irTarvoSessionOpened);
  f.manager->HandleBroadcast(opened);
  ASSERT_NE(stats->CurrentDefaultView(), nullptr);
  const int64_t ref = stats->CurrentDefaultView()->Info();
  ASSERT_NE(ref, 0);
  const TOpenedTable* table = f.manager->Executor().OpenedTable(ref);
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(S(table->TableName), "SEC_SETTLECODE_STATS");
  ASSERT_TRUE(PumpUntil([&] { return stats->Records()->Count() == 2; }))
      << stats->Records()->Count() << " " << (f.failures.empty() ? "" : S(f.failures.front()));
  const TRvsRecord* tomorrow = FindRow(
      stats, {{"SECCODE", QStringLiteral("USD000UTSTOM")}, {"SETTLECODE", QStringLiteral("T1")}});
  ASSERT_NE(tomorrow, nullptr);
  EXPECT_EQ(S(VarToStr(const_cast<TRvsRecord*>(tomorrow)->GetDataN(QStringLiteral("OFFER")))),
            "92.6");

  TTarvoMessage* systime = f.manager->FindTable(QStringLiteral("SYSTIME"));
  ASSERT_NE(systime, nullptr);
  EXPECT_EQ(systime->Reference, 0);
  f.manager->Principal()->SynchronizeTime(true);
  ASSERT_NE(systime->Reference, 0);
  const TOpenedTable* clock = f.manager->Executor().OpenedTable(systime->Reference);
  ASSERT_NE(clock, nullptr);
  EXPECT_EQ(S(clock->TableName), "SYSTIME");
  f.manager->Disconnect();
  ASSERT_TRUE(PumpUntil([&] { return f.manager->Principal()->State() == mcsDisconnected; }));
}

// A gateway fills a store of its own. When the main store goes (the trading engine connects
// again and rebuilds it), the gateway is told and its store emptied, its model released
// first, so nothing reads the freed tables; its next connect builds them again.
TEST(UlsoManager, AGatewaysStoreIsResetWithTheMainStoreAndBuiltAgainAtItsNextConnect) {
  TRvsStore gatewayStore{QStringLiteral("GW")};
  std::unique_ptr<TJxtClient> gateway;
  TFacade f;
  gateway = std::make_unique<TJxtClient>(QStringLiteral("GW"), QStringLiteral("Gateway"), wgNeutral,
                                         nullptr, LibraryFolder());
  for (const auto& [name, value] :
       {std::pair{"HOST", QStringLiteral("127.0.0.1:%1").arg(f.sim.Port())},
        {"SERVER", QStringLiteral("EXSIM")},
        {"INTERFACE", QStringLiteral("IFCBroker_CUR")},
        {"USERID", QStringLiteral("MU0002")},
        {"PASSWORD", QStringLiteral("demo2")}})
    gateway->RegisterConnectParam(QLatin1String(name), value, false);
  f.manager->AddAuxiliaryConnect(gateway.get(), &gatewayStore, f.manager->Principal());
  // As the main window does: the trading engine's store reset is the main store's end. Right
  // after it: what the gateway's store holds, and what the facade hands out of it (a table
  // handed out is read, so that a freed one shows under the address sanitizer).
  std::vector<int> tablesAfterReset;
  std::vector<bool> modelAfterReset;
  std::vector<bool> ordersAfterReset;
  f.manager->Principal()->OnStoreReset = [&](TJxtClient*, TRvsStore*) {
    TBroadcast destroyed(irTarvoStoreDestroyed);
    f.manager->HandleBroadcast(destroyed);
    tablesAfterReset.push_back(gatewayStore.Tables()->Count());
    modelAfterReset.push_back(gateway->Market() != nullptr);
    TRvsTable* orders = f.manager->FindRvsTable(QStringLiteral("GW:ORDERS"));
    ordersAfterReset.push_back(orders != nullptr && orders->Records()->Count() >= 0);
    EXPECT_EQ(f.manager->ExecutorOf(gateway.get()).OpenedTables().Count(), 0);
  };
  std::vector<int> tablesAtReset; // the gateway store's tables when the gateway is told
  gateway->OnStoreReset = [&](TJxtClient* who, TRvsStore* store) {
    EXPECT_EQ(who, gateway.get());
    EXPECT_EQ(store, &gatewayStore);
    tablesAtReset.push_back(store->Tables()->Count());
  };

  const auto openGatewayOrders = [&] {
    const int64_t ref = f.manager->LoadTable(QStringLiteral("GW:ORDERS"), nullptr, false,
                                             TTarvoJobDoneEvent(), tltLoad, 0);
    TJxtExecutor& own = f.manager->ExecutorOf(gateway.get());
    return ref != 0 && PumpUntil([&] {
             TOpenedTable* table = own.OpenedTable(ref);
             TRvsTable* rows = gatewayStore.FindTable(QStringLiteral("ORDERS"));
             return table && table->Status == tosOpened && rows && rows->Records()->Count() > 0;
           });
  };
  ASSERT_TRUE(f.ConnectBoth()) << (f.failures.empty() ? "" : S(f.failures.front()));
  ASSERT_TRUE(PumpUntil([&] { return gateway->ConnectEstablished() || gateway->FatalError(); }));
  ASSERT_TRUE(gateway->ConnectEstablished()) << S(gateway->ErrorMessage());
  // Told at the main store's first reset and at its own connect, the store still empty.
  EXPECT_EQ(tablesAtReset, (std::vector<int>{0, 0}));
  ASSERT_TRUE(openGatewayOrders());
  const int tables = gatewayStore.Tables()->Count();
  ASSERT_GT(tables, 0);

  f.manager->Disconnect();
  ASSERT_TRUE(PumpUntil([&] {
    return f.manager->Principal()->State() == mcsDisconnected &&
           gateway->State() == mcsDisconnected;
  }));
  ASSERT_TRUE(f.ConnectPrincipal()) << (f.failures.empty() ? "" : S(f.failures.front()));
  EXPECT_EQ(tablesAtReset, (std::vector<int>{0, 0, tables}));
  EXPECT_EQ(tablesAfterReset, (std::vector<int>{0, 0}));
  EXPECT_EQ(modelAfterReset, (std::vector<bool>{false, false}));
  EXPECT_EQ(ordersAfterReset, (std::vector<bool>{false, false}));

  // The session timer goes on: the gateway connects again once the trading engine is online.
  ASSERT_TRUE(
      PumpUntil([&] { return gateway->ConnectEstablished() || gateway->FatalError(); }, 20000));
  ASSERT_TRUE(gateway->ConnectEstablished()) << S(gateway->ErrorMessage());
  EXPECT_EQ(gatewayStore.Tables()->Count(), tables);
  ASSERT_TRUE(openGatewayOrders());
  f.manager->Disconnect();
  ASSERT_TRUE(PumpUntil([&] {
    return f.manager->Principal()->State() == mcsDisconnected &&
           gateway->State() == mcsDisconnected;
  }));
}
