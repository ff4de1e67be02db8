/*
 * Drives one logon session with a trading system. Requests are pushed to a queue as jobs, a worker
 * thread runs them, and their results come back as posted messages that WndProc hands to a
 * handler. A successful connect parses the server's structure into a market model, overlays it on
 * the store, and then lets pending jobs go. Refresh packets are buffered and applied in order of
 * arrival, ahead of whatever other job finishes after them. Three members describe the session:
 * fConnectAttempted is what was asked for, fState is what the worker reported, and
 * fConnectEstablished says that model and store are ready and still have to be saved.
 */
#include "Core/Session/zoJxt.h"

#include "Base/DialogParams.h"
#include "Base/TaskDialogs.h"
#include "Base/zoAccessManager.h"
#include "Base/zoSettings.h"
#include "Core/Connection/zoJxtConsts.h"
#include "Core/Connection/zoJxtTables.h"
#include "Core/Session/zoJxtOptions.h"
#include "Core/Session/zoOpenedTables.h"
#include "Core/Session/zoOrderQueue.h"
#include "Core/Session/zoTarvoBuffer.h"
#include "Core/Session/zoUlso.h"
#include "Core/Session/zoUlsoSessions.h"
#include "Core/Validation/zoValidationManager.h"
#include "Platform/Rtl/Format.h"
#include "Platform/Rtl/SameText.h"
#include "Platform/Rtl/Win1251Text.h"
#include "Platform/Rtl/Xml.h"
#include "libraries/Rvs/Source/Data/RvsParams.h"
#include "libraries/Rvs/Source/Data/RvsRecordList.h"
#include "libraries/Rvs/Source/Data/RvsRecords.h"
#include "libraries/Rvs/Source/Data/RvsStore.h"
#include "libraries/Rvs/Source/Data/RvsTables.h"

#include <QCoreApplication>
#include <QThread>

#include <cxxabi.h>

#include <cstdlib>
#include <cstring>
#include <typeinfo>

namespace {

// A private message: the dialogs deferred by the handlers are shown.
constexpr uint32_t kMsgShowDialogs = 2100;
// The timer's id comes back as the WParam of WM_TIMER, which is how HandleTimer tells the two
// timers apart.
constexpr int kRefreshTimer = 1;
constexpr int kEmergentTimer = 2;
// Compared with a difference of two JxtTickCount values: a job that has run at least this long is
// shown as long processing.
constexpr uint32_t kLongProcessing = 1001;
// The modal result of the error dialog's button that shows where the log files are.
constexpr int32_t kShowLogResult = 100;
// The master's check that the other sessions have gone runs again after this long (ms).
constexpr int kDisconnectCheckDelay = 10;

// The typeid of a reference to a polymorphic class gives the type actually thrown, not
// std::exception. If demangling fails the text is just "Exception"; the pointer may then be null,
// which free accepts.
QString ExceptionClassName(const std::exception& error) {
  int status = 0;
  char* name = abi::__cxa_demangle(typeid(error).name(), nullptr, nullptr, &status);
  QString text = status == 0 && name ? QString::fromLatin1(name) : QStringLiteral("Exception");
  std::free(name); // NOLINT(cppcoreguidelines-no-malloc): allocated by the demangler
  return text;
}

// The library's own exceptions carry a QString, which is taken as it is; the text of other
// exceptions is read as UTF-8.
QString ExceptionMessage(const std::exception& error) {
  if (const auto* e = dynamic_cast<const Exception*>(&error))
    return e->Message();
  return QString::fromUtf8(error.what());
}

// The first line and the rest (both the whole text without a line break).
std::pair<QString, QString> SplitFirstLine(const QString& text) {
  const qsizetype at = text.indexOf(QLatin1Char('\n'));
  // ShowError and HandleConnected compare the two parts and take equality to mean that there is no
  // second part, so both must stay identical here.
  if (at < 0)
    return {text, text};
  QString first = text.left(at);
  // "a\r\nb" gives "a" and "b": the carriage return belongs to the line break and must not end up
  // in a heading.
  if (first.endsWith(QLatin1Char('\r')))
    first.chop(1);
  return {first, text.mid(at + 1)};
}

// These are the jobs that a secondary system submits again when they fail while disconnected or
// come back unsent, instead of telling the caller of a failure.
bool IsLoadCloseOrDelayed(const TTarvoJob* job) {
  const TTarvoJobType type = job->JobType();
  return type == tjtLoadTable || type == tjtCloseTable || type == tjtDelayedLoadTable;
}

// Maps the letter of the connected system to a set of market bits. An unlisted letter is decided
// by the model: one that defines the type FOSECTYPES counts as derivatives and commodities,
// anything else as the securities markets. ParseStructure then checks the set against the markets
// the program supports.
TRvsMarketTypes MarketsOfSystem(char systemId, const TTarvoIface* model) {
  switch (systemId) {
  case 'P':
    return MarketBit(mktEquities) | MarketBit(mktGko) | MarketBit(mktDeposits) |
           MarketBit(mktClearing);
  case 'C':
    return MarketBit(mktCurrency) | MarketBit(mktClearing);
  case 'F':
    return MarketBit(mktFO);
  case 'Z':
    return MarketBit(mktCommodity);
  case 'A':
    return MarketBit(mktClearing);
  case 'U':
    return MarketBit(mktAuction);
  default:
    if (model && model->Types.FindType(QStringLiteral("FOSECTYPES")))
      return MarketBit(mktFO) | MarketBit(mktCommodity);
    return MarketBit(mktEquities) | MarketBit(mktGko) | MarketBit(mktDeposits);
  }
}

} // namespace

// ---- construction

TJxtClient::TJxtClient(const QString& id, const QString& name, TWordGender nameGender,
                       TStatusIndicator* indicator, const QString& libraryFolder)
    : fID(id), fName(name), fNameGender(nameGender), fIndicator(indicator) {
  // The clock and the statistics exist before the worker is created, since the handlers of its
  // messages use both. The queue comes last because it works on the raw thread pointer.
  fSystemDateTime = std::make_unique<TJxtSystemDateTime>();
  fSystemDateTime->OnProblems = [this] { HandleProblems(); };
  fSystemDateTime->OnSyncTimeOff = [] { SetSyncKQTimeOption(false); };
  fStatistics = std::make_unique<TJxtClientStatistics>(indicator);
  fStatistics->OnProblems = [this] { HandleProblems(); };
  IPostMessageListener* listener = this;
  fRefreshTimer = std::make_unique<TListenTimer>(listener, nullptr, kRefreshTimer);
  fRefreshTimer->setInterval(100);
  fRefreshTimer->SetEnabled(true);
  fEmergentRefreshTimer = std::make_unique<TListenTimer>(listener, nullptr, kEmergentTimer);
  // Only the interval is set and the timer stays off. CompleteTransaction switches it on when a
  // transaction calls for an early refresh, and HandleTimer switches it off again at the first
  // tick.
  fEmergentRefreshTimer->setInterval(100);
  // The switch is accepted with or without the slash, and in any letter case.
  const bool noCheckUpdate =
      QCoreApplication::arguments().contains(QStringLiteral("nocheckupdate"),
                                             Qt::CaseInsensitive) ||
      QCoreApplication::arguments().contains(QStringLiteral("/nocheckupdate"), Qt::CaseInsensitive);
  fThread = std::make_unique<TJxtThread>(listener, noCheckUpdate, name.isEmpty() ? id : name,
                                         nameGender, libraryFolder);
  fJobQueue = std::make_unique<TJxtJobQueue>(fThread.get());
}

// Clearing fAlive comes first: the delayed disconnect check and the dialog loop hold it weakly and
// read it before they touch the client again.
TJxtClient::~TJxtClient() {
  *fAlive = false;
  fRefreshTimer.reset();
  fEmergentRefreshTimer.reset();
  fRefreshPacketList.reset();
  // The worker goes first: once it has been joined nothing more is posted to this client.
  // Its queued jobs and the messages already posted here are freed undelivered (a message
  // for a listener that has gone is released, not delivered).
  if (fThread) {
    // A session that is still up has its waiting jobs cleared while the thread behind the queue
    // still exists.
    if (fConnectAttempted && fState == mcsConnected)
      fJobQueue->Clear(true);
    fThread.reset();
  }
  fJobQueue.reset();
  // The books were built over tables reached through the model, so they go before it.
  fOrderBooks.reset();
  fMarket.reset();
  fTableCache.reset();
}

// The executor is borrowed, not owned, and the handlers here test it for null before using it.
// Attach before Connect, because the system index is copied into the connect job.
void TJxtClient::AttachExecutor(IJxtExecutor* executor, int systemIndex) {
  fExecutor = executor;
  fSystemIndex = systemIndex;
}

