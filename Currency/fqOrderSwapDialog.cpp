/*
 * Builds and runs the swap order dialog on top of TdlgMarkedBuySell. BuildForm creates the frames;
 * FormCreate picks the transaction, restricts boards and securities and takes away frames the
 * transaction or trading system does not support. FrameChanged keeps the accounts in step with the
 * firm, and before sending, GatherParams adds the default account and BeforeExecute forces the
 * fixed order fields. The limit calculations go to the quantity frame.
 */
#include "Currency/fqOrderSwapDialog.h"

#include "Currency/fqAccount.h"
#include "Currency/fqOTCT.h"
#include "Currency/fqTradeEntry.h"
#include "Currency/fqTransElemClientRefFrame.h"
#include "Currency/fqTransElemCommissionFrame.h"
#include "Currency/fqTransElemPriceFrame.h"
#include "Currency/fqTransElemQtyFrame.h"
#include "Currency/fqTransElemSecFrame.h"
#include "Currency/zoAccount.h"
#include "Repository/TransElem/zoTransElemCcpTradeTypeFrame.h"
#include "Repository/TransElem/zoTransElemFirmFrame.h"
#include "Repository/TransElem/zoTransElemHiddenFrame.h"
#include "Repository/TransElem/zoTransElemLifeTimeFrame.h"
#include "Repository/TransElem/zoTransElemMemberFrame.h"
#include "Repository/TransElem/zoTransElemRmCheckFrame.h"
#include "Repository/TransElem/zoTransElemSession.h"
#include "Repository/TransElem/zoTransElemTrdAccFrame.h"
#include "libraries/Rvs/Source/Data/RvsParams.h"
#include "libraries/Rvs/Source/Data/RvsRecords.h"
#include "libraries/TarvoControls/Source/TarvoTabControlModel.h"
#include "libraries/TarvoLocale/Source/Translate.h"
#include "libraries/TarvoLocale/Source/zoConsts.h"

#include <QRegularExpression>

QString TTransOrderSwapMeta::ClassName() const {
  return QStringLiteral("TdlgTransOrderSwap");
}

// The same name for every user; the dialog sets its own in FormCreate, where an administrator gets
// OPR_ORDER_SWAP.
QString TTransOrderSwapMeta::DefaultTransName() const {
  return QStringLiteral("ORDER_SWAP");
}

TdlgBaseTransaction* TTransOrderSwapMeta::NewInstance(QObject* owner, TRvsStore* store,
                                                      TDialogMode mode,
                                                      TRvsMarketType market) const {
  return new TdlgTransOrderSwap(*this, owner, store, mode, market, TdlgBaseKQ::DefaultManager(),
                                TdlgBaseKQ::DefaultValueSets());
}

std::shared_ptr<const TTransDialogMeta> OrderSwapDialogClass() {
  // Made on the first call and shared from then on, so every caller gets the same object.
  static const std::shared_ptr<const TTransDialogMeta> kMeta =
      std::make_shared<TTransOrderSwapMeta>();
  return kMeta;
}

TdlgTransOrderSwap::~TdlgTransOrderSwap() = default;

bool TdlgTransOrderSwap::IsAdministrator() const {
  return TransElemIsAdministrator();
}

void TdlgTransOrderSwap::BuildForm() {
  TdlgMarkedBuySell::BuildForm();
  SetCaption(QStringLiteral("Enter SWAP Order"));
  // Buying a swap sells its near leg and buys its far one: the buy tab reads "Sell/Buy".
  const QStringList sides = Translator()
                                .Translate(u"TransOrderSwap", u"BuySell.Tabs.Strings",
                                           QStringLiteral("Sell/Buy\nBuy/Sell"))
                                .split(QRegularExpression(QStringLiteral("\r\n|\r|\n")));
  // The pattern above tries \r\n first, so a Windows line break leaves no empty item between the
  // captions. The loop stops at the shorter of tabs and captions: a translation of one line
  // renames the first tab and leaves the second as it was.
  TTabControlModel& tabs = BuySell()->Tabs();
  for (int i = 0; i < tabs.Count() && i < sides.size(); ++i)
    tabs.SetTabText(i, sides.at(i));
  // Frames added through the panel lie on the side panel, those added to the dialog itself below
  // it.
  TTransRectangle* panel = BuySellPanel();
  fSec = panel->Add<TfrmTransElemSecC>();
  fPrice = panel->Add<TfrmTransElemPriceC>();
  fQty = panel->Add<TfrmTransElemQtyC>();
  // The hidden quantity under the quantity it hides a part of, as in the order dialog.
  fHidden = panel->Add<TfrmTransElemHidden>();
  fLifeTime = Add<TfrmTransElemLifeTime>();
  fClientRef = Add<TfrmTransElemClientRef>();
  fMember = panel->Add<TfrmTransElemMember>();
  fTrdAcc = Add<TfrmTransElemTrdAccGroup>(QStringLiteral("frmTrdAcc"));
  fRmCheck = Add<TfrmTransElemRmCheck>();
  fCommission = Add<TfrmTransElemCommission>();
  fTrdAccFirm = Add<TfrmTransElemFirm>(QStringLiteral("frmTrdAccFirm"));
  fCcpTradeType = Add<TfrmTransElemCcpTradeType>();
}

