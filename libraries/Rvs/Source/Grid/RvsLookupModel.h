#pragma once
// The lookup combo box without its widget. It picks one record (or, with check boxes,
// several) of a data-table view and holds the picked record's key value; its text shows the
// record's list fields, typed text completes against the view, the arrow keys and the wheel
// step through it, and a popup data grid over the same view lists the records.
//
// The model holds the edit state its widget mirrors (text, selection, read-only, focus) and
// reaches the widget through ILookupComboHost: opening and closing the popup, taking the
// focus, and hearing that the state changed. Change reports go to OnChange: at once for an
// exactly assigned key or without a delay, otherwise once the single-shot timer it is given
// fires ChangeDelay ms after the last change.
//
// GUI thread only; the view's notifications arrive synchronously on it.

#include "Platform/Rtl/Canvas.h"
#include "Platform/Rtl/FormatSettings.h"
#include "Platform/Rtl/Geometry.h"
#include "Platform/Rtl/Input.h"
#include "Platform/Rtl/Variant.h"
#include "libraries/Rvs/Source/Grid/RvsGrid.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class TCustomRvsLookupComboModel;

enum TRvsLookupComboStyle : uint8_t { lcsDropDown, lcsDropDownList };
enum TDropDownAlign : uint8_t { daLeft, daRight, daCenter };

// The view link of a lookup combo: source, status and field changes set the list up again.
class TRvsLookupLink : public TRvsViewLink {
 public:
  explicit TRvsLookupLink(TCustomRvsLookupComboModel& owner) : fOwner(owner) {}
  void HandleEvent(PRvsEvent event) override;

 private:
  TCustomRvsLookupComboModel& fOwner;
};

// The popup list: a data grid over the combo's view that knows its combo.
class TRvsPopupGrid : public TCustomRvsGrid {
 public:
  explicit TRvsPopupGrid(TCustomRvsLookupComboModel* combo) : fCombo(combo) {}
  TCustomRvsLookupComboModel* Combo() const { return fCombo; }
  // The scroll bar takes its room whenever DropDownCount leaves rows out, so the width asked
  // for the popup counts it before the popup shows.
  int VerticalScrollBarWidth() const override;
  // The width of the vertical scroll bar of the widget that shows the list; 0 headless.
  int ScrollBarExtent = 0;

 private:
  TCustomRvsLookupComboModel* fCombo;
};

// What the model asks of the widget that shows it.
class ILookupComboHost {
 public:
  ILookupComboHost() = default;
  virtual ~ILookupComboHost() = default;
  ILookupComboHost(const ILookupComboHost&) = delete;
  ILookupComboHost& operator=(const ILookupComboHost&) = delete;

  // Takes the input focus; false when the control cannot have it.
  virtual bool TakeFocus() = 0;
  // The control's width in pixels.
  virtual int ComboWidth() const = 0;
  // Gives the popup grid the control's font before the popup is measured.
  virtual void PreparePopup(TRvsPopupGrid& grid) = 0;
  // Shows the popup below the control, `width` pixels wide, its grid `height` pixels high
  // (the popup's frame comes on top), resp. hides it.
  virtual void ShowPopup(int width, int height) = 0;
  virtual void HidePopup() = 0;
  // The edit state, the alignment or the drop-down's availability changed.
  virtual void StateChanged() = 0;
};

// A single-shot timer: Start (again) runs the callback `ms` milliseconds from now, once.
class ILookupChangeTimer {
 public:
  ILookupChangeTimer() = default;
  virtual ~ILookupChangeTimer() = default;
  ILookupChangeTimer(const ILookupChangeTimer&) = delete;
  ILookupChangeTimer& operator=(const ILookupChangeTimer&) = delete;
  virtual void Start(unsigned ms, std::function<void()> callback) = 0;
  virtual void Stop() = 0;
};

// What a key did in the model.
enum TLookupKeyResult : uint8_t {
  lkrHandled, // consumed; the edit state may have changed
  lkrPopup,   // to be handed to the open popup grid
  lkrDefault, // the edit's own handling (caret moves, clipboard keys)
};

// Where the popup goes on screen: below `combo` (screen pixels), `width` wide and `height`
// high, aligned by `align`, then kept inside the work area horizontally (moved left to fit its
// right edge, then right to its left edge, then clipped to its right edge).
TRect DropDownBounds(const TRect& combo, int width, int height, TDropDownAlign align,
                     const TRect& workArea);