// ---- connect and disconnect

void TJxtClient::ResetForConnect() {
  // A session whose disconnect has not completed yet still has its tables to save, and they
  // point into the model about to go: they are saved now, and forgotten.
  SaveEstablishedSession(!IsMainSystem());
  // Whatever points into the model is dropped before the model itself: the executor's opened
  // tables, the user observer, the order books. The queue and the statistics are then told that
  // there is no market.
  if (fExecutor)
    fExecutor->ForgetSessionTables(this);
  fUsersObserver.reset();
  // Connect reads the count before calling this and puts it back afterwards, so only a reset made
  // from outside, as by the master's connect, really starts it from zero.
  fConnectCount = 0;
  fFatalError = false;
  fSessionUID.clear();
  fOrderBooks.reset();
  fMarket.reset();
  fJobQueue->SetMarket(nullptr);
  fStatistics->ClearMarket();
}

// Drops the model in the same order as ResetForConnect, but saves nothing and leaves the connect
// count, the error flag and the session identifier alone. Buffered packets go too, since they
// could no longer be bound to a table.
void TJxtClient::ReleaseStore() {
  fRefreshPacketList.reset();
  if (fExecutor)
    fExecutor->ForgetSessionTables(this);
  fUsersObserver.reset();
  fOrderBooks.reset();
  fMarket.reset();
  fJobQueue->SetMarket(nullptr);
  fStatistics->ClearMarket();
}

bool TJxtClient::Connect(TJxtSrlDllType dllKind, const QString& profileName,
                         const QStringList& params, TRvsStore* store, TRvsStore* mainStore,
                         bool useCachedData) {
  // Connecting only prepares and queues a job: the return value tells how the push went, not
  // whether the logon succeeded. That arrives later in HandleConnectJobDone.
  fStore = store;
  fMainStore = mainStore;
  fDllKind = dllKind;
  // Written directly, because a new session may serve other markets and SetMarketType would refuse
  // to widen a set that is already known.
  fMarketType = 0;
  // Packets of the previous session are thrown away unapplied; their tables belong to the model
  // that is about to be replaced.
  fRefreshPacketList.reset();
  fConnectParams = params;
  fProfileName = profileName;
  // A reconnect keeps the count: it makes the next connect use the cache and re-select boards.
  const int connectCount = fConnectCount;
  // Other sessions on the same store have models overlaid on it as well. They save and drop theirs
  // before the master connects afresh.
  if (fSessionClients && IsMaster() && UsesMainStore()) {
    for (TJxtClient* client : fSessionClients())
      if (client != this && client->fStore == store)
        client->ResetForConnect();
  }
  ResetForConnect();
  fConnectCount = connectCount;
  fStatistics->Reset();
  fSystemDateTime->Reset();
  fJobQueue->Reset();

  // This job first serves to carry the prepared parameters, by which the cache looks the session
  // up. Without a cache it is pushed as it stands, with session number 0 and an empty snapshot.
  auto job = std::make_unique<TTarvoConnectJob>(PrepareConnectParams(dllKind, params), 0,
                                                QByteArray(), dllKind, fSystemIndex, IsMaster());
  if (fTableCache) {
    // A reconnect asks for the cached session even when the caller did not: with fConnectCount at
    // 1 the second argument is true whatever useCachedData says.
    const IJxtTableCache::TCachedSession cached =
        fTableCache->CachedSession(job->ConnectParams(), useCachedData || fConnectCount > 0);
    job = std::make_unique<TTarvoConnectJob>(job->ConnectParams(), cached.SessionID,
                                             cached.Snapshot, dllKind, fSystemIndex, IsMaster());
    job->fReason = cached.Reason;
  }
  fConnectAttempted = true;
  // The queue takes over the job, as it does wherever a released job is pushed or submitted.
  return fJobQueue->Push(job.release());
}

// The flag falls before the job is pushed, so a second call does nothing until the next Connect.
// Pending jobs are cleared first; clearing after the push would take the disconnect job away as
// well.
void TJxtClient::Disconnect(bool clearPendingJobs) {
  if (!fConnectAttempted)
    return;
  fConnectAttempted = false;
  if (clearPendingJobs)
    fJobQueue->Clear(true);
  fJobQueue->Push(new TTarvoSimpleJob(tjtDisconnect));
}

// The result says whether the cache lets this session stay offline, not whether a job was pushed:
// a repeated call still returns true without pushing again. On false the caller has to call
// Disconnect itself, as CheckSessionsDisconnected does.
bool TJxtClient::GoOffline() {
  const bool offline = fTableCache && fTableCache->WorksOffline();
  if (offline && fConnectAttempted) {
    fConnectAttempted = false;
    fJobQueue->Push(new TTarvoSimpleJob(tjtGoOffline));
  }
  return offline;
}

// Events are pumped only on the application's own thread. The state is read again afterwards,
// since a message handled in between may have ended the session, and events may run any handler of
// this class.
bool TJxtClient::ProcessMessages(int /*timeout*/) {
  if (fState == mcsConnected && QThread::currentThread() == QCoreApplication::instance()->thread())
    QCoreApplication::processEvents();
  return fState == mcsConnected;
}

// The answer comes asynchronously: NotifyJobDone calls onDone in place of the general OnJobDone
// event.
void TJxtClient::GetConnectionCerts(const TTarvoJobDoneEvent& onDone) {
  auto job = std::make_unique<TTarvoCertInfoJob>();
  job->SetOnDone(onDone);
  fJobQueue->Push(job.release());
}

// Searches the parameters as they were given to Connect, without the registered overrides, and the
// first match wins. The name is trimmed but the value is not: "HOST = a" yields " a". A line that
// starts with the equals sign has no name and is passed over.
QString TJxtClient::ConnectParamValue(const QString& name) const {
  for (const QString& line : fConnectParams) {
    const qsizetype equals = line.indexOf(u'=');
    if (equals > 0 && SameIdentifier(QStringView(line).left(equals).trimmed(), name))
      return line.mid(equals + 1);
  }
  return {};
}

// The caller's structure is cleared and its Size filled in before the request. Even with
// raiseErrors, a rejected request and an unavailable server are returned as codes and not thrown,
// so the result must still be looked at.
int32_t TJxtClient::GetConnectionStats(TJxtConnStats& stats, bool raiseErrors) {
  std::memset(&stats, 0, sizeof(stats));
  stats.Size = sizeof(stats);
  QString errorText;
  const int32_t result = fThread->GetConnectionStats(stats, errorText);
  if (raiseErrors && result != jxtOk && result != jxtErrRejected && result != jxtErrTsUnavailable)
    throw EJxtError(errorText, QStringLiteral("JXTConnectionStats"));
  return result;
}

// Asks for a reload of the system time table; the clock itself is set when the decoded row reaches
// HandleSysTimeRow. Without a model or that table it either throws or returns quietly, as
// reportErrors says.
void TJxtClient::SynchronizeTime(bool reportErrors) {
  check(IsMainSystem(), "SynchronizeTime: only the main system keeps the time");
  TTarvoMessage* table = fMarket ? fMarket->Tables.FindByType(tttSysTime) : nullptr;
  if (!table) {
    if (reportErrors)
      throw EJxtError(QStringLiteral("SYSTIME table is not found in KQ"),
                      QStringLiteral("SynchronizeTime"));
    return;
  }
  if (fExecutor) {
    const TRvsParams params;
    table->Reference = fExecutor->LoadTable(this, table, &params, tltReload);
  }
}

// Keys are kept in upper case so that PrepareConnectParams finds them however the source spells
// the name. An empty value removes the override; with allowNulls it is stored, and the parameter
// then goes out as "NAME=".
void TJxtClient::RegisterConnectParam(const QString& name, const QString& value, bool allowNulls) {
  const QString key = name.toUpper();
  if (value.isEmpty() && !allowNulls)
    fConnectParamOverride.erase(key);
  else
    fConnectParamOverride[key] = value;
}

