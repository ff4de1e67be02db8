// The follow-up of a refresh whose reply did not bring all the data: the tables of that reply
// are asked for again at once, not only when their refresh interval has passed again, so a
// busy market's changes reach the store without waiting a whole interval per page; tables
// outside the reply keep their interval. Against the local exchange's currency market through
// the real client library.

#include "Core/Session/zoUlso.h"

#include "Base/zoAccessManager.h"
#include "Core/Session/zoOpenedTables.h"
#include "Core/Session/zoTarvoCatalogue.h"
#include "libraries/Rvs/Source/Data/RvsStore.h"
#include "tests/support/JxtWorkerFixture.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace core_test;

namespace {

const auto* const kQt = ::testing::AddGlobalTestEnvironment(new TQtEnvironment);

} // namespace

TEST(JxtExecutor, AnIncompleteRefreshIsFollowedUpAtOnce) {
  tt_test::ExchangeSim sim{tt_test::FxMarketOptions()};
  tt_test::TempFolder logs{"executor-follow-up"};
  TRvsStore store{QStringLiteral("KQ")};
  ClearConfigurationResources();
  RegisterCoreConfiguration();
  SetSupportedMarkets(TRvsMarketTypes(MarketBit(mktCurrency) | MarketBit(mktClearing)));
  auto manager = std::make_unique<TUlsoManager>(
      std::make_unique<TJxtClient>(QStringLiteral("KQ"), QStringLiteral("Trading System"),
                                   wgNeutral, nullptr, LibraryFolder()),
      &store, LibraryFolder());
  manager->SetClearingEnabled(false);
  TJxtClient* client = manager->Principal();
  manager->Connect(dllLocal, QStringLiteral("Main"), ConnectParams(sim, logs.Path()), &store,
                   false);
  ASSERT_TRUE(PumpUntil([&] { return client->ConnectEstablished() || client->FatalError(); }) &&
              client->ConnectEstablished())
      << client->ErrorMessage().toStdString();
  // Regular refreshes every 10 s: within the test only follow-ups refresh.
  client->SetRefreshInterval(10.0);
  TJxtExecutor& executor = manager->Executor();
  const int64_t ordersRef = executor.LoadTable(QStringLiteral("ORDERS"), nullptr, false,
                                               TTarvoJobDoneEvent(), tltLoad, 0);
  const int64_t securitiesRef = executor.LoadTable(QStringLiteral("SECURITIES"), nullptr, false,
                                                   TTarvoJobDoneEvent(), tltLoad, 0);
  TOpenedTable* orders = nullptr;
  TOpenedTable* securities = nullptr;
  ASSERT_TRUE(PumpUntil([&] {
    orders = executor.OpenedTable(ordersRef);
    securities = executor.OpenedTable(securitiesRef);
    return orders && securities && orders->Status == tosOpened && securities->Status == tosOpened &&
           !orders->LoadingInProgress && !securities->LoadingInProgress;
  }));
  ASSERT_EQ(orders->RefreshInterval, 10000u);
  // SECURITIES was refreshed a second ago. ORDERS was asked for by a refresh sent almost an
  // interval ago, whose reply, of a page's size, comes back only now.
  const uint32_t aSecondAgo = JxtTickCount() - 1000;
  const uint32_t sentAt = JxtTickCount() - 9000;
  orders->LastRefresh = sentAt;
  securities->LastRefresh = aSecondAgo;
  const uint32_t lastRegular = executor.Session(client->SystemIndex()).LastRefreshTime;
  TTarvoRefreshJob job(client->SystemIndex(), client->Thread()->LastOpenTableJob(), 1);
  job.SetRefreshTime(sentAt);
  job.AddTable(orders->ID, orders->ID);
  QByteArray reply(4 + 16000, '\0');
  const uint32_t length = 16000;
  std::memcpy(reply.data(), &length, sizeof length);
  job.SetTarvoData(reinterpret_cast<const TJxtMsg*>(reply.constData()));
  ASSERT_FALSE(job.AllDataGot());
  EXPECT_FALSE(executor.HandleRefreshJobDone(client, &job));
  // The follow-up went out for ORDERS, not for SECURITIES. It belongs to the refresh that
  // asked for it and stamps that refresh's time: the table and the session keep the times
  // the regular refreshes go by, so that the next regular refresh is not put off by a whole
  // interval after every follow-up (the session's stamp is from a refresh sent later still).
  EXPECT_TRUE(orders->LoadingInProgress);
  EXPECT_EQ(orders->LastRefresh, sentAt);
  EXPECT_EQ(securities->LastRefresh, aSecondAgo);
  EXPECT_EQ(executor.Session(client->SystemIndex()).LastRefreshTime, lastRegular);
  // The exchange has nothing more: the follow-up's reply ends the loading.
  EXPECT_TRUE(PumpUntil([&] { return !orders->LoadingInProgress; }));

  manager->Disconnect();
  PumpUntil([&] { return client->State() == mcsDisconnected; });
  manager.reset();
  ClearConfigurationResources();
}
