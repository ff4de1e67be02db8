/*
 * Keeps the two date-time values of a filter condition in step with the condition's parameter.
 * SetupAndFill loads them from the parameter, and a user's change passes through Changed to
 * UpdateParam, which writes them back cut to a date or a time by Part. The second value counts
 * only for the prBW relation. fLocked stops Changed from writing while the values are being
 * loaded.
 */
#include "Core/Filters/zoDateTimeEditor.h"

#include "libraries/Rvs/Source/Data/RvsColumns.h"

TDateTimeEditorModel::TDateTimeEditorModel(TRvsColumn* field, TRvsCustomTable* table,
                                           const FormatSettings& settings)
    : TFilterEditorModel(field, table), fSettings(settings), fInput(Now()), fAddon(fInput) {}

bool TDateTimeEditorModel::TimeInputs() const {
  return fField->DataType() == dtTime;
}

TRvsRelationSet TDateTimeEditorModel::GetRelations() const {
  return {prEQ, prNE, prGT, prGE, prLT, prLE, prEN, prNN, prEE, prBW};
}

TDateTime TDateTimeEditorModel::Part(TDateTime value) const {
  return TimeInputs() ? TimeOf(value) : DateOf(value);
}

QString TDateTimeEditorModel::Text(TDateTime value) const {
  return FormatDateTime(TimeInputs() ? fSettings.LongTimeFormat : fSettings.ShortDateFormat, value,
                        fSettings);
}

QString TDateTimeEditorModel::GetValueText() const {
  QString text = Text(fInput);
  if (fRelation == prBW)
    text += QStringLiteral("...") + Text(fAddon);
  return text;
}

void TDateTimeEditorModel::PutDateTime(TDateTime& input, const Variant& value) const {
  const TDateTime stored = value.AsDateTime();
  switch (fField->DataType()) {
  case dtDate:
    input = DateOf(stored);
    break;
  case dtTime:
    input = TimeOf(stored);
    break;
  default:
    input = stored;
    break;
  }
}

bool TDateTimeEditorModel::SetupAndFill() {
  TFilterEditorModel::Setup();
  // Held until return, so a change reported while the inputs are being filled is not written back
  // as the user's.
  const TFilterEditorLock lock(fLocked);
  bool wrote = false;
  // Both values are read before UpdateParam below can overwrite them in the parameter.
  const Variant value = fParam ? fParam->Value() : Variant();
  const Variant addon = fParam ? fParam->Addon() : Variant();
  if (value.IsNull() || value.IsEmpty()) {
    fInput = Now();
    fModified = true;
    UpdateParam();
    wrote = fBound;
  } else {
    PutDateTime(fInput, value);
  }
  if (addon.IsNull() || addon.IsEmpty())
    fAddon = Now();
  else
    PutDateTime(fAddon, addon);
  fModified = false;
  return wrote;
}

void TDateTimeEditorModel::UpdateParam() {
  if (!fBound)
    return;
  TFilterEditorModel::UpdateParam();
  TRvsParamOptions options = fParam->Options();
  options.Set(poPartial, fField->DataType() == dtDateTime);
  fParam->SetOptions(options);
  if (IsNullRelation(fRelation)) {
    fParam->SetValue(Variant::Null());
    fParam->SetAddon(Variant::Null());
  } else {
    // A date-time column loses its time here: 5 May 14:30 is stored as 5 May 00:00, and poPartial
    // goes with it.
    fParam->SetValue(Variant(Part(fInput)));
    if (fRelation == prBW)
      fParam->SetAddon(Variant(Part(fAddon)));
  }
  fModified = false;
}

bool TDateTimeEditorModel::Valid() const {
  if (fRelation != prBW)
    return true;
  // The comparison is strict and uses the stored parts: on a date column 09:00 and 17:00 of the
  // same day are equal, so that range is not valid.
  return Part(fAddon) > Part(fInput);
}

bool TDateTimeEditorModel::Changed() {
  if (!fBound || fLocked)
    return false;
  fModified = true;
  UpdateParam();
  return true;
}

bool TDateTimeEditorModel::InputChanged(TDateTime value) {
  fInput = value;
  return Changed();
}

bool TDateTimeEditorModel::AddonChanged(TDateTime value) {
  fAddon = value;
  return Changed();
}
