/*
 * Passes one text between the input and the filter parameter: Setup() loads it, and TextEdited()
 * stores typing and has UpdateParam() write it unless the editor is unbound or locked.
 */
#include "Core/Filters/zoStringEditor.h"

#include "libraries/Rvs/Source/Data/RvsColumns.h"

bool TStringEditorModel::TextEdited(const QString& text) {
  fText = text;
  fModified = true;
  if (!fBound || fLocked)
    return false;
  UpdateParam();
  return true;
}

int TStringEditorModel::MaxLength() const {
  return fField ? fField->DisplayWidth() : 0;
}

TRvsRelationSet TStringEditorModel::GetRelations() const {
  return {prEQ, prNE, prGT, prGE, prLT, prLE, prCS, prNS, prEN, prNN, prEE};
}

void TStringEditorModel::Setup() {
  const TFilterEditorLock lock(fLocked);
  // With no parameter the text stays as it was.
  if (fParam) {
    // A condition whose text was cleared holds Null, which has no text of its own.
    const Variant value = fParam->Empty() ? Variant() : fParam->Value();
    fText = value.IsNull() || value.IsEmpty() ? QString() : value.AsString();
  }
  fModified = false;
  TFilterEditorModel::Setup();
}

void TStringEditorModel::UpdateParam() {
  if (!fBound)
    return;
  TFilterEditorModel::UpdateParam();
  if (!IsNullRelation(fRelation))
    fParam->SetValue(fText.isEmpty() ? Variant::Null() : Variant(fText));
  fModified = false;
}

bool TStringEditorModel::Valid() const {
  // The text is not trimmed, so a single space counts as a value.
  return TFilterEditorModel::Valid() || !fText.isEmpty();
}
