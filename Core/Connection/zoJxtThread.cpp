/*
 * Runs a trading-library connection on a worker thread, so that slow library calls do not block
 * the GUI. AddJob puts jobs on a guarded queue; the worker wakes, takes one job at a time in
 * HandleJobQueue, calls the library through TUlsoBridge, writes the outcome into the job and posts
 * it to the window, which takes the job over. Queue, state, parsing flag and unfinished tables
 * have separate guards, while the flags read across threads are atomic. A connect job must succeed
 * before other jobs are accepted. When the connection is lost, the worker saves a snapshot, closes
 * the library, waits for the GUI's consent and empties the queue.
 */
#include "Core/Connection/zoJxtThread.h"

#include "Base/zoSettings.h"
#include "Core/Connection/zoJxtConsts.h"
#include "Platform/Rtl/Exception.h"
#include "Platform/Rtl/Format.h"
#include "Platform/Rtl/Win1251Text.h"
#include "Platform/Rtl/Xml.h"
#include "libraries/TarvoLocale/Source/Translate.h"

#include <QStringList>
#include <algorithm>
#include <cstring>
#include <pthread.h>
#include <zlib.h>

namespace {

// Both flags are written in DoConnect by the master connection with system index 0, from the first
// number of the server information. A kind of 2 sets both, -1 sets only the data flag, and 0 or 1
// clears both. They keep their values after a disconnect.
std::atomic<bool> gIsTestSystem{false};
std::atomic<bool> gIsTestSystemData{false};

// An internal message of the worker to its own GUI-side listener: a short external-data
// chunk arrived; LParam is that chunk's job, still queued for delivery right behind it.
constexpr uint32_t kMsgExtDataFollowUp = 2032;
// A job to be freed on the GUI thread (its handler's object lives there); LParam the job.
constexpr uint32_t kMsgFreeJob = 2033;

// The server-information block: kind of system (32-bit) at 0, session id (32-bit) at 4, a
// fixed head of 67 bytes, then a NUL-terminated text, 13 bytes, and the system id.
constexpr int kServInfoHead = 67;

// Texts of library text buffers: at most 255 characters and a NUL.
QString BufferText(const char* buffer, size_t size) {
  // strnlen bounds the read, so a text that fills the whole buffer without a NUL is still read
  // within it.
  return Win1251ToString(QByteArrayView(buffer, qsizetype(strnlen(buffer, size))));
}

QString LibraryText(const char* text) {
  // strlen on a null pointer is undefined, so null is turned into an empty string first.
  return text ? Win1251ToString(QByteArrayView(text, qsizetype(std::strlen(text)))) : QString();
}

// The offset need not be aligned for a 32-bit read, hence memcpy. The caller must make sure that
// offset + 4 bytes exist; DoConnect does so by checking the size of the block first.
int32_t ReadInt32(const QByteArray& bytes, int offset) {
  int32_t value = 0;
  std::memcpy(&value, bytes.constData() + offset, sizeof(value));
  return value;
}

// The reply text that comes with some failures: for -8, -18, -34, -19 and -13 the text of a
// buffer of 1 to 4095 bytes, without trailing blanks, control characters and dots.
QString ReplyErrorText(int32_t code, const TJxtMsg* buffer) {
  const bool withText = code == jxtErrTradingSystem || code == jxtErrTsRejected ||
                        code == jxtErrNotSupported || code == jxtErrTsUnavailable ||
                        code == jxtErrCritical;
  if (!withText || !buffer || buffer->DataLen < 1 || buffer->DataLen > 4095)
    return {};
  QByteArray text(buffer->Data, qsizetype(buffer->DataLen));
  // The cast matters: Cyrillic letters in Windows-1251 are bytes above 127, which a signed char
  // would hold as negative numbers and the test would strip as blanks. "Refused. \r\n" becomes
  // "Refused".
  while (!text.isEmpty() && (uint8_t(text.back()) <= 32 || text.back() == '.'))
    text.chop(1);
  return Win1251ToString(text);
}

// These are the job types counted in fBulkRun, the run of data loads at the end of the queue that
// an execute job is allowed to overtake.
bool IsBulkJob(const TTarvoJob* job) {
  const TTarvoJobType type = job->JobType();
  return type == tjtLoadTable || type == tjtRefresh || type == tjtDelayedLoadTable;
}

QString TableCallSource(const QString& name, const QByteArray& params) {
  return Format(QStringLiteral("JxtOpenTable('%s', '%s')"), name, Win1251ToString(params));
}

// Goes with messages that hand the job over. Messages that merely refer to a job, such as the
// client state ones, are posted without it, because the job is still owned elsewhere.
void ReleaseJob(const TMessage& message) {
  ReleaseLParam<TTarvoJob>(message);
}

void ReleaseDocument(const TMessage& message) {
  ReleaseLParam<TXmlDocument>(message);
}

} // namespace

bool IsTestSystem() {
  return gIsTestSystem.load(std::memory_order_acquire);
}

bool IsTestSystemData() {
  return gIsTestSystemData.load(std::memory_order_acquire);
}

// The count wraps to 0 after about 49.7 days. Callers subtract two counts as unsigned numbers,
// which stays right across the wrap: 5 - 4294967290 gives 11. The steady clock keeps changes of
// the computer's time out of it.
uint32_t JxtTickCount() {
  const auto now = std::chrono::steady_clock::now().time_since_epoch();
  return uint32_t(std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}

// Inflates in pieces of 1024 bytes and parses the result as XML. It throws on data that is
// damaged, cut short or too large, and every throw inside the loop is preceded by inflateEnd,
// which frees zlib's state.
TXmlDocument ReadUpdateManifest(QByteArrayView gzipped) {
  z_stream stream{};
  // 16 + window bits: a gzip header and trailer are expected.
  if (inflateInit2(&stream, 16 + MAX_WBITS) != Z_OK)
    throw Exception(QStringLiteral("Update information: inflate cannot start"));
  QByteArray xml;
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(gzipped.data()));
  stream.avail_in = uInt(std::min<qsizetype>(gzipped.size(), qsizetype(UINT32_MAX)));
  int status = Z_OK;
  while (status != Z_STREAM_END) {
    char chunk[1024];
    stream.next_out = reinterpret_cast<Bytef*>(chunk);
    stream.avail_out = sizeof(chunk);
    status = inflate(&stream, Z_NO_FLUSH);
    if (status != Z_OK && status != Z_STREAM_END) {
      inflateEnd(&stream);
      throw Exception(QStringLiteral("Update information: the data does not inflate"));
    }
    const qsizetype produced = qsizetype(sizeof(chunk) - stream.avail_out);
    // Tested before the append, so the buffer never grows past the limit, however far a small
    // input expands.
    if (xml.size() + produced > kUpdateManifestMaxSize) {
      inflateEnd(&stream);
      throw Exception(
          QStringLiteral("Update information: more than %1 bytes").arg(kUpdateManifestMaxSize));
    }
    xml.append(chunk, produced);
    // Input that stops early never reaches Z_STREAM_END. If, say, only the gzip header was there,
    // inflate consumes it, returns Z_OK and produces nothing. Without this test the next round
    // would fail too, but with the less exact message above.
    if (status == Z_OK && produced == 0 && stream.avail_in == 0) {
      inflateEnd(&stream);
      throw Exception(QStringLiteral("Update information: the data ends early"));
    }
  }
  inflateEnd(&stream);
  return TXmlDocument::LoadFromBytes(xml);
}

// ---- TUlsoBridge

TUlsoBridge::TUlsoBridge(QString libraryFolder) : fLibraryFolder(std::move(libraryFolder)) {
  // LoadJxtApi simply joins folder and file name, so the slash must be there. An empty folder
  // stays empty, since a lone slash would turn the names into paths at the root.
  if (!fLibraryFolder.isEmpty() && !fLibraryFolder.endsWith(QLatin1Char('/')))
    fLibraryFolder += QLatin1Char('/');
  ResetStats();
}

TUlsoBridge::~TUlsoBridge() {
  Reset();
}

void TUlsoBridge::Reset() {
  // The handle goes first, so that AddJob on the GUI thread already sees no connection while the
  // library is being released. The guard then waits for a statistics call that may be running on
  // another thread.
  fHandle.store(-1, std::memory_order_release);
  std::lock_guard lock(fJxtApiGuard);
  fJxtApi.reset();
}

// False without a library as well, so code behind a positive answer may use fJxtApi without its
// own null check.
bool TUlsoBridge::HasAddOn(TJxtSrlAddOn addOn) const {
  return fJxtApi && fJxtApi->GetJxtSrlAddons().Contains(addOn);
}

