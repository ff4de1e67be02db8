#pragma once
// TTransLookupCombo: the lookup combo box of the element frames as a control model. It picks
// one record of a data-table view by its key (the lookup combo model does the picking and
// follows the picked record as the view changes) and shows the records' list fields as the
// items of a combo box, so that the dialog's window shows it as any other combo box: the
// user's choice of an item picks that record. Change, exit, close-up and double-click
// reports go to the frame's handlers.

#include "Core/TransDialogs/zoTransControls.h"
#include "libraries/Rvs/Source/Data/RvsViews.h"

#include <functional>
#include <memory>

class TCustomRvsLookupComboModel;
class TRvsRecord;

class TTransLookupCombo : public TTransComboBox {
  Q_OBJECT

 public:
  explicit TTransLookupCombo(TTransControl* parent = nullptr, const QString& name = {});
  ~TTransLookupCombo() override;

  TCustomRvsLookupComboModel& Model() const { return *fModel; }
  // The view listed (not owned; null: none).
  TRvsView* ListSource() const;
  void SetListSource(TRvsView* view);
  void SetKeyField(const QString& value);
  // Field names separated by ";"; names the view's table lacks are left out.
  void SetListFields(const QString& value);
  // Null when no record is picked.
  Variant KeyValue() const;
  // Picks the record of that key (none when the view lacks it).
  void SetKeyValue(const Variant& value);
  TRvsRecord* CurrentRow() const;
  // The picked record's position in the view, -1 when none.
  int RowIndex() const;
  bool HasRow() const { return CurrentRow() != nullptr; }
  // The records of the view (0 without one).
  int RowCount() const;
  // The record at a position of the view.
  TRvsRecord* Row(int index) const;
  // Picks nothing.
  void ClearRow() { SetKeyValue(Variant::Null()); }
  // Picks the record at a position of the view.
  void SelectRow(int index);

  int DropDownCount() const;
  void SetDropDownCount(int value);
  bool AutoDropDownCount() const;
  // The frame asked for the list to be shown (until the next close-up).
  bool Dropped() const { return fDropped; }
  void DropDown();
  // The user closed the list (accepted or not).
  void CloseUp(bool accept);
  // The focus left the control.
  void Exit();
  void DoubleClick();

  std::function<void()> OnChange;
  std::function<void(bool accept)> OnCloseUp;
  std::function<void()> OnExit;
  std::function<void()> OnDblClick;

 private:
  // The list fields that the view's table has.
  QString PresentFields(TRvsView* view) const;
  void SyncItems();
  void ItemChosen();

  std::unique_ptr<TCustomRvsLookupComboModel> fModel;
  TRvsViewHandler fItemsLink;
  QString fListFields;
  bool fSyncing = false;
  bool fDropped = false;
};
