/*
 * Keeps the local log of transactions in step with the jobs that carry them, and decides which
 * transactions demo mode lets through. SetTable binds the log table and its columns;
 * LogTransaction then inserts a row and remembers it in fPending under its address, with its
 * identifier, number and a serial. When the job comes back, LogTransactionResult uses that entry
 * to prove the row is still the job's own before it writes the outcome. CancelTransaction first
 * settles the job as cancelled and then takes the same path.
 */
#include "Core/Session/zoJxtTransLog.h"

#include "Base/zoSettings.h"
#include "Core/Connection/zoJxtConsts.h"
#include "Core/Connection/zoTarvoJobs.h"
#include "Core/Session/zoTarvoError.h"
#include "Core/Session/zoTarvoIface.h"
#include "Platform/Rtl/Format.h"
#include "Platform/Rtl/SecretNames.h"
#include "Platform/Rtl/Xml.h"
#include "libraries/Rvs/Source/Data/RvsColumns.h"
#include "libraries/Rvs/Source/Data/RvsParams.h"
#include "libraries/Rvs/Source/Data/RvsRecordList.h"
#include "libraries/Rvs/Source/Data/RvsRecords.h"
#include "libraries/Rvs/Source/Data/RvsTables.h"
#include "libraries/TarvoLocale/Source/zoXmlUtils.h"

#include <QStringBuilder>

#include <utility>
#include <vector>

namespace {

const char* const kDemoTransactions[] = {
    "CHANGE_LANGUAGE",
    "CHANGE_PASSWORD",
    "MESSAGE_SEND",
    "SET_FIRMRELATION",
    "USER_HEARTBEAT",
    "CLEAR_RM_PRODUCT_SPREAD",
    "CLEAR_RM_TRDACC_PRICERANGE",
    "SET_BANKACC_FCLIMIT2",
    "SET_BANKACC_FULLCOVERED",
    "SET_HOLD_FCLIMIT2",
    "SET_HOLD_LIMITS",
    "SET_LIMIT2",
    "SET_RM_CALC_PERCENT",
    "SET_RM_COLLATERAL",
    "SET_RM_PRICERANGE_FIRM",
    "SET_RM_PRODUCT_SPREAD",
    "SET_RM_TRDACC_PRICERANGE",
    "SET_TRDACC_CHECK_HOLDINGS",
    "SET_TRDACC_FULLCOVERED",
    "SET_U_BOARD_ACCESS",
    "SET_U_HOLD_LIMIT",
    "SET_U_LIMIT_PARAMS",
    "SET_U_ORDER_LIMIT",
    "SET_U_POSN_LIMIT",
    "SET_U_SECUNIQ_ACCESS",
    "SET_U_SEC_ACCESS",
    "SET_U_TRDACC_BOARD_RESTR",
};

const QString kSource = QStringLiteral("TJxtTransLog");

// The column's own width when it is narrower than the log's.
int CutSize(const TRvsColumn* column, int size) {
  // A length of 0 sets no limit: for a log size of 45, a column of length 30 gives 30, while
  // lengths 0 and 100 both give 45.
  return column->Length() > 0 ? qMin(column->Length(), size) : size;
}

} // namespace

QString MaskPasswordParams(const TRvsParams& params, int maxLength) {
  // Values are masked while the XML is built and the text is cut afterwards, so the cut may fall
  // inside a tag and the logged text need not parse as XML.
  return ParamsToXml(params, [](const QString& name) { return IsSecretParamName(name); })
      .left(maxLength);
}

