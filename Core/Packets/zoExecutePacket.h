#pragma once
// The run of an order packet, without widgets: the entries of one packet page sent to the
// trading system one transaction per entry, each entry's outcome written to its
// "SYS_ENTRYSTATUS", with counters, stop and continue.
//
// Run rules:
// - The entries are those of the page's view in grid order (the whole packet, or the
//   selected rows only), taken by row identifier, so an entry deleted meanwhile is skipped
//   and a reply for an entry that has gone is dropped.
// - An entry's parameters are the frame's RecordToParams, then its BeforeExecute.
// - Entries already "Y" are skipped unless ExecuteAgain is set.
// - ValidateParams runs the facade's validation; a refusal marks the entry "N".
// - AskConfirmation asks before each entry (not in high-speed entry): No skips the entry,
//   Abort stops the run.
// - Every reply sets "Y" or "N". A failure is shown with the exchange's text, offering to go
//   on, "Interrupt execution" (stop) or "Don't show execution results" (no further results
//   shown); ShowSuccess shows successful results too. High-speed entry shows none of them.
// - Without high-speed entry one entry is in flight at a time; with it the run keeps at most
//   three pending in the facade (it sends nothing while the facade has more than two).
// - Stop sends nothing more; the replies in flight are still recorded. Continue resumes with
//   the next entry.
// - At the end, with DeleteExecuted, the entries entered by this run are removed from the
//   packet table from the last to the first, the table's notifications held meanwhile.
// - The window may not close while the run is sending on a connected session.
// - The progress is redrawn at most every 200 ms (ProgressDue), and once at the end.

#include <QString>

#include <cstdint>
#include <functional>
#include <map>
#include <vector>

class TOrderPacketFrameRules;
class TRvsParams;
class TRvsRecord;

enum TPacketConfirmAnswer : uint8_t { pcaYes, pcaNo, pcaAbort };
enum TPacketErrorAnswer : uint8_t { peaContinue, peaInterrupt, peaNoMore };
enum TPacketRunOutcome : uint8_t { proAllEntered, proSomeEntered, proNoneEntered };

// What the run needs of the session facade and the user. Replies come back through
// TPacketRun::Reply, never from inside Send.
class IPacketRunPort {
 public:
  virtual ~IPacketRunPort() = default;
  virtual bool Connected() = 0;
  // The facade's jobs not yet finished.
  virtual int PendingJobs() = 0;
  // Queues the transaction; raises when it cannot be queued (nothing was queued then).
  virtual void Send(const QString& transName, const TRvsParams& params, int64_t ref) = 0;
  // 6 lets the entry go.
  virtual int Validate(const QString& transName, TRvsParams& params) = 0;
  virtual TPacketConfirmAnswer Confirm(const QString& transName, const TRvsParams& params,
                                       const QString& prompt) = 0;
  virtual TPacketErrorAnswer ShowError(const QString& text) = 0;
  virtual void ShowSuccess(const QString& text) = 0;
  // A steady clock in milliseconds.
  virtual int64_t NowMs() = 0;
};

class TPacketRun {
 public:
  static constexpr int kMaxPending = 3;
  static constexpr int64_t kProgressIntervalMs = 200;

  // `rowIds`: the entries to send, in grid order.
  TPacketRun(IPacketRunPort& port, TOrderPacketFrameRules& frame, std::vector<uint32_t> rowIds);

  bool ExecuteAgain = true;
  bool DeleteExecuted = true;
  bool ValidateParams = false;
  bool AskConfirmation = true;
  bool ShowSuccess = false;
  bool BatchMode = false;

  // Starts, or continues after a stop.
  void Start();
  // Sends nothing more; the run ends when the replies in flight are in.
  void Stop();
  // The reply of the entry sent with `ref`.
  void Reply(int64_t ref, bool success, const QString& text);
  // The timer: in high-speed entry tops up the pending transactions.
  void Tick();

  bool Running() const { return fRunning; }
  bool Started() const { return fStarted; }
  // Every entry has been taken and no reply is outstanding.
  bool Finished() const { return fNext >= fRowIds.size() && fInFlight.empty(); }
  bool CanClose();
  int Total() const { return int(fRowIds.size()); }
  int Done() const { return fDone; }
  int Errors() const { return fErrors; }
  int Entered() const { return fEntered; }
  int InFlight() const { return int(fInFlight.size()); }
  int MaxInFlight() const { return fMaxInFlight; }
  TPacketRunOutcome Outcome() const;
  // True at most once per interval; it then counts as drawn.
  bool ProgressDue();

  // After every change of the counters or of the running state.
  std::function<void()> OnChanged;
  // When the run ends (finished, or stopped with nothing in flight).
  std::function<void()> OnEnded;

 private:
  void Pump();
  // Sends the next entry; false when there is none.
  bool SendNext();
  TRvsRecord* Entry(uint32_t rowId) const;
  void SetStatus(TRvsRecord* record, QChar status);
  void Ended();
  void Changed() {
    if (OnChanged)
      OnChanged();
  }

  IPacketRunPort& fPort;
  TOrderPacketFrameRules& fFrame;
  std::vector<uint32_t> fRowIds;
  size_t fNext = 0;
  std::map<int64_t, uint32_t> fInFlight;
  std::vector<uint32_t> fDeleted;
  int64_t fNextRef = 1;
  int64_t fLastProgress = -1;
  int fDone = 0;
  int fErrors = 0;
  int fEntered = 0;
  int fMaxInFlight = 0;
  bool fRunning = false;
  bool fStarted = false;
  bool fShowResults = true;
  bool fPumping = false;
};
