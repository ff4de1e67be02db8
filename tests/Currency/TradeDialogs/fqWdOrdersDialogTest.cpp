// The withdraw-orders dialog over real store tables and the fake facade: what it gathers
// (as a table of cases), when OK is allowed, the tabs of a swap security, the firm frame of an
// administrator, the frames of a market with and without client codes, and the transaction
// with its confirmation.

#include "Currency/fqWdOrdersDialog.h"

#include "Currency/fqTransElemSecFrame.h"
#include "Repository/TransElem/zoTransElemFirmFrame.h"
#include "Repository/TransElem/zoTransElemTrdAccFrame.h"
#include "Repository/TransElem/zoTransLookupCombo.h"
#include "libraries/Rvs/Source/Data/RvsParams.h"
#include "libraries/Rvs/Source/Evaluator/Fixed.h"
#include "libraries/TarvoControls/Source/TarvoTabControlModel.h"
#include "tests/Currency/TradeDialogs/TradeDialogFixture.h"
#include "tests/support/FakeElemPort.h"
#include "tests/support/FakeUiServices.h"
#include "tests/support/FixtureTables.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>

using namespace tt_test;

namespace {

QString S(const char* text) {
  return QString::fromUtf8(text);
}

// The facade's transactions: ORDER and WD_ORDERS with or without CLIENTCODE.
class TWdPort : public TFakeElemPort {
 public:
  QStringList TransactionFields(const QString& name) const override {
    QStringList fields{S("BUYSELL"),  S("SECBOARD"), S("SECCODE"), S("ACCOUNT"),
                       S("TRADERID"), S("FIRMID"),   S("PRICE"),   S("CONDITION")};
    if ((name == u"ORDER" && OrderClientCode) || (name == u"WD_ORDERS" && WdClientCode))
      fields << S("CLIENTCODE");
    return fields;
  }
  bool OrderClientCode = true;
  bool WdClientCode = true;
};

// The dialog of a user who is an administrator or not.
using TdlgWdOrdersTest = TTestDialog<TdlgTransWdOrders>;
using TWdOrdersTestMeta = TTestDialogMeta<TTransWdOrdersMeta, TdlgWdOrdersTest>;

struct WdOrdersFixture : TradeDialogFixture<TWdPort> {
  WdOrdersFixture() {
    port.OrderMethods = {{S("CETS"), 1u}, {S("OTCT"), 1u}};
    boards.Row({"CETS", "Main"}).Row({"OTCT", "Over the counter"});
    secs.Chars("SECBOARD", 4)
        .Chars("SECCODE", 12)
        .Chars("SHORTNAME", 20)
        .Column("SYS_INVALUESET", dtBoolean)
        .Column("SETTLEDATE", dtDouble)
        .Chars("FACEUNIT", 4)
        .Chars("CURRENCYID", 4)
        .Chars("PAIR_CODE", 9)
        .Chars("PAIR_SUFFIX", 4)
        .Chars("INSTRTYPE", 1)
        .Column("DECIMALS", dtInteger)
        .Column("MINSTEP", dtDouble)
        .Key("SECBOARD,SECCODE");
    Sec("CETS", "USD000UTSTOM", "USD/RUB", "TOM", "C");
    Sec("CETS", "USD000TODTOM", "USD/RUB", "TDTM", "W");
    Sec("OTCT", "USD000UTSTOM", "USD/RUB", "TOM", "C");
    firms.Row({"MB0002", "Second Bank", int32_t(1)});
    DemoTrader();
  }
  void Sec(const char* board, const char* code, const char* pair, const char* suffix,
           const char* type) {
    secs.Row({board, code, code, true, 2.0, "USD", "RUB", pair, suffix, type, int32_t(4), 0.0025});
  }
  std::unique_ptr<TdlgTransWdOrders> Open(const std::map<QString, QString>& shown = {}) {
    return OpenDialog<TdlgTransWdOrders>(meta, shown);
  }

