#include "Currency/fqDualOrderSwapDialog.h"

#include "Currency/fqOTCT.h"
#include "Currency/fqTransElemPriceFrame.h"
#include "Currency/fqTransElemQtyFrame.h"
#include "Currency/fqTransElemSecFrame.h"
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

std::shared_ptr<const TTransDialogMeta> DualOrderSwapDialogClass() {
  static const std::shared_ptr<const TTransDialogMeta> kMeta =
      std::make_shared<TDualOrderSwapMeta>();
  return kMeta;
}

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
  TfrmTransElemSecC* sec = frmSec();
  // Swaps only.
  sec->SecurityFilter().Put(QStringLiteral("INSTRTYPE"), Variant(QStringLiteral("W")));
  sec->OrderMethods().Add(3, mmAnyBitSet);
  // No swap orders on the over-the-counter, fixing, weighted-average and special boards.
  sec->BoardsAccept = [](TRvsView*, TRvsRecord* board, bool& accept) {
    accept = accept && !RecordBoardInGroups(board, 0, 1);
  };
  sec->DefaultBoard = QStringLiteral("CETS");
  // Buying a swap sells its near leg and buys its far one.
  BuyBox()->SetCaption(QStringLiteral(" Sell/Buy "));
  SellBox()->SetCaption(QStringLiteral(" Buy/Sell "));
  Buy()->SetCaption(QStringLiteral("Sell/Buy"));
  Sell()->SetCaption(QStringLiteral("Buy/Sell"));
  // A swap's price is the difference of its legs' prices, and may be below zero.
  for (TfrmTransElemPriceC* price : {frmPriceBuy(), frmPriceSell()}) {
    price->RequireValue = rvNotNull;
    price->NegativeAllowed = true;
  }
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

void TdlgDualOrderSwap::BeforeExecute(QString& transName, TRvsParams* params) {
  TdlgDualBase::BeforeExecute(transName, params);
  for (const char* name : {"PRICE", "QUANTITY", "HIDDEN"})
    if (!params->Find(QString::fromLatin1(name)))
      PutInvisible(params, name, Variant(0));
  PutInvisible(params, "PRICEYIELDENTERTYPE", Variant(QStringLiteral("P")));
  PutInvisible(params, "SPLITFLAG", Variant(QStringLiteral("S")));
  PutInvisible(params, "MKTLIMIT", Variant(QStringLiteral("L")));
}
