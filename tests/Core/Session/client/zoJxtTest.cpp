// The session client through the real client library against the local exchange: connect
// completion builds the model and the store, tables are opened and refreshed at the interval
// and applied in batches, transactions come back, jobs returned unexecuted are completed, a
// client destroyed with messages queued frees them, and dialogs wait for their handlers.

#include "Core/Session/zoJxt.h"

#include "Base/TaskDialogs.h"
#include "Base/zoAccessManager.h"
#include "Core/Session/zoOpenedTables.h"
#include "Core/Session/zoTarvoCatalogue.h"
#include "libraries/Rvs/Source/Data/RvsParams.h"
#include "libraries/Rvs/Source/Data/RvsRecordList.h"
#include "libraries/Rvs/Source/Data/RvsRecords.h"
#include "libraries/Rvs/Source/Data/RvsStore.h"
#include "libraries/Rvs/Source/Data/RvsTables.h"
#include "tests/support/JxtWorkerFixture.h"
#include "tests/support/ScriptedTaskDialogs.h"
#include "tests/support/StdString.h"
#include "tests/support/StructureBuilder.h"

#include <gtest/gtest.h>

using namespace core_test;

namespace {

const auto* const kQt = ::testing::AddGlobalTestEnvironment(new TQtEnvironment);

using tt_test::S;

// The table side of a group of sessions, as far as these tests need it: tables opened by
// name, a refresh of every opened table at the interval, and a record of the completions.
class TTestExecutor : public IJxtExecutor {
 public:
  TTableList tables;
  std::vector<TJxtClient*> clients;
  std::vector<QString> completed; // transaction completions: message and error text
  uint32_t lastRefresh = 0;
  int refreshJobs = 0;

  TTableList& OpenedTables() override { return tables; }
  QStringList SessionCodes() const override {
    QStringList codes;
    for (TJxtClient* client : clients)
      codes << client->ID();
    return codes;
  }

  void Open(TJxtClient* client, const QString& name) {
    TTarvoMessage* message = client->Market()->Tables.FindMessage(name);
    ASSERT_NE(message, nullptr) << S(name);
    const TRvsParams params;
    auto* job = new TTarvoLoadTableJob(message, &params, false, tltLoad);
    auto opened = std::make_unique<TOpenedTable>(message, name, QString());
    opened->Status = tosOpening;
    opened->RefreshInterval = 1000;
    tables.AddTable(std::move(opened));
    client->JobQueue().Push(job);
  }

  void RefreshIfDue(TJxtClient* client, double interval) override {
    const uint32_t now = JxtTickCount();
    if (now - lastRefresh < uint32_t(interval * 1000) - 50)
      return;
    RefreshOpenedTables(client, true);
  }
  void RefreshOpenedTables(TJxtClient* client, bool regular) override {
    auto job = std::make_unique<TTarvoRefreshJob>(
        client->SystemIndex(), client->Thread()->LastOpenTableJob(), tables.Count());
    int added = 0;
    for (int i = 0; i < tables.Count(); ++i) {
      TOpenedTable* table = tables.GetTable(i);
      if (table->Status == tosOpened && table->ID >= 0) {
        job->AddTable(table->ID, table->ID);
        ++added;
      }
    }
    if (regular)
      lastRefresh = JxtTickCount();
    if (added > 0) {
      ++refreshJobs;
      client->JobQueue().Push(job.release());
    }
  }
  TOpenedTable* FindOpenedTable(TTarvoLoadTableJob* job) override {
    return tables.Find(job->MessageName(), QString());
  }
  void CompleteTransaction(TJxtClient* /*client*/, TTarvoExecuteJob* job) override {
    completed.push_back(job->MessageName() + QLatin1Char(':') + job->ErrorClass());
  }
};

// One client of the trading engine with its store, attached to an executor.
struct TSession {
  tt_test::ExchangeSim sim;
  tt_test::TempFolder logs{"jxt-client"};
  TRvsStore store{QStringLiteral("KQ")};
  TTestExecutor executor;
  std::unique_ptr<TJxtClient> client;
  std::vector<TTarvoClientState> states;
  std::vector<TTarvoJobType> done;
  std::vector<QString> failures;

  explicit TSession(const tt_test::ExchangeSimOptions& options = {},
                    TStatusIndicator* indicator = nullptr)
      : sim(options) {
    ClearConfigurationResources();
    RegisterCoreConfiguration();
    // The currency edition.
    SetSupportedMarkets(TRvsMarketTypes(MarketBit(mktCurrency) | MarketBit(mktClearing)));
    client = std::make_unique<TJxtClient>(QStringLiteral("KQ"), QStringLiteral("Trading System"),
                                          wgNeutral, indicator, LibraryFolder());
    executor.clients.push_back(client.get());
    client->AttachExecutor(&executor, 0);
    client->OnStateChanged = [this](TJxtClient*, TTarvoClientState state, TTarvoJob*) {
      states.push_back(state);
    };
    client->OnJobDone = [this](TJxtClient*, TTarvoJob* job) {
      done.push_back(job->JobType());
      if (!job->Success())
        failures.push_back(job->ErrorMsg() + QStringLiteral(" / ") + job->ErrorSource());
    };
  }
  ~TSession() {
    client.reset();
    ClearConfigurationResources();
  }

