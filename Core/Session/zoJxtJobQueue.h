#pragma once
// The job queue of one session client: every job of the session passes through it on its way
// to the connection's worker thread. Jobs that cannot run yet (the session is not connected,
// or its interface model is not built) wait in a pending list until the session is connected;
// listeners hear of every queued and finished job, and the transactions the user waits for
// are counted. GUI thread only; the worker's own queue has its lock.

#include "Core/Connection/zoJxtThread.h"

#include <memory>
#include <vector>

class TTarvoIface;

class IJobListener {
 public:
  virtual ~IJobListener() = default;
  virtual void JobQueued(TTarvoJob* job) = 0;
  virtual void JobDone(TTarvoJob* job) = 0;
};

enum TAppendMode : uint8_t { jamFirst, jamLast };

class TJxtJobQueue {
 public:
  // `thread` is not owned and must outlive the queue.
  explicit TJxtJobQueue(TJxtThread* thread);
  // Frees every pending job; the worker's own queue is left alone.
  ~TJxtJobQueue();
  TJxtJobQueue(const TJxtJobQueue&) = delete;
  TJxtJobQueue& operator=(const TJxtJobQueue&) = delete;

  void AppendJobListener(const std::shared_ptr<IJobListener>& listener);
  void RemoveJobListener(const std::shared_ptr<IJobListener>& listener);

  // Tells the listeners, then routes the job (jamLast). Takes the job over in every case.
  // True when it was handed to the worker.
  bool Push(TTarvoJob* job);
  // Hands the job to the worker when its type may run in the current state, else keeps it
  // pending (at the front with jamFirst); a refresh that cannot run is freed. Takes the job
  // over; true when it was handed on.
  bool Submit(TTarvoJob* job, TAppendMode mode);
  // Hands every pending job, oldest first, to the worker.
  void SendPending();
  // Frees every pending job; with `clearThread` the worker's queue is emptied too (it
  // returns its cancellable jobs as message 2031).
  void Clear(bool clearThread);
  // A finished job: listeners hear of it (their exceptions are swallowed) and the waited-for
  // count follows.
  void JobFinished(TTarvoJob* job);
  // Frees pending jobs that may be cancelled, have the type and (when given) the handler,
  // newest first; only the newest unless `revokeAll`. The worker revokes its own the same
  // way. The number removed in all.
  int InterruptJob(TTarvoJobType jobType, const TTarvoJobDoneEvent& onDone, bool revokeAll);

  // Pending jobs plus the worker's queued jobs.
  int PendingCount() const;
  // Jobs kept here, oldest first.
  int LocalPendingCount() const { return int(fJobs.size()); }
  const TTarvoJob* PendingJob(int index) const { return fJobs.at(size_t(index)).get(); }

  bool Waiting() const { return fWaitableCount > 0; }
  int WaitableCount() const { return fWaitableCount; }
  // Negative values and the current value are ignored; crossing zero switches the screen
  // cursor to the busy arrow and back.
  void SetWaitableCount(int value);

  TTarvoClientState State() const { return fState; }
  // The client's state; the waited-for count starts again from 0.
  void SetState(TTarvoClientState state);
  TTarvoIface* Market() const { return fMarket; }
  void SetMarket(TTarvoIface* market) { fMarket = market; }
  // After a disconnect: no listeners, no model.
  void Reset();

 private:
  // Whether a transaction job counts as one the user waits for.
  static bool IsWaitable(const TTarvoJob* job);
  void Keep(TTarvoJob* job, TAppendMode mode);

  std::vector<std::unique_ptr<TTarvoJob>> fJobs;
  std::vector<std::shared_ptr<IJobListener>> fJobListeners;
  int fWaitableCount = 0;
  TJxtThread* fThread;
  TTarvoClientState fState = mcsDisconnected;
  TTarvoIface* fMarket = nullptr;
};
