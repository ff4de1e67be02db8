/*
 * Builds the requests of a connection, holds the outcome of each and erases the secrets they
 * carried. Constructors copy names, flags and parameters out of the caller's objects, so a job can
 * be described and executed from its own fields. In the shared base one atomic claim settles
 * whether a job is run or cancelled; after that the error fields and a private copy of the reply
 * are filled in, and AllDataGot and FollowUp judge from the reply whether more has to be
 * requested. Free notification tracks the completion handler's object, so OnDoneDead must be
 * checked before the handler is called. A claimed job can be claimed again only after TryAgain.
 */
#include "Core/Connection/zoTarvoJobs.h"

#include "Core/Connection/zoJxtConsts.h"
#include "Core/Connection/zoJxtThread.h"
#include "Platform/Rtl/Format.h"
#include "Platform/Rtl/SecretNames.h"
#include "Platform/Rtl/Win1251Text.h"
#include "libraries/Rvs/Source/Data/RvsParams.h"

namespace {

constexpr const char* kJobTypeNames[] = {
    "tjtConnect", "tjtDisconnect",    "tjtSelectBoards", "tjtLoadTable",
    "tjtRefresh", "tjtExecute",       "tjtCloseTable",   "tjtDelayedLoadTable",
    "tjtExtData", "tjtClearJobQueue", "tjtCertInfo",     "tjtGoOffline",
};

// Caption keys by job type; none for the delayed load, the queue clear and going offline.
constexpr const char* kCaptionKeys[] = {
    "JobConnect", "JobDisconnect", "JobSelectBoards", "JobLoadTable",
    "JobRefresh", "JobExecute",    "JobCloseTable",   nullptr,
    "JobExtData", nullptr,         "JobCertInfo",     nullptr,
};
// Both tables are indexed by the enum value. The asserts check only the number of entries, so a
// reordered enum needs the same reordering here.
static_assert(std::size(kJobTypeNames) == tjtGoOffline + 1);
static_assert(std::size(kCaptionKeys) == tjtGoOffline + 1);

// Overwrites the characters before letting the string go, so that a secret does not stay
// behind in freed memory (best effort: earlier copies belong to their owners).
void Wipe(QString& text) {
  // The fill has to come first: after clear() the string no longer refers to the buffer that held
  // the text.
  text.fill(QChar(0));
  text.clear();
}

void Wipe(QByteArray& bytes) {
  bytes.fill('\0');
  bytes.clear();
}

} // namespace

QString JobTypeName(TTarvoJobType type) {
  // A value past the table gives an empty name instead of an out-of-range read.
  return type < std::size(kJobTypeNames) ? QString::fromLatin1(kJobTypeNames[type]) : QString();
}

// ---- TTarvoJob

TTarvoJob::TTarvoJob(TTarvoJobType jobType, bool canCancel)
    : fJobType(jobType), fCanCancel(canCancel) {}

// Wipes the parameter text however the job ends, including jobs that were cancelled or never run.
TTarvoJob::~TTarvoJob() {
  Wipe(fParamString);
}

QString TTarvoJob::GetJobCaption(bool translated) const {
  if (!translated)
    return JobTypeName(fJobType);
  const char* key = fJobType < std::size(kCaptionKeys) ? kCaptionKeys[fJobType] : nullptr;
  return key ? JxtConstText(QString::fromLatin1(key)) : QString();
}

void TTarvoJob::SetResult(bool success, int32_t code, const QString& errClass,
                          const QString& errMsg, const QString& source) {
  fSuccess = success;
  fErrorCode = code;
  fErrorClass = errClass;
  // With errClass "EFoo" and an empty message, ErrorMsg() becomes "EFoo", so the class still
  // reaches the user. An empty source leaves the earlier fErrorSource in place.
  fErrorMsg = errMsg.isEmpty() ? errClass : errMsg;
  if (!source.isEmpty())
    fErrorSource = source;
}