  bool Connect() {
    client->Connect(dllLocal, QStringLiteral("test"), ConnectParams(sim, logs.Path()), &store,
                    &store, false);
    return PumpUntil([&] { return client->ConnectEstablished() || !failures.empty(); }) &&
           client->ConnectEstablished();
  }
  TRvsTable* Table(const char* name) const { return store.FindTable(QString::fromLatin1(name)); }
  int Rows(const char* name) const {
    TRvsTable* table = Table(name);
    return table ? table->Records()->Count() : -1;
  }
};

} // namespace

// A connect builds the model from the server's structure and the store from the model; the
// tables opened come in, and an order sent afterwards reaches ORDERS with the next periodic
// refresh, applied within the next ten ticks.
TEST(JxtClient, ConnectsOpensRefreshesAndApplies) {
  TSession s;
  ASSERT_TRUE(s.Connect()) << (s.failures.empty() ? "" : S(s.failures.front()));
  EXPECT_EQ(s.client->State(), mcsConnected);
  EXPECT_EQ(s.client->ConnectCount(), 1);
  EXPECT_EQ(S(s.client->UserId()), "MU0001");
  EXPECT_EQ(S(s.client->FirmId()), "MB0001");
  EXPECT_EQ(s.client->KQLanguage(), QLatin1Char('E'));
  EXPECT_EQ(s.client->SystemID(), 'C');
  // "C" is the currency market with clearing.
  EXPECT_EQ(s.client->MarketType(),
            TRvsMarketTypes(MarketBit(mktCurrency) | MarketBit(mktClearing)));
  ASSERT_NE(s.client->Market(), nullptr);
  EXPECT_EQ(s.client->Market()->Store, &s.store);
  ASSERT_NE(s.Table("SECURITIES"), nullptr);
  ASSERT_NE(s.Table("ORDERS"), nullptr);
  EXPECT_EQ(s.client->JobQueue().Market(), s.client->Market());
  // The core catalogue's enumerations joined the server's.
  EXPECT_NE(s.client->Market()->Types.Find(QStringLiteral("TTransLogStatus")), nullptr);

  s.executor.Open(s.client.get(), QStringLiteral("SECURITIES"));
  s.executor.Open(s.client.get(), QStringLiteral("ORDERS"));
  s.executor.Open(s.client.get(), QStringLiteral("USERS"));
  s.executor.Open(s.client.get(), QStringLiteral("SYSTIME"));
  ASSERT_TRUE(PumpUntil([&] { return s.Rows("ORDERS") == 6 && s.Rows("SECURITIES") == 4; }));
  // The session clock follows the system-time table (the exchange's local time).
  ASSERT_TRUE(PumpUntil([&] { return s.client->SystemDateTime().HasTime(); }));
  EXPECT_NEAR(s.client->SystemDateTime().SystemDateTime().Value, Now().Value, 5.0 / 86400);
  EXPECT_EQ(s.client->SystemDateTime().TradeSessionDate(), DateOf(Now()));
  // The users table names the user.
  ASSERT_TRUE(PumpUntil([&] { return S(s.client->UserName()) != "MU0001"; }));

  // An order through the client's queue, as the executor sends it.
  TTarvoMessage* order = s.client->Market()->Transactions.FindMessage(QStringLiteral("ORDER"));
  ASSERT_NE(order, nullptr);
  TRvsParams params;
  params.Add(QStringLiteral("SECBOARD"), Variant(QStringLiteral("CETS")));
  params.Add(QStringLiteral("SECCODE"), Variant(QStringLiteral("USD000UTSTOM")));
  params.Add(QStringLiteral("BUYSELL"), Variant(QStringLiteral("B")));
  params.Add(QStringLiteral("PRICE"), Variant(92.6));
  params.Add(QStringLiteral("QUANTITY"), Variant(2));
  params.Add(QStringLiteral("HIDDEN"), Variant(0));
  s.client->JobQueue().Push(new TTarvoExecuteJob(order, order->ConstructParamString(&params, false),
                                                 nullptr, &params, 0));
  ASSERT_TRUE(PumpUntil([&] { return !s.executor.completed.empty(); }));
  EXPECT_EQ(S(s.executor.completed.front()).rfind("ORDER:", 0), 0u);
  ASSERT_TRUE(PumpUntil([&] { return s.Rows("ORDERS") == 7; }))
      << S(s.client->ErrorMessage()) << " " << S(s.executor.completed.front()) << " refreshes "
      << s.executor.refreshJobs << " " << (s.failures.empty() ? "" : S(s.failures.front())) << " "
      << s.Rows("ORDERS");
  // Only refreshes bring rows after the load: a periodic one applied the order's row.
  EXPECT_GT(s.executor.refreshJobs, 0);
  EXPECT_GT(s.client->Statistics().RefreshCount(), 0);
  EXPECT_TRUE(s.failures.empty()) << S(s.failures.front());

  TJxtConnStats stats{};
  EXPECT_EQ(s.client->GetConnectionStats(stats, true), 0);
  EXPECT_EQ(stats.Size, 116);
  EXPECT_GT(stats.RecvPackets, 0u);

  s.client->Disconnect(false);
  ASSERT_TRUE(PumpUntil([&] { return s.client->State() == mcsDisconnected; }));
  EXPECT_FALSE(s.client->ConnectEstablished());
  EXPECT_FALSE(s.client->SystemDateTime().HasTime());
}

