#pragma once
// TfmBaseMainView: the main window on the screen, a QMainWindow implementing the core's
// window port (IMainWindowUi) over a TfmBaseMain. It holds the desktop area with the boards'
// panels, the main menu and tool bars of the action catalogue (entries bound to the catalogue's
// actions), the sheets toolbar with its leading back button, the Window menu, and the status
// bar: the status text, the server clock "SysTime" and the clearing engine's indicator
// "SecondaryState" ("RE"), each coloured by its connection client's state.
//
// Order of creation: the view first, then the core over the view, then Attach, which builds
// the sheets toolbar over the core (the desktop manager's host), initializes the core (so
// the desktop manager finds the toolbar and the desktop area) and then hands the toolbar the
// manager. The core goes before the view: its desktop manager takes its panels and sheet
// buttons from the view as it frees them.
//
// Keys: Alt+1 .. Alt+9 are reserved for sheet switching and reach the desktop manager before
// the focused control, even a grid that claims every key for itself; Alt+0 opens the window list.
//
// Logon: the logon dialog (Core/Logon/kqLogonDialog.h) answers, shown unless the command line
// answered it; the Change Password command and the expiry notice open the password dialog.
// Questions and notices of the core go through the task dialog service.

#include "Core/Desktop/zoMDILayerEditHost.h"
#include "Core/MainForm/zoBaseMainForm.h"
#include "Core/MainForm/zoBaseMainFormStatus.h"
#include "Platform/Rtl/FormatSettings.h"
#include "Platform/Ui/ImageList.h"
#include "Platform/Ui/ShortcutDispatcher.h"

#include <QLabel>
#include <QMainWindow>
#include <QPointer>
#include <QSet>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QMenu;
class QToolBar;
class TCustomAction;
class TFirmFilterBar;
struct TMainFormItem;
class QProgressBar;
class TMDIBusyCurtain;
class TSheetToolBar;
class TSignalsButton;
class TfmSplash;
class TTarvoUpdater;

// A connection indicator or the clock: a label filled with its client's colours. A click
// and a double click are reported (the clock shows the date after a click).
class TIndicatorLabel : public QLabel {
 public:
  explicit TIndicatorLabel(const QString& caption, QWidget* parent = nullptr);
  void SetColors(const TIndicatorColors& colors);
  const TIndicatorColors& Colors() const { return fColors; }

  std::function<void()> OnClick;
  std::function<void()> OnDoubleClick;

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;

 private:
  TIndicatorColors fColors;
};

// A transaction dialog marks its window with this property (true): the Window menu lists
// the visible ones so that the user can bring one to the front.
inline constexpr char kTransactionDialogProperty[] = "tt.transactionDialog";

