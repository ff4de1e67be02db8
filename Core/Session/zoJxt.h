#pragma once
// The session client: one connection to one engine of the trading system (the trading engine
// "KQ", system index 0, or the clearing engine "RE", system index 1, or a gateway). It owns
// the connection's worker thread, job queue, session clock and statistics, two 100 ms timers
// and, after a connect, the connection's interface model. Everything it does runs on the GUI
// thread, driven by the numbered messages the worker and the client itself post:
//
//   275   timer tick                  WParam timer 1 or 2
//   2024  job finished                LParam the job (the client takes it over)
//   2025  state changed               WParam the new state, LParam the job (not handed over)
//   2026  the user's type is known
//   2027  release an interface       WParam 1, LParam the object (the client frees it)
//   2028  setting the computer's clock failed   WParam the system's error code
//   2029  connected: pending jobs go to the worker
//   2030  about to be disconnected   LParam the job (not handed over)
//   2031  job returned unexecuted    LParam the job (the client takes it over)
//   2032  session identifier changed
//
// The executor of the client's group of sessions (its opened tables and refresh jobs) and
// the table cache are partners reached through the interfaces below.

#include "Base/zoPostMessage.h"
#include "Core/Connection/zoJxtThread.h"
#include "Core/Session/zoJxtClock.h"
#include "Core/Session/zoJxtJobQueue.h"
#include "Core/Session/zoJxtTableCache.h"
#include "Core/Session/zoRefreshPacket.h"
#include "Core/Session/zoTarvoIface.h"
#include "libraries/Rvs/Source/Data/RvsMarkets.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>

class TJxtClient;
class TOpenedTable;
class TOrderBooks;
class TValueSets;
class TRvsParams;
class TRvsRecord;
class TRvsStore;
class TTableList;
class TTradeTimeTable;
class TUsersObserver;

inline constexpr uint32_t kMsgUserTypeGot = 2026;
inline constexpr uint32_t kMsgConnected = 2029;
inline constexpr uint32_t kMsgSessionUID = 2032;

// The client's own codes of failed jobs.
enum TJxtClientError : int32_t {
  jxtClientStoreFailure = -13,
  jxtClientUnsupportedMarket = -21,
  jxtClientConnectRefused = -100,
};

// What the client needs of the executor of its group of sessions: the opened tables, the
// refresh jobs and the follow-ups of finished jobs. The executor attaches its clients
// (TJxtClient::AttachExecutor) and outlives them. Defaults do nothing.
class IJxtExecutor {
 public:
  virtual ~IJxtExecutor() = default;

  // Every opened table of the group.
  virtual TTableList& OpenedTables() = 0;
  // The connection codes of the group's sessions ("KQ", "RE"), principal first.
  virtual QStringList SessionCodes() const = 0;