  TWdOrdersTestMeta meta;
};

TEST_F(WdOrdersFixture, TheGatherRules) {
  struct Case {
    const char* name;
    std::map<QString, QString> shown;
    bool admin;
    std::optional<QString> buySell, board, security, firm;
  };
  const std::optional<QString> absent;
  const Case cases[] = {
      {"nothing shown: both sides, every security", {}, false, S(" "), absent, absent, absent},
      {"a side other than B or S: both sides",
       {{S("BUYSELL"), S("X")}},
       false,
       S(" "),
       absent,
       absent,
       absent},
      {"a sell side by security",
       {{S("BUYSELL"), S("S")}, {S("SECBOARD"), S("CETS")}, {S("SECCODE"), S("USD000UTSTOM")}},
       false,
       S("S"),
       S("CETS"),
       S("USD000UTSTOM"),
       absent},
      {"an administrator's firm goes",
       {{S("BUYSELL"), S("B")}, {S("FIRMID"), S("MB0002")}},
       true,
       S("B"),
       absent,
       absent,
       S("MB0002")},
      {"a trader's firm never goes",
       {{S("BUYSELL"), S("B")}, {S("FIRMID"), S("MB0002")}},
       false,
       S("B"),
       absent,
       absent,
       absent},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TdlgWdOrdersTest::Admin = c.admin;
    auto dialog = Open(c.shown);
    EXPECT_EQ(dialog->frmFirm()->FrameEnabled(), c.admin);
    EXPECT_EQ(dialog->WdBuySell()->Checked(), c.buySell == S(" "));
    EXPECT_EQ(dialog->BuySell()->Tabs().TabEnabled(1), c.buySell != S(" "));
    TRvsParams gathered;
    dialog->GatherParams(&gathered);
    EXPECT_EQ(Gathered(gathered, "BUYSELL"), c.buySell);
    EXPECT_EQ(Gathered(gathered, "SECBOARD"), c.board);
    EXPECT_EQ(Gathered(gathered, "SECCODE"), c.security);
    EXPECT_EQ(Gathered(gathered, "FIRMID"), c.firm);
    // No account chosen, no client code, never a reference.
    EXPECT_EQ(Gathered(gathered, "ACCOUNT"), absent);
    EXPECT_EQ(Gathered(gathered, "CLIENTCODE"), absent);
    EXPECT_EQ(Gathered(gathered, "BROKERREF"), absent);
  }
}

TEST_F(WdOrdersFixture, OkWaitsForBoardAndSecurityBothOrNeither) {
  auto dialog = Open({{S("BUYSELL"), S("B")}});
  TfrmTransElemSecC* sec = dialog->frmSec();
  EXPECT_TRUE(dialog->InputAccepted());
  // The over-the-counter board is not offered.
  EXPECT_EQ(sec->lcBoard()->RowCount(), 1);
  sec->lcBoard()->SetKeyValue(Variant(S("CETS")));
  EXPECT_FALSE(dialog->InputAccepted());
  sec->lcSec()->SetKeyValue(Variant(S("USD000UTSTOM")));
  EXPECT_TRUE(dialog->InputAccepted());
  sec->lcBoard()->ClearRow();
  EXPECT_FALSE(dialog->InputAccepted());
}

TEST_F(WdOrdersFixture, ASwapSecurityRelabelsTheTabsAndAnOrdinaryOneRestoresThem) {
  auto dialog = Open({{S("BUYSELL"), S("B")}, {S("SECBOARD"), S("CETS")}});
  const TTabControlModel& tabs = dialog->BuySell()->Tabs();
  const QStringList saved{tabs.TabText(0), tabs.TabText(1)};
  EXPECT_EQ(dialog->SaveBuySellList(), saved);
  dialog->frmSec()->lcSec()->SetKeyValue(Variant(S("USD000TODTOM")));
  EXPECT_EQ(tabs.TabText(0), S("Sell/Buy"));
  EXPECT_EQ(tabs.TabText(1), S("Buy/Sell"));
  dialog->frmSec()->lcSec()->SetKeyValue(Variant(S("USD000UTSTOM")));
  EXPECT_EQ((QStringList{tabs.TabText(0), tabs.TabText(1)}), saved);
}

TEST_F(WdOrdersFixture, BothSidesLeaveNoTabGreyedAndUntickingChoosesTheSavedOneAgain) {
  auto dialog = Open();
  TTabControlModel& tabs = dialog->BuySell()->Tabs();
  ASSERT_TRUE(dialog->WdBuySell()->Checked());
  EXPECT_EQ(tabs.TabIndex(), -1);
  EXPECT_TRUE(dialog->GetDirection().isNull());
  // No tab carries the mark of the chosen side.
  EXPECT_EQ(tabs.TabImageIndex(0), -1);
  EXPECT_EQ(tabs.TabImageIndex(1), -1);
  EXPECT_FALSE(tabs.TabEnabled(0));
  dialog->WdBuySell()->SetChecked(false);
  EXPECT_EQ(tabs.TabIndex(), 0);
  EXPECT_EQ(tabs.TabImageIndex(0), 1);
  EXPECT_TRUE(tabs.TabEnabled(0) && tabs.TabEnabled(1));
  // The sell tab chosen, then both sides again: the sell tab is the one kept.
  tabs.SetTabIndex(1);
  dialog->WdBuySell()->SetChecked(true);
  EXPECT_EQ(tabs.TabIndex(), -1);
  EXPECT_EQ(dialog->SavedBuySell(), 1);
  TRvsParams gathered;
  dialog->GatherParams(&gathered);
  EXPECT_EQ(Gathered(gathered, "BUYSELL"), S(" "));
  dialog->WdBuySell()->SetChecked(false);
  EXPECT_EQ(dialog->GetDirection(), u'S');
  // Shown again with a side while ticked: that side is kept for unticking, no tab chosen.
  dialog->WdBuySell()->SetChecked(true);
  TRvsParams again;
  again.Put(S("BUYSELL"), Variant(S("B")));
  dialog->RestoreParams(&again);
  EXPECT_EQ(tabs.TabIndex(), -1);
  dialog->WdBuySell()->SetChecked(false);
  EXPECT_EQ(dialog->GetDirection(), u'B');
}

TEST_F(WdOrdersFixture, TheAccountFramesFollowTheMarketsClientCodes) {
  struct Case {
    bool orderClientCode;
    bool wdClientCode;
    bool frame;
    bool clientEnabled;
  };
  const Case cases[] = {
      {true, true, true, true}, {true, false, true, false}, {false, false, false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.orderClientCode << c.wdClientCode);
    port.OrderClientCode = c.orderClientCode;
    port.WdClientCode = c.wdClientCode;
    auto dialog = Open({{S("BUYSELL"), S("B")}});
    EXPECT_EQ(dialog->WdClientCode(), c.wdClientCode);
    ASSERT_EQ(dialog->frmTrdAcc() != nullptr, c.frame);
    if (c.frame)
      EXPECT_EQ(dialog->frmTrdAcc()->lcClient()->Enabled(), c.clientEnabled);
  }
}

TEST_F(WdOrdersFixture, OkSendsTheWithdrawalWithItsOwnConfirmation) {
  auto dialog = Open({{S("BUYSELL"), S("S")}});
  dialog->frmSec()->lcBoard()->SetKeyValue(Variant(S("CETS")));
  dialog->frmSec()->lcSec()->SetKeyValue(Variant(S("USD000UTSTOM")));
  dialog->SetConfirmFlags(cfConfirm);
  dialog->UpdateActions();
  EXPECT_EQ(dialog->Ok()->Caption(), S("Withdraw"));
  dialog->OkClick();
  ASSERT_EQ(port.Sent.size(), 1u);
  EXPECT_EQ(port.Sent[0]->Name, S("WD_ORDERS"));
  EXPECT_EQ(questions, QStringList{S("withdraw orders")});
  const TRvsParams& sent = port.Sent[0]->Params;
  EXPECT_EQ(Gathered(sent, "BUYSELL"), S("S"));
  EXPECT_EQ(Gathered(sent, "SECCODE"), S("USD000UTSTOM"));
  // While it runs OK waits.
  EXPECT_FALSE(dialog->InputAccepted());
  port.Succeed(0, {}, S("2 orders withdrawn"));
  EXPECT_EQ(dialog->ModalResult(), 1);
}

} // namespace
