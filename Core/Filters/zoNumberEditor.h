#pragma once
// The number filter editor's rules: a first input and, for "between", a second one (the
// upper bound, strictly greater than the first). The value written follows the column:
// a currency for "Currency", an exact decimal for "Fixed", a double for the other types.

#include "Core/Filters/zoFilterEditor.h"
#include "libraries/TarvoControls/Source/TarvoNumberEditModel.h"

class TNumberEditorModel : public TFilterEditorModel {
 public:
  TNumberEditorModel(TRvsColumn* field, TRvsCustomTable* table);

  TNumberEditModel& Input() { return fInput; }
  TNumberEditModel& Addon() { return fAddon; }
  // The second input is shown for "between" only.
  bool AddonVisible() const { return fRelation == prBW; }

  // The user changed an input's text; written when bound. True when written.
  bool InputEdited(TNumberEditModel& input, const QString& text);

  TRvsRelationSet GetRelations() const override;
  QString GetValueText() const override;
  // Sets the inputs up for the column's type and fills them from the parameter.
  void Setup() override;
  void UpdateParam() override;
  bool Valid() const override;

  // The input's value as the column keeps it.
  Variant GetInputValue(const TNumberEditModel& input) const;
  // Empty for Null or Empty, else by the column's type.
  void PutValue(TNumberEditModel& input, const Variant& value) const;

 private:
  TNumberEditModel fInput;
  TNumberEditModel fAddon;
  bool fLocked = false;
};