  // Timer 1: queues a refresh of the client's active tables when the interval has passed.
  virtual void RefreshIfDue(TJxtClient* /*client*/, double /*interval*/) {}
  // Timer 2: the emergent refresh after a transaction.
  virtual void RefreshOpenedTables(TJxtClient* /*client*/, bool /*regular*/) {}
  // A load or refresh job came back: whether all its data was received (and so whether the
  // buffered packets may be applied now).
  virtual bool HandleRefreshJobDone(TJxtClient* /*client*/, TTarvoJob* job) {
    return job->AllDataGot();
  }
  // After a transaction's completion: true asks for the emergent refresh timer.
  virtual bool RequestEmergentRefresh(TJxtClient* /*client*/, TTarvoExecuteJob* /*job*/,
                                      double /*interval*/) {
    return false;
  }
  // A transaction's reply: the transaction-log row and the executor's own follow-ups.
  virtual void CompleteTransaction(TJxtClient* /*client*/, TTarvoExecuteJob* /*job*/) {}
  virtual void PropagatePasswordChange(TJxtClient* /*client*/, const QString& /*newPassword*/) {}
  // A successful select-boards job of the main system.
  virtual void UpdateBoardsAndMarkets(TJxtClient* /*client*/) {}
  // The opened table of a finished load job, or null.
  virtual TOpenedTable* FindOpenedTable(TTarvoLoadTableJob* job) = 0;
  // A load job failed for good: its opened table goes.
  virtual void CloseOpenedTable(TTarvoLoadTableJob* /*job*/) {}
  // A close job came back (not preserving the position): the opened table goes.
  virtual void RemoveOpenedTable(int64_t /*userRef*/) {}
  // The referenced tables of a loaded table; a failure marks the job failed.
  virtual void CheckReferedTables(TJxtClient* /*client*/, TTarvoLoadTableJob* /*job*/) {}
  // A delayed load whose lookups are in: the table is opened for real.
  virtual void OpenDelayedTable(TJxtClient* /*client*/, TTarvoLoadTableJob* /*job*/) {}
  // A table has been loaded and asks for the executor.
  virtual void TableLoaded(TJxtClient* /*client*/, TTarvoMessage* /*message*/) {}
  // The session's tables after a disconnect: closed, or kept offline.
  virtual void ForgetSessionTables(TJxtClient* /*client*/) {}
  // At the disconnect of the main system: the session store to the cache.
  virtual void SaveSessionStore(TJxtClient* /*client*/) {}
  // After the first connect restored a cached session: the cached tables reopened.
  virtual void RestoreOpenedTables(TJxtClient* /*client*/) {}
  // Loads a table of the client's model (the system-time table for the clock). The job's
  // identifier, or 0.
  virtual int64_t LoadTable(TJxtClient* /*client*/, TTarvoMessage* /*table*/,
                            const TRvsParams* /*params*/, TTableLoadType /*loadType*/) {
    return 0;
  }
  // Executes a transaction of the client's model with `params` (a change of language).
  virtual void Execute(TJxtClient* /*client*/, TTarvoMessage* /*transaction*/,
                       const TRvsParams* /*params*/) {}
};

// What the client needs of the table cache of its connection (descriptor of the cached
// session, snapshot, structure and tables saved at disconnect).
class IJxtTableCache {
 public:
  struct TCachedSession {
    int SessionID = 0;
    QByteArray Snapshot;
    QString Reason;
  };
  virtual ~IJxtTableCache() = default;
  // The cached session the next connect with these parameters may restore; `useCachedData`
  // false asks for none.
  virtual TCachedSession CachedSession(const QStringList& connectParams, bool useCachedData) = 0;
  virtual void SaveSnapshot(const QByteArray& snapshot) = 0;
  // The structure buffer of a connect (length word, then the structure) and its version.
  virtual void SaveStructure(const QByteArray& buffer, int version) = 0;
  // The connection's own tables (systems other than the main one).
  virtual void SaveTables() = 0;
  virtual void DeleteSessionFiles() = 0;
  virtual bool WorksOffline() const = 0;
};

struct TSupportInfo {
  int32_t HelpCtx = 0;
  QString HelpText;
  int32_t HelpIcon = 0;
};

class TJxtClient : private IPostMessageListener {
 public:
  using TStateChangedEvent = std::function<void(TJxtClient*, TTarvoClientState, TTarvoJob*)>;
  using TStoreEvent = std::function<void(TJxtClient*, TRvsStore*)>;
  using TJobEvent = std::function<void(TJxtClient*, TTarvoJob*)>;
  using TNotifyEvent = std::function<void(TJxtClient*)>;

  // `libraryFolder`: where the client library lies (empty: beside the executable).
  TJxtClient(const QString& id, const QString& name, TWordGender nameGender,
             TStatusIndicator* indicator, const QString& libraryFolder = QString());
  // Stops and joins the worker first, so that nothing is delivered to a client being freed;
  // messages still queued for the client are dropped and the jobs they carry freed.
  ~TJxtClient() override;
  TJxtClient(const TJxtClient&) = delete;
  TJxtClient& operator=(const TJxtClient&) = delete;

