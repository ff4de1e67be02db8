/*
 * Runs a lookup combo without touching a widget: it turns a key value into a row of the view, that
 * row into the edit text, and typed text back into a row. Setting a key, typing, stepping and
 * accepting the popup all store fKeyValue and go through Relocate, which finds the row, raises the
 * change and rebuilds the text. View events arrive through the link and either rebuild the field
 * list in SetupList or just keep track of the picked record. The host is told of new state through
 * StateChanged and is asked for focus, widths and the popup window. Changes raised between
 * BeginUpdate and EndUpdate are held back and merged into one report.
 */
#include "libraries/Rvs/Source/Grid/RvsLookupModel.h"

#include "Platform/Rtl/Exception.h"
#include "Platform/Rtl/Format.h"
#include "libraries/Rvs/Source/Data/RvsColumns.h"
#include "libraries/Rvs/Source/Data/RvsRecords.h"
#include "libraries/Rvs/Source/Evaluator/VarUtils.h"

#include <algorithm>

namespace {

// Codes 2..9, 11, 12 and 20: shown right-aligned, stripped of group separators.
bool IsLookupNumericType(TRvsDataType type) {
  return IsIntegerType(type) || type == dtDouble || type == dtCurrency || type == dtFixed;
}

// The numeric codes and the date and time codes 13..15: an empty text means no value.
bool IsLookupValueType(TRvsDataType type) {
  return IsLookupNumericType(type) || type == dtDateTime || type == dtDate || type == dtTime;
}

// Tells LocateText when the view's own case-insensitive search is not enough and the records have
// to be compared one by one.
bool HasNonAscii(const QString& text) {
  return std::any_of(text.begin(), text.end(), [](QChar ch) { return ch.unicode() > 0x7F; });
}

// Restores a flag on every exit.
struct TFlagGuard {
  bool& Flag;
  bool Saved;
  // Saved takes the old value before the flag is overwritten, so nested guards on one flag each
  // put back what they found.
  TFlagGuard(bool& flag, bool value) : Flag(flag), Saved(flag) { flag = value; }
  ~TFlagGuard() { Flag = Saved; }
  TFlagGuard(const TFlagGuard&) = delete;
  TFlagGuard& operator=(const TFlagGuard&) = delete;
};

} // namespace

// The owner's destructor sets its flag before it detaches this link, so an event raised by the
// detaching stops here and never reaches a half-destroyed model.
void TRvsLookupLink::HandleEvent(PRvsEvent event) {
  if (event != nullptr && !fOwner.Destroying())
    fOwner.HandleViewEvent(*event);
}

// Puts the list directly under the combo and shifts it sideways into the work area. With a work
// area of 0 to 1000, a left-aligned combo at 900 and a width of 300, the right edge would be 1200,
// so the list moves to 700..1000.
TRect DropDownBounds(const TRect& combo, int width, int height, TDropDownAlign align,
                     const TRect& workArea) {
  int left = combo.Left;
  if (align == daRight)
    left = combo.Right - width;
  else if (align == daCenter)
    left = combo.Left + (combo.Width() - width) / 2;
  if (left + width > workArea.Right)
    left = workArea.Right - width;
  // Checked after the right edge, so a list wider than the work area starts at its left side and
  // is cut on the right: width 1200 in 0..1000 gives -200, then 0, and a right edge of 1000.
  if (left < workArea.Left)
    left = workArea.Left;
  const int right = std::min(left + width, workArea.Right);
  return {left, combo.Bottom, right, combo.Bottom + height};
}

TCustomRvsLookupComboModel::TCustomRvsLookupComboModel(const FormatSettings& settings,
                                                       const ITextMeasurer* measurer)
    : fSettings(settings), fOwnedPopupGrid(std::make_unique<TRvsPopupGrid>(this)),
      fPopupGrid(fOwnedPopupGrid.get()) {
  if (measurer != nullptr)
    fPopupGrid->SetTextMeasurer(measurer);
  fPopupGrid->SetOptions(GridOptionBit(vgoColLines) | GridOptionBit(vgoRowLines) |
                         GridOptionBit(vgoHideSort) | GridOptionBit(vgoSearchable));
  fPopupGrid->Header().SetOptions(HeaderOptionBit(vhoVisible) | HeaderOptionBit(vhoWordWrap));
  // A negative row is no record, so such a click leaves the list open. With check boxes the list
  // also stays open, so that several rows can be marked in one go.
  fPopupGrid->OnClickCell = [this](TCustomVornGrid& /*sender*/, TPoint cell) {
    if (cell.Y >= 0 && !CheckBoxes())
      CloseUp(true);
  };
}

// The flag goes up first, since Change, FireChangeTimer and the link all test it. The timer is
// stopped and the click handler removed because both callbacks capture this object.
TCustomRvsLookupComboModel::~TCustomRvsLookupComboModel() {
  fDestroying = true;
  if (fTimer != nullptr)
    fTimer->Stop();
  fLink.SetView(nullptr);
  if (fPopupGrid != nullptr) {
    fPopupGrid->OnClickCell = nullptr;
    fPopupGrid->SetView(nullptr);
  }
}

