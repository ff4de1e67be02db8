/*
 * Gives typed access to the trading system's reference tables: securities, accrued interest,
 * currencies, system time, firms, users, trade events and several code lists. Each helper's
 * constructor names its table, registers its columns and then calls Bind; the methods afterwards
 * read records through the column pointers. A pointer to an optional column may be null, so the
 * methods test it and fall back to a neutral result such as 1, 0, false or empty text. Most
 * methods only read; UpdateLotSize writes to a record and PrepareEventTime to parameters.
 * TTradeTimeTable also keeps a view, and therefore watches for its table being destroyed.
 */
#include "Core/Connection/zoJxtTables.h"

#include "Base/DecimalRounding.h"
#include "Platform/Rtl/Exception.h"
#include "libraries/Rvs/Source/Data/RvsColumns.h"
#include "libraries/Rvs/Source/Data/RvsErrors.h"
#include "libraries/Rvs/Source/Data/RvsParams.h"
#include "libraries/Rvs/Source/Data/RvsRecordList.h"
#include "libraries/Rvs/Source/Data/RvsRecords.h"
#include "libraries/Rvs/Source/Data/RvsStore.h"
#include "libraries/Rvs/Source/Data/RvsTables.h"
#include "libraries/Rvs/Source/Data/RvsViews.h"

#include <cmath>

namespace {

QString Name(const char* text) {
  return QString::fromLatin1(text);
}

// A null cell reads as Null, a missing column as Empty.
Variant Value(TRvsRecord* rec, TRvsColumn* column) {
  if (!rec || !column)
    return Variant();
  return rec->GetDataC(column);
}

// Joins the two cases of Value, a missing column and a null cell, for callers that treat them
// alike.
bool IsBlank(const Variant& value) {
  return value.IsEmpty() || value.IsNull();
}

// Trimming makes a cell of spaces equal to an empty one, which the key lookups and isEmpty tests
// below rely on.
QString Text(TRvsRecord* rec, TRvsColumn* column) {
  if (!rec || !column)
    return {};
  return TRvsRecordHelper(rec).AsString(column).trimmed();
}

// A missing record or column counts as "not Y", so callers need no test of their own.
bool IsY(TRvsRecord* rec, TRvsColumn* column) {
  return rec && column && TRvsRecordHelper(rec).AsChar(column) == QLatin1Char('Y');
}

TRvsRecord* FindIn(TRvsTable* table, const std::vector<Variant>& key) {
  return table ? table->Find(key) : nullptr;
}

// The store a helper's table belongs to.
TRvsStore* StoreOf(TRvsStore* store, TRvsTable* table) {
  // A store given explicitly wins; the table's own store is used only without one. The result is
  // null when both are missing.
  return store ? store : table ? table->Store() : nullptr;
}

// The first of the named tables of the store.
TRvsTable* FirstTable(TRvsStore* store, std::initializer_list<const char*> names) {
  if (!store)
    return nullptr;
  // The order of the names is their priority: the search stops at the first table that exists,
  // even if that table is empty.
  for (const char* name : names)
    if (TRvsTable* table = store->FindTable(QString::fromLatin1(name)))
      return table;
  return nullptr;
}

TRvsColumn* ColumnOf(TRvsRecord* rec, std::initializer_list<const char*> names) {
  if (!rec)
    return nullptr;
  // Here too the first name that exists wins, so {"TEDATE", "DATE"} reads DATE only where TEDATE
  // is absent.
  for (const char* name : names)
    if (TRvsColumn* column = rec->Table()->Columns()->FindColumn(QString::fromLatin1(name)))
      return column;
  return nullptr;
}

// The record of a keyed table for a one-column key; null for a blank key or a table without
// a primary key.
TRvsRecord* FindKeyed(TRvsTable* table, const QString& key) {
  if (!table || key.isEmpty() || !table->HasPrimaryKey())
    return nullptr;
  return table->Find({Variant(key)});
}

// The zero character stands for "no value", which ReferenceType tests with isNull before it
// accepts a type.
QChar CharOf(TRvsRecord* rec, TRvsColumn* column) {
  if (!rec || !column || rec->GetIsNullC(column))
    return QChar(0);
  return TRvsRecordHelper(rec).AsChar(column);
}

// The type character of a reference record that the record's `keyColumn` names, else the
// record's own `typeColumn`.
QChar ReferenceType(TRvsStore* store, TRvsRecord* rec, const char* keyColumn,
                    std::initializer_list<const char*> tables, const char* typeColumn) {
  if (!rec)
    return QChar(0);
  TRvsTable* reference = FirstTable(store, tables);
  // The reference record wins only if every step succeeds. A missing table, blank key, unknown
  // record, absent type column or empty type all fall through to the record's own column.
  if (TRvsRecord* found = FindKeyed(reference, Text(rec, ColumnOf(rec, {keyColumn}))))
    if (TRvsColumn* type = ColumnOf(found, {typeColumn}))
      if (const QChar value = CharOf(found, type); !value.isNull())
        return value;
  return CharOf(rec, ColumnOf(rec, {typeColumn}));
}

// The benchmark that the record's benchmark column names, found in "BENCHMARKS".
bool FindBenchmark(TRvsStore* store, TRvsRecord* rec, TSecuritiesTable::TBenchmark& benchmark) {
  // The output is written only when the benchmark is found; on false it keeps whatever the caller
  // had in it.
  const QString id = Text(rec, ColumnOf(rec, {"BENCHMARK", "BENCHMARKID"}));
  TRvsRecord* found = FindKeyed(FirstTable(store, {"BENCHMARKS"}), id);
  if (!found)
    return false;
  benchmark.Benchmark = Text(found, ColumnOf(found, {"BENCHMARK", "BENCHMARKID"}));
  benchmark.Description = Text(found, ColumnOf(found, {"DESCRIPTION"}));
  TRvsColumn* value = ColumnOf(found, {"VALUE"});
  benchmark.Value = value ? found->GetDataC(value) : Variant();
  return true;
}

} // namespace