// Adds the duration of the call to fExecTime, in microseconds; HandleJobQueue takes the difference
// around a job. The callable must return a value, and a call that throws adds nothing.
template <class F> auto TUlsoBridge::Timed(F&& call) {
  const auto start = std::chrono::steady_clock::now();
  auto result = call();
  fExecTime += std::chrono::duration_cast<std::chrono::microseconds>(
                   std::chrono::steady_clock::now() - start)
                   .count();
  return result;
}

bool TUlsoBridge::LoadJxtApi(TTarvoJob* job, const TJxtWorkerTexts& texts) {
  std::lock_guard lock(fJxtApiGuard);
  // For a job other than a connect the wanted kind is the present one, so only a connect job can
  // exchange a loaded library.
  TJxtSrlDllType wanted = fDllKind;
  bool offline = fOfflineMode;
  if (job->JobType() == tjtConnect) {
    const auto* connect = static_cast<TTarvoConnectJob*>(job);
    wanted = connect->DllKind();
    offline = !connect->ConnectParam(QStringLiteral("OfflinePath")).isEmpty();
  }
  if (fJxtApi && fDllKind != wanted)
    fJxtApi.reset();
  if (fJxtApi)
    return true;
  // The offline library wins over the kind. With the folder "lib/", dllBridge gives
  // "lib/bridge/libjxtsrl.so", but with an OfflinePath parameter it is "lib/offline/libjxtsrl.so".
  const QString file =
      fLibraryFolder + (offline               ? QStringLiteral("offline/libjxtsrl.so")
                        : wanted == dllBridge ? QStringLiteral("bridge/libjxtsrl.so")
                                              : QStringLiteral("libjxtsrl.so"));
  // A load that throws is turned into a failed job and a false result: HandleJobQueue then skips
  // the job's handler but still posts the job, so the window gets the reason. fDllKind changes
  // only after success.
  try {
    fOfflineMode = offline;
    fJxtApi = std::make_unique<TJxtApi>(file);
    fDllKind = wanted;
    return true;
  } catch (const Exception& e) {
    job->Failed(jxtErrNotSupported, Format(texts.DllLoadError, TJxtApi::LibraryFileName(file)),
                e.Message(), QStringLiteral("LoadJxtApi"));
  } catch (const std::exception& e) {
    job->Failed(jxtErrNotSupported, Format(texts.DllLoadError, TJxtApi::LibraryFileName(file)),
                QString::fromUtf8(e.what()), QStringLiteral("LoadJxtApi"));
  }
  return false;
}

QString TUlsoBridge::GetVersion() {
  if (!HasAddOn(jsaGetVersion))
    return {};
  return LibraryText(Timed([&] { return fJxtApi->JxtGetVersion()(); }));
}

QString TUlsoBridge::ErrorMsg(int32_t code, const TJxtWorkerTexts& texts) {
  // Without a library the only text available is the translated one prepared on the GUI side. The
  // lookups below are not timed, so they do not count as execution time of a job.
  if (!fJxtApi)
    return texts.NotConnected;
  if (HasAddOn(jsaErrorMsgEx)) {
    const QByteArray language = StringToWin1251Lossy(texts.Language);
    return LibraryText(fJxtApi->JxtErrorMsgEx()(code, language.constData()));
  }
  return LibraryText(fJxtApi->JxtErrorMsg()(code));
}

int32_t TUlsoBridge::Connect(const QByteArray& params, QString& errText,
                             std::unique_ptr<TTarvoExecuteReply>& logonReply) {
  logonReply.reset();
  int32_t result;
  if (HasAddOn(jsaConnectEx)) {
    TJxtExecTransResult reply{};
    result = Timed([&] { return fJxtApi->JxtConnectEx()(params.constData(), &reply); });
    if (reply.ReplyCount >= 1 && reply.Replies) {
      logonReply = std::make_unique<TTarvoExecuteReply>(reply.Replies[0]);
      errText = logonReply->MsgText();
    } else {
      errText.clear();
    }
  } else {
    char text[256] = {};
    result = Timed([&] { return fJxtApi->JxtConnect()(params.constData(), text); });
    errText = BufferText(text, sizeof(text));
  }
  // A result of 0 or more is the connection handle, 0 included. A failure leaves fHandle as it
  // was.
  if (result >= 0)
    fHandle.store(result, std::memory_order_release);
  return result;
}

int32_t TUlsoBridge::Disconnect(QString& errText, const TJxtWorkerTexts& texts) {
  // The statistics are read while the handle is still open and kept in fDeathStats, from which
  // ReadConnectionStats answers once the library no longer knows the handle. If they cannot be
  // read, zeros are kept with a valid Size.
  TJxtConnStats stats{};
  if (GetConnectionStats(stats) != 0) {
    stats = TJxtConnStats{};
    stats.Size = sizeof(TJxtConnStats);
  }
  {
    std::lock_guard lock(fJxtApiGuard);
    fDeathStats = stats;
  }
  const int32_t result = fJxtApi ? Timed([&] { return fJxtApi->JxtDisconnect()(Handle()); })
                                 : int32_t(jxtErrNotConnected);
  // The text must be fetched before Reset: after it there is no library to ask and ErrorMsg would
  // answer NotConnected for any code.
  errText = ErrorMsg(result, texts);
  Reset();
  return result;
}

int32_t TUlsoBridge::GetConnectionStats(TJxtConnStats& stats) {
  stats = TJxtConnStats{};
  stats.Size = sizeof(TJxtConnStats);
  if (!HasAddOn(jsaConnStats))
    return jxtErrNotSupported;
  return Timed([&] { return fJxtApi->JxtConnectionStats()(Handle(), &stats); });
}

int32_t TUlsoBridge::ReadConnectionStats(TJxtConnStats& stats, QString& errText,
                                         const TJxtWorkerTexts& texts) {
  // Unlike GetConnectionStats this may run on another thread than the worker. Holding the guard
  // through the call keeps Reset from releasing the library in the middle of it.
  std::lock_guard lock(fJxtApiGuard);
  if (!fJxtApi) {
    errText = texts.NotConnected;
    return jxtErrNotConnected;
  }
  stats = TJxtConnStats{};
  stats.Size = sizeof(TJxtConnStats);
  int32_t result = jxtErrNotSupported;
  if (HasAddOn(jsaConnStats))
    result = fJxtApi->JxtConnectionStats()(Handle(), &stats);
  // A handle the library does not know means the connection is gone, so the figures saved by
  // Disconnect are given. The result code still reports the bad handle.
  if (result == jxtErrBadHandle)
    stats = fDeathStats;
  errText = ErrorMsg(result, texts);
  return result;
}

int32_t TUlsoBridge::GetServInfo(QByteArray& info) {
  info.clear();
  if (!HasAddOn(jsaGetServInfo))
    return jxtErrNotSupported;
  void* data = nullptr;
  int32_t length = 0;
  const int32_t result = Timed([&] { return fJxtApi->JxtGetServInfo()(Handle(), &data, &length); });
  // Copied with its explicit length, because the block holds binary numbers and zero bytes at
  // which a plain C string would end.
  if (result == 0 && data && length >= 1)
    info = QByteArray(static_cast<const char*>(data), length);
  return result;
}

int32_t TUlsoBridge::GetExtData(const QString& dataSet, const QString& fileName, TJxtMsg*& buffer) {
  buffer = nullptr;
  if (!HasAddOn(jsaGetExtData))
    return jxtErrNotSupported;
  // The converted names are kept in locals, so the pointers passed to the library stay valid until
  // the call returns.
  const QByteArray set = StringToWin1251Lossy(dataSet);
  const QByteArray file = StringToWin1251Lossy(fileName);
  return Timed([&] {
    return fJxtApi->JxtGetExtData()(Handle(), set.constData(), file.constData(), &buffer);
  });
}

int32_t TUlsoBridge::GetExtDataRange(const QString& dataSet, const QString& fileName,
                                     uint32_t offset, uint32_t size, TJxtMsg*& buffer) {
  buffer = nullptr;
  if (!HasAddOn(jsaGetExtDataRange))
    return jxtErrNotSupported;
  const QByteArray set = StringToWin1251Lossy(dataSet);
  const QByteArray file = StringToWin1251Lossy(fileName);
  return Timed([&] {
    return fJxtApi->JxtGetExtDataRange()(Handle(), set.constData(), file.constData(), offset, size,
                                         &buffer);
  });
}

int32_t TUlsoBridge::Structure(int& version, TJxtMsg*& buffer) {
  buffer = nullptr;
  if (HasAddOn(jsaStructureEx)) {
    version = 3;
    const int32_t result =
        Timed([&] { return fJxtApi->JxtStructureEx()(Handle(), version, &buffer); });
    // Only "not supported" leads to the older call. Any other failure is returned as it is, with
    // version 3. The caller needs the version to know which layout the buffer has.
    if (result != jxtErrNotSupported)
      return result;
  }
  version = 1;
  return Timed([&] { return fJxtApi->JxtStructure()(Handle(), &buffer); });
}

