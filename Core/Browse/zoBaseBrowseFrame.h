#pragma once
// TfrBaseBrowse: the table window. One exchange or local table shown in the data grid
// through the window's own filtered and ordered view. Binding loads the table through the
// session's executor (nothing while there is no session or the store has none), selects a
// view with the resolved order and the window's record filters, and builds the columns;
// the layout carries mode, columns, styles' step, options, order and the default action,
// the desktop's entry also the user's filter and "Closed".
//
// A window whose action binds late (boLateBinding) opens without table and binds on a
// later RequestUpdate, keeping the layout it read meanwhile. GUI thread only.

#include "Core/Browse/zoBaseBrowseRules.h"
#include "Core/Browse/zoBaseDisplayFrame.h"
#include "Core/Shell/zoRelationsManager.h"

#include <memory>

class IRvsBrowseContext;
class QAction;
class QContextMenuEvent;
class QKeyEvent;
class QMenu;
class TBrowseFilterTarget;
class TBrowseGridPainter;
class TBrowseSearch;
class TContainedAction;
class TCustomAction;
class TMasterPeer;
class QTimer;
class TRvsGrid;
class TRvsGridColumn;
class TTarvoFilters;
class TRvsView;
class TTarvoGridScheme;
class TTarvoGridStyler;
class TVornGridStyleTarget;

// The main window's word on links from the master relation of its firm filter: a window
// dropped from there links only when the main window accepts the source's current record.
class IFirmMasterCheck {
 public:
  virtual ~IFirmMasterCheck() = default;
  virtual bool IsFirmMaster(const TMasterPeer* master) const = 0;
  virtual bool AcceptsFirmLink(TRvsRecord* record) const = 0;
};

