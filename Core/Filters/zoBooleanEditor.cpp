/*
 * Holds a yes/no choice and writes it to the filter parameter whenever the editor is bound.
 */
#include "Core/Filters/zoBooleanEditor.h"

#include "libraries/TarvoLocale/Source/Translate.h"

// The choice is remembered even when unbound; only the write is skipped.
bool TBooleanEditorModel::SetYes(bool value) {
  fYes = value;
  if (!fBound)
    return false;
  UpdateParam();
  return true;
}

QString TBooleanEditorModel::GetValueText() const {
  return fYes ? Translator().Translate(u"BooleanEditor", u"InputY.Caption", QStringLiteral("Yes"))
              : Translator().Translate(u"BooleanEditor", u"InputN.Caption", QStringLiteral("No"));
}

bool TBooleanEditorModel::SetupAndFill() {
  TFilterEditorModel::Setup();
  const bool value =
      fParam && !fParam->Empty() && !fParam->Value().IsNull() && fParam->Value().AsBoolean();
  return SetYes(value);
}

void TBooleanEditorModel::UpdateParam() {
  if (!fBound)
    return;
  TFilterEditorModel::UpdateParam();
  // For a null relation the parameter's value is left untouched.
  if (!IsNullRelation(fRelation))
    fParam->SetValue(Variant(fYes));
}