// Detaches the grid and forgets the pointer. From then on DropDown does nothing and SetupList
// skips building columns, because both test fPopupGrid for null.
void TCustomRvsLookupComboModel::ReleasePopupGrid() {
  if (fPopupGrid == nullptr)
    return;
  fPopupGrid->OnClickCell = nullptr;
  fPopupGrid->SetView(nullptr);
  fPopupGrid = nullptr;
}

// Gives null for a linked view that is not Actual as well, so callers need only one test before
// they use records.
TRvsView* TCustomRvsLookupComboModel::ActualView() const {
  TRvsView* view = fLink.View();
  return view != nullptr && view->Actual() ? view : nullptr;
}

void TCustomRvsLookupComboModel::NotifyHost() {
  if (fHost != nullptr)
    fHost->StateChanged();
}

// Edit state ---------------------------------------------------------------------------------

void TCustomRvsLookupComboModel::SyncEditState(const QString& text, int selStart, int selLength) {
  fText = text;
  SetSelection(selStart, selLength);
}

// Clamps to the current fText, so the text has to be assigned before the selection. For a text of
// 5 characters, start 3 and length 9 become 3 and 2.
void TCustomRvsLookupComboModel::SetSelection(int start, int length) {
  start = std::clamp(start, 0, int(fText.size()));
  fSelStart = start;
  fSelLength = std::clamp(length, 0, int(fText.size()) - start);
}

// Replaces the text quietly: the caret stays where it was as far as the new text allows, and
// neither the host nor OnChange is told. UpdateText relies on this and notifies the host itself.
void TCustomRvsLookupComboModel::SetEditText(const QString& text) {
  if (text == fText)
    return;
  fText = text;
  SetSelection(fSelStart, fSelLength);
}

void TCustomRvsLookupComboModel::SetText(const QString& value) {
  if (value == fText)
    return;
  fText = value;
  SetSelection(0, 0);
  NotifyHost();
  Change();
}

void TCustomRvsLookupComboModel::SelectAll() {
  SetSelection(0, int(fText.size()));
  NotifyHost();
}

void TCustomRvsLookupComboModel::SetFocused(bool value) {
  // Entering and leaving the control select all text.
  fFocused = value;
  SelectAll();
}

// Properties ---------------------------------------------------------------------------------

void TCustomRvsLookupComboModel::SetListSource(TRvsView* view) {
  if (view == fLink.View())
    return;
  // If attaching fails, the link is emptied before the exception passes on, so no half-attached
  // view stays behind.
  try {
    fLink.SetView(view);
  } catch (...) {
    fLink.SetView(nullptr);
    throw;
  }
}

void TCustomRvsLookupComboModel::SetKeyField(const QString& value) {
  if (value == fKeyField)
    return;
  fKeyField = value;
  SetupList();
}

void TCustomRvsLookupComboModel::SetListFields(const QString& value) {
  if (value == fListFields)
    return;
  fListFields = value;
  SetupList();
}

void TCustomRvsLookupComboModel::SetListIndex(int value) {
  if (value == fListIndex)
    return;
  fListIndex = value;
  SetupList();
}

void TCustomRvsLookupComboModel::SetDropDownCount(int value) {
  fDropDownCount = std::max(1, value);
  // The saved count is the lower limit for the automatic count in SetupList: with 8 saved, a view
  // of 50 records gives 50 and one of 3 records gives 8.
  fSavedDropDownCount = fDropDownCount;
}

void TCustomRvsLookupComboModel::SetAutoDropDownCount(bool value) {
  if (value == fAutoDropDownCount)
    return;
  fAutoDropDownCount = value;
  fSavedDropDownCount = fDropDownCount;
  if (value) {
    TRvsView* view = ActualView();
    fDropDownCount = view != nullptr && !fKeyField.isEmpty()
                         ? std::max(fSavedDropDownCount, view->Count())
                         : fSavedDropDownCount;
  }
}

// Check boxes exist only with the list-only style. SetStyle and SetCheckBoxes call each other, but
// the loop ends at once: switching the marks on asks for the list-only style, which does not call
// back, and switching them off leaves the style alone.
void TCustomRvsLookupComboModel::SetStyle(TRvsLookupComboStyle value) {
  if (value == fStyle)
    return;
  fStyle = value;
  if (value != lcsDropDownList)
    SetCheckBoxes(false);
  Relocate();
}

void TCustomRvsLookupComboModel::SetCheckBoxes(bool value) {
  const TVornGridOptions marks = GridOptionBit(vgoCheckboxes) | GridOptionBit(vgoMultiSelect);
  TRvsPopupGrid& grid = PopupGrid();
  if (value) {
    grid.SetOptions(grid.Options() | marks);
    SetStyle(lcsDropDownList);
  } else {
    grid.SetOptions(grid.Options() & ~marks);
  }
}

// The grid option is kept along with the column flags because BuildPopupColumns reads vgoHideSort
// when it makes new columns; without it a rebuild would lose the setting.
void TCustomRvsLookupComboModel::SetSortable(bool value) {
  TRvsPopupGrid& grid = PopupGrid();
  if (value)
    grid.SetOptions(grid.Options() & ~GridOptionBit(vgoHideSort));
  else
    grid.SetOptions(grid.Options() | GridOptionBit(vgoHideSort));
  TRvsGridColumns& columns = grid.Columns();
  for (int i = 0; i < columns.Count(); ++i) {
    TRvsGridColumn* column = columns.Items(i);
    const TVornColumnOptions options = column->Options() & ~ColumnOptionBit(vcoClickable);
    column->SetOptions(value ? options | ColumnOptionBit(vcoClickable) : options);
  }
}

