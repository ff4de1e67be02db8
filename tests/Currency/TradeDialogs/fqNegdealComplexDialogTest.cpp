// The complex negotiated-deal dialogs (plain and counterparty forms, deals and swaps) over real
// store tables and the fake facade: the transactions, tabs, boards and securities each offers;
// the boxes' captions by side; CPFIRMID from the target's firm or the counterparty member; the
// fixing price of the complex deal.

#include "Currency/fqNegdealComplexCpDialog.h"
#include "Currency/fqNegdealSwapComplexCpDialog.h"

#include "Core/TransDialogs/zoTransControls.h"
#include "Currency/fqTransElemPriceFrame.h"
#include "Currency/fqTransElemSecFrame.h"
#include "Repository/TransElem/zoTransElemFirmFrame.h"
#include "Repository/TransElem/zoTransElemTrdAccFrame.h"
#include "libraries/TarvoControls/Source/TarvoTabControlModel.h"
#include "tests/support/NegdealDialogFixture.h"

using namespace tt_test;

namespace {

QString S(const char* text) {
  return QString::fromUtf8(text);
}

struct NegdealComplexTest : NegdealDialogFixture {
  TTransNegdealComplexMeta complex;
  TTransNegdealComplexCPMeta complexCp;
  TTransNegdealSwapComplexMeta swapComplex;
  TTransNegdealSwapComplexCPMeta swapComplexCp;
};

TEST_F(NegdealComplexTest, EachComplexDialogOffersItsSidesBoardsAndSecurities) {
  struct Case {
    const TTransDialogMeta* meta;
    const char* transaction;
    QStringList tabs;
    QStringList boards;
    QStringList securities; // of CNGD
    bool member;
  };
  const QStringList bothSides{S("Buy"), S("Sell")};
  const QStringList deals{S("USD000UTSTOM"), S("USDFIX_TOM")};
  const QStringList swaps{S("USD000TODTOM")};
  const Case cases[] = {
      // Not over the counter either: OTCT is left out beside the board groups.
      {&complex, "COMPLEX_NEGDEAL", {S("Sell")}, {S("CNGD"), S("SPEC")}, deals, false},
      {&complexCp, "COMPLEX_NEGDEAL", bothSides, {S("CNGD"), S("SPEC")}, deals, true},
      {&swapComplex, "COMPLEX_NEGDEAL_SWAP", {S("Sell")}, {S("CNGD")}, swaps, false},
      {&swapComplexCp, "COMPLEX_NEGDEAL_SWAP", bothSides, {S("CNGD")}, swaps, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.meta->ClassName().toStdString());
    auto dialog = Open<TdlgMarkedBuySell>(*c.meta, "", "");
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->TransactionName(), S(c.transaction));
    QStringList tabs;
    for (int i = 0; i < dialog->BuySell()->Tabs().Count(); ++i)
      tabs << dialog->BuySell()->Tabs().TabText(i);
    EXPECT_EQ(tabs, c.tabs);
    auto* sec = dialog->FindFrame<TfrmTransElemSecC>();
    ASSERT_NE(sec, nullptr);
    EXPECT_EQ(Keys(sec->lcBoard()), c.boards);
    sec->lcBoard()->SetKeyValue(Variant(S("CNGD")));
    EXPECT_EQ(Codes(sec->lcSec()), c.securities);
    EXPECT_EQ(dialog->FindFrame<TfrmTransElemFirm>() != nullptr, c.member);
    EXPECT_TRUE(dialog->ConfirmationOverridable());
  }
}

TEST_F(NegdealComplexTest, ThePlainComplexDealSellsToTheTargetsFirm) {
  for (const TTransDialogMeta* meta : {static_cast<const TTransDialogMeta*>(&complex),
                                       static_cast<const TTransDialogMeta*>(&swapComplex)}) {
    SCOPED_TRACE(meta->ClassName().toStdString());
    auto dialog = Open<TdlgMarkedBuySell>(*meta, "CNGD", "", dmEnter, "B");
    // A buy asked for still sells: the sell side is the only one.
    EXPECT_EQ(dialog->GetDirection(), u'S');
    auto* source = dynamic_cast<TTransPanel*>(dialog->FindControl(S("SourceBox")));
    auto* target = dynamic_cast<TTransPanel*>(dialog->FindControl(S("TargetBox")));
    ASSERT_TRUE(source && target);
    EXPECT_EQ(source->Caption(), S(" Sell from account"));
    EXPECT_EQ(target->Caption(), S(" Buy to account"));
    auto* targetAccounts =
        dynamic_cast<TfrmTransElemTrdAccGroup*>(dialog->FindControl(S("frmTarget")));
    ASSERT_NE(targetAccounts, nullptr);
    targetAccounts->SetFirmID(S("MB0002"));
    TRvsParams params;
    dialog->GatherParams(&params);
    EXPECT_EQ(VarToStr(params.Get(S("BUYSELL"))), S("S"));
    const TRvsParam* cpFirm = params.Find(S("CPFIRMID"));
    ASSERT_NE(cpFirm, nullptr);
    EXPECT_EQ(VarToStr(cpFirm->Value()), S("MB0002"));
    EXPECT_FALSE(cpFirm->Visible());
  }
}

