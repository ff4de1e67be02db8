#include "Core/Session/zoJxtJobQueue.h"

#include "Platform/Rtl/Cursors.h"

#include <algorithm>
#include <utility>

namespace {

void ShowBusyCursor(bool busy) {
  try {
    CursorService().SetScreenCursor(busy ? crAppStart : crDefault);
  } catch (const Exception&) {
    // A headless run has no cursor to switch.
  }
}

} // namespace

TJxtJobQueue::TJxtJobQueue(TJxtThread* thread) : fThread(thread) {}

TJxtJobQueue::~TJxtJobQueue() = default;

void TJxtJobQueue::AppendJobListener(const std::shared_ptr<IJobListener>& listener) {
  if (listener)
    fJobListeners.push_back(listener);
}

void TJxtJobQueue::RemoveJobListener(const std::shared_ptr<IJobListener>& listener) {
  std::erase(fJobListeners, listener);
}

bool TJxtJobQueue::IsWaitable(const TTarvoJob* job) {
  if (job->JobType() != tjtExecute || !job->OnDone())
    return false;
  return (static_cast<const TTarvoExecuteJob*>(job)->Flags() & JobFlag(mjfNotWaitable)) == 0;
}

bool TJxtJobQueue::Push(TTarvoJob* job) {
  std::unique_ptr<TTarvoJob> owned(job);
  // A listener may look at the job, not keep it: the copy guards against a listener that
  // removes itself.
  const auto listeners = fJobListeners;
  for (const auto& listener : listeners)
    listener->JobQueued(job);
  const bool waitable = IsWaitable(job);
  const bool handedOn = Submit(owned.release(), jamLast);
  // The job may have been finished and freed by now: only what was read before counts.
  if (handedOn && waitable)
    SetWaitableCount(fWaitableCount + 1);
  return handedOn;
}

void TJxtJobQueue::Keep(TTarvoJob* job, TAppendMode mode) {
  std::unique_ptr<TTarvoJob> owned(job);
  if (mode == jamFirst)
    fJobs.insert(fJobs.begin(), std::move(owned));
  else
    fJobs.push_back(std::move(owned));
}

bool TJxtJobQueue::Submit(TTarvoJob* job, TAppendMode mode) {
  const bool connected = fState == mcsConnected;
  switch (job->JobType()) {
  case tjtConnect:
  case tjtExecute:
    // A transaction always goes on: the worker fails it when the session is not connected.
    return fThread->AddJob(job);
  case tjtSelectBoards:
  case tjtExtData:
  case tjtClearJobQueue:
  case tjtCertInfo:
    if (connected)
      return fThread->AddJob(job);
    break;
  case tjtDisconnect:
  case tjtGoOffline:
    // Behind the pending loads, which are sent (and answered) first.
    if (connected && fJobs.empty())
      return fThread->AddJob(job);
    break;
  default:
    if (connected && fMarket && fJobs.empty())
      return fThread->AddJob(job);
    if (job->JobType() == tjtRefresh) {
      delete job;
      return false;
    }
    break;
  }
  Keep(job, mode);
  return false;
}

void TJxtJobQueue::SendPending() {
  std::vector<std::unique_ptr<TTarvoJob>> jobs;
  jobs.swap(fJobs);
  for (auto& job : jobs)
    fThread->AddJob(job.release());
}

void TJxtJobQueue::Clear(bool clearThread) {
  fJobs.clear();
  if (clearThread)
    fThread->ClearJobQueue(false);
}

void TJxtJobQueue::JobFinished(TTarvoJob* job) {
  const auto listeners = fJobListeners;
  for (const auto& listener : listeners) {
    try {
      listener->JobDone(job);
    } catch (...) {
      // A listener's failure does not stop the job's completion.
    }
  }
  if (IsWaitable(job))
    SetWaitableCount(fWaitableCount - 1);
}

int TJxtJobQueue::InterruptJob(TTarvoJobType jobType, const TTarvoJobDoneEvent& onDone,
                               bool revokeAll) {
  int removed = 0;
  for (size_t i = fJobs.size(); i-- > 0;) {
    const TTarvoJob* job = fJobs[i].get();
    if (!job->CanCancel() || job->JobType() != jobType || (onDone && !(job->OnDone() == onDone)))
      continue;
    fJobs.erase(fJobs.begin() + ptrdiff_t(i));
    ++removed;
    if (!revokeAll)
      break;
  }
  return removed + fThread->RevokeJob(jobType, onDone, revokeAll);
}

int TJxtJobQueue::PendingCount() const {
  return int(fJobs.size()) + fThread->JobCount();
}

void TJxtJobQueue::SetWaitableCount(int value) {
  if (value < 0 || value == fWaitableCount)
    return;
  const bool wasWaiting = fWaitableCount > 0;
  fWaitableCount = value;
  if (wasWaiting != (value > 0))
    ShowBusyCursor(value > 0);
}

void TJxtJobQueue::SetState(TTarvoClientState state) {
  fState = state;
  SetWaitableCount(0);
}

void TJxtJobQueue::Reset() {
  fJobListeners.clear();
  fMarket = nullptr;
}