// Replaces values and keeps names as written: with SERVER registered as "b", the line "Server=a"
// becomes "Server=b". Lines without an equals sign pass unchanged. An override whose name is not
// in the source is not added, PREFBROADCAST for the local library being the exception.
QStringList TJxtClient::PrepareConnectParams(TJxtSrlDllType dllKind,
                                             const QStringList& source) const {
  QStringList target;
  bool hasPrefBroadcast = false;
  for (const QString& line : source) {
    const qsizetype at = line.indexOf(QLatin1Char('='));
    if (at < 0) {
      target << line;
      continue;
    }
    const QString name = line.left(at);
    const QString key = name.toUpper();
    // The computer's clock follows the server only through the session clock, with the
    // user's option: the library is never asked to set it.
    if (key == QLatin1String("SYNCSYSTEMCLOCK"))
      continue;
    // Remembered so that the parameter is not appended a second time below when the source already
    // has it.
    hasPrefBroadcast = hasPrefBroadcast || key == QLatin1String("PREFBROADCAST");
    const auto found = fConnectParamOverride.find(key);
    target << (found != fConnectParamOverride.end() ? name + QLatin1Char('=') + found->second
                                                    : line);
  }
  if (dllKind == dllLocal && !hasPrefBroadcast) {
    const auto found = fConnectParamOverride.find(QStringLiteral("PREFBROADCAST"));
    if (found != fConnectParamOverride.end())
      target << QStringLiteral("PREFBROADCAST=") + found->second;
  }
  return target;
}

// An interface and a server are needed, and with them either a broadcast address and service
// together or a host. Only the presence of the key counts, so a value registered as empty with
// allowNulls passes too.
bool TJxtClient::IsConnectParamsConfigured() const {
  auto has = [this](const char* key) {
    return fConnectParamOverride.count(QLatin1String(key)) > 0;
  };
  return !fConnectParamOverride.empty() && has("INTERFACE") && has("SERVER") &&
         ((has("BROADCAST") && has("SERVICE")) || has("HOST"));
}

// Zero stands for "not known yet", which is the state from Connect until ParseStructure has set
// the markets. Asking in between throws.
TRvsMarketTypes TJxtClient::MarketType() const {
  if (fMarketType == 0)
    throw EJxtError(QStringLiteral("unknown market type!"), QStringLiteral("GetMarketType"));
  return fMarketType;
}

// A known set can be narrowed but not widened. With equities and clearing set, equities alone is
// accepted, while equities and currency throws because of the currency bit. Zero is accepted and
// makes the type unknown again.
void TJxtClient::SetMarketType(TRvsMarketTypes value) {
  if (value != 0 && fMarketType != 0 && (value & ~fMarketType) != 0)
    throw EJxtError(QStringLiteral("Cannot expand MarketType"), QStringLiteral("SetMarketType"));
  fMarketType = value;
  if (fMarket && value != 0)
    fMarket->SetMarketType(value);
  // The access manager is shared by the program, so only the main system on the main store sets
  // its markets, cut down to those the program supports.
  if (IsMainSystem() && UsesMainStore())
    AccessManager().SetMarketType(value & SupportedMarkets());
}

// Clamps rather than refuses: 0.1 becomes 0.2 for the main system and 1.0 for a secondary one, and
// 90 becomes 60 for both.
void TJxtClient::SetRefreshInterval(double value) {
  const double minimum = IsMainSystem() ? 0.2 : 1.0;
  fRefreshInterval = std::min(std::max(value, minimum), 60.0);
}

// The event is posted, so its handlers run from the message loop and not inside the caller. An
// unchanged value is not announced. ResetForConnect clears the field, so the same identifier is
// announced again after a reconnect.
void TJxtClient::SetSessionUID(const QString& value) {
  if (value == fSessionUID)
    return;
  check(!value.isEmpty(), "SetSessionUID: empty session identifier");
  fSessionUID = value;
  PostMessage(this, kMsgSessionUID, 0, 0);
}

// Jobs and opened tables can still hold a message of an earlier model. Such a message is looked up
// by name in the present one, and a name the present model lacks is an error. The result is good
// only as long as the model stays.
TTarvoMessage* TJxtClient::BindMessage(TTarvoMessage* message) const {
  if (message->Market == fMarket.get() && fMarket)
    return message;
  TTarvoMessage* bound = nullptr;
  if (fMarket)
    bound =
        (message->IsTable() ? fMarket->Tables : fMarket->Transactions).FindMessage(message->Name());
  if (!bound)
    throw EJxtError(QStringLiteral("Message %1 not found on market %2")
                        .arg(message->Name(), fMarket ? fMarket->Name() : fID),
                    QStringLiteral("TJXTClient.BindMessage"));
  return bound;
}

// ---- messages

void TJxtClient::HandleMessage(TMessage& message) {
  WndProc(message);
}

void TJxtClient::WndProc(TMessage& message) {
  // NOLINTBEGIN(performance-no-int-to-ptr): LParam carries the addresses of jobs
  switch (message.Msg) {
  case WM_TIMER:
    HandleTimer(int(message.WParam));
    break;
  // The address in LParam is the job itself: wrapping it here makes this client its owner, and it
  // is freed after handling unless it is released to the queue again.
  case kMsgJobDone:
    HandleJobDone(std::unique_ptr<TTarvoJob>(reinterpret_cast<TTarvoJob*>(message.LParam)));
    break;
  // The job is only lent here, and may be null. It must not be freed or kept, so
  // HandleStateChanged copies what it needs from it.
  case kMsgClientState:
    HandleStateChanged(TTarvoClientState(message.WParam),
                       reinterpret_cast<TTarvoJob*>(message.LParam));
    break;
  // Posted by UserTypeKnown. The order books depend on the user's role, so they are attached
  // before listeners hear that it is known.
  case kMsgUserTypeGot:
    try {
      AttachOwnOrderBooks();
      if (OnUserTypeKnown)
        OnUserTypeKnown(this);
    } catch (const std::exception& e) {
      ShowError(e, QStringLiteral("TJXTClient.WndProc(WM_USERTYPEGOT)"));
    }
    break;
  // With WParam 1 the message brings a document that its receiver owns, so it is freed here.
  case kMsgUpdateInfo:
    if (message.WParam == 1)
      delete reinterpret_cast<TXmlDocument*>(message.LParam);
    break;
  case kMsgTimeSyncFailed:
    ReportTimeSyncFailed(int(message.WParam));
    break;
  // From the second successful connect on, the boards chosen earlier are selected again, and this
  // is queued before the jobs that were held back are released.
  case kMsgConnected:
    if (fConnectCount >= 2)
      fJobQueue->Push(new TTarvoSelectBoardsJob(fSelectedBoards));
    fJobQueue->SendPending();
    break;
  case kMsgDisconnecting:
    HandleDisconnecting();
    break;
  case kMsgJobRemoved:
    HandleJobReturned(std::unique_ptr<TTarvoJob>(reinterpret_cast<TTarvoJob*>(message.LParam)));
    break;
  case kMsgSessionUID:
    try {
      if (OnSessionUIDChange)
        OnSessionUIDChange(this);
    } catch (const std::exception& e) {
      ShowError(e, QStringLiteral("TJXTClient.WndProc(WM_SESSIONUID)"));
    }
    break;
  case kMsgShowDialogs:
    ShowDeferredDialogs();
    break;
  default:
    break;
  }
  // NOLINTEND(performance-no-int-to-ptr)
}

void TJxtClient::HandleJobDone(std::unique_ptr<TTarvoJob> job) {
  // The name set here is what ShowError later gives as the place of the error, so it is set before
  // anything can throw.
  fStatistics->SetFunctionName(
      QStringLiteral("TJXTClient.WndProc(WM_JOBDONE(%1))").arg(job->JobDetails(false)));
  // Set just before the notification, so that an exception thrown by the notified code does not
  // lead to a second notification of the same job.
  bool notified = false;
  try {
    // Packets still in the buffer arrived before this job. They are applied first so that a loaded
    // table or a completed transaction is not followed by older rows.
    if (job->JobType() != tjtRefresh)
      HandleRefreshJob();
    switch (job->JobType()) {
    case tjtConnect:
      HandleConnectJobDone(static_cast<TTarvoConnectJob*>(job.get()));
      break;
    // A failed disconnect still ends the session here, so the failure is marked silent and the
    // cleanup runs all the same.
    case tjtDisconnect:
      if (!job->Success())
        job->SetSilent(true);
      CompleteDisconnect(!IsMainSystem());
      break;
    case tjtSelectBoards:
      if (job->Success()) {
        fSelectedBoards = Win1251ToString(job->ParamString());
        if (IsMainSystem() && fExecutor)
          fExecutor->UpdateBoardsAndMarkets(this);
      }
      break;
    case tjtLoadTable:
    case tjtDelayedLoadTable:
      // A load the closed connection refused (a logout or a lost connection overtook it) is
      // no failure of its own to tell: the session's end is told once, by itself.
      if (!job->Success() && job->ErrorCode() == jxtErrNotConnected)
        job->SetSilent(true);
      HandleLoadTableJob(static_cast<TTarvoLoadTableJob*>(job.get()));
      break;
    case tjtRefresh:
      if (job->Success())
        BufferRefreshPacket(job.get());
      break;
    case tjtExecute:
      CompleteTransaction(static_cast<TTarvoExecuteJob*>(job.get()));
      break;
    // The executor forgets the table only after a successful close. A close that preserves the
    // position keeps the entry.
    case tjtCloseTable: {
      const auto* close = static_cast<const TTarvoCloseTableJob*>(job.get());
      if (job->Success() && !close->PreservePosition() && fExecutor)
        fExecutor->RemoveOpenedTable(job->UserRef());
      break;
    }
    default:
      break;
    }
    // A load of a secondary system that failed while it was disconnected is sent again after
    // its next connect.
    if (!job->Success() && !IsMainSystem() && fState == mcsDisconnected &&
        IsLoadCloseOrDelayed(job.get())) {
      // The job goes back to the front of the queue and nobody is notified; whoever waits for it
      // hears of the repeat's outcome.
      job->TryAgain();
      fJobQueue->Submit(job.release(), jamFirst);
      return;
    }
    notified = true;
    NotifyJobDone(job.get());
  } catch (const std::exception& e) {
    ShowError(e, fStatistics->FunctionName());
    // Whoever waits for the job still hears of it: a transaction's dialog would wait forever.
    if (!notified && job) {
      notified = true;
      try {
        // A job that succeeded on the server but could not be processed here is turned into a
        // failure, so that the waiting code does not take it for done. A job that had already
        // failed keeps its own error.
        if (job->Success())
          job->Failed(jxtClientStoreFailure, ExceptionMessage(e), QString());
        NotifyJobDone(job.get());
      } catch (const std::exception& again) {
        qWarning("job completion failed: %s", again.what());
      }
    }
  }
}

