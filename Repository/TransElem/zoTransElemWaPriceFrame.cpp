/*
 * Shows the security's weighted average price as a clickable caption and keeps the check box in
 * step with what the order allows. Board changes, order type changes and displayed parameters lead
 * to UpdateEnabling, while security changes lead to ShowWaPrice. The price shown is cached in
 * fShown, which the click handler copies to the price edit. Other frames ask OverridesPrice
 * whether the box is in force.
 */
#include "Repository/TransElem/zoTransElemWaPriceFrame.h"

#include "Core/TransDialogs/zoBaseKQDialog.h"
#include "Core/TransDialogs/zoTransSideControls.h"
#include "Repository/TransElem/zoTransElemMktLimitFrame.h"
#include "Repository/TransElem/zoTransElemPriceBaseFrame.h"
#include "libraries/Rvs/Source/Data/RvsColumns.h"
#include "libraries/Rvs/Source/Data/RvsCustomTable.h"
#include "libraries/Rvs/Source/Data/RvsParams.h"
#include "libraries/Rvs/Source/Data/RvsRecords.h"

namespace {

constexpr uint32_t kWaPriceMethod = 1u << 24;
const QString kEnterType = QStringLiteral("PRICEYIELDENTERTYPE");

} // namespace

TfrmTransElemWaPrice::TfrmTransElemWaPrice(TTransControl* parent, const QString& name)
    : TfrmBaseTransElem(parent, name) {
  fWaPriceText = Add<TTransLink>(QStringLiteral("lbWaPrice"), QStringLiteral("-"));
  fWaPriceText->TabStop = false;
  fStrWaPriceHint =
      QStringLiteral("Weighted average price\r\nClick to fill Price field with this value");
  fWaPriceText->Hint = fStrWaPriceHint;
  fWaPrice = Add<TTransCheckBox>(QStringLiteral("WaPrice"));
  fWaPrice->SetCaption(QStringLiteral("By WA price"));
  connect(fWaPriceText, &TTransButton::Clicked, this,
          [this] { TdlgBaseTransaction::Guarded([this] { lbWaPriceClick(); }); });
  connect(fWaPrice, &TTransControl::ValueChanged, this,
          [this] { TdlgBaseTransaction::Guarded([this] { NotifyDialog(fWaPrice); }); });
}

// A checked box counts just while it is effectively enabled, so a disabled parent also ends the
// override.
bool TfrmTransElemWaPrice::OverridesPrice() const {
  return fWaPrice->Checked() && fWaPrice->EffectivelyEnabled();
}

void TfrmTransElemWaPrice::InitializeControls() {
  TfrmBaseTransElem::InitializeControls();
  fMarketLimitFrame = Dialog()->FindFrame<TfrmTransElemMktLimit>();
  fPriceFrame = Dialog()->FindFrame<TfrmTransElemPriceBase>();
  UpdateEnabling();
  ShowWaPrice();
}

void TfrmTransElemWaPrice::DisplayParams(TRvsParams* params) {
  TfrmBaseTransElem::DisplayParams(params);
  const Variant type = params ? params->Get(kEnterType) : Variant::Null();
  // The box is set first and checked against the board and order type after, so a stored "W" is
  // dropped where the choice is not allowed.
  fWaPrice->SetChecked(!VarIsEmptyOrNull(type) && VarToStr(type).startsWith(u'W'));
  UpdateEnabling();
}

void TfrmTransElemWaPrice::GatherParams(TRvsParams* params) {
  TfrmBaseTransElem::GatherParams(params);
  // "W" is put whatever is there, but "P" is just a default: a letter already gathered, such as
  // the yield frame's "Y", is kept.
  if (OverridesPrice())
    params->Put(kEnterType, Variant(QStringLiteral("W")));
  else if (!params->Find(kEnterType))
    params->Put(kEnterType, Variant(QStringLiteral("P")));
}

void TfrmTransElemWaPrice::FrameChanged(TfrmBaseTransaction* sender, TTransControl* control) {
  TfrmBaseTransElem::FrameChanged(sender, control);
  // The null test matters: without a market/limit frame the pointer is null, and a null sender
  // would otherwise match it.
  if (sender && sender == fMarketLimitFrame)
    UpdateEnabling();
}

void TfrmTransElemWaPrice::BoardChanged(TRvsRecord* board) {
  TfrmBaseTransElem::BoardChanged(board);
  UpdateEnabling();
}

void TfrmTransElemWaPrice::SecurityChanged(TRvsRecord* security, uint32_t orderMethods) {
  TfrmBaseTransElem::SecurityChanged(security, orderMethods);
  ShowWaPrice();
}

void TfrmTransElemWaPrice::SecurityModified() {
  TfrmBaseTransElem::SecurityModified();
  ShowWaPrice();
}

void TfrmTransElemWaPrice::UpdateEnabling() {
  const TdlgBaseKQ* dialog = Dialog();
  // Without a market/limit frame the order counts as not market, and the board's method bit
  // decides.
  const bool market = fMarketLimitFrame && fMarketLimitFrame->OrderType() == u'M';
  const bool enabled =
      FrameEnabled() && (dialog->CurrentOrderMethods() & kWaPriceMethod) != 0 && !market;
  fWaPrice->SetEnabled(enabled);
  if (!enabled)
    fWaPrice->SetChecked(false);
}

void TfrmTransElemWaPrice::ShowWaPrice() {
  // Reset first, so that a security without the column or with a null cell leaves no price of the
  // previous one behind for a click to copy.
  fShown = Variant::Null();
  TRvsRecord* security = Dialog()->CurrentSecRow();
  if (security && security->Table()->Columns()->FindColumn(QStringLiteral("WAPRICE")) &&
      !security->GetIsNullN(QStringLiteral("WAPRICE")))
    fShown = security->GetDataN(QStringLiteral("WAPRICE"));
  fWaPriceText->SetCaption(VarIsEmptyOrNull(fShown) ? QStringLiteral("-") : VarToStr(fShown));
}

void TfrmTransElemWaPrice::lbWaPriceClick() {
  if (VarIsEmptyOrNull(fShown) || !fPriceFrame)
    return;
  TTransNumberEdit* edit = fPriceFrame->EdPrice();
  if (!edit->EffectivelyEnabled())
    return;
  edit->SetText(VarToStr(fShown));
}