void TCustomRvsLookupComboModel::SetColumnsHeader(bool value) {
  TVornGridHeader& header = PopupGrid().Header();
  const TVornHeaderOptions options = header.Options() & ~HeaderOptionBit(vhoVisible);
  header.SetOptions(value ? options | HeaderOptionBit(vhoVisible) : options);
}

void TCustomRvsLookupComboModel::SetMultiSelectFmt(const QString& value) {
  if (value == fMultiSelectFmt)
    return;
  fMultiSelectFmt = value;
  BeginUpdate();
  UpdateText();
  EndUpdate();
}

// Null whenever no row is picked, even if fKeyValue holds free text or a key that is still waiting
// for its list; Value returns the free text.
Variant TCustomRvsLookupComboModel::KeyValue() const {
  return fRowIndex < 0 ? Variant::Null() : fKeyValue;
}

void TCustomRvsLookupComboModel::SetKeyValue(const Variant& value) {
  fKeyValue = value;
  // While set, Change reports at once instead of starting the delay. The local struct clears it on
  // every exit, also when Relocate throws.
  ExactRow = true;
  struct TClearExact {
    bool& Flag;
    ~TClearExact() { Flag = false; }
  } clearExact{ExactRow};
  Relocate();
  SelectAll();
}

// Without a row, an editable combo yields the text in the edit, while a list-only combo yields an
// empty string.
Variant TCustomRvsLookupComboModel::Value() const {
  if (fRowIndex >= 0)
    return fKeyValue;
  return fStyle == lcsDropDownList ? Variant(QString()) : Variant(fText);
}

TRvsRecord* TCustomRvsLookupComboModel::CurrentRow() const {
  TRvsView* view = ActualView();
  // The index can be out of date after the view has shrunk, so it is checked against the count
  // before a record is fetched.
  if (!fListReady || view == nullptr || fRowIndex < 0 || fRowIndex >= view->Count())
    return nullptr;
  return view->Records()->GetItem(fRowIndex);
}

Variant TCustomRvsLookupComboModel::RecordKey(TRvsRecord* row) const {
  return row != nullptr && fKeyColumn != nullptr ? row->GetDataC(fKeyColumn) : Variant::Null();
}

// The list ------------------------------------------------------------------------------------

void TCustomRvsLookupComboModel::HandleViewEvent(const TRvsEvent& event) {
  switch (event.Reason) {
  case evSourceChange:
    // The grid gets the new view before SetupList, which builds the grid's columns from that
    // view's fields.
    if (fPopupGrid != nullptr)
      fPopupGrid->SetView(fLink.View());
    SetupList();
    break;
  case evStatusChange:
  case evFieldsChange:
    SetupList();
    break;
  case evRecordInsert:
  case evRecordDelete:
  case evRecordUpdate:
    FollowPickedRecord(event);
    break;
  default:
    break;
  }
}

// Keeps fRowIndex on the same record while others come and go, without reporting a change. If row
// 5 is picked and a record is inserted at row 2, row 5 now holds a different record and IndexOf
// gives 6.
void TCustomRvsLookupComboModel::FollowPickedRecord(const TRvsEvent& event) {
  TRvsView* view = ActualView();
  if (fRowIndex < 0 || fPickedRecord == nullptr || view == nullptr)
    return;
  // Records before the picked one shift its row; the picked one may change or go.
  if (event.Reason == evRecordDelete && event.Origin == fPickedRecord) {
    // The deleted record is compared by address only and is forgotten before Relocate looks for
    // another record with the same key.
    fPickedRecord = nullptr;
    Relocate();
    return;
  }
  if (fRowIndex >= view->Count() || view->Records()->GetItem(fRowIndex) != fPickedRecord) {
    const int row = view->IndexOf(fPickedRecord);
    if (row < 0) {
      fPickedRecord = nullptr;
      Relocate();
      return;
    }
    fRowIndex = row;
  }
  if (event.Reason == evRecordUpdate && event.Origin == fPickedRecord)
    UpdateText();
}

