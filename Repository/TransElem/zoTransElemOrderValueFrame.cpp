/*
 * Lets an order be entered by its money value instead of by price and quantity. InitializeControls
 * looks up the rival frames, and OrderValueOverridden reads their edits live to decide whether
 * this edit may be used. UpdateControlsState applies that answer and is run again after parameters
 * are displayed, when a rival frame changes and when the board changes. Security changes affect
 * just the captions. On OK, InputAccepted checks that a value is present and Validate passes it to
 * the dialog's check.
 */
#include "Repository/TransElem/zoTransElemOrderValueFrame.h"

#include "Base/zoUtils.h"
#include "Core/TransDialogs/zoBaseKQDialog.h"
#include "Platform/Rtl/Format.h"
#include "Repository/TransElem/zoTransElemHiddenFrame.h"
#include "Repository/TransElem/zoTransElemLinks.h"
#include "Repository/TransElem/zoTransElemPriceBaseFrame.h"
#include "Repository/TransElem/zoTransElemQtyBaseFrame.h"
#include "libraries/Rvs/Source/Data/RvsColumns.h"
#include "libraries/Rvs/Source/Data/RvsCustomTable.h"
#include "libraries/Rvs/Source/Data/RvsParams.h"
#include "libraries/Rvs/Source/Data/RvsRecords.h"

namespace {

// The display text of a column of the security's row (its lookup's value when it has one).
QString DisplayCell(TRvsRecord* security, const char* name) {
  TRvsColumn* column = security->Table()->Columns()->FindColumn(QString::fromLatin1(name));
  return column ? VarToStr(column->LookupValue(security->GetDataC(column))).trimmed() : QString();
}

bool PercentQuoted(TRvsRecord* security) {
  TRvsColumn* column = security->Table()->Columns()->FindColumn(QStringLiteral("QUOTEBASIS"));
  // A table without QUOTEBASIS counts as not quoted in percent.
  return column && VarToStr(security->GetDataC(column)).trimmed() == QLatin1String("F");
}

} // namespace

TfrmTransElemOrderValue::TfrmTransElemOrderValue(TTransControl* parent, const QString& name)
    : TfrmBaseTransElem(parent, name) {
  fOrderValueLabel = Add<TTransLabel>(QStringLiteral("OrderValue"));
  fOrderValueLabel->SetCaption(QStringLiteral("Value:"));
  fEdOrderValue = Add<TTransNumberEdit>(QStringLiteral("edOrderValue"));
  fEdOrderValue->MaxLength = 16;
  fCurrency = Add<TTransLabel>(QStringLiteral("Currency"));
  fCurrency->SetCaption(QStringLiteral("Currency: %s"));
  fCurrency->SetVisible(false);
  RequireValue = rvNotNullOrZero;
  connect(fEdOrderValue, &TTransControl::ValueChanged, this,
          [this] { TdlgBaseTransaction::Guarded([this] { NotifyDialog(fEdOrderValue); }); });
}

bool TfrmTransElemOrderValue::HasValue() const {
  return fEdOrderValue->Valid();
}

void TfrmTransElemOrderValue::InitializeColors() {
  TfrmBaseTransElem::InitializeColors();
  fCurrency->SetColor(InfoTextColor());
}

void TfrmTransElemOrderValue::InitializeControls() {
  TfrmBaseTransElem::InitializeControls();
  TdlgBaseKQ* dialog = Dialog();
  // A compatible rival is not looked up; its pointer stays null, and OrderValueOverridden skips
  // null pointers.
  if (!CompatibleWithPrice)
    fPriceFrame = dialog->FindFrame<TfrmTransElemPriceBase>();
  fYieldFrame = dialog->FindFrame<ITransPriceOverride>();
  if (!CompatibleWithQty) {
    fQtyFrame = dialog->FindFrame<TfrmTransElemQtyBase>();
    fHiddenFrame = dialog->FindFrame<TfrmTransElemHidden>();
  }
  // The captions present now are kept as templates, so a dialog that wants other texts must set
  // them before this call. The currency label then stays blank until a security arrives, instead
  // of showing a raw "%s".
  fMoneyValuePrompt = fOrderValueLabel->Caption();
  fCurrencyPrompt = fCurrency->Caption();
  fCurrency->SetCaption(QString());
}

void TfrmTransElemOrderValue::DisplayParams(TRvsParams* params) {
  TfrmBaseTransElem::DisplayParams(params);
  // Without parameters the edit keeps its content.
  if (params)
    DisplayNumberParam(fEdOrderValue, params->Get(ParamName), true);
}

void TfrmTransElemOrderValue::AfterDisplayParams() {
  TfrmBaseTransElem::AfterDisplayParams();
  // The override test reads the other frames' edits, so it is repeated once the parameters are
  // displayed.
  UpdateControlsState();
}

void TfrmTransElemOrderValue::GatherParams(TRvsParams* params) {
  TfrmBaseTransElem::GatherParams(params);
  if (fEdOrderValue->Valid())
    params->Put(ParamName, VarFixedCreate(fEdOrderValue->FixedValue()));
}

