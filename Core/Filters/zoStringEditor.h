#pragma once
// The string filter editor's rules: one text input, every relation but "between", the text
// written exactly as typed (Null when empty). Only the user's typing marks the input
// modified, so text set from the parameter never writes it back.

#include "Core/Filters/zoFilterEditor.h"

class TStringEditorModel : public TFilterEditorModel {
 public:
  using TFilterEditorModel::TFilterEditorModel;

  const QString& Text() const { return fText; }
  bool Modified() const { return fModified; }
  // The user typed: the text is marked modified and, when bound, written. True when written
  // (the host is then told that the condition changed).
  bool TextEdited(const QString& text);
  // Text set from code: not marked, not written.
  void SetText(const QString& text) { fText = text; }
  // The input's maximum length.
  int MaxLength() const;

  TRvsRelationSet GetRelations() const override;
  QString GetValueText() const override { return fText; }
  // Fills the input from the parameter (empty for an empty parameter), unmodified.
  void Setup() override;
  void UpdateParam() override;
  bool Valid() const override;

 protected:
  QString fText;
  bool fModified = false;
  bool fLocked = false;
};