// Rebuilds all that follows from the key field, the list fields and the view, then locates the
// current key again. The old state is cleared first, so an early exit leaves the model without a
// list rather than with columns of the former view.
void TCustomRvsLookupComboModel::SetupList() {
  fListReady = false;
  fKeyColumn = nullptr;
  fDisplayColumn = nullptr;
  fListFieldColumns.clear();
  int records = 0;
  TRvsView* view = ActualView();
  if (view != nullptr && !fKeyField.isEmpty()) {
    TRvsColumnList* columns = view->ViewTable()->Columns();
    // Every name is looked up before anything is kept, so a missing one leaves the list
    // not ready (NameNotFound passes on).
    TRvsColumn* keyColumn = columns->GetName(fKeyField);
    QStringList names;
    // Blank entries are dropped, so "A; ;B" gives A and B. If nothing is left, the key field
    // itself is shown.
    for (const QString& name : fListFields.split(u';', Qt::SkipEmptyParts))
      if (!name.trimmed().isEmpty())
        names.append(name.trimmed());
    if (names.isEmpty())
      names.append(fKeyField);
    std::vector<TRvsColumn*> fields;
    fields.reserve(size_t(names.size()));
    for (const QString& name : names)
      fields.push_back(columns->GetName(name));
    fKeyColumn = keyColumn;
    fListFieldColumns = std::move(fields);
    const int count = int(fListFieldColumns.size());
    // An index outside the list falls back to the first field. A negative one does so too, but
    // RecordText then also shows all fields joined.
    fDisplayColumn =
        fListFieldColumns[size_t(fListIndex < 0 || fListIndex >= count ? 0 : fListIndex)];
    fListReady = true;
    records = view->Count();
  }
  if (fAutoDropDownCount)
    fDropDownCount = std::max(fSavedDropDownCount, records);
  if (fPopupGrid != nullptr)
    BuildPopupColumns();
  if (AutoAlignment) {
    // One shown field aligns by its type; several, or none, to the left.
    const bool single =
        fDisplayColumn != nullptr && !(fListIndex < 0 && fListFieldColumns.size() > 1);
    fAlignment = taLeftJustify;
    if (single && IsLookupNumericType(fDisplayColumn->DataType()))
      fAlignment = taRightJustify;
    else if (single && fDisplayColumn->DataType() == dtBoolean)
      fAlignment = taCenter;
  }
  {
    BeginUpdate();
    // Relocate marks the model as modified, though here only the list has changed, so the earlier
    // value is put back. That happens before EndUpdate, which may call OnChange, and after the two
    // guards below have restored their flags.
    struct TEnd {
      TCustomRvsLookupComboModel& Model;
      bool KeptModified;
      ~TEnd() {
        Model.Modified = KeptModified;
        Model.EndUpdate();
      }
    } end{*this, Modified};
    TFlagGuard relocating(fRelocatingAfterSetup, true);
    // Free text in an editable combo stays free text when the list is rebuilt, even if some key
    // now equals it, unless LocateKeys is set.
    TFlagGuard noRow(fForceNoRow, fStyle == lcsDropDown && !LocateKeys && fRowIndex < 0);
    Relocate();
  }
  NotifyHost();
}

void TCustomRvsLookupComboModel::BuildPopupColumns() {
  TRvsPopupGrid& grid = PopupGrid();
  grid.LaunchLayout();
  TRvsGridColumns& columns = grid.Columns();
  columns.BeginUpdate();
  // Read before Clear, since removing the columns can take the focus with it. The row is restored
  // if it still exists, and the column falls back to 0 when there are now fewer.
  const TPoint focused = grid.Current();
  columns.Clear();
  const bool clickable = !grid.HasOption(vgoHideSort);
  for (TRvsColumn* field : fListFieldColumns) {
    TRvsGridColumn* column = columns.Add();
    column->SetOptions(ColumnOptionBit(vcoVisible) |
                       (clickable ? ColumnOptionBit(vcoClickable) : TVornColumnOptions(0)));
    column->SetMapping(field->Name());
  }
  columns.EndUpdate();
  if (focused.Y >= 0 && focused.Y < grid.RowCount() && grid.ColCount() > 0)
    grid.MoveFocusTo({focused.X >= 0 && focused.X < grid.ColCount() ? focused.X : 0, focused.Y},
                     false, 0);
  grid.FinishLayout();
}

// Re-locating ---------------------------------------------------------------------------------

void TCustomRvsLookupComboModel::Relocate() {
  Modified = true;
  BeginUpdate();
  struct TEnd {
    TCustomRvsLookupComboModel& Model;
    ~TEnd() { Model.EndUpdate(); }
  } end{*this};
  const int oldRow = fRowIndex;
  // Has to be read before fRowIndex changes, because KeyValue depends on it.
  const Variant oldKey = KeyValue();
  TRvsView* view = ActualView();
  // fKeyValue is left alone here, so a key set before the view is ready is found later, when
  // SetupList locates again.
  if (!fListReady || view == nullptr || fKeyValue.IsNull() || fForceNoRow) {
    fRowIndex = -1;
    if (CheckBoxes() && CheckList() != nullptr) {
      CheckList()->Clear();
      PopupGrid().Invalidate();
    }
  } else {
    // An empty text cannot be a number or a date, so for such key columns it counts as no value.
    if (IsLookupValueType(fKeyColumn->DataType()) && VarToStr(fKeyValue).isEmpty())
      fKeyValue = Variant::Null();
    int row = -1;
    if (!fKeyValue.IsNull()) {
      // The hint settles which row is meant when several share a key. If rows 2 and 5 both have
      // key 7, stepping to row 5 must not end on row 2, which a plain search could return. The key
      // is compared too, so an outdated hint is ignored.
      if (fRowHint >= 0 && fRowHint < view->Count() &&
          VarEquals(RecordKey(view->Records()->GetItem(fRowHint)), fKeyValue))
        row = fRowHint;
      else
        row = view->Find({fKeyValue}, fKeyField, {});
    }
    fRowIndex = row;
    // A list-only combo drops a key that no record has; an editable one keeps it and shows it as
    // text.
    if (row < 0 && fStyle == lcsDropDownList)
      fKeyValue = Variant::Null();
    // With the list open, the grid follows what is typed, but not keys set from outside, since
    // only SelectKey sets fSelecting.
    if (row >= 0 && fDropped && fSelecting && fPopupGrid != nullptr)
      fPopupGrid->MoveFocusTo({std::max(fPopupGrid->Current().X, 0), row}, true, 0);
  }
  if (!CheckBoxes()) {
    // A new row counts as a change. The same row only renews a report that is still waiting, so
    // typing on within one match puts the report off.
    if (fRowIndex != oldRow || (fRelocatingAfterSetup && !VarEquals(KeyValue(), oldKey)))
      Change();
    else
      ChangeByTimer();
  }
  // The hint serves one search only; left in place it could steer a later, unrelated one.
  fRowHint = -1;
  fPickedRecord = CurrentRow();
  UpdateText();
}

