#pragma once
// The main window's core without widgets: it owns the session store, the session facade,
// the desktop manager (whose host it is), the broadcast bus and the other managers of the
// desktop shell, connects and disconnects, follows the session from the connect job to the
// opened session and from its close to the end of the closing, and runs the quit sequence.
// Everything the user sees goes through the window port, IMainWindowUi; the window layer
// implements it over a QMainWindow, the tests with a scripted double. GUI thread only.
//
// Construction has two steps so that an edition's overrides run: the constructor only
// stores the edition's configuration, initialize() creates the owned objects (Loaded, then
// FormCreate, then the sheet icon list).
//
// The hooks below are the points at which an edition's main window joins in; the base's
// body is what every edition gets. Hooks whose work belongs to later parts of the window
// are called at their places and do nothing here.

#include "Base/zoPostMessage.h"
#include "Core/Connection/zoTarvoJobs.h"
#include "Core/Desktop/zoMDI.h"
#include "Core/MainForm/zoBaseMainFormInitState.h"
#include "Core/MainForm/zoBaseMainFormParams.h"
#include "Core/MainForm/zoBaseMainFormPolicy.h"
#include "Core/MainForm/zoBaseMainFormRights.h"
#include "Core/Session/zoBaseActions.h"
#include "Core/Signals/zoInterfaces.h"
#include "Platform/Rtl/Component.h"
#include "Platform/Rtl/Variant.h"
#include "libraries/Rvs/Source/Action/RvsActions.h"
#include "libraries/TarvoControls/Source/MDIModel.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

class TActionList;
class TBroadcast;
class TBaseMainFormActions;
class TdlgBaseSetup;
class TBroardcastManager;
class TJxtClient;
class TJxtLibrary;
class TKeyMapManager;
class TMainFirmFilter;
struct TFirmLookupFields;
class TMasterPeer;
class TMainJobMonitor;
class TPluginManager;
class TRegisteredClass;
class TRelationsManager;
class TRvsAccept;
class TRvsColumn;
class TRvsParam;
class TRvsParams;
class IRvsBrowser;
class TRvsRecord;
class TRvsStore;
class TScheduleManager;
class TSignalManager;
class TTarvoJob;
class TToolbarManager;
class TUlsoManager;
class TValueSets;
class TMainStatusIndicator;
class TShaderManager;
struct TIndicatorBar;
struct TWindowActionStates;
struct TWindowStateSnapshot;

// What the main window shows and asks. Questions added after the first four answer the safe
// way by default (false: the user said no or cancelled).
class IMainWindowUi {
 public:
  virtual ~IMainWindowUi() = default;
  // Asks for the logon answers (filled in with the last ones); false when the user cancels.
  virtual bool AskLogon(TConnectLogon& logon) = 0;
  // Tells the user of a failure. A silent abort never comes here.
  virtual void ShowError(const QString& message) = 0;
  // The trading engine's connection state for the status bar.
  virtual void ShowConnectionState(TTarvoClientState state) = 0;
  // The session is open: the window shows the desktop of the session.
  virtual void SessionOpened() = 0;
  // Closes the window (the end of the quit sequence).
  virtual void CloseWindow() = 0;
  // A board's panel in the desktop area; null for a board without one (no desktop area).
  virtual std::unique_ptr<IMDIPanel> CreateBoardPanel() { return nullptr; }
  // The sheet buttons, and how many items of their toolbar come before the first one.
  virtual IMDISheetBar* SheetBar() { return nullptr; }
  virtual int SheetButtonsStart() { return 0; }
  // The desktop's busy curtain while the desktop manager loads or closes windows.
  virtual void SetDesktopBusy(bool busy) { (void)busy; }