  // The executor stores itself and the client's index in its session list.
  void AttachExecutor(IJxtExecutor* executor, int systemIndex);
  void SetTableCache(std::unique_ptr<IJxtTableCache> cache) { fTableCache = std::move(cache); }
  IJxtTableCache* TableCache() const { return fTableCache.get(); }
  // The client of the group's master session, for the clearing engine's checks (null: this
  // client is the master).
  void SetMasterClient(TJxtClient* master) { fMasterClient = master; }
  bool IsMaster() const { return fMasterClient == nullptr || fMasterClient == this; }
  // Every client of the group's sessions (for the disconnect of the master).
  void SetSessionClients(std::function<std::vector<TJxtClient*>()> clients) {
    fSessionClients = std::move(clients);
  }

  // Queues a connect job; true when the queue accepted it.
  bool Connect(TJxtSrlDllType dllKind, const QString& profileName, const QStringList& params,
               TRvsStore* store, TRvsStore* mainStore, bool useCachedData);
  void Disconnect(bool clearPendingJobs);
  bool GoOffline();
  // The store's tables are about to be freed: the model bound to them, what was built over
  // them (users observer, own-order books), the buffered refresh packets and the executor's
  // opened tables of this session go first. The next connect builds the model again.
  void ReleaseStore();
  bool ProcessMessages(int timeout);
  // Queues the certificate job; its handler reads both certificates from the job.
  void GetConnectionCerts(const TTarvoJobDoneEvent& onDone);
  // The library's statistics record; results other than 0, -2 and -19 raise EJxtError
  // (source "JXTConnectionStats") when `raiseErrors`.
  int32_t GetConnectionStats(TJxtConnStats& stats, bool raiseErrors);
  void SynchronizeTime(bool reportErrors);
  void RegisterConnectParam(const QString& name, const QString& value, bool allowNulls);
  // The parameter block with the registered overrides (and, for the local library, their
  // "PREFBROADCAST"); a "SYNCSYSTEMCLOCK" line is dropped.
  QStringList PrepareConnectParams(TJxtSrlDllType dllKind, const QStringList& source) const;
  bool IsConnectParamsConfigured() const;

  // The message of the client's model for `message` (itself when it belongs to the model).
  TTarvoMessage* BindMessage(TTarvoMessage* message) const;

  // One new row of the system-time table (the model's system-time event).
  void HandleSysTimeRow(TRvsRecord* row);
  // A table of the client's model has been loaded (from the server or the table cache): the
  // follow-ups of its role.
  void TableLoaded(TTarvoMessage* message) { HandleTableLoaded(message); }
  TStatusIndicator* Indicator() const { return fIndicator; }

