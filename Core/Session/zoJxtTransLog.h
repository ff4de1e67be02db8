#pragma once
// The local transaction log: one row of the table "SYS_TRANSLOG" per transaction sent,
// written before the transaction is queued and completed with its outcome when the job comes
// back. Secret parameters (names ending in PW, PASSWORD or PIN, any case) are logged as
// "****" for every transaction, so the log never holds a password. Also the demo-mode
// whitelist of transactions. GUI thread only.

#include "Platform/Rtl/DateTime.h"

#include <QHash>
#include <QString>

#include <cstdint>

class TRvsColumn;
class TRvsParams;
class TRvsRecord;
class TRvsTable;
class TTarvoExecuteJob;

constexpr int kTransLogTransactionSize = 45;
constexpr int kTransLogParamsSize = 2000;
constexpr int kTransLogMessageSize = 256;

// The XML text of `params` ("Params" with a "Param" per parameter) in which every secret
// parameter's value is "****", cut to `maxLength` characters; `params` is not changed.
QString MaskPasswordParams(const TRvsParams& params, int maxLength);

// Whether `transName` may be sent in demo mode (the whitelist, without regard to case).
bool IsDemoTransaction(const QString& transName);
// In demo mode, raises EJxtError with the text "NoTransInDemoMode" for a transaction that is
// not on the whitelist.
void CheckDemoMode(const QString& transName, bool demoMode);
void CheckDemoMode(const QString& transName);

class TJxtTransLog {
 public:
  // The log table of the master session's store; null while there is none. Rows written to
  // an earlier table are no longer completed.
  void SetTable(TRvsTable* table);
  TRvsTable* Table() const { return fTable; }

  // Appends a row: TRANSNO the rows so far plus one, TIME `clockTime` unless it is zero,
  // TRANSACTION "%s:%s" of `sessionCode` and `transName`, PARAMS the masked parameters
  // (none without `params`). Raises EJxtError without a table.
  TRvsRecord* LogTransaction(const QString& sessionCode, const QString& transName,
                             const TRvsParams* params, TDateTime clockTime);
  // Completes the job's row: EXECTIME, STATUS "Y" or "N", MESSAGE. Nothing for a job
  // without a row, or whose row is no longer in the table.
  void LogTransactionResult(TTarvoExecuteJob* job);
  // A transaction that will not be executed (refused before it was sent, or returned from
  // the worker's queue unexecuted): the job is cancelled with the text "TransactionCancelled"
  // and `message`, and its row completed with STATUS "N".
  void CancelTransaction(TTarvoExecuteJob* job, const QString& message);
  // Rows written and not completed yet.
  int PendingCount() const { return int(fPending.size()); }
  // The serial the log gave `row` when it wrote it, 0 for a row it does not wait for. The
  // row's job carries it, so a job whose row went with its table never completes a later
  // row that took the same address.
  uint64_t SerialOf(const TRvsRecord* row) const;

 private:
  TRvsColumn* Column(const char* name) const;

  TRvsTable* fTable = nullptr;
  TRvsColumn* fTransNo = nullptr;
  TRvsColumn* fTime = nullptr;
  TRvsColumn* fTransaction = nullptr;
  TRvsColumn* fParams = nullptr;
  TRvsColumn* fExecTime = nullptr;
  TRvsColumn* fStatus = nullptr;
  TRvsColumn* fMessage = nullptr;
  // A row is completed only when its identifier still finds the same record with the same
  // number and the job brings the row's serial, so a row freed with its table is never
  // touched and a row written later at the same address waits for its own job.
  struct TPendingRow {
    uint32_t RowID;
    int32_t TransNo;
    uint64_t Serial;
  };
  uint64_t fLastSerial = 0;
  QHash<const TRvsRecord*, TPendingRow> fPending;
};