int32_t TUlsoBridge::GetSnapshot(QByteArray& snapshot) {
  snapshot.clear();
  // There is no test for a loaded library here; the caller must have made it, as
  // CloseTablesAndSnapshot does.
  void* data = nullptr;
  int32_t length = 0;
  const int32_t result = Timed([&] { return fJxtApi->JxtGetSnapshot()(Handle(), &data, &length); });
  if (result == 0 && data && length > 0)
    snapshot = QByteArray(static_cast<const char*>(data), length);
  return result;
}

int32_t TUlsoBridge::SetSnapshot(const QByteArray& snapshot, QString& errText) {
  char text[256] = {};
  const int32_t result = Timed([&] {
    return fJxtApi->JxtSetSnapshot()(Handle(), snapshot.constData(), int32_t(snapshot.size()),
                                     text);
  });
  errText = BufferText(text, sizeof(text));
  return result;
}

bool TUlsoBridge::IsConnected(int32_t lastResult) {
  if (!fJxtApi)
    return false;
  if (HasAddOn(jsaConnStatus))
    return Timed([&] { return fJxtApi->JxtConnectionStatus()(Handle()); }) == 0;
  // Without the status add-on the state is inferred from the last result. An error or a rejection
  // by the trading system itself proves that the link works, so it counts as connected;
  // jxtErrTsUnavailable, for example, does not.
  return Handle() >= 0 &&
         (lastResult >= 0 || lastResult == jxtErrTradingSystem || lastResult == jxtErrTsRejected);
}

int32_t TUlsoBridge::ConnectionCerts(TJxtConnCertificate* mine, TJxtConnCertificate* server) {
  if (!HasAddOn(jsaConnCerts))
    return jxtErrNotSupported;
  return Timed([&] { return fJxtApi->JxtConnectionCerts()(Handle(), mine, server); });
}

int32_t TUlsoBridge::SelectBoards(const QByteArray& boards, QString& errText) {
  errText.clear();
  // A library without this call reports success, because DoConnect then leaves the "Boards" line
  // in the connect parameters instead of removing it.
  if (!HasAddOn(jsaSelectBoards))
    return 0;
  char text[256] = {};
  const int32_t result =
      Timed([&] { return fJxtApi->JxtSelectBoards()(Handle(), boards.constData(), text); });
  errText = BufferText(text, sizeof(text));
  return result;
}

int32_t TUlsoBridge::ExecTrans(const QString& name, const QByteArray& params, bool multiReply,
                               QString& errText, TTarvoExecuteReplies& replies) {
  const QByteArray transaction = StringToWin1251Lossy(name);
  // Without the add-on even a multi-reply transaction takes the plain call below: its text comes
  // back in errText and nothing is added to replies.
  if (multiReply && HasAddOn(jsaExecTransEx)) {
    TJxtExecTransResult reply{};
    const int32_t result = Timed([&] {
      return fJxtApi->JxtExecTransEx()(Handle(), transaction.constData(), params.constData(), 0,
                                       &reply);
    });
    QStringList texts;
    for (uint32_t index = 0; reply.Replies && index < reply.ReplyCount; ++index) {
      replies.push_back(std::make_unique<TTarvoExecuteReply>(reply.Replies[index]));
      texts.append(replies.back()->MsgText());
    }
    errText = texts.join(QStringLiteral("\r\n"));
    return result;
  }
  char text[256] = {};
  const int32_t result = Timed([&] {
    return fJxtApi->JxtExecTrans()(Handle(), transaction.constData(), params.constData(), text);
  });
  errText = BufferText(text, sizeof(text));
  return result;
}

int32_t TUlsoBridge::OpenTable(const QString& name, const QByteArray& params, bool complete,
                               TJxtMsg*& buffer) {
  buffer = nullptr;
  const QByteArray table = StringToWin1251Lossy(name);
  return Timed([&] {
    return fJxtApi->JxtOpenTable()(Handle(), table.constData(), params.constData(),
                                   complete ? -1 : 0, &buffer);
  });
}

int32_t TUlsoBridge::AddTables(const TTarvoRefreshJob& job, int& added) {
  added = 0;
  // Stops at the first table refused. With three entries of which the second fails, added is 1 and
  // the error code is returned; DoRefresh needs both to decide whether a refresh is still
  // worthwhile.
  for (const TRefreshInfo& entry : job.Packet()) {
    const int32_t result =
        Timed([&] { return fJxtApi->JxtAddTable()(Handle(), entry.Handle, entry.Ref); });
    if (result != 0)
      return result;
    ++added;
  }
  return 0;
}

int32_t TUlsoBridge::Refresh(TJxtMsg*& buffer) {
  buffer = nullptr;
  return Timed([&] { return fJxtApi->JxtRefresh()(Handle(), &buffer); });
}

int32_t TUlsoBridge::CloseTable(int32_t handle) {
  return Timed([&] { return fJxtApi->JxtCloseTable()(Handle(), handle); });
}

void TUlsoBridge::ResetStats() {
  // Clears the figures saved at the last disconnect, not the counters of the library. Size has to
  // be filled in again because the structure states its own length.
  std::lock_guard lock(fJxtApiGuard);
  fDeathStats = TJxtConnStats{};
  fDeathStats.Size = sizeof(TJxtConnStats);
}

// ---- TJxtThread: events

void TJxtThread::TEvent::Signal() {
  {
    // Set stays true until a Wait takes it, so a signal given while nobody waits is not lost.
    // Several signals before one Wait count as one.
    std::lock_guard lock(Guard);
    Set = true;
  }
  Changed.notify_all();
}

bool TJxtThread::TEvent::Wait(std::chrono::milliseconds timeout, const std::atomic<bool>& stop) {
  // Returns true when signalled or stopping and false on timeout, and consumes the signal. Setting
  // `stop` does not wake the waiter by itself: Terminate also signals the event after setting its
  // flag.
  std::unique_lock lock(Guard);
  const bool signalled =
      Changed.wait_for(lock, timeout, [&] { return Set || stop.load(std::memory_order_acquire); });
  const bool wasSet = Set;
  Set = false;
  return signalled && (wasSet || stop.load(std::memory_order_acquire));
}

// ---- TJxtThread: life

TJxtThread::TJxtThread(IPostMessageListener* window, bool turnOffAutoUpdate,
                       const QString& systemName, TWordGender gender, const QString& libraryFolder)
    : fWindow(window), fSystemName(systemName), fSystemNameGender(gender),
      fTurnOffAutoUpdate(turnOffAutoUpdate) {
  check(!fSystemName.isEmpty(), "TJxtThread: the system name is empty");
  fUlsoBridge = std::make_unique<TUlsoBridge>(libraryFolder);
  UpdateTexts();
  // Started last, since Execute uses the bridge and the texts as soon as it runs.
  fThread = std::thread([this] { Execute(); });
}

TJxtThread::~TJxtThread() {
  // The join must come before the queue is emptied: a delayed load may be put back by the worker
  // after Terminate has cleared the queue, and it is freed here.
  Terminate();
  if (fThread.joinable())
    fThread.join();
  std::lock_guard lock(fQueueGuard);
  for (TTarvoJob* job : fJobQueue)
    delete job;
  fJobQueue.clear();
}

void TJxtThread::Terminate() {
  // The flag is set before anything else, so that AddJob refuses new jobs and every wait woken
  // below finds it set and gives up.
  fTerminated.store(true, std::memory_order_release);
  ClearJobQueue(true);
  fWakeupEvent.Signal();
  // A worker waiting for permission to declare the connection lost must not wait forever.
  fDisconnectingEvent.Signal();
  NotifyParsingData(false);
}

void TJxtThread::AllowToDisconnect() {
  // The GUI's answer to kMsgDisconnecting. Until it comes the worker stays in SetClientState and
  // runs no further job, so the receiver of that message must see to it that this is called.
  fDisconnectingEvent.Signal();
}

// While the value is true the worker holds finished refresh jobs back in Post, so that new data
// does not reach the window during parsing.
void TJxtThread::NotifyParsingData(bool value) {
  {
    // Under the guard, so that a worker between its test and its wait cannot miss the end.
    std::lock_guard lock(fParsingGuard);
    fParsingInProgress = value;
  }
  if (!value)
    fParsingEnded.notify_all();
}

// Called from DoOpenTable for a table that came only in part. CreateCompleteWaitJob serves the
// list from the front, and RemoveCompleteWait takes an entry off.
void TJxtThread::AppendCompleteWait(int32_t handle, int32_t ref) {
  std::lock_guard lock(fCompleteWaitGuard);
  fCompleteWaitTables.push_back({handle, ref});
}

std::vector<TRefreshInfo> TJxtThread::CompleteWaitTables() const {
  std::lock_guard lock(fCompleteWaitGuard);
  return fCompleteWaitTables;
}