// ---- TSecuritiesTable

TSecuritiesTable::TSecuritiesTable(TRvsStore* store, TRvsTable* table, bool optional)
    : TNamedTableHelper(store, table, optional) {
  // SECBOARD and SECCODE are registered without the optional mark because Find needs them as its
  // key. The remaining columns may be absent and then leave their pointers null.
  TableNames(Name("TSecuritiesTable"), Name("SECURITIES"));
  Field(&fSettleDate, Name("SETTLEDATE"), true);
  Field(&fSettleDate1, Name("SETTLEDATE1"), true);
  Field(&fSettleDate2, Name("SETTLEDATE2"), true);
  Field(&cSecBoard, Name("SECBOARD"));
  Field(&cSecCode, Name("SECCODE"));
  const std::pair<TRvsColumn**, const char*> optionalColumns[] = {
      {&cShortName, "SHORTNAME"},
      {&cFaceValue, "FACEVALUE"},
      {&cAccruedInt, "ACCRUEDINT"},
      {&cFaceUnit, "FACEUNIT"},
      {&cCurrencyID, "CURRENCYID"},
      {&cSettleCode, "SETTLECODE"},
      {&cSecType, "SECTYPE"},
      {&cLotSize, "LOTSIZE"},
      {&cLotSize_Int, "LOTSIZE_INT"},
      {&cLotDivider, "LOTDIVIDER"},
      {&cQuoteBasis, "QUOTEBASIS"},
      {&cFullCovered, "FULLCOVERED"},
      {&cAsset, "ASSET"},
      {&cDecimals, "DECIMALS"},
      {&cMinStep, "MINSTEP"},
      {&cPriceMinStep, "PRICEMINSTEP"},
      {&cInstrType, "INSTRTYPE"},
      {&cInstrFwd, "INSTRFWD"},
      {&cBasePrice, "BASEPRICE"},
      {&cInstrID, "INSTRID"},
      {&cDpValIndicatorBuy, "DPVALINDICATORBUY"},
      {&cDpValIndicatorSell, "DPVALINDICATORSELL"},
      {&cCounterPrice, "COUNTERPRICE"},
      {&cInValueSet, "INVALUESET"},
      {&cExternalSec, "EXTERNALSEC"},
      {&cSecName, "SECNAME"},
  };
  for (const auto& [field, name] : optionalColumns)
    Field(field, Name(name), true);
  Bind();
}

TRvsRecord* TSecuritiesTable::Find(const QString& secBoard, const QString& secCode) const {
  // The order of the values must follow the table's key: board first, then code.
  return FindIn(fTable, {secBoard, secCode});
}

