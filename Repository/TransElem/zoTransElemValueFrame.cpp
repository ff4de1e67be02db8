/*
 * Adds a two-way button to the value frame and picks its direction from the validity and fill
 * flags the base class keeps. UpdateControlsState sets CalculateValueToPrice, and a click reads it
 * to run ValueToPrice or ValueToQuantity. Separately, the dialog's focus changes feed EdValueExit,
 * which puts the computed value back once the edit is left.
 */
#include "Repository/TransElem/zoTransElemValueFrame.h"

#include "Core/TransDialogs/zoBaseKQDialog.h"
#include "libraries/TarvoLocale/Source/Translate.h"

namespace {

QString Translated(const QString& key, const QString& defaultText) {
  return Translator().Translate(u"TransElemValue", key, defaultText);
}

} // namespace

TfrmTransElemValue::TfrmTransElemValue(TTransControl* parent, const QString& name)
    : TfrmTransElemValueBase(parent, name) {
  fValueToQty = Add<TTransButton>(QStringLiteral("ValueToQty"), QStringLiteral("-> qty"));
  fValueToQty->TabStop = false;
  fValueToQty->Hint = QStringLiteral("Calculate quantity from value");
  connect(fValueToQty, &TTransButton::Clicked, this,
          [this] { TdlgBaseTransaction::Guarded([this] { ValueToQtyClick(); }); });
}

void TfrmTransElemValue::InitializeColors() {
  TfrmTransElemValueBase::InitializeColors();
}

void TfrmTransElemValue::UpdateControlsState() {
  TfrmTransElemValueBase::UpdateControlsState();
  // The direction flips when one side is valid and the other is empty or is the one that can be
  // filled. With a valid price and an empty quantity it turns to "-> qty"; if neither branch
  // applies, the last direction stays. Testing the flag too means the caption and hint are set
  // just on a flip.
  if (fHasValidPrice && (fIsEmptyQty || (fCanFillQty && !fCanFillPrice)) && CalculateValueToPrice) {
    CalculateValueToPrice = false;
    fValueToQty->SetCaption(
        Translated(QStringLiteral("ValueToQty.Caption"), QStringLiteral("-> qty")));
    fValueToQty->Hint = Translated(QStringLiteral("ValueToQty.Hint"),
                                   QStringLiteral("Calculate quantity from value"));
  } else if (fHasValidQty && (fIsEmptyPrice || (fCanFillPrice && !fCanFillQty)) &&
             !CalculateValueToPrice) {
    CalculateValueToPrice = true;
    fValueToQty->SetCaption(
        Translated(QStringLiteral("ValueToPrice.Caption"), QStringLiteral("-> price")));
    fValueToQty->Hint = Translated(QStringLiteral("ValueToPrice.Hint"),
                                   QStringLiteral("Calculate price from value"));
  }
  fValueToQty->SetEnabled(fEdValue->Enabled() && fEdValue->Valid());
}

void TfrmTransElemValue::InitializeControls() {
  TfrmTransElemValueBase::InitializeControls();
  // The edit follows the focus: leaving it for anything but the button recomputes it.
  TdlgBaseKQ* dialog = Dialog();
  fFocusConnection =
      connect(dialog, &TdlgBaseTransaction::ActiveControlChanged, this, [this, dialog] {
        TdlgBaseTransaction::Guarded([this, dialog] { EdValueExit(dialog->ActiveControl()); });
      });
}

void TfrmTransElemValue::FinalizeControls() {
  disconnect(fFocusConnection);
  TfrmTransElemValueBase::FinalizeControls();
}

void TfrmTransElemValue::ValueToQtyClick() {
  if (CalculateValueToPrice)
    ValueToPrice();
  else
    ValueToQuantity();
}

void TfrmTransElemValue::EdValueExit(TTransControl* focused) {
  if (focused == fEdValue) {
    fValueFocused = true;
    return;
  }
  // Moving to the button keeps the typed value, since the click needs it. fValueFocused stays true
  // then, so going on from the button to another control still recomputes.
  if (!fValueFocused || focused == fValueToQty)
    return;
  fValueFocused = false;
  QuantityToValue();
}