// Empty while the worker is idle, and also during connect and external-data jobs, which
// HandleJobQueue does not track.
std::optional<TRunningJobInfo> TJxtThread::RunningJob() const {
  std::lock_guard lock(fStateGuard);
  return fRunningJob;
}

int TJxtThread::JobCount() const {
  std::lock_guard lock(fQueueGuard);
  return int(fJobQueue.size());
}

bool TJxtThread::HasSnapshot() const {
  std::lock_guard lock(fStateGuard);
  return !fLastSnapshot.isEmpty();
}

QByteArray TJxtThread::LastSnapshot() const {
  std::lock_guard lock(fStateGuard);
  return fLastSnapshot;
}

QString TJxtThread::InterfaceID() const {
  std::lock_guard lock(fStateGuard);
  return fInterfaceID;
}

int32_t TJxtThread::GetConnectionStats(TJxtConnStats& stats, QString& errText) {
  return fUlsoBridge->ReadConnectionStats(stats, errText, Texts());
}

void TJxtThread::ResetStats() {
  fUlsoBridge->ResetStats();
}

void TJxtThread::SetHeartbeatNeeded(bool value) {
  // Only a change of the value starts the heartbeat timing anew. Passing true again and again
  // leaves fHeartbeatingStarted alone and so does not bring back the short first interval.
  if (fHeartbeatNeeded.exchange(value, std::memory_order_acq_rel) != value)
    fHeartbeatingStarted.store(false, std::memory_order_release);
}

void TJxtThread::UpdateTexts() {
  // The translated texts are collected without the lock and moved in under it. The worker reads
  // them as a copy through Texts(), so a change of language cannot alter a text it is using.
  TJxtWorkerTexts texts;
  texts.Language = Translator().Language();
  texts.NotConnected = JxtConstText(u"NotConnected");
  texts.ClearingNotConnected = JxtConstText(u"ClearingNotConnected");
  texts.DllLoadError = JxtConstText(u"DllLoadError");
  texts.CantGetFirmId = JxtConstText(u"CantGetFirmId");
  texts.TestToWarError = JxtConstText(u"TestToWarError");
  texts.TestToWarText = JxtConstText(u"TestToWarText");
  std::lock_guard lock(fStateGuard);
  fTexts = std::move(texts);
}

TJxtWorkerTexts TJxtThread::Texts() const {
  std::lock_guard lock(fStateGuard);
  return fTexts;
}

// ---- TJxtThread: queueing (GUI thread)

void TJxtThread::QueueAppend(TTarvoJob* job) {
  // The caller holds fQueueGuard. fBulkRun counts the bulk jobs at the end: after [execute, load,
  // load] it is 2, a refresh makes it 3, and a close-table job sets it to 0.
  fJobQueue.push_back(job);
  fBulkRun = IsBulkJob(job) ? fBulkRun + 1 : 0;
}

std::deque<TTarvoJob*>::iterator
TJxtThread::QueueErase(const std::deque<TTarvoJob*>::iterator& at) {
  // Positions from size - fBulkRun onwards belong to the trailing run. With 5 jobs and a run of 2,
  // erasing index 3 shortens the run, while erasing index 2 does not.
  if (size_t(at - fJobQueue.begin()) >= fJobQueue.size() - fBulkRun)
    --fBulkRun;
  return fJobQueue.erase(at);
}

// Counts from the back up to the first job that is not a bulk load. Needed after RevokeJob and
// ClearJobQueue, which erase from the queue directly and not through QueueErase. The caller holds
// fQueueGuard.
void TJxtThread::RecountBulkRun() {
  fBulkRun = 0;
  for (auto it = fJobQueue.rbegin(); it != fJobQueue.rend() && IsBulkJob(*it); ++it)
    ++fBulkRun;
}

bool TJxtThread::AddJob(TTarvoJob* job) {
  // The job is owned from here on, whatever the result, so a refused job is deleted on return.
  // False can also mean that the job went to the window as failed, and the caller must not touch
  // it afterwards.
  std::unique_ptr<TTarvoJob> owned(job);
  if (Terminated() || !job || job->JobState() == mjsExecuted)
    return false;
  // Only the GUI thread writes the texts, so it may compare without the lock.
  if (Translator().Language() != fTexts.Language)
    UpdateTexts();
  // Without a connection a refresh is dropped silently, while any other job fails at once and
  // returns through kMsgJobDone, the same way as a job that has run.
  if (fUlsoBridge->Handle() < 0 && job->JobType() != tjtConnect) {
    if (job->JobType() == tjtRefresh)
      return false;
    // The library is not called from this thread: the class is the text the library holder
    // gives without a library.
    const TJxtWorkerTexts texts = Texts();
    job->Failed(jxtErrNotConnected, texts.NotConnected, ErrorText(jxtErrNotConnected, texts, false),
                QStringLiteral("AddJob"));
    PostMessage(fWindow, kMsgJobDone, 0, reinterpret_cast<intptr_t>(owned.release()), ReleaseJob);
    return false;
  }
  {
    std::lock_guard lock(fQueueGuard);
    switch (job->JobType()) {
    case tjtRefresh: {
      // A new refresh replaces those still queued for the same system, so at most one per system
      // waits. Refreshes of other systems stay.
      const int systemIndex = job->SystemIndex();
      for (auto it = fJobQueue.begin(); it != fJobQueue.end();) {
        if ((*it)->JobType() == tjtRefresh && (*it)->SystemIndex() == systemIndex) {
          delete *it;
          it = QueueErase(it);
        } else {
          ++it;
        }
      }
      QueueAppend(owned.release());
      break;
    }
    // With [close, load, load] and fBulkRun 2 the order goes to index 1. The run stays at the end
    // with its length unchanged, so fBulkRun needs no update, and earlier orders stay ahead of
    // later ones.
    case tjtExecute:
      // Before the trailing run of bulk loads, so that orders are not held up by data.
      fJobQueue.insert(fJobQueue.end() - ptrdiff_t(fBulkRun), owned.release());
      break;
    case tjtDelayedLoadTable:
      QueueAppend(owned.release());
      return true; // runs when something else wakes the worker, or after its wait
    default:
      if (std::find(fJobQueue.begin(), fJobQueue.end(), job) == fJobQueue.end())
        QueueAppend(owned.release());
      else
        (void)owned.release(); // already queued: the queue owns it
      break;
    }
  }
  fWakeupEvent.Signal();
  return true;
}

// Searches from the back, so without `all` the job queued last is the one removed. An empty
// handler matches any job of the type, and jobs that cannot be cancelled stay. Returns the number
// removed.
int TJxtThread::RevokeJob(TTarvoJobType jobType, const TTarvoJobDoneEvent& handler, bool all) {
  int removed = 0;
  std::vector<TTarvoJob*> revoked;
  {
    std::lock_guard lock(fQueueGuard);
    // erase returns the position behind the removed job, and the decrement at the top of the loop
    // then moves to the one before it, so no job is skipped.
    for (auto it = fJobQueue.end(); it != fJobQueue.begin();) {
      --it;
      TTarvoJob* job = *it;
      // The whole handler decides: another window's job with the same method stays.
      if (!job->CanCancel() || job->JobType() != jobType ||
          (handler && !(job->OnDone() == handler)))
        continue;
      revoked.push_back(job);
      // The due time must go with the job. A leftover entry would point to freed memory and could
      // delay a later job created at the same address.
      std::erase_if(fDueTimes, [&](const auto& due) { return due.first == job; });
      it = fJobQueue.erase(it);
      ++removed;
      if (!all)
        break;
    }
    RecountBulkRun();
  }
  // Freed outside the lock: a job's destructor touches its handler's free-notification list.
  for (TTarvoJob* job : revoked)
    delete job;
  return removed;
}

void TJxtThread::ClearJobQueue(bool all) {
  // Jobs are only collected under the lock and given away after it. A refresh is dropped without
  // notice, as nobody misses it, while other jobs go back to the window with kMsgJobRemoved so
  // that their senders learn of it.
  std::vector<TTarvoJob*> removed;
  {
    std::lock_guard lock(fQueueGuard);
    for (auto it = fJobQueue.end(); it != fJobQueue.begin();) {
      --it;
      if (!all && !(*it)->CanCancel())
        continue;
      removed.push_back(*it);
      std::erase_if(fDueTimes, [&](const auto& due) { return due.first == *it; });
      it = fJobQueue.erase(it);
    }
    RecountBulkRun();
    // The numbering of partial loads starts again. Until DoOpenTable counts up, DoRefresh finds no
    // refresh numbered 0 or more to be stale.
    fLastOpenTableJob.store(0, std::memory_order_release);
  }
  for (TTarvoJob* job : removed) {
    if (job->JobType() == tjtRefresh)
      DisposeJob(job);
    else
      PostMessage(fWindow, kMsgJobRemoved, 0, reinterpret_cast<intptr_t>(job), ReleaseJob);
  }
}

