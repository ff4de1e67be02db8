// The risk transfer dialog over real store tables and the fake facade: the transaction the
// interface decides, the counterparty firm filling in the start of its account, the account
// that OK waits for and how it is sent, and the boxes' captions of each side.

#include "Currency/fqRiskTransferDialog.h"

#include "Core/TransDialogs/zoTransControls.h"
#include "Currency/fqTransElemCpFirmFrame.h"
#include "Currency/fqTransElemSecFrame.h"
#include "Repository/TransElem/zoTransElemQtyAFrame.h"
#include "Repository/TransElem/zoTransElemTrdAccFrame.h"
#include "Repository/TransElem/zoTransLookupCombo.h"
#include "libraries/Rvs/Source/Data/RvsParams.h"
#include "libraries/Rvs/Source/Evaluator/Fixed.h"
#include "tests/support/FakeElemPort.h"
#include "tests/support/FakeUiServices.h"
#include "tests/support/FixtureTables.h"

#include <gtest/gtest.h>

#include <map>

using namespace tt_test;

namespace {

QString S(const char* text) {
  return QString::fromUtf8(text);
}

// The facade's interface with or without RISK_TRANSFER.
class TRiskPort : public TFakeElemPort {
 public:
  // An empty list is how the fake says that the interface lacks a transaction. Only RISK_TRANSFER
  // can be missing; all other names, COMPLEX_NEGDEAL among them, get the same seven fields.
  QStringList TransactionFields(const QString& name) const override {
    if (name == u"RISK_TRANSFER" && !HasRiskTransfer)
      return {};
    return {S("SECBOARD"), S("SECCODE"),  S("BUYSELL"),  S("QUANTITY"),
            S("ACCOUNT"),  S("CPFIRMID"), S("CPACCOUNT")};
  }
  // Read at each call, so a test sets it before opening the dialog it is meant for.
  bool HasRiskTransfer = true;
};

struct RiskTransferFixture : ::testing::Test {
  RiskTransferFixture() {
    RegisterFixedVariantType();
    // The default manager is static and points into this fixture, so the destructor has to clear
    // it before the port goes.
    TdlgBaseKQ::SetDefaultManager(&port, nullptr);
    // Both boards are in the table, yet the dialog is expected to offer CNGD alone, so the two
    // values have to stay different.
    port.OrderMethods = {{S("CNGD"), 4u}, {S("CETS"), 3u}};
    boards.Chars("BOARDID", 4).Chars("BOARDNAME", 30).Key("BOARDID");
    boards.Row({"CNGD", "Negotiated deals"}).Row({"CETS", "Main"});
    secs.CurrencyPairColumns()
        .Chars("INSTRTYPE", 1)
        .Column("LOTSIZE", dtInteger)
        .Column("DECIMALS", dtInteger)
        .Key("SECBOARD,SECCODE");
    // The two securities share board and pair and differ in INSTRTYPE, C against W, and in the
    // suffix. Only the first may reach the security list.
    secs.Row({"CNGD", "USD000UTSTOM", "USD TOM", true, 2.0, "USD", "RUB", "USD/RUB", "TOM", "C",
              int32_t(1000), int32_t(4)});
    secs.Row({"CNGD", "USD000TODTOM", "USD swap", true, 2.0, "USD", "RUB", "USD/RUB", "TDTM", "W",
              int32_t(1000), int32_t(4)});
    firms.Chars("FIRMID", 12).Chars("FIRMNAME", 30).Column("TYPE", dtInteger).Key("FIRMID");
    // Three firms have TYPE 1 and one has TYPE 2, which gives the three counterparties expected
    // below. MC00030ABC is longer than seven characters so that the cut of the account's start
    // shows.
    firms.Row({"MB0001", "Demo Bank", int32_t(1)})
        .Row({"MB0002", "Second Bank", int32_t(1)})
        .Row({"MC00030ABC", "Long Code Bank", int32_t(1)})
        .Row({"MX0004", "Not a bank", int32_t(2)});
    users.Chars("USERID", 12).Chars("USERNAME", 40).Chars("FIRMID", 12).Key("USERID");
    users.Row({"MU0001", "Demo Trader", "MB0001"});
    accounts.Chars("TRDACCID", 12).Chars("FIRMID", 12).Chars("DESCRIPTION", 30);
    accounts.Chars("BANKACCID", 12).Chars("TRDACCTYPE", 1).Key("TRDACCID");
    // Both accounts belong to MB0001, the firm of the only user.
    accounts.Row({"MB0001TA0001", "MB0001", "Own", "MB0001BA0001", "O"});
    accounts.Row({"MB0001TA0002", "MB0001", "Clients", "MB0001BA0002", "C"});
  }
  ~RiskTransferFixture() override { TdlgBaseKQ::SetDefaultManager(nullptr, nullptr); }
  std::unique_ptr<TdlgTransRiskTransfer> Open(const std::map<QString, QString>& shown = {}) {
    // The cast is unchecked and holds because meta creates this very dialog type. The caller owns
    // the dialog and must let it go before the fixture, whose store and port it works on.
    std::unique_ptr<TdlgTransRiskTransfer> dialog(static_cast<TdlgTransRiskTransfer*>(
        TdlgBaseTransaction::Create(meta, nullptr, &store, dmEnter)));
    dialog->SaveLastUsedParams = false;
    TRvsParams params;
    for (const auto& [name, value] : shown)
      params.Put(name, Variant(value));
    // Called with an empty set too, so each dialog goes through the same opening steps.
    dialog->RestoreParams(&params);
    return dialog;
  }
  // Everything but the counterparty's account.
  static void Fill(TdlgTransRiskTransfer& dialog) {
    // The board goes first because the securities on offer depend on it. The firm goes last and
    // leaves its own start, MB0002, in the counterparty's account, so that box is not empty after
    // this call.
    dialog.frmSec()->lcBoard()->SetKeyValue(Variant(S("CNGD")));
    dialog.frmSec()->lcSec()->SetKeyValue(Variant(S("USD000UTSTOM")));
    dialog.frmQty()->EdQty()->SetText(S("5"));
    dialog.frmSource()->lcTrdAcc()->SetKeyValue(Variant(S("MB0001TA0001")));
    dialog.frmCpFirm()->lcCpFirm()->SetKeyValue(Variant(S("MB0002")));
  }