QString TCustomRvsLookupComboModel::RecordText(TRvsRecord* row) const {
  if (row == nullptr || fDisplayColumn == nullptr)
    return {};
  if (fListIndex < 0) {
    QStringList parts;
    for (TRvsColumn* field : fListFieldColumns)
      parts.append(row->Format(field));
    return parts.join(u' ');
  }
  QString text = row->Format(fDisplayColumn);
  // Group separators are removed so the text can be typed and searched as a plain number: with a
  // comma as separator, "1,234" becomes "1234".
  if (!Thousands && IsLookupNumericType(fDisplayColumn->DataType()))
    text.remove(fSettings.ThousandSeparator);
  return text;
}

void TCustomRvsLookupComboModel::UpdateText() {
  QString text;
  if (!CheckBoxes()) {
    // Without a row the raw key is shown: the free text of an editable combo, or a key whose list
    // is not ready yet.
    if (fRowIndex < 0)
      text = fStyle == lcsDropDownList && fKeyValue.IsNull() ? QString() : VarToStr(fKeyValue);
    else
      text = RecordText(CurrentRow());
  } else if (fDisplayColumn != nullptr && CheckList() != nullptr) {
    const int checked = CheckList()->Count();
    // The format is used from two marks on: "%d items" with 3 marks gives "3 items", while a
    // single mark shows its own text. Without a format the texts are joined in the order of the
    // view, not in the order of marking.
    if (!fMultiSelectFmt.isEmpty() && checked > 1) {
      text = Format(fSettings, fMultiSelectFmt, checked);
    } else if (TRvsView* view = ActualView(); view != nullptr && checked > 0) {
      QStringList texts;
      for (int i = 0; i < view->Count(); ++i) {
        TRvsRecord* row = view->Records()->GetItem(i);
        if (CheckList()->Contains(row))
          texts.append(RecordText(row));
      }
      text = texts.join(fSettings.ListSeparator);
    }
  }
  SetEditText(text);
  NotifyHost();
}

// ExactRow is cleared only after Relocate, so a caller such as CloseUp can set it beforehand and
// have this one change reported without delay.
void TCustomRvsLookupComboModel::SelectKey(const Variant& value) {
  TFlagGuard selecting(fSelecting, true);
  fKeyValue = value;
  Relocate();
  ExactRow = false;
}

// Change reporting ----------------------------------------------------------------------------

void TCustomRvsLookupComboModel::EndUpdate() {
  // A call without a matching BeginUpdate is ignored, and only the outermost one lets the report
  // out.
  if (fUpdateCount == 0 || --fUpdateCount > 0)
    return;
  if (fHeldChanges > 0) {
    // Reset before the call, so a handler that opens its own update does not find the old changes
    // again.
    fHeldChanges = 0;
    Change();
  }
}

void TCustomRvsLookupComboModel::Change() {
  if (fUpdateCount > 0) {
    ++fHeldChanges;
    return;
  }
  if (Loading || fDestroying)
    return;
  // An immediate report also cancels the waiting one, so OnChange does not fire a second time for
  // the same change.
  if (ExactRow || ChangeDelay == 0) {
    fChangePending = false;
    if (fTimer != nullptr)
      fTimer->Stop();
    if (OnChange)
      OnChange();
    return;
  }
  fChangePending = true;
  if (fTimer != nullptr)
    fTimer->Start(ChangeDelay, [this] { FireChangeTimer(); });
}

void TCustomRvsLookupComboModel::ChangeByTimer() {
  if (fChangePending)
    Change();
}

void TCustomRvsLookupComboModel::FireChangeTimer() {
  // A callback that comes late, after an immediate report has cleared the flag, does nothing.
  if (!fChangePending || fDestroying)
    return;
  fChangePending = false;
  if (OnChange)
    OnChange();
}

// Drop-down -----------------------------------------------------------------------------------

