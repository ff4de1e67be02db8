#pragma once
// Typed access to the trading system's reference tables in the data-table engine: each
// helper binds its column members to the columns of the same names (a member stays null
// when the table lacks the column) and applies the system's conventions: the lot divider,
// the minimum price step, per-user flags, event times.

#include "Platform/Rtl/DateTime.h"
#include "libraries/Rvs/Source/Data/RvsHelpers.h"
#include "libraries/Rvs/Source/Evaluator/Fixed.h"

#include <QChar>
#include <QString>

class TRvsColumn;
class TRvsParams;
class TRvsRecord;
class TRvsStore;
class TRvsTable;
class TRvsView;

class TSecuritiesTable : public TNamedTableHelper {
 public:
  // How RoundToMinStep treats a value between two steps.
  enum TRoundDirection : uint8_t { rdTowardZero, rdNearest, rdAwayFromZero };

  TSecuritiesTable(TRvsStore* store, TRvsTable* table = nullptr, bool optional = false);

  // By primary key (board, code); null when absent.
  TRvsRecord* Find(const QString& secBoard, const QString& secCode) const;

  // The lot in units of the security; 1 for a null record.
  TFixed LotSize(TRvsRecord* rec) const;
  TFixed LotSize(const QString& secBoard, const QString& secCode) const;
  // With a LOTSIZE_INT column: LOTSIZE := LOTSIZE_INT / LOTDIVIDER (when 2 or more).
  void UpdateLotSize(TRvsRecord* rec) const;
  int Decimals(TRvsRecord* rec) const;
  // PRICEMINSTEP unless official (when the column exists), else MINSTEP; an empty step is
  // 10^-Decimals; 1.0 for a null record.
  double MinStep(TRvsRecord* rec, bool official) const;
  // The same step as an exact decimal (the column's decimal value, no binary rounding): what
  // price arithmetic on the step grid uses.
  TFixed MinStepFixed(TRvsRecord* rec, bool official) const;
  int MinStepDecimals(TRvsRecord* rec, bool official) const;
  // `value` rounded to a whole number of minimum steps. A step that is 0 at the security's
  // decimals raises EZeroDivide.
  double RoundToMinStep(TRvsRecord* secRow, double value, bool official,
                        TRoundDirection roundDir) const;
  bool HasCounterPrice(TRvsRecord* rec, TFixed& value) const;
  // The "ASSETTYPE" character of the security's asset: its ASSET keys the asset table of the
  // store ("ASSETS", else "RISK_ASSETS"); without such a row the security's own ASSETTYPE.
  // QChar(0) when neither is available.
  QChar AssetType(TRvsRecord* rec) const;
  // The "INSTRTYPE" character of the security's instrument: its INSTRID keys the instrument
  // table of the store ("INSTRUMENTS", else "INSTRS"); without such a row the security's own
  // INSTRTYPE. QChar(0) when neither is available.
  QChar InstrType(TRvsRecord* rec) const;
  // A benchmark of a floating rate: the record's "BENCHMARK", "DESCRIPTION" and "VALUE".
  struct TBenchmark {
    QString Benchmark;
    QString Description;
    Variant Value;
  };
  // True when the board (its record in "BOARDS", or its identifier) names a benchmark in its
  // "BENCHMARK" (else "BENCHMARKID") column whose record the store's "BENCHMARKS" table
  // holds; `benchmark` then takes that record's values.
  bool IsFloatingRateBoard(TRvsRecord* board, TBenchmark& benchmark) const;
  bool IsFloatingRateBoard(const QString& board, TBenchmark& benchmark) const;
  // The same for the security's own benchmark column, else for its board's.
  bool IsFloatingRateSecurity(TRvsRecord* rec, TBenchmark& benchmark) const;
  // SETTLEDATE1 / SETTLEDATE2, else SETTLEDATE; neither raises NameNotFound.
  TRvsColumn* cSettleDate1() const;
  TRvsColumn* cSettleDate2() const;