// Refresh packets wait in the buffer until all data is in, 1 MiB is buffered, the tenth tick
// comes or another job completes.
TEST(JxtClient, RefreshPacketsAreAppliedInBatches) {
  TSession s;
  ASSERT_TRUE(s.Connect());
  s.executor.Open(s.client.get(), QStringLiteral("ORDERS"));
  ASSERT_TRUE(PumpUntil([&] { return s.Rows("ORDERS") == 6; }));
  // A refresh whose data is not all in (as the library's packet figures say) is buffered.
  TOpenedTable* orders = s.executor.tables.GetTable(0);
  QByteArray packet(12, '\0');
  const int32_t words[3] = {8, 1, orders->ID};
  std::memcpy(packet.data(), words, sizeof(words));
  packet += QByteArray(4, '\0'); // row count 0
  const uint32_t length = uint32_t(packet.size() - 4);
  std::memcpy(packet.data(), &length, 4);
  auto refresh = std::make_unique<TTarvoRefreshJob>(0, 0, 1);
  refresh->SetResult(true, 0, QString(), QString());
  refresh->SetTarvoData(reinterpret_cast<const TJxtMsg*>(packet.constData()));
  refresh->SetLoktPacketSize(uint32_t(length) + 100);
  refresh->SetLoktDataSize(uint32_t(length) + 90); // nearly a whole packet: more is pending
  ASSERT_FALSE(refresh->AllDataGot());
  PostMessage(s.client->Window(), kMsgJobDone, 0, reinterpret_cast<intptr_t>(refresh.release()),
              ReleaseLParam<TTarvoJob>);
  // Delivered on the next pass; the timer's tenth tick may not have come yet.
  QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
  ASSERT_TRUE(s.client->RefreshPackets() == nullptr || s.client->RefreshPackets()->Count() <= 1);
  // Another job's completion applies what is buffered first.
  s.client->JobQueue().Push(new TTarvoSelectBoardsJob(QStringLiteral("CETS")));
  ASSERT_TRUE(
      PumpUntil([&] { return s.client->RefreshPackets() && s.client->RefreshPackets()->Empty(); }));
  EXPECT_TRUE(s.failures.empty()) << S(s.failures.front());
}

// A transaction the worker returns unexecuted is completed as cancelled on every system:
// its completion runs and its handler hears of it.
TEST(JxtClient, AReturnedTransactionIsCancelledOnEverySystem) {
  for (const int systemIndex : {0, 1}) {
    SCOPED_TRACE(systemIndex);
    TTestExecutor executor;
    TRvsStore store(QStringLiteral("KQ"));
    TJxtClient client(systemIndex == 0 ? QStringLiteral("KQ") : QStringLiteral("RE"),
                      QStringLiteral("Clearing System"), wgNeutral, nullptr, LibraryFolder());
    executor.clients.push_back(&client);
    client.AttachExecutor(&executor, systemIndex);
    std::vector<QString> handled;
    client.OnJobDone = [&](TJxtClient*, TTarvoJob* job) {
      handled.push_back(job->ErrorClass() + QStringLiteral(" / ") + job->ErrorMsg());
    };
    // The trading engine on the main store, the clearing engine on a store of its own (a
    // connect without parameters sets them and fails).
    TRvsStore clearingStore(QStringLiteral("RE"));
    client.Connect(dllLocal, QString(), {}, systemIndex == 0 ? &store : &clearingStore, &store,
                   false);
    ASSERT_TRUE(PumpUntil([&] { return !handled.empty(); }));
    handled.clear();
    EXPECT_EQ(client.UsesMainStore(), systemIndex == 0);
    TTestMessage order(QStringLiteral("ORDER"));
    PostMessage(client.Window(), kMsgJobRemoved, 0,
                reinterpret_cast<intptr_t>(new TTarvoExecuteJob(&order, "X", nullptr, nullptr, 0)),
                ReleaseLParam<TTarvoJob>);
    ASSERT_TRUE(PumpUntil([&] { return !handled.empty(); }));
    EXPECT_EQ(S(handled.front()),
              "Transaction cancelled / Clearing System is temporarily unavailable");
    ASSERT_EQ(executor.completed.size(), 1u);
    EXPECT_EQ(S(executor.completed.front()), "ORDER:Transaction cancelled");
  }
}

// A load of the clearing engine that comes back unexecuted waits for the next connect.
TEST(JxtClient, AReturnedLoadOfTheClearingEngineWaitsForTheNextConnect) {
  TTestExecutor executor;
  TJxtClient client(QStringLiteral("RE"), QStringLiteral("Clearing System"), wgNeutral, nullptr,
                    LibraryFolder());
  client.AttachExecutor(&executor, 1);
  TTestMessage table(QStringLiteral("POSITIONS"));
  PostMessage(client.Window(), kMsgJobRemoved, 0,
              reinterpret_cast<intptr_t>(new TTarvoLoadTableJob(&table, nullptr, false, tltLoad)),
              ReleaseLParam<TTarvoJob>);
  ASSERT_TRUE(PumpUntil([&] { return client.JobQueue().LocalPendingCount() == 1; }));
  EXPECT_EQ(client.JobQueue().PendingJob(0)->JobType(), tjtLoadTable);
}

