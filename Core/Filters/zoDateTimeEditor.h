#pragma once
// The date-time filter editor's rules: time columns are edited as a time of day, date and
// date-time columns as a whole day ("DateTime" columns then compare by their date part,
// poPartial). A condition bound to an empty parameter takes the present date at once, so a
// date-time condition is never left empty.

#include "Core/Filters/zoFilterEditor.h"
#include "Platform/Rtl/DateTime.h"
#include "Platform/Rtl/FormatSettings.h"

class TDateTimeEditorModel : public TFilterEditorModel {
 public:
  // Both inputs start at the present date and time.
  TDateTimeEditorModel(TRvsColumn* field, TRvsCustomTable* table,
                       const FormatSettings& settings = FormatSettings::Invariant());

  // Time inputs for "Time" columns, date inputs otherwise.
  bool TimeInputs() const;
  bool AddonVisible() const { return fRelation == prBW; }
  TDateTime Input() const { return fInput; }
  TDateTime Addon() const { return fAddon; }
  bool Modified() const { return fModified; }

  // The user changed an input; written when bound. True when written.
  bool InputChanged(TDateTime value);
  bool AddonChanged(TDateTime value);

  TRvsRelationSet GetRelations() const override;
  QString GetValueText() const override;
  // Fills the inputs from the parameter. True when it wrote the present date into an empty
  // parameter (the host is then told once).
  bool SetupAndFill();
  void Setup() override { SetupAndFill(); }
  void UpdateParam() override;
  bool Valid() const override;

 private:
  void PutDateTime(TDateTime& input, const Variant& value) const;
  TDateTime Part(TDateTime value) const;
  QString Text(TDateTime value) const;
  bool Changed();

  const FormatSettings& fSettings;
  TDateTime fInput;
  TDateTime fAddon;
  bool fLocked = false;
  bool fModified = false;
};