// Receives jobs that the worker hands back without having carried them out. Loads and closes of a
// secondary system are queued again at the end; other kinds apart from transactions are freed
// without a notice.
void TJxtClient::HandleJobReturned(std::unique_ptr<TTarvoJob> job) {
  if (!IsMainSystem() && IsLoadCloseOrDelayed(job.get())) {
    job->TryAgain();
    fJobQueue->Submit(job.release(), jamLast);
    return;
  }
  if (job->JobType() != tjtExecute)
    return;
  // A transaction the worker could not send: its dialog and its log row learn that it was
  // cancelled, whichever system it was for.
  try {
    // A transaction that is still new and can be cancelled takes the regular cancel path. In any
    // other state it is marked failed with the same text, so the user reads the same reason either
    // way.
    if (job->JobState() == mjsNew && job->CanCancel())
      job->Cancel(JxtConstText(u"TransactionCancelled"),
                  Format(JxtConstText(u"ClearingNotConnected"), fName), false);
    else
      job->Failed(tarvoJobCancelled, JxtConstText(u"TransactionCancelled"),
                  Format(JxtConstText(u"ClearingNotConnected"), fName));
    CompleteTransaction(static_cast<TTarvoExecuteJob*>(job.get()));
    NotifyJobDone(job.get());
  } catch (const std::exception& e) {
    ShowError(e, QStringLiteral("TJXTClient.WndProc(WM_JOBRETURNED)"));
  }
}

// A delayed load is internal and nobody is told of it. A job's own callback replaces the general
// event, and if the callback's owner has gone, neither is called.
void TJxtClient::NotifyJobDone(TTarvoJob* job) {
  if (job->JobType() == tjtDelayedLoadTable)
    return;
  fJobQueue->JobFinished(job);
  if (job->OnDone()) {
    if (!job->OnDoneDead())
      job->OnDone()(job);
  } else if (OnJobDone) {
    OnJobDone(this, job);
  }
}

void TJxtClient::CompleteTransaction(TTarvoExecuteJob* job) {
  if (!fExecutor)
    return;
  fExecutor->CompleteTransaction(this, job);
  // The executor decides whether this transaction needs a refresh sooner than the regular
  // interval; if so, the one-shot timer is started.
  if (fExecutor->RequestEmergentRefresh(this, job, fRefreshInterval))
    fEmergentRefreshTimer->SetEnabled(true);
  // The worker has emptied the job's secret parameters once they were sent; the new password
  // of a change was kept apart for this.
  QString newPassword = job->TakeNewPassword();
  if (job->Success() && !newPassword.isEmpty())
    fExecutor->PropagatePasswordChange(this, newPassword);
  newPassword.fill(QChar(u'\0'));
}

// The flag is cleared before anything is saved, so a session is saved once although both a
// disconnect and the next connect come through here. The saveTables argument matters to secondary
// systems only: the main system's store is saved regardless.
void TJxtClient::SaveEstablishedSession(bool saveTables) {
  if (!fConnectEstablished)
    return;
  fConnectEstablished = false;
  if (fTableCache && fThread->HasSnapshot())
    fTableCache->SaveSnapshot(fThread->LastSnapshot());
  if (IsMainSystem()) {
    if (fExecutor)
      fExecutor->SaveSessionStore(this);
  } else if (fTableCache && saveTables) {
    fTableCache->SaveTables();
  }
}

// Saving has to come before ForgetSessionTables, while the executor still knows the session's
// tables.
void TJxtClient::CompleteDisconnect(bool saveTables) {
  SaveEstablishedSession(saveTables);
  if (fExecutor)
    fExecutor->ForgetSessionTables(this);
  fSystemDateTime->ResetDates();
  fStatistics->StateChanged(mcsDisconnected);
  fJobQueue->Reset();
}

// The worker announces that it wants to disconnect and is given leave from here. A session that is
// not the master gets it at once; the master waits until the other sessions have gone.
void TJxtClient::HandleDisconnecting() {
  fConnectAttempted = false;
  if (!IsMaster() || !fSessionClients) {
    fThread->AllowToDisconnect();
    return;
  }
  CheckSessionsDisconnected();
}

// Asks the remaining sessions to end and looks again after a short delay instead of blocking,
// since their completion arrives through the same message loop.
void TJxtClient::CheckSessionsDisconnected() {
  bool pending = false;
  for (TJxtClient* client : fSessionClients()) {
    // A session counts as gone only when it is disconnected and no connect is under way: one that
    // is just connecting is still waited for.
    if (client == this || (!client->fConnectAttempted && client->fState == mcsDisconnected))
      continue;
    pending = true;
    // Going offline is preferred where the session's cache allows it. Later rounds push nothing
    // twice, because both calls clear fConnectAttempted and act only while it is set.
    if (client->fState == mcsConnected && !client->GoOffline())
      client->Disconnect(false);
  }
  if (!pending) {
    fThread->AllowToDisconnect();
    return;
  }
  // The client may be destroyed before the timer fires, so the callback checks the weak pointer
  // before it uses this.
  std::weak_ptr<bool> alive = fAlive;
  QTimer::singleShot(kDisconnectCheckDelay, QCoreApplication::instance(), [this, alive] {
    if (const auto live = alive.lock(); live && *live)
      CheckSessionsDisconnected();
  });
}

// ---- timers and status

void TJxtClient::HandleTimer(int timerId) {
  // Runs at each tick of both timers: first the health of the connection is updated, then the work
  // of the timer that fired is done. A start time of 0 means that the worker is running no job.
  const uint32_t now = JxtTickCount();
  const uint32_t started = fThread->JobStartTime();
  if (fState == mcsConnected && fDllKind == dllBridge) {
    TJxtConnStats stats{};
    // Asked without raising errors, because this part stands outside the try block below. The
    // value 8 is a single bit of Properties that is read as "reconnecting".
    if (GetConnectionStats(stats, false) == 0)
      fStatistics->SetReconnecting((stats.Properties & 8) != 0);
  }
  // The unsigned subtraction stays right when the tick counter wraps: a start of 0xFFFFFFF0 and a
  // present value of 0x10 give 32.
  const uint32_t running = started != 0 ? now - started : 0;
  fStatistics->SetStalled(started != 0 && running > kStallTime);
  if (fState == mcsConnected) {
    const std::optional<TRunningJobInfo> job = fThread->RunningJob();
    const QString details = job ? job->Caption + QStringLiteral("...") : QString();
    fStatistics->UpdateLongProcessing(started != 0 && running >= kLongProcessing, details,
                                      job.has_value());
  }
  try {
    if (timerId == kRefreshTimer) {
      ++fRefreshTimerCounter;
      if (fConnectEstablished) {
        if (fExecutor)
          fExecutor->RefreshIfDue(this, fRefreshInterval);
        // With the 100 ms interval this comes about once a second, and applies packets that
        // neither completed a refresh nor filled the buffer.
        if (fRefreshTimerCounter % 10 == 0)
          HandleRefreshJob();
      }
    } else if (timerId == kEmergentTimer) {
      // Switched off before the refresh, which makes the timer fire once for each request.
      fEmergentRefreshTimer->SetEnabled(false);
      if (fConnectEstablished && fExecutor)
        fExecutor->RefreshOpenedTables(this, false);
    }
  } catch (const std::exception& e) {
    ShowError(e, QStringLiteral("TJXTClient.WndProc(WM_TIMER)"));
  }
}

