/*
 * Follows an over-the-counter negotiated deal after its first reply until it is matched, refused
 * or timed out. Handle puts a copy of a fitting job into fJobs and starts the timer; at each tick
 * CheckList looks the deal up in the session's tables and, once it has waited long enough, asks
 * for it again. Finish then calls the copied OnDone, with the new outcome or, after a timeout,
 * with the original reply. A changed or lost session drops the waiting jobs without a call.
 */
#include "Currency/fqOtctResponseManager.h"

#include "Core/Session/zoUlso.h"
#include "Currency/fqMainForm.h"
#include "Currency/fqOTCT.h"
#include "Platform/Rtl/Format.h"
#include "Platform/Rtl/Variant.h"
#include "Platform/Rtl/Win1251Text.h"
#include "libraries/Rvs/Source/Data/RvsColumns.h"
#include "libraries/Rvs/Source/Data/RvsHelpers.h"
#include "libraries/Rvs/Source/Data/RvsParams.h"
#include "libraries/Rvs/Source/Data/RvsRecordList.h"
#include "libraries/Rvs/Source/Data/RvsRecords.h"
#include "libraries/Rvs/Source/Data/RvsStore.h"
#include "libraries/Rvs/Source/Data/RvsTables.h"
#include "libraries/TarvoLocale/Source/zoConsts.h"

#include "jxtsrl/jxtsrl.h"

#include <chrono>

namespace {

// The reply of a deal sent on an over-the-counter board before it is matched.
constexpr int32_t kOtctReplyMsgCode = 123;
// The code of a deal the counterparty has not matched.
constexpr int32_t kUnmatchedErrorCode = -18;
// The message codes of the replies made here. The texts registered below repeat them in
// parentheses, so a code and its text must change together.
constexpr int32_t kUnmatchedMsgCode = 156;
constexpr int32_t kMatchedMsgCode = 124;

// Sets a text only where its key has no default yet, so texts already present are kept.
void RegisterOtctTexts() {
  static bool registered = false;
  if (registered)
    return;
  registered = true;
  TConsts& consts = TConsts::Instance();
  const std::pair<const char*, const char*> texts[] = {
      {"OtctNegdealRejected", "(156) Deal #%d is currently unmatched"},
      {"OtctNegdealMatched", "(124) Deal #%d accepted (%d matched)"},
  };
  for (const auto& [key, text] : texts)
    if (consts.Default(QString::fromLatin1(key)).isEmpty())
      consts.SetValue(QString::fromLatin1(key), QString::fromLatin1(text));
}

QString ConstText(const char* key) {
  return TConsts::Instance().GetValue(QString::fromLatin1(key));
}

// A steady clock, so changing the system time neither hastens nor delays a timeout.
int64_t SteadyMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// The record of the deal in `table` (by DEALNO), or null.
TRvsRecord* FindDeal(TRvsTable* table, int64_t dealNo) {
  TRvsColumn* column = table ? table->Columns()->FindColumn(QStringLiteral("DEALNO")) : nullptr;
  if (!column)
    return nullptr;
  for (int i = 0; i < table->Records()->Count(); ++i) {
    TRvsRecord* row = table->Records()->Records(i);
    if (row->GetIsNullC(column))
      continue;
    try {
      if (row->GetDataC(column).AsInt64() == dealNo)
        return row;
    } catch (const std::exception&) {
      continue; // a number that is no number names no deal
    }
  }
  return nullptr;
}

QString Text(TRvsRecord* row, const char* name) {
  TRvsColumn* column = row->Table()->Columns()->FindColumn(QString::fromLatin1(name));
  return column ? TRvsRecordHelper(row).AsString(column).trimmed() : QString();
}

// A missing column, a null and a value that is no number all give 0.
int64_t Number(TRvsRecord* row, const char* name) {
  TRvsColumn* column = row->Table()->Columns()->FindColumn(QString::fromLatin1(name));
  if (!column || row->GetIsNullC(column))
    return 0;
  try {
    return row->GetDataC(column).AsInt64();
  } catch (const std::exception&) {
    return 0;
  }
}

} // namespace

// ---- TTarvoOtctJob

