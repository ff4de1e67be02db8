#pragma once
// The main window's job monitor: what the window does when a job of the trading or the
// clearing engine finishes or an engine's connection state changes (a failure while the
// session starts ends it, job errors go to a task dialog, refresh errors at most once a
// minute, a lost clearing connection raises a signal), and the main window's own posted
// messages 2018 to 2023. Each message carries what it needs and frees it when it is dropped
// (the monitor went first); a table that reached its limit travels by name and is looked
// up again when the message is handled, since the session's model may have been replaced.
// GUI thread only.

#include "Base/zoPostMessage.h"
#include "Core/MainForm/zoBaseMainFormPolicy.h"

#include <QString>

#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <memory>

class IMainWindowUi;
class TJxtClient;
class TMDIManager;
class TRvsStore;
class TTarvoJob;
class TTarvoMessage;
class TUlsoManager;

// Messages posted to the main window.
enum TMainWindowMessage : uint32_t {
  MM_ShowException = 2018,
  MM_ClearingState = 2019,
  MM_RemindUpdate = 2020,
  MM_TableLimit = 2021,
  MM_Relogon = 2022,
  MM_SessionClosed = 2023,
};

// The word parameter of MM_TableLimit.
enum TTableLimitKind : uint8_t {
  tlkLowMemory = 0,
  tlkOverflow = 1,
  // Only the child windows are marked for refresh.
  tlkRefreshOnly = 2,
};

// What the monitor needs of the main window; a hook left empty does nothing (a question
// answers false).
struct TMainJobHooks {
  // The session has been opened (the window works with it).
  std::function<bool()> SessionOpen;
  // The window works offline with the cached session.
  std::function<bool()> Offline;
  std::function<bool()> QuitPending;
  // Result -101: the window closes once the session is down.
  std::function<void()> RequestQuit;
  std::function<void()> Disconnect;
  // A successful connect that needs no new logon.
  std::function<void()> AfterConnect;
  // The boards were selected: one of the two reports that the session is ready.
  std::function<void()> SessionOpened;
  // The change-password dialog; true when the user confirmed a new password.
  std::function<bool()> ChangePassword;
  // Closes the window when its quit is done.
  std::function<void()> CloseWindow;
  // Starts the connect action again.
  std::function<void()> Relogon;
  // The session's closing is under way; AfterSessionClosed then ends it.
  std::function<bool()> SessionClosing;
  std::function<void()> AfterSessionClosed;
};

// The texts of a failed table request, each followed by an empty line and the server's
// text (when it has one): "Error loading table "<table>" for "<security>" security" with
// the request's table and its "SECCODE" parameter, and "Probably, security has expired.".
QString LoadTableErrorText(const TTarvoJob& job);
QString SecurityNotFoundText(const TTarvoJob& job);

// The signal a lost clearing connection raises.
enum TClearingSignal : uint8_t { csNone, csSecondaryUnavail, csSecondaryFailure };

class TMainJobMonitor : private IPostMessageListener {
 public:
  // `ulso` and `ui` must outlive the monitor; `mdi` may be null. `clock` is the steady
  // clock of the refresh-error limit and the clearing signal's window.
  TMainJobMonitor(TUlsoManager& ulso, IMainWindowUi& ui, TMDIManager* mdi,
                  const ISteadyClock& clock, TMainJobHooks hooks);
  // Unbinds the clearing client; messages still queued are dropped and freed.
  ~TMainJobMonitor() override;
  TMainJobMonitor(const TMainJobMonitor&) = delete;
  TMainJobMonitor& operator=(const TMainJobMonitor&) = delete;

  // The trading client's events (the main window forwards them; the clearing client's
  // events and both models' table limits the monitor binds itself).
  void JobStateChanged(TJxtClient* sender, TTarvoJob* job);
  void TradeClientStateChanged(TTarvoClientState newState, TTarvoJob* job);
  void ClearingJobDone(TJxtClient* sender, TTarvoJob* job);
  void ClearingClientStateChanged(TTarvoClientState newState, TTarvoJob* job);
  // A table stopped growing (low memory) or overflowed: posts MM_TableLimit.
  void TableOverflow(TTarvoMessage* message);

