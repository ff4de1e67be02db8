/*
 * Moves one number between an edit and the parameter named by ValueParamName, with flags that
 * decide how zero and empty are treated. DisplayParams fills the edit, InputAccepted checks it
 * against RequireValue, and GatherParams writes it in the chosen format.
 */
#include "Repository/TransElem/zoTransElemNumericFrame.h"

#include "Core/TransDialogs/zoBaseKQDialog.h"
#include "libraries/Rvs/Source/Data/RvsParams.h"

TfrmTransElemNumeric::TfrmTransElemNumeric(TTransControl* parent, const QString& name)
    : TfrmBaseTransElem(parent, name) {
  fDescription = Add<TTransLabel>(QStringLiteral("Description"));
  fDescription->SetCaption(QStringLiteral("Description"));
  fNumeric = Add<TTransNumberEdit>(QStringLiteral("Numeric"));
  fNumeric->MaxLength = 16;
  connect(fNumeric, &TTransControl::ValueChanged, this,
          [this] { TdlgBaseTransaction::Guarded([this] { NotifyDialog(fNumeric); }); });
}

void TfrmTransElemNumeric::DisplayParams(TRvsParams* params) {
  TfrmBaseTransElem::DisplayParams(params);
  DisplayNumberParam(fNumeric, params ? params->Get(ValueParamName) : Variant::Null(),
                     LoadZeroAsNull);
}

Variant TfrmTransElemNumeric::EditValue() const {
  switch (Format) {
  case nefInteger:
    // The fraction is cut off, not rounded: 12.7 goes out as 12.
    return Variant(int64_t(FixedTrunc(fNumeric->FixedValue())));
  case nefFloat:
    return Variant(fNumeric->FloatValue());
  case nefFixed:
    break;
  }
  return fNumeric->Value();
}

void TfrmTransElemNumeric::GatherParams(TRvsParams* params) {
  TfrmBaseTransElem::GatherParams(params);
  if (ValueParamName.isEmpty())
    return;
  // With SaveZeroAsNull an entered 0 is handled like an empty edit: nothing is written, unless
  // SaveNullAsZero is also on, which sends integer 0. Without either flag a 0 goes out in the
  // edit's own format.
  const bool zero = fNumeric->Valid() && fNumeric->FixedValue() == TFixed();
  if (fNumeric->Valid() && (!zero || !SaveZeroAsNull))
    params->Put(ValueParamName, EditValue());
  else if (SaveNullAsZero)
    params->Put(ValueParamName, Variant(int32_t(0)));
}

bool TfrmTransElemNumeric::InputAccepted() {
  if (!TfrmBaseTransElem::InputAccepted())
    return false;
  // A disabled or hidden edit must not block OK, since the user could not fill it in.
  if (RequireValue == rvAny || !fNumeric->EffectivelyEnabled() || !fNumeric->Showing())
    return true;
  // rvNotNull accepts an entered 0; the stricter setting refuses it.
  return fNumeric->Valid() && (RequireValue == rvNotNull || fNumeric->FixedValue() != TFixed());
}