// Gives the lot as a decimal number. A missing record, column or value counts as a lot of 1, so a
// caller can multiply by the result without a test.
TFixed TSecuritiesTable::LotSize(TRvsRecord* rec) const {
  if (!rec || !cLotSize)
    return TFixed(1);
  const Variant lot = Value(rec, cLotSize);
  if (IsBlank(lot))
    return TFixed(1);
  // When LOTSIZE_INT exists, LOTSIZE already holds the finished decimal that UpdateLotSize stored,
  // so dividing again would be wrong. Otherwise LOTSIZE holds whole units that still need the
  // divider.
  if (cLotSize_Int)
    return VarToFixed(lot);
  const int64_t units = TRvsRecordHelper(rec).AsInt64(cLotSize);
  const int64_t divider = cLotDivider ? TRvsRecordHelper(rec).AsInt64(cLotDivider) : 0;
  // With 5 units and a divider of 1000 the lot is 0.005. A divider of 0 or 1, or none, leaves the
  // units as they are, which also rules out a division by zero.
  if (divider >= 2)
    return NormalizeFixed(DivideFixed(TFixed(units), TFixed(divider), 9, rmHalfUp));
  return TFixed(units);
}

TFixed TSecuritiesTable::LotSize(const QString& secBoard, const QString& secCode) const {
  return LotSize(Find(secBoard, secCode));
}

// Derives LOTSIZE from LOTSIZE_INT and LOTDIVIDER, which is the value LotSize later reads. It has
// to run again when either source changes, or LotSize keeps returning the earlier result.
void TSecuritiesTable::UpdateLotSize(TRvsRecord* rec) const {
  if (!rec || !cLotSize_Int || !cLotSize)
    return;
  const int64_t units = TRvsRecordHelper(rec).AsInt64(cLotSize_Int);
  const int64_t divider = cLotDivider ? TRvsRecordHelper(rec).AsInt64(cLotDivider) : 0;
  const TFixed lot = divider >= 2
                         ? NormalizeFixed(DivideFixed(TFixed(units), TFixed(divider), 9, rmHalfUp))
                         : TFixed(units);
  // A stored record is edited and posted; one being filled or edited takes the value as is.
  const bool stored = rec->RowState() == rsRegular;
  // The flag was taken before Edit, so the same answer decides on Post and the two calls stay
  // paired.
  if (stored)
    rec->Edit();
  rec->SetDataC(cLotSize, VarFixedCreate(lot));
  if (stored)
    rec->Post();
}

// Zero can mean either no decimals or no information; callers cannot tell the two apart.
int TSecuritiesTable::Decimals(TRvsRecord* rec) const {
  if (!rec || !cDecimals || IsBlank(Value(rec, cDecimals)))
    return 0;
  return TRvsRecordHelper(rec).AsInteger(cDecimals);
}

// PRICEMINSTEP is used only when the official step is not demanded and the column exists. The
// result is null when the choice falls on MINSTEP and that is absent too.
TRvsColumn* TSecuritiesTable::StepColumn(bool official) const {
  return !official && cPriceMinStep ? cPriceMinStep : cMinStep;
}

double TSecuritiesTable::MinStep(TRvsRecord* rec, bool official) const {
  if (!rec)
    return 1.0;
  TRvsColumn* column = StepColumn(official);
  // Without a step, one unit of the last decimal serves: 2 decimals give 0.01.
  if (!column || IsBlank(Value(rec, column)))
    return std::pow(10.0, -Decimals(rec));
  return TRvsRecordHelper(rec).AsDouble(column);
}

TFixed TSecuritiesTable::MinStepFixed(TRvsRecord* rec, bool official) const {
  if (!rec)
    return TFixed(1);
  TRvsColumn* column = StepColumn(official);
  // Same fallback in exact decimal form: 3 decimals give 0.001. The count is held to 0..18, so a
  // negative one gives 1 here.
  if (!column || IsBlank(Value(rec, column)))
    return TFixed(1, int16_t(std::clamp(Decimals(rec), 0, 18)));
  return NormalizeFixed(VarToFixed(Value(rec, column)));
}

int TSecuritiesTable::MinStepDecimals(TRvsRecord* rec, bool official) const {
  TRvsColumn* column = StepColumn(official);
  if (!rec || !column)
    return Decimals(rec);
  const Variant step = Value(rec, column);
  if (IsBlank(step))
    return Decimals(rec);
  // Normalising drops trailing zeros, so a step of 0.50 needs one decimal. A negative scale counts
  // as none.
  return std::max<int>(0, NormalizeFixed(VarToFixed(step)).Scale);
}

