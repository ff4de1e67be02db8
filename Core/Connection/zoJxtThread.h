#pragma once
// The worker thread of one trading-system connection and the holder of its client library.
//
// The GUI thread never calls the library: it queues jobs on the connection's worker
// ("jxtsrl-worker"), which loads the library when needed, carries each job out against it
// and posts the finished job back to the connection client's listener:
//
//   2024  job finished (done, failed or cancelled)       WParam 0        LParam the job
//   2025  client state changed                           WParam state    LParam the job or 0
//   2027  application-update information received       WParam 1        LParam TXmlDocument*
//   2030  about to be disconnected: call AllowToDisconnect  WParam 0     LParam the job or 0
//   2031  job removed from the queue unexecuted           WParam 0        LParam the job
//
// The receiver owns the jobs and documents it is handed (a message whose listener has gone
// frees them). Messages arrive in the order the worker posted them.

#include "Base/zoPostMessage.h"
#include "Core/Connection/JxtApi.h"
#include "Core/Connection/zoTarvoJobs.h"
#include "libraries/TarvoLocale/Source/zoConsts.h"

#include <QByteArray>
#include <QString>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

class TXmlDocument;

enum TTarvoClientState : uint8_t {
  mcsDisconnected,
  mcsConnecting,
  mcsLoadingMetadata,
  mcsRestoringSeqNums,
  mcsConnected,
  mcsDisconnecting,
};

inline constexpr uint32_t kMsgJobDone = 2024;
inline constexpr uint32_t kMsgClientState = 2025;
inline constexpr uint32_t kMsgUpdateInfo = 2027;
inline constexpr uint32_t kMsgDisconnecting = 2030;
inline constexpr uint32_t kMsgJobRemoved = 2031;

// The update manifest: a gzip'd XML document from an untrusted server. Inflated to at most
// kUpdateManifestMaxSize bytes and parsed without DTD, entities or network; raises
// Exception for anything else.
inline constexpr qsizetype kUpdateManifestMaxSize = 4 * 1024 * 1024;
TXmlDocument ReadUpdateManifest(QByteArrayView gzipped);

// Program-wide flags set at the connect of the main system: the system is a test system;
// its data are test data (kind above 1, or below 0).
bool IsTestSystem();
bool IsTestSystemData();

// Unsigned 32-bit millisecond ticks of a steady clock; differences wrap correctly.
uint32_t JxtTickCount();

// Texts the worker reports with, taken on the GUI thread (the translator is not to be read
// from the worker).
struct TJxtWorkerTexts {
  QString Language;
  QString NotConnected, ClearingNotConnected, DllLoadError, CantGetFirmId, TestToWarError,
      TestToWarText;
};

class TUlsoBridge {
 public:
  // `libraryFolder`: where "libjxtsrl.so", "bridge/" and "offline/" lie; empty for the
  // executable's folder.
  explicit TUlsoBridge(QString libraryFolder = QString());
  ~TUlsoBridge();
  TUlsoBridge(const TUlsoBridge&) = delete;
  TUlsoBridge& operator=(const TUlsoBridge&) = delete;

  void Reset();
  bool HasAddOn(TJxtSrlAddOn addOn) const;
  // Loads the library the job needs; fails the job (-34) when it cannot.
  bool LoadJxtApi(TTarvoJob* job, const TJxtWorkerTexts& texts);
  bool Loaded() const { return fJxtApi != nullptr; }
  int32_t Handle() const { return fHandle.load(std::memory_order_acquire); }
  bool OfflineMode() const { return fOfflineMode; }
  TJxtSrlDllType DllKind() const { return fDllKind; }
  // Microseconds spent inside library calls so far.
  int64_t ExecTime() const { return fExecTime; }

