// The lot-size history over real engine tables, a recording facade and a value computation.

#include "Core/Session/zoLotSizeHist.h"

#include "Core/Connection/zoJxtConsts.h"
#include "Core/Connection/zoTarvoIntf.h"
#include "Core/Connection/zoTarvoJobs.h"
#include "libraries/Rvs/Source/Data/RvsColumns.h"
#include "libraries/Rvs/Source/Data/RvsParams.h"
#include "libraries/Rvs/Source/Data/RvsRecords.h"
#include "libraries/Rvs/Source/Data/RvsStore.h"
#include "libraries/Rvs/Source/Data/RvsTables.h"
#include "libraries/Rvs/Source/Data/RvsViews.h"
#include "tests/support/FakeUlsoPort.h"
#include "tests/support/ScriptedTaskDialogs.h"

#include <gtest/gtest.h>

namespace {

QString S(const char* text) {
  return QString::fromUtf8(text);
}

using FakeUlso = tt_test::TFakeUlsoPort;

// Value = lots x price x 1000, and the arguments it was asked with.
class FakeMarket : public ITarvoIface {
 public:
  TRvsStore* Store() const override { return nullptr; }
  TRvsRecord* FindSecurity(const QString&, const QString&) const override { return nullptr; }
  TRvsRecord* FindSecurity(const TRvsParams*) const override { return nullptr; }
  uint32_t GetBoardOrderMethods(const QString&, int) const override { return 0; }
  TFixed QuantityToValue(TRvsRecord*, int64_t quantity, const TFixed& price,
                         const QString& settleCode, TValueCalculationRule,
                         TDateTime) const override {
    Quantity = quantity;
    Price = price;
    SettleCode = settleCode;
    return TFixed(quantity) * price * TFixed(1000);
  }
  TRvsTable* FindTable(const QString&) const override { return nullptr; }
  mutable int64_t Quantity = 0;
  mutable TFixed Price;
  mutable QString SettleCode;
};

struct Store {
  TRvsStore store{QStringLiteral("KQ")};
  TRvsTable* securities;
  TRvsTable* history;

  explicit Store(bool withHistory = true, bool withChangeDate = true) {
    RegisterFixedVariantType();
    securities = store.Tables()->Add(QStringLiteral("SECURITIES"));
    securities->Columns()->Add(S("SECBOARD"), dtChars)->SetLength(4);
    securities->Columns()->Add(S("SECCODE"), dtChars)->SetLength(12);
    securities->Columns()->Add(S("LOTSIZE"), dtInteger);
    securities->Columns()->Add(S("PREVLOTSIZE"), dtInteger);
    if (withChangeDate)
      securities->Columns()->Add(S("LOTSIZECHANGEDATE"), dtDate);
    securities->Columns()->Add(S("INSTRTYPE"), dtChars)->SetLength(1);
    securities->Columns()->Add(S("BASEPRICE"), dtFixed);
    securities->SetPrimaryKey(S("SECBOARD,SECCODE"));
    history = nullptr;
    if (!withHistory)
      return;
    history = store.Tables()->Add(QStringLiteral("SYS_LOTSIZEHIST"));
    history->Columns()->Add(S("SECBOARD"), dtChars)->SetLength(4);
    history->Columns()->Add(S("SECCODE"), dtChars)->SetLength(12);
    history->Columns()->Add(S("PREVLOTSIZE"), dtInteger);
    history->Columns()->Add(S("CHANGEDATE"), dtDate);
  }
};

TDateTime Day(int year, int month, int day) {
  return EncodeDate(year, month, day);
}

void Fill(TRvsParams& params, std::initializer_list<std::pair<const char*, const char*>> values) {
  for (const auto& [name, value] : values)
    params.Add(S(name), Variant(S(value)));
}

} // namespace

TEST(LotSizeHistory, TheStartIsTheWeekdayBefore) {
  EXPECT_EQ(TLotSizeHistory::StartDate(Day(2027, 1, 6)), Day(2027, 1, 5)); // Wednesday
  EXPECT_EQ(TLotSizeHistory::StartDate(Day(2027, 1, 4)), Day(2027, 1, 1)); // Monday: Friday
  EXPECT_EQ(TLotSizeHistory::StartDate(Day(2027, 1, 3)), Day(2027, 1, 1)); // Sunday
  EXPECT_EQ(TLotSizeHistory::StartDate(TDateTime()), TDateTime());
}

