// The edition's storage in the terminal logged on to the local exchange with a central-bank
// auction board: the helpers are bound to the session's store, the deals of the auction are
// stamped with its number and its levels fill CBAUCTORDERS.

#include "tests/Currency/Demo/DemoRun.h"
#include "tests/support/ScriptedTaskDialogs.h"

#include "Currency/fqAuctionCB.h"
#include "Currency/fqRvsHelpers.h"
#include "libraries/Rvs/Source/Data/RvsRecordList.h"
#include "libraries/Rvs/Source/Data/RvsStore.h"
#include "libraries/Rvs/Source/Data/RvsTables.h"
#include "libraries/Rvs/Source/Evaluator/Fixed.h"

#include <gtest/gtest.h>

#include <map>

using namespace tt_test;

namespace {

constexpr int kLogonMs = 60000;

// CBAUCTORDERS of auction 7 as "LEVEL COUNT RUNNINGCOUNT PRICE QUANTITY RUNNINGQUANTITY
// WAPRICE" lines, by level.
QStringList Levels(TRvsTable* table) {
  std::map<int, QString> byLevel;
  for (int i = 0; i < table->Records()->Count(); ++i) {
    TRvsRecord* row = table->Records()->Records(i);
    if (row->GetDataN(QStringLiteral("AUCTNO")).AsInteger() != 7)
      continue;
    QStringList cells;
    for (const char* name : {"LEVEL", "COUNT", "RUNNINGCOUNT", "QUANTITY", "RUNNINGQUANTITY"})
      cells << row->Format(QString::fromLatin1(name));
    for (const char* name : {"PRICE", "WAPRICE"})
      cells << FixedToStr(VarToFixed(row->GetDataN(QString::fromLatin1(name))));
    byLevel[row->GetDataN(QStringLiteral("LEVEL")).AsInteger()] = cells.join(u' ');
  }
  QStringList lines;
  for (const auto& [level, line] : byLevel)
    lines << line;
  return lines;
}

} // namespace

TEST(CbAuctionsLogon, TheAuctionsDealsFillItsLevelsInTheSessionsStore) {
  TDemoRun run({"market-add " + ExchangeSim::DataDir() + "/acbt.market"});
  ScriptedTaskDialogs dialogs;
  dialogs.Answer(mrCancel, QStringLiteral("logged on"));
  TCurrencyShell& shell = run.Start();
  ASSERT_TRUE(core_test::PumpUntil([&] { return run.Online(); }, kLogonMs));
  TfmMain& core = shell.Core();
  TGVStorage* storage = core.Storage();
  ASSERT_NE(storage, nullptr);
  EXPECT_EQ(TGVStorage::Instance(), storage);
  TRvsStore* store = core.MainStore();
  TRvsTable* levels = store->FindTable(QStringLiteral("CBAUCTORDERS"));
  TRvsTable* negdeals = store->FindTable(QStringLiteral("NEGDEALS"));
  ASSERT_NE(levels, nullptr);
  ASSERT_NE(negdeals, nullptr);
  ASSERT_NE(storage->CbAuctOrders(), nullptr);
  EXPECT_EQ(storage->CbAuctOrders()->Table(), levels);
  ASSERT_NE(storage->Negdeals(), nullptr);
  EXPECT_EQ(storage->Negdeals()->Table(), negdeals);
  ASSERT_NE(storage->AuctStats(), nullptr);
  EXPECT_TRUE(storage->AuctStats()->HasNoCcpCbAuctions());
  ASSERT_NE(storage->Firms(), nullptr) << "FIRMS with every column the helper binds";

  // The deals may come before their auction: the next tick stamps them.
  core.Ulso()->LoadTableAndRefresh(QStringLiteral("NEGDEALS"), nullptr, false, nullptr);
  core.Ulso()->LoadTableAndRefresh(QStringLiteral("AUCTSTATS"), nullptr, false, nullptr);
  ASSERT_TRUE(core_test::PumpUntil([&] { return Levels(levels).size() == 2; }, kLogonMs))
      << Levels(levels).join(u'|').toStdString();
  EXPECT_EQ(Levels(levels),
            (QStringList{"1 2 2 15 15 101.5000 101.50000", "2 1 3 7 22 101.0000 101.34091"}));
  int stamped = 0;
  for (int i = 0; i < negdeals->Records()->Count(); ++i) {
    TRvsRecord* deal = negdeals->Records()->Records(i);
    if (deal->Format(QStringLiteral("SECBOARD")) == u"ACBT") {
      EXPECT_EQ(deal->GetDataN(QStringLiteral("AUCTNO")).AsInteger(), 7);
      ++stamped;
    }
  }
  EXPECT_EQ(stamped, 4) << "the withdrawn deal too, without a level of its own";
  EXPECT_EQ(storage->CbAuctions()->FindByNo(7)->DealCount(), 3);
}
