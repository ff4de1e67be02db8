/*
 * Shows the security's best bid, best offer and last price as buttons beside the price edit and
 * copies a clicked one into it. Refreshes run through UpdateQuotes, which takes the dialog's
 * current security and passes it to ShowPriceLabel for each button; security changes arrive
 * through UpdateSecurityInfo, while the hide switches call it directly. The caption built by
 * OnFormatPrices is also what a click reads, since PriceClicked parses the number back out of it.
 */
#include "Repository/TransElem/zoTransElemPriceAFrame.h"

#include "Base/zoUtils.h"
#include "Core/TransDialogs/zoBaseKQDialog.h"
#include "Platform/Rtl/Exception.h"
#include "libraries/Rvs/Source/Data/RvsColumns.h"
#include "libraries/Rvs/Source/Data/RvsCustomTable.h"
#include "libraries/Rvs/Source/Data/RvsRecords.h"

namespace {

constexpr uint32_t kPriceColor = 0xFF000080; // navy

TTransButton* AddPrice(TTransControl* frame, const char* name, const char* hint) {
  auto* label = frame->Add<TTransButton>(QString::fromLatin1(name), QString());
  label->TabStop = false;
  label->Hint =
      QString::fromLatin1(hint) + QStringLiteral("\nClick to fill Price field with this value");
  return label;
}

} // namespace

TfrmTransElemPriceA::TfrmTransElemPriceA(TTransControl* parent, const QString& name)
    : TfrmTransElemPriceBaseA(parent, name) {
  fBid = AddPrice(this, "lbBid", "Best bid price");
  fOffer = AddPrice(this, "lbOffer", "Best offer price");
  fLast = AddPrice(this, "lbLast", "Last trade price");
  fLastCaption = Add<TTransLabel>(QStringLiteral("Last"));
  fLastCaption->SetCaption(QStringLiteral("Last"));
  for (TTransButton* label : {fBid, fOffer, fLast})
    connect(label, &TTransButton::Clicked, this, [this, label] {
      TdlgBaseTransaction::Guarded([this, label] { PriceClicked(label); });
    });
}

void TfrmTransElemPriceA::SetHidePriceInfo(bool value) {
  if (value == fHidePriceInfo)
    return;
  fHidePriceInfo = value;
  UpdateQuotes();
}

void TfrmTransElemPriceA::SetHideLast(bool value) {
  if (value == fHideLast)
    return;
  fHideLast = value;
  UpdateQuotes();
}

void TfrmTransElemPriceA::InitializeColors() {
  TfrmTransElemPriceBaseA::InitializeColors();
  fLastCaption->SetColor(InfoTextColor());
}

void TfrmTransElemPriceA::InitializeControls() {
  TfrmTransElemPriceBaseA::InitializeControls();
}

void TfrmTransElemPriceA::UpdateSecurityInfo() {
  UpdateQuotes();
  TfrmTransElemPriceBaseA::UpdateSecurityInfo();
}

void TfrmTransElemPriceA::UpdateQuotes() {
  // The caption follows the two switches alone, not whether the security has a last price.
  fLastCaption->SetVisible(!fHidePriceInfo && !fHideLast);
  // Before the controls are initialised there is no dialog to read the security of.
  TRvsRecord* security = nullptr;
  try {
    security = Dialog()->CurrentSecRow();
  } catch (const Exception&) {
    security = nullptr;
  }
  ShowPriceLabel(security, fBid, QStringLiteral("BID"));
  ShowPriceLabel(security, fOffer, QStringLiteral("OFFER"));
  ShowPriceLabel(security, fLast, QStringLiteral("LAST"));
}

void TfrmTransElemPriceA::ShowPriceLabel(TRvsRecord* security, TTransButton* label,
                                         const QString& field) {
  TRvsColumn* column = security ? security->Table()->Columns()->FindColumn(field) : nullptr;
  // No security, no such column and a null cell all hide the button. A null security leaves the
  // column null too, so the last test never dereferences a null security.
  if (fHidePriceInfo || !column || security->GetIsNullC(column)) {
    label->SetVisible(false);
    return;
  }
  label->SetCaption(OnFormatPrices(security, {VarToFixed(security->GetDataC(column))}, true));
  // Past the check above, bid and offer are always shown; the last price also needs fHideLast to
  // be false.
  label->SetVisible(label != fLast || !fHideLast);
}

void TfrmTransElemPriceA::PriceClicked(TTransButton* label) {
  // The caption is formatted text, so the number is extracted with the engine's format settings
  // before it goes into the edit. A click is ignored while the edit is disabled, for example when
  // an order value excludes a price.
  if (fEdPrice->EffectivelyEnabled())
    fEdPrice->SetText(ExtractNumeric(label->Caption(), EngineFormatSettings()));
}