void TTarvoJob::Failed(int32_t code, const QString& errClass, const QString& errMsg,
                       const QString& source) {
  SetResult(false, code, errClass, errMsg, source);
}

// Moves the claim from jcFree to jcTaken in one atomic step. It fails if Cancel got there first,
// and also on a second call without TryAgain in between.
bool TTarvoJob::Claim() {
  uint8_t expected = jcFree;
  return fClaim.compare_exchange_strong(expected, jcTaken, std::memory_order_acq_rel);
}

void TTarvoJob::Cancel(const QString& errClass, const QString& errMsg, bool silent) {
  uint8_t expected = jcFree;
  // The exchange comes last, so a job that may not be cancelled or is no longer new keeps its
  // claim untouched. If the worker claims at the same moment, just one side wins, and the loser
  // here raises with no field changed.
  if (!fCanCancel || JobState() != mjsNew ||
      !fClaim.compare_exchange_strong(expected, jcCancelled, std::memory_order_acq_rel))
    throw Exception(QStringLiteral("Can't cancel job"));
  // The error fields are written before the release store of the state, so a thread that reads
  // mjsCancelled through JobState() also sees them.
  Failed(tarvoJobCancelled, errClass, errMsg, QStringLiteral("TTarvoJob.Cancel"));
  SetJobState(mjsCancelled);
  fSilent = silent;
}

void TTarvoJob::TryAgain() {
  // The claim is freed before the state is published: whoever then reads mjsNew also finds the
  // claim free. Error fields and reply are not reset, and a reply still held would trip the check
  // in SetTarvoData, so take or clear it before the next run.
  fClaim.store(jcFree, std::memory_order_release);
  SetJobState(mjsNew);
}

// With a packet size of 32768 the threshold is 28672: a reply of 28671 bytes is complete, one of
// 28672 is not. With a packet size of 1000 the threshold is -3096, so every reply counts as
// incomplete.
bool TTarvoJob::AllDataGot() const {
  // Signed: a packet smaller than 4096 bytes must not wrap into a huge threshold.
  if (fLoktPacketSize != 0)
    return !(int64_t(fLoktDataSize) >= int64_t(fLoktPacketSize) - 4096);
  // Without packet figures a job that holds no reply counts as complete.
  const TJxtMsg* data = TarvoData();
  return !(data && data->DataLen >= 15000);
}

QString TTarvoJob::ErrorDetails() const {
  return Format(JxtConstText(u"TarvoJobInfo"), JobTypeName(fJobType), fErrorClass, int(fErrorCode),
                fErrorMsg, fErrorSource);
}

QString TTarvoJob::JobDetails(bool ellipsis) const {
  if (ellipsis)
    return Format(QStringLiteral("%s..."), GetJobCaption(true));
  return GetJobCaption(false);
}

int TTarvoJob::ErrorMsgCode() const {
  const qsizetype open = fErrorMsg.indexOf(QLatin1Char('('));
  const qsizetype close = fErrorMsg.indexOf(QLatin1Char(')'));
  // For "Error (206)" open is 6 and close is 10; the difference of 4 leaves the three characters
  // "206". "()" gives 1 and is refused, as is a ")" that comes before the first "(", where the
  // difference is negative.
  if (open < 0 || close < 0 || close - open < 2 || close - open > 6)
    return 0;
  bool ok = false;
  const int code = fErrorMsg.mid(open + 1, close - open - 1).trimmed().toInt(&ok);
  return ok ? code : 0;
}

QString TTarvoJob::TrimErrorPrefix(const QString& text) {
  static const QString kPrefixes[] = {QStringLiteral("ERROR:"), QStringLiteral("ОШИБКА:")};
  QString result = text.trimmed();
  // Repeats until a whole pass removes nothing, because prefixes can be stacked in either order:
  // in "ОШИБКА: ERROR: x" the first pass strips only the Russian one and the second pass the
  // other. Each removal shortens the text, so the loop ends.
  for (bool removed = true; removed;) {
    removed = false;
    for (const QString& prefix : kPrefixes) {
      if (result.startsWith(prefix, Qt::CaseInsensitive)) {
        result = result.mid(prefix.size()).trimmed();
        removed = true;
      }
    }
  }
  return result;
}