// A load that the closed connection refused is told to the window silently: the logout or
// the lost connection that overtook it is told once, by itself. Any other failure is shown.
TEST(JxtClient, ALoadRefusedByTheClosedConnectionIsSilent) {
  TTestExecutor executor;
  TJxtClient client(QStringLiteral("KQ"), QStringLiteral("Trading System"), wgNeutral, nullptr,
                    LibraryFolder());
  client.AttachExecutor(&executor, 0);
  std::vector<bool> silent;
  client.OnJobDone = [&](TJxtClient*, TTarvoJob* job) { silent.push_back(job->Silent()); };
  TTestMessage table(QStringLiteral("AUCTIONS"));
  for (const int32_t code : {int32_t(jxtErrNotConnected), int32_t(jxtErrTsUnavailable)}) {
    auto* load = new TTarvoLoadTableJob(&table, nullptr, false, tltLoad);
    load->Failed(code, QStringLiteral("Not connected"), QString(), QStringLiteral("AddJob"));
    PostMessage(client.Window(), kMsgJobDone, 0, reinterpret_cast<intptr_t>(load),
                ReleaseLParam<TTarvoJob>);
  }
  ASSERT_TRUE(PumpUntil([&] { return silent.size() == 2; }));
  EXPECT_EQ(silent, (std::vector<bool>{true, false}));
}

// A client destroyed while the worker's messages for it are still queued: the worker is
// joined first and what the messages carry is freed undelivered (AddressSanitizer watches).
TEST(JxtClient, ADestroyedClientDropsItsQueuedMessages) {
  TSession s;
  ASSERT_TRUE(s.Connect());
  s.done.clear();
  for (const char* name : {"SECURITIES", "ORDERS", "TRADES", "BOARDS"})
    s.executor.Open(s.client.get(), QString::fromLatin1(name));
  // Give the worker time to post its results, without delivering them.
  QThread::msleep(300);
  PostMessage(s.client->Window(), kMsgJobDone, 0,
              reinterpret_cast<intptr_t>(new TTarvoSimpleJob(tjtGoOffline)),
              ReleaseLParam<TTarvoJob>);
  s.client.reset();
  PumpFor(300);
  EXPECT_TRUE(s.done.empty());
}

// A dialog asked for inside a handler is shown after the handler has returned, one at a
// time; a client destroyed inside the dialog's loop is not touched afterwards.
TEST(JxtClient, DialogsWaitForTheirHandlersAndSurviveTheClientsEnd) {
  TTestExecutor executor;
  auto client = std::make_unique<TJxtClient>(QStringLiteral("KQ"), QStringLiteral("Trading System"),
                                             wgNeutral, nullptr, LibraryFolder());
  client->AttachExecutor(&executor, 0);
  int raised = 0;
  client->OnSessionUIDChange = [&](TJxtClient*) {
    ++raised;
    throw EJxtError(QStringLiteral("Session identifier rejected"), QStringLiteral("Test"));
  };
  struct TNestingDialogs : ITaskDialogService {
    std::function<void()> inside;
    std::vector<QString> asked;
    int depth = 0, maxDepth = 0;
    TTaskDialogAnswer Ask(const TTaskDialogRequest& request) override {
      asked.push_back(request.MainInstruction);
      maxDepth = std::max(maxDepth, ++depth);
      if (inside)
        inside();
      --depth;
      return {mrOk, false};
    }
  };
  auto service = std::make_unique<TNestingDialogs>();
  TNestingDialogs* dialogs = service.get();
  auto previous = SetTaskDialogService(std::move(service));
  dialogs->inside = [&] {
    // A nested loop delivers the client's messages while the dialog is open: a second error
    // comes in, then the client goes.
    if (client)
      client->SetSessionUID(QStringLiteral("second"));
    PumpFor(50);
    client.reset();
    PumpFor(50);
  };
  client->SetSessionUID(QStringLiteral("first"));
  PumpFor(300);
  const auto installed = SetTaskDialogService(std::move(previous));
  EXPECT_EQ(raised, 2);
  // The second error's dialog waited for the first and went with the client.
  EXPECT_EQ(dialogs->maxDepth, 1);
  ASSERT_EQ(dialogs->asked.size(), 1u);
  EXPECT_EQ(S(dialogs->asked.front()), "Session identifier rejected");
}

