/*
 * Builds the buy-and-sell order dialog from shared frames and a hidden-quantity and value frame
 * per side. BuildCommon and BuildSide create the frames, FormCreate configures them, and BindSides
 * connects each side's frames with one another. SecurityChanged later enables or disables the
 * value frames for the security chosen, and BeforeExecute fills the parameters an order must carry
 * before it is sent. The overrides of these last three steps call the base class first and build
 * on its result.
 */
#include "Currency/fqDualOrderDialog.h"

#include "Currency/fqTransElemPriceFrame.h"
#include "Currency/fqTransElemQtyFrame.h"
#include "Repository/TransElem/zoTransElemHiddenFrame.h"
#include "Repository/TransElem/zoTransElemImmCancelFrame.h"
#include "Repository/TransElem/zoTransElemMktLimitVWAPFrame.h"
#include "Repository/TransElem/zoTransElemValueFrame.h"
#include "libraries/Rvs/Source/Data/RvsParams.h"
#include "libraries/TarvoLocale/Source/zoConsts.h"

namespace {

// Sets the value and hides the parameter in one step, through the parameter that Put returns.
// Names are plain Latin-1 literals.
void PutInvisible(TRvsParams* params, const char* name, const Variant& value) {
  params->Put(QString::fromLatin1(name), value)->SetVisible(false);
}

} // namespace

QString TDualOrderMeta::ClassName() const {
  return QStringLiteral("TdlgDualOrder");
}

QString TDualOrderMeta::DefaultTransName() const {
  return QStringLiteral("ORDER");
}

QString TDualOrderMeta::ConfirmPrompt() const {
  const QString text = ConstValue(u"ConfirmOrder");
  return text.isEmpty() ? QStringLiteral("order") : text;
}

// The dialog is allocated here and returned as a raw pointer, with the owner passed on to its
// constructor.
TdlgBaseTransaction* TDualOrderMeta::NewInstance(QObject* owner, TRvsStore* store, TDialogMode mode,
                                                 TRvsMarketType market) const {
  return new TdlgDualOrder(*this, owner, store, mode, market, TdlgBaseKQ::DefaultManager(),
                           TdlgBaseKQ::DefaultValueSets());
}

std::shared_ptr<const TTransDialogMeta> DualOrderDialogClass() {
  static const std::shared_ptr<const TTransDialogMeta> kMeta = std::make_shared<TDualOrderMeta>();
  return kMeta;
}

void TdlgDualOrder::BuildCommon() {
  fMktLimit = Add<TfrmTransElemMktLimitVWAP>();
  fImmCancel = Add<TfrmTransElemImmCancel>();
}

// The suffix gives each side's frames distinct names: 'B' makes "frmHiddenBuy" and "frmValueBuy",
// another side "frmHiddenSell" and "frmValueSell".
void TdlgDualOrder::BuildSide(TDualSideBox* box, QChar side) {
  const QString suffix = side == u'B' ? QStringLiteral("Buy") : QStringLiteral("Sell");
  auto* hidden = box->Add<TfrmTransElemHidden>(QStringLiteral("frmHidden") + suffix);
  auto* value = box->Add<TfrmTransElemValue>(QStringLiteral("frmValue") + suffix);
  (side == u'B' ? fHiddenBuy : fHiddenSell) = hidden;
  (side == u'B' ? fValueBuy : fValueSell) = value;
}

void TdlgDualOrder::FormCreate() {
  SetCaption(QStringLiteral("Enter Order"));
  SetTransactionName(IsAdministrator() ? QStringLiteral("OPR_ORDER") : QStringLiteral("ORDER"));
  SetWithdrawTransaction(QStringLiteral("WD_ORDERS"));
  fCanSwapPQ = true;
  // No swaps; no orders on the over-the-counter boards or their clearing boards.
  ChooseSecurities(false, 0x1000003, 0, 0, QStringLiteral("CETS"));
  // Needs the frame made in BuildCommon; FormCreate dereferences it without a test.
  fImmCancel->ShowBOC = true;
  FreeSettleCode();
  TdlgDualBase::FormCreate();
}

// The value frame is given the price, quantity and hidden frames of its own side, and the hidden
// frame that side's quantity. Crossing the sides here would tie a buy value to a sell price.
void TdlgDualOrder::BindSides() {
  TdlgDualBase::BindSides();
  const auto bind = [](TfrmTransElemHidden* hidden, TfrmTransElemValue* value,
                       TfrmTransElemPriceC* price, TfrmTransElemQtyC* qty) {
    hidden->SetQtyFrame(qty);
    value->SetPriceFrame(price);
    value->SetQtyFrame(qty);
    value->SetHiddenQtyFrame(hidden);
  };
  bind(fHiddenBuy, fValueBuy, frmPriceBuy(), frmQtyBuy());
  bind(fHiddenSell, fValueSell, frmPriceSell(), frmQtySell());
}

void TdlgDualOrder::BeforeExecute(QString& transName, TRvsParams* params) {
  TdlgDualBase::BeforeExecute(transName, params);
  for (const char* name : {"PRICE", "QUANTITY", "HIDDEN"})
    if (!params->Find(QString::fromLatin1(name)))
      PutInvisible(params, name, Variant(0));
  PutInvisible(params, "PRICEYIELDENTERTYPE", Variant(QStringLiteral("P")));
  PutInvisible(params, "SPLITFLAG", Variant(QStringLiteral("S")));
}

// ApplyFixingRule reports through its two reference arguments; only the fixing flag decides on the
// value frames, and both sides get the same state.
void TdlgDualOrder::SecurityChanged(TRvsRecord* security) {
  TdlgDualBase::SecurityChanged(security);
  bool fixing = false;
  bool wap = false;
  ApplyFixingRule(security, fixing, wap);
  fValueBuy->SetFrameEnabled(!fixing);
  fValueSell->SetFrameEnabled(!fixing);
}