  ServiceScope<ITextMeasurer> measurer{SetTextMeasurer, new TFakeTextMeasurer};
  TTransRiskTransferMeta meta;
  TRiskPort port;
  // The tables below take the store by reference, so it has to be declared before them and is
  // destroyed after them.
  TRvsStore store{S("IFACE")};
  TFixtureTable boards{store, "BOARDS"};
  TFixtureTable secs{store, "SECURITIES"};
  TFixtureTable firms{store, "FIRMS"};
  TFixtureTable users{store, "USERS"};
  TFixtureTable accounts{store, "TRDACC"};
};

TEST_F(RiskTransferFixture, TheInterfaceDecidesTheTransaction) {
  for (const bool risk : {true, false}) {
    SCOPED_TRACE(risk);
    port.HasRiskTransfer = risk;
    auto dialog = Open();
    // Without RISK_TRANSFER the dialog falls back to the negotiated deal's transaction, while its
    // caption stays the same.
    EXPECT_EQ(dialog->TransactionName(), risk ? S("RISK_TRANSFER") : S("COMPLEX_NEGDEAL"));
    EXPECT_EQ(dialog->Caption(), S("Risk Transfer"));
    // Only the boards of negotiated deals, no swaps, banks as counterparties.
    EXPECT_EQ(dialog->frmSec()->lcBoard()->RowCount(), 1);
    dialog->frmSec()->lcBoard()->SetKeyValue(Variant(S("CNGD")));
    EXPECT_EQ(dialog->frmSec()->lcSec()->RowCount(), 1);
    // Three of the four firms: MX0004 is left out for its TYPE, while the user's own firm MB0001
    // stays in the list.
    EXPECT_EQ(dialog->frmCpFirm()->lcCpFirm()->RowCount(), 3);
  }
}

TEST_F(RiskTransferFixture, AChosenFirmFillsInSevenCharactersOfItsAccount) {
  struct Case {
    const char* firm;
    const char* account;
  };
  // MC00030ABC is cut to its first seven characters, MC00030. MB0002 has only six and goes in
  // whole, with no blank after it. One dialog serves both cases, so the second also shows that a
  // new firm replaces the earlier start.
  const Case cases[] = {{"MB0002", "MB0002"}, {"MC00030ABC", "MC00030"}};
  auto dialog = Open();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.firm);
    dialog->frmCpFirm()->lcCpFirm()->SetKeyValue(Variant(S(c.firm)));
    EXPECT_EQ(dialog->edCpTrdAcc()->Text(), S(c.account));
  }
  // Typed in lower case, kept in upper case.
  dialog->edCpTrdAcc()->SetText(S("mb0002ta0001"));
  EXPECT_EQ(dialog->edCpTrdAcc()->Text(), S("MB0002TA0001"));
  // The same width as TRDACCID in the fixture's table: MB0002TA0001 just fits.
  EXPECT_EQ(dialog->edCpTrdAcc()->MaxLength, 12);
}

