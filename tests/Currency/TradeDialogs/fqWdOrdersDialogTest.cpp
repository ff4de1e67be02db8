// The withdraw-orders dialog over real store tables and the fake facade: what it gathers
// (as a table of cases), when OK is allowed, the firm frame of an administrator, the frames of
// a market with and without client codes, and the transaction with its confirmation. What it
// shares with the deal withdrawal about the side tabs is in fqWdDialogSidesTest.

#include "Currency/fqWdOrdersDialog.h"

#include "Currency/fqTransElemSecFrame.h"
#include "Repository/TransElem/zoTransElemFirmFrame.h"
#include "Repository/TransElem/zoTransElemTrdAccFrame.h"
#include "Repository/TransElem/zoTransLookupCombo.h"
#include "libraries/Rvs/Source/Data/RvsParams.h"
#include "tests/Currency/TradeDialogs/WdDialogFixture.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>

using namespace tt_test;

namespace {

// Runs the withdraw-orders dialog from the shown parameters to the recorded WD_ORDERS request.
// Three inputs shape a dialog and are set before it is opened: the shown parameters, the static
// Admin flag, and the two client code switches on the port. The tests then read the frames, gather
// into a fresh TRvsParams, or press OK and let the port reply.
QString S(const char* text) {
  return QString::fromUtf8(text);
}

// The dialog of a user who is an administrator or not.
using TdlgWdOrdersTest = TTestDialog<TdlgTransWdOrders>;
using TWdOrdersTestMeta = TTestDialogMeta<TTransWdOrdersMeta, TdlgWdOrdersTest>;

// Keeps the meta as a member, so it outlives the dialogs that the tests hold in local pointers.
// The meta creates the test variant of the dialog, whose static Admin flag stands in for the
// user's role.
struct WdOrdersFixture : WdDialogFixture {
  std::unique_ptr<TdlgTransWdOrders> Open(const std::map<QString, QString>& shown = {}) {
    return OpenDialog<TdlgTransWdOrders>(meta, shown);
  }

  TWdOrdersTestMeta meta;
};

// The same firm MB0002 is shown to an administrator and to a trader, and is gathered only for the
// administrator, whose firm frame is enabled.
TEST_F(WdOrdersFixture, TheGatherRules) {
  struct Case {
    const char* name;
    std::map<QString, QString> shown;
    bool admin;
    // An empty optional means the parameter must not be gathered. BUYSELL has a value in every
    // case, a space standing for both sides.
    std::optional<QString> buySell, board, security, firm;
  };
  const std::optional<QString> absent;
  // BUYSELL X is not taken as a side: the both-sides box ends up ticked and a space is gathered,
  // just as when nothing is shown.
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
    // Set before opening in each case, because the flag is static and would otherwise keep the
    // value of the case before.
    TdlgWdOrdersTest::Admin = c.admin;
    auto dialog = Open(c.shown);
    EXPECT_EQ(dialog->frmFirm()->FrameEnabled(), c.admin);
    // The expected side doubles as the expected state of the widgets: a space means the box is
    // ticked and the tabs are greyed, while B or S means unticked with the tabs enabled.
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

// Unlike the withdrawal of negotiated deals, a board alone is refused here. The steps pass through
// all four states: neither is accepted, board only is refused, both are accepted, security only is
// refused.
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

// The account frame exists when orders carry a client code, and its client box is enabled only if
// the withdrawal carries one too. With the first switch off there is no frame at all, so frmTrdAcc
// is null.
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
    // Both switches are set on the port before Open, since the frames are already decided when the
    // dialog is returned.
    port.OrderClientCode = c.orderClientCode;
    port.WdClientCode = c.wdClientCode;
    auto dialog = Open({{S("BUYSELL"), S("B")}});
    EXPECT_EQ(dialog->WdClientCode(), c.wdClientCode);
    // An assertion, because the client box is reached through this pointer whenever a frame is
    // expected.
    ASSERT_EQ(dialog->frmTrdAcc() != nullptr, c.frame);
    if (c.frame)
      EXPECT_EQ(dialog->frmTrdAcc()->lcClient()->Enabled(), c.clientEnabled);
  }
}

// Board and security are both filled in first, as OK would otherwise be refused. One press must
// lead to one question and one request carrying the side and the security.
TEST_F(WdOrdersFixture, OkSendsTheWithdrawalWithItsOwnConfirmation) {
  auto dialog = Open({{S("BUYSELL"), S("S")}});
  dialog->frmSec()->lcBoard()->SetKeyValue(Variant(S("CETS")));
  dialog->frmSec()->lcSec()->SetKeyValue(Variant(S("USD000UTSTOM")));
  dialog->SetConfirmFlags(cfConfirm);
  dialog->UpdateActions();
  EXPECT_EQ(dialog->Ok()->Caption(), S("Withdraw"));
  dialog->OkClick();
  // Ends the test if nothing was sent, since Sent[0] is read next.
  ASSERT_EQ(port.Sent.size(), 1u);
  EXPECT_EQ(port.Sent[0]->Name, S("WD_ORDERS"));
  EXPECT_EQ(questions, QStringList{S("withdraw orders")});
  const TRvsParams& sent = port.Sent[0]->Params;
  EXPECT_EQ(Gathered(sent, "BUYSELL"), S("S"));
  EXPECT_EQ(Gathered(sent, "SECCODE"), S("USD000UTSTOM"));
  // While it runs OK waits.
  EXPECT_FALSE(dialog->InputAccepted());
  // The dialog stays open until this reply arrives; success then gives it modal result 1.
  port.Succeed(0, {}, S("2 orders withdrawn"));
  EXPECT_EQ(dialog->ModalResult(), 1);
}

} // namespace