// Only the first problem that holds is shown: a server slowdown, which shows no text, goes before
// a reconnect, and a reconnect before a stalled job. Listeners are told in each case, also when
// the last problem has passed and the text becomes empty.
void TJxtClient::HandleProblems() {
  QString text;
  if (fSystemDateTime->GWSlowdown()) {
    text.clear();
  } else if (fStatistics->Reconnecting()) {
    text = fReconnectInProgress.isEmpty() ? JxtConstText(u"Reconnecting") : fReconnectInProgress;
  } else if (fStatistics->Stalled()) {
    const std::optional<TRunningJobInfo> job = fThread->RunningJob();
    text =
        job ? job->Caption + QStringLiteral("...")
            : (fExecutionStalled.isEmpty() ? JxtConstText(u"ExecutionStalled") : fExecutionStalled);
  }
  fStatistics->ShowStatus(text);
  if (OnProblems)
    OnProblems(this);
}

// ---- dialogs

void TJxtClient::DeferDialog(std::function<void()> show) {
  fDeferredDialogs.push_back(std::move(show));
  // One message is enough for the whole queue, because ShowDeferredDialogs goes on until it is
  // empty. A dialog added while another is on the screen may post again; that message returns at
  // once and the running loop picks the dialog up.
  if (fDeferredDialogs.size() == 1)
    PostMessage(this, kMsgShowDialogs, 0, 0);
}

void TJxtClient::ShowDeferredDialogs() {
  // One at a time: a message handled inside a dialog's loop may queue another, which waits.
  if (fShowingDialog)
    return;
  std::weak_ptr<bool> alive = fAlive;
  while (!fDeferredDialogs.empty()) {
    // Taken out of the queue before it is shown, since messages handled while it is open may add
    // to the queue.
    std::function<void()> show = std::move(fDeferredDialogs.front());
    fDeferredDialogs.pop_front();
    fShowingDialog = true;
    try {
      show();
    } catch (const std::exception& e) {
      // A dialog that cannot be shown is not retried, and the next one still comes.
      qWarning("session dialog failed: %s", e.what());
    }
    // The dialog's loop may have destroyed the client.
    if (const auto live = alive.lock(); !live || !*live)
      return;
    fShowingDialog = false;
  }
}

// Records the error as fatal, queues a dialog for it and ends a live session. The dialog is
// deferred, so the code that failed is not held up inside a modal loop.
void TJxtClient::ShowError(const std::exception& error, const QString& where) {
  QString head = Format(JxtConstText(u"ErrorClass"), ExceptionClassName(error), where);
  if (const auto* jxt = dynamic_cast<const EJxtError*>(&error))
    head += QStringLiteral("\r\n") + Format(JxtConstText(u"ErrorSource"), jxt->Source());
  const QString message = ExceptionMessage(error);
  // A blank line separates the message from its details, and the first line becomes the heading.
  // "Load failed\nTable A\n\ncode 5" gives the heading "Load failed" and a body of "Table A", a
  // blank line and "code 5", followed by the error's class, place and time.
  const qsizetype blank = message.indexOf(QStringLiteral("\n\n"));
  const QString errorText = blank < 0 ? message : message.left(blank);
  const QString details = blank < 0 ? QString() : message.mid(blank + 2);
  const auto [firstLine, rest] = SplitFirstLine(errorText);
  const QString time = FormatDateTime(QStringLiteral("dd/mm/yyyy hh:nn:ss.zzz"), Now());
  fErrorMessage = errorText;
  // Stops HandleRefreshJob from applying further packets. The flag stays until ResetForConnect
  // clears it.
  fFatalError = true;
  const TSupportInfo support = SupportInfo;
  QString body = (rest == firstLine ? QString() : rest);
  if (!details.isEmpty())
    body += (body.isEmpty() ? QString() : QStringLiteral("\r\n\r\n")) + details;
  body += QStringLiteral("\r\n\r\n") + head + QStringLiteral("\r\n") + time;
  if (!support.HelpText.isEmpty())
    body += QStringLiteral("\r\n\r\n") + support.HelpText;
  // With the library logging, the dialog offers a way to the log files.
  const TUlsoManager* facade = TUlsoManager::Instance();
  const bool offerLog = facade && facade->LoggingTurnedOn();
  // The texts are captured by value and this is left out, because the dialog is shown after this
  // method has returned.
  DeferDialog([instruction = firstLine, body, support, offerLog] {
    std::vector<int32_t> buttons{mrOk};
    QStringList captions;
    if (offerLog) {
      buttons.push_back(kShowLogResult);
      captions = QStringList{QString(), JxtConstText(u"ShowLogButton")};
    }
    const int32_t answer =
        ShowTaskDialogEx(nullptr, QString(), body, buttons, captions, instruction, QString(),
                         zoError, nullptr, support.HelpCtx, mrOk);
    if (answer == kShowLogResult) {
      // Fetched again, because the manager seen when the error occurred may have gone by the time
      // the button is pressed.
      if (TUlsoManager* manager = TUlsoManager::Instance())
        manager->OpenLoggingFolder(nullptr, false);
    }
  });
  if (fConnectAttempted && fState == mcsConnected)
    Disconnect(true);
}

// The code is an errno value; strerror gives its text in the local character set, hence
// fromLocal8Bit.
void TJxtClient::ReportTimeSyncFailed(int errorCode) {
  const QString text = QString::fromLocal8Bit(std::strerror(errorCode));
  DeferDialog([text] {
    // Ticked at first: closing the dialog without a choice leaves the synchronisation off.
    bool turnOff = true;
    ShowTaskDialogEx(nullptr, QString(), text, {mrOk}, {},
                     std::make_unique<TdpCheckbox>(JxtConstText(u"SyncTimeOff"), &turnOff), nullptr,
                     JxtConstText(u"SyncTimeError"), QString(), zoWarning, nullptr, 0, mrOk);
    SetSyncKQTimeOption(!turnOff);
  });
}

// ---- state changes and connect completion

void TJxtClient::HandleStateChanged(TTarvoClientState newState, TTarvoJob* job) {
  try {
    // A state that repeats does no work here but is still passed on to OnStateChanged below.
    if (newState != fState) {
      fState = newState;
      fStatistics->StateChanged(newState);
      fSystemDateTime->StateChanged(newState);
      fJobQueue->SetState(newState);
      // The logon reply exists only in the connect job, so its values are copied now;
      // HandleConnected and SetupUser rely on the user and firm numbers.
      if (newState == mcsConnected && job && job->JobType() == tjtConnect) {
        const auto* connect = static_cast<const TTarvoConnectJob*>(job);
        fUserId = connect->fUserID;
        fFirmId = connect->fFirmID;
        fKQLanguage = connect->fLanguage;
        fMessageSet = connect->fMsgSetNo;
        fInterfaceID = connect->fIfaceID;
        fChannelStatus = connect->fChannelStatus;
        if (IsMainSystem() && UsesMainStore())
          AccessManager().LoadUserRoles();
      }
      if (newState == mcsDisconnected) {
        if (job && !job->Success())
          fErrorMessage = QStringLiteral("(%1) %2").arg(job->ErrorCode()).arg(job->ErrorMsg());
        // Rows that have already arrived are applied before CompleteDisconnect saves the tables
        // and makes the executor forget them.
        HandleRefreshJob();
        // The transaction during which the connection broke is completed here, so that the
        // executor learns its outcome before the session's tables are forgotten.
        if (job && job->JobType() == tjtExecute && fExecutor)
          fExecutor->CompleteTransaction(this, static_cast<TTarvoExecuteJob*>(job));
        // For an ordinary disconnect the cleanup is left to HandleJobDone, which does it when the
        // same job completes.
        if (!job || job->JobType() != tjtDisconnect)
          CompleteDisconnect(!IsMainSystem());
      }
    }
    if (OnStateChanged)
      OnStateChanged(this, fState, job);
  } catch (const std::exception& e) {
    // The error is written into the job instead of being shown, so that whoever handles the job
    // next sees a failure.
    if (job) {
      const auto [first, rest] = SplitFirstLine(ExceptionMessage(e));
      job->Failed(jxtClientStoreFailure, first, rest);
    }
    if (fConnectAttempted && fState == mcsConnected)
      Disconnect(true);
  }
}

