// The withdraw and reject negotiated-deals dialogs over real store tables and the fake
// facade: what they gather for the sent, the received and all deals (as a table of cases),
// the side tick, when OK is allowed, the tabs of a swap security, and what each asks and
// sends.

#include "Currency/fqWdNegdealsDialog.h"

#include "Currency/fqTransElemCpFirmFrame.h"
#include "Currency/fqTransElemSecFrame.h"
#include "Repository/TransElem/zoTransElemFirmFrame.h"
#include "Repository/TransElem/zoTransLookupCombo.h"
#include "libraries/Rvs/Source/Data/RvsParams.h"
#include "libraries/Rvs/Source/Evaluator/Fixed.h"
#include "libraries/TarvoControls/Source/TarvoTabControlModel.h"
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

struct WdNegdealsFixture : ::testing::Test {
  WdNegdealsFixture() {
    RegisterFixedVariantType();
    TdlgBaseKQ::SetDefaultManager(&port, nullptr);
    port.OrderMethods = {{S("CNGD"), 4u}, {S("CETS"), 3u}, {S("RFSM"), 4u}, {S("FIXS"), 4u}};
    fConfirmation = SetTransactionConfirmation([this](const TTransConfirmRequest& request) {
      questions << request.Question;
      flags.push_back(request.Flags);
      return true;
    });
    boards.Chars("BOARDID", 4).Chars("BOARDNAME", 30).Key("BOARDID");
    boards.Row({"CNGD", "Negotiated deals"})
        .Row({"CETS", "Main"})
        .Row({"RFSM", "Repo fixing"})
        .Row({"FIXS", "Fixing"});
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
    Sec("CNGD", "USD000UTSTOM", "TOM", "C");
    Sec("CNGD", "USD000TODTOM", "TDTM", "W");
    Sec("CETS", "USD000UTSTOM", "TOM", "C");
    firms.Chars("FIRMID", 12).Chars("FIRMNAME", 30).Column("TYPE", dtInteger).Key("FIRMID");
    firms.Row({"MB0001", "Demo Bank", int32_t(1)}).Row({"MB0002", "Second Bank", int32_t(1)});
    users.Chars("USERID", 12).Chars("USERNAME", 40).Chars("FIRMID", 12).Key("USERID");
    users.Row({"MU0001", "Demo Trader", "MB0001"}).Row({"MU0005", "Other Trader", "MB0001"});
  }
  ~WdNegdealsFixture() override {
    SetTransactionConfirmation(fConfirmation);
    TdlgBaseKQ::SetDefaultManager(nullptr, nullptr);
  }
  void Sec(const char* board, const char* code, const char* suffix, const char* type) {
    secs.Row(
        {board, code, code, true, 2.0, "USD", "RUB", "USD/RUB", suffix, type, int32_t(4), 0.0025});
  }
  std::unique_ptr<TdlgTransWdNegdeals> Open(const TTransDialogMeta& meta,
                                            const std::map<QString, QString>& shown) {
    std::unique_ptr<TdlgTransWdNegdeals> dialog(static_cast<TdlgTransWdNegdeals*>(
        TdlgBaseTransaction::Create(meta, nullptr, &store, dmEnter)));
    dialog->SaveLastUsedParams = false;
    TRvsParams params;
    for (const auto& [name, value] : shown)
      params.Put(name, Variant(value));
    dialog->RestoreParams(&params);
    return dialog;
  }
  std::unique_ptr<TdlgTransWdNegdeals> Open(const std::map<QString, QString>& shown) {
    return Open(wdMeta, shown);
  }
  static std::optional<QString> Gathered(const TRvsParams& params, const char* name) {
    const TRvsParam* param = params.Find(S(name));
    if (!param)
      return std::nullopt;
    if (VarIsEmptyOrNull(param->Value()))
      return QString();
    // Padding is no part of a value; a blank side is the value " ".
    const QString text = VarToStr(param->Value());
    return text.trimmed().isEmpty() ? text : text.trimmed();
  }

  ServiceScope<ITextMeasurer> measurer{SetTextMeasurer, new TFakeTextMeasurer};
  TTransWdNegdealsMeta wdMeta;
  TTransRejectNegdealsMeta rejectMeta;
  TFakeElemPort port;
  TRvsStore store{S("IFACE")};
  TFixtureTable boards{store, "BOARDS"};
  TFixtureTable secs{store, "SECURITIES"};
  TFixtureTable firms{store, "FIRMS"};
  TFixtureTable users{store, "USERS"};
  QStringList questions;
  std::vector<TConfirmFlags> flags;

 private:
  TTransactionConfirmation fConfirmation;
};

