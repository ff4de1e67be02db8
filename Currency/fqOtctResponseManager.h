#pragma once
// The follow-up of negotiated deals sent on an over-the-counter board. The trading system
// answers such a deal (message 123, the deal number as "ON") before it is matched; the
// edition holds that reply back for a short while and reports the deal's real outcome
// instead: "(124) Deal #%d accepted (%d matched)" once matched, "(156) Deal #%d is currently
// unmatched" (code -18) once refused, or the original reply after a second. GUI thread only.

#include "Core/Connection/zoTarvoJobs.h"
#include "Currency/fqMainFormSession.h"

#include <QTimer>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class TRvsRecord;
class TRvsTable;
class TfmMain;

// What the follow-up needs of the session.
class IOtctSession {
 public:
  virtual ~IOtctSession() = default;
  // The trading system is connected.
  virtual bool Connected() = 0;
  // The session's table of that name (NEGDEALS, ONENEGDEAL), or null.
  virtual TRvsTable* Table(const QString& name) = 0;
  // Asks for the deal's row in ONENEGDEAL.
  virtual void LoadOneNegdeal(int64_t dealNo) = 0;
};

// A held-back reply: a copy of the original execute job (its parameters, replies, result,
// options and completion handler) with the deal number and the time it was made.
class TTarvoOtctJob : public TTarvoExecuteJob {
 public:
  static std::unique_ptr<TTarvoOtctJob> CreateFor(const TTarvoExecuteJob& original, int64_t dealNo,
                                                  int64_t nowMs);
  int64_t DealNo() const { return fDealNo; }
  // More than `ms` milliseconds have passed since the job was made.
  bool Timedout(int64_t nowMs, int64_t ms) const { return nowMs - fCreatedMs > ms; }
  // The reply replaced by the deal's outcome: success or code -18, with `text` as the
  // reply's message (code `msgCode`).
  void SetOutcome(bool success, int32_t msgCode, const QString& text);

 private:
  TTarvoOtctJob(const QString& name, TTarvoJobFlags flags) : TTarvoExecuteJob(name, flags) {}
  int64_t fDealNo = 0;
  int64_t fCreatedMs = 0;
};

class TOtctResponseManager : public IOtctResponseManager {
 public:
  using TClock = std::function<int64_t()>;
  // The shot of the timer, the age after which the deal is asked for, and the age after which
  // the original reply goes out.
  static constexpr int kTimerMs = 55;
  static constexpr int64_t kRequeryMs = 165;
  static constexpr int64_t kTimeoutMs = 1000;

  // Without a clock the steady clock's milliseconds.
  explicit TOtctResponseManager(TClock clock = {});
  ~TOtctResponseManager() override;

  // The session the follow-ups look at. The replies held for the previous one are dropped
  // unanswered; without a session nothing is taken.
  void SetSession(IOtctSession* session);

  // Takes a succeeded, not silent execute job of an over-the-counter board whose reply is
  // message 123 with an integer "ON": true, and the reply is held back. False otherwise.
  bool Handle(TTarvoJob* job) override;
  bool Idle() const { return fJobs.empty(); }
  int Count() const { return int(fJobs.size()); }
  bool TimerActive() const { return fTimer.isActive(); }
  // The timer's shot: checks the list with re-query allowed and shoots again while jobs are
  // left.
  void TimerFired();
  // Checks the list from its last job to its first.
  void CheckList(bool requery);

 private:
  // Whether the deal has settled; a settled deal replaces the job's reply.
  bool IsExecuted(TTarvoOtctJob& job);
  void Finish(size_t index);
  int64_t Now() const { return fClock(); }

  TClock fClock;
  IOtctSession* fSession = nullptr;
  std::vector<std::unique_ptr<TTarvoOtctJob>> fJobs;
  QTimer fTimer;
  bool fDelivering = false;
};

// The edition's one manager, made on first use (the dialogs offer it their replies first).
TOtctResponseManager& OtctResponseManager();
// The session of the main window `core` as the follow-ups see it.
std::unique_ptr<IOtctSession> MainWindowOtctSession(TfmMain& core);
