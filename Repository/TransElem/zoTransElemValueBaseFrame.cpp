/*
 * Keeps an order's money value in step with its price and quantity, and turns a typed value back
 * into either of them. InitializeControls finds the neighbouring frames in the dialog and keeps
 * pointers to them and their edits; later changes come in through the setters, FrameChanged and
 * SecurityChanged, which run QuantityToValue when the value may be affected. ValueToPrice and
 * ValueToQuantity go the other way: they write the neighbour's edit, then run QuantityToValue as
 * well. The arithmetic is left to TTarvoIface, fed with the current security row, the settlement
 * code and CalculationRule.
 */
#include "Repository/TransElem/zoTransElemValueBaseFrame.h"

#include "Base/zoUtils.h"
#include "Core/Connection/zoJxtTables.h"
#include "Core/Session/zoTarvoIface.h"
#include "Core/TransDialogs/zoBaseKQDialog.h"
#include "Platform/Rtl/Format.h"
#include "Repository/TransElem/zoTransElemHiddenFrame.h"
#include "Repository/TransElem/zoTransElemLinks.h"
#include "Repository/TransElem/zoTransElemOrderValueFrame.h"
#include "Repository/TransElem/zoTransElemPriceBaseFrame.h"
#include "Repository/TransElem/zoTransElemQtyBaseFrame.h"
#include "libraries/Rvs/Source/Data/RvsColumns.h"
#include "libraries/Rvs/Source/Data/RvsCustomTable.h"
#include "libraries/Rvs/Source/Data/RvsParams.h"
#include "libraries/Rvs/Source/Data/RvsRecords.h"
#include "libraries/Rvs/Source/Data/RvsTables.h"

namespace {

QString DisplayCell(TRvsRecord* security, const char* name) {
  TRvsColumn* column = security->Table()->Columns()->FindColumn(QString::fromLatin1(name));
  return column ? VarToStr(column->LookupValue(security->GetDataC(column))).trimmed() : QString();
}

bool PercentQuoted(TRvsRecord* security) {
  TRvsColumn* column = security->Table()->Columns()->FindColumn(QStringLiteral("QUOTEBASIS"));
  return column && VarToStr(security->GetDataC(column)).trimmed() == QLatin1String("F");
}

// An empty edit showing a suggested value.
bool ShowsPrompt(const TTransNumberEdit* edit) {
  // The prompt counts only while the box is blank, so an invalid text that was typed is not
  // silently replaced by the suggestion.
  return edit && !edit->Valid() && edit->Text().trimmed().isEmpty() && !edit->Prompt().isEmpty();
}

} // namespace

TfrmTransElemValueBase::TfrmTransElemValueBase(TTransControl* parent, const QString& name)
    : TfrmBaseTransElem(parent, name) {
  fTotalValue = Add<TTransLabel>(QStringLiteral("TotalValue"));
  fTotalValue->SetCaption(QStringLiteral("Value:"));
  fEdValue = Add<TTransNumberEdit>(QStringLiteral("edValue"));
  fEdValue->MaxLength = 16;
  fEdValue->Precision = 2;
  fEdValue->SetEnabled(false);
  fCurrency = Add<TTransLabel>(QStringLiteral("Currency"));
  // The caption doubles as a format pattern: InitializeControls stores it and blanks the label,
  // and SecurityChanged fills in the currency.
  fCurrency->SetCaption(QStringLiteral("Currency: %s"));
}

TfrmTransElemValueBase::~TfrmTransElemValueBase() {
  // Still set only when FinalizeControls has not run; without this the updater would keep a
  // pointer to a destroyed frame.
  if (fRegistered)
    if (ActionUpdater* updater = ActionUpdater::Instance())
      updater->UnregisterClient(this);
}

void TfrmTransElemValueBase::InitializeColors() {
  TfrmBaseTransElem::InitializeColors();
  fCurrency->SetColor(InfoTextColor());
}