TEST(JxtClient, RefreshIntervalLimitsAndConnectParameters) {
  struct Case {
    int systemIndex;
    double value, expected;
  };
  const Case cases[] = {{0, 0, 0.2}, {1, 0, 1.0}, {0, 100, 60}, {1, 2.5, 2.5}};
  for (const Case& c : cases) {
    TJxtClient client(QStringLiteral("KQ"), QStringLiteral("Trading System"), wgNeutral, nullptr,
                      LibraryFolder());
    TTestExecutor executor;
    client.AttachExecutor(&executor, c.systemIndex);
    client.SetRefreshInterval(c.value);
    EXPECT_DOUBLE_EQ(client.RefreshInterval(), c.expected) << c.systemIndex << " " << c.value;
  }
  TJxtClient client(QStringLiteral("KQ"), QStringLiteral("Trading System"), wgNeutral, nullptr,
                    LibraryFolder());
  EXPECT_FALSE(client.IsConnectParamsConfigured());
  client.RegisterConnectParam(QStringLiteral("Interface"), QStringLiteral("IFC"), false);
  client.RegisterConnectParam(QStringLiteral("server"), QStringLiteral("S1"), false);
  client.RegisterConnectParam(QStringLiteral("host"), QStringLiteral("127.0.0.1:1"), false);
  client.RegisterConnectParam(QStringLiteral("PrefBroadcast"), QStringLiteral("1"), false);
  EXPECT_TRUE(client.IsConnectParamsConfigured());
  const QStringList prepared = client.PrepareConnectParams(
      dllLocal, {QStringLiteral("SERVER=old"), QStringLiteral("SyncSystemClock=1"),
                 QStringLiteral("USERID=MU0001")});
  EXPECT_EQ(prepared, (QStringList{QStringLiteral("SERVER=S1"), QStringLiteral("USERID=MU0001"),
                                   QStringLiteral("PREFBROADCAST=1")}));
  EXPECT_EQ(client.PrepareConnectParams(dllBridge, {QStringLiteral("SERVER=old")}),
            QStringList{QStringLiteral("SERVER=S1")});
  client.RegisterConnectParam(QStringLiteral("HOST"), QString(), false);
  EXPECT_FALSE(client.IsConnectParamsConfigured());
  EXPECT_THROW(client.MarketType(), EJxtError);
}

namespace {

// A table cache that remembers what it is asked and never has a cached session.
class TNoCache : public IJxtTableCache {
 public:
  int structures = 0, snapshots = 0, tablesSaved = 0, deleted = 0;
  TCachedSession CachedSession(const QStringList& /*connectParams*/,
                               bool /*useCachedData*/) override {
    return {};
  }
  void SaveSnapshot(const QByteArray& /*snapshot*/) override { ++snapshots; }
  void SaveStructure(const QByteArray& /*buffer*/, int /*version*/) override { ++structures; }
  void SaveTables() override { ++tablesSaved; }
  void DeleteSessionFiles() override { ++deleted; }
  bool WorksOffline() const override { return false; }
};

// A connect job as the worker hands it back, with the given structure buffer.
TTarvoConnectJob* ConnectJobWith(const std::string& structure) {
  auto* job = new TTarvoConnectJob({}, 0, {}, dllLocal, 0, true);
  job->SetResult(true, 0, QString(), QString());
  QByteArray reply(4, '\0');
  const uint32_t length = uint32_t(structure.size());
  std::memcpy(reply.data(), &length, 4);
  reply += QByteArray(structure.data(), qsizetype(structure.size()));
  job->SetTarvoData(reinterpret_cast<const TJxtMsg*>(reply.constData()));
  job->fVersion = 2;
  return job;
}

} // namespace

// The structure must fill the reply exactly; a market this build does not support is refused
// with the markets named.
TEST(JxtClient, ConnectCompletionRefusesWhatItCannotUse) {
  ClearConfigurationResources();
  RegisterCoreConfiguration();
  SetSupportedMarkets(MarketBit(mktCurrency));
  TTestExecutor executor;
  TRvsStore store(QStringLiteral("KQ"));
  TJxtClient client(QStringLiteral("KQ"), QStringLiteral("Trading System"), wgNeutral, nullptr,
                    LibraryFolder());
  executor.clients.push_back(&client);
  client.AttachExecutor(&executor, 0);
  std::vector<QString> failures;
  client.OnJobDone = [&](TJxtClient*, TTarvoJob* job) {
    failures.push_back(job->Success()
                           ? QStringLiteral("ok")
                           : job->ErrorClass() + QStringLiteral(" / ") + job->ErrorSource());
  };
  client.Connect(dllLocal, QStringLiteral("test"), {}, &store, &store, false);
  PumpUntil([&] { return !failures.empty(); }, 3000); // the worker refuses: no parameters
  failures.clear();

  const std::string structure = tt_test::StructureWriter(2).Build(tt_test::SampleIface());
  PostMessage(client.Window(), kMsgJobDone, 0,
              reinterpret_cast<intptr_t>(ConnectJobWith(structure + "tail")),
              ReleaseLParam<TTarvoJob>);
  ASSERT_TRUE(PumpUntil([&] { return !failures.empty(); }));
  EXPECT_EQ(S(failures.back()), "JXTStructure parsed incorrectly / ParseStructure");
  EXPECT_EQ(client.Market(), nullptr);
  EXPECT_FALSE(client.ConnectEstablished());

  // The exchange's system is "C" (currency and clearing): accepted by a currency build; a
  // build of the equities market refuses it.
  SetSupportedMarkets(MarketBit(mktEquities));
  TSession s;
  SetSupportedMarkets(MarketBit(mktEquities));
  EXPECT_FALSE(s.Connect());
  ASSERT_FALSE(s.failures.empty());
  EXPECT_EQ(S(s.failures.front()),
            "Supported markets: Equities\r\n\r\nYou're connecting to: Currency. / JobConnected");
  EXPECT_EQ(s.client->Market(), nullptr);
  ClearConfigurationResources();
}