  QString GetVersion();
  QString ErrorMsg(int32_t code, const TJxtWorkerTexts& texts);
  int32_t Connect(const QByteArray& params, QString& errText,
                  std::unique_ptr<TTarvoExecuteReply>& logonReply);
  int32_t Disconnect(QString& errText, const TJxtWorkerTexts& texts);
  int32_t GetConnectionStats(TJxtConnStats& stats);
  // GUI thread.
  int32_t ReadConnectionStats(TJxtConnStats& stats, QString& errText, const TJxtWorkerTexts& texts);
  int32_t GetServInfo(QByteArray& info);
  int32_t GetExtData(const QString& dataSet, const QString& fileName, TJxtMsg*& buffer);
  int32_t GetExtDataRange(const QString& dataSet, const QString& fileName, uint32_t offset,
                          uint32_t size, TJxtMsg*& buffer);
  int32_t Structure(int& version, TJxtMsg*& buffer);
  int32_t GetSnapshot(QByteArray& snapshot);
  int32_t SetSnapshot(const QByteArray& snapshot, QString& errText);
  bool IsConnected(int32_t lastResult);
  int32_t ConnectionCerts(TJxtConnCertificate* mine, TJxtConnCertificate* server);
  int32_t SelectBoards(const QByteArray& boards, QString& errText);
  int32_t ExecTrans(const QString& name, const QByteArray& params, bool multiReply,
                    QString& errText, TTarvoExecuteReplies& replies);
  int32_t OpenTable(const QString& name, const QByteArray& params, bool complete, TJxtMsg*& buffer);
  int32_t AddTables(const TTarvoRefreshJob& job, int& added);
  int32_t Refresh(TJxtMsg*& buffer);
  int32_t CloseTable(int32_t handle);
  void ResetStats();

 private:
  // Runs one library call and adds its duration to fExecTime.
  template <class F> auto Timed(F&& call);

  std::unique_ptr<TJxtApi> fJxtApi;
  TJxtSrlDllType fDllKind = dllLocal;
  mutable std::mutex fJxtApiGuard;
  std::atomic<int32_t> fHandle{-1};
  int64_t fExecTime = 0;
  bool fOfflineMode = false;
  TJxtConnStats fDeathStats{};
  QString fLibraryFolder;
};

// What the GUI thread may know of the job the worker is running.
struct TRunningJobInfo {
  TTarvoJobType JobType = tjtConnect;
  QString Caption; // untranslated
  int64_t UserRef = 0;
  uint32_t StartTick = 0;
};

class TJxtThread : private IPostMessageListener {
 public:
  // Starts the worker. `systemName` must not be empty (EAssertionFailed).
  TJxtThread(IPostMessageListener* window, bool turnOffAutoUpdate, const QString& systemName,
             TWordGender gender, const QString& libraryFolder = QString());
  // Terminates the worker and waits for it; a connection still open is closed.
  ~TJxtThread() override;

  // GUI thread. Takes the job over in every case; false when it was not queued.
  bool AddJob(TTarvoJob* job);
  // Frees queued jobs of the type that may be cancelled and whose handler is `handler` (any
  // handler when it is empty); only the last such one unless `all`. The number removed.
  int RevokeJob(TTarvoJobType jobType, const TTarvoJobDoneEvent& handler, bool all);
  // Removes every queued job (only those that may be cancelled unless `all`): refreshes are
  // freed, the others come back as 2031.
  void ClearJobQueue(bool all);
  // Stops the worker: clears the queue and wakes it, also when it waits for permission to
  // disconnect.
  void Terminate();
  bool Terminated() const { return fTerminated.load(std::memory_order_acquire); }
  void AllowToDisconnect();
  void NotifyParsingData(bool value);
  void AppendCompleteWait(int32_t handle, int32_t ref);

  std::optional<TRunningJobInfo> RunningJob() const;
  uint32_t JobStartTime() const { return fJobStartTime.load(std::memory_order_acquire); }
  int JobCount() const;
  bool HasSnapshot() const;
  QByteArray LastSnapshot() const;
  int32_t GetConnectionStats(TJxtConnStats& stats, QString& errText);
  void ResetStats();
  bool HeartbeatNeeded() const { return fHeartbeatNeeded.load(std::memory_order_acquire); }
  void SetHeartbeatNeeded(bool value);
  int SessionId() const { return fSessionId.load(std::memory_order_acquire); }
  char SystemId() const { return fSystemId.load(std::memory_order_acquire); }
  QString InterfaceID() const;
  uint32_t LastOpenTableJob() const { return fLastOpenTableJob.load(std::memory_order_acquire); }
  // Tables waiting for their complete contents.
  std::vector<TRefreshInfo> CompleteWaitTables() const;

 private:
  using TClock = std::chrono::steady_clock;

