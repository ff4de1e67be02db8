/*
 * Offers a check box that drops the price from an order and shows the counterparty's price beside
 * its caption. Parameters flow in through DisplayParams, which derives the check from which of
 * them are present, and out through GatherParams. Security events end in ShowCounterPrice, which
 * rebuilds the caption from fOrigCaption.
 */
#include "Repository/TransElem/zoTransElemByCpPriceFrame.h"

#include "Core/Connection/zoJxtTables.h"
#include "Core/TransDialogs/zoBaseKQDialog.h"
#include "libraries/Rvs/Source/Data/RvsParams.h"
#include "libraries/Rvs/Source/Data/RvsRecords.h"
#include "libraries/Rvs/Source/Data/RvsTables.h"

TfrmTransElemByCpPrice::TfrmTransElemByCpPrice(TTransControl* parent, const QString& name)
    : TfrmBaseTransElem(parent, name) {
  fByCpPrice = Add<TTransCheckBox>(QStringLiteral("ByCpPrice"));
  fByCpPrice->SetCaption(QStringLiteral("Use counterparty price"));
  fOrigCaption = fByCpPrice->Caption();
  connect(fByCpPrice, &TTransControl::ValueChanged, this,
          [this] { TdlgBaseTransaction::Guarded([this] { NotifyDialog(fByCpPrice); }); });
}

void TfrmTransElemByCpPrice::UpdateControlsState() {
  TfrmBaseTransElem::UpdateControlsState();
  const bool accepting = Dialog()->Mode() == dmAccept;
  SetEnabled(FrameEnabled() && !accepting);
  SetVisible(!accepting);
}

void TfrmTransElemByCpPrice::InitializeControls() {
  TfrmBaseTransElem::InitializeControls();
  // Taken again here because the caption may have been set after construction. It must still be
  // without a price, as ShowCounterPrice appends to it.
  fOrigCaption = fByCpPrice->Caption();
  UpdateControlsState();
}

void TfrmTransElemByCpPrice::DisplayParams(TRvsParams* params) {
  TfrmBaseTransElem::DisplayParams(params);
  fByCpPrice->SetChecked(
      Enabled() && params && !params->Find(QStringLiteral("PRICE")) &&
      (params->Find(QStringLiteral("QUANTITY")) || params->Find(QStringLiteral("VALUE"))));
}

void TfrmTransElemByCpPrice::GatherParams(TRvsParams* params) {
  TfrmBaseTransElem::GatherParams(params);
  // This removes a PRICE that is already in params, so a frame that puts PRICE must gather before
  // this one.
  if (fByCpPrice->Checked())
    params->Delete(QStringLiteral("PRICE"));
}

void TfrmTransElemByCpPrice::SecurityChanged(TRvsRecord* security, uint32_t orderMethods) {
  TfrmBaseTransElem::SecurityChanged(security, orderMethods);
  ShowCounterPrice();
}

void TfrmTransElemByCpPrice::SecurityModified() {
  TfrmBaseTransElem::SecurityModified();
  ShowCounterPrice();
}

// Starting from fOrigCaption keeps prices from piling up: after 10 and then 11 the caption ends in
// " (11)". Without a security or a counter price the plain caption returns.
void TfrmTransElemByCpPrice::ShowCounterPrice() {
  TRvsRecord* security = Dialog()->CurrentSecRow();
  TFixed price;
  if (security) {
    const TSecuritiesTable securities(nullptr, static_cast<TRvsTable*>(security->Table()), true);
    if (securities.HasCounterPrice(security, price)) {
      fByCpPrice->SetCaption(fOrigCaption + QStringLiteral(" (%1)").arg(FixedToStr(price)));
      return;
    }
  }
  fByCpPrice->SetCaption(fOrigCaption);
}