// ---- TJxtThread: the worker

void TJxtThread::Execute() {
  // Linux allows 15 characters for a thread name; this one has 13, and a longer one would be
  // refused.
  pthread_setname_np(pthread_self(), "jxtsrl-worker");
  try {
    while (!Terminated()) {
      // At most a second, so heartbeats and unfinished tables are looked after even when nobody
      // signals. A delayed load shortens the wait: due in 120.3 ms gives 121, rounded up so that
      // the worker does not wake just too early, and an overdue one gives 0.
      auto timeout = std::chrono::milliseconds(1000);
      {
        std::lock_guard lock(fQueueGuard);
        const auto now = TClock::now();
        for (const auto& [job, due] : fDueTimes)
          timeout = std::min(timeout, std::chrono::ceil<std::chrono::milliseconds>(
                                          std::max(due - now, TClock::duration::zero())));
      }
      fWakeupEvent.Wait(timeout, fTerminated);
      // An exception that gets past HandleJobQueue must not end the thread. The connection is
      // declared lost, the queue goes back to the window, and the loop carries on.
      try {
        while (!Terminated() && HandleJobQueue()) {
        }
      } catch (...) {
        try {
          SetClientState(mcsDisconnected, nullptr);
          ClearJobQueue(true);
        } catch (...) {
        }
      }
    }
    // A connection still open when the worker stops is closed without notices.
    if (fUlsoBridge->Handle() >= 0) {
      QString text;
      fUlsoBridge->Disconnect(text, Texts());
    }
  } catch (...) {
  }
}

TTarvoJob* TJxtThread::TakeJob(TTarvoJob* internalJob) {
  // Takes the first job that is due, passing over delayed loads whose time has not come. The
  // result may be the internal job itself or null, which tells HandleJobQueue that there is
  // nothing to do.
  std::lock_guard lock(fQueueGuard);
  const auto now = TClock::now();
  auto isDue = [&](TTarvoJob* job) {
    for (const auto& [delayed, due] : fDueTimes)
      if (delayed == job)
        return due <= now;
    return true;
  };
  auto first = std::find_if(fJobQueue.begin(), fJobQueue.end(), isDue);
  if (first == fJobQueue.end())
    return internalJob;
  // The worker's own job goes ahead of queued ones, so a long queue cannot hold up a heartbeat.
  // Only a disconnect at the head of the due jobs goes before it.
  if (internalJob && (*first)->JobType() != tjtDisconnect)
    return internalJob;
  TTarvoJob* job = *first;
  QueueErase(first);
  std::erase_if(fDueTimes, [&](const auto& due) { return due.first == job; });
  return job;
}

bool TJxtThread::HandleJobQueue() {
  // Handles one job and returns true, or returns false when there is none; Execute repeats until
  // false. A heartbeat goes before the refresh of an unfinished table.
  std::unique_ptr<TTarvoJob> internal = CreateHeartbeatJob();
  if (!internal)
    internal = CreateCompleteWaitJob();
  TTarvoJob* taken = TakeJob(internal.get());
  if (!taken)
    return false;
  // Exactly one owner for either origin: the internal job is moved over if it was chosen,
  // otherwise the queued job is adopted and the unused internal one is freed below.
  std::unique_ptr<TTarvoJob> job(taken == internal.get() ? internal.release() : taken);
  internal.reset();

  const int64_t execBefore = fUlsoBridge->ExecTime();
  const bool tracked = job->JobType() != tjtConnect && job->JobType() != tjtExtData;
  if (tracked) {
    const uint32_t tick = JxtTickCount();
    // A stored 0 means that no job is running, so a tick count that happens to be 0 is recorded as
    // 1.
    fJobStartTime.store(tick ? tick : 1, std::memory_order_release);
    std::lock_guard lock(fStateGuard);
    fRunningJob = TRunningJobInfo{job->JobType(), job->GetJobCaption(false), job->UserRef(), tick};
  }

  bool post = true;
  const bool claimed = job->Claim(); // false: cancelled while queued, posted as it is
  const TJxtWorkerTexts texts = Texts();
  try {
    if (claimed && fUlsoBridge->LoadJxtApi(job.get(), texts)) {
      switch (job->JobType()) {
      case tjtConnect:
        DoConnect(static_cast<TTarvoConnectJob&>(*job));
        break;
      case tjtDisconnect:
        DoDisconnect(*job);
        break;
      case tjtSelectBoards:
        DoSelectBoards(*job);
        break;
      case tjtLoadTable:
        DoOpenTable(static_cast<TTarvoLoadTableJob&>(*job));
        break;
      case tjtRefresh:
        // False for a stale refresh, which is then disposed of below without a message to the
        // window.
        post = DoRefresh(static_cast<TTarvoRefreshJob&>(*job));
        break;
      case tjtExecute:
        DoExecTrans(static_cast<TTarvoExecuteJob&>(*job));
        break;
      case tjtCloseTable:
        DoCloseTable(static_cast<TTarvoCloseTableJob&>(*job));
        break;
      case tjtDelayedLoadTable:
        if (!DoDelayedLoad(static_cast<TTarvoLoadTableJob&>(*job))) {
          (void)job.release(); // queued again, due later
          post = false;
        }
        break;
      case tjtExtData:
        DoGetExtData(static_cast<TTarvoExtDataJob&>(*job));
        break;
      case tjtClearJobQueue:
        ClearJobQueue(!job->CanCancel());
        break;
      case tjtCertInfo:
        DoCertInfo(static_cast<TTarvoCertInfoJob&>(*job));
        break;
      case tjtGoOffline:
        DoGoOffline(*job);
        break;
      default:
        post = false;
        break;
      }
    }
  } catch (const std::exception& e) {
    // After an exception in a handler the state of the connection is unknown, so it is closed. The
    // failure is written into the job first, because the state messages refer to that job.
    job->Failed(jxtErrUnknown, QStringLiteral("Unknown Error"), QString::fromUtf8(e.what()),
                QStringLiteral("HandleJobQueue"));
    SetClientState(mcsDisconnecting, job.get());
    QString text;
    fUlsoBridge->Disconnect(text, texts);
    SetClientState(mcsDisconnected, job.get());
  }

  fJobStartTime.store(0, std::memory_order_release);
  if (tracked) {
    std::lock_guard lock(fStateGuard);
    fRunningJob.reset();
  }
  // The pointer is empty when a delayed load has just returned to the queue, hence the test.
  if (job && job->JobType() == tjtConnect)
    static_cast<TTarvoConnectJob&>(*job).ScrubSecrets(); // also when it never reached the library
  if (!post && job) {
    DisposeJob(job.release());
  } else if (post && job) {
    // The library time of this job alone: with 5000 microseconds before and 7300 now, the job took
    // 2300.
    job->SetLoktExecTime(fUlsoBridge->ExecTime() - execBefore);
    job->SetJobState(mjsExecuted);
    const bool wait = job->JobType() == tjtRefresh;
    // This message has to go out before the job itself is posted: it only points to the job, which
    // its receiver may free once it is delivered.
    if (job->JobType() == tjtExtData && static_cast<TTarvoExtDataJob&>(*job).MoreToLoad())
      PostMessage(this, kMsgExtDataFollowUp, 0, reinterpret_cast<intptr_t>(job.get()));
    Post(kMsgJobDone, 0, job.release(), wait);
  }
  return true;
}

void TJxtThread::DisposeJob(TTarvoJob* job) {
  // Freeing a job unlinks it from its handler's object, which only the GUI thread touches.
  if (job->OnDone().Component() && std::this_thread::get_id() == fThread.get_id())
    PostMessage(this, kMsgFreeJob, 0, reinterpret_cast<intptr_t>(job), ReleaseJob);
  else
    delete job;
}

void TJxtThread::HandleMessage(TMessage& message) {
  if (message.Msg == kMsgFreeJob) {
    delete reinterpret_cast<TTarvoJob*>(message.LParam); // NOLINT(performance-no-int-to-ptr)
    return;
  }
  // GUI thread. The chunk's own 2024 was posted right after this message, so the job is
  // alive here: delivery is first posted, first delivered.
  if (message.Msg != kMsgExtDataFollowUp)
    return;
  // NOLINTNEXTLINE(performance-no-int-to-ptr): the message carries the job's address
  const auto* chunk = reinterpret_cast<const TTarvoExtDataJob*>(message.LParam);
  if (std::unique_ptr<TTarvoExtDataJob> next = chunk->FollowUp())
    AddJob(next.release());
}