  const QString& ID() const { return fID; }
  const QString& Name() const { return fName; }
  TWordGender NameGender() const { return fNameGender; }
  int SystemIndex() const { return fSystemIndex; }
  bool IsMainSystem() const { return fSystemIndex == 0; }
  bool UsesMainStore() const { return fStore != nullptr && fStore == fMainStore; }
  TTarvoClientState State() const { return fState; }
  bool ConnectAttempted() const { return fConnectAttempted; }
  bool ConnectEstablished() const { return fConnectEstablished; }
  int ConnectCount() const { return fConnectCount; }
  bool FatalError() const { return fFatalError; }
  const QString& ErrorMessage() const { return fErrorMessage; }
  const QString& FirmId() const { return fFirmId; }
  const QString& UserId() const { return fUserId; }
  QString UserName() const { return fUserName.isEmpty() ? fUserId : fUserName; }
  QChar KQLanguage() const { return fKQLanguage; }
  const QString& InterfaceID() const { return fInterfaceID; }
  TTarvoChannelStatus ChannelStatus() const { return fChannelStatus; }
  const QString& DllVersion() const { return fDllVersion; }
  // The message set the library reported at the connect (0: none).
  int MessageSet() const { return fMessageSet; }
  // The library kind and the connection profile of the last connect.
  TJxtSrlDllType DllKind() const { return fDllKind; }
  const QString& ProfileName() const { return fProfileName; }
  // The value of one "NAME=VALUE" line of the last connect's parameters (name compared
  // ignoring ASCII case); empty when there is none.
  QString ConnectParamValue(const QString& name) const;
  const QString& SelectedBoards() const { return fSelectedBoards; }
  const QString& SessionUID() const { return fSessionUID; }
  // A changed, non-empty value posts 2032 to the client.
  void SetSessionUID(const QString& value);
  char SystemID() const { return fThread->SystemId(); }
  int SessionID() const { return fThread->SessionId(); }
  IPostMessageListener* Window() { return this; }
  // Raises EJxtError "unknown market type!" (source "GetMarketType") while unknown.
  TRvsMarketTypes MarketType() const;
  // A non-empty set may not add markets to a non-empty one ("Cannot expand MarketType").
  void SetMarketType(TRvsMarketTypes value);
  double RefreshInterval() const { return fRefreshInterval; }
  // At least 0.2 s on the main system and 1 s elsewhere; at most 60 s.
  void SetRefreshInterval(double value);
  TTarvoIface* Market() const { return fMarket.get(); }
  // The user's own orders per price level, while the session builds them (from the user's
  // type known on: a member of "Traders" whose order book has a MYORDERS column); null
  // otherwise.
  TOrderBooks* OwnOrderBooks() const { return fOrderBooks.get(); }
  // The value sets the models check transaction values against (not owned; null: none) and
  // the profile's "UseValueSets"; applied to the current model and every later one.
  void SetValueSets(TValueSets* sets, bool use);
  TRvsStore* Store() const { return fStore; }
  TRvsStore* MainStore() const { return fMainStore; }
  IJxtExecutor* Executor() const { return fExecutor; }
  TJxtThread* Thread() const { return fThread.get(); }
  TJxtJobQueue& JobQueue() { return *fJobQueue; }
  TJxtSystemDateTime& SystemDateTime() { return *fSystemDateTime; }
  TJxtClientStatistics& Statistics() { return *fStatistics; }
  const TRefreshPacketList* RefreshPackets() const { return fRefreshPacketList.get(); }
  TSupportInfo SupportInfo;

  // Applies the buffered refresh packets (on every tenth tick, before other completions, and
  // at a disconnect). An error of a packet propagates.
  void HandleRefreshJob();

  // The running job's stall: more than this many milliseconds.
  static constexpr uint32_t kStallTime = 5000;

  TStateChangedEvent OnStateChanged;
  std::function<void(TJxtClient*, bool&)> OnCanConnect;
  TStoreEvent OnStoreReset;
  TStoreEvent OnStoreCreate;
  TNotifyEvent OnUserTypeKnown;
  TJobEvent OnJobDone;
  TNotifyEvent OnProblems;
  TNotifyEvent OnSessionUIDChange;

 private:
  void HandleMessage(TMessage& message) override;
  void WndProc(TMessage& message);
  void HandleJobDone(std::unique_ptr<TTarvoJob> job);
  void HandleJobReturned(std::unique_ptr<TTarvoJob> job);
  void HandleDisconnecting();
  void CheckSessionsDisconnected();
  void HandleTimer(int timerId);
  void HandleProblems();
  void NotifyJobDone(TTarvoJob* job);
  void CompleteTransaction(TTarvoExecuteJob* job);
  // Saves the session that was established, once: its snapshot and its tables.
  void SaveEstablishedSession(bool saveTables);
  void CompleteDisconnect(bool saveTables);
  void ResetForConnect();

  // Connect completion and state changes.
  void HandleStateChanged(TTarvoClientState newState, TTarvoJob* job);
  void HandleConnectJobDone(TTarvoConnectJob* job);
  void HandleConnected(TTarvoConnectJob* job);
  bool ParseStructure(TTarvoConnectJob* job);
  void StartHeartbeat();
  void SetupUser(TTarvoMessage* usersTable);
  // The user's role is settled: the renderers and store visibility follow it; posts 2026.
  void UserTypeKnown();
  // ENUM_USERTYPE of the store: one row per role of the access manager.
  void FillUserTypes();
  // Every rule of the loaded validation table refreshes its security's rule text.
  void UpdateValidationFlags(TTarvoMessage* rules);
  void ChangeLanguage(QChar language);
  void HandleTableLoaded(TTarvoMessage* message);
  // At the user's type known: the own-order books, filled from the rows there are.
  void AttachOwnOrderBooks();
  void OwnOrdersRowDecoded(TTarvoMessage* message, TRvsRecord* row);
  void RefillOwnOrders();