TEST_F(RiskTransferFixture, OkWaitsForTheCounterpartysAccountWhichGoesTrimmed) {
  // The side is given on opening because Fill does not choose one.
  auto dialog = Open({{S("BUYSELL"), S("S")}});
  Fill(*dialog);
  struct Case {
    const char* typed;
    bool accepted;
  };
  // The first case also wipes the MB0002 that Fill left in the box. A tab between blanks counts as
  // empty, so it is the trimmed text that decides.
  const Case cases[] = {{"", false}, {" \t ", false}, {"MB0002TA0001", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    dialog->edCpTrdAcc()->SetText(S(c.typed));
    EXPECT_EQ(dialog->InputAccepted(), c.accepted);
  }
  // Sixteen characters with the white space, more than MaxLength, yet the account comes out whole:
  // text set from code is not cut to twelve.
  dialog->edCpTrdAcc()->SetText(S("\t MB0002TA0001\r\n"));
  TRvsParams gathered;
  dialog->GatherParams(&gathered);
  // Compared without trimming, unlike the firm and the account below, because the dialog's own
  // trimming is what is checked here.
  EXPECT_EQ(VarToStr(gathered.Get(S("CPACCOUNT"))), S("MB0002TA0001"));
  EXPECT_EQ(VarToStr(gathered.Get(S("CPFIRMID"))).trimmed(), S("MB0002"));
  EXPECT_EQ(VarToStr(gathered.Get(S("ACCOUNT"))).trimmed(), S("MB0001TA0001"));
  EXPECT_EQ(VarToStr(gathered.Get(S("BUYSELL"))), S("S"));
  EXPECT_EQ(VarToStr(gathered.Get(S("QUANTITY"))).trimmed(), S("5"));
}

TEST_F(RiskTransferFixture, TheBoxesAreCaptionedForTheChosenSide) {
  struct Case {
    const char* side;
    const char* source;
    const char* target;
  };
  // The source box is the user's own side and the target the counterparty's, so the two captions
  // swap with the side. The leading blank is part of each caption.
  const Case cases[] = {{"S", " Sell from account", " Buy to account"},
                        {"B", " Buy to account", " Sell from account"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.side);
    auto dialog = Open({{S("BUYSELL"), S(c.side)}});
    EXPECT_EQ(dialog->SourceBox()->Caption(), S(c.source));
    EXPECT_EQ(dialog->frmTarget()->Caption(), S(c.target));
  }
}

} // namespace