std::unique_ptr<TTarvoOtctJob> TTarvoOtctJob::CreateFor(const TTarvoExecuteJob& original,
                                                        int64_t dealNo, int64_t nowMs) {
  // The waiting job gets its own copies of the params and replies, as it is delivered later than
  // the original. nowMs is kept as its creation time for the timeout checks.
  std::unique_ptr<TTarvoOtctJob> job(new TTarvoOtctJob(original.MessageName(), original.Flags()));
  if (const TRvsParams* params = original.Params()) {
    job->fParams = std::make_unique<TRvsParams>();
    job->fParams->Assign(*params);
  }
  for (int i = 0; i < original.ReplyCount(); ++i)
    job->Replies().push_back(std::make_unique<TTarvoExecuteReply>(*original.GetReply(i)));
  job->SetResult(original.Success(), original.ErrorCode(), original.ErrorClass(),
                 original.ErrorMsg(), original.ErrorSource());
  job->SetJobState(original.JobState());
  job->SetUserRef(original.UserRef());
  job->SetSystemIndex(original.SystemIndex());
  job->SetSilent(original.Silent());
  job->SetOnDone(original.OnDone());
  job->fDealNo = dealNo;
  job->fCreatedMs = nowMs;
  return job;
}

void TTarvoOtctJob::SetOutcome(bool success, int32_t msgCode, const QString& text) {
  const int32_t code = success ? 0 : kUnmatchedErrorCode;
  if (success)
    SetResult(true, 0, QString(), QString());
  else
    Failed(code, QString(), text);
  // The reply keeps the original's values (the deal number among them) under the new text.
  std::vector<QByteArray> names, values;
  if (HasReply())
    for (const QString& line : Reply()->Params()) {
      // Only the first equals sign splits: "A=1=2" gives the name A and the value "1=2". Without
      // one the index is -1, for which left returns the whole line, so the line becomes a name
      // with an empty value.
      const qsizetype equals = line.indexOf(u'=');
      names.push_back(StringToWin1251Lossy(line.left(equals)));
      values.push_back(StringToWin1251Lossy(equals < 0 ? QString() : line.mid(equals + 1)));
    }
  // Pointers are taken only once both lists are complete; names, values and message must then stay
  // unchanged until the reply is built from them.
  std::vector<TJxtTransParam> params(names.size());
  for (size_t i = 0; i < names.size(); ++i) {
    params[i].Name = names[i].constData();
    params[i].Value = values[i].constData();
  }
  const QByteArray message = StringToWin1251Lossy(text);
  TJxtTransReply reply{};
  reply.ErrCode = code;
  reply.MsgCode = msgCode;
  reply.MsgText = message.constData();
  reply.ParamCount = int32_t(params.size());
  reply.Params = params.empty() ? nullptr : params.data();
  // Cleared only now, because the loop above still read the old reply.
  Replies().clear();
  Replies().push_back(std::make_unique<TTarvoExecuteReply>(reply));
}

// ---- TOtctResponseManager

TOtctResponseManager::TOtctResponseManager(TClock clock)
    : fClock(clock ? std::move(clock) : TClock(&SteadyMs)) {
  RegisterOtctTexts();
  fTimer.setSingleShot(true);
  fTimer.setInterval(kTimerMs);
  QObject::connect(&fTimer, &QTimer::timeout, [this] { TimerFired(); });
}

TOtctResponseManager::~TOtctResponseManager() = default;

void TOtctResponseManager::SetSession(IOtctSession* session) {
  // Setting the same session again keeps the waiting jobs. Only a plain pointer is held, so the
  // session's owner must set another one or null before deleting it.
  if (session == fSession)
    return;
  fSession = session;
  fTimer.stop();
  fJobs.clear();
}

// True means that a copy of the job now waits in fJobs. During a delivery nothing is taken, so a
// handler cannot add to the list while CheckList walks it.
bool TOtctResponseManager::Handle(TTarvoJob* job) {
  if (fDelivering || !fSession || !job || !job->Success())
    return false;
  auto* execute = dynamic_cast<TTarvoExecuteJob*>(job);
  if (!execute || !execute->Params() || (execute->Flags() & JobFlag(mjfSilent)) != 0)
    return false;
  if (!IsOtctParams(execute->Params()) || !execute->HasReply() ||
      execute->Reply()->MsgCode() != kOtctReplyMsgCode)
    return false;
  bool isNumber = false;
  // The deal number is the reply's parameter ON: "4711" is taken, while an empty text or "47a"
  // makes Handle return false.
  const int64_t dealNo =
      execute->Reply()->GetParam(QStringLiteral("ON")).trimmed().toLongLong(&isNumber);
  if (!isNumber)
    return false;
  // Only the first waiting job starts the timer; a later one joins the running interval and does
  // not push it back.
  if (fJobs.empty())
    fTimer.start();
  fJobs.push_back(TTarvoOtctJob::CreateFor(*execute, dealNo, Now()));
  return true;
}

void TOtctResponseManager::TimerFired() {
  fTimer.stop();
  // The timer is restarted only after this pass, so the pause counts from the end of the work.
  // With no jobs left it rests until Handle starts it.
  CheckList(true);
  if (!fJobs.empty())
    fTimer.start();
}