// Rounds to the security's decimals first, then moves to a multiple of the step, counting in units
// of the last decimal. With 2 decimals and a step of 0.05, the value 10.03 becomes 1003 units and
// the step 5. The rest is 3, so nearest gives 10.05 and toward zero gives 10.00.
double TSecuritiesTable::RoundToMinStep(TRvsRecord* secRow, double value, bool official,
                                        TRoundDirection roundDir) const {
  // Indexed by roundDir, so the entries must stay in the order of TRoundDirection.
  static constexpr TDecimalRoundControl kModes[] = {drcTowardZero, drcHalfAwayFromZero,
                                                    drcAwayFromZero};
  const int decimals = Decimals(secRow);
  const double rounded =
      double(DecimalRoundDouble(value, std::clamp(decimals, -18, 18), kModes[roundDir]));
  // Outside 0..15 decimals the step is not applied and the decimal rounding is the result.
  if (decimals < 0 || decimals > 15)
    return rounded;
  const auto power = double(PowerOfTen(decimals));
  const double scaled = rounded * power;
  // Beyond 2^62 the steps cannot be counted in 64 bits; the decimal rounding stands.
  if (!std::isfinite(scaled) || std::fabs(scaled) > 4.6e18)
    return rounded;
  // Rounding rather than truncating matters: 1.15 * 100 is slightly below 115 in binary and would
  // otherwise lose a unit.
  int64_t count = std::llround(scaled);
  // The step is counted in the same units. One finer than half a unit becomes 0, for example 0.001
  // with 2 decimals, and then the call raises instead of dividing by zero.
  const int64_t step = std::llround(MinStep(secRow, official) * power);
  if (step == 0)
    throw EZeroDivide(QStringLiteral("Division by zero"));
  // The remainder takes the sign of the count, so subtracting it moves toward zero for negative
  // values too: -1003 with step 5 leaves -3 and gives -1000, or -1005 when rounded further.
  const int64_t rest = count % step;
  if (rest != 0) {
    count -= rest;
    const bool further = roundDir == rdAwayFromZero ||
                         (roundDir == rdNearest && 2 * std::abs(rest) >= std::abs(step));
    if (further)
      count = rest > 0 ? count + std::abs(step) : count - std::abs(step);
  }
  return double(count) / power;
}

bool TSecuritiesTable::HasCounterPrice(TRvsRecord* rec, TFixed& value) const {
  const Variant price = Value(rec, cCounterPrice);
  if (IsBlank(price)) {
    // The output is cleared even on false, so no earlier price survives in the caller's variable.
    value = TFixed();
    return false;
  }
  value = VarToFixed(price);
  return true;
}

// SETTLEDATE stands in when SETTLEDATE1 is absent. With neither column the call ends in
// RvsErrorFmt, so callers never receive null.
TRvsColumn* TSecuritiesTable::cSettleDate1() const {
  if (TRvsColumn* column = fSettleDate1 ? fSettleDate1 : fSettleDate)
    return column;
  RvsErrorFmt("NameNotFound", QStringLiteral("SECURITIES.SETTLEDATE1"));
}

TRvsColumn* TSecuritiesTable::cSettleDate2() const {
  if (TRvsColumn* column = fSettleDate2 ? fSettleDate2 : fSettleDate)
    return column;
  RvsErrorFmt("NameNotFound", QStringLiteral("SECURITIES.SETTLEDATE2"));
}

QChar TSecuritiesTable::AssetType(TRvsRecord* rec) const {
  // ASSETS is preferred to RISK_ASSETS; the second is consulted only when the store has no ASSETS
  // table, not when the asset is missing from it.
  return ReferenceType(StoreOf(fStore, fTable), rec, "ASSET", {"ASSETS", "RISK_ASSETS"},
                       "ASSETTYPE");
}

QChar TSecuritiesTable::InstrType(TRvsRecord* rec) const {
  return ReferenceType(StoreOf(fStore, fTable), rec, "INSTRID", {"INSTRUMENTS", "INSTRS"},
                       "INSTRTYPE");
}

bool TSecuritiesTable::IsFloatingRateBoard(TRvsRecord* board, TBenchmark& benchmark) const {
  return board && FindBenchmark(StoreOf(fStore, fTable), board, benchmark);
}

bool TSecuritiesTable::IsFloatingRateBoard(const QString& board, TBenchmark& benchmark) const {
  // An unknown or blank board code finds no record, and the overload above then answers false.
  return IsFloatingRateBoard(FindKeyed(FirstTable(StoreOf(fStore, fTable), {"BOARDS"}), board),
                             benchmark);
}