// The pointer leads into fTarvoData and is good only until the reply is cleared, taken or
// destroyed with the job.
const TJxtMsg* TTarvoJob::TarvoData() const {
  return fTarvoData.isEmpty() ? nullptr : reinterpret_cast<const TJxtMsg*>(fTarvoData.constData());
}

void TTarvoJob::SetTarvoData(const TJxtMsg* data) {
  if (!data) {
    fTarvoData.clear();
    return;
  }
  check(fTarvoData.isEmpty(), "TTarvoJob.SetTarvoData: data already set");
  // The 4 extra bytes are the length word: a DataLen of 100 stores 104 bytes. A reply without data
  // still takes 4 bytes, so TarvoData() tells it from no reply at all.
  fTarvoData = QByteArray(reinterpret_cast<const char*>(data), qsizetype(data->DataLen) + 4);
}

void TTarvoJob::SetOnDone(const TTarvoJobDoneEvent& handler) {
  // The old object is released before fOnDone is overwritten, since its pointer is lost
  // afterwards. A handler whose object is not a TComponent is not followed, and OnDoneDead() stays
  // false for it.
  if (TComponent* old = fOnDone.Component())
    RemoveFreeNotification(old);
  fOnDone = handler;
  fOnDoneDead = false;
  if (TComponent* target = fOnDone.Component())
    FreeNotification(target);
}

void TTarvoJob::Notification(TComponent* component, TOperation operation) {
  TComponent::Notification(component, operation);
  // Only the flag is set; fOnDone keeps the pointer to the dying object, so the handler must not
  // be called once OnDoneDead() is true.
  if (operation == opRemove && component && component == fOnDone.Component())
    fOnDoneDead = true;
}

void TTarvoJob::WipeParamString() {
  Wipe(fParamString);
}

// ---- TTarvoConnectJob

TTarvoConnectJob::TTarvoConnectJob(const QStringList& connectParams, int sessionId,
                                   const QByteArray& snapshot, TJxtSrlDllType dllKind,
                                   int systemIndex, bool isMaster)
    : TTarvoJob(tjtConnect, true), fConnectParams(connectParams), fIsMaster(isMaster),
      fSessionID(sessionId), fSnapshot(snapshot), fDllKind(dllKind) {
  SetSystemIndex(systemIndex);
}

QString TTarvoConnectJob::ConnectParam(const QString& name) const {
  for (const QString& line : fConnectParams) {
    // Splitting at the first "=" lets a value contain further ones: "Key = a=b" yields "a=b" for
    // "key". The first matching line wins, even when its value is empty.
    const qsizetype equals = line.indexOf(QLatin1Char('='));
    if (equals >= 0 &&
        QStringView(line).left(equals).trimmed().compare(name, Qt::CaseInsensitive) == 0)
      return line.mid(equals + 1).trimmed();
  }
  return {};
}

void TTarvoConnectJob::ScrubSecrets() {
  for (QString& line : fConnectParams) {
    const qsizetype equals = line.indexOf(QLatin1Char('='));
    if (equals < 0 || !IsSecretParamName(QStringView(line).left(equals)))
      continue;
    // The name and its "=" are saved first because Wipe empties the whole line. "NAME=abc" becomes
    // "NAME=", so the line stays in the list and ConnectParam returns an empty value for it.
    const QString name = line.left(equals + 1);
    Wipe(line);
    line = name;
  }
  WipeParamString();
}