void TfrmTransElemValueBase::InitializeControls() {
  IsActionClient = true;
  TfrmBaseTransElem::InitializeControls();
  TdlgBaseKQ* dialog = Dialog();
  // These setters recompute at once, while the frames looked up below may still be null;
  // SettleCodeText, CounterPriceChecked and QuantityToValue check for that.
  SetQtyFrame(dialog->FindFrame<TfrmTransElemQtyBase>());
  SetPriceFrame(dialog->FindFrame<TfrmTransElemPriceBase>());
  SetHiddenQtyFrame(dialog->FindFrame<TfrmTransElemHidden>());
  fSettleCodeFrame = dialog->FindFrame<ITransSettleCodeSource>();
  fOrderValueFrame = dialog->FindFrame<TfrmTransElemOrderValue>();
  fByCpPriceFrame = dialog->FindFrame<ITransCounterPriceSource>();
  // Saved before SecurityChanged can swap the caption for the percent one, so that the money
  // caption can be put back.
  fMoneyValuePrompt = fTotalValue->Caption();
  fCurrencyPrompt = fCurrency->Caption();
  fCurrency->SetCaption(QString());
  if (ActionUpdater* updater = ActionUpdater::Instance()) {
    updater->RegisterClient(this);
    fRegistered = true;
  }
}

void TfrmTransElemValueBase::FinalizeControls() {
  if (fRegistered)
    if (ActionUpdater* updater = ActionUpdater::Instance())
      updater->UnregisterClient(this);
  fRegistered = false;
  TfrmBaseTransElem::FinalizeControls();
}

void TfrmTransElemValueBase::UpdateActions() {
  TdlgBaseTransaction::Guarded([this] { UpdateControlsState(); });
}

void TfrmTransElemValueBase::SetPriceFrame(TfrmTransElemPriceBase* frame) {
  if (frame == fPriceFrame)
    return;
  fPriceFrame = frame;
  // The edit is cached along with its frame, so both must change together. A null frame leaves a
  // null edit, which the calculations treat as no price.
  fPrice = frame ? frame->EdPrice() : nullptr;
  QuantityToValue();
}

void TfrmTransElemValueBase::SetQtyFrame(TfrmTransElemQtyBase* frame) {
  if (frame == fQtyFrame)
    return;
  fQtyFrame = frame;
  fQty = frame ? frame->EdQty() : nullptr;
  QuantityToValue();
}

void TfrmTransElemValueBase::SetHiddenQtyFrame(TfrmTransElemHidden* frame) {
  if (frame == fHiddenQtyFrame)
    return;
  fHiddenQtyFrame = frame;
  fHiddenQty = frame ? frame->EdHidden() : nullptr;
  QuantityToValue();
}

void TfrmTransElemValueBase::SetExtraQuantity(int64_t value) {
  if (value == fExtraQuantity)
    return;
  fExtraQuantity = value;
  QuantityToValue();
}

bool TfrmTransElemValueBase::CounterPriceChecked() const {
  return fByCpPriceFrame && fByCpPriceFrame->CounterPriceChecked();
}

// Takes the first of: the typed price, the prompt of a blank box, the counter price. Zero also
// stands for "none found", so HasPrice has to be asked to tell a missing price from a zero one.
TFixed TfrmTransElemValueBase::EffectivePrice() const {
  if (fPrice && fPrice->Valid())
    return fPrice->FixedValue();
  if (ShowsPrompt(fPrice))
    return StrToFixedDef(StripToNumeric(fPrice->Prompt(), EngineFormatSettings()), TFixed(),
                         EngineFormatSettings());
  TRvsRecord* security = Dialog()->CurrentSecRow();
  TFixed counterPrice;
  if (CounterPriceChecked() && security &&
      TSecuritiesTable(nullptr, static_cast<TRvsTable*>(security->Table()), true)
          .HasCounterPrice(security, counterPrice))
    return counterPrice;
  return TFixed();
}