bool TSecuritiesTable::IsFloatingRateSecurity(TRvsRecord* rec, TBenchmark& benchmark) const {
  if (!rec)
    return false;
  TRvsStore* store = StoreOf(fStore, fTable);
  // The security's own benchmark takes precedence; the board's is looked up only when that one is
  // blank or not found.
  if (FindBenchmark(store, rec, benchmark))
    return true;
  return IsFloatingRateBoard(Text(rec, cSecBoard ? cSecBoard : ColumnOf(rec, {"SECBOARD"})),
                             benchmark);
}

// ---- TSecAccIntTable

TSecAccIntTable::TSecAccIntTable(TRvsStore* store, TRvsTable* table, bool optional)
    : TNamedTableHelper(store, table, optional) {
  TableNames(Name("TSecAccIntTable"), Name("SEC_ACCINT"), optional);
  Field(&cAccruendInt, Name("ACCRUEDINT"), true);
  Field(&cDayNo, Name("DAYNO"), true);
  Field(&cFaceValue, Name("FACEVALUE"), true);
  Field(&cSecCode, Name("SECCODE"), true);
  Field(&cStartDate, Name("STARTDATE"), true);
  Bind();
}

// Prefers the trading system's date over the local clock, so a wrong local date does not shift the
// result. Only the first SYSTIME row is read, and the time of day is cut off.
TDateTime TSecAccIntTable::Today() const {
  TRvsTable* clock = FirstTable(StoreOf(fStore, fTable), {"SYSTIME"});
  if (clock && clock->Records()->Count() > 0) {
    TRvsRecord* row = clock->Records()->Records(0);
    const Variant date = Value(row, ColumnOf(row, {"TEDATE", "DATE"}));
    // A date of 0 counts as not set and leads to the local date, like a blank cell.
    if (!IsBlank(date) && VarToDateTime(date).Value != 0.0)
      return DateOf(VarToDateTime(date));
  }
  return DateOf(Now());
}

// ---- TCurrencyTable

TCurrencyTable::TCurrencyTable(TRvsStore* store, TRvsTable* table, bool optional)
    : TNamedTableHelper(store, table, optional) {
  TableNames(Name("TCurrencyTable"), Name("CURRENCY"), optional);
  Field(&cCrossRate, Name("CROSSRATE"), true);
  Field(&cQuantity, Name("QUANTITY"), true);
  Field(&cAsset, Name("ASSET"), true);
  Bind();
}

TRvsRecord* TCurrencyTable::Find(const QString& key) const {
  return FindIn(fTable, {key});
}

// Gives the rate for one unit of the currency: a cross rate of 6000 quoted for a quantity of 100
// gives 60.
double TCurrencyTable::GetRate(TRvsRecord* rec) const {
  const Variant cross = Value(rec, cCrossRate);
  double rate = IsBlank(cross) ? 1.0 : TRvsRecordHelper(rec).AsDouble(cCrossRate, 1.0);
  // Written as a negated comparison so that NaN is caught together with zero and negative rates.
  if (!(rate > 0.0))
    rate = 1.0;
  const Variant quantity = Value(rec, cQuantity);
  if (!IsBlank(quantity)) {
    const double count = TRvsRecordHelper(rec).AsDouble(cQuantity);
    // A quantity below 1 is ignored, which keeps zero out of the division.
    if (count >= 1.0)
      rate /= count;
  }
  return rate;
}

double TCurrencyTable::GetRate(const QString& key) const {
  // An unknown currency gives a null record, and the rate is then 1.
  return GetRate(Find(key));
}

// ---- TSysTimeTable

TSysTimeTable::TSysTimeTable(TRvsStore* store, TRvsTable* table, bool optional)
    : TNamedTableHelper(store, table, optional) {
  TableNames(Name("TSysTimeTable"), Name("SYSTIME"), optional);
  const std::pair<TRvsColumn**, const char*> columns[] = {
      {&cTEDate, "TEDATE"},     {&cTETime, "TETIME"},
      {&cTEMSec, "TEMSEC"},     {&cGWTime, "GWTIME"},
      {&cGWMSec, "GWMSEC"},     {&cTomorrowDate, "TOMORROWDATE"},
      {&cRateDate, "RATEDATE"}, {&cTradeSessionDate, "TRADESESSIONDATE"},
  };
  for (const auto& [field, name] : columns)
    Field(field, Name(name), true);
  Bind();
}

