#pragma once
// TTransLookupCombo: the control model of a lookup combo box in an element frame. It holds a
// lookup combo model (the picked record of a data-table view, its key and text); the dialog's
// view shows it through the element frames' widget factory (zoTransElemLookupView.h),
// which mirrors the model in a lookup combo widget and writes the user's pick back. A change
// of the pick is told as the control's value change.

#include "Core/TransDialogs/zoTransControls.h"
#include "libraries/Rvs/Source/Grid/RvsLookupModel.h"

class TRvsRecord;
class TRvsView;

class TTransLookupCombo : public TTransControl {
  Q_OBJECT

 public:
  explicit TTransLookupCombo(TTransControl* parent = nullptr, const QString& name = {});
  ~TTransLookupCombo() override;

  TCustomRvsLookupComboModel& Model() { return fModel; }
  const TCustomRvsLookupComboModel& Model() const { return fModel; }

  TRvsView* ListSource() const { return fModel.ListSource(); }
  // Keeps the key: the record of the same key is picked in the new list when it holds one.
  void SetListSource(TRvsView* view);
  void SetKeyField(const QString& value) { fModel.SetKeyField(value); }
  void SetListFields(const QString& value);
  // Null when no record is picked.
  Variant KeyValue() const { return fModel.KeyValue(); }
  void SetKeyValue(const Variant& value);
  // The key of the picked record, else (a typed entry) the text.
  Variant Value() const { return fModel.Value(); }
  QString Text() const { return fModel.Text(); }
  // A typed entry's text (lcsDropDown); a drop-down list picks the record of that text.
  void SetText(const QString& value);
  TRvsRecord* CurrentRow() const { return fModel.CurrentRow(); }
  // Whether a record is picked.
  bool HasRow() const { return CurrentRow() != nullptr; }
  int RecordCount() const;
  // Drop-down rows: the list's count, at least `minimum`.
  void FitDropDownCount(int minimum = 8);
  // Typed entries longer than this are cut; 0: no limit.
  int MaxLength = 0;
  // A double click on the box (the view's; also the code's).
  void DoubleClick() { emit DoubleClicked(); }
  // Rebuilds the list and picks the same key again.
  void Refresh();

 signals:
  void DoubleClicked();

 private:
  TCustomRvsLookupComboModel fModel;
};

// Before a frame goes: its lookup combos stop telling it of changes and leave their lists.
void DetachLookups(TTransControl* frame);
// When a frame finalises: its lookup combos leave their lists without telling of it.
void ReleaseLookups(TTransControl* frame);
