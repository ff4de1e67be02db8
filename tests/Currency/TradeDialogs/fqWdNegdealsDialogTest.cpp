// The withdraw and reject negotiated-deals dialogs over real store tables and the fake
// facade: what they gather for the sent, the received and all deals (as a table of cases),
// when OK is allowed, and what each asks and sends. What they share with the withdraw-orders
// dialog about the side tabs is in fqWdDialogSidesTest.

#include "Currency/fqWdNegdealsDialog.h"

#include "Currency/fqTransElemCpFirmFrame.h"
#include "Currency/fqTransElemSecFrame.h"
#include "Repository/TransElem/zoTransElemFirmFrame.h"
#include "Repository/TransElem/zoTransLookupCombo.h"
#include "libraries/Rvs/Source/Data/RvsParams.h"
#include "tests/Currency/TradeDialogs/WdDialogFixture.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>

using namespace tt_test;

namespace {

// Opens the withdraw and the reject dialog, which are one class under two metas, and follows a
// request from the shown parameters through GatherParams to what the port receives. SENTRECV
// steers most of it: S enables the trader frame, while R or no value enables the firm frame, and
// only the enabled frame's value is gathered. The fixture's recorders (questions, flags,
// port.Sent) are shared by all dialogs opened within a test, so a loop has to clear them between
// rounds.
QString S(const char* text) {
  return QString::fromUtf8(text);
}

// Holds both metas, so either kind of dialog can be opened over the same tables. The short Open
// always means the withdrawal; a test that wants the reject passes rejectMeta itself.
struct WdNegdealsFixture : WdDialogFixture {
  std::unique_ptr<TdlgTransWdNegdeals> Open(const TTransDialogMeta& meta,
                                            const std::map<QString, QString>& shown) {
    return OpenDialog<TdlgTransWdNegdeals>(meta, shown);
  }
  std::unique_ptr<TdlgTransWdNegdeals> Open(const std::map<QString, QString>& shown) {
    return Open(wdMeta, shown);
  }

  TTransWdNegdealsMeta wdMeta;
  TTransRejectNegdealsMeta rejectMeta;
};

// A side is gathered as B or S, or as a space when both are ticked. A security goes as SECBOARD
// with SECCODE, whereas a board without a security goes as BOARDID and leaves SECBOARD out.
TEST_F(WdNegdealsFixture, TheGatherRulesOfSentReceivedAndAllDeals) {
  struct Case {
    const char* name;
    std::map<QString, QString> shown;
    // A board chosen after opening, without a security.
    const char* board;
    // An empty optional means the parameter must be absent. The case of all deals expects an empty
    // string for SENTRECV instead, because that parameter is present there without a value.
    std::optional<QString> buySell, secBoard, secCode, boardId, user, firm, sentRecv;
    bool traderEnabled, cpFirmEnabled;
    const char* firmCaption;
    int32_t helpContext;
  };
  const std::optional<QString> absent;
  // The first two cases both pass USERID and FIRMID, yet each gathers just one of them: with
  // SENTRECV S the user MU0001 goes and firm MB0002 is dropped, with R the firm goes and the user
  // is dropped.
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
    // Choosing the board through the combo leaves the security empty, the state in which the board
    // has to go out as BOARDID.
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

// OK is refused for one combination only, a security without a board. Neither of them, a board
// alone, and both together are accepted.
TEST_F(WdNegdealsFixture, TheBoardsTakeDealsButNotTheExcludedGroupsAndOkWantsABoardForASecurity) {
  auto dialog = Open({{S("SENTRECV"), S("S")}});
  TfrmTransElemSecC* sec = dialog->frmSec();
  // Neither board nor security: every deal of the firm.
  EXPECT_TRUE(dialog->InputAccepted());
  // Only CNGD: CETS and OTCT take no deals, RFSM is filtered out, FIXS is a fixing board.
  EXPECT_EQ(sec->lcBoard()->RowCount(), 1);
  sec->lcBoard()->SetKeyValue(Variant(S("CNGD")));
  EXPECT_TRUE(dialog->InputAccepted());
  sec->lcSec()->SetKeyValue(Variant(S("USD000UTSTOM")));
  EXPECT_TRUE(dialog->InputAccepted());
  // Clearing the board has to leave the security in place. If it were cleared too, the dialog
  // would be back in the accepted state with neither chosen, so the assertion below confirms the
  // row before the refusal is checked.
  sec->lcBoard()->ClearRow();
  ASSERT_TRUE(sec->lcSec()->HasRow());
  EXPECT_FALSE(dialog->InputAccepted());
}

// Both kinds send the same transaction, WD_NEGDEAL, and SENTRECV tells them apart. Captions, the
// question and the confirm flags come out differently although the steps are the same.
TEST_F(WdNegdealsFixture, WithdrawAndRejectAskTheirOwnQuestionAndSendOneWdNegdeal) {
  struct Case {
    const TTransDialogMeta* meta;
    const char* sentRecv;
    const char* caption;
    const char* tick;
    const char* ok;
    const char* question;
    // The flags expected with the question, not the ones set on the dialog: cfConfirm is set in
    // both rounds, but the reject must record an empty set.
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
    // Both rounds run in one fixture instance, so its recorders are emptied first. Otherwise the
    // second round would find two requests and two questions where it expects one of each.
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
    // The actions are refreshed by hand before the OK caption is read and the button is used.
    dialog->UpdateActions();
    EXPECT_EQ(dialog->Ok()->Caption(), S(c.ok));
    dialog->OkClick();
    ASSERT_EQ(port.Sent.size(), 1u);
    EXPECT_EQ(port.Sent[0]->Name, S("WD_NEGDEAL"));
    EXPECT_EQ(questions, QStringList{S(c.question)});
    ASSERT_EQ(flags.size(), 1u);
    EXPECT_EQ(flags[0], c.flags);
    // A reference into the recorded request, so port.Sent must stay untouched until the checks
    // below are done.
    const TRvsParams& sent = port.Sent[0]->Params;
    EXPECT_EQ(Gathered(sent, "BOARDID"), S("CNGD"));
    EXPECT_EQ(Gathered(sent, "SENTRECV"), S(c.sentRecv));
    // No side was passed when opening, so both are ticked and BUYSELL goes out as a space.
    EXPECT_EQ(Gathered(sent, "BUYSELL"), S(" "));
    // Between sending and the reply the dialog accepts no input, which keeps a second OK from
    // sending again. The successful reply then ends it with modal result 1.
    EXPECT_FALSE(dialog->InputAccepted());
    port.Succeed(0, {}, S("2 deals withdrawn"));
    EXPECT_EQ(dialog->ModalResult(), 1);
  }
}

} // namespace