void TJxtThread::Post(uint32_t msg, uintptr_t wParam, TTarvoJob* job, bool wait) {
  // Only refresh jobs wait. The predicate also tests for termination; without that, a window that
  // never reports the end of parsing would keep the destructor waiting in its join.
  if (wait) {
    // Woken by the end of parsing, or by Terminate (which ends it too).
    std::unique_lock lock(fParsingGuard);
    fParsingEnded.wait(lock, [this] { return !fParsingInProgress || Terminated(); });
  }
  PostMessage(fWindow, msg, wParam, reinterpret_cast<intptr_t>(job), job ? ReleaseJob : nullptr);
}

void TJxtThread::SetClientState(TTarvoClientState state, TTarvoJob* job) {
  // Declaring the connection lost needs consent: the window is told first, and the state follows
  // after AllowToDisconnect or Terminate. There is no overall time limit; the wait is merely
  // repeated every second. Other states are posted at once.
  if (state == mcsDisconnected) {
    // The job travels with 2030 and 2025 only as a reference: 2024 hands it over later.
    PostMessage(fWindow, kMsgDisconnecting, 0, reinterpret_cast<intptr_t>(job));
    while (!Terminated() &&
           !fDisconnectingEvent.Wait(std::chrono::milliseconds(1000), fTerminated)) {
    }
  }
  PostMessage(fWindow, kMsgClientState, state, reinterpret_cast<intptr_t>(job));
}

QString TJxtThread::ErrorText(int32_t code) {
  return ErrorText(code, Texts(), true);
}

QString TJxtThread::ErrorText(int32_t code, const TJxtWorkerTexts& texts, bool askLibrary) {
  // For a system other than the main one, "not connected" and "unavailable" get the clearing text
  // with the system's name. Otherwise a non-master connection named "Alpha" puts "Alpha: " before
  // the text. With askLibrary false the library is not called, as AddJob on the GUI thread
  // requires.
  const bool master = fIsMaster.load(std::memory_order_acquire);
  if ((!master || fSystemIndex.load(std::memory_order_acquire) != 0) &&
      (code == jxtErrNotConnected || code == jxtErrTsUnavailable))
    return Format(Genderize(texts.ClearingNotConnected, fSystemNameGender), fSystemName);
  const QString text = askLibrary ? fUlsoBridge->ErrorMsg(code, texts) : texts.NotConnected;
  return master ? text : fSystemName + QStringLiteral(": ") + text;
}

// Returns true while the link stands; otherwise it winds the connection down. The snapshot is
// taken while the handle is still open, and the queue is cleared last, after the window has
// agreed. Callers store the job's result beforehand, since the state messages refer to the job.
bool TJxtThread::CheckConnection(int32_t code, TTarvoJob* job) {
  if (fUlsoBridge->IsConnected(code))
    return true;
  CloseTablesAndSnapshot(true);
  QString text;
  fUlsoBridge->Disconnect(text, Texts());
  SetClientState(mcsDisconnected, job);
  ClearJobQueue(true);
  return false;
}

void TJxtThread::CloseTablesAndSnapshot(bool keepTables) {
  {
    std::lock_guard lock(fStateGuard);
    // Cleared first, so that when nothing can be read below no snapshot of an earlier connection
    // remains.
    fLastSnapshot.clear();
  }
  if (fUlsoBridge->Handle() < 0 || !fUlsoBridge->Loaded())
    return;
  // Tables stay open only if the system index is not 0 and keepTables is set. Index 0 closes them
  // in any case; index 2 closes them on an ordered disconnect but not on a lost connection.
  if (!(fSystemIndex != 0 && keepTables)) {
    for (int32_t handle : fCloseOnExitTables)
      fUlsoBridge->CloseTable(handle);
    fCloseOnExitTables.clear();
  }
  QByteArray snapshot;
  fUlsoBridge->GetSnapshot(snapshot);
  std::lock_guard lock(fStateGuard);
  fLastSnapshot = snapshot;
}

void TJxtThread::DisconnectWithNotification(TTarvoJob* job) {
  // For a connect job that fails after the library has already connected. It takes no snapshot,
  // and the caller must have marked the job as failed before.
  SetClientState(mcsDisconnecting, job);
  QString text;
  fUlsoBridge->Disconnect(text, Texts());
  SetClientState(mcsDisconnected, job);
}

std::unique_ptr<TTarvoJob> TJxtThread::CreateHeartbeatJob() {
  if (!HeartbeatNeeded() || fUlsoBridge->Handle() < 0)
    return nullptr;
  const uint32_t now = JxtTickCount();
  // The first beat is due more than 999 ms after the session start, later ones more than 4899 ms
  // after the last transaction. A transaction at 20000 makes the next one due at 24900, and each
  // further transaction puts it off.
  const bool due = fHeartbeatingStarted.load(std::memory_order_acquire)
                       ? now - fLastTransactionTime > 4899
                       : now - fSessionStartTime > 999;
  if (!due)
    return nullptr;
  fHeartbeatingStarted.store(true, std::memory_order_release);
  return std::make_unique<TTarvoHeartbeatJob>();
}

std::unique_ptr<TTarvoJob> TJxtThread::CreateCompleteWaitJob() {
  if (fUlsoBridge->Handle() < 0)
    return nullptr;
  std::lock_guard lock(fCompleteWaitGuard);
  if (fCompleteWaitTables.empty())
    return nullptr;
  // Refreshes the first unfinished table only, with the current load number so that DoRefresh does
  // not take it for stale. One is made on every pass until the table is complete, and TakeJob
  // prefers it to queued jobs other than a disconnect.
  auto job = std::make_unique<TTarvoRefreshJob>(fSystemIndex, LastOpenTableJob(), 1);
  job->AddTable(fCompleteWaitTables.front().Handle, fCompleteWaitTables.front().Ref);
  return job;
}

void TJxtThread::RemoveCompleteWait(const TTarvoRefreshJob& job) {
  std::lock_guard lock(fCompleteWaitGuard);
  // Only a refresh of exactly the table at the front takes it off the list; an ordinary refresh of
  // several tables changes nothing.
  if (job.Packet().size() == 1 && !fCompleteWaitTables.empty() &&
      job.Packet().front() == fCompleteWaitTables.front())
    fCompleteWaitTables.erase(fCompleteWaitTables.begin());
}

void TJxtThread::ReadStats(uint32_t& received, uint32_t& packetSize) {
  TJxtConnStats stats{};
  // The result is not tested: without the statistics add-on the structure stays zeroed, so callers
  // get sizes of 0 and not random values.
  fUlsoBridge->GetConnectionStats(stats);
  received = stats.LoktRecv;
  packetSize = stats.LoktPacketSize;
}

// ---- TJxtThread: handlers