void TdlgTransOrderSwap::FormCreate() {
  SetTransactionName(IsAdministrator() ? QStringLiteral("OPR_ORDER_SWAP")
                                       : QStringLiteral("ORDER_SWAP"));
  fSec->OrderMethods().Add(3, mmAnyBitSet);
  // No swap orders on the over-the-counter, fixing, weighted-average and special boards.
  fSec->BoardsAccept = [](TRvsView*, TRvsRecord* board, bool& accept) {
    // The handler can only narrow the choice: a board refused before stays refused.
    accept = accept && !RecordBoardInGroups(board, 0, 1);
  };
  // Swaps only.
  fSec->SecurityFilter().Put(QStringLiteral("INSTRTYPE"), Variant(QStringLiteral("W")));
  fSec->DefaultBoard = QStringLiteral("CETS");
  CloseOnSuccess = true;
  fQty->ShowFaceValue = true;
  // A swap's price is the difference of its legs' prices, and may be below zero.
  fPrice->NegativeAllowed = true;
  if (!HasTransactionField(QStringLiteral("HIDDEN")))
    fHidden->HideAndAdjustRest();
  CreateAccountFrames(*this);
  if (!fCcpTradeType->Supported()) {
    // Removed before the inherited FormCreate runs, so that step no longer meets the frame. The
    // pointer is cleared because frmCcpTradeType promises null in this case.
    delete fCcpTradeType;
    fCcpTradeType = nullptr;
  }
  TdlgMarkedBuySell::FormCreate();
  CreateDefaultAccount(this);
  fConfirmationOverridable = true;
}

void TdlgTransOrderSwap::GatherParams(TRvsParams* params) {
  // The inherited step comes first, so the default account goes into params that already hold what
  // was gathered there.
  TdlgMarkedBuySell::GatherParams(params);
  PutDefaultAccount(*params, fAccount.get());
}

bool TdlgTransOrderSwap::InputAccepted() {
  // While the default account is not ready, the inherited check is not run at all.
  return DefaultAccountReady(fAccount.get()) && TdlgMarkedBuySell::InputAccepted();
}

void TdlgTransOrderSwap::FrameChanged(TfrmBaseTransaction* sender, TTransControl* control) {
  TdlgMarkedBuySell::FrameChanged(sender, control);
  // The dialog has a single set of firm, account frame and default account, so the list holds one
  // entry.
  FollowEntryFirm(*this, fMember, control, {{fTrdAccFirm, fTrdAcc, fAccount.get()}});
}

void TdlgTransOrderSwap::BeforeExecute(QString& transName, TRvsParams* params) {
  // The fixed values are written after the inherited step, so nothing it puts into the params can
  // replace them.
  TdlgMarkedBuySell::BeforeExecute(transName, params);
  PutUnlisted(*params, QStringLiteral("PRICEYIELDENTERTYPE"), "P");
  PutUnlisted(*params, QStringLiteral("MKTLIMIT"), "L");
  PutUnlisted(*params, QStringLiteral("SPLITFLAG"), "S");
  EnsureOrderFields(*params);
  // With client codes nothing is filled in and the params keep the account they have.
  if (!fClientCodes)
    FillDefaultAccount(this, *params);
}

bool TdlgTransOrderSwap::Confirm(TRvsParams* params) {
  // A missing text falls back to a fixed one, so the question is not shown empty.
  QString question = ConstValue(u"ConfirmOrderSWAP");
  if (question.isEmpty())
    question = QStringLiteral("SWAP order");
  return ShowConfirmation(question, TransactionName(), params, ConfirmFlags());
}

// This and the three calculations below need fQty, which is null until BuildForm has run.
bool TdlgTransOrderSwap::CanCalculate(int kind) {
  return fQty->CanCalculate(kind);
}

bool TdlgTransOrderSwap::CalculateLimits(const TRMOrder* order, TRMSingleLimit& limits) {
  return fQty->CalculateLimits(order, limits);
}

bool TdlgTransOrderSwap::CalculateMaxQty(const TRMOrder* order, int64_t& maxQty, int64_t& second) {
  return fQty->CalculateMaxQty(order, maxQty, second);
}

bool TdlgTransOrderSwap::CalculateSingleLimit(const TRMOrder* order, TRMSingleLimit& limits) {
  return fQty->CalculateSingleLimit(order, limits);
}