// The clearing engine reconnecting without a session it can restore fails and disconnects;
// every state change is reported, also one equal to the current state.
TEST(JxtClient, TheClearingEngineCannotReconnectWithoutItsSession) {
  tt_test::ExchangeSim sim;
  tt_test::TempFolder logs{"jxt-client"};
  ClearConfigurationResources();
  RegisterCoreConfiguration();
  SetSupportedMarkets(TRvsMarketTypes(MarketBit(mktCurrency) | MarketBit(mktClearing)));
  TTestExecutor executor;
  TRvsStore mainStore(QStringLiteral("KQ"));
  TRvsStore store(QStringLiteral("RE"));
  TJxtClient client(QStringLiteral("RE"), QStringLiteral("Clearing System"), wgNeutral, nullptr,
                    LibraryFolder());
  executor.clients.push_back(&client);
  client.AttachExecutor(&executor, 1);
  auto cache = std::make_unique<TNoCache>();
  TNoCache* saved = cache.get();
  client.SetTableCache(std::move(cache));
  std::vector<QString> results;
  client.OnJobDone = [&](TJxtClient*, TTarvoJob* job) {
    if (job->JobType() == tjtConnect)
      results.push_back(job->Success() ? QStringLiteral("ok") : job->ErrorClass());
  };
  std::vector<TTarvoClientState> states;
  client.OnStateChanged = [&](TJxtClient*, TTarvoClientState state, TTarvoJob*) {
    states.push_back(state);
  };
  const QStringList params = ConnectParams(sim, logs.Path());
  client.Connect(dllLocal, QStringLiteral("test"), params, &store, &mainStore, false);
  ASSERT_TRUE(PumpUntil([&] { return results.size() == 1; }));
  ASSERT_EQ(S(results[0]), "ok");
  EXPECT_EQ(saved->structures, 1);
  EXPECT_EQ(client.ConnectCount(), 1);

  client.Disconnect(false);
  ASSERT_TRUE(PumpUntil([&] { return client.State() == mcsDisconnected; }));
  EXPECT_EQ(saved->tablesSaved, 1); // its own store's tables go to the cache
  client.Connect(dllLocal, QStringLiteral("test"), params, &store, &mainStore, false);
  ASSERT_TRUE(PumpUntil([&] { return results.size() == 2; }));
  EXPECT_EQ(S(results[1]), "Unable to reconnect to clearing system");
  EXPECT_TRUE(client.FatalError());
  ASSERT_TRUE(PumpUntil([&] { return client.State() == mcsDisconnected; }));

  // The same state again is still reported.
  const size_t reported = states.size();
  PostMessage(client.Window(), kMsgClientState, mcsDisconnected, 0);
  ASSERT_TRUE(PumpUntil([&] { return states.size() == reported + 1; }));
  EXPECT_EQ(states.back(), mcsDisconnected);
  ClearConfigurationResources();
}

// The trading and the clearing engine on two exchanges: the master's disconnect waits until
// the clearing engine, told to disconnect, has gone.
TEST(JxtClient, TheMastersDisconnectTakesTheOtherSessionsAlong) {
  tt_test::ExchangeSim trading, clearing;
  tt_test::TempFolder logs{"jxt-client"};
  ClearConfigurationResources();
  RegisterCoreConfiguration();
  SetSupportedMarkets(TRvsMarketTypes(MarketBit(mktCurrency) | MarketBit(mktClearing)));
  TTestExecutor executor;
  TRvsStore mainStore(QStringLiteral("KQ"));
  TRvsStore clearingStore(QStringLiteral("RE"));
  TJxtClient kq(QStringLiteral("KQ"), QStringLiteral("Trading System"), wgNeutral, nullptr,
                LibraryFolder());
  TJxtClient re(QStringLiteral("RE"), QStringLiteral("Clearing System"), wgNeutral, nullptr,
                LibraryFolder());
  executor.clients = {&kq, &re};
  kq.AttachExecutor(&executor, 0);
  re.AttachExecutor(&executor, 1);
  re.SetMasterClient(&kq);
  kq.SetSessionClients([&] { return std::vector<TJxtClient*>{&kq, &re}; });
  std::vector<QString> order;
  auto record = [&](TJxtClient* client, TTarvoClientState state, TTarvoJob*) {
    if (state == mcsDisconnected)
      order.push_back(client->ID());
  };
  kq.OnStateChanged = record;
  re.OnStateChanged = record;
  kq.Connect(dllLocal, QStringLiteral("test"), ConnectParams(trading, logs.Path()), &mainStore,
             &mainStore, false);
  re.Connect(dllLocal, QStringLiteral("test"), ConnectParams(clearing, logs.Path()), &clearingStore,
             &mainStore, false);
  ASSERT_TRUE(PumpUntil([&] { return kq.ConnectEstablished() && re.ConnectEstablished(); }));
  EXPECT_EQ(executor.SessionCodes(), (QStringList{QStringLiteral("KQ"), QStringLiteral("RE")}));
  ASSERT_NE(clearingStore.FindTable(QStringLiteral("ORDERS")), nullptr);
  order.clear();

  kq.Disconnect(false);
  ASSERT_TRUE(
      PumpUntil([&] { return kq.State() == mcsDisconnected && re.State() == mcsDisconnected; }));
  // The clearing engine went first: the master waited for it.
  ASSERT_GE(order.size(), 2u);
  EXPECT_EQ(S(order.front()), "RE");
  EXPECT_FALSE(re.ConnectAttempted());
  ClearConfigurationResources();
}