TDateTime TSysTimeTable::GetTime(TRvsRecord* rec, TRvsColumn* dateTimeColumn,
                                 TRvsColumn* fractionColumn) {
  if (!rec || !dateTimeColumn)
    return TDateTime();
  const Variant stamp = rec->GetDataC(dateTimeColumn);
  if (IsBlank(stamp))
    return TDateTime();
  double days = VarToDateTime(stamp).Value;
  // The divisors treat the column as microseconds: by 1000 to milliseconds, then by 86400000 to
  // days, the unit of TDateTime. A value of 500000 adds half a second.
  if (fractionColumn && !IsBlank(rec->GetDataC(fractionColumn)))
    days += double(TRvsRecordHelper(rec).AsInt64(fractionColumn)) / 1000.0 / 86400000.0;
  return TDateTime(days);
}

// ---- TFirmsTable

TFirmsTable::TFirmsTable(TRvsStore* store, TRvsTable* table, bool optional)
    : TNamedTableHelper(store, table, optional) {
  TableNames(Name("TFirmsTable"), Name("FIRMS"), optional);
  // FIRMID is the one column registered without the optional mark; the others may be absent.
  Field(&cFirmID, Name("FIRMID"));
  Field(&cFirmName, Name("FIRMNAME"), true);
  Field(&cStatus, Name("STATUS"), true);
  Field(&cFirmType, Name("FIRMTYPE"), true);
  Bind();
}

// ---- TUsersTable

TUsersTable::TUsersTable(TRvsStore* store, TRvsTable* table, bool optional)
    : TNamedTableHelper(store, table, optional) {
  TableNames(Name("TUsersTable"), Name("USERS"), optional);
  Field(&cUserID, Name("USERID"));
  const std::pair<TRvsColumn**, const char*> columns[] = {
      {&cUserName, "USERNAME"},       {&cFirmID, "FIRMID"},
      {&cStatus, "STATUS"},           {&cUserType, "USERTYPE"},
      {&cUserType32, "USERTYPE32"},   {&cFirmType, "FIRMTYPE"},
      {&cUserRole, "USERROLE"},       {&cCODModeSubscr, "CODMODESUBSCR"},
      {&cCODMode, "CODMODE"},         {&cMasterUserFlag, "MASTERUSERFLAG"},
      {&cMasterUser1, "MASTERUSER1"}, {&cMasterUser2, "MASTERUSER2"},
      {&cSessionUID, "SESSIONUID"},   {&cUserGroup, "USERGROUP"},
  };
  for (const auto& [field, name] : columns)
    Field(field, Name(name), true);
  Bind();
}

TRvsRecord* TUsersTable::FindUser(const QString& userId) const {
  return FindIn(fTable, {userId});
}

bool TUsersTable::IsSMAUser(TRvsRecord* rec) const {
  // One filled master user is enough. An unknown user has no record, so both texts are empty and
  // the answer is false.
  return !Text(rec, cMasterUser1).isEmpty() || !Text(rec, cMasterUser2).isEmpty();
}

bool TUsersTable::IsSMAUser(const QString& userId) const {
  return IsSMAUser(FindUser(userId));
}

// Looks at the table's columns, not at a user: either CODMODESUBSCR and CODMODE together, or
// MASTERUSERFLAG alone.
bool TUsersTable::CodMonitorSupported() const {
  return (cCODModeSubscr && cCODMode) || cMasterUserFlag;
}

bool TUsersTable::CodMonitorActivated(TRvsRecord* rec) const {
  if (!rec)
    return false;
  // Either flag set to Y settles the question before the subscription is considered.
  if (IsY(rec, cCODMode) || IsY(rec, cMasterUserFlag))
    return true;
  // A missing column must be told apart here, because an empty subscription character counts as
  // active below.
  if (!cCODModeSubscr)
    return false;
  const QChar subscription = TRvsRecordHelper(rec).AsChar(cCODModeSubscr);
  return subscription == QLatin1Char('C') || subscription == QLatin1Char('W') ||
         subscription == QChar(0);
}

// ---- TTradeTimeTable

TTradeTimeTable::TTradeTimeTable(TRvsStore* store, TRvsTable* table, bool optional)
    : TNamedTableHelper(store, table, optional) {
  TableNames(Name("TTradeTimeTable"), Name("TRADETIME"), optional);
  const std::pair<TRvsColumn**, const char*> columns[] = {
      {&cTime, "TIME"},     {&cMarket, "MARKET"},       {&cInstr, "INSTR"},
      {&cBoard, "BOARD"},   {&cSecCode, "SECCODE"},     {&cType, "TYPE"},
      {&cStatus, "STATUS"}, {&cGroupType, "GROUPTYPE"}, {&cConfirmation, "CONFIRMATION"},
  };
  for (const auto& [field, name] : columns)
    Field(field, Name(name), true);
  Bind();
}

