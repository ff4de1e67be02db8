// The swap negotiated-deal dialog beside the negotiated deal, over real store tables and the
// fake facade: the transactions, tabs, boards and securities each offers; the swap's price
// rule; the frames that follow the interface's fields, and the match reference they send; the
// deal dialogs' calculations through their quantity frame.

#include "Currency/fqNegdealSwapDialog.h"

#include "Currency/fqNegdealSwapComplexDialog.h"

#include "Core/TransDialogs/zoTransControls.h"
#include "Currency/fqTransElemMatchRefFrame.h"
#include "Currency/fqTransElemNegdealValueFrame.h"
#include "Currency/fqTransElemPriceFrame.h"
#include "Currency/fqTransElemSecFrame.h"
#include "Currency/zoAccount.h"
#include "Repository/TransElem/zoTransElemCpUserAliasFrame.h"
#include "Repository/TransElem/zoTransElemFirmFrame.h"
#include "Repository/TransElem/zoTransElemSettlFrame.h"
#include "Repository/TransElem/zoTransElemTrdAccFrame.h"
#include "libraries/TarvoControls/Source/TarvoTabControlModel.h"
#include "tests/support/NegdealDialogFixture.h"

using namespace tt_test;

namespace {

QString S(const char* text) {
  return QString::fromUtf8(text);
}

// Tab texts from left to right, so a comparison with the expected list checks the order as well as
// the captions.
QStringList Tabs(TdlgMarkedBuySell& dialog) {
  QStringList texts;
  TTabControlModel& tabs = dialog.BuySell()->Tabs();
  for (int i = 0; i < tabs.Count(); ++i)
    texts << tabs.TabText(i);
  return texts;
}

// The dialogs of a main window whose user is an administrator or not.
bool gAdministrator = false;

// Overrides the administrator check of whichever dialog it wraps and inherits its constructors, so
// one template serves both the deal and the swap.
template <class D> class TAdminTest : public D {
 public:
  using D::D;

 protected:
  bool IsAdministrator() const override { return gAdministrator; }
};

// Dialogs are created through their meta, so the subclass above can only be reached by overriding
// NewInstance. The rest of the meta is inherited from the real one.
template <class D, class Meta> class TAdminTestMeta : public Meta {
 public:
  TdlgBaseTransaction* NewInstance(QObject* owner, TRvsStore* store, TDialogMode mode,
                                   TRvsMarketType market) const override {
    return new TAdminTest<D>(*this, owner, store, mode, market, TdlgBaseKQ::DefaultManager(),
                             nullptr);
  }
};

struct NegdealSwapTest : NegdealDialogFixture {
  TTransNegdealMeta negdeal;
  TTransNegdealSwapMeta swap;
};

// CNGD holds ordinary and swap securities side by side. The deal must list the two that are not
// swaps and the swap dialog just USD000TODTOM, so the two lists do not overlap.
TEST_F(NegdealSwapTest, EachDealDialogOffersItsBoardsAndSecurities) {
  struct Case {
    const TTransDialogMeta* meta;
    const char* transaction;
    QStringList tabs;
    // Boards that take deals, less those of the dialog's board groups.
    QStringList boards;
    QStringList securities; // of CNGD
    bool valueCheck;
  };
  const Case cases[] = {
      {&negdeal,
       "NEGDEAL",
       {S("Buy"), S("Sell")},
       {S("CNGD"), S("OTCT"), S("SPEC")},
       {S("USD000UTSTOM"), S("USDFIX_TOM")},
       true},
      {&swap,
       "NEGDEAL_SWAP",
       {S("Sell/Buy"), S("Buy/Sell")},
       {S("CNGD")},
       {S("USD000TODTOM")},
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.transaction);
    // Board and security are left empty so that the full board list can be read before a choice is
    // made.
    auto dialog = Open<TdlgMarkedBuySell>(*c.meta, "", "");
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->TransactionName(), S(c.transaction));
    EXPECT_EQ(Tabs(*dialog), c.tabs);
    auto* sec = dialog->FindFrame<TfrmTransElemSecC>();
    ASSERT_NE(sec, nullptr);
    EXPECT_EQ(Keys(sec->lcBoard()), c.boards);
    // The securities depend on the board, so CNGD is chosen before they are read.
    sec->lcBoard()->SetKeyValue(Variant(S("CNGD")));
    EXPECT_EQ(Codes(sec->lcSec()), c.securities);
    // The deal value frame belongs to the plain deal; the swap dialog must not carry it.
    EXPECT_EQ(dialog->FindFrame<TfrmTransElemNegdealValue>() != nullptr, c.valueCheck);
  }
}