  // Posters of the main-window messages, from any place on the GUI thread.
  void PostShowException(std::exception_ptr error);
  void PostRemindUpdate();
  void PostReconnect();
  // `clearingJob` null: the clearing connection's reason is shown in a dialog.
  void PostClearingState(std::unique_ptr<TTarvoJob> clearingJob);
  void PostTableLimit(TTableLimitKind kind, const TTarvoMessage* table);
  void PostSessionClosed(bool resetRole, const TUlsoManager* facade);

  // The dialog of a failed job.
  void ShowJobError(TTarvoJob* job);
  // The trading engine went away while a session was open (`job` the failed one, or null):
  // the user is asked whether the windows opened so far stay for work without the server.
  // `answered` gets true for keeping them; it runs once the dialogs before this one have
  // been answered, never after the monitor has gone.
  void AskKeepWindows(TTarvoJob* job, std::function<void(bool keep)> answered);
  // Offline work cannot use `folder`: a warning, the logon again, and the current operation
  // is abandoned with a silent abort.
  [[noreturn]] void InvalidSnapshotFolder(const QString& folder);

  // Child windows must refresh (a lookup table changed, a table reached its limit).
  bool ChildrenUpdate() const { return fChildrenUpdate; }
  void SetChildrenUpdate(bool value) { fChildrenUpdate = value; }
  // While set no job error is shown.
  void SetAbnormalTermination(bool value) { fAbnormalTermination = value; }
  // The logon starts again (message 2022) when the next disconnect job has finished.
  bool RelogonPending() const { return fRelogonPending; }
  void SetRelogonPending(bool value) { fRelogonPending = value; }
  // The clearing-system notice was shown in this session.
  bool NoSecondaryFired() const { return fNoSecondaryFired; }
  TClearingSignal ClearingSignal() const { return fClearingSignal; }
  const TJobMonitorPolicy& Policy() const { return fPolicy; }
  // A new logon: the refresh-error limit starts afresh.
  void ResetForConnect() { fPolicy.ResetRefreshErrors(); }

 private:
  void HandleMessage(TMessage& message) override;
  void HandleClearingState(TTarvoJob* job);
  void HandleTableLimit(const TMessage& message);
  void HandleSessionClosed(const TMessage& message);
  void JobSucceeded(TTarvoJob* job);
  void JobFailed(TJxtClient* sender, TTarvoJob* job);
  void CheckPasswordExpiry(TTarvoJob* job);
  // A failed table load for a security the trading engine's model does not hold.
  bool SecurityNotFound(TTarvoJob* job) const;
  void BindClient(TJxtClient* client, std::function<void(TJxtClient*, TRvsStore*)>& previous);
  bool Ask(const std::function<bool()>& hook) const { return hook && hook(); }
  static void Call(const std::function<void()>& hook) {
    if (hook)
      hook();
  }
  // Shows a dialog now, or after the one on the screen has closed: a dialog's nested event
  // loop may deliver further jobs, whose dialogs then wait their turn.
  void ShowDialog(std::function<void()> show);

  TUlsoManager& fUlso;
  IMainWindowUi& fUi;
  TMDIManager* fMDI;
  TMainJobHooks fHooks;
  TJobMonitorPolicy fPolicy;
  TClearingSignalWindow fClearingWindow;
  TClearingSignal fClearingSignal = csNone;
  bool fChildrenUpdate = false;
  bool fAbnormalTermination = false;
  bool fRelogonPending = false;
  bool fNoSecondaryFired = false;
  bool fShowingDialog = false;
  // The clients' own model-created handlers (the window's), called before the monitor binds
  // the new model's table limits and given back when the monitor goes.
  std::function<void(TJxtClient*, TRvsStore*)> fPrincipalStoreCreate;
  std::function<void(TJxtClient*, TRvsStore*)> fClearingStoreCreate;
  std::deque<std::function<void()>> fWaitingDialogs;
  // Cleared when the monitor goes, for code that runs on after a nested event loop.
  std::shared_ptr<bool> fAlive = std::make_shared<bool>(true);
};