  // An error task dialog with a caption, its text and the details in an expandable memo.
  virtual void ShowTaskError(const QString& caption, const QString& text, const QString& details) {
    (void)caption;
    (void)details;
    ShowError(text);
  }
  // The status panel's text.
  virtual void ShowStatusText(const QString& text) { (void)text; }
  // The status panel's progress bar: its range, value and visibility.
  virtual void ShowProgressBar(const TIndicatorBar& bar) { (void)bar; }
  // Composes the window title again, with the user's part while a session is open.
  virtual void UpdateTitle(bool withUser) { (void)withUser; }
  // Shows the splash window for `visibleMs` and calls `closed` once it has gone. False when
  // the window has no splash: the core goes on at once.
  virtual bool ShowSplash(int visibleMs, const std::function<void()>& closed) {
    (void)visibleMs;
    (void)closed;
    return false;
  }
  // "Are you sure you want to quit?" with a check box for not asking again (unticked at
  // first; the answer sets it). True for Yes.
  virtual bool ConfirmQuit(bool& dontAskAgain) {
    (void)dontAskAgain;
    return false;
  }
  // The board choice: `boards` holds the proposed boards and receives the chosen ones;
  // `available` lists every board of the session. False when the user cancelled.
  virtual bool SelectBoards(QStringList& boards, const QStringList& available) {
    (void)boards;
    (void)available;
    return false;
  }
  // The change-password dialog; true when the trading system took the new password.
  virtual bool ChangePassword() { return false; }
  // The logon's connection stands: the port frees its logon dialog, so that the next logon
  // builds a fresh one.
  virtual void LogonSucceeded() {}
  // The shared connection-information window for the session (a port without windows shows
  // nothing).
  virtual void ShowServerInfo(TJxtClient* client) { (void)client; }
  // Whether the session's connection, established, may proceed: a bridge connection may ask
  // the user first. A port without windows has no question to ask and lets it proceed.
  virtual bool ConfirmConnect(TJxtClient* client) {
    (void)client;
    return true;
  }
  // The window the core's questions and notices are shown over (null: none).
  virtual QObject* DialogParent() { return nullptr; }
  // The session has closed (`abnormal`: the server went away).
  virtual void SessionClosed(bool abnormal) { (void)abnormal; }
  // The user's rights were applied to the actions again: the window updates its actions and
  // leaves out the menus and separators that no visible entry is left for.
  virtual void ActionRightsChanged() {}
  // The clearing engine's connection result for the status bar's clearing indicator.
  virtual void ShowClearingState(const TTarvoJob& job) { (void)job; }
  // The signal of a lost clearing connection was raised ("SecondaryUnavail",
  // "SecondaryFailure"), or removed (empty).
  virtual void ShowClearingSignal(const QString& signal) { (void)signal; }
  // The trading client's reminder of an available update (not forced).
  virtual void RemindUpdate() {}
  // An urgent row of the schedule came due: its event opens at once.
  virtual void ShowScheduleEvent(TRvsRecord* event) { (void)event; }
  // The confirmation of a transaction: `text` (placeholders filled), the transaction's name,
  // the parameters to show (null: none) and the detail. True when the user confirmed.
  virtual bool ConfirmTransaction(const QString& text, const QString& transaction,
                                  const TRvsParams* shownParams, bool forceConfirm,
                                  bool doubleConfirm, const QString& detail) {
    (void)text;
    (void)transaction;
    (void)shownParams;
    (void)forceConfirm;
    (void)doubleConfirm;
    (void)detail;
    return false;
  }
  // "Load Desktop..." and "Save Desktop...": the desktop name dialog in load or save mode,
  // modal, over the core's desktop file. A port without dialogs shows nothing.
  virtual void ShowDesktopName(bool saveMode) { (void)saveMode; }
  // A first start without a default desktop to choose: the open-file dialog in `initialDir`
  // for the user to pick one. True when a picked file loaded; a port without dialogs picks
  // none.
  virtual bool ImportDefaultLayout(const QString& initialDir) {
    (void)initialDir;
    return false;
  }
  // A desktop's "Desktop" element was read, or the empty desktop was taken: the title and the
  // status bar are drawn again.
  virtual void DesktopRead() {}
  // The main window's own fill behind the desktop (32-bit ARGB): a desktop's colour when one is
  // read, white smoke when the appearance is reset. A port without a window ignores it.
  virtual void SetFormColor(uint32_t color) { (void)color; }
  // The places of dialogs into `element` as its "Dialogs" child, those of dialogs still open
  // brought up to date first. The base stores the position store as it stands.
  virtual void SaveDialogPositions(TXmlNode element);
  // Whether the main window is the active form: the desktop's active frame counts only then.
  virtual bool IsActiveForm() { return true; }
  // Whether the grid of the active table window has a current column that takes a column
  // filter.
  virtual bool ActiveColumnFilterable() { return false; }
  // The states of the Window menu's submenus ("Move to Sheet", "Mark With"); with
  // FreeWindowItems their items and the Window menu's window and dialog items are freed.
  virtual void ShowWindowStates(const TWindowActionStates& states) { (void)states; }
  // Every tick of the session timer: the Window menu's list of windows and dialogs again
  // (when it changed) and the toolbar popup's own update.
  virtual void RefreshTimedMenus() {}
  // The time-stamped report of an exception (TfmBaseMain::TraceException).
  virtual void TraceReport(const QString& text) { (void)text; }
  // Closes the application's open forms: with `closeModal` the modal ones, with
  // `closeOthers` those shown without modality. How many modal forms are still shown
  // (both false: only counts them). A port without windows has none.
  virtual int CloseOpenForms(bool closeModal, bool closeOthers) {
    (void)closeModal;
    (void)closeOthers;
    return 0;
  }
  // Moves a table window's focus to one of the records it shows.
  virtual void FocusBrowserRecord(IRvsBrowser* browser, TRvsRecord* record) {
    (void)browser;
    (void)record;
  }
  // The application's top-level forms besides the main window (dialogs, tool windows),
  // hidden ones too; the core tells those that observe the value sets. A port without
  // windows has none.
  virtual std::vector<QObject*> TopLevelForms() { return {}; }
};

// What an action or a child window asks the main window to run.
struct TExecuteRequest {
  TRvsExecuteOptions Options;
  // Called when the transaction's job is done; empty: the window's JobFailed, quietly.
  TTarvoJobDoneEvent OnDone;
  // The transaction's parameters (null: none).
  const TRvsParams* Params = nullptr;
  // Shown before sending when not empty; "<NAME>" is replaced by the parameter's value.
  QString Confirmation;
  // The server transaction, or with eoDialog the name the dialog class is registered under.
  QString Transaction;
  QString ConfirmationDetail;
  // The dialog's store; null: the main store.
  TRvsStore* Store = nullptr;
  // Handed to the job (TTarvoJob::UserRef) of a transaction sent without a dialog.
  int64_t UserRef = 0;
};

// Settings the window reads and writes; the window layer loads them from the global
// settings before initialize() and stores them back (ConfirmQuit changes with the quit
// question's check box).
struct TMainWindowSettings {
  bool AutoLogon = true;
  bool ConfirmQuit = true;
  // The splash window is not shown (setting, or the switch "nss").
  bool SkipSplash = false;
  bool AnalyticsEnabled = true;
  // The switch "noselectboards": the board dialog only when no board is proposed.
  bool NoSelectBoardsSwitch = false;
  // The global setting "Bounds", handed to BoundsLoaded as the window is made.
  QString Bounds;
};

enum TInitialLoadTable : uint8_t { iltMarkets, iltBoards };