TEST_F(NegdealSwapTest, AnAdministratorEntersTheOperatorsDeals) {
  const TAdminTestMeta<TdlgTransNegdeal, TTransNegdealMeta> adminNegdeal;
  const TAdminTestMeta<TdlgTransNegdealSwap, TTransNegdealSwapMeta> adminSwap;
  struct Case {
    const TTransDialogMeta* meta;
    bool administrator;
    const char* transaction;
  };
  const Case cases[] = {
      {&adminNegdeal, false, "NEGDEAL"},
      {&adminNegdeal, true, "OPR_NEGDEAL"},
      {&adminSwap, false, "NEGDEAL_SWAP"},
      {&adminSwap, true, "OPR_NEGDEAL_SWAP"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.transaction);
    // Set before Open, so the dialog sees the right user from its construction on. The flag is a
    // global because the test does not construct the dialog itself.
    gAdministrator = c.administrator;
    auto dialog = Open<TdlgMarkedBuySell>(*c.meta, "CNGD", "");
    EXPECT_EQ(dialog->TransactionName(), S(c.transaction));
  }
  // A global outlives the fixture, so it is put back for the tests that follow.
  gAdministrator = false;
}

TEST_F(NegdealSwapTest, TheSwapPriceMayBeNegativeOrZeroButNotEmpty) {
  auto dialog = Open<TdlgTransNegdealSwap>(swap, "CNGD", "USD000TODTOM");
  ASSERT_EQ(dialog->CurrentSec(), S("USD000TODTOM"));
  TfrmTransElemPriceC* price = dialog->frmPrice();
  EXPECT_TRUE(price->NegativeAllowed);
  EXPECT_EQ(price->RequireValue, rvNotNull);
  for (const char* text : {"-0.0150", "0"}) {
    SCOPED_TRACE(text);
    price->EdPrice()->SetText(S(text));
    EXPECT_TRUE(price->InputAccepted());
  }
  // Emptiness is the one thing rvNotNull refuses here: "0" and "-0.0150" passed just above, while
  // clearing the edit makes the frame reject its input.
  price->EdPrice()->SetText(QString());
  EXPECT_FALSE(price->InputAccepted());
}

// The blocks run in order on one port, and its field lists are changed between them. A change
// stays in force for the later blocks, so their order matters.
TEST_F(NegdealSwapTest, TheFramesFollowTheInterfacesFields) {
  // The deals carry the addressee's alias, the swaps do not; neither has a trade type.
  port.Fields[S("NEGDEAL")] << S("CPUSERALIAS");
  {
    SCOPED_TRACE("negotiated deal");
    auto dialog = Open<TdlgTransNegdeal>(negdeal, "CNGD", "USD000UTSTOM");
    EXPECT_NE(dialog->frmCpUserAlias(), nullptr);
    EXPECT_EQ(dialog->frmCcpTradeType(), nullptr);
    ASSERT_NE(dialog->frmSettleCode(), nullptr);
    // The settle code frame exists, but its query for the security's own codes stays hidden for an
    // ordinary deal.
    EXPECT_FALSE(dialog->frmSettleCode()->QuerySecSettleCodes()->Visible());
  }
  {
    SCOPED_TRACE("swap deal");
    auto dialog = Open<TdlgTransNegdealSwap>(swap, "CNGD", "USD000TODTOM");
    // CPUSERALIAS was added to NEGDEAL alone, so the swap, which has a transaction of its own,
    // shows no alias frame.
    EXPECT_EQ(dialog->frmCpUserAlias(), nullptr);
    EXPECT_NE(dialog->frmSettleCode(), nullptr);
  }
  {
    SCOPED_TRACE("a market whose deals have no settle codes");
    // The field is taken from NEGDEAL, yet it is the swap dialog that loses its frame: for settle
    // codes the swap goes by the plain deal's fields, unlike the alias above.
    port.Fields[S("NEGDEAL")].removeAll(S("SETTLECODE"));
    auto dialog = Open<TdlgTransNegdealSwap>(swap, "CNGD", "USD000TODTOM");
    EXPECT_EQ(dialog->frmSettleCode(), nullptr);
    // Looks the frame up by type as well, so it is really absent and not merely missing from the
    // accessor.
    EXPECT_EQ(dialog->FindFrame<TfrmTransElemSettleCodeA>(), nullptr);
  }
}