bool IsDemoTransaction(const QString& transName) {
  // The whole name has to match, apart from case: "set_limit2" passes, "SET_LIMIT" does not.
  for (const char* name : kDemoTransactions)
    if (transName.compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
      return true;
  return false;
}

void CheckDemoMode(const QString& transName, bool demoMode) {
  if (demoMode && !IsDemoTransaction(transName))
    throw EJxtError(Format(JxtConstText(u"NoTransInDemoMode"), transName),
                    QStringLiteral("TJxtExecutor.Execute"));
}

void CheckDemoMode(const QString& transName) {
  CheckDemoMode(transName, IsDemoMode());
}

TRvsColumn* TJxtTransLog::Column(const char* name) const {
  auto* column = static_cast<TRvsColumn*>(fTable->Columns()->Find(QString::fromLatin1(name)));
  if (!column)
    throw EJxtError(
        Format(QStringLiteral("Table \"%s\" has no column \"%s\""), fTable->Name(), name), kSource);
  return column;
}

void TJxtTransLog::SetTable(TRvsTable* table) {
  // The entries go even when the same table is bound again. fLastSerial runs on, so a job from an
  // earlier table cannot match a row logged later.
  fPending.clear();
  fTable = nullptr;
  if (!table)
    return;
  // Column() searches fTable, so this must be set before the lookups.
  fTable = table;
  try {
    fTransNo = Column("TRANSNO");
    fTime = Column("TIME");
    fTransaction = Column("TRANSACTION");
    fParams = Column("PARAMS");
    fExecTime = Column("EXECTIME");
    fStatus = Column("STATUS");
    fMessage = Column("MESSAGE");
  } catch (...) {
    // A missing column leaves the log without a table, so no row is written through a half-filled
    // set of columns.
    fTable = nullptr;
    throw;
  }
}

TRvsRecord* TJxtTransLog::LogTransaction(const QString& sessionCode, const QString& transName,
                                         const TRvsParams* params, TDateTime clockTime) {
  if (!fTable)
    throw EJxtError(QStringLiteral("The transaction log table \"SYS_TRANSLOG\" is not loaded"),
                    kSource);
  // Counted before the insert: an empty table gives 1, one with 7 rows gives 8.
  const auto transNo = int32_t(fTable->Records()->Count() + 1);
  // Cells start as null, so EXECTIME, STATUS and MESSAGE stay null until the result arrives.
  // Positions come from each column's Index(), which leaves the table free to order its columns.
  std::vector<Variant> values(size_t(fTable->Columns()->Count()), Variant::Null());
  values[size_t(fTransNo->Index())] = Variant(transNo);
  if (clockTime.Value != 0)
    values[size_t(fTime->Index())] = Variant(clockTime);
  // Built in one allocation, then cut to the column.
  QString transaction = sessionCode % u':' % transName;
  transaction.truncate(CutSize(fTransaction, kTransLogTransactionSize));
  values[size_t(fTransaction->Index())] = Variant(std::move(transaction));
  if (params)
    values[size_t(fParams->Index())] =
        Variant(MaskPasswordParams(*params, CutSize(fParams, kTransLogParamsSize)));
  TRvsRecord* row = fTable->Insert(values);
  // This replaces an entry left under the same address, whose job then fails the serial check.
  // Serials start at 1, which keeps 0 free for SerialOf's "not pending".
  fPending.insert(row, {row->RowID(), transNo, ++fLastSerial});
  return row;
}

void TJxtTransLog::LogTransactionResult(TTarvoExecuteJob* job) {
  // The pointer may outlive its row, so it serves only as a key and for comparison; reads and
  // writes go through `row`, taken from the table.
  const TRvsRecord* logged = job ? job->TransLogRow() : nullptr;
  const auto pending = fPending.constFind(logged);
  if (!logged || pending == fPending.cend() || !fTable)
    return;
  // Another row now lies at the address: this job's row went with its table.
  if (pending.value().Serial != job->TransLogSerial())
    return;
  // Copied first because the erase invalidates the iterator. As the entry goes before the checks
  // below, a row is completed at most once, and one that fails a check is not tried again.
  const TPendingRow expected = pending.value();
  fPending.erase(pending);
  // Found by its identifier (only addresses compared), then confirmed by its number.
  TRvsTableRecordList* records = fTable->Records();
  TRvsRecord* row = nullptr;
  if (records->Order() == rloRowID) {
    row = records->FindRowID(expected.RowID);
  } else {
    const int index = records->IndexOf(const_cast<TRvsRecord*>(logged));
    row = index >= 0 ? records->Records(index) : nullptr;
  }
  // Covers a row that was not found too, since `logged` is not null here.
  if (row != logged)
    return;
  const Variant number = row->GetDataC(fTransNo);
  if (number.IsNull() || number.IsEmpty() || number.AsInt64() != expected.TransNo)
    return;
  row->Edit();
  row->SetDataC(fExecTime, Variant(int64_t(job->LoktExecTime())));
  row->SetDataC(fStatus,
                Variant(QString(job->Success() ? QStringLiteral("Y") : QStringLiteral("N"))));
  row->SetDataC(fMessage, Variant(job->ErrorMsg().left(CutSize(fMessage, kTransLogMessageSize))));
  row->Post();
}

uint64_t TJxtTransLog::SerialOf(const TRvsRecord* row) const {
  const auto pending = fPending.constFind(row);
  return pending == fPending.cend() ? 0 : pending.value().Serial;
}

void TJxtTransLog::CancelTransaction(TTarvoExecuteJob* job, const QString& message) {
  const QString cancelled = JxtConstText(u"TransactionCancelled");
  // `job` must not be null here, although LogTransactionResult accepts that.
  if (job->CanCancel() && job->JobState() == mjsNew) {
    try {
      job->Cancel(cancelled, message, job->Silent());
    } catch (const Exception&) {
      // claimed by the worker meanwhile: marked below
    }
  }
  // Still uncancelled when the job was past mjsNew, could not be cancelled, or Cancel raised.
  if (!job->Cancelled()) {
    job->Failed(tarvoJobCancelled, cancelled, message,
                QStringLiteral("TJxtTransLog.CancelTransaction"));
    job->SetJobState(mjsCancelled);
  }
  // Comes last because it copies Success() and ErrorMsg(), which the steps above settle.
  LogTransactionResult(job);
}
