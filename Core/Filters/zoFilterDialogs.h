#pragma once
// The filter builder and the column filter dialogs on the screen, thin views over their
// models (zoFilterBuilder.h, zoColumnFilter.h).
//
// TdlgFilterBuilder is the modal dialog that edits a table window's whole filter: one editor
// row per condition in a scrolling list, the column menu of Append, Clear, Apply, OK and
// Cancel. An editor's remove button arrives as posted message 2022 and frees the editor then.
//
// TdlgColumnFilter is the frameless popup under a column header that edits one condition.
// A lookup editor in value-list mode shows only its value list; every other editor is shown
// in the dialog (posted message 989), and an editor that changed its mode pops up again
// (posted message 990). The dialog frees itself when it closes; OnClosed gets it first, with
// its result.
//
// GUI thread only.

#include "Base/zoBaseDialog.h"
#include "Core/Filters/zoColumnFilter.h"
#include "Core/Filters/zoFilterBuilder.h"
#include "Core/Filters/zoFilterEditorFrame.h"

#include <QRect>
#include <functional>
#include <memory>
#include <vector>

class QLabel;
class QMenu;
class QPushButton;
class QScrollArea;
class QToolButton;
class QVBoxLayout;
class TTarvoFilters;

// Registers the two dialogs as what the table windows' filter commands open
// (zoFilterDialogRegistry.h). Program start-up calls it once.
void RegisterFilterDialogs();

// The messages of the column filter to itself.
constexpr int kColumnFilterShowMessage = 989;
constexpr int kColumnFilterReopenMessage = 990;

class TdlgFilterBuilder : public TdlgBase, public IFilterEditorHost {
  Q_OBJECT

 public:
  explicit TdlgFilterBuilder(IRvsFilterBrowser* browser, QWidget* popupParent = nullptr);
  ~TdlgFilterBuilder() override;

  // Runs the dialog for the window; true when the saved filters of the window's action were
  // changed (saved, renamed or deleted through "Save..." or "Load...").
  static bool Execute(IRvsFilterBrowser* browser);

  // The saved filters changed while the dialog was open.
  bool Modified() const { return fModified; }
  // The store of saved filters: the settings manager's unless one is set.
  void SetFiltersStore(TTarvoFilters* store) {
    fFiltersStore = store;
    UpdateActions();
  }
  TTarvoFilters* FiltersStore() const;
  // The names of the saved filters of the window's action.
  QStringList SavedFilters() const;
  // "Save..." (saveMode) and "Load...": the list of saved filters, modal.
  void SaveExecute(bool saveMode);
  // The list's events: the edited filter saved under `name`, loaded from it, or dropped.
  void PresetAppend(const QString& name);
  void PresetSelect(const QString& name);
  void PresetDelete(const QString& name);
  QPushButton* SaveButton() const { return fSave; }
  QPushButton* LoadButton() const { return fLoad; }

  TFilterBuilderModel& Model() { return *fModel; }
  int EditorCount() const { return int(fFrames.size()); }
  TfrmFilterEditor* Editor(int index) const { return fFrames[size_t(index)]; }
  // A condition on the column (the column menu's item).
  TfrmFilterEditor* AddColumn(TRvsColumn* column);
  void RemoveEditor(TfrmFilterEditor* editor);
  QMenu* FieldsMenu() const { return fFieldsMenu; }
  QPushButton* AppendButton() const { return fAppend; }
  QPushButton* ClearButton() const { return fClear; }
  QPushButton* ApplyButton() const { return fApply; }
  QPushButton* OKButton() const { return fOK; }
  QPushButton* CancelButton() const { return fCancel; }
  QScrollArea* Contents() const { return fContents; }
  QLabel* EmptyFilter() const { return fEmptyFilter; }
  void UpdateActions();

  void FilterEditorChanged(TfrmFilterEditor* editor) override;

 protected:
  bool event(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  TfrmFilterEditor* AddFrame(TFilterEditorModel* model);
  void BuildMenu();
  void ApplyFilter();
  void ClearFilter();
  QString CaptionOf(const TRvsColumn* column) const;

  IRvsFilterBrowser* fBrowser;
  std::unique_ptr<TFilterBuilderModel> fModel;
  std::vector<TfrmFilterEditor*> fFrames;
  QScrollArea* fContents;
  QWidget* fList;
  QVBoxLayout* fListLayout;
  QLabel* fEmptyFilter;
  QMenu* fFieldsMenu;
  QPushButton* fAppend;
  QPushButton* fClear;
  QPushButton* fApply;
  QPushButton* fOK;
  QPushButton* fCancel;
  QPushButton* fSave;
  QPushButton* fLoad;
  TTarvoFilters* fFiltersStore = nullptr;
  bool fModified = false;
  bool fSizeLock = false;
};

class TdlgColumnFilter : public TdlgBase, public IFilterEditorHost {
  Q_OBJECT

 public:
  using TClosedEvent = std::function<void(TdlgColumnFilter* dialog)>;

  // Raises "Cannot filter field" (nothing is made) when no editor fits the column.
  TdlgColumnFilter(IRvsFilterBrowser* browser, TRvsColumn* column, const QRect& anchor,
                   const Variant& value, TClosedEvent onClosed);
  ~TdlgColumnFilter() override;

  // Makes the dialog and pops its editor up under `anchor` (the header's screen rectangle);
  // returns at once.
  static TdlgColumnFilter* Execute(IRvsFilterBrowser* browser, TRvsColumn* column,
                                   const QRect& anchor, const Variant& value,
                                   TClosedEvent onClosed);

  TColumnFilterModel& Model() { return *fModel; }
  TfrmFilterEditor* Editor() const { return fEditor; }
  int Result() const { return fResult; }
  QPushButton* OKButton() const { return fOK; }
  QPushButton* CancelButton() const { return fCancel; }
  QToolButton* ClearButton() const { return fClearButton; }
  QToolButton* FilterButton() const { return fFilterButton; }
  void PopupEditor();

  void FilterEditorChanged(TfrmFilterEditor* editor) override;

 protected:
  bool event(QEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void changeEvent(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void EditorFinished(TfrmFilterEditor* editor);
  void Close(int result);
  void ApplyAndClose();
  void UpdateActions();

  QRect fAnchor;
  std::unique_ptr<TColumnFilterModel> fModel;
  TfrmFilterEditor* fEditor = nullptr;
  TClosedEvent fOnClosed;
  QWidget* fContents;
  QPushButton* fOK;
  QPushButton* fCancel;
  QToolButton* fClearButton;
  QToolButton* fFilterButton;
  int fResult = 0;
  bool fShowing = false;
  bool fClosing = false;
  bool fDone = false;
};