// HandleConnected can turn a successful logon into a failed job, by the user's refusal or by bad
// data, which is why Success is asked again after it and once more before the session counts as
// established.
void TJxtClient::HandleConnectJobDone(TTarvoConnectJob* job) {
  if (job->Success()) {
    HandleConnected(job);
    if (job->Success()) {
      ++fConnectCount;
      if (fTableCache) {
        const auto restored = job->fSnapshotRestored;
        // Tables are reopened from the snapshot on the first connect only; the later ones are
        // reconnects of a session that is already running.
        if (restored == TTarvoConnectJob::srrSuccess && fConnectCount == 1 && fExecutor)
          fExecutor->RestoreOpenedTables(this);
        // The transaction log of the earlier sessions, before anything is added to it or
        // saved over it.
        if (IsMainSystem() && fExecutor && fMarket)
          if (TTarvoMessage* log = fMarket->Tables.FindMessage(QStringLiteral("SYS_TRANSLOG")))
            fExecutor->LoadTable(this, log, nullptr, tltLoad);
        // A snapshot that could not be restored is removed from the cache so that the next connect
        // does not try it again. The files stay when the code says that the request was rejected
        // or the server was unavailable.
        if (restored == TTarvoConnectJob::srrFailed && job->ErrorCode() != jxtErrRejected &&
            job->ErrorCode() != jxtErrTsUnavailable)
          fTableCache->DeleteSessionFiles();
        // A secondary system cannot carry on its open session after a reconnect unless the
        // snapshot was restored. The connect is therefore turned into a failure, and the code
        // below then disconnects.
        if (restored != TTarvoConnectJob::srrSuccess && !IsMainSystem() && fConnectCount >= 2) {
          QString details = QStringLiteral("Clearing System's session ID has changed. Please, "
                                           "close current session and logon again.");
          if (IsTestVersion() && !job->fReason.isEmpty())
            details += QStringLiteral("\r\n[%1]").arg(job->fReason);
          job->Failed(jxtClientStoreFailure,
                      QStringLiteral("Unable to reconnect to clearing system"), details,
                      QStringLiteral("SnapshotRestored"));
        }
      }
    }
  }
  fConnectEstablished = job->Success();
  if (fConnectEstablished) {
    // Posted rather than done here, so that this job's own notification is finished before boards
    // are selected and pending jobs are sent.
    PostMessage(this, kMsgConnected, 0, 0);
  } else if (!IsMainSystem()) {
    fFatalError = true;
    Disconnect(true);
  }
  if (!job->Success())
    fErrorMessage = QStringLiteral("(%1) %2").arg(job->ErrorCode()).arg(job->ErrorMsg());
}

void TJxtClient::HandleConnected(TTarvoConnectJob* job) {
  // Connecting is allowed unless a handler of OnCanConnect sets this to false.
  bool canConnect = true;
  if (OnCanConnect)
    OnCanConnect(this, canConnect);
  if (!canConnect) {
    job->Failed(jxtClientConnectRefused, QStringLiteral("Connection rejected by the user"),
                QString(), QStringLiteral("OnCanConnectEvent"));
    return;
  }
  if (OnStoreReset)
    OnStoreReset(this, fStore);
  fStatistics->ShowStatus(JxtConstText(u"CreatingStore"));
  try {
    // Only the main system empties the store. A secondary system may share it, and would wipe the
    // main session's tables.
    if (IsMainSystem() && fStore)
      fStore->Reset();
    bool parsed = false;
    try {
      parsed = ParseStructure(job);
    } catch (const std::exception& e) {
      // Malformed server data fails the connect with its reason.
      const auto* jxt = dynamic_cast<const EJxtError*>(&e);
      const auto [first, rest] = SplitFirstLine(ExceptionMessage(e));
      job->Failed(jxtClientStoreFailure, first, rest == first ? QString() : rest,
                  jxt ? jxt->Source() : QStringLiteral("ParseStructure"));
    }
    // The job has been marked failed by now, either by ParseStructure or by the catch above. A
    // model that was parsed but refused for its markets is dropped here too.
    if (!parsed) {
      fOrderBooks.reset();
      fMarket.reset();
      fStatistics->ShowStatus(QString());
      return;
    }
    fExecutionStalled = JxtConstText(u"ExecutionStalled");
    fReconnectInProgress = JxtConstText(u"Reconnecting");
    try {
      // The role from the logon reply applies until the users table is loaded and SetupUser
      // refines it.
      if (IsMainSystem() && UsesMainStore())
        AccessManager().SetupUserRole(uint32_t(job->fUserType), uint32_t(job->fFirmType),
                                      job->fUserRole);
      // The catalogues' overlay for the store, its enumeration tables and every table. Only
      // the main system's model must hold the securities and boards: a clearing engine that
      // shares the main store has none of its own.
      if (fStore)
        fMarket->CreateRvsStore(fStore, IsMainSystem() ? fMainStore : nullptr);
      fSystemDateTime->SetCanGWSlowdown(fMarket.get());
      fStatistics->SetMarket(fMarket.get());
      fJobQueue->SetMarket(fMarket.get());
      // Must follow CreateRvsStore, because it looks for the users table in the store.
      StartHeartbeat();
    } catch (const std::exception& e) {
      const auto* jxt = dynamic_cast<const EJxtError*>(&e);
      job->Failed(jxtClientStoreFailure, QStringLiteral("CreateRvsStore() fatal error"),
                  JxtConstText(u"BadIfaceDef") + QStringLiteral("\r\n\r\n") + ExceptionMessage(e),
                  jxt ? jxt->Source() : QString());
    }
    if (OnStoreCreate)
      OnStoreCreate(this, fStore);
    if (fMarket && IsMainSystem() && UsesMainStore()) {
      FillUserTypes();
      // The profile knows whose firm it serves now.
      SetConnectionFirmID(fFirmId);
      // With one market the title's market name would never change: it is not offered.
      if (SupportedMarketCount() == 1)
        RemoveProfileTitleConstant(QStringLiteral("MarketName"));
    }
    if (const auto options = ProfileSessionOptions()) {
      SetRefreshInterval(options->RefreshInterval);
      fSystemDateTime->SetCheckGWSlowdown(options->CheckGWSlowdown);
    } else {
      // Without profile options the present interval is put through the clamp again, as the limits
      // depend on whether this is the main system.
      SetRefreshInterval(fRefreshInterval);
    }
    fDllVersion = job->fDllVersion;
  } catch (...) {
    fStatistics->ShowStatus(QString());
    throw;
  }
  fStatistics->ShowStatus(QString());
}

bool TJxtClient::ParseStructure(TTarvoConnectJob* job) {
  fOrderBooks.reset();
  fMarket.reset();
  // The model is built aside and becomes fMarket only when the whole structure has been read, so
  // malformed data leaves no half-filled model behind.
  auto model = std::make_unique<TTarvoIface>();
  const TJxtMsg* data = job->TarvoData();
  if (!data)
    throw EJxtError(QStringLiteral("JXTStructure parsed incorrectly"),
                    QStringLiteral("ParseStructure"));
  // The structure is the length word's bytes exactly: the reader must end there.
  const QByteArray buffer(reinterpret_cast<const char*>(data), qsizetype(data->DataLen) + 4);
  // The buffer holds the four length bytes and the data: a DataLen of 100 makes 104 bytes, of
  // which the cursor reads the last 100. The same copy, length included, goes to the cache below.
  TJxtBufferCursor cursor(buffer.constData() + 4, data->DataLen, "TTarvoIface.LoadFromBuf");
  model->LoadFromBuf(cursor, uint32_t(job->fVersion));
  if (!cursor.AtEnd())
    throw EJxtError(QStringLiteral("JXTStructure parsed incorrectly"),
                    QStringLiteral("ParseStructure"));
  fMarket = std::move(model);
  // The handlers capture this without a guard, which holds because the client owns the model.
  fMarket->OnSysTimeRow = [this](TTarvoMessage* /*table*/, TRvsRecord* row) {
    HandleSysTimeRow(row);
  };
  fMarket->OnRowDecoded = [this](TTarvoMessage* message, TRvsRecord* row) {
    OwnOrdersRowDecoded(message, row);
  };
  // Settings given before the connect are handed to the new model here, since SetValueSets reaches
  // only the model that exists when it is called.
  fMarket->ValueSets = fValueSets;
  fMarket->UseValueSets = fUseValueSets;
  if (fTableCache)
    fTableCache->SaveStructure(buffer, job->fVersion);
  SetMarketType(MarketsOfSystem(fThread->SystemId(), fMarket.get()));
  // One market in common is enough to go on. With none the connect fails, and the message names
  // the supported markets and the first one of the server.
  if ((fMarketType & SupportedMarkets()) == 0) {
    job->Failed(jxtClientUnsupportedMarket, JxtConstText(u"BadMarketTypeM"),
                Format(JxtConstText(u"BadMarketTypeT"), MarketSetText(SupportedMarkets()),
                       MarketTypeText(GetFirstMarket(fMarketType))),
                QStringLiteral("JobConnected"));
    return false;
  }
  return true;
}