  void HandleMessage(TMessage& message) override;
  // Frees a job the worker does not post; on the GUI thread when it has a handler.
  void DisposeJob(TTarvoJob* job);
  void Execute();
  bool HandleJobQueue();
  TTarvoJob* TakeJob(TTarvoJob* internalJob);
  // Queue changes that keep fBulkRun; the caller holds fQueueGuard.
  void QueueAppend(TTarvoJob* job);
  std::deque<TTarvoJob*>::iterator QueueErase(const std::deque<TTarvoJob*>::iterator& at);
  void RecountBulkRun();
  void Post(uint32_t msg, uintptr_t wParam, TTarvoJob* job, bool wait);
  void SetClientState(TTarvoClientState state, TTarvoJob* job);
  QString ErrorText(int32_t code);
  QString ErrorText(int32_t code, const TJxtWorkerTexts& texts, bool askLibrary);
  bool CheckConnection(int32_t code, TTarvoJob* job);
  void CloseTablesAndSnapshot(bool keepTables);
  void DisconnectWithNotification(TTarvoJob* job);
  std::unique_ptr<TTarvoJob> CreateHeartbeatJob();
  std::unique_ptr<TTarvoJob> CreateCompleteWaitJob();
  void RemoveCompleteWait(const TTarvoRefreshJob& job);
  TJxtWorkerTexts Texts() const;
  void UpdateTexts();
  void ReadStats(uint32_t& received, uint32_t& packetSize);

  // Handlers; false: the job is not posted (it is freed, or queued again).
  void DoConnect(TTarvoConnectJob& job);
  void DoDisconnect(TTarvoJob& job);
  void DoSelectBoards(TTarvoJob& job);
  void DoOpenTable(TTarvoLoadTableJob& job);
  bool DoRefresh(TTarvoRefreshJob& job);
  void DoExecTrans(TTarvoExecuteJob& job);
  void DoCloseTable(TTarvoCloseTableJob& job);
  bool DoDelayedLoad(TTarvoLoadTableJob& job);
  void DoGetExtData(TTarvoExtDataJob& job);
  void DoCertInfo(TTarvoCertInfoJob& job);
  void DoGoOffline(TTarvoJob& job);
  void QueryUpdateInfo();

  // An auto-reset event.
  struct TEvent {
    std::mutex Guard;
    std::condition_variable Changed;
    bool Set = false;
    void Signal();
    // True when signalled within `timeout`, or when `stop` becomes true.
    bool Wait(std::chrono::milliseconds timeout, const std::atomic<bool>& stop);
  };

  // The queue; jobs in it are owned by it. A delayed load due later carries its due time.
  mutable std::mutex fQueueGuard;
  std::deque<TTarvoJob*> fJobQueue;
  // The number of loads, refreshes and delayed loads at the tail of the queue: transactions
  // go in before them without a walk over a long run of bulk jobs.
  size_t fBulkRun = 0;
  std::vector<std::pair<TTarvoJob*, TClock::time_point>> fDueTimes;
  TEvent fWakeupEvent;
  TEvent fDisconnectingEvent;
  IPostMessageListener* fWindow;
  QString fSystemName;
  TWordGender fSystemNameGender;
  std::unique_ptr<TUlsoBridge> fUlsoBridge;
  std::atomic<int> fSessionId{0};
  std::atomic<char> fSystemId{0};
  mutable std::mutex fStateGuard; // fLastSnapshot, fInterfaceID, fRunningJob, fTexts
  QByteArray fLastSnapshot;
  std::atomic<uint32_t> fJobStartTime{0};
  std::optional<TRunningJobInfo> fRunningJob;
  QString fInterfaceID;
  bool fTurnOffAutoUpdate;
  std::vector<int32_t> fCloseOnExitTables;
  // Set while the GUI thread applies posted data: a finished refresh is not posted until
  // it ends, so that refreshes do not pile up behind the parsing.
  std::mutex fParsingGuard;
  std::condition_variable fParsingEnded;
  bool fParsingInProgress = false; // under fParsingGuard
  uint32_t fSessionStartTime = 0;
  uint32_t fLastTransactionTime = 0;
  std::atomic<bool> fHeartbeatNeeded{false};
  std::atomic<bool> fHeartbeatingStarted{false};
  // Written by the worker at connect, read by AddJob for its texts.
  std::atomic<int> fSystemIndex{0};
  std::atomic<bool> fIsMaster{false};
  std::atomic<uint32_t> fLastOpenTableJob{0};
  mutable std::mutex fCompleteWaitGuard;
  std::vector<TRefreshInfo> fCompleteWaitTables;
  TJxtWorkerTexts fTexts;
  std::atomic<bool> fTerminated{false};
  std::thread fThread;
};
