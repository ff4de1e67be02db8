#pragma once
// The boolean filter editor's rules: "Yes" or "No", written as a Boolean. It has no setup
// lock: every change of the choice while bound is written, also the one its setup makes.

#include "Core/Filters/zoFilterEditor.h"

class TBooleanEditorModel : public TFilterEditorModel {
 public:
  using TFilterEditorModel::TFilterEditorModel;

  bool Yes() const { return fYes; }
  // True when written (bound).
  bool SetYes(bool value);

  TRvsRelationSet GetRelations() const override { return {prEQ, prEN, prNN, prEE}; }
  // "Yes" or "No" in the language of the packs (section "BooleanEditor").
  QString GetValueText() const override;
  // Empty or Null shows "No", which is written; true when it wrote.
  bool SetupAndFill();
  void Setup() override { SetupAndFill(); }
  void UpdateParam() override;
  // One of the two is always chosen.
  bool Valid() const override { return true; }

 private:
  bool fYes = false;
};