void TCustomRvsLookupComboModel::DropDown() {
  if (!fListReady || fReadOnly || fDropped || fPopupGrid == nullptr)
    return;
  if (fHost == nullptr || !fHost->TakeFocus())
    return;
  // The handler runs before anything is measured, so the layout below takes in what it changes in
  // the grid.
  if (OnDropDown)
    OnDropDown();
  TRvsPopupGrid& grid = *fPopupGrid;
  grid.LaunchLayout();
  // Closes the layout on leaving. The FinishLayout and LaunchLayout calls below come in pairs, so
  // one open layout is always left for this to close.
  struct TEnd {
    TRvsPopupGrid& Grid;
    ~TEnd() { Grid.FinishLayout(); }
  } end{grid};
  // Fitting is off while measuring, so that DesiredWidth reflects the content; it goes back on
  // once the popup has its size.
  grid.SetOptions(grid.Options() & ~GridOptionBit(vgoFitWidth));
  for (int i = 0; i < grid.Columns().Count(); ++i)
    grid.Columns().Items(i)->ResetWidth();
  fHost->PreparePopup(grid);
  // Lays the grid out in the combo's font, so the height counts its rows, then again at that
  // height, so the widths are measured over the rows the popup shows.
  grid.FinishLayout();
  grid.LaunchLayout();
  const int height = PopupListHeight();
  grid.SetClientSize({grid.ClientSize().Width, height});
  grid.FinishLayout();
  grid.LaunchLayout();
  const int comboWidth = fHost->ComboWidth();
  int width = comboWidth;
  // 1 or more is a fixed width, 0 takes the combo's width, and a negative value widens to the
  // content: combo 120 and grid 200 give 200, combo 300 and grid 200 give 300.
  if (DropDownWidth >= 1)
    width = DropDownWidth;
  else if (DropDownWidth < 0)
    width = std::max(comboWidth, grid.DesiredWidth());
  fHost->ShowPopup(width, height);
  grid.SetOptions(grid.Options() | GridOptionBit(vgoFitWidth));
  // The cursor starts on the picked row, else on the first marked one, else on the hint; a hint of
  // -1 is clamped to the first row.
  int focusRow = fRowIndex;
  TRvsView* view = ActualView();
  if (focusRow < 0 && CheckBoxes() && view != nullptr && CheckList() != nullptr &&
      CheckList()->Count() > 0) {
    for (int i = 0; i < view->Count(); ++i)
      if (CheckList()->Contains(view->Records()->GetItem(i))) {
        focusRow = i;
        break;
      }
  }
  if (focusRow < 0 && view != nullptr && view->Count() > 0)
    focusRow = std::clamp(fRowHint, 0, view->Count() - 1);
  if (focusRow >= 0 && focusRow < grid.RowCount() && grid.ColCount() > 0)
    grid.MoveFocusTo({std::max(grid.Current().X, 0), focusRow}, true, 0);
  fDropped = true;
}

// Uses the same limit as PopupListHeight, so room for the bar is kept exactly when there are more
// rows than the popup is high: with a count of 8, from the ninth row on.
int TRvsPopupGrid::VerticalScrollBarWidth() const {
  return RowCount() > fCombo->DropDownCount() ? ScrollBarExtent : 0;
}

int TCustomRvsLookupComboModel::PopupListHeight() const {
  if (fPopupGrid == nullptr)
    return 0;
  const TRvsPopupGrid& grid = *fPopupGrid;
  TRvsView* view = ActualView();
  // DropDownCount rows, fewer when the view has fewer records, never none.
  const int rows = std::clamp(view != nullptr ? view->Count() : 0, 1, fDropDownCount);
  const TVornGridAxis& axis = grid.RowAxis();
  // With a lead of 20, rows of 17, spacing 1, a count of 8 and 30 records this is 20 + 8 * 18 =
  // 164; an empty view still gets one row, 38.
  return axis.Lead + rows * (grid.GetEffectiveRowHeight() + axis.Spacing);
}

void TCustomRvsLookupComboModel::CloseUp(bool accept) {
  if (!fDropped)
    return;
  // Cleared before the popup is hidden, so a CloseUp call that comes back from the hiding returns
  // at once instead of running twice.
  fDropped = false;
  if (fHost != nullptr)
    fHost->HidePopup();
  if (!CheckBoxes() && accept && fPopupGrid != nullptr) {
    const int row = fPopupGrid->Current().Y;
    TRvsRecord* record = fPopupGrid->RecordOf(row);
    if (record != nullptr) {
      // Forgetting the row makes Relocate see a new one even if the same record is picked again,
      // so an accepted choice is reported, and ExactRow has it reported at once. The hint keeps
      // the clicked row among records with equal keys.
      fRowIndex = -1;
      ExactRow = true;
      fRowHint = row;
      SelectKey(RecordKey(record));
    }
    SelectAll();
  } else if (CheckBoxes()) {
    // Marks take effect as they are set, so the text is rebuilt whether the list was accepted or
    // cancelled.
    UpdateText();
    SelectAll();
  }
  if (!fDestroying && OnCloseUp)
    OnCloseUp(accept);
}

void TCustomRvsLookupComboModel::ChecksChanged() {
  UpdateText();
  SelectAll();
}

// Input ---------------------------------------------------------------------------------------