// A clearing engine whose connect failed asks for a disconnect; nothing of it may be left to
// end the next session once that is up.
TEST(JxtClient, AFailedConnectLeavesNothingForTheNextSession) {
  tt_test::ExchangeSim sim;
  tt_test::TempFolder logs{"jxt-client"};
  ClearConfigurationResources();
  RegisterCoreConfiguration();
  SetSupportedMarkets(TRvsMarketTypes(MarketBit(mktCurrency) | MarketBit(mktClearing)));
  TTestExecutor executor;
  TRvsStore mainStore(QStringLiteral("KQ"));
  TRvsStore store(QStringLiteral("RE"));
  TJxtClient client(QStringLiteral("RE"), QStringLiteral("Clearing System"), wgNeutral, nullptr,
                    LibraryFolder());
  executor.clients.push_back(&client);
  client.AttachExecutor(&executor, 1);
  int connects = 0;
  client.OnJobDone = [&](TJxtClient*, TTarvoJob* job) {
    if (job->JobType() == tjtConnect)
      ++connects;
  };
  client.Connect(dllLocal, QStringLiteral("test"),
                 ConnectParams(sim, logs.Path(), QStringLiteral("MU0001"), QStringLiteral("bad")),
                 &store, &mainStore, false);
  ASSERT_TRUE(PumpUntil([&] { return connects == 1; }));
  EXPECT_FALSE(client.ConnectEstablished());
  client.Connect(dllLocal, QStringLiteral("test"), ConnectParams(sim, logs.Path()), &store,
                 &mainStore, false);
  ASSERT_TRUE(PumpUntil([&] { return connects == 2; }));
  ASSERT_TRUE(client.ConnectEstablished());
  PumpFor(500);
  EXPECT_EQ(client.State(), mcsConnected);
  ClearConfigurationResources();
}

// A transaction the exchange holds for 5.3 s: after a second its caption is the status text,
// after 5 s the client reports a stall, and both end with it.
TEST(JxtClient, ALongJobIsShownAndThenReportedStalled) {
  struct TIndicator : TStatusIndicator {
    std::vector<QString> texts;
    void ShowStatus(const QString& text) override { texts.push_back(text); }
    void Start(const QString& /*text*/, int /*total*/, int /*mode*/) override {}
    void Step() override {}
    void Finish() override {}
  } indicator;
  TSession s({}, &indicator);
  ASSERT_TRUE(s.Connect());
  int problems = 0;
  s.client->OnProblems = [&](TJxtClient*) { ++problems; };
  s.sim.Fault("3 1 delay 5300");
  TTestMessage order(QStringLiteral("ORDER"));
  s.client->JobQueue().Push(new TTarvoExecuteJob(
      &order, OrderParams("USD000UTSTOM", 'S', "000990000", 1), nullptr, nullptr, 0));
  ASSERT_TRUE(PumpUntil(
      [&] { return !indicator.texts.empty() && indicator.texts.back().contains(u"ORDER"); }, 2500));
  EXPECT_FALSE(s.client->Statistics().Stalled());
  ASSERT_TRUE(PumpUntil([&] { return s.client->Statistics().Stalled(); }));
  EXPECT_EQ(problems, 1);
  EXPECT_TRUE(indicator.texts.back().contains(u"ORDER"));
  ASSERT_TRUE(PumpUntil([&] { return !s.client->Statistics().Stalled(); }));
  EXPECT_TRUE(indicator.texts.back().isEmpty());
}

// The clock's report that the computer's clock could not be set is shown with the system's
// error text.
TEST(JxtClient, AFailedTimeSynchronisationIsReported) {
  tt_test::ScriptedTaskDialogs dialogs;
  dialogs.Answer(mrOk, QStringLiteral("Local time synchronization failed"));
  TJxtClient client(QStringLiteral("KQ"), QStringLiteral("Trading System"), wgNeutral, nullptr,
                    LibraryFolder());
  PostMessage(client.Window(), kMsgTimeSyncFailed, 1, 0);
  ASSERT_TRUE(PumpUntil([&] { return dialogs.Pending() == 0; }));
  ASSERT_EQ(dialogs.Questions().size(), 1u);
  EXPECT_EQ(S(dialogs.Questions()[0].Text), std::strerror(1));
}

