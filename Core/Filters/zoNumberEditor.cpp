/*
 * Carries a column's filter condition between its parameter and two number edits. Setup() shapes
 * both edits by the column's data type and loads them; InputEdited() takes the user's typing and,
 * while the editor is bound and not locked, has UpdateParam() write it back. PutValue() and
 * GetInputValue() are the two directions of one conversion, so a data type given its own case in
 * one needs the same case in the other.
 */
#include "Core/Filters/zoNumberEditor.h"

#include "Core/Filters/zoNumberEditHelper.h"
#include "libraries/Rvs/Source/Data/RvsColumns.h"

TNumberEditorModel::TNumberEditorModel(TRvsColumn* field, TRvsCustomTable* table)
    : TFilterEditorModel(field, table) {}

TRvsRelationSet TNumberEditorModel::GetRelations() const {
  return {prEQ, prNE, prGT, prGE, prLT, prLE, prEN, prNN, prEE, prBW};
}

QString TNumberEditorModel::GetValueText() const {
  // Bounds 5 and 10 read "5...10".
  if (fRelation == prBW)
    return fInput.Text() + QStringLiteral("...") + fAddon.Text();
  return fInput.Text();
}

void TNumberEditorModel::Setup() {
  TFilterEditorModel::Setup();
  const TFilterEditorLock lock(fLocked);
  const TNumberEditOptions negative = NumberEditOption(neoNegativeAllowed);
  switch (fField->DataType()) {
  case dtShortInt:
  case dtSmallInt:
  case dtInteger:
  case dtInt64:
    fInput.SetFormat(nefInteger);
    fInput.SetOptions(fInput.Options() | negative);
    break;
  case dtByte:
  case dtWord:
  case dtCardinal:
  case dtUInt64:
    fInput.SetFormat(nefInteger);
    // Drops the negative option alone; the edit's other options stay.
    fInput.SetOptions(fInput.Options() & TNumberEditOptions(~negative));
    break;
  case dtDouble:
  case dtCurrency:
  case dtFixed:
    fInput.SetFormat(nefFloat);
    fInput.SetOptions(fInput.Options() | negative);
    fInput.SetPrecision(fField->Precision());
    break;
  default:
    break;
  }
  // Number columns usually carry no length; a zero budget would clamp every value to a
  // digit or two, so the edit keeps its own then.
  if (fField->Length() > 0)
    fInput.SetMaxLength(fField->Length());
  // Copied after the first input has its final format, options and length, so the upper bound
  // follows the same ones.
  fAddon.SetFormat(fInput.Format());
  fAddon.SetOptions(fInput.Options());
  fAddon.SetMaxLength(fInput.MaxLength());
  if (!fParam || fParam->Empty()) {
    fInput.Clear();
    fAddon.Clear();
  } else {
    PutValue(fInput, fParam->Value());
    PutValue(fAddon, fParam->Addon());
  }
  fInput.SetModified(false);
  fAddon.SetModified(false);
}

void TNumberEditorModel::PutValue(TNumberEditModel& input, const Variant& value) const {
  if (value.IsNull() || value.IsEmpty()) {
    input.Clear();
    return;
  }
  switch (fField->DataType()) {
  case dtCurrency:
    input.SetAsCurrency(value.AsCurrency());
    break;
  case dtFixed:
    // An exact decimal bypasses AsDouble(), which could round it. Mantissa 12 with scale -2 is
    // loaded as 1200 with scale 0.
    TTarvoNumberEditHelper(input).SetAsFixed(VarToFixed(value));
    break;
  default:
    input.SetAsFloat(value.AsDouble());
    break;
  }
}

Variant TNumberEditorModel::GetInputValue(const TNumberEditModel& input) const {
  switch (fField->DataType()) {
  case dtCurrency:
    return Variant(input.AsCurrency());
  case dtFixed:
    return VarFixedCreate(TTarvoNumberEditHelper::EditValueToFixed(input.AsValue()));
  default:
    return Variant(input.AsFloat());
  }
}

void TNumberEditorModel::UpdateParam() {
  if (!fBound)
    return;
  TFilterEditorModel::UpdateParam();
  if (!IsNullRelation(fRelation)) {
    // Text that is no valid number is written as Null, so the parameter does not keep the previous
    // number.
    fParam->SetValue(fInput.Valid() ? GetInputValue(fInput) : Variant::Null());
    if (fParam->Relation() == prBW)
      fParam->SetAddon(fAddon.Valid() ? GetInputValue(fAddon) : Variant::Null());
  }
  fInput.SetModified(false);
  fAddon.SetModified(false);
}

bool TNumberEditorModel::Valid() const {
  bool valid = TFilterEditorModel::Valid() || fInput.Valid();
  // "Between" overrides a pass from the base rule: both numbers must be valid and the second
  // greater, so 5...5 fails and 5...6 passes.
  if (valid && fRelation == prBW)
    valid = fAddon.Valid() && fInput.Valid() &&
            NumberEditMath::CompareValues(fAddon.AsValue(), fInput.AsValue()) > 0;
  return valid;
}

bool TNumberEditorModel::InputEdited(TNumberEditModel& input, const QString& text) {
  input.EditTextChanged(text);
  input.SetModified(true);
  if (!fBound || fLocked)
    return false;
  UpdateParam();
  return true;
}
