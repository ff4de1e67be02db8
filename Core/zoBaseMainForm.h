#pragma once
// The main window's core without widgets: it owns the session store, the session facade,
// the desktop manager (whose host it is) and the broadcast bus, connects and disconnects,
// opens the session once it is ready and runs the quit sequence. Everything the user sees
// goes through the window port, IMainWindowUi; the window layer implements it over a
// QMainWindow, the tests with a scripted double. GUI thread only.
//
// Construction has two steps so that an edition's overrides run: the constructor only
// stores the edition's configuration, initialize() creates the owned objects (Loaded, then
// FormCreate).

#include "Core/zoBaseMainFormParams.h"
#include "Core/zoBaseMainFormPolicy.h"
#include "Core/zoMDI.h"

#include <QObject>
#include <QString>

#include <memory>

class TBroardcastManager;
class TJxtClient;
class TMainJobMonitor;
class TRvsStore;
class TTarvoJob;
class TUlsoManager;

// What the main window shows and asks.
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
  // The clearing engine's connection result for the status bar's clearing indicator.
  virtual void ShowClearingState(const TTarvoJob& /*job*/) {}
  // The signal of a lost clearing connection was raised ("SecondaryUnavail",
  // "SecondaryFailure"), or removed (empty).
  virtual void ShowClearingSignal(const QString& /*signal*/) {}
  // The trading client's reminder of an available update (not forced).
  virtual void RemindUpdate() {}
  // Starts the connect action again (automatic logon, a rejected logon).
  virtual void Relogon() {}
};

class TfmBaseMain : public QObject, public IMDIManagerHost {
 public:
  // `ui` must outlive the core. `libraryFolder`: where the client library lies (empty:
  // beside the executable).
  TfmBaseMain(IMainWindowUi& ui, TMainEditionConfig edition, TConnectEnvironment environment,
              QString libraryFolder = QString(), QObject* parent = nullptr);
  // Desktop first, then the bus (its last message), then the facade (which disconnects every
  // session) and the store.
  ~TfmBaseMain() override;
  TfmBaseMain(const TfmBaseMain&) = delete;
  TfmBaseMain& operator=(const TfmBaseMain&) = delete;

  // Creates the owned objects; once only (EAssertionFailed otherwise).
  void initialize();
  bool Initialized() const { return fInitialized; }

  const TMainEditionConfig& Edition() const { return fEdition; }
  const TConnectEnvironment& Environment() const { return fEnvironment; }
  TRvsStore* Store() const { return fStore.get(); }
  TUlsoManager* Ulso() const { return fUlso.get(); }
  TMDIManager* MDIManager() const { return fMDIManager.get(); }
  TBroardcastManager* BroadcastManager() const { return fBroadcastManager.get(); }
  // Reacts to the engines' jobs and states and handles the main window's messages.
  TMainJobMonitor* Jobs() const { return fJobs.get(); }
  // The trading engine's state; mcsDisconnected before initialize().
  TTarvoClientState ConnectionState() const;

  // Asks for the logon through the port and connects the trading engine with `profile`.
  // False when the user cancelled, the block was refused (the port was told why) or the
  // facade refused. The password is wiped from the kept answers either way.
  bool Connect(const TKQConnection& profile);
  // Every session, pending jobs dropped.
  void Disconnect();
  // Closes at once while disconnected with no connect under way; otherwise disconnects and
  // closes once the connect job has finished and the facade is disconnected.
  void Quit();
  bool QuitPending() const { return fQuit.Pending(); }
  // The last logon answers (without the password).
  const TConnectLogon& LastLogon() const { return fLogon; }
  // The session was opened since the last connect.
  bool SessionIsOpen() const { return fSessionOpen; }

  // One of the two reports that the session is ready (boards chosen, user type known); the
  // second opens it, in either order.
  void SessionOpened();

  // IMDIManagerHost
  TRvsContextAction* FindContextAction(const QString& code) override;
  bool ActionAccessible(TRvsContextAction* action, TRvsMarketType market) override;
  int PageImagesCount() override;
  int IndexToIcon(int index) override;
  int IconToIndex(int icon) override;

 protected:
  // Before the owned objects exist.
  virtual void Loaded() {}
  // Creates the store, the facade, the desktop manager and the bus; overrides call it first.
  virtual void FormCreate();
  // The session's opening proper; an EAbort raised here is silent, any other exception is
  // shown and leaves the session closed.
  virtual void DoSessionOpened() {}
  // The trading engine has connected; the base chooses the boards (the session's first
  // report of readiness).
  virtual void SelectBoardsAfterConnect() { SessionOpened(); }
  // The images of the common image module and the window's own sheet icons.
  virtual int StandardSheetImages() const { return 0; }
  virtual int OwnSheetImages() const { return 0; }

  IMainWindowUi& Ui() const { return fUi; }

 private:
  void HandleClientState(TTarvoClientState state, TTarvoJob* job);
  void HandleJobDone(TTarvoJob* job);
  // Closes the window when a quit is pending, no connect job runs and the facade is
  // disconnected.
  void CloseIfQuitDone();
  void ReportFailure(const std::exception_ptr& error);

  IMainWindowUi& fUi;
  TMainEditionConfig fEdition;
  TConnectEnvironment fEnvironment;
  QString fLibraryFolder;
  bool fInitialized = false;
  TConnectLogon fLogon;
  TQuitSequence fQuit;
  TSessionOpenGate fSessionGate;
  bool fSessionOpen = false;
  // A connect was started and its job has not finished: the facade may still report
  // mcsDisconnected while the job waits for the worker.
  bool fConnectPending = false;
  bool fClosed = false;
  std::unique_ptr<TSheetImageMap> fSheetImages;
  std::unique_ptr<TRvsStore> fStore;
  std::unique_ptr<TUlsoManager> fUlso;
  std::unique_ptr<TBroardcastManager> fBroadcastManager;
  std::unique_ptr<TMDIManager> fMDIManager;
  std::unique_ptr<TMainJobMonitor> fJobs;
};