bool TCustomRvsLookupComboModel::LocateText(const QString& text, bool partial, bool keepCaret) {
  TRvsView* view = ActualView();
  if (!fListReady || fDisplayColumn == nullptr || CheckBoxes() || view == nullptr)
    return false;
  TRvsLocateOptions options{loNearest};
  if (NormalCharCase)
    options.Include(loNoCase);
  if (partial)
    options.Include(loPartial);
  const TRvsDataType type = fDisplayColumn->DataType();
  const Variant searched =
      IsLookupValueType(type) && text.isEmpty() ? Variant::Null() : Variant(text);
  const Qt::CaseSensitivity cs = NormalCharCase ? Qt::CaseInsensitive : Qt::CaseSensitive;
  int row = -1;
  if (NormalCharCase && IsStringType(type) && HasNonAscii(text)) {
    // The engine folds only ASCII letters; user text is compared with full case folding.
    for (int i = 0; i < view->Count() && row < 0; ++i) {
      const QString shown = view->Records()->GetItem(i)->Format(fDisplayColumn);
      if (partial ? shown.startsWith(text, cs) : shown.compare(text, cs) == 0)
        row = i;
    }
  } else if ((row = view->Find({searched}, fDisplayColumn->Name(), options)) >= 0 &&
             row < view->Count()) {
    // The nearest position of an ordered view may hold a record that does not match.
    TRvsRecord* record = view->Records()->GetItem(row);
    if (IsStringType(type)) {
      const QString shown = record->Format(fDisplayColumn);
      if (partial ? !shown.startsWith(text, cs) : shown.compare(text, cs) != 0)
        row = -1;
    } else {
      // A shown number or date may be formatted differently from what was typed, such as "5.00"
      // for "5", so the text is not compared; a second search without loNearest decides.
      TRvsLocateOptions exact = options;
      exact.Exclude(loNearest);
      row = view->Find({searched}, fDisplayColumn->Name(), exact);
    }
  } else {
    row = -1;
  }
  if (row >= 0) {
    const int caret = fSelStart;
    fRowHint = row;
    SelectKey(RecordKey(view->Records()->GetItem(row)));
    const int end = int(fText.size());
    // The completed rest is selected, so the next key replaces it: typing "Lo" with a record
    // "London" shows "London" with start 2 and length 4. With keepCaret the selection starts at
    // the old caret instead.
    const int from = keepCaret ? caret : int(text.size());
    SetSelection(std::min(from, end), end - std::min(from, end));
    NotifyHost();
    return true;
  }
  // With no match an editable combo takes the whole edit text as its key, not just the part
  // searched for, so callers must have put the typed character into fText already. The guard keeps
  // that text from being looked up as a key unless LocateKeys is set.
  if (fStyle == lcsDropDown) {
    const int caret = fSelStart;
    {
      TFlagGuard noRow(fForceNoRow, !LocateKeys);
      SelectKey(Variant(fText));
    }
    SetSelection(caret, 0);
    NotifyHost();
    return fRowIndex >= 0;
  }
  // A list-only combo keeps its row and text, so a character that leads to no record has no
  // effect.
  return false;
}

// The text before the selection is what has been typed so far. With "London" and start 2, typing
// "n" searches for "Lon"; with start 3, a backspace moves the start to 2 and searches for "Lo".
void TCustomRvsLookupComboModel::TypeText(const QString& s) {
  const bool mark = s.size() == 1 && (s[0] == QChar(kBackspaceMark) || s[0] == QChar(kClearMark));
  if (!mark) {
    LocateText(fText.left(fSelStart) + s, true, false);
    return;
  }
  const bool allSelected = fSelStart == 0 && fSelLength == int(fText.size());
  const bool backspace = s[0] == QChar(kBackspaceMark);
  // Taking back the first character leaves nothing to search for, so the value is cleared, as it
  // is when the whole text is selected.
  if (allSelected || (backspace && fSelStart < 2)) {
    SelectKey(Variant::Null());
    SelectAll();
    return;
  }
  if (backspace)
    SetSelection(fSelStart - 1, fSelLength + 1);
  LocateText(fText.left(fSelStart), true, false);
}

void TCustomRvsLookupComboModel::StepRow(int delta) {
  TRvsView* view = ActualView();
  if (view == nullptr || view->Count() == 0)
    return;
  int target;
  // Without a picked row either direction goes to the first record; at both ends the step stops
  // and does not wrap round.
  if (fRowIndex < 0)
    target = 0;
  else if (delta < 0 && fRowIndex >= 1)
    target = fRowIndex - 1;
  else if (delta > 0 && fRowIndex < view->Count() - 1)
    target = fRowIndex + 1;
  else
    return;
  fRowHint = target;
  SelectKey(RecordKey(view->Records()->GetItem(target)));
}

// Changes only the text and the caret, as InsertInEdit does; KeyDown must call LocateText
// afterwards to bring key and row into line.
void TCustomRvsLookupComboModel::DeleteInEdit(bool backspace) {
  int start = fSelStart;
  int length = fSelLength;
  if (length == 0) {
    if (backspace && start > 0) {
      --start;
      length = 1;
    } else if (!backspace && start < int(fText.size())) {
      length = 1;
    }
  }
  fText.remove(start, length);
  SetSelection(start, 0);
}

void TCustomRvsLookupComboModel::InsertInEdit(QChar ch) {
  fText.replace(fSelStart, fSelLength, QString(ch));
  SetSelection(fSelStart + 1, 0);
}