class TfrBaseBrowse : public TfrBaseDisplay,
                      public IRvsBrowser,
                      public IValueSetObserver,
                      public IRvsLinkedDisplay {
  Q_OBJECT

 public:
  // The class record of the "Table" kind (cbContextRequired, cbDuplicatable).
  static const TBaseChildClass& ClassInfo();
  // Finds a fresh context for a late-bound window's code; none by default (the main
  // window installs the lookup through its broadcast bus).
  using TContextFinder = std::function<InterfacePtr<IRvsContext>(const QString& code)>;
  static void SetContextFinder(TContextFinder finder);
  // The profile's "UseValueSets" as the window starts (the main window sets it).
  static void SetUseValueSets(bool value);
  // Asked as each window starts, in place of the value above while set, so that a window
  // opened after the sets changed filters as the windows already open were told to.
  static void SetUseValueSetsQuery(std::function<bool()> query);
  // The relations between windows that dropping one window onto another follows (the main
  // window's; none by default, and then no window links).
  static void SetRelationsManager(TRelationsManager* manager);
  static TRelationsManager* RelationsManager();
  // The named filters' store: the settings manager's unless one is set; none while neither.
  static void SetFilterStore(TTarvoFilters* store);
  static TTarvoFilters* FilterStore();
  // The main window's firm-filter check of links (none by default: every link stands).
  static void SetFirmMasterCheck(IFirmMasterCheck* check);
  static IFirmMasterCheck* GetFirmMasterCheck();
  // The main window's refresh command, offered in the content menu of refreshable tables
  // (windows opened afterwards; none by default).
  static void SetRefreshAction(TCustomAction* action);
  static TCustomAction* RefreshAction();
  // The main window's colour scheme of the table windows, asked as each window sets its grid
  // up: the context's colours are edited over it and shown in the grid (none by default).
  static void SetColorSchemeSource(std::function<TTarvoGridScheme*()> source);

  explicit TfrBaseBrowse(TMDIManager& manager, QWidget* parent = nullptr);
  ~TfrBaseBrowse() override;

  TRvsGrid* Grid = nullptr;

  // The header menu and its items; the content menu (the display frame's ContentMenu) gets
  // the context actions at its top and the commands below. Both are rebuilt as they open.
  QMenu* HeaderMenu = nullptr;
  QAction* SortAscending = nullptr;
  QAction* SortDescending = nullptr;
  QAction* SortNothing = nullptr;
  QAction* HeaderColumnFilter = nullptr;
  QAction* ColumnRemove = nullptr;
  QAction* ColumnAdjust = nullptr; // Ctrl+W
  QAction* ColumnsFitAll = nullptr;
  QAction* HeaderWrap = nullptr;
  QAction* HeaderCollapse = nullptr;
  QAction* EditColumns = nullptr;
  QAction* BrowseSeparator = nullptr;
  QAction* miCopy = nullptr;
  QAction* FindMenu = nullptr;
  // Filled by the main window as it opens; shown only for a table with "SYS_CHECKMARK".
  QMenu* CheckMarkMenu = nullptr;
  QAction* FilterBuilder = nullptr;
  QAction* FilterColumn = nullptr;
  QAction* FilterActive = nullptr;
  // "&Refresh": the main window's refresh command, shown only for refreshable tables that
  // the trading system does not update by itself.
  QAction* RefreshTable = nullptr;
  QAction* StylesSetup = nullptr;
  // The named filters of the window's code ("filters.xml"): the filters between FilterSep1
  // and FilterSep2, then "Save..." and "Setup...".
  QMenu* FiltersMenu = nullptr;
  QAction* FilterSep1 = nullptr;
  QAction* FilterSep2 = nullptr;
  QAction* FilterSave = nullptr;
  QAction* FilterList = nullptr;
  // The grid column the header menu works on (display index; -1 over the indicator or the
  // empty space).
  int TargetColumn = -1;

  // Opens the content menu (a cell) or the header menu (column `col` of the header, -1 for
  // none) at the screen position.
  void PopupContentMenu(const QPoint& globalPos);
  void PopupHeaderMenu(int col, const QPoint& globalPos);
  // The column filter of the column of display cell `cell` (the value of its row when the
  // row is in the grid); "Cannot filter by %s" for a column that cannot be filtered.
  void ShowFieldFilter(TPoint cell);
  // The table filter; a change of the saved filters rebuilds every window of the code.
  void ShowTableFilter();
  // Drops the user's condition on the column of `cell`; Ctrl+H on the focused cell.
  void ResetFieldFilter(TPoint cell);
  // The find box over the focused column, with `firstChar` as its text.
  void ColumnSearch(const QString& firstChar = QString());
  // Shows the hidden check-mark column fixed, 50 wide, at the focused column's place.
  void ShowCheckMarkColumn();
  // Loads the named filter into the user's filter, active; conditions on columns the window
  // cannot filter are dropped.
  void ApplyNamedFilter(const QString& name);
  // Saves the user's filter under `name` (nothing for a filter without conditions).
  void SaveNamedFilter(const QString& name);
  // The context action that Enter and a double click run; none when the table has none.
  TContainedAction* DefaultAction() const;
  // Makes the context action `action` the default one (in bold); nothing for an action
  // without menu item, or while the default cannot be customised.
  void SetDefaultAction(TContainedAction* action);
  // No context action runs on Enter or a double click any more (none is in bold).
  void ClearDefaultAction();
  virtual bool DefaultActionCustomizable() const { return true; }
  // The column search's find box, once a search has started.
  TBrowseSearch* Searcher() const { return fSearcher.get(); }
  void UpdatePopupMenu(int kinds) override;

  const TBaseChildClass& Class() const override { return ClassInfo(); }
  IRvsDisplay* DisplayInterface() override { return static_cast<TfrBaseDisplay*>(this); }
  void Display() override;
  void RequestUpdate() override;
  // The settings changed: the context actions are rebuilt when the profile's
  // "ShowCtxActions" or the main window's market changed since they were built; the cells
  // are drawn again in any case.
  void SettingsChanged() override;
  int64_t GetViewID() const override;
  void SetViewID(int64_t value) override;
  QString LayoutCode() const override { return TfrBaseDisplay::LayoutCode(); }

  // IRvsDisplay
  void CopyToClipboard(bool withNames) override;
  InterfacePtr<IRvsContext> GetContext() const override;
  void SetContext(const InterfacePtr<IRvsContext>& context) override;
  void CopyParams(TRvsParams* params) override;
  void FillParams(TRvsParams* params) override;
  // The order methods of the current record's board; without a current record, those of the
  // context's board.
  uint32_t GetMethods() const override;

  // IRvsBrowser
  TRvsRecord* GetCurrent() const override;
  TRvsView* GetDataSet() const override { return fSourceView; }
  TRvsGridBookmarks* GetSelection() const override;

  // IValueSetObserver
  void ValueSetChanged(bool enabled, const std::vector<TValueSetType>& kinds) override;

  IRvsBrowseContext* BrowseContext() const;
  TRvsTable* Table() const;
  TRvsParams* LinkParams() const { return fLinkParams.get(); }
  // IRvsLinkedDisplay: the parameters a master window sets.
  TRvsParams* LinkParams() override { return fLinkParams.get(); }
  // Links the window as detail of `source` (dropped onto it): the master relation of the
  // source's action passes the values of the source's record into this window.
  void LinkWindows(TfrBaseDisplay* source);
  // True when the column can be filtered: filterable, not tested by the link filter, and
  // shorter than 257 (the focused column's when null).
  bool CanFilter(TRvsColumn* column) const;
  QString PrintableCaption() const;
  // The grid's columns as the layout reads and writes them.
  std::vector<TLayoutColumn> LayoutColumns() const;
  void ApplyLayoutColumns(const std::vector<TLayoutColumn>& columns);
  void ApplyOrder(const QString& text);
  // Whether the window loaded its table from the trading system.
  bool LoadedFromSession() const { return fLoadedFromSession; }
  // Set by descendants that reload by themselves.
  bool ReloadLock = false;
  // A column the user moves into the block of fixed columns becomes fixed, one moved out of
  // it stops being fixed. Off for descendants that arrange their columns themselves: a move
  // then leaves every column as fixed as it was.
  bool FixColumns = true;

  // Enter or a double click on the grid: the default action when there is one (a record is
  // needed for actions that ask for one). Reported for the window's commands.
  std::function<void(bool hasRecord)> OnDefaultAction;

 protected:
  QString BuildCaption(int reason) override;
  void FilterChanged(int reason) override;
  void UpdateParamStates() override;
  void LoadTemplate(const TXmlNode& node) override;
  void SaveTemplate(TXmlNode node) override;
  void LoadPosition(const TXmlNode& source, TLayoutMode mode) override;
  void SavePosition(TXmlNode target, TLayoutMode mode) override;
  virtual void LoadCustomOptions(const TXmlNode& node) { (void)node; }
  virtual void SaveCustomOptions(TXmlNode node) { (void)node; }
  virtual bool HasCustomParams() const { return false; }
  // The table of the window's view is being freed (still whole, its view not yet): a
  // descendant lets go of what it built on the view. The window forgets the view after.
  virtual void SourceViewGone() {}
  bool eventFilter(QObject* watched, QEvent* event) override;
  // A source can be dropped onto this window when it is a table window with exactly one
  // selected record, a master relation of its action has this window's code as detail, and
  // that detail's action is enabled.
  bool CanLinkWindows(TfrBaseDisplay* source) const override;

 private:
  void SetupGrid();
  void TeardownGrid();
  void SetupRefreshItem();
  // The context's colour styles follow the main window's scheme and paint the grid; a
  // context without grid styles leaves the grid as it is.
  void AttachStyles();
  void DetachStyles();
  void CheckColumns();
  void BuildColumns();
  void SetSourceView(TRvsView* view);
  // Follows the end of the table whose view the window shows: the table frees its views,
  // so the window lets go of its own before it goes.
  void WatchTable(TRvsTable* table);
  void TableGone(TRvsTable* table);
  void ContextParamsChanged();
  void ContextFilterChanged();
  void LinkParamsChanged();
  // The grid's row count changed (rows added, deleted, or leaving or joining the filtered
  // view): the count in the caption follows, on the next turn of the event loop, unless the
  // action shows none.
  void GridRowNoChange();
  bool TryLateBinding();
  // The width column `column` needs for its header to show its caption whole: the widest
  // piece the header wraps it into (the whole caption when it does not wrap, at most
  // `textLimit` pixels), its padding, and the room of the sort mark and the filter combo
  // where the header shows them. 0 while the header shows no captions.
  int HeaderFitWidth(TRvsGridColumn& column, int textLimit) const;
  QStringList ShownColumns() const;
  TLayoutOptions PresentOptions() const;
  void ApplyOptions(const TLayoutOptions& options);
  void BuildMenus();
  void ContentMenuPopup();
  void HeaderMenuPopup();
  void RebuildContextActions();
  void RebuildFiltersMenu();
  // The named filters are read from their store 200 ms after the last request (a burst of
  // requests reads it once); opening the submenu reads it at once.
  void QueueFiltersMenu();
  // No separator of the content menu shows first, last or right after another (after every
  // rebuild of the context actions).
  void HideRedundantSeparators();
  TRvsMarketType MainMarket() const;
  // "ContextMenu" of the layout: the default action when it is not the designated one.
  void SaveDefaultAction(TXmlNode node) const;
  void LoadDefaultAction(const TXmlNode& node);
  // The grid's header events: the filter combo of filterable columns, a header click's
  // order, and a column moved into or out of the fixed block.
  void WireGridEvents();
  void GridColumnMoved(int col);
  void FilterListClick(bool save);
  void SortHeaderClick(int item);
  void ColumnRemoveClick();
  void ColumnAdjustClick();
  void ToggleGridOption(int option);
  void ToggleHeaderOption(int option);
  // Right clicks and menu keys on the grid; true when a menu opened.
  bool GridContextMenu(QObject* watched, QContextMenuEvent* event);
  // Ctrl+W and Ctrl+H on the grid; true when taken.
  bool GridShortCut(int key, Qt::KeyboardModifiers modifiers);
  // A printable character (Shift at most) on a focused row starts the column search with it.
  bool GridKeyPress(const QKeyEvent& key);
  // Enter and a double click: the default context action, after the content menu's update
  // (an action that needs a record runs only while a row is focused).
  void RunDefaultAction();
  bool ColumnTestedByUserFilter(const QString& name) const;

  InterfacePtr<IRvsContext> fContext;
  // The window's own view; freed by the window, or by its table when that goes first.
  TRvsView* fSourceView = nullptr;
  class TTableWatch;
  // Told when the table of fSourceView (fWatchedTable) is destroyed.
  InterfacePtr<IRvsSexton> fTableWatch;
  TRvsTable* fWatchedTable = nullptr;
  std::unique_ptr<TRvsParams> fLinkParams;
  int64_t fViewID = 0;
  bool fLoadedFromSession = false;
  bool fHasColumns = false;
  bool fDontResolveOrderBy = false;
  bool fValueSetable = false;
  bool fFilterLock = false;
  int fUpdateLock = 0;
  bool fOverflow = false;
  bool fLowMemory = false;
  QString fCaptionBody;
  // A caption rebuild for the row count is queued.
  bool fCaptionQueued = false;
  QString fBrowseMode;
  // The "Columns" element read while the window had no table (late binding).
  std::unique_ptr<TXmlDocument> fColumnsLayout;
  TLayoutOptions fDefaults;
  // The content menu's context-action items (above BrowseSeparator) and the default one.
  QList<QAction*> fCtxActionItems;
  QAction* fDefaultContentMenuItem = nullptr;
  // The default that the context's action list designates (aoDefault).
  TContainedAction* fDesignDefaultAction = nullptr;
  // What the context actions were built for.
  bool fShownCtxActions = true;
  TRvsMarketType fCtxActionsMarket = mktAnything;
  QTimer* fFiltersMenuTimer = nullptr;
  std::shared_ptr<TBrowseGridPainter> fPainter;
  // The grid as the context's styler reaches it, and the styler bound to it.
  std::unique_ptr<TVornGridStyleTarget> fStyleTarget;
  TTarvoGridStyler* fStyler = nullptr;
  std::unique_ptr<TBrowseSearch> fSearcher;
  // The filter dialogs' view of the window.
  std::unique_ptr<TBrowseFilterTarget> fFilterTarget;
};
