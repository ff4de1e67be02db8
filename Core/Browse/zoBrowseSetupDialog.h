#pragma once
// TdlgBrowseSetup: the properties dialog of a table window. On the appearance page it edits
// the grid's lines, indicator, row highlighting, headers and whether renderers paint, shown
// at once on a preview of the first securities of the window's store; it edits which of the
// table's columns are shown, in which order and how many are fixed at the left ("Fields",
// captioned "Columns"), over TBrowseSetupColumns; and which context command Enter and a
// double click run ("ContextMenu"). Leaving the column page, OK and Apply are refused while
// no column is selected.
//
// The appearance page's "Fonts and colors" group edits the window's colours over the main
// window's table scheme (TfrStyleScheme); the preview shows the edited colours at once, and
// Apply writes them into the window's styles.

#include "Core/Browse/zoBrowseSetupLists.h"
#include "Core/Browse/zoDisplaySetupDialog.h"

#include <QIcon>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class QCheckBox;
class QLineEdit;
class QListWidget;
class QTreeWidget;
class TContainedAction;
class TCustomRvsGrid;
class TRvsGrid;
class TRvsStore;
class TRvsTable;
class TRvsView;
class TTarvoCustomStyler;
class TTarvoGridScheme;
class TTarvoGridStyler;
class TVornGridStyleTarget;
class TfrBaseBrowse;
class TfrStyleScheme;

// The grid settings of the appearance page (what the window's grid and the preview take).
struct TBrowseGridStyles {
  bool HeaderShow = true;
  bool HeaderWrap = false;
  bool HeaderTiny = false;
  bool Indicator = false;
  bool Horizontal = false; // row lines
  bool Vertical = false;   // column lines
  bool FitWidth = false;
  bool RowHighlight = false;
  bool MultiSelect = false; // the grid's own: it highlights rows whatever the box says
  int HiliteStep = 0;       // the grid's: every (step + 1)th row is shaded; 0 for none
  bool UseRenderers = true;
};

// The highlight step as the page shows it: "Highlight every N row", N = step + 1, at least 2.
int HiliteEveryOf(int hiliteStep);
// The step the page writes: N - 1 (at least 1) when checked and N is a number, else 0.
int HiliteStepOf(bool checked, const QString& every);
// What the edit becomes when left: a valid number of 2 or more stays, anything else is 2.
QString HiliteEveryOnExit(const QString& every);

// One row of the context-menu page: a command or a separator.
struct TContextMenuEntry {
  TContainedAction* Action = nullptr; // null for a separator
  QString Caption;                    // without "&"
  int ImageIndex = -1;                // -1 for the dialog's own picture
};
// What a context item offers the page.
struct TContextMenuItem {
  TContainedAction* Action = nullptr; // null for a separator
  QString Caption;
  int ImageIndex = -1;
  bool CanBeHidden = false; // aoCanBeHidden
  bool Visible = true;      // the command, after its update
  bool Shown = true;        // the window shows it (CtxActionShown)
  bool NoImage = false;     // aoNoImage
};
// The page's rows: separators only between commands (never first, last or twice), commands
// that may be hidden, are invisible or the window does not show left out.
std::vector<TContextMenuEntry> ContextMenuEntries(const std::vector<TContextMenuItem>& items);

class TdlgBrowseSetup : public TdlgDisplaySetup {
  Q_OBJECT

 public:
  // The text shown when the column page is left with nothing selected.
  static inline const QString kEmptyFieldsList =
      QStringLiteral("Cannot proceed with empty field list.\r\nSelect fields to show");

  explicit TdlgBrowseSetup(QWidget* popupParent = nullptr);
  ~TdlgBrowseSetup() override;

  // Registers the dialog as the setup of the table windows; `browseScheme` answers the main
  // window's table scheme, which the colours edit over (none: the window's own styler's).
  static void Register(std::function<TTarvoGridScheme*()> browseScheme = {});

  TfrBaseBrowse* Browse() const;
  const TBrowseSetupColumns& Columns() const { return fColumns; }
  QWidget* Fields() const { return fFields; }
  QWidget* ContextMenu() const { return fContextMenu; }
  TRvsGrid* PreviewGrid() const { return fPreviewGrid; }
  // The "Fonts and colors" group's frame.
  TfrStyleScheme* StyleFrame() const { return fStyleFrame; }
  // The preview's caption panel (TSetupPreviewPane): its bar shown, placed and sized as the
  // title group says.
  QWidget* PreviewPane() const { return fPreviewPane; }
  TRvsTable* DemoTable() const { return fDemo.get(); }
  QCheckBox* Indicator() const { return fIndicator; }
  QCheckBox* RowHighlight() const { return fRowHighlight; }
  QCheckBox* Horizontal() const { return fHorizontal; }
  QCheckBox* Vertical() const { return fVertical; }
  QCheckBox* HiliteStep() const { return fHiliteStep; }
  QLineEdit* neHiliteStep() const { return fHiliteEvery; }
  QCheckBox* UseRenderers() const { return fUseRenderers; }
  QCheckBox* HeaderWrap() const { return fHeaderWrap; }
  QCheckBox* HeaderShow() const { return fHeaderShow; }
  QCheckBox* HeaderTiny() const { return fHeaderTiny; }
  QCheckBox* FitWidth() const { return fFitWidth; }
  QTreeWidget* vtContextMenu() const { return fContextTree; }
  const std::vector<TContextMenuEntry>& ContextEntries() const { return fContextEntries; }
  TContainedAction* ChosenDefault() const { return fChosenDefault; }
  TContainedAction* InitialDefault() const { return fInitialDefault; }
  // The dialog's own pictures: kFixedImage for a fixed column's mark, kMovableImage for a
  // movable one's, kNoImage for a context command without a picture of its own.
  enum : uint8_t { kFixedImage, kMovableImage, kNoImage };
  QIcon OwnImage(int index) const;
  // Shown by no control; enabled while a selected column is marked and columns may be fixed.
  QAction* FixSel() const { return fFixSel; }
  // The grid settings the page's boxes give.
  TBrowseGridStyles PageStyles() const;
  QListWidget* vtAvailable() const { return fAvailable; }
  QTreeWidget* vtSelection() const { return fSelection; }