bool TfrmTransElemOrderValue::OrderValueOverridden() const {
  if (!FrameEnabled())
    return true;
  if (fPriceFrame && fPriceFrame->EdPrice()->Valid())
    return true;
  if (fYieldFrame && fYieldFrame->OverridesPrice())
    return true;
  if (fQtyFrame && fQtyFrame->EdQty()->Valid())
    return true;
  if (fHiddenFrame && fHiddenFrame->EdHidden()->Valid())
    return true;
  // All bits of OrderMethods must be present: if it were 0x6, a board word of 0x4 would override
  // the value. A board word of 0 is no free pass here, unlike in OrderMethodAllows.
  return (Dialog()->CurrentOrderMethods() & OrderMethods) != OrderMethods;
}

void TfrmTransElemOrderValue::UpdateControlsState() {
  const bool overridden = OrderValueOverridden();
  TdlgBaseKQ* dialog = Dialog();
  bool enabled = !overridden;
  if (enabled && dialog->Mode() == dmAccept) {
    const uint32_t methods = dialog->CurrentOrderMethods();
    // Accepting needs bit 27 together with bit 21 or bit 2: 0x08000004 enables the edit, 0x4 alone
    // does not.
    enabled = (methods & (0x200000 | 0x4)) != 0 && (methods & 0x08000000) != 0;
  }
  SetEnabled(enabled);
  // Clearing depends on the override, not on the enabled state, so a value disabled just by the
  // accept-mode test stays visible. While the dialog initializes, a loaded value is kept as well.
  if (overridden && !dialog->Initializing() && ClearDisabled())
    fEdOrderValue->Clear();
}

void TfrmTransElemOrderValue::FrameChanged(TfrmBaseTransaction* sender, TTransControl* control) {
  TfrmBaseTransElem::FrameChanged(sender, control);
  if (!sender)
    return;
  // The yield frame is known by its interface, so the sender is cast to that interface before the
  // pointers are compared.
  if ((fPriceFrame && sender == fPriceFrame) || (fQtyFrame && sender == fQtyFrame) ||
      (fHiddenFrame && sender == fHiddenFrame) ||
      (fYieldFrame && dynamic_cast<ITransPriceOverride*>(sender) == fYieldFrame))
    UpdateControlsState();
}

bool TfrmTransElemOrderValue::InputAccepted() {
  if (!TfrmBaseTransElem::InputAccepted())
    return false;
  if (RequireValue == rvAny || !fEdOrderValue->EffectivelyEnabled() || !fEdOrderValue->Showing())
    return true;
  // The constructor sets rvNotNullOrZero, so by default an entered 0 is refused; with rvNotNull it
  // would pass.
  return fEdOrderValue->Valid() &&
         (RequireValue == rvNotNull || !FixedIsZero(fEdOrderValue->FixedValue()));
}

bool TfrmTransElemOrderValue::Validate(TRvsParams* params) {
  if (!TfrmBaseTransElem::Validate(params))
    return false;
  TdlgBaseKQ* dialog = Dialog();
  if (!Showing() || dialog->Mode() == dmPacket)
    return true;
  TFixed value;
  // An empty edit that shows a prompt is checked with the number in the prompt, although
  // GatherParams writes typed values alone. A prompt that holds no readable number, or an invalid
  // typed text, skips the dialog's check and passes.
  if (fEdOrderValue->Valid())
    value = fEdOrderValue->FixedValue();
  else if (fEdOrderValue->Text().trimmed().isEmpty() && !fEdOrderValue->Prompt().isEmpty()) {
    if (!TryStrToFixed(StripToNumeric(fEdOrderValue->Prompt(), EngineFormatSettings()), value,
                       EngineFormatSettings()))
      return true;
  } else {
    return true;
  }
  if (dialog->ValidateParameter(ValidationName, VarFixedCreate(value)))
    return true;
  // After a refusal the focus goes to the edit, if it can take it, so the user can correct the
  // value.
  if (fEdOrderValue->CanFocus())
    dialog->SetActiveControl(fEdOrderValue);
  return false;
}

void TfrmTransElemOrderValue::BoardChanged(TRvsRecord* board) {
  TfrmBaseTransElem::BoardChanged(board);
  UpdateControlsState();
}

void TfrmTransElemOrderValue::SecurityChanged(TRvsRecord* security, uint32_t orderMethods) {
  TfrmBaseTransElem::SecurityChanged(security, orderMethods);
  if (!security) {
    fCurrency->SetCaption(QString());
    return;
  }
  // The kept template is filled anew for each security; a caption already filled would have no
  // "%s" left. A table without CURRENCYID gives an empty text in its place.
  fCurrency->SetCaption(Format(fCurrencyPrompt, DisplayCell(security, "CURRENCYID")));
  fOrderValueLabel->SetCaption(PercentQuoted(security) ? PercentValuePrompt : fMoneyValuePrompt);
}