// Switches the worker's heartbeat on when the main system's users table supports the monitor, and
// watches the user's own row in either kind of system. A server that supports the monitor but
// lacks the transaction makes this throw, and HandleConnected turns that into a failed connect.
void TJxtClient::StartHeartbeat() {
  TTarvoMessage* users = fMarket->Tables.FindByType(tttUsers);
  fUsersObserver.reset();
  if (!users || !users->RvsTable || !fStore)
    return;
  if (IsMainSystem()) {
    const TUsersTable table(fStore, users->RvsTable, true);
    if (table.CodMonitorSupported()) {
      if (!fMarket->Transactions.FindMessage(QStringLiteral("USER_HEARTBEAT")))
        throw EJxtError(QStringLiteral("No %1 transaction").arg(QStringLiteral("USER_HEARTBEAT")),
                        QStringLiteral("StartHeartbeat"));
      fThread->SetHeartbeatNeeded(true);
    }
  }
  fUsersObserver = std::make_unique<TUsersObserver>(this);
}

// Runs when a load of the users table has completed. Past the first test both ways end in
// UserTypeKnown, on which the rest of the session's opening depends.
void TJxtClient::SetupUser(TTarvoMessage* usersTable) {
  if (!usersTable->RvsTable || !fStore)
    return;
  const TUsersTable table(fStore, usersTable->RvsTable, true);
  TRvsRecord* user = table.FindUser(fUserId);
  if (!user) {
    // The user's own row is not among those delivered: the logon reply's type and role
    // stand, and the user's type is known all the same (the session waits for it to open).
    UserTypeKnown();
    return;
  }
  if (table.cUserName)
    fUserName = VarToStr(user->GetDataC(table.cUserName)).trimmed();
  // A users table without the type columns leaves the role the logon reply set.
  // What the table has no column for stays as the logon reply set it (a table with the user
  // type alone once reset firm type and role, which the access manager refuses as a changed
  // user type).
  if (IsMainSystem() && UsesMainStore() && table.cUserType) {
    const TRvsRecordHelper helper(user);
    TAccessManager& access = AccessManager();
    const uint32_t userType = uint32_t(helper.AsInteger(table.cUserType));
    const uint32_t firmType =
        table.cFirmType ? uint32_t(helper.AsInteger(table.cFirmType)) : access.FirmType();
    const QString role =
        table.cUserRole ? helper.AsString(table.cUserRole).trimmed() : access.RawRole();
    access.SetupUserRole(userType, firmType, role);
  }
  UserTypeKnown();
}

// Needs a store, which SetupUser has checked. The notice is posted, so the order books are
// attached after the handling of the load is over.
void TJxtClient::UserTypeKnown() {
  const bool admin = AccessManager().MemberOf(QStringLiteral("Admins"));
  if (!admin && fMarket)
    fMarket->HideNotAdminRenderers();
  fStore->SetVisibility(admin ? viSpecial : viRegular);
  PostMessage(this, kMsgUserTypeGot, 0, 0);
}

// Fills the enumeration of user types from the access manager's roles in place of what the table
// held. A row has one value for each column, placed by the column's index; columns that are not
// set here stay empty.
void TJxtClient::FillUserTypes() {
  TRvsTable* table = fStore ? fStore->FindTable(QStringLiteral("ENUM_USERTYPE")) : nullptr;
  if (!table)
    return;
  TRvsTableColumnList* columns = table->Columns();
  TRvsColumn* id = columns->FindColumn(QStringLiteral("ID"));
  TRvsColumn* text = columns->FindColumn(QStringLiteral("TEXT"));
  TRvsColumn* description = columns->FindColumn(QStringLiteral("DESCRIPTION"));
  // Rows are keyed by the role's name: without that column there is nothing to key them by.
  if (!id || !table->HasPrimaryKey())
    return;
  table->Clear();
  const TUserRoles& roles = AccessManager().Roles();
  for (int i = 0; i < roles.Count(); ++i) {
    const TUserRole& role = roles.GetItem(i);
    std::vector<Variant> values(size_t(columns->Count()));
    values[size_t(id->Index())] = Variant(role.Name);
    if (text)
      values[size_t(text->Index())] = Variant(role.Caption);
    if (description)
      values[size_t(description->Index())] = Variant(role.Description);
    table->Upsert(values);
  }
}

void TJxtClient::UpdateValidationFlags(TTarvoMessage* rules) {
  const TUlsoManager* facade = TUlsoManager::Instance();
  TValidationManager* validator = facade ? facade->Validator() : nullptr;
  // The validator looks the securities up in its own store: rules of another store are not
  // its.
  if (!validator || !rules->RvsTable || !fStore || validator->Store() != fStore)
    return;
  // The result of a rule is shown in this column of the securities table; without it there is
  // nothing to update.
  const TRvsTable* securities = fStore->FindTable(QStringLiteral("SECURITIES"));
  if (!securities || !securities->Columns()->FindColumn(QStringLiteral("SYS_VALIDATION")))
    return;
  TRvsTableRecordList* rows = rules->RvsTable->Records();
  for (int i = 0; i < rows->Count(); ++i) {
    // The rules come from the user's files: one that cannot be described leaves its
    // security's text as it was, and the others still go on (the check at sending reports it).
    try {
      validator->UpdateSecsValidationFlag(nullptr, rows->Records(i), false);
    } catch (const std::exception& e) {
      qWarning("validation rule %d not shown: %s", i + 1, e.what());
    }
  }
}

// Kept in the fields for models yet to come and passed to the present one at once. Only the
// pointer is stored, so the sets must outlive their use here.
void TJxtClient::SetValueSets(TValueSets* sets, bool use) {
  fValueSets = sets;
  fUseValueSets = use;
  if (fMarket) {
    fMarket->ValueSets = sets;
    fMarket->UseValueSets = use;
  }
}

// Rebuilds the books from scratch, and only for a trader of the main system whose order book table
// has a column for own orders. Otherwise fOrderBooks stays null, which turns the handling of own
// orders off.
void TJxtClient::AttachOwnOrderBooks() {
  fOrderBooks.reset();
  fOwnOrdersChanged = false;
  if (!fMarket || !fStore || !IsMainSystem() ||
      !AccessManager().MemberOf(QStringLiteral("Traders")))
    return;
  TTarvoMessage* orders = fMarket->OrdersTable;
  TTarvoMessage* book = fMarket->OrderBookTable;
  if (!orders || !book || !orders->RvsTable || !book->RvsTable ||
      !book->RvsTable->Columns()->FindColumn(QStringLiteral("MYORDERS")))
    return;
  TRvsTable* securities = fMarket->SecTable ? fMarket->SecTable->RvsTable : nullptr;
  // Filled aside and stored only when complete. The user's number is set before the first order is
  // fed in.
  auto books = std::make_unique<TOrderBooks>(securities, orders->RvsTable, book->RvsTable);
  books->SetUserID(fUserId);
  // The rows loaded before the user's type was known.
  TRvsTableRecordList* rows = orders->RvsTable->Records();
  for (int i = 0; i < rows->Count(); ++i)
    books->Update(true, rows->Records(i));
  fOrderBooks = std::move(books);
  RefillOwnOrders();
}

// Called for rows as they are decoded. An order only updates the books and sets the flag, and the
// book table is refilled once after the whole batch; a book row gets its own orders straight away.
void TJxtClient::OwnOrdersRowDecoded(TTarvoMessage* message, TRvsRecord* row) {
  if (!fOrderBooks || !fMarket)
    return;
  if (message == fMarket->OrdersTable) {
    fOrderBooks->Update(false, row);
    fOwnOrdersChanged = true;
  } else if (message == fMarket->OrderBookTable) {
    fOrderBooks->FillOwnOrders(row);
  }
}

void TJxtClient::RefillOwnOrders() {
  fOwnOrdersChanged = false;
  TTarvoMessage* book = fMarket ? fMarket->OrderBookTable : nullptr;
  if (!fOrderBooks || !book || !book->RvsTable)
    return;
  TRvsTable* table = book->RvsTable;
  // Controls on the table are frozen while its rows are rewritten. The guard unlocks them on
  // leaving, also when a row throws.
  table->FreezeControls();
  struct TUnlock {
    TRvsTable* table;
    ~TUnlock() { table->UnlockControls(); }
  } unlock{table};
  TRvsTableRecordList* rows = table->Records();
  for (int i = 0; i < rows->Count(); ++i)
    fOrderBooks->FillOwnOrders(rows->Records(i));
}