TEST_F(NegdealSwapTest, TheMatchReferenceGoesWithinItsTenCharacters) {
  auto dialog = Open<TdlgTransNegdealSwap>(swap, "CNGD", "USD000TODTOM");
  TRvsParams shown;
  shown.Put(S("MATCHREF"), Variant(S("REF-0123456789")));
  // "REF-0123456789" has fourteen characters. Displaying it cuts it to the first ten,
  // "REF-012345", and that shortened text is what GatherParams then sends.
  dialog->DisplayParams(&shown);
  EXPECT_EQ(dialog->frmMatchRef()->edMatchRef()->Text(), S("REF-012345"));
  TRvsParams params;
  dialog->GatherParams(&params);
  EXPECT_EQ(VarToStr(params.Get(S("MATCHREF"))), S("REF-012345"));
  // A transaction without the field: the edit is disabled and nothing goes.
  port.Fields[S("NEGDEAL_SWAP")].removeAll(S("MATCHREF"));
  auto without = Open<TdlgTransNegdealSwap>(swap, "CNGD", "USD000TODTOM");
  EXPECT_FALSE(without->frmMatchRef()->edMatchRef()->Enabled());
  TRvsParams none;
  without->GatherParams(&none);
  EXPECT_EQ(none.Find(S("MATCHREF")), nullptr);
}

// The order true, then false matters: removing CLIENTCODE from the port is not undone within the
// test. The field is removed from ORDER, whose fields decide this for the swap deal too.
TEST_F(NegdealSwapTest, TheAccountFollowsTheClientCodes) {
  for (bool clientCodes : {true, false}) {
    SCOPED_TRACE(clientCodes);
    if (!clientCodes)
      port.Fields[S("ORDER")].removeAll(S("CLIENTCODE"));
    // Opened in the accept mode so that the accepted deal's number can be checked under both
    // account arrangements.
    auto dialog = Open<TdlgTransNegdealSwap>(swap, "CNGD", "USD000TODTOM", dmAccept);
    // The two arrangements exclude each other: either the trading account group, or the client
    // reference together with a default account object.
    EXPECT_EQ(dialog->frmTrdAcc() != nullptr, clientCodes);
    EXPECT_EQ(dialog->frmClientRef() != nullptr, !clientCodes);
    EXPECT_EQ(dialog->Account() != nullptr, !clientCodes);
    dialog->OrdinalNumber = Variant(int64_t(31));
    TRvsParams params;
    dialog->GatherParams(&params);
    const TRvsParam* account = params.Find(S("ACCOUNT"));
    // Without client codes the default account goes, not shown in the confirmation.
    if (!clientCodes) {
      ASSERT_NE(account, nullptr);
      EXPECT_FALSE(account->Visible());
    }
    const TRvsParam* accepted = params.Find(S("ACCEPTEDORDERNO"));
    ASSERT_NE(accepted, nullptr);
    EXPECT_EQ(VarToStr(accepted->Value()), S("31"));
    EXPECT_FALSE(accepted->Visible());
  }
}