  // Refreshes and loads.
  void BufferRefreshPacket(TTarvoJob* job);
  void HandleRefreshPacket(const TRefreshPacket& packet);
  void HandleLoadTableJob(TTarvoLoadTableJob* job);
  void ApplyLoadedData(TTarvoLoadTableJob* job);
  void AfterRowsApplied(TTarvoMessage* message);

  // Shows an exception in a task dialog (after the handler returns) and disconnects a
  // connected session.
  void ShowError(const std::exception& error, const QString& where);
  // Dialogs are shown from a message of their own, after the handler that asked for them has
  // returned: a dialog's nested event loop then cannot re-enter a handler half way.
  void DeferDialog(std::function<void()> show);
  void ShowDeferredDialogs();
  void ReportTimeSyncFailed(int errorCode);

  bool fConnectAttempted = false;
  bool fConnectEstablished = false;
  int fConnectCount = 0;
  TTarvoClientState fState = mcsDisconnected;
  bool fFatalError = false;
  QString fErrorMessage;
  QString fFirmId, fUserId, fSessionUID, fUserName;
  QChar fKQLanguage;
  int fMessageSet = 0;
  QString fInterfaceID;
  TTarvoChannelStatus fChannelStatus = mchUnknown;
  TRvsMarketTypes fMarketType = 0;
  QString fProfileName;
  TJxtSrlDllType fDllKind = dllLocal;
  QString fDllVersion;
  QString fExecutionStalled, fReconnectInProgress;
  QStringList fConnectParams;
  std::unique_ptr<TRefreshPacketList> fRefreshPacketList;
  double fRefreshInterval = 1.0;
  int fRefreshTimerCounter = 0;
  QString fSelectedBoards;
  uint32_t fLastOpenTableJob = 0;
  std::unique_ptr<IJxtTableCache> fTableCache;
  QString fID, fName;
  TWordGender fNameGender;
  int fSystemIndex = 0;
  IJxtExecutor* fExecutor = nullptr;
  TJxtClient* fMasterClient = nullptr;
  std::function<std::vector<TJxtClient*>()> fSessionClients;
  std::unique_ptr<TTarvoIface> fMarket;
  std::unique_ptr<TUsersObserver> fUsersObserver;
  // Over the model's orders and order-book tables: goes before the model.
  std::unique_ptr<TOrderBooks> fOrderBooks;
  bool fOwnOrdersChanged = false;
  TValueSets* fValueSets = nullptr;
  bool fUseValueSets = true;
  TRvsStore* fStore = nullptr;
  TRvsStore* fMainStore = nullptr;
  TStatusIndicator* fIndicator;
  std::unique_ptr<TJxtSystemDateTime> fSystemDateTime;
  // The trade-time schedule of the model's store, whose unconfirmed events count down with
  // each system time (made when first needed, again when the table is another).
  std::unique_ptr<TTradeTimeTable> fTradeTime;
  std::unique_ptr<TJxtClientStatistics> fStatistics;
  std::unique_ptr<TListenTimer> fRefreshTimer;
  std::unique_ptr<TListenTimer> fEmergentRefreshTimer;
  std::unique_ptr<TJxtThread> fThread;
  std::unique_ptr<TJxtJobQueue> fJobQueue;
  std::map<QString, QString> fConnectParamOverride;
  std::deque<std::function<void()>> fDeferredDialogs;
  bool fShowingDialog = false;
  // Cleared when the client goes, for code that runs on after a nested event loop.
  std::shared_ptr<bool> fAlive = std::make_shared<bool>(true);
};