bool TTarvoConnectJob::GetFirmIdFromLogon() {
  // Both fields are reset first, so an id from an earlier attempt cannot survive a failed search.
  fFirmID.clear();
  fLanguage = QLatin1Char('E');
  const QString& text = ErrorMsg();
  if (!text.contains(QLatin1String("(206)")))
    return false;
  const QString lower = text.toLower();
  const struct {
    QString prefix;
    char language;
  } prefixes[] = {{QStringLiteral("firm:"), 'E'},
                  {QStringLiteral("фирма:"), 'R'},
                  {QStringLiteral("фірма:"), 'U'}};
  // The table's order decides, not the position in the text, and the first prefix found ends the
  // search even if no id follows it. In that case the language is set although the result is
  // false.
  for (const auto& [prefix, language] : prefixes) {
    const qsizetype at = lower.indexOf(prefix);
    if (at < 0)
      continue;
    fLanguage = QLatin1Char(language);
    auto isIdChar = [](QChar ch) {
      return (ch >= QLatin1Char('0') && ch <= QLatin1Char('9')) ||
             (ch >= QLatin1Char('A') && ch <= QLatin1Char('Z')) || ch == QLatin1Char('_');
    };
    // Lower-casing keeps the length of these texts, so the position holds in the original.
    qsizetype pos = at + prefix.size();
    // Skips to the first digit, capital Latin letter or underscore, then takes the run of them:
    // "Firm: AB01, x" gives "AB01". The id is read from the original text because the lower-cased
    // copy has no capitals left to match.
    while (pos < text.size() && !isIdChar(text[pos]))
      ++pos;
    const qsizetype start = pos;
    while (pos < text.size() && isIdChar(text[pos]))
      ++pos;
    fFirmID = text.mid(start, pos - start);
    break;
  }
  return !fFirmID.isEmpty();
}

// ---- TTarvoParamedJob

TTarvoParamedJob::TTarvoParamedJob(TTarvoJobType jobType, ITarvoMessage* msg,
                                   const TRvsParams* params)
    : TTarvoJob(jobType, true), fTarvoMsg(msg) {
  if (msg) {
    // The texts are copied now, so GetJobCaption later needs only to test the message pointer and
    // never calls through it.
    fMessageName = msg->IfaceName();
    fMessageCaption = msg->Caption();
    SetSystemIndex(msg->SystemIndex());
  }
  if (params) {
    fParams = std::make_unique<TRvsParams>();
    fParams->Assign(*params);
  }
}

TTarvoParamedJob::~TTarvoParamedJob() = default;

QString TTarvoParamedJob::GetJobCaption(bool translated) const {
  const QString caption = TTarvoJob::GetJobCaption(translated);
  // Without a message there is no caption text, so the message name stands in for it.
  if (translated)
    return Format(QStringLiteral("%s \"%s\""), caption, fTarvoMsg ? fMessageCaption : fMessageName);
  return Format(QStringLiteral("%s(%s)"), caption, fMessageName);
}

void TTarvoParamedJob::ScrubSecretParams() {
  if (!fParams)
    return;
  bool any = false;
  for (int index = 0; index < fParams->Count(); ++index) {
    TRvsParam* param = fParams->Items(index);
    if (IsSecretParamName(param->Name())) {
      // The entry stays with an empty value, so the number and order of the parameters do not
      // change.
      param->SetValue(Variant());
      any = true;
    }
  }
  // The fixed-width text has no names: the secret's place in it is unknown.
  if (any)
    WipeParamString();
}

// ---- TTarvoLoadTableJob

TTarvoLoadTableJob::TTarvoLoadTableJob(ITarvoMessage* msg, const TRvsParams* params, bool complete,
                                       TTableLoadType loadType)
    : TTarvoParamedJob(tjtLoadTable, msg, params), fComplete(complete), fLoadType(loadType),
      fCloseOnExit(msg && msg->IsTeTable() && !msg->Storable()),
      fInfoRequest(loadType == tltInfoRequest) {
  if (msg) {
    fMsgUpdateable = msg->Updateable();
    fMsgCompleteWait = msg->CompleteWait();
    SetParamString(msg->BuildParamString(params, fInfoRequest));
    // A table that is not updateable is loaded completely, whatever the caller passed in
    // `complete`.
    if (!fMsgUpdateable)
      fComplete = true;
  }
}