bool TfrmTransElemValueBase::HasPrice(bool zeroAllowed) const {
  if (fPrice && (fPrice->Valid() || ShowsPrompt(fPrice)))
    return zeroAllowed || !FixedIsZero(EffectivePrice());
  TRvsRecord* security = Dialog()->CurrentSecRow();
  TFixed counterPrice;
  return CounterPriceChecked() && security &&
         TSecuritiesTable(nullptr, static_cast<TRvsTable*>(security->Table()), true)
             .HasCounterPrice(security, counterPrice);
}

// Lots that count towards the value beyond the visible quantity: 5 extra and 20 hidden give 25. An
// invalid hidden quantity adds nothing.
int64_t TfrmTransElemValueBase::TotalExtraQuantity() const {
  int64_t extra = fExtraQuantity;
  if (fHiddenQty && fHiddenQty->Valid())
    extra += FixedTrunc(fHiddenQty->FixedValue());
  return extra;
}

// A code chosen in the dialog wins over the security's own SETTLECODE; the result is empty when
// neither is there.
QString TfrmTransElemValueBase::SettleCodeText() const {
  if (fSettleCodeFrame) {
    const QString chosen = fSettleCodeFrame->ChosenSettleCode();
    if (!chosen.isEmpty())
      return chosen;
  }
  TRvsRecord* security = Dialog()->CurrentSecRow();
  TRvsColumn* column =
      security ? security->Table()->Columns()->FindColumn(QStringLiteral("SETTLECODE")) : nullptr;
  return column ? VarToStr(security->GetDataC(column)).trimmed() : QString();
}

void TfrmTransElemValueBase::UpdateControlsState() {
  TfrmBaseTransElem::UpdateControlsState();
  fCanFillPrice = CalculationRule != vcrExcludePrice && fPrice && fPrice->EffectivelyEnabled();
  fCanFillQty = fQty && fQty->EffectivelyEnabled();
  fHasValidPrice = CalculationRule == vcrExcludePrice || (fPrice && HasPrice(false));
  fHasValidQty = fQty && fQty->Valid() && fQty->FixedValue() > TFixed();
  fIsEmptyPrice = fCanFillPrice && !HasPrice(true);
  fIsEmptyQty = fCanFillQty && !fQty->Valid();
  // A value can be typed only if one side is known and the other can be filled from it, for
  // example price 100 with an enabled quantity box. Under vcrExcludePrice the price counts as
  // known and is never filled, so the quantity box alone decides.
  const bool enabled = FrameEnabled() && Dialog()->CurrentSecRow() &&
                       ((fCanFillQty && fHasValidPrice) || (fCanFillPrice && fHasValidQty));
  fEdValue->SetEnabled(enabled);
  fTotalValue->SetEnabled(enabled);
}

// Callers pass the visible lots only, since the hidden and extra ones are added here: 10 visible
// with 25 more are valued as 35.
TFixed TfrmTransElemValueBase::CalcOrderValue(int64_t lots, const TFixed& price) const {
  return TTarvoIface::QuantityToValue(Dialog()->CurrentSecRow(), lots + TotalExtraQuantity(), price,
                                      TDateTime(), SettleCodeText(), CalculationRule);
}

// Every run overwrites the edit, whatever was typed there. True means the value was computed;
// false means it was taken from the order value frame or cleared.
bool TfrmTransElemValueBase::QuantityToValue() {
  TdlgBaseKQ* dialog = Dialog();
  const bool computes = FrameEnabled() && dialog->CurrentSecRow() && fQty && fQty->Valid() &&
                        (CalculationRule == vcrExcludePrice || (fPrice && HasPrice(false)));
  if (computes) {
    const TFixed price = CalculationRule == vcrExcludePrice ? TFixed() : EffectivePrice();
    // Rounded to the two decimals the edit shows, so 1234.565 becomes 1234.57.
    fEdValue->SetFixedValue(
        RescaleFixed(CalcOrderValue(FixedTrunc(fQty->FixedValue()), price), 2, rmHalfUp));
    return true;
  }
  if (fOrderValueFrame && fOrderValueFrame->HasValue())
    fEdValue->SetFixedValue(fOrderValueFrame->EdOrderValue()->FixedValue());
  else
    fEdValue->Clear();
  return false;
}