  // The column page's commands, on the rows selected in the two lists.
  void UseSelExecute();
  void UseAllExecute();
  void DelSelExecute();
  void DelAllExecute();
  void MoveExecute(int position);
  void MoveUpExecute();
  void MoveDnExecute();
  void MoveTopExecute();
  void MoveBtmExecute();
  void ResetExecute();
  void ToggleFixExecute(int row);
  // The context-menu page's commands.
  void NoDefaultActionExecute();
  void ResetDefaultActionExecute();
  void SetAsDefaultActionExecute();
  // A box of the appearance page clicked; the highlight edit left.
  void StyleClick();
  void HiliteStepExit();

 protected:
  QString GetSavedPage() const override;
  void SetSavedPage(const QString& page) override;
  int GetSavedStyleIndex() const override;
  void SetSavedStyleIndex(int index) override;
  void SetDisplay(TfrBaseDisplay* display) override;
  void LoadSettings() override;
  void ApplySettings() override;
  void ActionsUpdate() override;
  bool HasChanges() const override;
  void TitleChanged() override;
  // The Delete key in the selected list removes the marked columns.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  bool FieldsShown() const;
  std::vector<int> SelectedRows() const;
  std::vector<int> AvailableRows() const;
  std::vector<int> DefaultColumns() const;
  // `focusColumn`: the grid column whose row takes the focus again (-1: none).
  void FillTrees(const std::vector<int>& selectRows = {}, int focusColumn = -1);
  void MakeOwnImages();
  void ColumnsChanged(const std::vector<int>& selectRows, int focusColumn = -1);
  void ClientChanged(int index);
  void LoadColumns();
  void ApplyColumns();
  void BuildStylesPage();
  void BuildContextMenuPage();
  void BuildPreview(TRvsStore* store);
  void LoadStyles();
  void ShowStyles(const TBrowseGridStyles& styles);
  static void ApplyStyles(TCustomRvsGrid& grid, const TBrowseGridStyles& styles);
  // What Register was given, for every opening.
  static std::function<TTarvoGridScheme*()>& BrowseSchemeSource();
  // The colours: the frame over the scheme and the window's styles, the preview after it.
  void LoadScheme();
  void SchemeEdited();
  TTarvoCustomStyler* WindowStyler() const;
  void LoadContextMenu();
  void FillContextTree();
  void DefaultChanged(TContainedAction* action);

  TBrowseSetupColumns fColumns{true};
  QWidget* fFields;
  QListWidget* fAvailable;
  QTreeWidget* fSelection;
  QAction* fUseSel;
  QAction* fUseAll;
  QAction* fDelSel;
  QAction* fDelAll;
  QAction* fMoveUp;
  QAction* fMoveDn;
  QAction* fMoveTop;
  QAction* fMoveBtm;
  QAction* fReset;
  QAction* fFixSel;
  std::array<QIcon, 3> fOwnImages;
  QWidget* fContextMenu;
  QTreeWidget* fContextTree;
  QAction* fNoDefaultAction;
  QAction* fResetDefaultAction;
  QAction* fSetAsDefaultAction;
  std::vector<TContextMenuEntry> fContextEntries;
  TContainedAction* fInitialDefault = nullptr;
  TContainedAction* fChosenDefault = nullptr;
  bool fContextPageShown = false;
  TRvsGrid* fPreviewGrid = nullptr;
  QWidget* fPreviewPane = nullptr;
  std::unique_ptr<TRvsTable> fDemo;
  TRvsView* fDemoView = nullptr; // the demo table's
  QCheckBox* fIndicator = nullptr;
  QCheckBox* fRowHighlight = nullptr;
  QCheckBox* fHorizontal = nullptr;
  QCheckBox* fVertical = nullptr;
  QCheckBox* fHiliteStep = nullptr;
  QLineEdit* fHiliteEvery = nullptr;
  QCheckBox* fUseRenderers = nullptr;
  QCheckBox* fHeaderWrap = nullptr;
  QCheckBox* fHeaderShow = nullptr;
  QCheckBox* fHeaderTiny = nullptr;
  QCheckBox* fFitWidth = nullptr;
  TfrStyleScheme* fStyleFrame = nullptr;
  std::unique_ptr<TVornGridStyleTarget> fPreviewTarget;
  std::unique_ptr<TTarvoGridStyler> fPreviewStyler;
  int fLastPage = 0;
  bool fSwitching = false;
};