  TRvsColumn* fSettleDate = nullptr;
  TRvsColumn* fSettleDate1 = nullptr;
  TRvsColumn* fSettleDate2 = nullptr;
  TRvsColumn* cSecBoard = nullptr;
  TRvsColumn* cSecCode = nullptr;
  TRvsColumn* cShortName = nullptr;
  TRvsColumn* cFaceValue = nullptr;
  TRvsColumn* cAccruedInt = nullptr;
  TRvsColumn* cFaceUnit = nullptr;
  TRvsColumn* cCurrencyID = nullptr;
  TRvsColumn* cSettleCode = nullptr;
  TRvsColumn* cSecType = nullptr;
  TRvsColumn* cLotSize = nullptr;
  TRvsColumn* cLotSize_Int = nullptr;
  TRvsColumn* cLotDivider = nullptr;
  TRvsColumn* cQuoteBasis = nullptr;
  TRvsColumn* cFullCovered = nullptr;
  TRvsColumn* cAsset = nullptr;
  TRvsColumn* cDecimals = nullptr;
  TRvsColumn* cMinStep = nullptr;
  TRvsColumn* cPriceMinStep = nullptr;
  TRvsColumn* cInstrType = nullptr;
  TRvsColumn* cInstrFwd = nullptr;
  TRvsColumn* cBasePrice = nullptr;
  TRvsColumn* cInstrID = nullptr;
  TRvsColumn* cDpValIndicatorBuy = nullptr;
  TRvsColumn* cDpValIndicatorSell = nullptr;
  TRvsColumn* cCounterPrice = nullptr;
  TRvsColumn* cInValueSet = nullptr;
  TRvsColumn* cExternalSec = nullptr;
  TRvsColumn* cSecName = nullptr;

 private:
  TRvsColumn* StepColumn(bool official) const;
};

class TSecAccIntTable : public TNamedTableHelper {
 public:
  TSecAccIntTable(TRvsStore* store, TRvsTable* table = nullptr, bool optional = true);
  // The trading system's current date: the date of the store's system-time row ("TEDATE",
  // else "DATE" of "SYSTIME"); the computer's date before the system has told its own.
  TDateTime Today() const;
  TRvsColumn* cAccruendInt = nullptr;
  TRvsColumn* cDayNo = nullptr;
  TRvsColumn* cFaceValue = nullptr;
  TRvsColumn* cSecCode = nullptr;
  TRvsColumn* cStartDate = nullptr;
};

class TCurrencyTable : public TNamedTableHelper {
 public:
  TCurrencyTable(TRvsStore* store, TRvsTable* table = nullptr, bool optional = false);
  TRvsRecord* Find(const QString& key) const;
  // CROSSRATE (1.0 when missing, empty or not positive) per QUANTITY (when 1 or more).
  double GetRate(TRvsRecord* rec) const;
  double GetRate(const QString& key) const;
  TRvsColumn* cCrossRate = nullptr;
  TRvsColumn* cQuantity = nullptr;
  TRvsColumn* cAsset = nullptr;
};

class TSysTimeTable : public TNamedTableHelper {
 public:
  TSysTimeTable(TRvsStore* store, TRvsTable* table = nullptr, bool optional = false);
  // The date-time value plus, when given and not empty, the fraction column's microseconds;
  // 0 for a null record or column.
  static TDateTime GetTime(TRvsRecord* rec, TRvsColumn* dateTimeColumn, TRvsColumn* fractionColumn);
  TRvsColumn* cTEDate = nullptr;
  TRvsColumn* cTETime = nullptr;
  TRvsColumn* cTEMSec = nullptr;
  TRvsColumn* cGWTime = nullptr;
  TRvsColumn* cGWMSec = nullptr;
  TRvsColumn* cTomorrowDate = nullptr;
  TRvsColumn* cRateDate = nullptr;
  TRvsColumn* cTradeSessionDate = nullptr;
};

class TFirmsTable : public TNamedTableHelper {
 public:
  TFirmsTable(TRvsStore* store, TRvsTable* table = nullptr, bool optional = false);
  TRvsColumn* cFirmID = nullptr;
  TRvsColumn* cFirmName = nullptr;
  TRvsColumn* cStatus = nullptr;
  TRvsColumn* cFirmType = nullptr;
};

class TUsersTable : public TNamedTableHelper {
 public:
  TUsersTable(TRvsStore* store, TRvsTable* table = nullptr, bool optional = false);
  TRvsRecord* FindUser(const QString& userId) const;
  // MASTERUSER1 or MASTERUSER2 is not empty.
  bool IsSMAUser(TRvsRecord* rec) const;
  bool IsSMAUser(const QString& userId) const;
  bool CodMonitorSupported() const;
  bool CodMonitorActivated(TRvsRecord* rec) const;
  TRvsColumn* cUserID = nullptr;
  TRvsColumn* cUserName = nullptr;
  TRvsColumn* cFirmID = nullptr;
  TRvsColumn* cStatus = nullptr;
  TRvsColumn* cUserType = nullptr;
  TRvsColumn* cUserType32 = nullptr;
  TRvsColumn* cFirmType = nullptr;
  TRvsColumn* cUserRole = nullptr;
  TRvsColumn* cCODModeSubscr = nullptr;
  TRvsColumn* cCODMode = nullptr;
  TRvsColumn* cMasterUserFlag = nullptr;
  TRvsColumn* cMasterUser1 = nullptr;
  TRvsColumn* cMasterUser2 = nullptr;
  TRvsColumn* cSessionUID = nullptr;
  TRvsColumn* cUserGroup = nullptr;
};