void TfrmTransElemValueBase::ValueToPrice() {
  TRvsRecord* security = Dialog()->CurrentSecRow();
  if (!security || !fEdValue->Valid() || !fQty || !fQty->Valid() || !fPrice)
    return;
  const TFixed price = TTarvoIface::ValueToPrice(
      security, fEdValue->FixedValue(), FixedTrunc(fQty->FixedValue()) + TotalExtraQuantity(),
      TDateTime(), SettleCodeText(), CalculationRule);
  fPrice->SetFixedValue(price);
  if (fPrice->CanFocus())
    Dialog()->SetActiveControl(fPrice);
  // Shows what the price now in its box gives, which may differ from the value typed.
  QuantityToValue();
}

void TfrmTransElemValueBase::ValueToQuantity() {
  TRvsRecord* security = Dialog()->CurrentSecRow();
  if (!security || !fEdValue->Valid() || !fQty || !fPrice)
    return;
  const int64_t lots =
      TTarvoIface::ValueToQuantity(security, fEdValue->FixedValue(), EffectivePrice(), TDateTime(),
                                   SettleCodeText(), CalculationRule);
  // The hidden part and the extra lots stay as they are: the visible part takes the rest.
  const int64_t visible = lots - TotalExtraQuantity();
  // With 25 hidden and extra lots, a value worth 35 lots leaves 10 visible. One worth 20 leaves
  // -5, which no visible quantity can meet, so the box is cleared.
  if (visible > 0)
    fQty->SetFixedValue(TFixed(visible));
  else
    fQty->Clear();
  if (fQty->CanFocus())
    Dialog()->SetActiveControl(fQty);
  QuantityToValue();
}

void TfrmTransElemValueBase::FrameChanged(TfrmBaseTransaction* sender, TTransControl* control) {
  TfrmBaseTransElem::FrameChanged(sender, control);
  if (!sender)
    return;
  // A price change matters only when the rule includes the price. The settlement code and counter
  // price frames are held as interface pointers, so the sender is cast to the interface before
  // comparing.
  if ((fPriceFrame && sender == fPriceFrame && CalculationRule == vcrIncludePrice) ||
      (fQtyFrame && sender == fQtyFrame) || (fHiddenQtyFrame && sender == fHiddenQtyFrame) ||
      (fOrderValueFrame && sender == fOrderValueFrame) ||
      (fSettleCodeFrame && dynamic_cast<ITransSettleCodeSource*>(sender) == fSettleCodeFrame) ||
      (fByCpPriceFrame && dynamic_cast<ITransCounterPriceSource*>(sender) == fByCpPriceFrame))
    QuantityToValue();
}

bool TfrmTransElemValueBase::Validate(TRvsParams* params) {
  if (!TfrmBaseTransElem::Validate(params))
    return false;
  TdlgBaseKQ* dialog = Dialog();
  if (!Showing() || dialog->Mode() == dmPacket)
    return true;
  // Recomputed first so that the check sees the current inputs. If no value results, there is
  // nothing to check and validation passes.
  QuantityToValue();
  if (!fEdValue->Valid() ||
      dialog->ValidateParameter(ValidationName, VarFixedCreate(fEdValue->FixedValue())))
    return true;
  if (fEdValue->CanFocus())
    dialog->SetActiveControl(fEdValue);
  return false;
}

void TfrmTransElemValueBase::SecurityChanged(TRvsRecord* security, uint32_t orderMethods) {
  TfrmBaseTransElem::SecurityChanged(security, orderMethods);
  if (security) {
    fCurrency->SetCaption(Format(fCurrencyPrompt, DisplayCell(security, "CURRENCYID")));
    fTotalValue->SetCaption(PercentQuoted(security) ? PercentValuePrompt : fMoneyValuePrompt);
  } else {
    fCurrency->SetCaption(QString());
  }
  // Works on the dialog's current row, not on the argument, so the dialog must have switched rows
  // before this call.
  QuantityToValue();
}