// The users table's row of the logged-on user names the user and sets the session identifier
// (reported by 2032) when the table carries one.
TEST(JxtClient, TheUsersRowSetsTheNameAndTheSessionIdentifier) {
  ClearConfigurationResources();
  RegisterCoreConfiguration();
  // No worker connection: the system is not known, and the model's market is the equities'.
  SetSupportedMarkets(TRvsMarketTypes(MarketBit(mktEquities)));
  TTestExecutor executor;
  TRvsStore store(QStringLiteral("KQ"));
  TJxtClient client(QStringLiteral("KQ"), QStringLiteral("Trading System"), wgNeutral, nullptr,
                    LibraryFolder());
  executor.clients.push_back(&client);
  client.AttachExecutor(&executor, 0);
  int jobs = 0, uidChanges = 0;
  client.OnJobDone = [&](TJxtClient*, TTarvoJob*) { ++jobs; };
  client.OnSessionUIDChange = [&](TJxtClient*) { ++uidChanges; };
  // A store of its own (the main store needs the securities and boards this model lacks);
  // a connect without parameters sets the stores and fails.
  TRvsStore mainStore(QStringLiteral("MAIN"));
  client.Connect(dllLocal, QString(), {}, &store, &mainStore, false);
  ASSERT_TRUE(PumpUntil([&] { return jobs == 1; }));

  tt_test::StructIface sample;
  tt_test::StructMessage users("USERS", 1);
  users.output = {{"USERID", tt_test::kChar, 12, 0, 1},
                  {"USERNAME", tt_test::kChar, 30},
                  {"SESSIONUID", tt_test::kChar, 8}};
  sample.tables.push_back(users);
  // The worker's report of the logon, then the finished connect with the structure.
  TTarvoConnectJob logon({}, 0, {}, dllLocal, 0, true);
  logon.fUserID = QStringLiteral("MU0001");
  PostMessage(client.Window(), kMsgClientState, mcsConnected, reinterpret_cast<intptr_t>(&logon));
  PostMessage(client.Window(), kMsgJobDone, 0,
              reinterpret_cast<intptr_t>(ConnectJobWith(tt_test::StructureWriter(2).Build(sample))),
              ReleaseLParam<TTarvoJob>);
  ASSERT_TRUE(PumpUntil([&] { return jobs == 2 && client.Market() != nullptr; }));
  ASSERT_NE(store.FindTable(QStringLiteral("USERS")), nullptr);

  // The table's load: the user's row and another.
  auto row = [](const std::string& texts) {
    std::string r(1, '\0');
    const int32_t length = int32_t(texts.size());
    r.append(reinterpret_cast<const char*>(&length), 4);
    return r + texts;
  };
  std::string block(8, '\0');
  const int32_t count = 2;
  std::memcpy(&block[4], &count, 4);
  block += row("MU0002      " + std::string("Other user") + std::string(20, ' ') + "S0000002");
  block += row("MU0001      " + std::string("Demo trader") + std::string(19, ' ') + "S0000001");
  QByteArray reply(4, '\0');
  const uint32_t length = uint32_t(block.size());
  std::memcpy(reply.data(), &length, 4);
  reply += QByteArray(block.data(), qsizetype(block.size()));
  auto* load = new TTarvoLoadTableJob(client.Market()->Tables.FindMessage(QStringLiteral("USERS")),
                                      nullptr, true, tltLoad);
  load->SetResult(true, 3, QString(), QString());
  load->SetTarvoData(reinterpret_cast<const TJxtMsg*>(reply.constData()));
  PostMessage(client.Window(), kMsgJobDone, 0, reinterpret_cast<intptr_t>(load),
              ReleaseLParam<TTarvoJob>);
  ASSERT_TRUE(PumpUntil([&] { return uidChanges == 1; }));
  EXPECT_EQ(S(client.SessionUID()), "S0000001");
  EXPECT_EQ(S(client.UserName()), "Demo trader");
  ClearConfigurationResources();
}

// A completion that fails is shown, and the transaction's handler still hears of its job.
TEST(JxtClient, AFailedCompletionStillReachesTheHandler) {
  struct TFailingExecutor : TTestExecutor {
    void CompleteTransaction(TJxtClient* /*client*/, TTarvoExecuteJob* /*job*/) override {
      throw EJxtError(QStringLiteral("Transaction log is full"), QStringLiteral("Test"));
    }
  } executor;
  TJxtClient client(QStringLiteral("KQ"), QStringLiteral("Trading System"), wgNeutral, nullptr,
                    LibraryFolder());
  client.AttachExecutor(&executor, 0);
  std::vector<QString> heard;
  client.OnJobDone = [&](TJxtClient*, TTarvoJob* job) { heard.push_back(job->ErrorClass()); };
  TTestMessage order(QStringLiteral("ORDER"));
  auto* job = new TTarvoExecuteJob(&order, "X", nullptr, nullptr, 0);
  job->SetResult(true, 0, QStringLiteral("Done"), QString());
  PostMessage(client.Window(), kMsgJobDone, 0, reinterpret_cast<intptr_t>(job),
              ReleaseLParam<TTarvoJob>);
  ASSERT_TRUE(PumpUntil([&] { return !heard.empty(); }));
  EXPECT_EQ(S(heard.front()), "Transaction log is full");
  EXPECT_TRUE(client.FatalError());
}