void TJxtClient::ChangeLanguage(QChar language) {
  TTarvoMessage* transaction =
      fMarket ? fMarket->Transactions.FindMessage(QStringLiteral("CHANGE_LANGUAGE")) : nullptr;
  if (!transaction || !fExecutor)
    return;
  TRvsParams params;
  params.Add(QStringLiteral("LANGUAGEID"), Variant(QString(language)));
  fExecutor->Execute(this, transaction, &params);
  // Set as soon as the transaction has been handed over, without waiting for the answer; otherwise
  // the next time row would see a difference and send it again.
  fKQLanguage = language;
}

// Runs for each decoded row of the system time table and drives what depends on server time: the
// clock, the remaining times of the schedule and the check of the chosen language.
void TJxtClient::HandleSysTimeRow(TRvsRecord* row) {
  if (!row)
    return;
  fSystemDateTime->Update(TSysTimeRow::FromRecord(row), int(fRefreshInterval), this, IsMainSystem(),
                          UsesMainStore(), SyncKQTimeOption());
  if (!fSystemDateTime->HasTime())
    return;
  // The time left until each unconfirmed event is shown as of the new time.
  TTarvoMessage* schedule =
      fMarket ? fMarket->Tables.FindMessage(QStringLiteral("TRADETIME")) : nullptr;
  if (TRvsTable* table = schedule ? schedule->RvsTable : nullptr) {
    // After a reconnect the schedule is a different table, so a wrapper made for the old one is
    // replaced.
    if (!fTradeTime || fTradeTime->Table() != table)
      fTradeTime = std::make_unique<TTradeTimeTable>(nullptr, table, true);
    fTradeTime->UpdateLifeTime();
  } else {
    fTradeTime.reset();
  }
  const QChar language = KQLanguage();
  if (!language.isNull() && language != fKQLanguage)
    ChangeLanguage(language);
}

// Does the work that needs a complete table rather than single rows. The executor is told last,
// when these settings are already in place.
void TJxtClient::HandleTableLoaded(TTarvoMessage* message) {
  switch (message->TableType) {
  case tttSecs:
    if (message->Market)
      message->Market->CachedSecsLoaded();
    break;
  case tttBoards:
    if (message->Market)
      message->Market->FindOutSingleBoardMarket();
    break;
  case tttUsers:
    SetupUser(message);
    break;
  case tttValidation:
    UpdateValidationFlags(message);
    break;
  default:
    break;
  }
  if (fExecutor)
    fExecutor->TableLoaded(this, message);
}

// ---- refreshes and loads

void TJxtClient::BufferRefreshPacket(TTarvoJob* job) {
  // Without an executor the job's own mark for the end of the data is used. The mark is stored
  // with the packet, because the job is gone by the time the packet is applied.
  const bool allDataGot =
      fExecutor ? fExecutor->HandleRefreshJobDone(this, job) : job->AllDataGot();
  if (!job->TarvoData())
    return;
  if (!fRefreshPacketList)
    fRefreshPacketList = std::make_unique<TRefreshPacketList>();
  fRefreshPacketList->Add(std::make_unique<TRefreshPacket>(job->TakeTarvoData(), allDataGot));
  // The last packet of a refresh and a full buffer are applied at once. Others wait for one of
  // these, for another finished job or for the timer.
  if (allDataGot || fRefreshPacketList->Full())
    HandleRefreshJob();
}

// Applying rows may lead back here through nested messages. The processing mark makes the inner
// call return, and packets that arrived meanwhile are taken by the outer loop.
void TJxtClient::HandleRefreshJob() {
  if (!fRefreshPacketList || fRefreshPacketList->Empty() ||
      fRefreshPacketList->ProcessingUpdates() || fFatalError)
    return;
  fRefreshPacketList->SetProcessingUpdates(true);
  fThread->NotifyParsingData(true);
  struct TParsingEnd {
    TJxtClient* client;
    ~TParsingEnd() {
      client->fThread->NotifyParsingData(false);
      // The list is tested again because a handler may have released it while the packets were
      // being applied; the loop condition does so for the same reason.
      if (client->fRefreshPacketList)
        client->fRefreshPacketList->SetProcessingUpdates(false);
    }
  } end{this};
  while (fRefreshPacketList && !fRefreshPacketList->Empty()) {
    // Taken out before it is applied, so a packet that throws is not met again by the next call.
    const std::unique_ptr<TRefreshPacket> packet = fRefreshPacketList->TakeFirst();
    HandleRefreshPacket(*packet);
  }
}

void TJxtClient::HandleRefreshPacket(const TRefreshPacket& packet) {
  if (!fExecutor)
    return;
  // The packet names tables by the executor's opened entries, and BindMessage leads each to the
  // present model, so rows do not go to the model of an earlier connect.
  const TRefreshPacketResult result = ApplyRefreshPacket(
      packet, fExecutor->OpenedTables(),
      [this](TOpenedTable& table) { return BindMessage(table.Message); },
      fMarket ? fMarket->Name() : fID, fSystemIndex);
  fStatistics->RefreshApplied(packet.AllDataGot(),
                              result.LargestTable ? result.LargestTable->Name() : QString());
  for (TTarvoMessage* message : result.Messages)
    AfterRowsApplied(message);
}

void TJxtClient::AfterRowsApplied(TTarvoMessage* message) {
  if (!message->RvsTable)
    return;
  // The user's orders changed: the book rows there are show the new levels at once, not
  // only with the book's next refresh.
  if (fOwnOrdersChanged && fMarket && message == fMarket->OrdersTable)
    RefillOwnOrders();
  if (message->TableType == tttUsers && fUsersObserver && fStore) {
    // Only the logged-on user's row concerns the observer.
    const TUsersTable users(fStore, message->RvsTable, true);
    if (users.cUserID)
      fUsersObserver->RowUpdated(users.FindUser(fUserId));
  }
}

void TJxtClient::HandleLoadTableJob(TTarvoLoadTableJob* job) {
  if (job->fJobUID != 0)
    fLastOpenTableJob = job->fJobUID;
  // Tables that this one refers to are looked at before its own rows are applied, and for a
  // delayed load before it is opened.
  if (job->Success() && fExecutor)
    fExecutor->CheckReferedTables(this, job);
  if (job->JobType() == tjtDelayedLoadTable) {
    if (job->Success() && fExecutor)
      fExecutor->OpenDelayedTable(this, job);
    return;
  }
  // A failed load closes its table, except for a secondary system that is disconnected:
  // HandleJobDone submits that load again, and it still needs the entry.
  if (job->Success()) {
    ApplyLoadedData(job);
  } else if (IsMainSystem() || fState != mcsDisconnected) {
    if (fExecutor)
      fExecutor->CloseOpenedTable(job);
  }
}

void TJxtClient::ApplyLoadedData(TTarvoLoadTableJob* job) {
  auto* message = dynamic_cast<TTarvoMessage*>(job->TarvoMsg());
  if (!message || !fExecutor)
    return;
  message = BindMessage(message);
  TOpenedTable* opened = fExecutor->FindOpenedTable(job);
  // A repeat answered by the executor carries the handle the table has, or -1 while the
  // server's answer is still to come (which then sets it).
  if (opened && job->ErrorCode() >= 0) {
    // For a successful load the error code is the table's handle: 7 registers the table under 7,
    // while -1 skips this block and leaves the entry as it was.
    fExecutor->OpenedTables().SetID(opened, job->ErrorCode());
    opened->Status = tosOpened;
    if (job->TarvoData())
      opened->LoadingInProgress = !job->AllDataGot();
  }
  const TJxtMsg* data = job->TarvoData();
  if (data) {
    // The worker is told that parsing is under way, and the guard withdraws this also when the
    // data turns out to be malformed.
    fThread->NotifyParsingData(true);
    struct TParsingEnd {
      TJxtThread* thread;
      ~TParsingEnd() { thread->NotifyParsingData(false); }
    } end{fThread.get()};
    TJxtBufferCursor cursor(data->Data, data->DataLen, "TJXTClient.HandleLoadTable");
    message->ParseData(cursor);
  }
  // Own orders and the observed user row are brought up to date first, then the steps for a
  // completed table follow. Both also run when the job brought no data.
  AfterRowsApplied(message);
  HandleTableLoaded(message);
}