TEST_F(WdNegdealsFixture, TheGatherRulesOfSentReceivedAndAllDeals) {
  struct Case {
    const char* name;
    std::map<QString, QString> shown;
    // A board chosen after opening, without a security.
    const char* board;
    std::optional<QString> buySell, secBoard, secCode, boardId, user, firm, sentRecv;
    bool traderEnabled, cpFirmEnabled;
    const char* firmCaption;
    int32_t helpContext;
  };
  const std::optional<QString> absent;
  const Case cases[] = {
      {"own sent deals of a security, both sides",
       {{S("SECBOARD"), S("CNGD")},
        {S("SECCODE"), S("USD000UTSTOM")},
        {S("USERID"), S("MU0001")},
        {S("FIRMID"), S("MB0002")},
        {S("SENTRECV"), S("S")}},
       nullptr,
       S(" "),
       S("CNGD"),
       S("USD000UTSTOM"),
       absent,
       S("MU0001"),
       absent,
       S("S"),
       true,
       false,
       "Counterparty:",
       0},
      {"received deals of a whole board from one firm, one side",
       {{S("BUYSELL"), S("S")},
        {S("USERID"), S("MU0001")},
        {S("FIRMID"), S("MB0002")},
        {S("SENTRECV"), S("R")}},
       "CNGD",
       S("S"),
       absent,
       absent,
       S("CNGD"),
       absent,
       S("MB0002"),
       S("R"),
       false,
       true,
       "Counterparty:",
       20430},
      {"all deals of a firm on every board",
       {{S("BUYSELL"), S("B")}, {S("FIRMID"), S("MB0002")}},
       nullptr,
       S("B"),
       absent,
       absent,
       absent,
       absent,
       S("MB0002"),
       QString(),
       false,
       true,
       "Firm:",
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto dialog = Open(c.shown);
    if (c.board)
      dialog->frmSec()->lcBoard()->SetKeyValue(Variant(S(c.board)));
    EXPECT_EQ(dialog->frmTrader()->FrameEnabled(), c.traderEnabled);
    EXPECT_EQ(dialog->frmCpFirm()->FrameEnabled(), c.cpFirmEnabled);
    EXPECT_EQ(dialog->frmCpFirm()->CpFirmLabel()->Caption(), S(c.firmCaption));
    EXPECT_EQ(dialog->HelpContext(), c.helpContext);
    TRvsParams gathered;
    dialog->GatherParams(&gathered);
    EXPECT_EQ(Gathered(gathered, "BUYSELL"), c.buySell);
    EXPECT_EQ(Gathered(gathered, "SECBOARD"), c.secBoard);
    EXPECT_EQ(Gathered(gathered, "SECCODE"), c.secCode);
    EXPECT_EQ(Gathered(gathered, "BOARDID"), c.boardId);
    EXPECT_EQ(Gathered(gathered, "USERID"), c.user);
    EXPECT_EQ(Gathered(gathered, "FIRMID"), c.firm);
    EXPECT_EQ(Gathered(gathered, "SENTRECV"), c.sentRecv);
    // SENTRECV is the dialog's own: the confirmation does not list it.
    ASSERT_NE(gathered.Find(S("SENTRECV")), nullptr);
    EXPECT_FALSE(gathered.Find(S("SENTRECV"))->Visible());
  }
}

TEST_F(WdNegdealsFixture, BothSidesLeaveNoTabAndUntickingChoosesTheSavedOneAgain) {
  auto dialog = Open({{S("SENTRECV"), S("S")}});
  TTabControlModel& tabs = dialog->BuySell()->Tabs();
  ASSERT_TRUE(dialog->WdBuySell()->Checked());
  EXPECT_EQ(tabs.TabIndex(), -1);
  EXPECT_TRUE(dialog->GetDirection().isNull());
  dialog->WdBuySell()->SetChecked(false);
  EXPECT_EQ(tabs.TabIndex(), 0);
  EXPECT_EQ(dialog->GetDirection(), u'B');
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
  // Shown again without a side while ticked: still no tab.
  TRvsParams again;
  again.Put(S("SENTRECV"), Variant(S("S")));
  dialog->WdBuySell()->SetChecked(true);
  dialog->RestoreParams(&again);
  EXPECT_EQ(tabs.TabIndex(), -1);
  // Shown again with a side while ticked: that side is kept for unticking, no tab chosen.
  again.Put(S("BUYSELL"), Variant(S("B")));
  dialog->RestoreParams(&again);
  EXPECT_EQ(tabs.TabIndex(), -1);
  dialog->WdBuySell()->SetChecked(false);
  EXPECT_EQ(dialog->GetDirection(), u'B');
}

TEST_F(WdNegdealsFixture, TheBoardsTakeDealsButNotTheExcludedGroupsAndOkWantsABoardForASecurity) {
  auto dialog = Open({{S("SENTRECV"), S("S")}});
  TfrmTransElemSecC* sec = dialog->frmSec();
  // Neither board nor security: every deal of the firm.
  EXPECT_TRUE(dialog->InputAccepted());
  // Only CNGD: CETS takes no deals, RFSM is filtered out, FIXS is a fixing board.
  EXPECT_EQ(sec->lcBoard()->RowCount(), 1);
  sec->lcBoard()->SetKeyValue(Variant(S("CNGD")));
  EXPECT_TRUE(dialog->InputAccepted());
  sec->lcSec()->SetKeyValue(Variant(S("USD000UTSTOM")));
  EXPECT_TRUE(dialog->InputAccepted());
  sec->lcBoard()->ClearRow();
  ASSERT_TRUE(sec->lcSec()->HasRow());
  EXPECT_FALSE(dialog->InputAccepted());
}

TEST_F(WdNegdealsFixture, ASwapSecurityRelabelsTheTabsAndAnOrdinaryOneRestoresThem) {
  auto dialog = Open({{S("BUYSELL"), S("B")}, {S("SECBOARD"), S("CNGD")}});
  const TTabControlModel& tabs = dialog->BuySell()->Tabs();
  const QStringList saved{tabs.TabText(0), tabs.TabText(1)};
  EXPECT_EQ(dialog->SaveBuySellList(), saved);
  dialog->frmSec()->lcSec()->SetKeyValue(Variant(S("USD000TODTOM")));
  EXPECT_EQ(tabs.TabText(0), S("Sell/Buy"));
  EXPECT_EQ(tabs.TabText(1), S("Buy/Sell"));
  dialog->frmSec()->lcSec()->SetKeyValue(Variant(S("USD000UTSTOM")));
  EXPECT_EQ((QStringList{tabs.TabText(0), tabs.TabText(1)}), saved);
}

TEST_F(WdNegdealsFixture, WithdrawAndRejectAskTheirOwnQuestionAndSendOneWdNegdeal) {
  struct Case {
    const TTransDialogMeta* meta;
    const char* sentRecv;
    const char* caption;
    const char* tick;
    const char* ok;
    const char* question;
    TConfirmFlags flags;
  };
  const Case cases[] = {
      {&wdMeta, "S", "Withdraw Negdeals by Condition", "Withdraw buy and sell orders",
       "Withdraw Orders", "withdraw negdeals", TConfirmFlags(cfConfirm)},
      // The reject asks without the dialog's flags.
      {&rejectMeta, "R", "Reject Negdeals by Condition", "Reject buy and sell orders",
       "Reject Orders", "reject negdeals", TConfirmFlags()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.question);
    questions.clear();
    flags.clear();
    port.Sent.clear();
    auto dialog = Open(*c.meta, {{S("SENTRECV"), S(c.sentRecv)}, {S("FIRMID"), S("MB0002")}});
    EXPECT_EQ(dialog->Caption(), S(c.caption));
    EXPECT_EQ(dialog->WdBuySell()->Caption(), S(c.tick));
    EXPECT_FALSE(dialog->Again()->Visible());
    EXPECT_FALSE(dialog->RepeatLink()->Visible());
    dialog->frmSec()->lcBoard()->SetKeyValue(Variant(S("CNGD")));
    dialog->SetConfirmFlags(cfConfirm);
    dialog->UpdateActions();
    EXPECT_EQ(dialog->Ok()->Caption(), S(c.ok));
    dialog->OkClick();
    ASSERT_EQ(port.Sent.size(), 1u);
    EXPECT_EQ(port.Sent[0]->Name, S("WD_NEGDEAL"));
    EXPECT_EQ(questions, QStringList{S(c.question)});
    ASSERT_EQ(flags.size(), 1u);
    EXPECT_EQ(flags[0], c.flags);
    const TRvsParams& sent = port.Sent[0]->Params;
    EXPECT_EQ(Gathered(sent, "BOARDID"), S("CNGD"));
    EXPECT_EQ(Gathered(sent, "SENTRECV"), S(c.sentRecv));
    EXPECT_EQ(Gathered(sent, "BUYSELL"), S(" "));
    EXPECT_FALSE(dialog->InputAccepted());
    port.Succeed(0, {}, S("2 deals withdrawn"));
    EXPECT_EQ(dialog->ModalResult(), 1);
  }
}

} // namespace
