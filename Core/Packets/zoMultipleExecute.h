#pragma once
// The multiple execution of one transaction, without widgets: one parameter list per record
// of a table view (a mass withdrawal of the selected orders, for example), executed one after
// another through the session facade, with counters, Stop and a final report.
//
// Run and report rules:
// - One transaction at a time: the next list goes after the reply of the previous one.
// - Stop ends the run before the next send (the current index becomes 2147483647); the
//   reply in flight is still counted.
// - A reply counts as Ok when the facade reports success, else as Bad.
// - The progress is redrawn at most every 200 ms (ProgressDue).
// - Batch mode (more than 10,000 lists) keeps no detail lines.
// - The report: "Executed:\t%d of %d\r\nOk:\t%d\r\nBad:\t%d", then the outcome ("Interrupted",
//   "Succeded", "Executed with errors" or "Failed"), then (not in batch mode) a "%s: %s\r\n"
//   line per failed list naming its record number "#%d" and the reply, at most 20 of them,
//   then "...".
// - Each list carries "$TRANSID$" with the provider's identifier, marked invisible; the "$"
//   parameters never go out with the transaction.

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class TRvsParams;
class TRvsRecord;
class TRvsView;

using TMassRecordFilter = std::function<bool(TRvsRecord* record)>;
// Strict weak order of two lists.
using TMassComparer = std::function<bool(const TRvsParams& a, const TRvsParams& b)>;
// The transaction identifier of a list.
using TMassTransIdProvider = std::function<QString(const TRvsParams& params)>;

class IMultipleExecutePort {
 public:
  virtual ~IMultipleExecutePort() = default;
  // Queues the transaction; raises when it cannot be queued. The reply comes later through
  // TMultipleExecuteRun::Reply, never from inside Send.
  virtual void Send(const QString& transName, const TRvsParams& params, int64_t ref) = 0;
  virtual int64_t NowMs() = 0;
};

class TMultipleExecuteRun {
 public:
  static constexpr int kBatchThreshold = 10000;
  static constexpr int kStopped = 2147483647;
  static constexpr int kMaxDetails = 20;
  static constexpr int64_t kProgressIntervalMs = 200;

  explicit TMultipleExecuteRun(IMultipleExecutePort& port);
  ~TMultipleExecuteRun();

  // A copy of `params` with the record's values filled in by field name and references
  // resolved from `source`; nothing when the filter rejects the record.
  void Add(const TRvsParams& params, const TRvsParams* source, TRvsRecord* record,
           const TMassRecordFilter& filter = nullptr);
  // The core form for each record, in order, without a source.
  void Add(const TRvsParams& params, const std::vector<TRvsRecord*>& records,
           const TMassRecordFilter& filter = nullptr);
  // The core form for each record of the view that is among `bookmarks` (all of them when
  // null), in view order.
  void Add(const TRvsParams& params, TRvsView* view, const std::vector<TRvsRecord*>* bookmarks,
           const TMassRecordFilter& filter = nullptr);
  void Put(const QString& name, const QString& value);
  void SortTransactions(const TMassComparer& comparer);
  // Keeps the first `count` lists.
  void Truncate(int count);
  int Count() const { return int(fTransList.size()); }
  const TRvsParams& List(int index) const { return *fTransList.at(size_t(index)); }

  void Start(const QString& transName);
  void Stop();
  void Reply(int64_t ref, bool success, const QString& text);

  bool BatchMode() const { return fBatchMode; }
  bool Running() const { return fRunning; }
  bool Finished() const { return fFinished; }
  bool Interrupted() const { return fInterrupted; }
  int Current() const { return fCurrent; }
  int ExecCount() const { return fExecCount; }
  int OkCount() const { return fOkCount; }
  int BadCount() const { return fBadCount; }
  const QString& LastReply() const { return fLastReply; }
  // The final report's text.
  QString Report() const;
  // The outcome's key: "Success", "PartialSuccess", "Failure" or "Interrupted".
  QString OutcomeKey() const;
  bool ProgressDue();

  std::function<void()> OnChanged;
  std::function<void()> OnEnded;

 private:
  void SendNext();
  void End();

  IMultipleExecutePort& fPort;
  std::vector<std::unique_ptr<TRvsParams>> fTransList;
  QString fTransName;
  int fCurrent = 0;
  int fExecCount = 0;
  int fOkCount = 0;
  int fBadCount = 0;
  int fDetailCount = 0;
  QString fDetails;
  QString fLastReply;
  int64_t fPending = -1;
  int fPendingIndex = -1;
  int64_t fNextRef = 1;
  int64_t fLastProgress = -1;
  bool fBatchMode = false;
  bool fRunning = false;
  bool fFinished = false;
  bool fInterrupted = false;
};

// Puts "$TRANSID$" with the provider's identifier into every list, invisible.
void AssignTransIds(TMultipleExecuteRun& run, const TMassTransIdProvider& provider);