class TfmBaseMainView : public QMainWindow,
                        public IMainWindowUi,
                        public IDialogKeyHandler,
                        public ILayerEditHost {
 public:
  explicit TfmBaseMainView(QWidget* parent = nullptr);
  ~TfmBaseMainView() override;
  TfmBaseMainView(const TfmBaseMainView&) = delete;
  TfmBaseMainView& operator=(const TfmBaseMainView&) = delete;

  // Builds the window over `core` (created over this view, not initialized yet), initializes
  // the core and draws the indicators and the title. Once only. `core` must outlive the view's
  // use of it: the view never owns it.
  void Attach(TfmBaseMain& core);
  TfmBaseMain* Core() const { return fCore; }

  TSheetToolBar* SheetsToolbar() const { return fSheets; }
  // The back button's action, the sheets toolbar's first item.
  QAction* SheetBackAction() const { return fSheetBack; }
  QWidget* Desktop() const { return fDesktop; }
  QMenu* WindowMenu() const { return fWindowMenu; }
  // The Window menu's "Move to Sheet" submenu, and the separator behind which the open
  // windows and transaction dialogs are listed.
  QMenu* MoveToSheetMenu() const { return fMoveToSheet; }
  QAction* LastWindowMenuItem() const { return fLastWindowMenuItem; }
  // The Window menu's list behind LastWindowMenuItem: the windows of the desktop, then (unless
  // the profile keeps dialogs modal) a separator and the visible transaction dialogs, the
  // latest first. Without `force` nothing is rebuilt when the list would be the same.
  void UpdateWinMenu(bool force);
  // An item of the Window menu with the form's caption; its click brings the form to the
  // front while it is still open, and does nothing once it has closed.
  QAction* AddDialogMenuItem(QWidget* form);
  // The catalogue's tool bars by name, in the catalogue's order.
  const std::vector<QToolBar*>& CatalogueToolbars() const { return fToolbars; }
  // The bar of that object name as registered with the toolbar manager, or null.
  const class IToolbar* RegisteredToolbar(const QString& name) const;
  // The firm filter's tool bar; null until the window is attached.
  TFirmFilterBar* FirmFilterBar() const { return fFirmFilterBar; }
  // The signals toolbar's button with the signals menu; null without that toolbar.
  TSignalsButton* SignalsButton() const { return fSignalsButton; }
  QLabel* StatusText() const { return fStatusText; }
  TIndicatorLabel* SysTime() const { return fSysTime; }
  TIndicatorLabel* SecondaryState() const { return fSecondaryState; }

  // The title's parts: the enabled constants with the user's values once a session is open,
  // then the application's title.
  void SetTitleParts(std::vector<TTitleConstant> constants, const QString& appTitle);
  void UpdateTitle(bool withUser) override;
  // Both indicators from their clients' states.
  void UpdateIndicators();
  // The clock's caption and hint from the server time; the millisecond part of the server
  // time (0 without one), with which the next tick is aligned.
  uint32_t UpdateSystemClock();
  // The sheet images the sheet buttons show (the common images and the window's own).
  TImageList& SheetImages() { return fSheetImages; }
  // ILayerEditHost: the sheet images above, the icon numbering of the core.
  TImageList& GetSheetImages() override { return fSheetImages; }
  int PageImagesCount() override;
  int IndexToIcon(int index) override;
  int IconToIndex(int icon) override;
  // Filled before Attach: the additional page images, which Attach appends to the sheet
  // images from index 100 on, and the window's images, whose image 131 pads the sheet images
  // up to them.
  TImageList& AdditionalPageImages() { return fAdditionalPageImages; }
  TImageList& Images() { return *fImages; }
  // The sheet images' count after Attach; a closed session trims the list back to it.
  int TotalPageImages() const { return fTotalPageImages; }

  // IMainWindowUi
  bool AskLogon(TConnectLogon& logon) override;
  void ShowError(const QString& message) override;
  void ShowConnectionState(TTarvoClientState state) override;
  void SessionOpened() override;
  void CloseWindow() override;
  std::unique_ptr<IMDIPanel> CreateBoardPanel() override;
  IMDISheetBar* SheetBar() override;
  int SheetButtonsStart() override { return 1; }
  void SetDesktopBusy(bool busy) override;
  void ShowTaskError(const QString& caption, const QString& text, const QString& details) override;
  void ShowStatusText(const QString& text) override;
  void ShowProgressBar(const TIndicatorBar& bar) override;
  // The splash form for at least `visibleMs`; `closed` runs as it goes.
  bool ShowSplash(int visibleMs, const std::function<void()>& closed) override;
  bool ConfirmQuit(bool& dontAskAgain) override;
  bool SelectBoards(QStringList& boards, const QStringList& available) override;
  bool ChangePassword() override;
  void LogonSucceeded() override;
  QObject* DialogParent() override { return this; }
  void SessionClosed(bool abnormal) override;
  // Hides and gives back the catalogue's actions by the user's rights, then leaves out the
  // menus, submenus and separators that no visible entry is left for.
  void ActionRightsChanged() override;
  // The clearing engine's result goes to the clearing indicator's hint.
  void ShowClearingState(const TTarvoJob& job) override;
  // The raised signal's caption joins the clearing indicator's hint; empty takes it away.
  void ShowClearingSignal(const QString& signal) override;
  // The update check's reminder, not forced; nothing without an update check.
  void RemindUpdate() override;
  // The confirmation of a transaction through the task dialog: the text as the question, the
  // detail and the shown parameters as its body, Yes and No (No the default). A double
  // confirmation wants its check box ticked. Asked unless the profile confirms no
  // transactions and the confirmation is not forced.
  bool ConfirmTransaction(const QString& text, const QString& transaction,
                          const TRvsParams* shownParams, bool forceConfirm, bool doubleConfirm,
                          const QString& detail) override;
  // The desktop name dialog over the settings' layout store, with the file dialogs of import
  // and export.
  void ShowDesktopName(bool saveMode) override;
  bool ImportDefaultLayout(const QString& initialDir) override;
  // The title (with the user part while a session is open), the clock and the indicators.
  void DesktopRead() override;
  // The fill of the desktop area, where no sheet covers it.
  void SetFormColor(uint32_t color) override;
  // The places of the open dialogs that keep theirs are stored before the store is saved.
  void SaveDialogPositions(TXmlNode element) override;

  // The update check whose reminder RemindUpdate shows (the caller's; null for none).
  void SetUpdater(TTarvoUpdater* updater) { fUpdater = updater; }
  // Whether every transaction is confirmed (the profile's setting; true until told).
  void SetConfirmTransactions(bool confirm) { fConfirmTransactions = confirm; }
  // Whether dialogs are kept modal (the profile's ModalDialogs; false until told): the Window
  // menu then lists no transaction dialogs.
  void SetModalDialogs(bool modal) { fModalDialogs = modal; }
  // The signal last raised for the clearing connection; empty when none is.
  const QString& ClearingSignal() const { return fClearingSignal; }

  bool IsActiveForm() override;
  // The active window is a table window whose grid's current column takes a column filter.
  bool ActiveColumnFilterable() override;
  void ShowWindowStates(const TWindowActionStates& states) override;
  // While the Window menu is open, its list again when it changed.
  void RefreshTimedMenus() override;

  // The exception reports go to the fault log ("tradeterm.fault", as critical messages).
  void FocusBrowserRecord(IRvsBrowser* browser, TRvsRecord* record) override;
  void TraceReport(const QString& text) override;
  // The application's open forms through the run-time layer's CloseOpenForms.
  int CloseOpenForms(bool closeModal, bool closeOthers) override;
  // The application's top-level widgets but this window.
  std::vector<QObject*> TopLevelForms() override;

  // IDialogKeyHandler: the keys the desktop manager takes (Alt+1 .. Alt+9).
  bool DispatchDialogKey(const KeyInput& key) override;

  // A window that nobody sized before its first showing opens over the work area of its
  // display, so that the desktop it loads after the logon has the room its layout needs.
  void setVisible(bool visible) override;

 protected:
  // A close request runs the quit sequence; the window goes once the core closes it.
  void closeEvent(QCloseEvent* event) override;
  // The first showing starts the core's automatic logon.
  void showEvent(QShowEvent* event) override;
  // Reserved keys of this window's controls, ahead of the control.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void BuildMenus();
  // The catalogue's commands over the desktop's dialogs, which only the window layer has:
  // New Sheet, Setup Sheets, Go to Window and Minimize.
  // What the logon dialog asks of this window.
  void InstallLogonHost();
  void BindDesktopCommands();
  // The window list dialog over the active sheet's board; the chosen window comes forward.
  void GoToWindow();
  // Hands the bars to the core for the toolbar manager.
  void RegisterBars();
  // The items of a catalogue menu into `menu`, and of a catalogue tool bar into `bar`; items
  // whose action is missing (an action module not attached, a handler still to come) are
  // left out, and so are separators that would lead, trail or double.
  void AddMenuItems(QMenu* menu, const std::vector<TMainFormItem>& items);
  // The window's bar (a tool bar, the sheet bar or the status bar) of that object name.
  // The "Mark With" entries of the session, each marking the active window's securities.
  void FillCheckMarkMenu(QMenu* menu);
  QWidget* BarNamed(const QString& name) const;
  // A checkable entry that shows and hides the bar named by `item`; null without one.
  QAction* AddToggle(QMenu* menu, const TMainFormItem& item, const QString& caption);
  // The "Toolbars" submenu: the tool-bar menu's entries for the bars that exist, each under
  // its registered caption; which of them show is decided each time it opens.
  void FillToolbarsMenu();
  void UpdateToolbarToggles();
  void AddToolbarItems(QToolBar* bar, const std::vector<TMainFormItem>& items);
  // The catalogue's action of an item that the window can run, or none.
  TCustomAction* UsableAction(const TMainFormItem& item) const;
  void BuildStatusBar();
  // The clearing indicator's hint: the last clearing result and the raised signal.
  void UpdateClearingHint();
  void PopulateWindowMenu();
  // The Window menu with the catalogue's caption and items (`menu`; none: only the run-time
  // parts under the built-in caption).
  void BuildWindowMenu(const TMainFormItem* menu);
  // Frees the items behind LastWindowMenuItem, from the last one back.
  void FreeWindowMenuItems();
  // The visible transaction dialogs, the latest first.
  std::vector<QWidget*> OpenTransactionDialogs();
  void PopulateMoveToSheetMenu(QMenu* menu);
  void ClockTick();
  bool SheetKey(int key, Qt::KeyboardModifiers modifiers);

  TfmBaseMain* fCore = nullptr;
  // From Attach to the destructor the window's core hears every exception report first (the
  // report hook the core's ApplicationException stands in); the link lets a hook installed
  // after it keep chaining into it once the window has gone.
  std::shared_ptr<struct TMainReportLink> fReportLink;
  // Taken once: the clock and the title format with it.
  FormatSettings fFormat;
  TImageList fSheetImages;
  // The catalogue's pending handlers that this window has bound (BindDesktopCommands).
  QSet<QString> fBoundHandlers;
  TImageList fAdditionalPageImages;
  // Shared with the table windows as their command images from Attach to the destructor.
  InterfacePtr<TImageList> fImages = MakeInterface<TImageList>();
  int fTotalPageImages = 0;
  QWidget* fDesktop;
  std::unique_ptr<TMDIBusyCurtain> fCurtain;
  TSheetToolBar* fSheets = nullptr;
  QAction* fSheetBack = nullptr;
  QMenu* fWindowMenu = nullptr;
  QMenu* fToolbarsMenu = nullptr;
  std::vector<QAction*> fToolbarToggles;
  QMenu* fMoveToSheet = nullptr;
  QAction* fLastWindowMenuItem = nullptr;
  // What the Window menu's list was last built from (none: it was freed); the transaction
  // dialogs open, in the order they were shown.
  struct TWinMenuWindow {
    int Kind;
    bool Checked;
    bool OnTop;
    const void* Frame;
    QString Text;
    bool operator==(const TWinMenuWindow&) const = default;
  };
  struct TWinMenuDialog {
    const QWidget* Dialog;
    QString Title;
    bool operator==(const TWinMenuDialog&) const = default;
  };
  struct TWinMenuContent {
    std::vector<TWinMenuWindow> Windows;
    std::vector<TWinMenuDialog> Dialogs;
    bool operator==(const TWinMenuContent&) const = default;
  };
  std::optional<TWinMenuContent> fWinMenuContent;
  std::vector<QPointer<QWidget>> fSeenDialogs;
  std::vector<QToolBar*> fToolbars;
  // The bars as the toolbar manager sees them, one per registered bar.
  std::vector<std::unique_ptr<class TViewToolbar>> fRegisteredBars;
  // What table windows ask before a link from the firm master is made.
  std::unique_ptr<class TMainFirmMasterCheck> fFirmMasterCheck;
  TFirmFilterBar* fFirmFilterBar = nullptr;
  TSignalsButton* fSignalsButton = nullptr;
  QLabel* fStatusText = nullptr;
  QProgressBar* fProgressBar = nullptr;
  TIndicatorLabel* fSysTime = nullptr;
  TIndicatorLabel* fSecondaryState = nullptr;
  QTimer fClock;
  // The time text last shown; steady milliseconds of the last click on the clock.
  QString fSysTimeCaption;
  std::optional<int64_t> fSysTimeClick;
  std::vector<TTitleConstant> fTitleConstants;
  QString fAppTitle;
  QString fClearingResult;
  QString fClearingSignal;
  TTarvoUpdater* fUpdater = nullptr;
  // The splash form while it is up (a window of its own, freed as it closes).
  QPointer<TfmSplash> fSplash;
  bool fConfirmTransactions = true;
  bool fModalDialogs = false;
  bool fCloseAllowed = false;
  bool fInCloseEvent = false;
};
