// The value sets dialog over the session facade and the local exchange's currency market: the
// boards come from the exchange, every set's tables are requested through the facade, OK waits
// for them, and the page redraws when the current set's table arrives. Sets whose tables the
// market lacks, or a session not connected yet, leave nothing to wait for.
#include "Base/zoAccessManager.h"
#include "Core/Session/zoTarvoCatalogue.h"
#include "Core/Session/zoUlso.h"
#include "Core/ValueSets/zoValueSetsForm.h"
#include "libraries/Rvs/Source/Data/RvsRecordList.h"
#include "libraries/Rvs/Source/Data/RvsRecords.h"
#include "libraries/Rvs/Source/Data/RvsStore.h"
#include "libraries/Rvs/Source/Data/RvsTables.h"
#include "tests/support/JxtWorkerFixture.h"

#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <gtest/gtest.h>

using namespace core_test;

namespace {

QString S(const char* text) {
  return QString::fromLatin1(text);
}

// The facade over the trading engine of the currency market, the clearing engine left out.
struct TSession {
  tt_test::ExchangeSim sim{tt_test::FxMarketOptions()};
  tt_test::TempFolder logs{"valuesets"};
  TRvsStore store{QStringLiteral("KQ")};
  std::unique_ptr<TUlsoManager> manager;
  TValueSets sets;

  TSession() {
    ClearConfigurationResources();
    RegisterCoreConfiguration();
    SetSupportedMarkets(TRvsMarketTypes(MarketBit(mktCurrency) | MarketBit(mktClearing)));
    manager = std::make_unique<TUlsoManager>(
        std::make_unique<TJxtClient>(QStringLiteral("KQ"), QStringLiteral("Trading System"),
                                     wgNeutral, nullptr, LibraryFolder()),
        &store, LibraryFolder());
    manager->SetClearingEnabled(false);
    RegisterDefaultValueSets(sets, QStringLiteral("SECURITIES"));
  }
  ~TSession() {
    manager.reset();
    ClearConfigurationResources();
  }

  bool Connect() {
    manager->Connect(dllLocal, QStringLiteral("Main"), ConnectParams(sim, logs.Path()), &store,
                     false);
    return PumpUntil([&] {
             return manager->Principal()->ConnectEstablished() ||
                    manager->Principal()->FatalError();
           }) &&
           manager->Principal()->ConnectEstablished();
  }
  int Rows(const char* table) {
    TRvsTable* found = manager->FindRvsTable(S(table));
    return found ? found->Records()->Count() : -1;
  }
};

} // namespace

TEST(ValueSetsSession, OkWaitsForTheSetsTablesOfTheExchange) {
  TSession s;
  ASSERT_TRUE(s.Connect());
  s.manager->LoadTable(S("BOARDS"), nullptr, false, TTarvoJobDoneEvent(), tltLoad, 0);
  ASSERT_TRUE(PumpUntil([&] { return s.Rows("BOARDS") > 0; }));
  s.sets.GetSet(vstSecs)->NeedList(S("CETS"))->Include(S("USD000UTSTOM"));
  ASSERT_EQ(s.Rows("SECURITIES"), 0);

  TdlgValueSets dialog(s.sets, &s.store, S("Secs"), S("CETS"), {s.manager.get(), false});
  // The loads end on the GUI thread, so none has ended before the events are delivered.
  ASSERT_GT(dialog.Model().PendingLoads(), 0);
  EXPECT_EQ(dialog.BoardList()->count(), s.Rows("BOARDS"));
  EXPECT_EQ(dialog.Model().SelectedBoards(), QStringList{S("CETS")});
  EXPECT_EQ(dialog.Selected()->rowCount(), 0); // the securities are not here yet
  dialog.show();
  QTest::mouseClick(dialog.Ok(), Qt::LeftButton);
  EXPECT_TRUE(dialog.isVisible());
  ASSERT_TRUE(PumpUntil([&] { return dialog.Model().PendingLoads() == 0; }));
  EXPECT_GT(s.Rows("SECURITIES"), 0);
  // The page was drawn again when the securities arrived.
  EXPECT_EQ(dialog.Selected()->rowCount(), 1);
  QTest::mouseClick(dialog.Ok(), Qt::LeftButton);
  EXPECT_FALSE(dialog.isVisible());
  EXPECT_EQ(dialog.result(), int(mrOk));
}

TEST(ValueSetsSession, ASessionNotConnectedLeavesNothingToWaitFor) {
  TSession s;
  TdlgValueSets dialog(s.sets, &s.store, QString(), QString(), {s.manager.get(), false});
  EXPECT_EQ(dialog.Model().PendingLoads(), 0);
  dialog.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
  QTest::mouseClick(dialog.Ok(), Qt::LeftButton);
  EXPECT_FALSE(dialog.isVisible());
}