void TTarvoLoadTableJob::DelayLoad(bool wait) {
  // This also changes the job's name and caption. fJobType is not atomic, so call it before
  // another thread can see the job.
  SetJobType(tjtDelayedLoadTable);
  fWaitForExternalLookup = wait;
}

// ---- TTarvoCloseTableJob, TTarvoSelectBoardsJob

TTarvoCloseTableJob::TTarvoCloseTableJob(int32_t tableHandle, int64_t userRef,
                                         bool preservePosition)
    : TTarvoJob(tjtCloseTable, true), fTableHandle(tableHandle),
      fPreservePosition(preservePosition) {
  SetUserRef(userRef);
}

TTarvoSelectBoardsJob::TTarvoSelectBoardsJob(const QString& boards)
    : TTarvoJob(tjtSelectBoards, true) {
  SetParamString(StringToWin1251Lossy(boards));
}

// ---- TTarvoExecuteReply

TTarvoExecuteReply::TTarvoExecuteReply(const TJxtTransReply& reply)
    : fErrCode(reply.ErrCode), fMsgCode(reply.MsgCode),
      fMsgText(reply.MsgText ? Win1251ToString(reply.MsgText) : QString()) {
  if (reply.ParamCount <= 0 || !reply.Params)
    return;
  for (int32_t index = 0; index < reply.ParamCount; ++index) {
    const TJxtTransParam& param = reply.Params[index];
    const QString name = param.Name ? Win1251ToString(param.Name).trimmed() : QString();
    const QString value = param.Value ? Win1251ToString(param.Value).trimmed() : QString();
    // Each parameter yields one line, with both parts trimmed: " PRICE " and "10 " become
    // "PRICE=10". A null name or value counts as empty, so the lines keep the reply's indexes.
    fParams.append(Format(QStringLiteral("%s=%s"), name, value));
  }
}

QString TTarvoExecuteReply::GetParam(const QString& name) const {
  for (const QString& line : fParams)
    if (line.size() > name.size() && line.startsWith(name) && line[name.size()] == QLatin1Char('='))
      return line.mid(name.size() + 1);
  return {};
}

// ---- TTarvoExecuteJob, TTarvoHeartbeatJob

TTarvoExecuteJob::TTarvoExecuteJob(ITarvoMessage* msg, const QByteArray& paramString,
                                   TRvsRecord* transLogRow, const TRvsParams* params,
                                   TTarvoJobFlags flags)
    : TTarvoParamedJob(tjtExecute, msg, params), fFlags(flags), fTransLogRow(transLogRow),
      fMultiReply(msg && msg->TransactionType() != ttSingleReply) {
  SetParamString(paramString);
  // The mask is 1 << 2 = 4, so flags of 6 give 4, which converts to true.
  SetSilent(flags & JobFlag(mjfSilent));
}

TTarvoExecuteJob::TTarvoExecuteJob(const QString& name, TTarvoJobFlags flags)
    : TTarvoParamedJob(tjtExecute, nullptr, nullptr), fFlags(flags) {
  fMessageName = name;
  SetSilent(flags & JobFlag(mjfSilent));
}

TTarvoExecuteJob::~TTarvoExecuteJob() {
  // A change never answered leaves no password behind.
  fNewPassword.fill(QChar(u'\0'));
}

std::unique_ptr<TTarvoExecuteJob> TTarvoExecuteJob::CreateFailed(const QString& name,
                                                                 const TRvsParams* params,
                                                                 TTarvoJobFlags flags) {
  // Uses new because the constructor is protected and out of reach of make_unique. The job is not
  // marked with an error here; the caller still has to record one with Failed.
  std::unique_ptr<TTarvoExecuteJob> job(new TTarvoExecuteJob(name, flags));
  if (params) {
    job->fParams = std::make_unique<TRvsParams>();
    job->fParams->Assign(*params);
  }
  return job;
}