// The order of the tests matters: the open list claims Enter and Escape first, then come the keys
// that open, close or step, then those meant for the grid, and last the typing rules of each
// style. lkrPopup passes the key to the grid and lkrDefault leaves it to the edit.
TLookupKeyResult TCustomRvsLookupComboModel::KeyDown(const KeyInput& key) {
  const uint16_t vk = key.vk;
  const TShiftState mods = key.shift & (ssShift | ssCtrl | ssAlt);
  if (fDropped && (vk == VK_RETURN || vk == VK_ESCAPE)) {
    // Enter with the cursor on no row closes the list without picking, just as Escape does.
    const bool accept = vk == VK_RETURN && fPopupGrid != nullptr && fPopupGrid->Current().Y >= 0 &&
                        fPopupGrid->Current().Y < fPopupGrid->RowCount();
    CloseUp(accept);
    return lkrHandled;
  }
  if (mods == ssAlt && (vk == VK_UP || vk == VK_DOWN)) {
    if (fDropped)
      CloseUp(false);
    else
      DropDown();
    return lkrHandled;
  }
  if (fListReady && !fReadOnly) {
    // With check boxes there is no single picked row to step from, so these keys are not used
    // here.
    if ((vk == VK_UP || vk == VK_DOWN) && !fDropped && !CheckBoxes() && mods == 0) {
      StepRow(vk == VK_UP ? -1 : 1);
      if (fFocused)
        SelectAll();
      return lkrHandled;
    }
    // Shift+Delete is left out because it means cut and is caught further down.
    if (vk == VK_DELETE && mods != ssShift && fStyle == lcsDropDownList) {
      TypeText(QString(QChar(kClearMark)));
      return lkrHandled;
    }
  }
  if (fDropped) {
    const bool moves = vk == VK_UP || vk == VK_DOWN || vk == VK_PRIOR || vk == VK_NEXT;
    // Besides the row keys, keys without a character go to the grid, except those that move the
    // caret or delete, which the edit still needs while the list is open.
    if (moves || (key.ch == 0 && vk != VK_LEFT && vk != VK_RIGHT && vk != VK_HOME && vk != VK_END &&
                  vk != VK_BACK && vk != VK_DELETE && vk != 0))
      return lkrPopup;
  }
  const bool control = key.ch != 0 && (key.ch < 32 || key.ch == 127);
  // Ctrl alone marks a command, but Ctrl together with Alt counts as typing, since AltGr
  // characters arrive that way.
  const bool typed = key.ch != 0 && !control && (mods & (ssCtrl | ssAlt)) != ssCtrl;
  if (fStyle == lcsDropDownList) {
    switch (vk) {
    case VK_PRIOR:
    case VK_NEXT:
    case VK_UP:
    case VK_DOWN:
      return lkrHandled;
    case VK_END:
    case VK_HOME:
    case VK_LEFT:
    case VK_RIGHT:
      // Only extending the selection with Shift is left to the edit, and only when there is a
      // value; a plain caret move would change where the next typed character is searched from.
      return mods == ssShift && !fKeyValue.IsNull() ? lkrDefault : lkrHandled;
    default:
      break;
    }
    if (fReadOnly)
      return typed || vk == VK_BACK ? lkrHandled : lkrDefault;
    if (vk == VK_BACK) {
      TypeText(QString(QChar(kBackspaceMark)));
      return lkrHandled;
    }
    if (typed) {
      TypeText(QString(QChar(key.ch)));
      return lkrHandled;
    }
    // Nothing else may change the text of a list-only combo (cut, paste).
    if (IsMarkedDropDownListKey(key))
      return lkrHandled;
    return lkrDefault;
  }
  if (fReadOnly)
    return lkrDefault;
  if ((vk == VK_DELETE || vk == VK_BACK) && mods == 0) {
    DeleteInEdit(vk == VK_BACK);
    // Searches for the whole text without completing it; a partial search would put the deleted
    // characters straight back.
    LocateText(fText, false, true);
    return lkrHandled;
  }
  if (typed) {
    // Read before the insertion. A selected completion reaching the end counts as the end, so
    // typing on keeps completing; in the middle of the text only a full match is looked for and
    // the caret stays.
    const bool atEnd = fSelStart + fSelLength == int(fText.size());
    InsertInEdit(QChar(key.ch));
    if (atEnd)
      LocateText(fText.left(fSelStart), true, false);
    else
      LocateText(fText, false, true);
    return lkrHandled;
  }
  return lkrDefault;
}

// The paste and cut shortcuts. Copying is not among them, as it leaves the text unchanged.
bool TCustomRvsLookupComboModel::IsMarkedDropDownListKey(const KeyInput& key) const {
  const TShiftState mods = key.shift & (ssShift | ssCtrl | ssAlt);
  return (mods == ssCtrl && (key.vk == 'V' || key.vk == 'X')) ||
         (mods == ssShift && (key.vk == VK_INSERT || key.vk == VK_DELETE));
}

// In an editable combo a click only places the caret. In a list-only one it closes an open list
// whatever AutoDropDown says.
void TCustomRvsLookupComboModel::MouseDown() {
  if (fStyle != lcsDropDownList)
    return;
  if (fDropped)
    CloseUp(false);
  else if (AutoDropDown)
    DropDown();
}

// Turns the wheel into an arrow key, so it follows the same rules as stepping by keyboard; any
// delta below 1, zero included, goes down. With the list open it returns false and leaves the
// wheel to the caller.
bool TCustomRvsLookupComboModel::MouseWheel(int delta) {
  if (fDropped)
    return false;
  KeyDown(KeyInput{delta < 1 ? uint16_t(VK_DOWN) : uint16_t(VK_UP), 0, 0});
  return true;
}