class TCustomRvsLookupComboModel {
 public:
  static constexpr char16_t kBackspaceMark = 8;
  static constexpr char16_t kClearMark = 12;

  // The popup grid measures text with `measurer` (not owned) until a view gives it its own;
  // with none, with the installed service.
  explicit TCustomRvsLookupComboModel(const FormatSettings& settings = FormatSettings::Invariant(),
                                      const ITextMeasurer* measurer = nullptr);
  ~TCustomRvsLookupComboModel();
  TCustomRvsLookupComboModel(const TCustomRvsLookupComboModel&) = delete;
  TCustomRvsLookupComboModel& operator=(const TCustomRvsLookupComboModel&) = delete;

  void SetHost(ILookupComboHost* host) { fHost = host; }
  // Not owned; without one a delayed change is reported only by FireChangeTimer.
  void SetChangeTimer(ILookupChangeTimer* timer) { fTimer = timer; }
  const FormatSettings& Settings() const { return fSettings; }

  // The popup grid. The widget takes it over (TakePopupGrid) to show it; the model keeps
  // using it through the pointer, which ReleasePopupGrid clears before the grid goes.
  TRvsPopupGrid& PopupGrid() const { return *fPopupGrid; }
  std::unique_ptr<TRvsPopupGrid> TakePopupGrid() { return std::move(fOwnedPopupGrid); }
  void ReleasePopupGrid();

  // Edit state.
  const QString& Text() const { return fText; }
  int SelStart() const { return fSelStart; }
  int SelLength() const { return fSelLength; }
  // The widget's text and selection, as the user left them.
  void SyncEditState(const QString& text, int selStart, int selLength);
  // The text set by the program: a different text is taken with the caret at 0 and reported
  // as a change.
  void SetText(const QString& value);
  void SelectAll();
  bool ReadOnly() const { return fReadOnly; }
  void SetReadOnly(bool value) { fReadOnly = value; }
  bool Focused() const { return fFocused; }
  void SetFocused(bool value);
  // Completion ignores case unless the edit forces a case.
  bool NormalCharCase = true;
  TTextAlignment Alignment() const { return fAlignment; }
  bool Destroying() const { return fDestroying; }
  void SetDestroying() { fDestroying = true; }
  bool Loading = false;

  // Data.
  TRvsView* ListSource() const { return fLink.View(); }
  // The view; when joining it fails the combo is left without a view and the failure passes
  // on.
  void SetListSource(TRvsView* view);
  const QString& KeyField() const { return fKeyField; }
  void SetKeyField(const QString& value);
  const QString& ListFields() const { return fListFields; }
  void SetListFields(const QString& value);
  int ListIndex() const { return fListIndex; }
  void SetListIndex(int value);
  bool ListReady() const { return fListReady; }
  TRvsColumn* KeyColumn() const { return fKeyColumn; }
  TRvsColumn* DisplayColumn() const { return fDisplayColumn; }
  const std::vector<TRvsColumn*>& ListFieldColumns() const { return fListFieldColumns; }

  // Null when no record is picked.
  Variant KeyValue() const;
  void SetKeyValue(const Variant& value);
  // The key when a record is picked, else the typed text (lcsDropDown) or empty.
  Variant Value() const;
  void SetValue(const Variant& value) { SetKeyValue(value); }
  int RowIndex() const { return fRowIndex; }
  // The picked record; null without one or while the list is not ready.
  TRvsRecord* CurrentRow() const;
  bool Selecting() const { return fSelecting; }
  bool LocateKeys = true;
  bool Thousands = false;
  bool AutoAlignment = true;
  bool AutoDropDown = true;
  TDropDownAlign DropDownAlign = daLeft;
  int DropDownWidth = -1;
  int DropDownCount() const { return fDropDownCount; }
  // The height of the popup grid that shows DropDownCount rows under its header (fewer when
  // the view has fewer records, at least one).
  int PopupListHeight() const;
  void SetDropDownCount(int value);
  bool AutoDropDownCount() const { return fAutoDropDownCount; }
  void SetAutoDropDownCount(bool value);
  TRvsLookupComboStyle Style() const { return fStyle; }
  void SetStyle(TRvsLookupComboStyle value);
  bool CheckBoxes() const { return PopupGrid().HasOption(vgoCheckboxes); }
  void SetCheckBoxes(bool value);
  TRvsGridBookmarks* CheckList() const { return PopupGrid().CheckList(); }
  bool Sortable() const { return !PopupGrid().HasOption(vgoHideSort); }
  void SetSortable(bool value);
  bool ColumnsHeader() const { return PopupGrid().Header().HasOption(vhoVisible); }
  void SetColumnsHeader(bool value);
  const QString& MultiSelectFmt() const { return fMultiSelectFmt; }
  void SetMultiSelectFmt(const QString& value);