void TJxtThread::DoConnect(TTarvoConnectJob& job) {
  // Index and master flag come first because ErrorText depends on them. The steps that follow
  // build on each other: logon, firm, server information, channel, interface, structure, snapshot.
  // A step that fails fatally after the logon marks the job as failed, disconnects with notice and
  // returns.
  fSystemIndex.store(job.SystemIndex(), std::memory_order_release);
  fIsMaster.store(job.IsMaster(), std::memory_order_release);
  {
    std::lock_guard lock(fCompleteWaitGuard);
    // Table handles of an earlier connection have no meaning for the new one.
    fCompleteWaitTables.clear();
  }
  SetClientState(mcsConnecting, &job);

  // A connect while connected is refused with the library's -14 and its text, though no
  // table is involved.
  int32_t result = jxtErrBadTable;
  QString text;
  std::unique_ptr<TTarvoExecuteReply> logonReply;
  if (fUlsoBridge->Handle() >= 0) {
    text = ErrorText(result);
  } else {
    QStringList& params = job.ConnectParams();
    // Compares the trimmed name before "=" without regard to case, so "boards = X" is removed as
    // well. A line without "=" stays.
    auto removeParam = [&](const QString& name) {
      params.removeIf([&](const QString& line) {
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        return equals >= 0 &&
               QStringView(line).left(equals).trimmed().compare(name, Qt::CaseInsensitive) == 0;
      });
    };
    if (fUlsoBridge->HasAddOn(jsaSelectBoards))
      removeParam(QStringLiteral("Boards"));
    // Any SystemIndex line already present is removed before the append, so the name occurs once
    // in the block.
    if (fUlsoBridge->OfflineMode()) {
      removeParam(QStringLiteral("SystemIndex"));
      params.append(QStringLiteral("SystemIndex=%1").arg(job.SystemIndex()));
    }
    job.SetParamString(StringToWin1251(params.join(QStringLiteral("\r\n"))));
    // Each session starts without heartbeats, and they have to be asked for again.
    SetHeartbeatNeeded(false);
    result = fUlsoBridge->Connect(job.ParamString(), text, logonReply);
    // The block holds the password and the crypto secrets; nothing needs it any more.
    job.ScrubSecrets();
  }
  // A successful result is a handle and not an error code, so the text is looked up for 0.
  job.SetResult(result >= 0, result, ErrorText(result >= 0 ? 0 : result), text,
                QStringLiteral("JxtConnect"));
  job.fPwdExpIn = -1;
  if (result < 0) {
    // The handle is still open when a second connect was refused. The existing connection goes on,
    // so the state returns to connected.
    SetClientState(fUlsoBridge->Handle() >= 0 ? mcsConnected : mcsDisconnected, &job);
    return;
  }

  fSessionStartTime = fLastTransactionTime = JxtTickCount();
  job.fUserID = job.ConnectParam(QStringLiteral("UserID"));
  job.fDllVersion = fUlsoBridge->GetVersion();
  if (logonReply) {
    auto param = [&](const char* name) { return logonReply->GetParam(QString::fromLatin1(name)); };
    // A value that is missing or not a number gives the fallback: " 15 " is 15, while an empty
    // "EXP" is -1, meaning not told.
    auto number = [&](const char* name, int fallback) {
      bool ok = false;
      const int value = param(name).trimmed().toInt(&ok);
      return ok ? value : fallback;
    };
    job.fFirmID = param("FI");
    // Removes padding, so "AB  " becomes "AB". A value of blanks only becomes empty and so leads
    // to GetFirmIdFromLogon below.
    while (job.fFirmID.endsWith(QLatin1Char(' ')))
      job.fFirmID.chop(1);
    const QString language = param("LN");
    job.fLanguage = language.isEmpty() ? QChar() : language[0];
    job.fUserType = number("UT", 0);
    job.fFirmType = number("FT", 0);
    job.fUserRole = param("UR");
    while (job.fUserRole.endsWith(QLatin1Char(' ')))
      job.fUserRole.chop(1);
    job.fPwdExpIn = number("EXP", -1);
    job.fMsgSetNo = number("MS", 0);
    job.fIfaceID = param("IFC");
  }
  const TJxtWorkerTexts texts = Texts();
  if (job.fFirmID.isEmpty() && !job.GetFirmIdFromLogon()) {
    const QString message = Format(texts.CantGetFirmId, job.ErrorMsg());
    // The first line becomes the error and the rest its details: "No firm\r\nTry again" gives "No
    // firm" and "Try again". Without a line break both get the whole message.
    const qsizetype split = message.indexOf(QStringLiteral("\r\n"));
    job.Failed(jxtErrCritical, split >= 0 ? message.left(split) : message,
               split >= 0 ? message.mid(split + 2) : message, QStringLiteral("GetFirmIdFromLogon"));
    DisconnectWithNotification(&job);
    return;
  }

  const bool mainSystem = job.SystemIndex() == 0 && job.IsMaster();
  if (fUlsoBridge->HasAddOn(jsaGetServInfo)) {
    QByteArray& info = job.fServerInfo;
    // The minimum size keeps the reads at 0 and 4 and the search from 67 inside the block.
    if (fUlsoBridge->GetServInfo(info) == 0 && info.size() >= kServInfoHead) {
      fSessionId.store(0, std::memory_order_release);
      fSystemId.store(0, std::memory_order_release);
      if (mainSystem) {
        const int32_t kind = ReadInt32(info, 0);
        gIsTestSystem.store(kind > 1, std::memory_order_release);
        gIsTestSystemData.store(kind > 1 || kind < 0, std::memory_order_release);
      }
      fSessionId.store(ReadInt32(info, 4), std::memory_order_release);
      // A text of 5 bytes has its NUL at 72, and the system id is then at 72 + 1 + 13 = 86, which
      // needs a block of at least 87 bytes. If the text has no end or the block is shorter, the id
      // stays 0.
      const qsizetype end = info.indexOf('\0', kServInfoHead);
      if (end >= 0 && info.size() - (end + 1) >= 14)
        fSystemId.store(info[end + 1 + 13], std::memory_order_release);
    }
    if (mainSystem && IsTestVersion() && !IsTestSystem()) {
      // A test build is a version the production system does not support.
      job.Failed(jxtErrVersion, texts.TestToWarError, texts.TestToWarText,
                 QStringLiteral("JxtGetServInfo"));
      DisconnectWithNotification(&job);
      return;
    }
  }

  // Reported as found: whether to go on over a channel that is not secure is asked by the
  // logon dialogs, which read this status.
  TJxtConnStats stats{};
  if (fUlsoBridge->GetConnectionStats(stats) != 0) {
    job.fChannelStatus = mchUnknown;
  } else if (!(stats.Properties & 2U)) {
    job.fChannelStatus = mchNotSecure;
  } else {
    TJxtConnCertificate server{};
    // Connected over a secure channel, the server's certificate decides. The order matters: one
    // that is both revoked and expired is reported as revoked.
    if (fUlsoBridge->ConnectionCerts(nullptr, &server) != 0 || server.CertType == 0)
      job.fChannelStatus = mchCertError;
    else if (server.CertRevoked != 0)
      job.fChannelStatus = mchCertRevoked;
    else if (server.CertExpired != 0)
      job.fChannelStatus = mchCertExpired;
    else
      job.fChannelStatus = mchSecure;
  }

  {
    // The id from the logon reply wins over the "Interface" parameter, and job and thread end up
    // with the same one. It must be set before QueryUpdateInfo, which uses it as the data set
    // name.
    std::lock_guard lock(fStateGuard);
    if (!job.fIfaceID.isEmpty()) {
      fInterfaceID = job.fIfaceID;
    } else {
      fInterfaceID = job.ConnectParam(QStringLiteral("Interface"));
      job.fIfaceID = fInterfaceID;
    }
  }

  if (mainSystem && !fTurnOffAutoUpdate && IsTestVersion() == IsTestSystem() &&
      fUlsoBridge->HasAddOn(jsaGetExtData) && fUlsoBridge->HasAddOn(jsaGetExtDataRange))
    QueryUpdateInfo();

  SetClientState(mcsLoadingMetadata, &job);
  TJxtMsg* buffer = nullptr;
  result = fUlsoBridge->Structure(job.fVersion, buffer);
  if (result != 0) {
    job.Failed(result, ErrorText(result), ReplyErrorText(result, buffer),
               QStringLiteral("JxtStructure"));
    DisconnectWithNotification(&job);
    return;
  }
  job.SetTarvoData(buffer);

  const int oldSessionId = job.SessionID();
  const int sessionId = SessionId();
  job.SetSessionID(sessionId);
  // Sequence numbers are valid within one session only. With session 512 stored and 512 reported,
  // a snapshot is restored; with 513 reported it is not, and the reason is noted in the job.
  // Offline it is passed to the library in any case.
  if ((oldSessionId == sessionId && !job.Snapshot().isEmpty()) || fUlsoBridge->OfflineMode()) {
    SetClientState(mcsRestoringSeqNums, &job);
    QString snapshotText;
    result = fUlsoBridge->SetSnapshot(job.Snapshot(), snapshotText);
    if (result == 0) {
      job.fSnapshotRestored = TTarvoConnectJob::srrSuccess;
      SetClientState(mcsConnected, &job);
    } else if (result == jxtErrTradingSystem || result == jxtErrBadArgument) {
      job.fSnapshotRestored = TTarvoConnectJob::srrFailed;
      SetClientState(mcsConnected, &job);
    } else {
      job.fSnapshotRestored = TTarvoConnectJob::srrFailed;
      job.Failed(result, ErrorText(result), snapshotText, QStringLiteral("JxtSetSnapshot"));
      DisconnectWithNotification(&job);
      // The structure was already stored in the job, but a connect that failed must not carry one.
      job.SetTarvoData(nullptr);
    }
  } else {
    if (!job.fReason.isEmpty())
      job.fReason += QLatin1Char('\n');
    job.fReason +=
        Format(QStringLiteral("Snapshot: 0x%p, session ID: %d -> %d"),
               static_cast<const void*>(job.Snapshot().constData()), oldSessionId, sessionId);
    SetClientState(mcsConnected, &job);
  }
  // Unless the session was resumed, the remembered handles belong to an earlier one and must not
  // be closed later in this one.
  if (job.fSnapshotRestored != TTarvoConnectJob::srrSuccess)
    fCloseOnExitTables.clear();
}

void TJxtThread::QueryUpdateInfo() {
  try {
    TJxtMsg* buffer = nullptr;
    if (fUlsoBridge->GetExtData(InterfaceID(), QStringLiteral("UPG64"), buffer) != 0 || !buffer)
      return;
    auto document = std::make_unique<TXmlDocument>(
        ReadUpdateManifest(QByteArrayView(buffer->Data, qsizetype(buffer->DataLen))));
    // Ownership of the document passes to the message, with ReleaseDocument as its release
    // function.
    PostMessage(fWindow, kMsgUpdateInfo, 1, reinterpret_cast<intptr_t>(document.release()),
                ReleaseDocument);
  } catch (...) {
    // The update information is optional: a bad manifest is ignored.
  }
}

