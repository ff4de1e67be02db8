#pragma once
// TTransLookupCombo: the lookup combo box of the element frames as a control model. It picks
// one record of a data-table view by its key (the lookup combo model does the picking and
// follows the picked record as the view changes) and shows the records' list fields as the
// items of a combo box, so that the dialog's window shows it as any other combo box: the
// user's choice of an item picks that record; a typed entry (lcsDropDown) shows as an
// editable box. A change of the pick is told as the control's value change and to OnChange;
// exit, close-up and double-click reports go to the frame's handlers.

#include "Core/TransDialogs/zoTransControls.h"
#include "libraries/Rvs/Source/Data/RvsViews.h"
#include "libraries/Rvs/Source/Grid/RvsLookupModel.h"

#include <functional>
#include <memory>

class TRvsRecord;

class TTransLookupCombo : public TTransComboBox {
  Q_OBJECT

 public:
  explicit TTransLookupCombo(TTransControl* parent = nullptr, const QString& name = {});
  ~TTransLookupCombo() override;

  TCustomRvsLookupComboModel& Model() { return *fModel; }
  const TCustomRvsLookupComboModel& Model() const { return *fModel; }
  // The view listed (not owned; null: none).
  TRvsView* ListSource() const;
  // Keeps the key: the record of the same key is picked in the new list when it holds one.
  void SetListSource(TRvsView* view);
  void SetKeyField(const QString& value);
  // Field names separated by ";"; names the view's table lacks are left out.
  void SetListFields(const QString& value);
  // Null when no record is picked.
  Variant KeyValue() const;
  // Picks the record of that key (none when the view lacks it).
  void SetKeyValue(const Variant& value);
  // The key of the picked record, else (a typed entry) the text.
  Variant Value() const;
  // The picked record's text, else a typed entry's text.
  QString Text() const;
  // A typed entry's text (lcsDropDown); a drop-down list picks the record of that text.
  void SetText(const QString& value);
  // Typed entries longer than this are cut; 0: no limit.
  int MaxLength = 0;
  TRvsRecord* CurrentRow() const;
  // The picked record's position in the view, -1 when none.
  int RowIndex() const;
  bool HasRow() const { return CurrentRow() != nullptr; }
  // The records of the view (0 without one).
  int RowCount() const;
  int RecordCount() const { return RowCount(); }
  // The record at a position of the view.
  TRvsRecord* Row(int index) const;
  // Picks nothing.
  void ClearRow() { SetKeyValue(Variant::Null()); }
  // Picks the record at a position of the view.
  void SelectRow(int index);
  // The user chose the item at a position of the box.
  void PickItem(int index);
  // Rebuilds the list and picks the same key again.
  void Refresh();

  int DropDownCount() const;
  void SetDropDownCount(int value);
  bool AutoDropDownCount() const;
  // Drop-down rows: the list's count, at least `minimum`.
  void FitDropDownCount(int minimum = 8);
  // The frame asked for the list to be shown (until the next close-up).
  bool Dropped() const { return fDropped; }
  void DropDown();
  // The user closed the list (accepted or not).
  void CloseUp(bool accept);
  // The focus left the control.
  void Exit();
  // A double click on the box (the view's; also the code's).
  void DoubleClick();

  std::function<void()> OnChange;
  std::function<void(bool accept)> OnCloseUp;
  std::function<void()> OnExit;
  std::function<void()> OnDblClick;
  // A character typed into the box, offered to the frame first; true when the frame took it.
  std::function<bool(QChar key)> OnKeyPress;

 signals:
  void DoubleClicked();

 private:
  // The list fields that the view's table has.
  QString PresentFields(TRvsView* view) const;
  // Reads the items and the chosen one from the model, telling the view (not as a value
  // change).
  void SyncItems();
  void ReadItems();
  void PickChanged();
  void ItemChosen();

  std::unique_ptr<TCustomRvsLookupComboModel> fModel;
  TRvsViewHandler fItemsLink;
  QString fListFields;
  bool fSyncing = false;
  // The pick's change is being told (as the control's value change).
  bool fTellingPick = false;
  bool fDropped = false;
  // The view or the list fields changed since the items were last read.
  bool fItemsStale = true;
};

// Before a frame goes: its lookup combos stop telling it of changes and leave their lists.
void DetachLookups(TTransControl* frame);
// When a frame finalises: its lookup combos leave their lists without telling of it.
void ReleaseLookups(TTransControl* frame);
