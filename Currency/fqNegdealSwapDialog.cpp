/*
 * Sets up the dialog that enters one side of a swap deal, and keeps its account in step with the
 * frames. BuildForm names the tabs and builds the frames; FormCreate picks the transaction, sets
 * the filters and creates the frames, then the account. While the user edits, FrameChanged
 * forwards changes to fFrames, and InputAccepted holds the deal back until the account is ready.
 * BeforeExecute completes the parameters just before sending.
 */
#include "Currency/fqNegdealSwapDialog.h"

#include "Currency/fqAccount.h"
#include "Currency/fqBoardFilters.h"
#include "Currency/fqTransElemPriceFrame.h"
#include "Currency/fqTransElemQtyFrame.h"
#include "Currency/fqTransElemSecFrame.h"
#include "Repository/TransElem/zoTransElemSession.h"
#include "libraries/Rvs/Source/Data/RvsParams.h"
#include "libraries/TarvoControls/Source/TarvoTabControlModel.h"
#include "libraries/TarvoLocale/Source/zoConsts.h"

namespace {

const QString kNegdealSwap = QStringLiteral("NEGDEAL_SWAP");

} // namespace

QString TTransNegdealSwapMeta::ClassName() const {
  return QStringLiteral("TdlgTransNegdealSwap");
}

QString TTransNegdealSwapMeta::DefaultTransName() const {
  return kNegdealSwap;
}

QString TTransNegdealSwapMeta::ConfirmPrompt() const {
  QString text = ConstValue(u"ConfirmNegdealSWAP");
  return text.isEmpty() ? QStringLiteral("SWAP negdeal") : text;
}

TdlgBaseTransaction* TTransNegdealSwapMeta::NewInstance(QObject* owner, TRvsStore* store,
                                                        TDialogMode mode,
                                                        TRvsMarketType market) const {
  return new TdlgTransNegdealSwap(*this, owner, store, mode, market, TdlgBaseKQ::DefaultManager(),
                                  TdlgBaseKQ::DefaultValueSets());
}

std::shared_ptr<const TTransDialogMeta> NegdealSwapDialogClass() {
  static const std::shared_ptr<const TTransDialogMeta> kMeta =
      std::make_shared<TTransNegdealSwapMeta>();
  return kMeta;
}

TdlgTransNegdealSwap::~TdlgTransNegdealSwap() = default;

// Virtual, so a derived dialog can answer differently; FormCreate reads the answer once, when it
// chooses the transaction.
bool TdlgTransNegdealSwap::IsAdministrator() const {
  return TransElemIsAdministrator();
}

void TdlgTransNegdealSwap::BuildForm() {
  TdlgMarkedBuySell::BuildForm();
  SetCaption(QStringLiteral("Enter SWAP Negdeal"));
  TTabControlModel& tabs = BuySell()->Tabs();
  tabs.SetTabText(0, QStringLiteral("Sell/Buy"));
  tabs.SetTabText(1, QStringLiteral("Buy/Sell"));
  fFrames.Build(*this, false);
}

void TdlgTransNegdealSwap::FormCreate() {
  // An administrator's dialog replaces the meta object's default transaction name with the
  // operator's one.
  SetTransactionName(IsAdministrator() ? QStringLiteral("OPR_NEGDEAL_SWAP") : kNegdealSwap);
  TfrmTransElemSecC* sec = fFrames.Sec;
  sec->OrderMethods().Add(4, mmAnyBitSet);
  // Not on the weighted-average, repo-fixing and fixing boards, nor on the over-the-counter,
  // special and clearing ones.
  AddBoardGroupsFilter(sec->BoardsFilter(), 1, 1, prNE);
  sec->SecurityFilter().Add(QStringLiteral("INSTRTYPE"), Variant(QStringLiteral("W")));
  // As a difference of two legs the price may be 0 or negative, but it must be filled in.
  fFrames.Price->RequireValue = rvNotNull;
  fFrames.Price->NegativeAllowed = true;
  fFrames.Create(*this);
  TdlgMarkedBuySell::FormCreate();
  // The account is created last, when both the frames and the inherited form have been set up.
  fFrames.CreateAccount(*this);
  fConfirmationOverridable = true;
}

void TdlgTransNegdealSwap::GatherParams(TRvsParams* params) {
  TdlgMarkedBuySell::GatherParams(params);
  fFrames.GatherParams(*this, params);
}

bool TdlgTransNegdealSwap::InputAccepted() {
  // The account is tested first, so the inherited checks do not run while it is still pending.
  return fFrames.AccountReady() && TdlgMarkedBuySell::InputAccepted();
}

void TdlgTransNegdealSwap::FrameChanged(TfrmBaseTransaction* sender, TTransControl* control) {
  TdlgMarkedBuySell::FrameChanged(sender, control);
  fFrames.FrameChanged(*this, control);
}

void TdlgTransNegdealSwap::BeforeExecute(QString& transName, TRvsParams* params) {
  TdlgMarkedBuySell::BeforeExecute(transName, params);
  // With client codes the dialog has no default account to take ACCOUNT from, so this step applies
  // without them. It follows the inherited call in order to work on the parameters that call
  // leaves behind.
  if (!fFrames.ClientCodes)
    FillDefaultAccount(this, *params);
}

IRMOrderCalculator* TdlgTransNegdealSwap::QtyCalculator() const {
  return fFrames.Qty;
}