void TJxtThread::DoDisconnect(TTarvoJob& job) {
  SetClientState(mcsDisconnecting, &job);
  CloseTablesAndSnapshot(false);
  QString text;
  const int32_t result = fUlsoBridge->Disconnect(text, Texts());
  // The text comes from Disconnect itself, since the library is already released and could not be
  // asked again here.
  job.SetResult(result == 0, result, text, QString(), QStringLiteral("JxtDisconnect"));
  SetClientState(mcsDisconnected, &job);
}

void TJxtThread::DoSelectBoards(TTarvoJob& job) {
  QString text;
  const int32_t result = fUlsoBridge->SelectBoards(job.ParamString(), text);
  // Counts as a transaction and so puts off the next heartbeat.
  fLastTransactionTime = JxtTickCount();
  job.SetResult(result == 0, result, ErrorText(result), text, QStringLiteral("JxtSelectBoards"));
  if (result != 0)
    CheckConnection(result, &job);
}

void TJxtThread::DoOpenTable(TTarvoLoadTableJob& job) {
  uint32_t before = 0, after = 0, packetSize = 0;
  ReadStats(before, packetSize);
  TJxtMsg* buffer = nullptr;
  const int32_t result =
      fUlsoBridge->OpenTable(job.MessageName(), job.ParamString(), job.Complete(), buffer);
  ReadStats(after, packetSize);
  job.SetLoktPacketSize(packetSize);
  // The size is the growth of the connection's counter of received bytes across the call: 1000
  // before and 4600 after give 3600.
  job.SetLoktDataSize(after - before);
  job.SetResult(result >= 0, result, ErrorText(result < 0 ? result : 0),
                ReplyErrorText(result, buffer),
                TableCallSource(job.MessageName(), job.ParamString()));
  if (result < 0) {
    CheckConnection(result, &job);
    return;
  }
  job.SetTarvoData(buffer);
  // Tables that stay open for updates are remembered under their handle, so that
  // CloseTablesAndSnapshot can close them.
  if (!job.HasMsg() || job.MsgUpdateable()) {
    if (!job.InfoRequest() && job.CloseOnExit())
      fCloseOnExitTables.push_back(result);
  }
  // A table that will not be refreshed is closed at once. The code held its handle until now, and
  // -1 keeps anyone from using the closed handle.
  if ((job.HasMsg() && !job.MsgUpdateable()) || job.InfoRequest()) {
    fUlsoBridge->CloseTable(result);
    job.SetErrorCode(-1);
  }
  if (!job.AllDataGot()) {
    // A new load number makes older refreshes stale: if the counter was 4, this job gets 5, and
    // DoRefresh drops a queued refresh made at 4.
    job.fJobUID = fLastOpenTableJob.fetch_add(1, std::memory_order_acq_rel) + 1;
    if (job.HasMsg() && !job.Complete() && job.MsgUpdateable() && job.MsgCompleteWait())
      AppendCompleteWait(result, job.fTableID);
  }
}

bool TJxtThread::DoRefresh(TTarvoRefreshJob& job) {
  if (job.LastOpenTableJob() < LastOpenTableJob())
    return false; // stale: a load since then brings newer data
  int added = 0;
  int32_t result = fUlsoBridge->AddTables(job, added);
  // After a critical error the tables accepted before it are still refreshed; any other error
  // fails the job at once.
  if (result != 0 && result != jxtErrCritical) {
    job.Failed(result, ErrorText(result), QString(), QStringLiteral("JxtAddTable"));
    CheckConnection(result, &job);
  } else if (added > 0) {
    uint32_t before = 0, after = 0, packetSize = 0;
    ReadStats(before, packetSize);
    TJxtMsg* buffer = nullptr;
    result = fUlsoBridge->Refresh(buffer);
    ReadStats(after, packetSize);
    job.SetLoktPacketSize(packetSize);
    job.SetLoktDataSize(after - before);
    job.SetResult(result == 0, result, ErrorText(result), ReplyErrorText(result, buffer),
                  QStringLiteral("JxtRefresh"));
    if (result == 0)
      job.SetTarvoData(buffer);
    else
      CheckConnection(result, &job);
  }
  // The table stays on the waiting list only if the refresh succeeded and more data is to come.
  // After a failure it is removed, or the worker would ask for it without end.
  if (!(job.Success() && !job.AllDataGot()))
    RemoveCompleteWait(job);
  return true;
}

void TJxtThread::DoExecTrans(TTarvoExecuteJob& job) {
  QString text;
  const int32_t result = fUlsoBridge->ExecTrans(job.MessageName(), job.ParamString(),
                                                job.MultiReply(), text, job.Replies());
  // The parameters may hold secrets, so they are wiped as soon as the library has returned.
  job.ScrubSecrets();
  fLastTransactionTime = JxtTickCount();
  job.SetResult(result == 0, result, ErrorText(result), text,
                Format(QStringLiteral("JxtExecTrans(%s)"), job.MessageName()));
  // Checked after a success too, unlike in the other handlers, so a link lost during the
  // transaction is noticed right away.
  CheckConnection(result, &job);
}

void TJxtThread::DoCloseTable(TTarvoCloseTableJob& job) {
  const int32_t result = fUlsoBridge->CloseTable(job.TableHandle());
  job.SetResult(result == 0, result, ErrorText(result), QString(), QStringLiteral("JxtCloseTable"));
  // A closed handle is forgotten, or CloseTablesAndSnapshot would close it a second time.
  if (result == 0)
    std::erase(fCloseOnExitTables, job.TableHandle());
  else
    CheckConnection(result, &job);
}

bool TJxtThread::DoDelayedLoad(TTarvoLoadTableJob& job) {
  // Waiting for an external lookup: the job comes back in 500 ms instead of holding the
  // worker, so that transactions queued meanwhile go first.
  if (job.WaitForExternalLookup()) {
    job.DelayLoad(false);
    job.TryAgain(); // free to be claimed (or cancelled) again
    // Queue entry and due time are added under one lock, so RevokeJob or ClearJobQueue cannot
    // remove the job in between and leave its due time behind. Once the lock is released the GUI
    // thread may free the job, so it must not be used after that.
    std::lock_guard lock(fQueueGuard);
    QueueAppend(&job);
    fDueTimes.emplace_back(&job, TClock::now() + std::chrono::milliseconds(500));
    return false;
  }
  job.SetSuccess(true);
  return true;
}

void TJxtThread::DoGetExtData(TTarvoExtDataJob& job) {
  // Asks for at most 10240 bytes at a time, so that other jobs get their turn between the pieces
  // of a large file.
  const uint32_t chunk = std::min<uint32_t>(job.Size(), 10240);
  TJxtMsg* buffer = nullptr;
  const int32_t result =
      fUlsoBridge->GetExtDataRange(job.DataSetID(), job.FileID(), job.Offset(), chunk, buffer);
  job.SetResult(result == 0, result, ErrorText(result), ReplyErrorText(result, buffer),
                QStringLiteral("JxtGetExtData"));
  if (result != 0) {
    CheckConnection(result, &job);
    return;
  }
  job.SetTarvoData(buffer);
  const uint32_t got = buffer ? buffer->DataLen : 0;
  if (got == 0 && job.Size() > 0) {
    // Asking again at the same offset would get nothing again, for ever.
    job.Failed(jxtErrTradingSystem, ErrorText(jxtErrTradingSystem),
               Format(QStringLiteral("No data for \"%s\" at offset %u"), job.FileID(),
                      unsigned(job.Offset())));
    return;
  }
  // With a Size of 25000 the piece is 10240 bytes and more follows; with 4520 received in full,
  // nothing does. A shorter piece than asked for also leads to a further request.
  job.SetMoreToLoad(got < job.Size());
}

void TJxtThread::DoCertInfo(TTarvoCertInfoJob& job) {
  TJxtConnCertificate mine{}, server{};
  const int32_t result = fUlsoBridge->ConnectionCerts(&mine, &server);
  // The certificates are stored only on success, so a failed job does not carry empty records as
  // if they were real.
  if (result == 0)
    job.SetCerts(TConnCertificate::FromRecord(mine), TConnCertificate::FromRecord(server));
  job.SetResult(result == 0, result, ErrorText(result), QString(),
                QStringLiteral("JxtConnectionCerts"));
  if (result != 0)
    CheckConnection(result, &job);
}

void TJxtThread::DoGoOffline(TTarvoJob& job) {
  job.SetSilent(true);
  // Does nothing for an online connection. Offline, the unavailable code makes IsConnected say no
  // if the library cannot report its status, and CheckConnection then closes everything down as
  // after a lost link.
  if (fUlsoBridge->OfflineMode())
    CheckConnection(jxtErrTsUnavailable, &job);
}