class TTradeTimeTable : public TNamedTableHelper {
 public:
  TTradeTimeTable(TRvsStore* store, TRvsTable* table = nullptr, bool optional = true);
  ~TTradeTimeTable() override;
  TTradeTimeTable(const TTradeTimeTable&) = delete;
  TTradeTimeTable& operator=(const TTradeTimeTable&) = delete;
  // The table this helper is bound to; null once that table is destroyed.
  TRvsTable* Table() const { return fTable; }
  // The unconfirmed events (STATUS "U") of a market whose events wait for confirmation,
  // ordered by TIME: a view of the table owned by this helper, made on first use (so that the
  // many short-lived helpers that only read a row make none), gone with the helper or the
  // table. Null without a table or a CONFIRMATION column.
  TRvsView* UnconfirmedView();
  // The time cell of an unconfirmed event shows the time left until it: each of them is
  // signalled to the views showing it, which redraw it as of now. The count signalled.
  int UpdateLifeTime();
  bool IsEventWithoutTime(TRvsRecord* rec) const;
  bool EventMustBeConfirmed(TRvsRecord* rec) const;
  bool IsEventUnconfirmed(TRvsRecord* rec) const;
  // Days left until the event's TIME, 0 once it has passed or when it has none.
  double GetEventLifeTime(TRvsRecord* rec, TDateTime now) const;
  // The first record by TYPE and STATUS.
  TRvsRecord* FindEvent(const QString& type, const QString& status) const;
  // The market's events wait for an operator's confirmation: the table has CONFIRMATION.
  bool EventsNeedConfirmation() const { return cConfirmation != nullptr; }
  // The parameters of an event's transaction: an event to be confirmed (CONFIRMATION "Y")
  // that has no TIME takes effect when it is confirmed, so its TIME becomes the trading
  // system's "C" (current time).
  void PrepareEventTime(TRvsParams& params) const;
  TRvsColumn* cTime = nullptr;
  TRvsColumn* cMarket = nullptr;
  TRvsColumn* cInstr = nullptr;
  TRvsColumn* cBoard = nullptr;
  TRvsColumn* cSecCode = nullptr;
  TRvsColumn* cType = nullptr;
  TRvsColumn* cStatus = nullptr;
  TRvsColumn* cGroupType = nullptr;
  TRvsColumn* cConfirmation = nullptr;

 private:
  class TTableWatch;
  InterfacePtr<TTableWatch> fWatch;
  TRvsView* fUnconfirmedView = nullptr;
};

class TUniqueSecsTable : public TNamedTableHelper {
 public:
  TUniqueSecsTable(TRvsStore* store, TRvsTable* table = nullptr, bool optional = true);
  QString GetAsset(const QString& secCode) const;
  TRvsColumn* cSecCode = nullptr;
  TRvsColumn* cAsset = nullptr;
};

class TTrdAccTypesTable : public TNamedTableHelper {
 public:
  TTrdAccTypesTable(TRvsStore* store, TRvsTable* table = nullptr, bool optional = true);
  bool IsDepositAccount(const QString& type) const;
  TRvsColumn* cType = nullptr;
  TRvsColumn* cName = nullptr;
  TRvsColumn* cDescription = nullptr;
  TRvsColumn* cOwn = nullptr;
  TRvsColumn* cClient = nullptr;
  TRvsColumn* cTrust = nullptr;
  TRvsColumn* cIssuing = nullptr;
  TRvsColumn* cTreasury = nullptr;
  TRvsColumn* cDeposit = nullptr;
};

class TSettleCodesTable : public TNamedTableHelper {
 public:
  TSettleCodesTable(TRvsStore* store, TRvsTable* table = nullptr, bool optional = true);
  TRvsRecord* Find(const QString& settleCode) const;
  QChar GetClearingType(const QString& settleCode) const;
  bool IsDeferred(const QString& settleCode) const;
  bool IsNoSettle(const QString& settleCode) const;
  bool IsOpenRepo(const QString& settleCode) const;
  TRvsColumn* cSettleCode = nullptr;
  TRvsColumn* cSettleDate = nullptr;
  TRvsColumn* cSettleDate2 = nullptr;
  TRvsColumn* cClearingType = nullptr;
  TRvsColumn* cFixingDate = nullptr;
  TRvsColumn* cDeferred = nullptr;
  TRvsColumn* cIsOpenRepo = nullptr;
  TRvsColumn* cNoSettle = nullptr;

 private:
  bool Flag(const QString& settleCode, TRvsColumn* column) const;
};