// The firm frame starts at the user's own firm, MB0001. Changing it to MB0002 must reach whichever
// object holds the account in that arrangement.
TEST_F(NegdealSwapTest, TheTradingFirmChoosesTheAccounts) {
  for (bool clientCodes : {true, false}) {
    SCOPED_TRACE(clientCodes);
    if (!clientCodes)
      port.Fields[S("ORDER")].removeAll(S("CLIENTCODE"));
    auto dialog = Open<TdlgTransNegdealSwap>(swap, "CNGD", "USD000TODTOM");
    TfrmTransElemFirm* firm = dialog->frmTrdAccFirm();
    EXPECT_EQ(firm->FirmID(), S("MB0001"));
    // The frame sends its firm under this name, which keeps it apart from the counterparty's
    // CPFIRMID.
    EXPECT_EQ(firm->FirmIDName, S("TRDACCFIRMID"));
    firm->lcFirm()->SetKeyValue(Variant(S("MB0002")));
    // The change is also reported to the dialog directly, so the test exercises the handler that
    // passes the firm on to the account.
    dialog->FrameChanged(firm, firm->lcFirm());
    if (clientCodes)
      EXPECT_EQ(dialog->frmTrdAcc()->FirmID(), S("MB0002"));
    else
      EXPECT_EQ(dialog->Account()->FirmID(), S("MB0002"));
  }
}

// A positions module that answers every maximum-quantity request with 77 lots.
class TFixedPositions : public IPositionsModule {
 public:
  bool Available() const override { return true; }
  bool CanCalculateBankAcc(const QString&) const override { return true; }
  std::shared_ptr<IPositionFutures> LoadPositions(const QString&) override { return nullptr; }
  // Keeps the dialog it was called with, so the test can tell that the request came from the
  // dialog under test. The order is ignored: the answer is 77 whatever it contains.
  bool CalculateMaxOrderQty(TdlgBaseKQ* dialog, const TRMOrder&, int64_t& maxQty,
                            int64_t& second) override {
    Asked = dialog;
    maxQty = 77;
    second = 0;
    return true;
  }
  // Single limits play no part in this test, so none is ever calculated.
  bool CalculateOrderSingleLimit(TdlgBaseKQ*, const TRMOrder&, TRMSingleLimit&) override {
    return false;
  }
  // Not owned and never dereferenced; it serves for comparing addresses.
  TdlgBaseKQ* Asked = nullptr;
};

TEST_F(NegdealSwapTest, TheDealDialogsCalculateThroughTheirQuantityFrame) {
  TFixedPositions positions;
  // The dialogs find the module through this registration, as nothing is passed to them when they
  // open.
  SetPositionsModule(&positions);
  TTransNegdealComplexMeta complex;
  TTransNegdealSwapComplexMeta swapComplex;
  for (const TTransDialogMeta* meta :
       {static_cast<const TTransDialogMeta*>(&negdeal), static_cast<const TTransDialogMeta*>(&swap),
        static_cast<const TTransDialogMeta*>(&complex),
        static_cast<const TTransDialogMeta*>(&swapComplex)}) {
    SCOPED_TRACE(meta->ClassName().toStdString());
    // The same security is asked for in all four dialogs, swaps included. That does not matter
    // here, as the module's answer does not depend on it.
    auto dialog = Open<TdlgMarkedBuySell>(*meta, "CNGD", "USD000UTSTOM");
    // The calculator is an interface of the dialog itself, reached by a cast from the common base;
    // a null result means the dialog cannot calculate.
    auto* calculator = dynamic_cast<IRMOrderCalculator*>(dialog.get());
    ASSERT_NE(calculator, nullptr);
    const TRMOrder order;
    int64_t maxQty = 0;
    int64_t second = 0;
    // Cleared before each request, so a pointer left by the previous dialog cannot satisfy the
    // comparison below.
    positions.Asked = nullptr;
    EXPECT_TRUE(calculator->CalculateMaxQty(&order, maxQty, second));
    EXPECT_EQ(maxQty, 77);
    EXPECT_EQ(positions.Asked, dialog.get());
    // The module would answer true to any request, so this false comes from the dialog refusing a
    // missing order.
    EXPECT_FALSE(calculator->CalculateMaxQty(nullptr, maxQty, second));
  }
  // The module is a local of this test, so its address must not stay registered for later ones.
  SetPositionsModule(nullptr);
}

} // namespace