  // Change reporting.
  unsigned ChangeDelay = 0;
  bool ExactRow = false;
  bool Modified = false;
  bool ChangePending() const { return fChangePending; }
  void BeginUpdate() { ++fUpdateCount; }
  void EndUpdate();
  void Change();
  void ChangeByTimer();
  // The timer's tick: reports the pending change.
  void FireChangeTimer();
  std::function<void()> OnChange;

  // The drop-down.
  bool CanDropDown() const { return fListReady; }
  bool IsDropped() const { return fDropped; }
  void DropDown();
  void CloseUp(bool accept);
  std::function<void()> OnDropDown;
  std::function<void(bool accept)> OnCloseUp;

  // Input. A key after the widget's own short cuts (Alt+Up, Alt+Down open and close).
  TLookupKeyResult KeyDown(const KeyInput& key);
  // A left-button single click on the control.
  void MouseDown();
  // A wheel turn while focused: false when the popup grid should take it.
  bool MouseWheel(int delta);
  // The check list of the popup grid changed.
  void ChecksChanged();

  // Operations the keys use, public for the widget and the helpers.
  bool LocateText(const QString& text, bool partial, bool keepCaret);
  void TypeText(const QString& s);
  void SelectKey(const Variant& value);
  // The key column's value of a record.
  Variant RecordKey(TRvsRecord* row) const;
  // The text a record shows.
  QString RecordText(TRvsRecord* row) const;

 private:
  friend class TRvsLookupLink;
  void HandleViewEvent(const TRvsEvent& event);
  void FollowPickedRecord(const TRvsEvent& event);
  void SetupList();
  void BuildPopupColumns();
  void Relocate();
  void UpdateText();
  void SetEditText(const QString& text);
  void SetSelection(int start, int length);
  void StepRow(int delta);
  void DeleteInEdit(bool backspace);
  void InsertInEdit(QChar ch);
  TRvsView* ActualView() const;
  void NotifyHost();
  bool IsMarkedDropDownListKey(const KeyInput& key) const;

  FormatSettings fSettings;
  ILookupComboHost* fHost = nullptr;
  ILookupChangeTimer* fTimer = nullptr;
  TRvsLookupLink fLink{*this};
  std::unique_ptr<TRvsPopupGrid> fOwnedPopupGrid;
  TRvsPopupGrid* fPopupGrid;

  QString fText;
  int fSelStart = 0;
  int fSelLength = 0;
  bool fReadOnly = false;
  bool fFocused = false;
  bool fDestroying = false;
  TTextAlignment fAlignment = taLeftJustify;

  QString fKeyField;
  QString fListFields;
  int fListIndex = -1;
  Variant fKeyValue = Variant::Null();
  TRvsColumn* fKeyColumn = nullptr;
  TRvsColumn* fDisplayColumn = nullptr;
  std::vector<TRvsColumn*> fListFieldColumns;
  bool fListReady = false;
  int fRowIndex = -1;
  // The record at fRowIndex when the row was last set; the row follows it as the view changes.
  TRvsRecord* fPickedRecord = nullptr;
  int fRowHint = -1;
  bool fSelecting = false;
  bool fRelocatingAfterSetup = false;
  bool fForceNoRow = false;
  int fDropDownCount = 8;
  int fSavedDropDownCount = 8;
  bool fAutoDropDownCount = false;
  TRvsLookupComboStyle fStyle = lcsDropDown;
  QString fMultiSelectFmt;
  bool fDropped = false;

  int fUpdateCount = 0;
  int fHeldChanges = 0;
  bool fChangePending = false;
};

using TRvsLookupComboModel = TCustomRvsLookupComboModel;
