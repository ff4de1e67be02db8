/*
 * One number edit holds the REPO value between DisplayParams, which reads it from ParamName, and
 * GatherParams, which writes it back there. InputAccepted decides whether the entry is complete,
 * Validate whether the session agrees with it, and each change is reported to the dialog.
 */
#include "Repository/TransElem/zoTransElemRepoValueFrame.h"

#include "Core/TransDialogs/zoBaseKQDialog.h"
#include "libraries/Rvs/Source/Data/RvsParams.h"

TfrmTransElemRepoValue::TfrmTransElemRepoValue(TTransControl* parent, const QString& name)
    : TfrmBaseTransElem(parent, name) {
  fValueLabel = Add<TTransLabel>(QStringLiteral("Value"));
  fValueLabel->SetCaption(QStringLiteral("REPO value:"));
  fValue = Add<TTransNumberEdit>(QStringLiteral("edValue"));
  connect(fValue, &TTransControl::ValueChanged, this,
          [this] { TdlgBaseTransaction::Guarded([this] { NotifyDialog(fValue); }); });
}

void TfrmTransElemRepoValue::InitializeControls() {
  TfrmBaseTransElem::InitializeControls();
  // Money: two decimals.
  fValue->Precision = 2;
}

void TfrmTransElemRepoValue::DisplayParams(TRvsParams* params) {
  TfrmBaseTransElem::DisplayParams(params);
  DisplayNumberParam(fValue, params ? params->Get(ParamName) : Variant::Null(), false);
}

void TfrmTransElemRepoValue::AfterDisplayParams() {
  TfrmBaseTransElem::AfterDisplayParams();
}

void TfrmTransElemRepoValue::GatherParams(TRvsParams* params) {
  TfrmBaseTransElem::GatherParams(params);
  // Without a valid number the parameter keeps what params already held.
  if (fValue->Valid())
    params->Put(ParamName, fValue->Value());
}

bool TfrmTransElemRepoValue::InputAccepted() {
  if (!TfrmBaseTransElem::InputAccepted())
    return false;
  if (RequireValue == rvAny)
    return true;
  // A typed 0 passes under rvNotNull and fails under a stricter requirement.
  return fValue->Valid() && (RequireValue == rvNotNull || fValue->FixedValue() != TFixed());
}

bool TfrmTransElemRepoValue::Validate(TRvsParams* params) {
  if (!TfrmBaseTransElem::Validate(params))
    return false;
  // A blank or invalid entry passes here, since whether a value is required is settled in
  // InputAccepted.
  if (!fValue->Valid() || Dialog()->ValidateParameter(ValidationName, fValue->Value()))
    return true;
  // The refusal stands even when the edit is not showing; just the move of the focus is left out.
  if (fValue->Showing())
    Dialog()->SetActiveControl(fValue);
  return false;
}

void TfrmTransElemRepoValue::BoardChanged(TRvsRecord* board) {
  TfrmBaseTransElem::BoardChanged(board);
}