// Forgets the table and the view when the table goes first (the view goes with it).
class TTradeTimeTable::TTableWatch : public IRvsSexton {
 public:
  explicit TTableWatch(TTradeTimeTable* owner) : fOwner(owner) {}
  // Clearing both pointers keeps the destructor and later calls away from a table and view that no
  // longer exist.
  void TableDestroying(TRvsTable* table) override {
    if (fOwner && table == fOwner->fTable) {
      fOwner->fTable = nullptr;
      fOwner->fUnconfirmedView = nullptr;
    }
  }
  // Cuts the link back to the helper, so a notice that arrives after its destruction does nothing.
  void Forget() { fOwner = nullptr; }

 private:
  TTradeTimeTable* fOwner;
};

TTradeTimeTable::~TTradeTimeTable() {
  // The watch is created together with the view, so without it there is nothing to undo.
  if (!fWatch)
    return;
  fWatch->Forget();
  if (fTable) {
    fTable->RemoveSexton(fWatch);
    // The view is deleted only while the table still lists it; one already removed from the list
    // must not be deleted twice.
    if (fUnconfirmedView && fTable->Views()->IndexOf(fUnconfirmedView) >= 0)
      delete fUnconfirmedView;
  }
}

TRvsView* TTradeTimeTable::UnconfirmedView() {
  // While the table, the confirmation support or the TIME column is missing, this returns null and
  // tries again on the next call. Once built, the view is reused.
  if (fUnconfirmedView || !fTable || !EventsNeedConfirmation() || !cTime)
    return fUnconfirmedView;
  // The filter captures this helper, so the view must not outlive it; the destructor sees to that.
  fUnconfirmedView = fTable->Select(
      QStringLiteral("TIME"), QString(),
      [this](TRvsView*, TRvsRecord* row, bool& accept) { accept = IsEventUnconfirmed(row); });
  fWatch = MakeInterface<TTableWatch>(this);
  fTable->AppendSexton(fWatch);
  return fUnconfirmedView;
}

// Tells listeners that each unconfirmed event has changed, so that a remaining time shown for it
// can be refreshed. No data is altered. Returns the number of rows notified, or 0 without a view.
int TTradeTimeTable::UpdateLifeTime() {
  TRvsView* view = UnconfirmedView();
  if (!view)
    return 0;
  // Taken first: a redraw must not see the list it walks change under it.
  std::vector<TRvsRecord*> events;
  events.reserve(size_t(view->Count()));
  for (int i = 0; i < view->Count(); ++i)
    events.push_back(view->Records()->GetItem(i));
  for (TRvsRecord* row : events)
    row->Notify(acStatusChanged, nullptr, 0);
  return int(events.size());
}

bool TTradeTimeTable::IsEventWithoutTime(TRvsRecord* rec) const {
  const Variant time = Value(rec, cTime);
  // A stored time of 0 means "no time", the same as a blank cell.
  return IsBlank(time) || VarToDateTime(time).Value == 0.0;
}

bool TTradeTimeTable::EventMustBeConfirmed(TRvsRecord* rec) const {
  return IsY(rec, cConfirmation);
}

bool TTradeTimeTable::IsEventUnconfirmed(TRvsRecord* rec) const {
  return rec && cStatus && TRvsRecordHelper(rec).AsChar(cStatus) == QLatin1Char('U');
}

double TTradeTimeTable::GetEventLifeTime(TRvsRecord* rec, TDateTime now) const {
  if (IsEventWithoutTime(rec))
    return 0.0;
  const double left = VarToDateTime(Value(rec, cTime)).Value - now.Value;
  return left > 0.0 ? left : 0.0;
}

// Walks the records in order and returns the first match. The cells are trimmed before comparing
// but the arguments are not, so pass them without surrounding spaces.
TRvsRecord* TTradeTimeTable::FindEvent(const QString& type, const QString& status) const {
  if (!fTable || !cType || !cStatus)
    return nullptr;
  TRvsTableRecordList* records = fTable->Records();
  for (int index = 0; index < records->GetCount(); ++index) {
    TRvsRecord* rec = records->Records(index);
    if (Text(rec, cType) == type && Text(rec, cStatus) == status)
      return rec;
  }
  return nullptr;
}