TTarvoHeartbeatJob::TTarvoHeartbeatJob()
    : TTarvoExecuteJob(QStringLiteral("USER_HEARTBEAT"),
                       JobFlag(mjfNotWaitable) | JobFlag(mjfSilent)) {}

// ---- TTarvoExtDataJob, TTarvoCertInfoJob, TTarvoRefreshJob

TTarvoExtDataJob::TTarvoExtDataJob(const QString& dataSetId, const QString& fileId, uint32_t offset,
                                   uint32_t size)
    : TTarvoJob(tjtExtData, true), fDataSetID(dataSetId), fFileID(fileId), fOffset(offset),
      fSize(size) {}

std::unique_ptr<TTarvoExtDataJob> TTarvoExtDataJob::FollowUp() const {
  const TJxtMsg* data = TarvoData();
  // The received length comes from the stored reply, so call this before TakeTarvoData; afterwards
  // it would be 0 and no follow-up would be made.
  const uint32_t got = data ? data->DataLen : 0;
  if (!fMoreToLoad || got == 0 || got >= fSize)
    return nullptr;
  // For offset 1000 and size 5000 with 2000 bytes received, the next job asks for 3000 bytes from
  // offset 3000. The test above rules out an empty chunk, which would repeat the same request
  // forever, and keeps the unsigned subtraction from wrapping.
  auto next = std::make_unique<TTarvoExtDataJob>(fDataSetID, fFileID, fOffset + got, fSize - got);
  next->SetUserRef(UserRef());
  next->SetSystemIndex(SystemIndex());
  // Setting a dead handler would register free notification with an object that no longer exists.
  if (!OnDoneDead())
    next->SetOnDone(OnDone());
  return next;
}

TTarvoCertInfoJob::TTarvoCertInfoJob() : TTarvoJob(tjtCertInfo, true) {}

TConnCertificate TConnCertificate::FromRecord(const TJxtConnCertificate& record) {
  const auto text = [](const char* bytes) {
    return bytes ? Win1251ToString(QByteArrayView(bytes, qsizetype(std::strlen(bytes))))
                 : QString();
  };
  const auto name = [&](const TJxtCertAltName& source) {
    return TConnCertName{text(source.Subject), text(source.OrganizationName), text(source.Surname),
                         text(source.Description)};
  };
  TConnCertificate cert;
  cert.Owner = name(record.Owner);
  cert.Issuer = name(record.Issuer);
  cert.ValidFrom = record.ValidFrom;
  cert.ValidTo = record.ValidTo;
  cert.PrivateValidFrom = record.PrivateValidFrom;
  cert.PrivateValidTo = record.PrivateValidTo;
  cert.CertType = record.CertType;
  cert.CertExpired = record.CertExpired;
  cert.CertRevoked = record.CertRevoked;
  // The block is binary and may contain zero bytes, so it is copied by its stated length and not
  // by strlen as the texts are.
  if (record.CertEncoded.buf && record.CertEncoded.len > 0)
    cert.CertEncoded = QByteArray(record.CertEncoded.buf, record.CertEncoded.len);
  return cert;
}

TTarvoRefreshJob::TTarvoRefreshJob(int systemIndex, uint32_t lastOpenTableJob, int capacity)
    : TTarvoJob(tjtRefresh, true), fLastOpenTableJob(lastOpenTableJob),
      fRefreshTime(JxtTickCount()) {
  SetSystemIndex(systemIndex);
  // A negative capacity cast to size_t would become huge and make reserve throw. The capacity is
  // only a hint, as AddTable can grow the packet beyond it.
  fPacket.reserve(size_t(std::max(capacity, 0)));
}