// The newest of the security's own change date and its history rows decides; on or after
// the weekday before the exchange's date it is recent.
TEST(LotSizeHistory, ARecentChangeIsFoundInTheSecurityOrItsHistory) {
  Store s;
  FakeUlso ulso;
  FakeMarket market;
  ulso.TradeDate = Day(2027, 1, 4); // Monday: changes from Friday on count
  s.securities->Insert({S("CETS"), S("OWN"), 1000, 100, Day(2027, 1, 1), S("C"), Variant()});
  s.securities->Insert({S("CETS"), S("OLD"), 1000, 100, Day(2026, 12, 31), S("C"), Variant()});
  s.securities->Insert({S("CETS"), S("HIST"), 1000, Variant(), Variant(), S("C"), Variant()});
  s.securities->Insert({S("CETS"), S("NONE"), 1000, Variant(), Variant(), S("C"), Variant()});
  s.history->Insert({S("CETS"), S("HIST"), 10, Day(2026, 11, 2)});
  s.history->Insert({S("CETS"), S("HIST"), 500, Day(2027, 1, 4)});
  s.history->Insert({S("CETS"), S("OLD"), 1, Day(2026, 1, 5)});
  ulso.LoadReference = 42;
  TLotSizeHistory history;
  history.Initialize(&ulso, &market, &s.store);
  ASSERT_TRUE(history.Active());
  EXPECT_EQ(ulso.Loaded, QStringList{S("SYS_LOTSIZEHIST")});
  EXPECT_EQ(s.history->DefaultView()->Info(), 42);

  struct Case {
    const char* code;
    bool recent;
    int previous;
  };
  const Case cases[] = {{"OWN", true, 100},
                        {"OLD", false, 0},
                        {"HIST", true, 500},
                        {"NONE", false, 0},
                        {"MISSING", false, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    TLotSizeHistory::TChange change;
    ASSERT_EQ(history.RecentChange(S("CETS"), S(c.code), change), c.recent);
    if (c.recent) {
      EXPECT_EQ(change.PrevLotSize.AsInt64(), c.previous);
      EXPECT_EQ(change.LotSize, TFixed(1000));
    }
  }
  // Before the exchange has told its date nothing is recent.
  ulso.TradeDate = TDateTime();
  TLotSizeHistory::TChange change;
  EXPECT_FALSE(history.RecentChange(S("CETS"), S("OWN"), change));
}

// Without the history table or the securities' change columns the warning stays off.
TEST(LotSizeHistory, WithoutItsTablesTheWarningIsOff) {
  FakeUlso ulso;
  for (const bool table : {false, true}) {
    Store s(table, !table);
    TLotSizeHistory history;
    history.Initialize(&ulso, nullptr, &s.store);
    EXPECT_FALSE(history.Active());
  }
  EXPECT_TRUE(ulso.Loaded.isEmpty());
  TLotSizeHistory history;
  history.Initialize(&ulso, nullptr, nullptr);
  EXPECT_FALSE(history.Active());
}

// The question before an order: Yes enters it, No stops it; the text gives the change, the
// order's value and its number of securities; an instrument of type W adds the base price.
TEST(LotSizeHistory, TheWarningIsAcceptedOrRefused) {
  Store s;
  FakeUlso ulso;
  FakeMarket market;
  ulso.TradeDate = Day(2027, 1, 5);
  s.securities->Insert(
      {S("CETS"), S("USD000UTSTOM"), 1000, 100, Day(2027, 1, 4), S("C"), Variant()});
  s.securities->Insert(
      {S("CETS"), S("SWAP"), 1000, 100, Day(2027, 1, 5), S("W"), VarFixedCreate(TFixed(925, 1))});
  s.securities->Insert({S("CETS"), S("QUIET"), 1000, Variant(), Variant(), S("C"), Variant()});
  TLotSizeHistory history;
  history.Initialize(&ulso, &market, &s.store);

  tt_test::ScriptedTaskDialogs dialogs;
  TRvsParams order;
  Fill(order, {{"SECBOARD", "CETS"},
               {"SECCODE", "USD000UTSTOM"},
               {"PRICE", "92.5"},
               {"QUANTITY", "3"},
               {"HIDDEN", "2"},
               {"SETTLECODE", "T1"}});
  dialogs.Answer(mrYes, S("Enter the order by security whose lot size has been changed?"));
  EXPECT_TRUE(history.CheckOrder(nullptr, order));
  dialogs.Answer(mrNo);
  EXPECT_FALSE(history.CheckOrder(nullptr, order));
  ASSERT_EQ(dialogs.Questions().size(), 2u);
  const QString text = dialogs.Questions()[0].Text;
  EXPECT_TRUE(text.contains(u"from 100 to 1000")) << text.toStdString();
  EXPECT_TRUE(text.contains(u"currency of settlements: 462500")) << text.toStdString();
  EXPECT_TRUE(text.contains(u"Number of securities in the order: 5000")) << text.toStdString();
  EXPECT_EQ(market.Quantity, 5);
  EXPECT_EQ(market.SettleCode, u"T1");

  // Type W: the price is the difference to the base price, the order's or the security's.
  TRvsParams swap;
  Fill(swap, {{"SECBOARD", "CETS"}, {"SECCODE", "SWAP"}, {"PRICE", "0.5"}, {"QUANTITY", "1"}});
  dialogs.Answer(mrYes);
  EXPECT_TRUE(history.CheckOrder(nullptr, swap));
  EXPECT_EQ(market.Price, TFixed(930, 1));
  swap.Add(S("BASEPRICE"), Variant(S("90")));
  dialogs.Answer(mrYes);
  EXPECT_TRUE(history.CheckOrder(nullptr, swap));
  EXPECT_EQ(market.Price, TFixed(905, 1));

  // Without a price or a quantity the value is not available.
  TRvsParams bare;
  Fill(bare, {{"SECBOARD", "CETS"}, {"SECCODE", "USD000UTSTOM"}});
  dialogs.Answer(mrYes);
  EXPECT_TRUE(history.CheckOrder(nullptr, bare));
  EXPECT_TRUE(dialogs.Questions().back().Text.contains(u"settlements: n/a"));
  EXPECT_TRUE(dialogs.Questions().back().Text.contains(u"in the order: n/a"));

  // A security without a recent change asks nothing.
  TRvsParams quiet;
  Fill(quiet, {{"SECBOARD", "CETS"}, {"SECCODE", "QUIET"}, {"QUANTITY", "1"}});
  const size_t asked = dialogs.Questions().size();
  EXPECT_TRUE(history.CheckOrder(nullptr, quiet));
  EXPECT_EQ(dialogs.Questions().size(), asked);
  EXPECT_EQ(dialogs.Pending(), 0u);

  // The store goes: nothing is warned about any longer.
  history.Reset();
  EXPECT_TRUE(history.CheckOrder(nullptr, order));
  EXPECT_EQ(dialogs.Questions().size(), asked);
}