void TOtctResponseManager::CheckList(bool requery) {
  // Walks from the end, so removing an entry does not shift those still to be visited. If the
  // handler of the last of three jobs calls SetSession with another session, the list is empty and
  // indexes 1 and 0 are skipped.
  for (size_t i = fJobs.size(); i-- > 0;) {
    if (i >= fJobs.size())
      continue; // a delivery's handler changed the list
    TTarvoOtctJob& job = *fJobs[i];
    if (!fSession || !fSession->Connected()) {
      // No reply at all once the connection is gone.
      fJobs.erase(fJobs.begin() + std::ptrdiff_t(i));
      continue;
    }
    const int64_t now = Now();
    // The deal is looked up before the time is checked, so one settled by the deadline still gets
    // its new outcome. From kRequeryMs until the timeout, each pass with requery set asks for the
    // deal again, and a later pass reads what arrived.
    if (IsExecuted(job) || job.Timedout(now, kTimeoutMs))
      Finish(i);
    else if (requery && job.Timedout(now, kRequeryMs))
      fSession->LoadOneNegdeal(job.DealNo());
  }
}

// When it returns true it has also written the outcome into the job. It needs fSession, which
// CheckList has tested just before.
bool TOtctResponseManager::IsExecuted(TTarvoOtctJob& job) {
  TRvsRecord* deal = FindDeal(fSession->Table(QStringLiteral("NEGDEALS")), job.DealNo());
  if (!deal)
    deal = FindDeal(fSession->Table(QStringLiteral("ONENEGDEAL")), job.DealNo());
  if (!deal)
    return false;
  const int64_t quantity = Number(deal, "QUANTITY");
  const int64_t balance = Number(deal, "BALANCE");
  // With quantity 100 and balance 100 a deal of status O is still waiting, and one of any other
  // status is unmatched. With balance 40 it counts as matched for 60, whatever its status.
  if (Text(deal, "STATUS") == u"O" && quantity == balance)
    return false;
  if (quantity == balance)
    job.SetOutcome(false, kUnmatchedMsgCode,
                   Format(ConstText("OtctNegdealRejected"), (long long)job.DealNo()));
  else
    job.SetOutcome(true, kMatchedMsgCode,
                   Format(ConstText("OtctNegdealMatched"), (long long)job.DealNo(),
                          (long long)(quantity - balance)));
  return true;
}

void TOtctResponseManager::Finish(size_t index) {
  // Handle refuses jobs while this is set, so it must be reset on both ways out, the exception
  // included.
  fDelivering = true;
  // The job leaves the list before its handler runs, so a handler that clears the list does not
  // destroy the job it was given. The job dies when Finish ends, so a handler must not keep the
  // pointer.
  std::unique_ptr<TTarvoOtctJob> job = std::move(fJobs[index]);
  fJobs.erase(fJobs.begin() + std::ptrdiff_t(index));
  // A job whose handler went (its dialog closed) is finished without calling it.
  try {
    if (!job->Cancelled() && !job->OnDoneDead())
      job->OnDone()(job.get());
  } catch (...) {
    fDelivering = false;
    throw;
  }
  fDelivering = false;
}

// Created on the first call. Its QTimer belongs to the calling thread, which must run an event
// loop for the checks to happen.
TOtctResponseManager& OtctResponseManager() {
  static TOtctResponseManager manager;
  return manager;
}

// ---- the main window's session

namespace {

// Asks the window at each call, so a store or Ulso that is null at the moment just means no table
// or no load. It holds a reference and must not outlive the window.
class TMainWindowOtctSession : public IOtctSession {
 public:
  explicit TMainWindowOtctSession(TfmMain& core) : fCore(core) {}
  bool Connected() override { return fCore.ConnectionState() == mcsConnected; }
  TRvsTable* Table(const QString& name) override {
    return fCore.Store() ? fCore.Store()->FindTable(name) : nullptr;
  }
  void LoadOneNegdeal(int64_t dealNo) override {
    TUlsoManager* ulso = fCore.Ulso();
    if (!ulso)
      return;
    TRvsParams params;
    params.Add(QStringLiteral("DEALNO"), Variant((long long)dealNo));
    // An interface without the table refuses the load: the deal then times out, and its
    // original reply goes out.
    try {
      ulso->LoadTable(QStringLiteral("ONENEGDEAL"), &params, false, TTarvoJobDoneEvent(),
                      tltInfoRequest, 0);
    } catch (const std::exception&) {
      return;
    }
  }

 private:
  TfmMain& fCore;
};

} // namespace

// The caller owns the result and must keep it alive while the manager uses it, as SetSession takes
// no ownership.
std::unique_ptr<IOtctSession> MainWindowOtctSession(TfmMain& core) {
  return std::make_unique<TMainWindowOtctSession>(core);
}