// Changes the parameters only when the event is to be confirmed and its TIME is empty; then TIME
// becomes the text "C". A real time is left alone.
void TTradeTimeTable::PrepareEventTime(TRvsParams& params) const {
  if (!EventsNeedConfirmation())
    return;
  TRvsParam* time = params.Find(QStringLiteral("TIME"));
  if (!time || VarToStr(params.Get(QStringLiteral("CONFIRMATION"))).trimmed() != u"Y")
    return;
  // Emptiness has several forms here, so null, blank text and a zero date are all tested; a zero
  // counts only when the value has the date type.
  const Variant value = time->Value();
  // An event without time carries a time of 0, or nothing at all.
  const bool empty = value.IsNull() || value.IsEmpty() || VarToStr(value).trimmed().isEmpty() ||
                     (value.VarType() == varDate && VarToDateTime(value).Value == 0.0);
  if (empty)
    time->SetValue(Variant(QStringLiteral("C")));
}

// ---- TUniqueSecsTable

TUniqueSecsTable::TUniqueSecsTable(TRvsStore* store, TRvsTable* table, bool optional)
    : TNamedTableHelper(store, table, optional) {
  TableNames(Name("TUniqueSecsTable"), Name("UNIQUE_SECS"), optional);
  Field(&cSecCode, Name("SECCODE"), true);
  Field(&cAsset, Name("ASSET"), true);
  Bind();
}

QString TUniqueSecsTable::GetAsset(const QString& secCode) const {
  // An unknown security, a missing table and an absent ASSET column all give empty text.
  return Text(FindIn(fTable, {secCode}), cAsset);
}

// ---- TTrdAccTypesTable

TTrdAccTypesTable::TTrdAccTypesTable(TRvsStore* store, TRvsTable* table, bool optional)
    : TNamedTableHelper(store, table, optional) {
  TableNames(Name("TTrdAccTypesTable"), Name("TRDACC_TYPES"), optional);
  const std::pair<TRvsColumn**, const char*> columns[] = {
      {&cType, "TYPE"},       {&cName, "NAME"},         {&cDescription, "DESCRIPTION"},
      {&cOwn, "OWN"},         {&cClient, "CLIENT"},     {&cTrust, "TRUST"},
      {&cIssuing, "ISSUING"}, {&cTreasury, "TREASURY"}, {&cDeposit, "DEPOSIT"},
  };
  for (const auto& [field, name] : columns)
    Field(field, Name(name), true);
  Bind();
}

bool TTrdAccTypesTable::IsDepositAccount(const QString& type) const {
  // An unknown account type is not a deposit account, since IsY accepts a null record.
  return IsY(FindIn(fTable, {type}), cDeposit);
}

// ---- TSettleCodesTable

TSettleCodesTable::TSettleCodesTable(TRvsStore* store, TRvsTable* table, bool optional)
    : TNamedTableHelper(store, table, optional) {
  TableNames(Name("TSettleCodesTable"), Name("SETTLECODES"), optional);
  const std::pair<TRvsColumn**, const char*> columns[] = {
      {&cSettleCode, "SETTLECODE"},   {&cSettleDate, "SETTLEDATE"},
      {&cSettleDate2, "SETTLEDATE2"}, {&cClearingType, "CLEARINGTYPE"},
      {&cFixingDate, "FIXINGDATE"},   {&cDeferred, "DEFERRED"},
      {&cIsOpenRepo, "ISOPENREPO"},   {&cNoSettle, "NOSETTLE"},
  };
  for (const auto& [field, name] : columns)
    Field(field, Name(name), true);
  Bind();
}

TRvsRecord* TSettleCodesTable::Find(const QString& settleCode) const {
  return FindIn(fTable, {settleCode});
}

QChar TSettleCodesTable::GetClearingType(const QString& settleCode) const {
  TRvsRecord* rec = Find(settleCode);
  // The zero character means that the code is unknown or the column absent.
  return rec && cClearingType ? TRvsRecordHelper(rec).AsChar(cClearingType) : QChar(0);
}

// Shared lookup for the three questions below. An unknown code or an absent column reads as false,
// so false does not prove that the code exists.
bool TSettleCodesTable::Flag(const QString& settleCode, TRvsColumn* column) const {
  TRvsRecord* rec = Find(settleCode);
  return rec && column && TRvsRecordHelper(rec).AsBoolean(column);
}

bool TSettleCodesTable::IsDeferred(const QString& settleCode) const {
  return Flag(settleCode, cDeferred);
}

bool TSettleCodesTable::IsNoSettle(const QString& settleCode) const {
  return Flag(settleCode, cNoSettle);
}

bool TSettleCodesTable::IsOpenRepo(const QString& settleCode) const {
  return Flag(settleCode, cIsOpenRepo);
}
