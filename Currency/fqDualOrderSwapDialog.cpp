/*
 * Builds the dialog for a swap bought and a swap sold by order, with a hidden-quantity frame on
 * each side. BuildSide creates those frames, FormCreate enables them according to the
 * transaction's fields, and BindSides ties each to its side's quantity. BeforeExecute completes
 * the parameters after the base class, including those for which this dialog adds no frame.
 */
#include "Currency/fqDualOrderSwapDialog.h"

#include "Currency/fqTransElemQtyFrame.h"
#include "Repository/TransElem/zoTransElemHiddenFrame.h"
#include "libraries/Rvs/Source/Data/RvsParams.h"
#include "libraries/TarvoLocale/Source/zoConsts.h"

namespace {

void PutInvisible(TRvsParams* params, const char* name, const Variant& value) {
  params->Put(QString::fromLatin1(name), value)->SetVisible(false);
}

} // namespace

QString TDualOrderSwapMeta::ClassName() const {
  return QStringLiteral("TdlgDualOrderSwap");
}

QString TDualOrderSwapMeta::DefaultTransName() const {
  return QStringLiteral("ORDER_SWAP");
}

// An empty keyed text falls back to the English words.
QString TDualOrderSwapMeta::ConfirmPrompt() const {
  const QString text = ConstValue(u"ConfirmOrderSWAP");
  return text.isEmpty() ? QStringLiteral("SWAP order") : text;
}

TdlgBaseTransaction* TDualOrderSwapMeta::NewInstance(QObject* owner, TRvsStore* store,
                                                     TDialogMode mode,
                                                     TRvsMarketType market) const {
  return new TdlgDualOrderSwap(*this, owner, store, mode, market, TdlgBaseKQ::DefaultManager(),
                               TdlgBaseKQ::DefaultValueSets());
}

// Every call returns the same meta object, made on first use.
std::shared_ptr<const TTransDialogMeta> DualOrderSwapDialogClass() {
  static const std::shared_ptr<const TTransDialogMeta> kMeta =
      std::make_shared<TDualOrderSwapMeta>();
  return kMeta;
}

// Only 'B' selects the buy pointer; another letter would overwrite the sell one. Both pointers
// must be set before FormCreate and BindSides, which use them unchecked.
void TdlgDualOrderSwap::BuildSide(TDualSideBox* box, QChar side) {
  const bool buy = side == u'B';
  (buy ? fHiddenBuy : fHiddenSell) = box->Add<TfrmTransElemHidden>(
      buy ? QStringLiteral("frmHiddenBuy") : QStringLiteral("frmHiddenSell"));
}

void TdlgDualOrderSwap::FormCreate() {
  SetCaption(QStringLiteral("Enter SWAP Order"));
  SetTransactionName(IsAdministrator() ? QStringLiteral("OPR_ORDER_SWAP")
                                       : QStringLiteral("ORDER_SWAP"));
  SetWithdrawTransaction(QStringLiteral("WD_ORDERS"));
  fCanSwapPQ = false;
  // Swaps only; no swap orders on the over-the-counter, fixing, weighted-average and special
  // boards.
  ChooseSecurities(true, 3, 0, 1, QStringLiteral("CETS"));
  MakeSwapSides();
  // The field is looked up after the transaction name is set, since an administrator enters under
  // a different transaction. Without a HIDDEN field neither side lets a hidden quantity be
  // entered.
  const bool hidden = HasTransactionField(QStringLiteral("HIDDEN"));
  fHiddenBuy->SetFrameEnabled(hidden);
  fHiddenSell->SetFrameEnabled(hidden);
  FreeSettleCode();
  TdlgDualBase::FormCreate();
}

void TdlgDualOrderSwap::BindSides() {
  TdlgDualBase::BindSides();
  fHiddenBuy->SetQtyFrame(frmQtyBuy());
  fHiddenSell->SetQtyFrame(frmQtySell());
}

// Runs on the parameters as the base leaves them. Absent numbers become 0, while a value already
// present is left alone: a PRICE of -0.02 stays, because the test is for presence and not for sign
// or size.
void TdlgDualOrderSwap::BeforeExecute(QString& transName, TRvsParams* params) {
  TdlgDualBase::BeforeExecute(transName, params);
  for (const char* name : {"PRICE", "QUANTITY", "HIDDEN"})
    if (!params->Find(QString::fromLatin1(name)))
      PutInvisible(params, name, Variant(0));
  PutInvisible(params, "PRICEYIELDENTERTYPE", Variant(QStringLiteral("P")));
  PutInvisible(params, "SPLITFLAG", Variant(QStringLiteral("S")));
  // No order-type frame is added by this dialog, so the type is set here as a constant.
  PutInvisible(params, "MKTLIMIT", Variant(QStringLiteral("L")));
}
