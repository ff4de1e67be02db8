/*
 * Assembles the two-sided entry of negotiated swap deals on top of TdlgDualBase. One shared meta
 * object names the dialog and creates it, and registration wraps that same object in a
 * TNegdealTransDialogClass. BuildCommon and BuildSide fill the frame pointers that FormCreate goes
 * on to use, so they must have run before it. GatherParams then adds to what the base class has
 * collected.
 */
#include "Currency/fqDualNegdealSwapDialog.h"

#include "Currency/fqNegdealDialog.h"
#include "Currency/fqTransElemCpFirmFrame.h"
#include "Currency/fqTransElemIDSwitcherFrame.h"
#include "Currency/fqTransElemMatchRefFrame.h"
#include "Platform/Rtl/ClassRegistry.h"
#include "Repository/TransElem/zoTransElemCpUserAliasFrame.h"
#include "libraries/Rvs/Source/Data/RvsParams.h"
#include "libraries/TarvoLocale/Source/zoConsts.h"

QString TDualNegdealSwapMeta::ClassName() const {
  return QStringLiteral("TdlgDualNegdealSwap");
}

QString TDualNegdealSwapMeta::DefaultTransName() const {
  return QStringLiteral("NEGDEAL_SWAP");
}

// The keyed text wins; the English words stand in only when it is empty, so the prompt is never
// empty.
QString TDualNegdealSwapMeta::ConfirmPrompt() const {
  const QString text = ConstValue(u"ConfirmNegdealSWAP");
  return text.isEmpty() ? QStringLiteral("SWAP negdeal") : text;
}

TdlgBaseTransaction* TDualNegdealSwapMeta::NewInstance(QObject* owner, TRvsStore* store,
                                                       TDialogMode mode,
                                                       TRvsMarketType market) const {
  return new TdlgDualNegdealSwap(*this, owner, store, mode, market, TdlgBaseKQ::DefaultManager(),
                                 TdlgBaseKQ::DefaultValueSets());
}

// The static is built on the first call, and later calls return the same object.
std::shared_ptr<const TTransDialogMeta> DualNegdealSwapDialogClass() {
  static const std::shared_ptr<const TTransDialogMeta> kMeta =
      std::make_shared<TDualNegdealSwapMeta>();
  return kMeta;
}

void RegisterDualNegdealSwapDialogs() {
  RegisterClass(std::make_shared<TNegdealTransDialogClass>(DualNegdealSwapDialogClass()));
}

void TdlgDualNegdealSwap::BuildCommon() {
  fCpFirm = Add<TfrmTransElemFqFirm>();
  fIDSwitcher = Add<TfrmTransElemIDSwitcher>();
  fCpUserAlias = Add<TfrmTransElemCpUserAlias>();
}

// A side other than 'B' counts as the sell side. The two frames get names of their own, as both
// live in one dialog.
void TdlgDualNegdealSwap::BuildSide(TDualSideBox* box, QChar side) {
  const bool buy = side == u'B';
  (buy ? fMatchRefBuy : fMatchRefSell) = box->Add<TfrmTransElemMatchRef>(
      buy ? QStringLiteral("frmMatchRefBuy") : QStringLiteral("frmMatchRefSell"));
}

// The transaction names, the security choice and the swap sides are set before the base FormCreate
// runs, while the withdraw parameter is added after it; keep that order when adding steps.
void TdlgDualNegdealSwap::FormCreate() {
  SetCaption(QStringLiteral("Enter SWAP Negdeal"));
  SetTransactionName(IsAdministrator() ? QStringLiteral("OPR_NEGDEAL_SWAP")
                                       : QStringLiteral("NEGDEAL_SWAP"));
  SetWithdrawTransaction(QStringLiteral("WD_NEGDEAL"));
  fCanSwapPQ = false;
  // Swaps only; not on the weighted-average, repo-fixing and fixing boards, nor on the
  // over-the-counter, special and clearing ones.
  ChooseSecurities(true, 4, 1, 1, QStringLiteral("CNGD"));
  fCpFirm->SetFirmTypeMask(1);
  MakeSwapSides();
  // Without alias support the frame is deleted and its pointer cleared, so frmCpUserAlias() gives
  // null instead of a dangling pointer.
  if (!fCpUserAlias->Supported()) {
    delete fCpUserAlias;
    fCpUserAlias = nullptr;
  }
  for (TTransCheckBox* withdraw : {WithdrawBuy(), WithdrawSell()}) {
    withdraw->SetVisible(false);
    withdraw->SetEnabled(false);
  }
  TdlgDualBase::FormCreate();
  AddWithdrawParamName(QStringLiteral("SENTRECV"));
}

void TdlgDualNegdealSwap::GatherParams(TRvsParams* params) {
  TdlgDualBase::GatherParams(params);
  params->Put(QStringLiteral("SENTRECV"), Variant(QStringLiteral("S")))->SetVisible(false);
  // Accepting a received deal names it, or the side would only enter a deal of its own.
  if (Mode() == dmAccept)
    params->Put(QStringLiteral("ACCEPTEDORDERNO"), OrdinalNumber)->SetVisible(false);
}