class TfmBaseMain : public QObject,
                    public TComponent,
                    public IActionsModuleHost,
                    public ISystemInfo,
                    public IMDIManagerHost,
                    public IMDIObserver,
                    public IRvsHandler,
                    private IPostMessageListener {
 public:
  static constexpr int kSplashVisibleMs = 2500;
  static constexpr uint32_t kTradesChartMask = 16777219; // bits 0, 1 and 24

  // `ui` must outlive the core. `libraryFolder`: where the client library lies (empty:
  // beside the executable).
  TfmBaseMain(IMainWindowUi& ui, TMainEditionConfig edition, TConnectEnvironment environment,
              QString libraryFolder = QString(), QObject* parent = nullptr);
  // FormDestroy's order: the desktop manager, the relations, the facade (which disconnects
  // every session) and the record filters, the store, the parameters and value sets, then
  // the bus (its last message), the plug-ins last.
  ~TfmBaseMain() override;
  TfmBaseMain(const TfmBaseMain&) = delete;
  TfmBaseMain& operator=(const TfmBaseMain&) = delete;

  // The main window while one lives (from the constructor to the end of the destructor).
  static TfmBaseMain* MainForm();

  // Creates the owned objects; once only (EAssertionFailed otherwise). An image module of
  // more than 100 images is an assertion failure.
  void initialize();
  bool Initialized() const { return fInitialized; }

  const TMainEditionConfig& Edition() const { return fEdition; }
  const TConnectEnvironment& Environment() const { return fEnvironment; }
  TMainWindowSettings& Settings() { return fSettings; }
  TRvsStore* Store() const { return fStore.get(); }
  TRvsStore* MainStore() const { return fStore.get(); }
  TUlsoManager* Ulso() const { return fUlso.get(); }
  TUlsoManager* UlsoManager() const { return fUlso.get(); }
  TMDIManager* MDIManager() const { return fMDIManager.get(); }
  TBroardcastManager* BroadcastManager() const { return fBroadcastManager.get(); }
  TBroardcastManager* BrdMgr() const { return fBroadcastManager.get(); }
  TRelationsManager* RelationsManager() const { return fRelationsManager.get(); }
  TToolbarManager* ToolbarManager() const { return fToolbarManager; }
  TValueSets* ValueSets() const { return fValueSets.get(); }
  // The window the core's dialogs are shown over (null: none).
  QObject* DialogParent() const { return fUi.DialogParent(); }
  // The top-level forms of the window port besides the main window.
  std::vector<QObject*> TopLevelForms() const { return fUi.TopLevelForms(); }
  TRvsParams* GlobalParams() const { return fGlobalParams.get(); }
  TJxtLibrary* ExpressionLibrary() const { return fLibrary.get(); }
  // Reacts to the engines' jobs and states and handles the main window's posted messages.
  TMainJobMonitor* Jobs() const { return fJobs.get(); }
  TPluginManager* PluginManager() const { return fPluginManager.get(); }
  TRvsAccept* BoardsFilter() const { return fBoardsFilter.get(); }
  // Null with ibNoMarkets.
  TRvsAccept* MarketFilter() const { return fMarketFilter.get(); }
  TRvsAccept* FinderGlobalFilter() const { return fFinderGlobalFilter.get(); }
  TRvsAccept* SearchGlobalFilter() const { return fSearchGlobalFilter.get(); }
  // The firm filter and its tool bar's state; null before initialize().
  TMainFirmFilter* FirmFilter() const { return fFirmFilter.get(); }
  // Set while a command insists that the securities window show the security it locates.
  bool SecMustBeShown = false;
  void FocusBrowserRecord(IRvsBrowser* browser, TRvsRecord* record) {
    fUi.FocusBrowserRecord(browser, record);
  }
  // Whether the firm of a record (its "FIRMID") may be filtered by: with lower-level firms
  // only one of them. An edition narrows it further.
  virtual bool FirmAcceptedForFilter(TRvsRecord* record);
  // The accept rule of the firm lookups: a firm of the profile's firm list while that list is
  // in use, and then one FirmAcceptedForFilter accepts.
  bool AcceptFirm(TRvsRecord* record);
  // The lower-level view of the firm filter switched: the windows bound to the firm master
  // take the firm as "CLEARINGFIRMID" where their table has it, else as "FIRMID".
  void SetFirmLowerLevel(bool lowerLevel);
  // The firm combo's key, list fields and order by the profile's display options.
  virtual TFirmLookupFields GetFirmLookupFields();
  // The relations' master of the firm filter ("Firms" over "FIRMID") while a session is open;
  // null otherwise.
  TMasterPeer* FirmMaster() const { return fFirmMaster; }
  std::vector<TActionList*>& ActionLists() { return fActionLists; }
  // Table loads put off until the server clock's next second.
  QStringList& PendingTables() { return fPendingTables; }
  // The server clock showed a new second: the queued table loads go out.
  void ServerSecondPassed() { LoadQueuedTables(); }
  uint32_t TradesChartMask() const { return fTradesChartMask; }
  // Made before FormCreate by the edition: the plug-in manager's class.
  void SetPluginManagerFactory(std::function<std::unique_ptr<TPluginManager>(TComponent*)> make) {
    fPluginManagerFactory = std::move(make);
  }

  // An action module made before the window (by the edition); the bus registers it at
  // creation, so that it hears irFormCreate. Before initialize() only.
  void AddModule(IBroadcastListener* module) { fModules.push_back(module); }

  // The window's actions, groups, menus and tool bars; null before initialize().
  TBaseMainFormActions* ActionCatalogue() const { return fActionCatalogue.get(); }
  // The hot keys of the catalogue's main menu: the declared ones and the user's, loaded and
  // saved with the profile. Owned by the window as a component; null before initialize().
  TKeyMapManager* KeyMapManager() const { return fKeyMapManager; }
  // The user's rights over the actions of the catalogue and of the action modules.
  TActionRights& ActionRights() { return fRights; }
  // The trading engine's state; mcsDisconnected before initialize().
  TTarvoClientState ConnectionState() const;
  TInitializationState InitState() const { return fInitState; }
  bool SessionGood() const { return fSessionGood; }
  bool SessionClosing() const { return fSessionClosing; }
  bool OfflineMode() const { return fOfflineMode; }
  bool AlreadyVisible() const { return fAlreadyVisible; }
  // The profile's board choice: the boards proposed at the next logon, stored after each.
  QStringList& SelectedBoards() { return fSelectedBoards; }
  // The proposed boards the server no longer has (filled at each board selection).
  const QStringList& UnavailableBoards() const { return fUnavailableBoards; }

  // The connection profile the Connect action and automatic logons use (the caller's; it
  // must outlive its use here, null for none).
  void SetConnection(const TKQConnection* profile) { fConnection = profile; }
  // Asks for the logon through the port and connects the trading engine with the profile the
  // answers name (`profile` when they name none of the settings' profiles; the one named
  // becomes the current profile, and the user the last user of the settings). False when the
  // user cancelled, the block was refused (the port was told why) or the facade refused. The
  // password is wiped from the kept answers either way.
  bool Connect(const TKQConnection& profile);
  // The Connect action: Connect with the profile of SetConnection (nothing without one); the
  // handler of message 2022. While the facade is not yet down the logon waits for the end of
  // the disconnect.
  virtual void ConnectExecute();
  // The Change Password command: the port's dialog, in a connected session only.
  void ChangePasswordExecute();
  // Every session, pending jobs dropped.
  void Disconnect();
  // Offline work (the windows kept after the server went away) ends: the session closes.
  void LeaveOffline() { LeaveOfflineMode(); }
  // The logon again, after the current event (message 2022).
  void PostReconnect();
  // The logon again once the facade is disconnected: posted now when it is, else when the
  // disconnect has finished (one message either way).
  void RelogonWhenDisconnected();

  // The window is shown or hidden; the first showing shows the splash (unless skipped) and
  // then starts the automatic logon.
  void FormShowingChanged(bool showing);
  // The close request: whether the window may close now. Asks first when ConfirmQuit is on
  // (not for a system shut-down); with a session up it disconnects and answers false, and the
  // window closes once the facade is disconnected.
  bool FormCloseQuery(bool systemShutdown = false);
  // A key the window is about to hand to the focused control: sheet switching (Alt with a
  // digit) is reserved and reaches the desktop manager first, whatever control has the focus.
  // True when the key was used.
  bool DispatchDialogKey(int key, Qt::KeyboardModifiers modifiers);
  // A close request that closes the window through the port when it may.
  void Quit();
  bool QuitPending() const { return fQuit.Pending(); }
  // The last logon answers (without the password).
  const TConnectLogon& LastLogon() const { return fLogon; }
  // The session was opened since the last connect.
  bool SessionIsOpen() const { return fSessionOpen; }
  // The connection-information window for one of the sessions.
  void ShowServerInfo(TJxtClient* client) { fUi.ShowServerInfo(client); }

  // One of the two reports that the session is ready (boards selected, user type known); the
  // second opens it, in either order.
  void SessionOpened();
  // Whether the role may log on with this terminal; the override role after a ":" in the
  // supported roles is taken out of the text the first time.
  bool IsRoleSupported(const QString& role);
  // The role every accepted user is given; empty for none.
  const QString& OverrideRole() const { return fOverrideRole; }

  // The session's clients report back.
  void SessionClosed(bool abnormal);

  // Runs the transaction through the facade without a dialog. Without `onDone` the job is
  // quiet and its end goes to JobFailed.
  void ExecuteNoUI(const QString& transName, const TRvsParams* params,
                   const TTarvoJobDoneEvent& onDone = {}, int64_t tag = 0);
  // Confirms through the port and sends, or opens the registered transaction dialog
  // (eoDialog). An unknown dialog name raises EClassNotFound; a registered class that is not
  // a transaction dialog raises Exception. Returns whether the request was sent or shown.
  bool ExecuteRequest(const TExecuteRequest& request);
  // Opens the transaction dialog class `dialogClass` (with several markets the current
  // market's own first) over the main store with `params` (none: empty) and `caption` (when
  // not empty): the modal result, or 15 for a dialog left open without modality. Without such
  // a class the error "No suitable boards" is shown and the result is 2 (Cancel).
  int ShowTransactionDialog(const QString& dialogClass, const TRvsParams* params,
                            const QString& caption = QString());
  // Every open transaction dialog is enabled only when its market is mktAnything or the
  // window's current market; the session timer runs it when the current market changes.
  void EnableMarketDialogs();
  // The window's confirmation of a transaction (the port's); true when the user confirmed.
  bool ConfirmTransaction(const QString& text, const QString& transaction,
                          const TRvsParams* shownParams, bool forceConfirm, bool doubleConfirm,
                          const QString& detail) {
    return fUi.ConfirmTransaction(text, transaction, shownParams, forceConfirm, doubleConfirm,
                                  detail);
  }
  // The class ExecuteRequest opens for a dialog transaction of that name: with several markets
  // the current market's own first; null when none is registered.
  std::shared_ptr<TRegisteredClass> FindDialogClass(const QString& transaction) const;
  // A finished job of ExecuteNoUI without a completion: a failure is shown unless quiet.
  virtual void JobFailed(TTarvoJob* job);

  // IRvsHandler: the host of the table actions (the catalogue hands their contexts on).
  // Unless the desktop manager is busy, the active window fills the context's parameters
  // from its current record; then the context is merged with the global parameters.
  void PrepareContext(const InterfacePtr<IRvsContext>& context) override;
  // A display context opens its window (OpenContextWindow), an execute context runs as a
  // transaction request; any other kind raises Exception.
  void ExecuteContext(const InterfacePtr<IRvsContext>& context) override;
  // Opens a table, chart or web-view window for the context through the factory registered
  // for its kind; a context of no such kind, or of a kind without a factory, is ignored.
  void OpenContextWindow(const InterfacePtr<IRvsContext>& context);
  // The desktop's state that the window and filter commands follow.
  TWindowStateSnapshot WindowStateSnapshot();
  // Every window and filter command from one snapshot, and the submenus' states to the port.
  void UpdateWindowActionStates();
  // The catalogue list's update of one action: a window or filter command gets its state
  // from a fresh snapshot. True when the action was one.
  bool UpdateWindowActionState(TContainedAction* action);
  // The session timer's menus (every tick): the Window menu's list and the toolbar popup.
  void RefreshTimedMenus();
  // The application's handler of an exception that reached a boundary: its report through
  // TraceException (a failure of the report is ignored), then `previous`, the handler in
  // place before the window's (empty: none).
  void ApplicationException(const QString& message, const std::function<void()>& previous);
  // Hands the report "dd/mm/yyyy hh:nn:ss.zzz", "\r\n" and the message to the port's
  // TraceReport; nothing while a report is under way, so that a report cannot report itself.
  void TraceException(const QString& message);
  // The market of the desktop's active board; the environment's market without a board.
  TRvsMarketType CurrentMarket() const;
  // Follows a change of the current market or of the user's role (after a desktop load and
  // on the desktop's events, never while it loads): the title and the role's permissions are
  // set up again, and the windows and modules hear that the settings changed once a market
  // had been set before. Nothing happens without a role or when neither changed; `reset`
  // forgets both, so that the next call sets everything up.
  void TrackRoleAndMarket(bool reset);
  // Closes the session's child windows, but never under a modal form: with a close flag the
  // open forms are closed first (CloseOpenForms), and while modal ones stay open the windows
  // are closed later (message 2023) instead. With `resetRole` the role and market are set up
  // afresh; a session that is closing then ends with AfterSessionClosed.
  void CloseSessionWindows(bool closeModal, bool closeOthers, bool resetRole);
  // A board is shown for any market while its market is mktAnything, otherwise while the
  // session has its market.
  void BoardVisible(TRvsMarketType market, bool& visible) const;
  // Edition values of "%" parameter macros nothing else resolved; true when `param` was
  // resolved. The base resolves none.
  virtual bool ResolveCustomMacro(TRvsParam* param) {
    (void)param;
    return false;
  }
  // A table window's lookup filter is about to compile the parameters that restrict the rows
  // it offers for `column`; an edition may add to `params`. The base adds none.
  virtual void PrepareLookupFilter(TRvsColumn* column, TRvsParams* params) {
    (void)column;
    (void)params;
  }

  // IActionsModuleHost
  void ActionsUpdate(TBasicAction* action, const TActionEnabledFunc& enabledFunc,
                     bool& handled) override;
  bool IsAdministrator() override { return false; }
  void RvsExecuteActionUpdate(TBasicAction* sender) override;
  bool ActionAccessible(TRvsContextAction* action) override;
  // The active child window of the desktop when it is a table window; null otherwise.
  IRvsBrowser* GetActiveBrowser() override;
  ISignalManager* GetSignalManager() override;
  // ISystemInfo: the trading system's date and time; 0 without a session facade.
  TDateTime SystemDateTime() override;
  IShaderManager* GetShaderManager() override;
  IBroadcastManager* GetBroadcastManager() override;
  TRvsStore* GetMainStore() override { return fStore.get(); }
  void UpdateStatusText(const QString& text) override;
  void SignalManagerBeginUpdate() override;
  void NotifySettingsChanged() override;
  // The signal of a module's table window: `settings` becomes visible exactly when the user
  // may use the action; an invisible or disabled signal leaves the signals menu, any other
  // is put at `position` (with `separator`, reset when seen). A signal new to the menu, when
  // `allowResignal`, hears every row of the action's table again (urInsert, umCache) that
  // `rowFilter` (when given) accepts.
  void SetupSignal(TRvsBrowseAction* action, TSignalItemSettings* settings,
                   const std::function<bool(TRvsRecord* row)>& rowFilter,
                   const TRowUpdateEvent& handler, bool allowResignal, int position,
                   TSignalSeparator separator);

  // The setup dialog of the preferences command: shows it modally with the user-profile
  // options on or off, after telling `created` the dialog; whether it closed with OK. Empty
  // (the default): there is no setup dialog and the command is disabled.
  using TSetupDialogClass =
      std::function<bool(bool showUserOptions, const std::function<void(TdlgBaseSetup*)>& created)>;
  void SetSetupDialogClass(TSetupDialogClass value) { fSetupDialogClass = std::move(value); }
  bool SetupClassAssigned() const { return bool(fSetupDialogClass); }
  // Opens the setup dialog with the user options while a session is open (online or
  // offline); on OK the settings are stored and applied (SettingsChanged).
  void PreferencesExecute();
  // The setup dialog changed the settings: the configuration and (with a user) the profile
  // are stored, the desktop's colour shown and every observer told.
  virtual void SettingsChanged();
  // Whether an administrator may trade as well (the edition answers).
  bool AdministratorMightTrade() { return AdminMightTrade(); }
  // Actions that stay usable without a connection.
  std::vector<TBasicAction*>& OfflineActions() { return fOfflineActions; }

  // IMDIManagerHost
  TRvsContextAction* FindContextAction(const QString& code) override;
  bool ActionAccessible(TRvsContextAction* action, TRvsMarketType market) override;
  int PageImagesCount() override;
  int IndexToIcon(int index) override;
  int IconToIndex(int icon) override;
  IMDISheetBar* SheetBar() override { return fUi.SheetBar(); }
  int GetSheetButtonsStart() override { return fUi.SheetButtonsStart(); }
  QObject* HostWindow() override { return fUi.DialogParent(); }
  void SetBusy(bool busy) override { fUi.SetDesktopBusy(busy); }
  IProgressIndicator* Progress() override { return ProgressIndicator(); }

  // The status bar's indicator (made first in FormCreate) and its progress interface; the
  // shader of changed records. Null before initialize().
  TMainStatusIndicator* StatusIndicator() const { return fStatusIndicator.get(); }
  IProgressIndicator* ProgressIndicator() const;
  TShaderManager* ShaderManager() const { return fShaderManager.get(); }
  // Answers the status indicator when it has no text to show: the trading engine's
  // connection state, with `active` set while the client is between disconnected and
  // connected.
  virtual void GetDataSourceState(bool& active, int& state, QString& text);

  // IMDIObserver
  void MDIEvent(const TMDIEvent& event) override;

 protected:
  // Before the owned objects exist.
  virtual void Loaded() {}
  // Creates the owned objects in their order and sends irFormCreate; overrides call it first.
  virtual void FormCreate();
  // The session's opening proper (the start-up desktop, the start-up table); an EAbort
  // raised here is silent, any other exception is shown; either disconnects.
  virtual void DoSessionOpened() {}
  // The images of the common image module and the window's own sheet icons.
  virtual int StandardSheetImages() const { return 0; }
  virtual int OwnSheetImages() const { return 0; }
  // Messages posted to the window (a failure of a broadcast's listener); the main window's
  // own messages are the job monitor's.
  virtual void WndProc(TMessage& message);

  // ---- hooks of the session's life, in the order the session meets them
  // The connect job succeeded: the start-up tables are requested.
  virtual void AfterConnect();
  // Both start-up tables are in: the user's checks and the board choice.
  virtual void SelectBoardsAfterConnect();
  virtual bool CheckUserType();
  // Disconnects, shows the refusal and posts a new logon.
  virtual void RejectLogon(const QString& caption, const QString& text);
  virtual void LoadReferenceTables(bool& select);
  virtual void SelectBoards(const QStringList& boards);
  virtual void BoardsSelected() {}
  virtual void MarkBoardTurnover() {}
  virtual void LoadFirmUsers();
  // The session's interface is known: the role's interface customisation applies, and when
  // it did, UICustomized follows.
  virtual void UpdateOrderMethods(TJxtClient* client);
  virtual void UICustomized() {}
  virtual void RegisterValueSets() {}
  virtual void RegisterFirmMaster();
  // The start-up tables are in and the session is open (before the window shows it): the
  // profile's options are applied (SetupOptions).
  virtual void TablesLoaded();
  // The finished parameter block just before the facade connects; the edition may add lines
  // (and per-client overrides).
  virtual void PrepareConnectParams(QStringList& params) { (void)params; }
  // Every tick of the update timer (500 ms): tells the listeners whether the session is
  // online (the facade connects the clearing engine from it).
  virtual void TarvoSessionTimer(int counter);
  virtual void TarvoSessionOnline(bool online, bool failed);
  virtual void StoreCreated(TRvsStore* store);
  virtual void StoreDestroyed();
  virtual void SessionUIDChanged();
  // The session's role and tables are known (before the value sets and the start-up desktop):
  // the tables' observers and the actions the session's interface has; sends
  // irInitializeDataHandlers.
  virtual void InitializeDataHandlers();
  // A securities row decoded from the server: new, or an update being posted (its values
  // before the change still readable). An update flashes the security for the profile's
  // highlight time, and the growth of its "VALTODAY" goes to its board's.
  virtual void SecuritiesChanged(TRvsRecord* record, bool update);
  // An index row decoded from the server: an update flashes it.
  virtual void IndexesChanged(TRvsRecord* record, bool update);
  // Before the tables' observers start: tells the modules (irPrepareDrawing), which look up
  // what their windows' drawing needs.
  virtual void PrepareDrawing();
  virtual void GrantActionPermissions(const QString& role, TRvsMarketTypes markets,
                                      uint32_t orderMethods);
  virtual bool AdminMightTrade() { return false; }
  virtual void FirmFilterChanged() {}
  virtual void ClearSessionData();
  virtual void ClearEditionData() {}
  virtual void CloseSessionDialogs() {}
  virtual void AfterSessionClosed();
  // Adds the name of every role of the access manager.
  virtual void EnumUserRoles(QStringList& list);
  // The role tried first when a default layout file is chosen; none in the base.
  virtual QString PreferredLayoutRole() { return QString(); }
  // Whether an exchange message is a notice of the trading system itself: 0 when not, else
  // the edition's kind of notice.
  virtual int IsSystemNotice(TRvsRecord* record) {
    (void)record;
    return 0;
  }
  // When forced or a role is known: the permissions of the role (session markets and order
  // methods).
  virtual void ApplyRolePermissions(bool force);
  virtual void SetupSignals();
  virtual void LoadSignalTables();
  virtual void SetupOptions();
  // Loads every table waiting in PendingTables and empties the list.
  virtual void LoadQueuedTables();
  virtual void UpdateBankAccFilter() {}
  // The window's place as the global settings keep it (Settings().Bounds); an edition that
  // places its window reads it here.
  virtual void BoundsLoaded(const QString& bounds) { (void)bounds; }
  virtual void EditionCreated() {}
  // The window's action catalogue, made once by FormCreate and bound to its handlers: the
  // base's; an edition returns its own in its place.
  virtual std::unique_ptr<TBaseMainFormActions> CreateActionCatalogue();
  // An edition's catalogue in place of the base's (from EditionCreated on); the old one is
  // freed, so nothing may keep its actions.
  void ReplaceActionCatalogue(std::unique_ptr<TBaseMainFormActions> catalogue);

  IMainWindowUi& Ui() const { return fUi; }
  // The table commands' services confirm through the window port.
  friend class TMainFormWindowServices;
  // Sends a broadcast to every listener of the bus (nothing before the bus exists).
  void Broadcast(TBroadcast& broadcast);
  void SetInitState(TInitializationState state);

 private:
  void HandleMessage(TMessage& message) override;
  void HandleClientState(TTarvoClientState state, TTarvoJob* job);
  void HandleJobDone(TTarvoJob* job);
  void StartupTableLoaded(TTarvoJob* job);
  void CreateJobMonitor();
  void StartAutoLogon();
  // The trading engine went away with the session open: the user decides whether its
  // windows stay for offline work or the session closes.
  void AskKeepSessionWindows(TTarvoJob* job);
  // The classic or the new table menu, by the role and the profile's "SimpleTablesMenu".
  void ApplyTableMenus();
  void LeaveOfflineMode();
  // Closes the window when a quit is pending, no connect job runs and the facade is
  // disconnected.
  // "TRDACC" and "RISK_TRDACC" get their clearing bank account and first-level flag
  // computed, looking bank accounts up in "BANKACC".
  void BindAccountCalculators();
  // "Errors" of the transaction log, "Up" and "Down" of the securities and "Confirm" of the
  // trading time, in their fixed colours.
  void SetupColorEntries();
  void CloseIfQuitDone();
  void CloseNow();
  void ReportFailure(const std::exception_ptr& error);
  void ReportSessionOpenFailure(const std::exception_ptr& error);
  QStringList SessionBoards() const;

  IMainWindowUi& fUi;
  TMainEditionConfig fEdition;
  TConnectEnvironment fEnvironment;
  QString fLibraryFolder;
  TMainWindowSettings fSettings;
  const TKQConnection* fConnection = nullptr;
  bool fInitialized = false;
  bool fAlreadyVisible = false;
  TConnectLogon fLogon;
  TQuitSequence fQuit;
  TSessionOpenGate fSessionGate;
  bool fSessionOpen = false;
  bool fSessionGood = false;
  bool fSessionClosing = false;
  bool fOfflineMode = false;
  bool fWantOffline = false;
  TInitializationState fInitState = isNone;
  unsigned fLoadedTables = 0;
  // A connect was started and its job has not finished: the facade may still report
  // mcsDisconnected while the job waits for the worker.
  bool fConnectPending = false;
  bool fClosed = false;
  QString fOverrideRole;
  QString fSupportedRoles;
  bool fRolesCut = false;
  QStringList fSelectedBoards;
  QStringList fUnavailableBoards;
  QStringList fPendingTables;
  // The market and role the title and the permissions were last set up for.
  TRvsMarketType fLastMarket = mktAnything;
  QString fLastRole;
  uint32_t fTradesChartMask = 0;
  static constexpr int kUpdateIntervalMs = 500;
  QTimer fUpdateTimer;
  int fTimerCounter = 0;
  // The market the open transaction dialogs were last enabled for.
  TRvsMarketType fDialogMarket = mktAnything;
  std::function<std::unique_ptr<TPluginManager>(TComponent*)> fPluginManagerFactory;
  std::vector<IBroadcastListener*> fModules;
  std::vector<TActionList*> fActionLists;
  std::vector<TBasicAction*> fOfflineActions;
  std::unique_ptr<TSheetImageMap> fSheetImages;
  std::unique_ptr<TPluginManager> fPluginManager;
  std::unique_ptr<TBroardcastManager> fBroadcastManager;
  std::unique_ptr<TMDIManager> fMDIManager;
  std::unique_ptr<TRvsParams> fGlobalParams;
  std::unique_ptr<TRvsStore> fStore;
  std::unique_ptr<TValueSets> fValueSets;
  // Counted: a table holds each while it is enabled over it.
  InterfacePtr<TRvsAccept> fBoardsFilter;
  InterfacePtr<TRvsAccept> fMarketFilter;
  InterfacePtr<TRvsAccept> fFinderGlobalFilter;
  InterfacePtr<TRvsAccept> fSearchGlobalFilter;
  std::unique_ptr<TMainFirmFilter> fFirmFilter;
  // Makes the firm filter (FormCreate); asks for the session's firms for its combo
  // (TablesLoaded).
  void CreateFirmFilter();
  void LoadFilterFirms();
  void FilterFirmsLoaded(TTarvoJob* job);
  std::unique_ptr<TRelationsManager> fRelationsManager;
  TMasterPeer* fFirmMaster = nullptr;
  // Owned by the window as a component.
  TToolbarManager* fToolbarManager = nullptr;
  std::unique_ptr<TUlsoManager> fUlso;
  // The process's exchange-function library (registered once; its store follows the window).
  InterfacePtr<TJxtLibrary> fLibrary;
  std::unique_ptr<TBaseMainFormActions> fActionCatalogue;
  TSetupDialogClass fSetupDialogClass;
  TKeyMapManager* fKeyMapManager = nullptr;
  // The completions of execute contexts whose transactions are still running, by the
  // user reference their jobs carry.
  void ContextJobDone(TTarvoJob* job);
  std::map<int64_t, TExecuteDoneEvent> fContextCompletions;
  // A report of TraceException is under way.
  bool fInException = false;
  int64_t fNextContextRef = 0;
  TActionRights fRights;
  // Goes before the facade and the desktop manager it reaches.
  std::unique_ptr<TMainJobMonitor> fJobs;
  // The trading engine's client shows its progress through it; it outlives the facade.
  std::unique_ptr<TMainStatusIndicator> fStatusIndicator;
  std::unique_ptr<TShaderManager> fShaderManager;
  // Hears the decoded rows of the market's securities and index tables for the window; it
  // may outlive the window inside a table message, so the window cuts it off as it goes.
  class TMarketRowsObserver;
  std::shared_ptr<TMarketRowsObserver> fMarketRowsObserver;

  // ---- The profile, desktop and action-list hooks (zoBaseMainFormProfile.cpp)
 public:
  // The desktop file over the desktop manager, its hooks bound to the window's: the security
  // marks, the positions of open dialogs, the toolbar reset and the default desktop. Made on
  // first use, after initialize().
  class TDesktopFile& DesktopFile();
  // The security check marks kept with the profile and the desktops; null while none is
  // loaded (a desktop load makes the list).
  class TSecurityPropertyList* SecurityConfig() const {
    return fSecurityConfig.get();
  }
  // The toolbars of the window layer registered with the toolbar manager in their order
  // (MainToolbarRegistrations); `named` finds a toolbar by its component name (null: that
  // toolbar is not registered). The window layer calls it once its toolbars exist; an
  // edition registers its own bars first and then calls this.
  virtual void
  RegisterToolbars(const std::function<const class IToolbar*(const QString& name)>& named);
  // Whether the tool-bar menu's entry of the bar named `toolbar` shows when the menu opens;
  // `barEnabled` tells whether that bar is enabled, `sheetsShown` whether the sheet bar is
  // shown. The chart and Qmv entries never show, the firm filter's while its bar is enabled
  // and the firms are a master of the window links, the security finder's with
  // ibSecFinderToolbar; an edition adds the rules of its own bars.
  virtual bool ToolbarToggleVisible(const QString& toolbar, bool barEnabled,
                                    bool sheetsShown) const;
  // Before a desktop is loaded: the toolbars back to their defaults, the colour schemes back
  // to their described colours and unmodified, the window's fill and the desktop's background
  // white smoke.
  virtual void ResetAppearance();
  // Empties the document element of the global settings.
  virtual void ClearGlobalSettings(TXmlNode documentElement);
  // The profile document was loaded: the snapping options, the security marks, the
  // listeners' profile values, then the start-up desktop.
  virtual void LoadProfileSettings(const TXmlNode& profile, const struct TStartupDesktop& startup);
  // Before the profile document is written: the session's desktop into `layouts` (not when
  // going offline; null: none), then the profile emptied and rewritten (snapping options and
  // the listeners' values); the value sets into `dataSets` unless it is null (a read-only
  // data-sets file). The cached security marks are dropped.
  virtual void SaveProfileSettings(TXmlNode profile, class TTarvoLayouts* layouts,
                                   TXmlNode* dataSets);
  // Closes every window and loads a desktop element; without one or without its "Desktop"
  // child, the default desktop. Errors pass to the caller.
  virtual void LoadDesktop(const TXmlNode& node);
  // Replaces every child of `node` with the desktop (colour, bars, sheets and windows, the
  // positions of open dialogs, the security marks).
  virtual void SaveDesktop(TXmlNode node);
  // The colour schemes of the catalogue, registered for the desktops by RegisterSchemes.
  // Made on first use, after initialize().
  class TMainColorSchemes& ColorSchemes();
  // Registers "Browse" (BrowseScheme) and "Entry" (EntryScheme); an edition adds its own.
  virtual void RegisterSchemes(class TMainColorSchemes& schemes);
  // The marks of a profile or desktop element ("Securities"); the list is made when missing.
  void LoadSecurityMarks(const TXmlNode& node);
  // The marks into `node`, brought up to date from the main store's "SECURITIES" first;
  // nothing while no list is loaded.
  void SaveSecurityMarks(TXmlNode node);
  // "Make Actions List": "Actions.xml" of every context action of the window's action lists
  // in `folder` (empty: the application folder), the user told the outcome. False when the
  // file could not be written.
  bool MakeActionsListExecute(const QString& folder = QString());
  // With the global option AutoLogon, the logon runs once the message loop is idle.
  void ShowAutoLogonDialog();
  // "Load Desktop..." (and with `saveMode` "Save Desktop..."): the desktop name dialog of the
  // window port.
  void DesktopLoadExecute(bool saveMode);
  // After logon, once the session's tables are in: the profile document, the desktop store
  // and the data sets of the settings manager's user, when that user is the session's, go
  // through LoadProfileSettings (the start-up desktop with them). A desktop or profile that
  // cannot be loaded is reported and the session goes on.
  void LoadProfile();
  // As the session's data go: SaveProfileSettings into the documents LoadProfile read, each
  // written at once. Nothing without a LoadProfile of this session, so that a desktop never
  // loaded is never saved over the stored one.
  void SaveProfile();
  // The desktops offered on a first start ("Layouts" beside the executable).
  void SetDefaultLayoutsFolder(const QString& folder) { fDefaultLayoutsFolder = folder; }
  // The file of the command line's "layout" switch: the desktop after logon (empty: none).
  void SetLayoutSwitch(const QString& path) { fLayoutSwitch = path; }
  const QString& LayoutSwitch() const { return fLayoutSwitch; }
  // The folder of the recorded session an offline logon runs over (empty when online).
  const QString& OfflinePath() const { return fOfflinePath; }

 protected:
  // The desktop when none can be loaded: the desktop manager's empty desktop.
  virtual void LoadDefaultDesktop();

 private:
  // Shared owners so that the window's other units need not see the classes.
  std::shared_ptr<class TDesktopFile> fDesktopFile;
  std::shared_ptr<class TSecurityPropertyList> fSecurityConfig;
  // The marks of securities rows received after the marks were applied.
  std::shared_ptr<class TSecurityMarksFeed> fSecurityMarksFeed;
  QString fDefaultLayoutsFolder;
  QString fLayoutSwitch;
  QString fOfflinePath;
  // The user whose profile LoadProfile loaded this session; empty: none.
  QString fProfileUser;
  std::shared_ptr<class TMainColorSchemes> fColorSchemes;

 public:
  // The signals menu's manager and the schedule of reminders, from FormCreate on.
  TSignalManager* SignalManager() const { return fSignalManager.get(); }
  TScheduleManager* ScheduleManager() const { return fScheduleManager.get(); }
  // A schedule row came due: an urgent one ("Y" in "Urgent") opens at once, any other is
  // highlighted and raises the schedule's signal, shown with the next tick's batch.
  virtual void ScheduleEventFired(TRvsRecord* event);
  // Ends the batch of signal changes opened since the last tick.
  void FlushSignalUpdates();

 private:
  friend class TMainSignalHost;
  void CreateSignalManagers();
  // The schedule's own signal, first with a separator after it, bound to the catalogue's
  // action (again when the catalogue is replaced).
  void AppendScheduleSignal();
  // Each session-timer tick: the schedule's clock follows the server, the batch of signal
  // changes is shown and the signals button blinks.
  void SignalsTimerTick();
  std::shared_ptr<class TMainSignalHost> fSignalHost;
  std::shared_ptr<TSignalManager> fSignalManager;
  std::shared_ptr<TScheduleManager> fScheduleManager;
  bool fSignalManagerChanged = false;
};