TEST_F(NegdealComplexTest, TheCounterpartyMemberChoosesTheTargetAccounts) {
  auto dialog = Open<TdlgTransNegdealComplexCP>(complexCp, "CNGD", "USD000UTSTOM", dmEnter, "B");
  // The buy side buys to the source account and sells from the target.
  EXPECT_EQ(dialog->SourceBox()->Caption(), S(" Buy to account"));
  EXPECT_EQ(dialog->TargetBox()->Caption(), S(" Sell from account"));
  TfrmTransElemFirm* member = dialog->frmTrdAccFirm();
  ASSERT_NE(member, nullptr);
  EXPECT_EQ(member->FirmID(), S("MB0001"));
  member->lcFirm()->SetKeyValue(Variant(S("MB0002")));
  EXPECT_EQ(dialog->frmTarget()->FirmID(), S("MB0002"));
  // The counterparty's accounts come from the session.
  const std::vector<size_t> loads = port.LoadsOf(S("TRDACC"));
  ASSERT_FALSE(loads.empty());
  EXPECT_EQ(VarToStr(port.Loads[loads.back()]->Params.Get(S("FIRMID"))), S("MB0002"));
  port.FinishLoad(loads.back());
  dialog->frmTarget()->lcTrdAcc()->SetKeyValue(Variant(S("MB0002TA0001")));
  TRvsParams params;
  dialog->GatherParams(&params);
  // The member's frame writes CPFIRMID, shown; the target writes the counterparty's account.
  const TRvsParam* cpFirm = params.Find(S("CPFIRMID"));
  ASSERT_NE(cpFirm, nullptr);
  EXPECT_EQ(VarToStr(cpFirm->Value()), S("MB0002"));
  EXPECT_TRUE(cpFirm->Visible());
  EXPECT_EQ(VarToStr(params.Get(S("CPACCOUNT"))), S("MB0002TA0001"));
  // The other side turns the captions round.
  dialog->ToggleBuySell();
  EXPECT_EQ(dialog->SourceBox()->Caption(), S(" Sell from account"));
  EXPECT_EQ(dialog->TargetBox()->Caption(), S(" Buy to account"));
}

TEST_F(NegdealComplexTest, AFixingSecurityGoesAtPriceZero) {
  auto dialog = Open<TdlgTransNegdealComplex>(complex, "CNGD", "USDFIX_TOM");
  ASSERT_EQ(dialog->CurrentSec(), S("USDFIX_TOM"));
  EXPECT_FALSE(dialog->frmPrice()->FrameEnabled());
  EXPECT_EQ(dialog->frmPrice()->RequireValue, rvAny);
  TRvsParams params;
  QString name = dialog->TransactionName();
  dialog->BeforeExecute(name, &params);
  const TRvsParam* price = params.Find(S("PRICE"));
  ASSERT_NE(price, nullptr);
  EXPECT_EQ(VarToStr(price->Value()), S("0"));
  EXPECT_FALSE(price->Visible());
  // The swap's price is always its own.
  auto swap = Open<TdlgTransNegdealSwapComplex>(swapComplex, "CNGD", "USD000TODTOM");
  EXPECT_TRUE(swap->frmPrice()->NegativeAllowed);
  EXPECT_EQ(swap->frmPrice()->RequireValue, rvNotNull);
  TRvsParams swapParams;
  QString swapName = swap->TransactionName();
  swap->BeforeExecute(swapName, &swapParams);
  EXPECT_EQ(swapParams.Find(S("PRICE")), nullptr);
}

} // namespace
