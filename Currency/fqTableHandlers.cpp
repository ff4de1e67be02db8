/*
 * Colours and rewords cells of the edition's tables, decides when some commands are enabled,
 * prepares their parameters and answers the trade information query. The rules are free functions
 * over a row, the columns resolved for the session and the logged-on user. AddTableHandlers binds
 * them by name to the main window's handler maps, and adapters there turn a painted cell or a
 * shown text into a rule call. The bound rules read the window's handler state at each call, so
 * they follow a change of its columns or user. AddTableHandlers wraps two handlers already in the
 * map, so it must run after those are inserted.
 */
#include "Currency/fqTableHandlers.h"

#include "Core/Connection/zoJxtTables.h"
#include "Core/Connection/zoTarvoJobs.h"
#include "Core/MainForm/zoBaseMainFormActions.h"
#include "Core/Session/zoUlso.h"
#include "Currency/fqMainForm.h"
#include "Platform/Rtl/Exception.h"
#include "Platform/Rtl/Format.h"
#include "Platform/Rtl/TaskDialogService.h"
#include "Platform/Rtl/Variant.h"
#include "Platform/Rtl/Win1251Text.h"
#include "libraries/Rvs/Source/Action/RvsDisplay.h"
#include "libraries/Rvs/Source/Data/RvsColumns.h"
#include "libraries/Rvs/Source/Data/RvsParams.h"
#include "libraries/Rvs/Source/Data/RvsRecordList.h"
#include "libraries/Rvs/Source/Data/RvsRecords.h"
#include "libraries/Rvs/Source/Data/RvsStore.h"
#include "libraries/Rvs/Source/Data/RvsTables.h"
#include "libraries/Rvs/Source/Grid/RvsGrid.h"
#include "libraries/Rvs/Source/Grid/RvsStylers.h"
#include "libraries/TarvoDraw/Source/TarvoStyle.h"
#include "libraries/TarvoLocale/Source/zoConsts.h"

#include <QHash>
#include <QSet>
#include <algorithm>
#include <climits>
#include <string_view>

namespace {

// Gives the table and the column together or neither. A missing store, table or column yields an
// empty reference, and a rule built on that column then leaves its rows alone.
TColumnRef ColumnOf(TRvsStore* store, const QString& table, const QString& column) {
  TRvsTable* found = store ? store->FindTable(table) : nullptr;
  TRvsColumn* field = found ? found->Columns()->FindColumn(column) : nullptr;
  if (!field)
    return {};
  return {found, field};
}

// A column resolved for another table colours nothing.
bool OwnColumn(TRvsRecord* row, TRvsColumn* column) {
  return row && column && row->Table() == column->Table();
}

// The one- or more-character code a cell holds, decoded for comparison. Empty for null.
QString CellText(TRvsRecord* row, TRvsColumn* column) {
  if (!row || !column || row->Table() != column->Table() || row->GetIsNullC(column))
    return {};
  // Trimmed so that a padded cell such as "Y " still equals the code "Y". The empty result for a
  // null or foreign cell equals none of the codes the rules test.
  return VarToStr(row->GetDataC(column)).trimmed();
}

// -1, 0 or 1 for a numeric cell; 0 for a null cell and for the other types. Unsigned types
// are never below zero; dtUInt64 is carried as signed 64-bit.
int NumericSign(TRvsRecord* row, TRvsColumn* column) {
  if (!OwnColumn(row, column))
    return 0;
  const auto sign = [](auto value) { return value < 0 ? -1 : value > 0 ? 1 : 0; };
  // The readers are tried in turn and the first that accepts the cell decides. Only the sign is
  // wanted, so the raw scaled value is enough: a fixed value held as mantissa -5 gives -1 whatever
  // its number of decimals.
  int64_t integer = 0;
  TFixed fixed;
  Currency currency;
  double number = 0;
  if (CellInteger(row, column, integer))
    return sign(integer);
  if (CellFixed(row, column, fixed)) // the mantissa carries the sign
    return sign(fixed.Value);
  if (CellCurrency(row, column, currency))
    return sign(currency.Value);
  // A double that is not a number is neither below nor above zero, so it gives 0 and colours
  // nothing.
  if (CellDouble(row, column, number))
    return sign(number);
  return 0;
}

// The range test relies on the order of the TRvsDataType enumerators: whatever lies between
// dtShortInt and dtUInt64 counts as numeric. A new type placed between them would pass too.
bool IsFormatNumericType(TRvsDataType type) {
  return (type >= dtShortInt && type <= dtUInt64) || type == dtDouble || type == dtCurrency ||
         type == dtFixed;
}

// The table column a cell stands for: a lookup column counts as its key column.
TRvsColumn* SourceOf(TRvsColumn* column) {
  // A lookup column without a source field stays itself, so the result is null only for a null
  // column.
  if (column && column->IsReference() && column->SourceField())
    return column->SourceField();
  return column;
}

// Whole codes are compared without regard to case: "secs" matches "Secs", while "SecUniq" does
// not. An empty list matches nothing.
bool IsOneOf(const QString& code, const QStringList& codes) {
  for (const QString& candidate : codes)
    if (code.compare(candidate, Qt::CaseInsensitive) == 0)
      return true;
  return false;
}

// With this answer UsTradesFormatRule colours the whole row of each trade that has a style and
// never reaches its branch for single cells.
class TEveryTradeReportable : public ITradeReportable {
 public:
  bool IsTradeReportable(TRvsRecord* /*trade*/) override { return true; }
};

} // namespace

// Null for a row of another table, so a rule can pass the result straight on: the cell readers
// above take a null column as a cell without a value.
TRvsColumn* TColumnRef::For(TRvsRecord* row) const {
  return row && Column && row->Table() == Table ? Column : nullptr;
}

// Looks the names up once, so that the rules, which run for each painted cell, compare pointers
// instead of searching by name. The result points into the store's tables, so it has to be
// resolved again for another store. Columns the session lacks stay empty.
TTableColumns TTableColumns::Resolve(TRvsStore* store) {
  TTableColumns columns;
  const QString userId = QStringLiteral("USERID");
  columns.OrdersUserId = ColumnOf(store, QStringLiteral("ORDERS"), userId);
  columns.TradesUserId = ColumnOf(store, QStringLiteral("TRADES"), userId);
  columns.NegdealsUserId = ColumnOf(store, QStringLiteral("NEGDEALS"), userId);
  columns.NegdealsStatus = ColumnOf(store, QStringLiteral("NEGDEALS"), QStringLiteral("STATUS"));
  columns.NegdealsQuoteNo = ColumnOf(store, QStringLiteral("NEGDEALS"), QStringLiteral("QUOTENO"));
  columns.TrdAccOrderType =
      ColumnOf(store, QStringLiteral("TRDACC"), QStringLiteral("TRDACCORDERTYPE"));
  columns.IndexesCurrentChange =
      ColumnOf(store, QStringLiteral("INDEXES"), QStringLiteral("CURRENTCHANGE"));
  const QString usTrades = QStringLiteral("USTRADES");
  columns.UsTradesUrgency = ColumnOf(store, usTrades, QStringLiteral("URGENCYFLAG"));
  columns.UsTradesNextDaySettle = ColumnOf(store, usTrades, QStringLiteral("NEXTDAYSETTLE"));
  columns.UsTradesStatus = ColumnOf(store, usTrades, QStringLiteral("STATUS"));
  columns.UsTradesSettleDate = ColumnOf(store, usTrades, QStringLiteral("SETTLEDATE"));
  return columns;
}

// ---- TSessionUser

TSessionUser::TSessionUser(const QString& userId)
    : fText(userId.trimmed()), fBytes(StringToWin1251Lossy(fText)) {}

bool TSessionUser::Matches(TRvsRecord* row, TRvsColumn* column) const {
  // With no user logged on nothing is one's own. Without this test an empty ID would equal a blank
  // cell and colour rows that name no user.
  if (fText.isEmpty() || !OwnColumn(row, column))
    return false;
  const TRvsDataType type = column->DataType();
  // The ID was encoded once in the constructor, so an ANSI cell is compared as bytes without
  // building a string for each painted cell. The comparison is exact, including case.
  if (IsAnsiStringType(type)) {
    std::string_view bytes;
    return TrimmedCellBytes(row, column, bytes) &&
           bytes == std::string_view(fBytes.constData(), size_t(fBytes.size()));
  }
  if (type == dtWideString) {
    const void* data = nullptr;
    int size = 0;
    // The size is used as a count of 16-bit characters, not of bytes. The view trims and compares
    // in place without copying the cell.
    return CellData(row, column, data, size) &&
           QStringView(static_cast<const char16_t*>(data), size).trimmed() == fText;
  }
  return VarToStr(row->GetDataC(column)).trimmed() == fText;
}

// One shared object that lives until the program ends, so a caller may keep its address.
ITradeReportable& EveryTradeReportable() {
  static TEveryTradeReportable every;
  return every;
}

// ---- Format rules

TCellStyle OrdersFormatRule(TRvsRecord* row, const TTableColumns& columns,
                            const TSessionUser& user) {
  // The cell's column plays no part, so each cell of the user's own row gets the style. The flag
  // in the result is true where a rule styles the row as a whole and false where it depends on the
  // cell.
  if (user.Matches(row, columns.OrdersUserId.For(row)))
    return {kStyleOwnOrders, true};
  return {};
}

TCellStyle TradesFormatRule(TRvsRecord* row, const TTableColumns& columns,
                            const TSessionUser& user) {
  if (user.Matches(row, columns.TradesUserId.For(row)))
    return {kStyleOwnTrades, true};
  return {};
}

// The user's own sent deals take the style of own orders, not that of own trades, so a change to
// that style shows in both windows.
TCellStyle SentNegdealsFormatRule(TRvsRecord* row, const TTableColumns& columns,
                                  const TSessionUser& user) {
  if (user.Matches(row, columns.NegdealsUserId.For(row)))
    return {kStyleOwnOrders, true};
  return {};
}

// Judges each cell by its own value: -0.01 gets the negative style, while zero, null and positive
// cells stay plain. The type test spares text columns the chain of readers in NumericSign.
TCellStyle PositionsFormatRule(TRvsRecord* row, TRvsColumn* cellColumn) {
  if (!cellColumn || !IsFormatNumericType(cellColumn->DataType()))
    return {};
  if (NumericSign(row, cellColumn) < 0)
    return {kStyleNegative, false};
  return {};
}

TCellStyle IndexesFormatRule(TRvsRecord* row, const TTableColumns& columns) {
  // One column decides for the whole row: a CURRENTCHANGE of -12 gives the falling style to each
  // cell, 12 the rising one, and 0 or null leaves the row plain.
  const int sign = NumericSign(row, columns.IndexesCurrentChange.For(row));
  if (sign > 0)
    return {kStyleUp, true};
  if (sign < 0)
    return {kStyleDown, true};
  return {};
}

TCellStyle UsTradesFormatRule(TRvsRecord* row, TRvsColumn* cellColumn, const TTableColumns& columns,
                              ITradeReportable& reportable) {
  const QString status = CellText(row, columns.UsTradesStatus.For(row));
  // These statuses end the colouring before the flags are looked at, so such a trade stays plain
  // even with URGENCYFLAG at "Y".
  if (status == u"C" || status == u"M" || status == u"W")
    return {};
  QString style;
  // The urgency flag is asked first and wins: a trade with "Y" in both flags gets kStyleToday.
  // With "Y" in neither the row stays plain.
  if (CellText(row, columns.UsTradesUrgency.For(row)) == u"Y")
    style = kStyleToday;
  else if (CellText(row, columns.UsTradesNextDaySettle.For(row)) == u"Y")
    style = kStyleTomorrow;
  else
    return {};
  // A reportable trade is styled across the row. For any other only the settlement date and status
  // cells are, which is why the cell's column matters from here on.
  if (reportable.IsTradeReportable(row))
    return {style, true};
  // A lookup column is judged by its key column, so a cell showing a text looked up through STATUS
  // is coloured like STATUS itself.
  TRvsColumn* source = SourceOf(cellColumn);
  if (columns.UsTradesSettleDate.Is(source) || columns.UsTradesStatus.Is(source))
    return {style, false};
  return {};
}

// ---- Text rules

void SentNegdealsGetTextRule(TRvsRecord* row, TRvsColumn* cellColumn, const TTableColumns& columns,
                             QString& text) {
  // Acts on the status cell alone. For a row of another table the reference gives null and the
  // text stays as it came.
  TRvsColumn* status = columns.NegdealsStatus.For(row);
  if (!status || cellColumn != status)
    return;
  const QString value = CellText(row, status);
  // Only these two statuses can carry the mark; the quote number is not read for the others.
  if (value != u"O" && value != u"T")
    return;
  TRvsColumn* quoteNo = columns.NegdealsQuoteNo.For(row);
  if (!quoteNo || row->GetIsNullC(quoteNo))
    return;
  const Variant quote = row->GetDataC(quoteNo);
  // A quote number is an integer; a text cell counts as set unless it reads as 0.
  bool zero = false;
  // Numeric cells are compared as integers and text cells as trimmed text, so 0, "0" and a blank
  // text all mean that no quote is set.
  if (VarIsNumeric(quote))
    zero = quote.AsInt64() == 0;
  else
    zero = VarToStr(quote).trimmed().isEmpty() || VarToStr(quote).trimmed() == u"0";
  // The mark is added to the text the grid has already prepared: "Active" becomes "Active*" when
  // the quote number is 17 and stays "Active" when it is 0 or null.
  if (!zero)
    text += QLatin1Char('*');
}

// Bit i of the value keeps letter i of orderTypes, and a clear bit leaves an underscore in its
// place, so the result always has the length of orderTypes. For example, value 5 (binary 0101)
// with "ABCD" gives "A_C_".
QString OrderTypeLetters(uint64_t value, const QString& orderTypes) {
  QString letters(orderTypes.size(), QLatin1Char('_'));
  // A 64-bit value cannot be shifted by 64 or more, so letters beyond the first 64 keep their
  // underscore.
  for (qsizetype i = 0; i < orderTypes.size() && i < 64; ++i)
    if ((value >> i) & 1u)
      letters[i] = orderTypes[i];
  return letters;
}

// Returns true only when it has rewritten the text; the caller uses that to align the column to
// the left.
bool TrdAccGetTextRule(TRvsRecord* row, TRvsColumn* cellColumn, const TTableColumns& columns,
                       const QString& orderTypes, QString& text) {
  if (!cellColumn || cellColumn != columns.TrdAccOrderType.For(row))
    return false;
  uint64_t value = 0;
  if (!row->GetIsNullC(cellColumn)) {
    const Variant cell = row->GetDataC(cellColumn);
    // The conversion from signed to unsigned keeps all 64 bits, so the highest order type survives
    // a negative number. A text cell that is no number counts as 0, as a null cell does.
    value = VarIsNumeric(cell) ? uint64_t(cell.AsInt64()) : VarToStr(cell).trimmed().toULongLong();
  }
  // The letters come first and the grid's own text follows in brackets: value 3 with order types
  // "LMN" and text "3" reads "LM_ (3)".
  text = Format(QStringLiteral("%s (%s)"), OrderTypeLetters(value, orderTypes), text);
  return true;
}

// ---- Order information

QString TradeInfoTable(const QString& tradeType) {
  // Only the first character counts, in either case, so "n" and "N" both lead to ONENEGDEAL. An
  // empty result means that there is nothing to query for this kind of trade.
  const QChar kind = tradeType.isEmpty() ? QChar() : tradeType.at(0).toUpper();
  if (kind == u'N' || kind == u'W')
    return QStringLiteral("ONENEGDEAL");
  if (kind == u'S' || kind == u'T')
    return QStringLiteral("ONEORDER");
  return {};
}

// TradeInfoExecute uses these names both to read the action's parameters and to pass them to the
// load, so a name added here reaches both.
const QStringList& TradeInfoParamNames() {
  static const QStringList kNames{QStringLiteral("ORDERNO"), QStringLiteral("DEALNO"),
                                  QStringLiteral("TRADETYPE"), QStringLiteral("TRADETIME")};
  return kNames;
}

namespace {

// Order numbers compare as 64-bit integers (a text cell is read as one).
bool SameNumber(const Variant& a, const Variant& b) {
  const auto number = [](const Variant& v, bool& ok) -> int64_t {
    if (VarIsNumeric(v)) {
      ok = true;
      return v.AsInt64();
    }
    return VarToStr(v).trimmed().toLongLong(&ok);
  };
  bool okA = false;
  bool okB = false;
  const int64_t left = number(a, okA);
  const int64_t right = number(b, okB);
  // Both sides must have been read as numbers. Otherwise two unreadable values, each giving 0,
  // would pass as the same order. Text "12" does match the integer 12.
  return okA && okB && left == right;
}

} // namespace

// True means only that a load was asked for; false means that the trade type has no table and
// nothing was done. The outcome goes to ShowOrderInfo or ShowError through the callback, which may
// run before this function returns or long after, so the ports object must outlive the load.
bool TradeInfoExecute(const TRvsParams& params, ITradeInfoPorts& ports) {
  const QString table = TradeInfoTable(VarToStr(params.Get(QStringLiteral("TRADETYPE"))));
  if (table.isEmpty())
    return false;
  // The callback captures this pointer without reading it: that keeps the parameters alive for as
  // long as the loader holds the callback.
  auto load = std::make_shared<TRvsParams>();
  for (const QString& name : TradeInfoParamNames())
    load->Add(name, params.Get(name));
  const Variant orderNo = params.Get(QStringLiteral("ORDERNO"));
  ITradeInfoPorts* target = &ports;
  ports.LoadTable(table, *load, [target, table, orderNo, load](bool success, const QString& error) {
    if (!success) {
      target->ShowError(error);
      return;
    }
    // The store and its table are looked up only now, after the load, since the callback may run
    // much later than the request.
    TRvsStore* store = target->Store();
    TRvsTable* loaded = store ? store->FindTable(table) : nullptr;
    TRvsColumn* key = loaded ? loaded->Columns()->FindColumn(QStringLiteral("ORDERNO")) : nullptr;
    if (key) {
      TRvsTableRecordList* records = loaded->Records();
      for (int i = 0; i < records->GetCount(); ++i) {
        auto* row = static_cast<TRvsRecord*>(records->GetItem(i));
        // The loaded table is searched for the number asked for instead of taking its first row,
        // so rows of other orders or without a number are passed over.
        if (row->GetIsNullC(key) || !SameNumber(row->GetDataC(key), orderNo))
          continue;
        // The whole record is handed over by column name as values, so the dialog does not depend
        // on the row staying in the table.
        TRvsParams values;
        TRvsTableColumnList* columns = loaded->Columns();
        for (int c = 0; c < columns->Count(); ++c) {
          TRvsColumn* column = columns->Items(c);
          values.Add(column->Name(), row->GetDataC(column));
        }
        target->ShowOrderInfo(values);
        return;
      }
    }
    // Reached when the load succeeded but the table, its ORDERNO column or the matching row is
    // missing. For order 12345 the text ends in "#12345".
    target->ShowError(
        Format(QStringLiteral("Can't get info for order/negdeal #%s"), VarToStr(orderNo)));
  });
  return true;
}

// ---- Enabling rules

bool TradeInfoEnabled(const TActiveWindowFacts& active) {
  // Two conditions must hold: a row under the cursor and a window whose action code lists trades.
  // The rules below follow the same pattern with their own codes.
  return active.HasCurrentRecord &&
         IsOneOf(active.Code, {QStringLiteral("Trades"), QStringLiteral("SecTrades")});
}

bool PriceLimitsEnabled(const TActiveWindowFacts& active) {
  return active.HasCurrentRecord &&
         IsOneOf(active.Code, {QStringLiteral("Secs"), QStringLiteral("SecUniq")});
}

// One selected row is enough and there is no upper limit, unlike UserPermsEnabled, which wants
// exactly one.
bool SaveToPacketEnabled(const TActiveWindowFacts& active) {
  return active.SelectedCount > 0 &&
         IsOneOf(active.Code, {QStringLiteral("Orders"), QStringLiteral("SentNegdeals"),
                               QStringLiteral("Negdeals"), QStringLiteral("TransferOrders")});
}

bool UserPermsEnabled(const TActiveWindowFacts& active) {
  return active.SelectedCount == 1 &&
         IsOneOf(active.Code, {QStringLiteral("Users"), QStringLiteral("FirmUsers"),
                               QStringLiteral("RiskUsers"), QStringLiteral("RiskFirmUsers")});
}

// An active firm filter already names the firm, so the command is open from any window, even
// without a row. Otherwise the firm has to come from the current row, which must be accepted and
// stand in one of firmWindows.
bool FirmWindowEnabled(const TActiveWindowFacts& active, bool firmFilterActive,
                       bool currentFirmAccepted, const QStringList& firmWindows) {
  if (firmFilterActive)
    return true;
  return active.HasCurrentRecord && currentFirmAccepted && IsOneOf(active.Code, firmWindows);
}

// Any one bit shared with kOrdinaryOrderMethods is enough for the board; a swap is refused
// whatever the board allows.
bool SecPosEnabled(bool securityFound, uint32_t boardOrderMethods, bool swap) {
  return securityFound && (boardOrderMethods & kOrdinaryOrderMethods) != 0 && !swap;
}

bool FirmSecPosEnabled(bool securityFound, uint32_t boardOrderMethods, bool swap,
                       bool firmFilterActive) {
  return firmFilterActive && SecPosEnabled(securityFound, boardOrderMethods, swap);
}

bool SettleCodesEnabled(const TActiveWindowFacts& active, bool singleStoreSecurity) {
  return singleStoreSecurity &&
         IsOneOf(active.Code, {QStringLiteral("Secs"), QStringLiteral("FoundSecurities")});
}

const QStringList& FirmPositionsSources() {
  static const QStringList kCodes{QStringLiteral("Firms"), QStringLiteral("RiskFirms"),
                                  QStringLiteral("FirmRelations")};
  return kCodes;
}

const QStringList& FirmUsersSources() {
  static const QStringList kCodes{QStringLiteral("Firms"), QStringLiteral("FirmRelations")};
  return kCodes;
}

// FirmRelations is a source both here and in FirmUsersSources; Firms and RiskFirms each belong to
// only one of the two lists.
const QStringList& RiskFirmUsersSources() {
  static const QStringList kCodes{QStringLiteral("RiskFirms"), QStringLiteral("FirmRelations")};
  return kCodes;
}

// ---- Preparations

void UserCashPrepareRule(TRvsParams& params, bool administrator) {
  // An administrator's request keeps its firm; for everyone else the parameter is removed
  // altogether, not just blanked.
  if (!administrator)
    params.Delete(QStringLiteral("FIRMID"));
}

// False means that the session has no such table and the pending list is untouched. True means
// that the table is on the list, whether it was added now or earlier.
bool UsTradesPrepareRule(TRvsStore* store, const QString& reportsTable, QStringList& pending) {
  if (!store || reportsTable.isEmpty() || !store->FindTable(reportsTable))
    return false;
  // Opening several user-trades windows must not queue the same table twice; names differing only
  // in case count as the same.
  if (!IsOneOf(reportsTable, pending))
    pending.append(reportsTable);
  return true;
}

const QStringList& SendMsgSources() {
  static const QStringList kCodes{
      QStringLiteral("BCMessages"),     QStringLiteral("ReceivedNegdeals"),
      QStringLiteral("Users"),          QStringLiteral("FirmUsers"),
      QStringLiteral("RiskUsers"),      QStringLiteral("RiskFirmUsers"),
      QStringLiteral("Firms"),          QStringLiteral("RiskFirms"),
      QStringLiteral("ReceivedReports")};
  return kCodes;
}

// Drops all parameters, not only the addressee, when the active window is not a source. An empty
// code, meaning no active table window, is not on the list either and clears them too.
void SendMsgPrepareRule(TRvsParams& params, const QString& activeCode) {
  if (!IsOneOf(activeCode, SendMsgSources()))
    params.Clear();
}

void AdminTimeConfirmPrepareRule(TRvsParams& params, const QString& confirmDAType) {
  TRvsParam* time = params.Find(QStringLiteral("TIME"));
  // An empty type would equal a blank TYPE parameter and hide the time of unrelated confirmations,
  // so it ends the rule here.
  if (!time || confirmDAType.isEmpty())
    return;
  if (VarToStr(params.Get(QStringLiteral("TYPE"))).trimmed() == confirmDAType.trimmed())
    time->SetVisible(false);
}

// Collects the instrument's trading status and the scheduled event in one reading for the enabling
// and prepare rules below. A missing table or instrument leaves its facts at their defaults and is
// no error. Event and EventTime are pointers, not copies, so use them right after the call, before
// the schedule can change.
TDiscreteAuctionFacts ReadDiscreteAuction(TRvsStore* store, const QString& eventType) {
  TDiscreteAuctionFacts facts;
  if (!store)
    return facts;
  try {
    if (store->FindTable(QStringLiteral("SECURITIES"))) {
      const TSecuritiesTable securities(store, nullptr, true);
      TRvsRecord* instrument = securities.Find(kDiscreteAuctionBoard, kDiscreteAuctionCode);
      TRvsColumn* status =
          instrument ? instrument->Table()->Columns()->FindColumn(QStringLiteral("TRADINGSTATUS"))
                     : nullptr;
      if (status && !instrument->GetIsNullC(status))
        facts.TradingStatus = VarToStr(instrument->GetDataC(status)).trimmed();
    }
    if (store->FindTable(QStringLiteral("TRADETIME"))) {
      const TTradeTimeTable schedule(store, nullptr, true);
      facts.Event = schedule.FindEvent(eventType, QStringLiteral("U"));
      facts.EventTime = schedule.cTime;
    }
  } catch (const std::exception& error) {
    qWarning("The discrete auction's state could not be read: %s", error.what());
    // The status may have been read before the schedule failed. Starting again from defaults drops
    // such half-read facts, and Readable = false then disables both auction commands.
    facts = {};
    facts.Readable = false;
  }
  return facts;
}

// Starting and confirming exclude each other: with the same facts, a missing event allows the
// start and a present one the confirmation. Status "I" or an unreadable state forbids both. An
// empty status does not, so with no instrument found the event alone decides.
bool AdminStartDAEnabled(const TDiscreteAuctionFacts& facts) {
  return facts.Readable && facts.TradingStatus != u"I" && !facts.Event;
}

bool AdminConfirmDAEnabled(const TDiscreteAuctionFacts& facts) {
  return facts.Readable && facts.TradingStatus != u"I" && facts.Event;
}

// The time is taken as the schedule holds it. Without an event or a time column the parameters
// stay as they were.
void AdminConfirmDAPrepareRule(TRvsParams& params, const TDiscreteAuctionFacts& facts) {
  if (!facts.Event || !facts.EventTime)
    return;
  params.Put(QStringLiteral("TIME"), facts.Event->GetDataC(facts.EventTime));
}

QString DiscreteAuctionCancelledText() {
  // The text from the constants wins; the built-in English one is used only when that is empty.
  QString text = TConsts::Instance().GetValue(u"DAutionCancelled");
  if (!text.isEmpty())
    return text;
  return QStringLiteral("The beginning of the Discrete Auction has not been confirmed. Event "
                        "has been cancelled.");
}

// ---- Shared small routines

bool IsActiveOrder(TRvsRecord* row) {
  // The column is looked up in the row's own table, so the test serves any table with a STATUS
  // column. A null row, a missing column and a null status all count as not active.
  TRvsColumn* status =
      row ? row->Table()->Columns()->FindColumn(QStringLiteral("STATUS")) : nullptr;
  return status && !row->GetIsNullC(status) && VarToStr(row->GetDataC(status)).trimmed() == u"O";
}

namespace {

// A missing value orders first.
int CompareNumbers(const Variant& left, const Variant& right) {
  const auto number = [](const Variant& v, bool& ok) -> int64_t {
    ok = false;
    if (v.IsNull() || v.IsEmpty())
      return 0;
    if (VarIsNumeric(v)) {
      ok = true;
      return v.AsInt64();
    }
    return VarToStr(v).trimmed().toLongLong(&ok);
  };
  bool okLeft = false;
  bool okRight = false;
  const int64_t a = number(left, okLeft);
  const int64_t b = number(right, okRight);
  // When only one side is a number, the other orders first: null against 5 gives -1. Text that is
  // no number is treated like null, and two such values compare as equal.
  if (okLeft != okRight)
    return okLeft ? 1 : -1;
  return a < b ? -1 : a > b ? 1 : 0;
}

} // namespace

// Deals are ordered by number even when the numbers are held as text, so "9" comes before "10".
int CompareDealNo(const TRvsParams& left, const TRvsParams& right) {
  return CompareNumbers(left.Get(QStringLiteral("DEALNO")), right.Get(QStringLiteral("DEALNO")));
}

// A null row, a null column or a row of another table counts as a missing value. With a null
// column all rows therefore compare as equal, and a stable sort leaves them in their order.
int CompareByColumn(TRvsRecord* left, TRvsRecord* right, TRvsColumn* column) {
  const auto value = [column](TRvsRecord* row) {
    if (!row || !column || row->Table() != column->Table() || row->GetIsNullC(column))
      return Variant::Null();
    return row->GetDataC(column);
  };
  return CompareNumbers(value(left), value(right));
}

namespace {

// The flag tells a real 0 from a cell without a number, which also returns 0. The column must
// belong to the row's table; unlike CompareByColumn, this does not check it.
int64_t OrderNumberOf(TRvsRecord* row, TRvsColumn* column, bool& ok) {
  ok = false;
  if (!row || !column || row->GetIsNullC(column))
    return 0;
  const Variant value = row->GetDataC(column);
  if (VarIsNumeric(value)) {
    ok = true;
    return value.AsInt64();
  }
  return VarToStr(value).trimmed().toLongLong(&ok);
}

// A missing column reads as empty text, so two missing columns compare as equal.
QString TrimmedText(TRvsRecord* row, TRvsColumn* column) {
  if (!column || row->GetIsNullC(column))
    return {};
  return VarToStr(row->GetDataC(column)).trimmed();
}

} // namespace

// Finds the other half of a transfer by content: the order numbered one higher, on the opposite
// side, entered by the order's counterparty firm and agreeing in the shared fields. Order 100 "B"
// of firm F1 with CPFIRMID F2 finds order 101 "S" of firm F2. The search goes upwards only: asked
// for 101, it looks for 102 and does not return 100.
TRvsRecord* NextTransferCounterpart(TRvsRecord* order) {
  if (!order)
    return nullptr;
  TRvsCustomTable* table = order->Table();
  TRvsTableColumnList* columns = table->Columns();
  const auto column = [columns](const char* name) {
    return columns->FindColumn(QString::fromLatin1(name));
  };
  TRvsColumn* number = column("ORDERNO");
  TRvsColumn* side = column("BUYSELL");
  bool ok = false;
  const int64_t own = OrderNumberOf(order, number, ok);
  // The search needs the number plus one, which would overflow for the largest 64-bit value.
  if (!ok || !side || own == INT64_MAX)
    return nullptr;
  const QString ownSide = TrimmedText(order, side);
  const QString otherSide = ownSide == u"B"   ? QStringLiteral("S")
                            : ownSide == u"S" ? QStringLiteral("B")
                                              : QString();
  // Any side other than "B" or "S" has no opposite, so the order has no counterpart.
  if (otherSide.isEmpty())
    return nullptr;
  TRvsColumn* firm = column("FIRMID");
  TRvsColumn* counterpartFirm = column("CPFIRMID");
  TRvsTableRecordList* records = table->Records();
  for (int i = 0; i < records->GetCount(); ++i) {
    auto* candidate = static_cast<TRvsRecord*>(records->GetItem(i));
    bool found = false;
    // The flag has to be tested as well: for an order numbered -1 the wanted number is 0, which is
    // also what an unreadable cell returns.
    if (OrderNumberOf(candidate, number, found) != own + 1 || !found)
      continue;
    if (TrimmedText(candidate, side) != otherSide)
      continue;
    // The counterpart's firm is the order's counterparty firm.
    if (TrimmedText(candidate, firm) != TrimmedText(order, counterpartFirm))
      continue;
    bool agree = true;
    for (const char* name : {"USERID", "SECBOARD", "SECCODE", "QUANTITY", "VALUE"}) {
      TRvsColumn* field = column(name);
      // Fields that the table lacks are skipped, so a table without VALUE is matched on the
      // remaining ones.
      if (field && order->Compare(field, candidate, {}) != 0) {
        agree = false;
        break;
      }
    }
    if (agree)
      return candidate;
  }
  return nullptr;
}

std::vector<TRvsRecord*> TransferPacketDuplicates(std::vector<TRvsRecord*> selected,
                                                  const TTransferTradesCounterpart& byTrades) {
  // The list was taken by value, so dropping nulls and sorting leave the caller's selection as it
  // was.
  std::erase(selected, nullptr);
  if (selected.empty())
    return {};
  TRvsColumn* number = selected.front()->Table()->Columns()->FindColumn(QStringLiteral("ORDERNO"));
  // Ascending numbers make the lower order of a pair come first and keep its place, while the
  // higher is marked. NextTransferCounterpart needs this order, since it only looks one number up:
  // a selection of 101 and 100 becomes 100, 101, and 100 marks 101.
  std::stable_sort(selected.begin(), selected.end(), [number](TRvsRecord* a, TRvsRecord* b) {
    return CompareByColumn(a, b, number) < 0;
  });
  const QSet<TRvsRecord*> chosen(selected.begin(), selected.end());
  QSet<TRvsRecord*> dropped;
  std::vector<TRvsRecord*> marked;
  for (TRvsRecord* row : selected) {
    // A marked row must not look for its own counterpart. byTrades may lead from 101 back to 100,
    // and then both halves of the transfer would be marked.
    if (dropped.contains(row))
      continue;
    // The link through the trades is asked first; matching by order number and content is only the
    // fallback.
    TRvsRecord* counterpart = byTrades ? byTrades(row) : nullptr;
    if (!counterpart)
      counterpart = NextTransferCounterpart(row);
    // Only selected rows can be marked. If the other half was not selected, the row stays without
    // a mark of any kind.
    if (!counterpart || counterpart == row || dropped.contains(counterpart) ||
        !chosen.contains(counterpart))
      continue;
    dropped.insert(counterpart);
    marked.push_back(counterpart);
  }
  // These are the rows to leave out, not the ones to keep, in the order in which their pairs were
  // met.
  return marked;
}

// Replaces whatever the table held with a single row, so calling it again does not add a second
// one. Columns that the table lacks are skipped.
void FillMarketsTable(TRvsTable& markets) {
  markets.Records()->Clear();
  std::unique_ptr<TRvsRecord> row = markets.NewRow();
  const std::pair<const char*, QString> values[] = {
      {"MARKETID", QStringLiteral("CURR")},
      {"MARKETNAME", QString::fromUtf8("Валютный рынок")},
      {"STATUS", QStringLiteral("A")},
      {"LATNAME", QStringLiteral("Currency market")}};
  for (const auto& [name, value] : values)
    if (TRvsColumn* column = markets.Columns()->FindColumn(QString::fromLatin1(name)))
      row->SetDataC(column, value);
  // The table owns the record once it is added; on failure it stays ours.
  markets.Records()->Add(row.get());
  (void)row.release();
}

// Changes the column of the store's table, not that of a single grid. False means that the session
// has no such column and nothing was changed.
bool HideStoreColumn(TRvsStore* store, const QString& table, const QString& column) {
  TRvsTable* found = store ? store->FindTable(table) : nullptr;
  TRvsColumn* field = found ? found->Columns()->FindColumn(column) : nullptr;
  if (!field)
    return false;
  field->SetVisibility(viNothing);
  return true;
}

// viewSheets is the master switch: when it is off, everything here is off. The administration and
// bank account bars also need their own switch.
TToolbarToggles ToolbarToggles(bool viewSheets, bool adminBarEnabled, bool bankAccBarEnabled) {
  TToolbarToggles toggles;
  toggles.Actions = viewSheets;
  toggles.Tables = viewSheets;
  toggles.FirmTables = viewSheets;
  toggles.AdminActions = viewSheets && adminBarEnabled;
  toggles.BankAccFilter = viewSheets && bankAccBarEnabled;
  return toggles;
}

// ---- Binding

void ApplyCellStyle(TTarvoCustomStyles& styles, ICanvas& canvas, const TRect& rect,
                    TTarvoDrawStates states, const QString& style) {
  // A style name that the scheme does not hold leaves the cell as the grid prepared it.
  const TTarvoCustomColors* colors = styles.Items().Find(style);
  if (!colors)
    return;
  const bool selected =
      (states & (DrawStateBit(tdsDisable) | DrawStateBit(tdsFocused) | DrawStateBit(tdsPressed))) !=
      0;
  // Disabled, focused and pressed cells keep the background of their state, which would otherwise
  // vanish under the rule's colour. The font colour below is applied in all states.
  if (!selected) {
    // A colour of 0 means that the style sets none, so the grid's own colour stays.
    if (const TAlphaColor back = colors->GetColor(tcvBackColor); back != 0) {
      canvas.SetBrushColor(back);
      canvas.FillRect(rect, back);
    }
  }
  if (const TAlphaColor fore = colors->GetColor(tcvForeColor); fore != 0)
    canvas.SetFontColor(fore);
}

// Turns a rule about a row and a column into the grid's paint event: it finds the record and
// column from the cell's coordinates, asks the rule and applies the style it names.
TRvsFormatEvent MakeFormatEvent(TCellStyleRule rule) {
  return [rule = std::move(rule)](void* source, TTarvoCustomStyles& styles, ICanvas& canvas,
                                  TRect& rect, TPoint cell, TTarvoDrawStates states) {
    // The source arrives untyped and the cast checks nothing, so the event may be attached only
    // where a TRvsGridPainter raises it.
    auto* painter = static_cast<TRvsGridPainter*>(source);
    if (!painter || !painter->Item().Grid)
      return;
    auto* grid = dynamic_cast<TCustomRvsGrid*>(&painter->Grid());
    if (!grid)
      return;
    TRvsRecord* row = grid->RecordOf(cell.Y);
    if (!row)
      return;
    TRvsGridColumn* column = grid->ColumnByCell(cell.X);
    // A cell without a grid column still reaches the rule with a null column. Rules that look only
    // at the row colour it, while PositionsFormatRule returns no style.
    const TCellStyle style = rule(row, column ? column->Binding() : nullptr);
    if (style.Applies())
      ApplyCellStyle(styles, canvas, rect, states, style.Style);
  };
}

namespace {

// The order information query over the window's session: the table is loaded through the
// trading engine, the record shown in the order information window, failures in an error
// dialog. Owned by the main window; a load still running when it goes is dropped.
class TSessionTradeInfo : public TComponent, public ITradeInfoPorts {
 public:
  explicit TSessionTradeInfo(TfmMain& form) : TComponent(&form), fForm(form) {}

  // With no session or a refused request the callback runs at once, before this returns; otherwise
  // TableLoaded runs it when the job is done.
  void LoadTable(const QString& table, const TRvsParams& params, TLoaded loaded) override {
    TUlsoManager* session = fForm.Ulso();
    if (!session) {
      loaded(false, QStringLiteral("No session"));
      return;
    }
    // Each load gets its own number, so the answers of overlapping queries find their own
    // callbacks in whatever order they come.
    const int64_t ref = ++fLastRef;
    // Stored before the request, so that a job finishing during the call already finds its
    // callback.
    fPending.insert(ref, loaded);
    // A table the market's interface lacks is refused at once, before any job exists.
    QString refused;
    try {
      session->LoadTable(table, &params, true,
                         TTarvoJobDoneEvent(this, &TSessionTradeInfo::TableLoaded), tltLoad, ref);
      return;
    } catch (const Exception& error) {
      refused = error.Message();
    } catch (const std::exception& error) {
      refused = QString::fromUtf8(error.what());
    }
    // The request failed before a job took it over, so the entry is removed and the error reported
    // here, once.
    fPending.remove(ref);
    loaded(false, refused);
  }
  TRvsStore* Store() override { return fForm.MainStore(); }
  void ShowOrderInfo(const TRvsParams& values) override {
    fForm.OpenDialogClass(QStringLiteral("TdlgOrderInfo"), values);
  }
  void ShowError(const QString& text) override { TaskMessageDlg(text, zoError, {mrOk}); }

 private:
  void TableLoaded(TTarvoJob* job) {
    if (!job)
      return;
    // Taking the callback also removes it, so a second report with the same reference finds
    // nothing and is ignored.
    const TLoaded loaded = fPending.take(job->UserRef());
    if (!loaded)
      return;
    // The details serve only when the job gives no message of its own. The text is passed on after
    // a success too, where TradeInfoExecute does not look at it.
    QString error = job->ErrorMsg();
    if (error.isEmpty())
      error = job->ErrorDetails();
    loaded(job->Success(), error);
  }

  TfmMain& fForm;
  // The callbacks of the loads still running, by reference number.
  QHash<int64_t, TLoaded> fPending;
  int64_t fLastRef = 0;
};

// Lets a text rule assume a row and a column: the rules bound below call column->Binding() without
// a test.
TRvsGridTextEvent
MakeTextEvent(std::function<void(TRvsRecord* row, TRvsGridColumn* column, QString& text)> rule) {
  return [rule = std::move(rule)](void* /*sender*/, TRvsGridColumn* column, TRvsRecord* row,
                                  QString& text) {
    if (row && column)
      rule(row, column, text);
  };
}

// The action code of the active table window; empty without one.
QString ActiveBrowserCode(TfmMain& form) {
  const IRvsBrowser* browser = form.GetActiveBrowser();
  const InterfacePtr<IRvsContext> context = browser ? browser->GetContext() : nullptr;
  return context ? context->GetCode() : QString();
}

} // namespace

// Inserting under a name replaces the handler that was there. The handlers keep a pointer to the
// form, so they must not be called after it is gone.
void AddTableHandlers(TfmMain& form, TMainFormHandlers& handlers) {
  TfmMain* owner = &form;
  // Reads the window's state at each call instead of copying it now, so columns and user resolved
  // at a later logon take effect without binding again.
  const auto state = [owner]() -> const TTableHandlerState& { return owner->TableHandlers(); };
  handlers.Format.insert(QStringLiteral("OrdersFormat"),
                         MakeFormatEvent([state](TRvsRecord* row, TRvsColumn*) {
                           return OrdersFormatRule(row, state().Columns, state().User);
                         }));
  handlers.Format.insert(QStringLiteral("TradesFormat"),
                         MakeFormatEvent([state](TRvsRecord* row, TRvsColumn*) {
                           return TradesFormatRule(row, state().Columns, state().User);
                         }));
  handlers.Format.insert(QStringLiteral("SentNegdealsFormat"),
                         MakeFormatEvent([state](TRvsRecord* row, TRvsColumn*) {
                           return SentNegdealsFormatRule(row, state().Columns, state().User);
                         }));
  handlers.Format.insert(QStringLiteral("PositionsFormat"),
                         MakeFormatEvent([](TRvsRecord* row, TRvsColumn* column) {
                           return PositionsFormatRule(row, column);
                         }));
  handlers.Format.insert(QStringLiteral("IndexesFormat"),
                         MakeFormatEvent([state](TRvsRecord* row, TRvsColumn*) {
                           return IndexesFormatRule(row, state().Columns);
                         }));
  handlers.Format.insert(QStringLiteral("UsTradesFormat"),
                         MakeFormatEvent([state](TRvsRecord* row, TRvsColumn* column) {
                           // Reportable is dereferenced for each painted cell, so the state must
                           // hold an object whenever user trades are shown.
                           return UsTradesFormatRule(row, column, state().Columns,
                                                     *state().Reportable);
                         }));
  handlers.GetText.insert(
      QStringLiteral("SentNegdealsGetText"),
      MakeTextEvent([state](TRvsRecord* row, TRvsGridColumn* column, QString& text) {
        SentNegdealsGetTextRule(row, column->Binding(), state().Columns, text);
      }));
  handlers.GetText.insert(
      QStringLiteral("TrdAccGetText"),
      MakeTextEvent([state](TRvsRecord* row, TRvsGridColumn* column, QString& text) {
        if (TrdAccGetTextRule(row, column->Binding(), state().Columns, state().TrdAccOrderTypes,
                              text) &&
            column->Alignment() != caLeft)
          // Set once: a change of alignment repaints the grid, which asks for texts again.
          column->SetAlignment(caLeft);
      }));
  handlers.Prepare.insert(QStringLiteral("UserCashPrepare"),
                          [owner](TRvsContextAction*, const InterfacePtr<IRvsContext>& context) {
                            if (TRvsParams* params = context ? context->GetParams() : nullptr)
                              UserCashPrepareRule(*params, owner->IsAdministrator());
                          });
  // A user-trades window loads the reports with it when the session has them.
  handlers.Prepare.insert(QStringLiteral("UsTradesPrepare"),
                          [owner](TRvsContextAction*, const InterfacePtr<IRvsContext>&) {
                            UsTradesPrepareRule(owner->MainStore(), kReportsTable,
                                                owner->PendingTables());
                          });
  // The discrete-auction actions carry the schedule's event type in their TYPE parameter.
  const auto eventType = [](TBasicAction* action) {
    auto* context = dynamic_cast<TRvsContextAction*>(action);
    const QString type =
        context ? VarToStr(context->Params()->Get(QStringLiteral("TYPE"))).trimmed() : QString();
    // An action of another class, or one with a blank TYPE, falls back to the event type "Y".
    return type.isEmpty() ? QStringLiteral("Y") : type;
  };
  const auto enable = [](TBasicAction* action, bool enabled) {
    if (auto* custom = dynamic_cast<TCustomAction*>(action))
      custom->SetEnabled(enabled);
  };
  handlers.Update.insert(
      QStringLiteral("AdminStartDAUpdate"), [owner, eventType, enable](TBasicAction* sender) {
        // The auction's state is read afresh at each update, so the command follows changes in the
        // status and schedule.
        enable(sender, AdminStartDAEnabled(ReadDiscreteAuction(owner->Store(), eventType(sender))));
      });
  handlers.Update.insert(QStringLiteral("AdminConfirmDAUpdate"), [owner, eventType,
                                                                  enable](TBasicAction* sender) {
    enable(sender, AdminConfirmDAEnabled(ReadDiscreteAuction(owner->Store(), eventType(sender))));
  });
  handlers.Prepare.insert(
      QStringLiteral("AdminConfirmDAPrepare"),
      [owner, eventType](TRvsContextAction* sender, const InterfacePtr<IRvsContext>& context) {
        // Read again when the command runs, so the time is the one the schedule holds now and not
        // the one seen at the last update.
        if (TRvsParams* params = context ? context->GetParams() : nullptr)
          AdminConfirmDAPrepareRule(*params,
                                    ReadDiscreteAuction(owner->Store(), eventType(sender)));
      });
  // A message is addressed from the rows that name an addressee; elsewhere the base's
  // prepared addressee is dropped.
  const TRvsExecuteEvent baseSendMsg = handlers.Prepare.value(QStringLiteral("SendMsgPrepare"));
  handlers.Prepare.insert(
      QStringLiteral("SendMsgPrepare"),
      [owner, baseSendMsg](TRvsContextAction* sender, const InterfacePtr<IRvsContext>& context) {
        // The earlier handler, fetched from the map before this one replaced it, must run first:
        // it prepares the addressee that the rule below may drop. In the reverse order the
        // addressee would come back.
        if (baseSendMsg)
          baseSendMsg(sender, context);
        if (TRvsParams* params = context ? context->GetParams() : nullptr)
          SendMsgPrepareRule(*params, ActiveBrowserCode(*owner));
      });
  // The start of the discrete auction is confirmed with the time the schedule holds: the
  // operator does not edit it.
  const TRvsExecuteEvent baseTimeConfirm =
      handlers.Prepare.value(QStringLiteral("AdminTimeConfirmPrepare"));
  handlers.Prepare.insert(QStringLiteral("AdminTimeConfirmPrepare"),
                          [owner, baseTimeConfirm, eventType](
                              TRvsContextAction* sender, const InterfacePtr<IRvsContext>& context) {
                            if (baseTimeConfirm)
                              baseTimeConfirm(sender, context);
                            TRvsParams* params = context ? context->GetParams() : nullptr;
                            // The type to compare with comes from the AdminConfirmDA action, not
                            // from the sender. TIME is hidden only when the sender's context
                            // carries that same type.
                            const TBaseMainFormActions* catalogue = owner->ActionCatalogue();
                            TBasicAction* confirmDA =
                                catalogue ? catalogue->FindAction(QStringLiteral("AdminConfirmDA"))
                                          : nullptr;
                            if (params && confirmDA)
                              AdminTimeConfirmPrepareRule(*params, eventType(confirmDA));
                          });
  // Not deleted here: its constructor hands it to the form as owner, and the handler below keeps
  // the plain pointer.
  auto* tradeInfo = new TSessionTradeInfo(form);
  handlers.Dialogs.insert(QStringLiteral("TradeInfoExecute"),
                          [](TBasicAction*) { return QStringLiteral("TdlgOrderInfo"); });
  handlers.Execute.insert(QStringLiteral("TradeInfoExecute"),
                          [tradeInfo](TBasicAction*, const InterfacePtr<IRvsContext>& context) {
                            if (const TRvsParams* params = context ? context->GetParams() : nullptr)
                              TradeInfoExecute(*params, *tradeInfo);
                          });
  // The query dialogs take the listed parameters of the action's context.
  const auto openDialog = [owner](const QString& dialogClass, const QStringList& names) {
    return [owner, dialogClass, names](TBasicAction*, const InterfacePtr<IRvsContext>& context) {
      TRvsParams params;
      const TRvsParams* source = context ? context->GetParams() : nullptr;
      // Each listed name is added even without a context, then with an empty value, so the dialog
      // always finds the parameters it is opened with.
      for (const QString& name : names)
        params.Add(name, source ? source->Get(name) : Variant());
      owner->OpenDialogClass(dialogClass, params);
    };
  };
  for (const TQueryDialog& query : QueryDialogs()) {
    handlers.Execute.insert(query.Handler, openDialog(query.DialogClass, query.Params));
    // Without the dialog registered the command is disabled.
    handlers.Dialogs.insert(
        query.Handler, [dialogClass = query.DialogClass](TBasicAction*) { return dialogClass; });
  }
  // The information on the account's order types is left out of this edition.
  handlers.Update.insert(QStringLiteral("_TrdAccInfoUpdate"), [](TBasicAction* sender) {
    if (auto* action = dynamic_cast<TCustomAction*>(sender)) {
      action->SetEnabled(false);
      action->SetVisible(false);
    }
  });
  handlers.Execute.insert(QStringLiteral("_TrdAccInfoExecute"),
                          [](TBasicAction*, const InterfacePtr<IRvsContext>&) {});
}

// The single source for the query commands: AddTableHandlers takes the handler, the dialog class
// and the passed parameters from here, and TableHandlerNames the names. A new entry is bound and
// listed without further changes.
const std::vector<TQueryDialog>& QueryDialogs() {
  const QStringList account{QStringLiteral("FIRMID"), QStringLiteral("BANKACCID")};
  static const std::vector<TQueryDialog> kDialogs{
      {QStringLiteral("CalcPlannedOpsExecute"), QStringLiteral("TdlgPlannedOpsEx"), account},
      {QStringLiteral("CalcWdAssetsMultipleCurrsExecute"),
       QStringLiteral("TdlgWdAssetsMultipleCurrs"), account},
      {QStringLiteral("CalcWdAssetsSingleCurrExecute"), QStringLiteral("TdlgWdAssetsSingleCurr"),
       account},
      {QStringLiteral("CalcPosByCurrExecute"), QStringLiteral("TdlgPosByCurr"), account},
      {QStringLiteral("CalcTOMProvisionExecute"), QStringLiteral("TdlgTOMProvision"), account},
      {QStringLiteral("CalcRiskChangeProvisionExecute"), QStringLiteral("TdlgRiskChangeProvision"),
       account},
      {QStringLiteral("DisplayUTLExecute"), QStringLiteral("TdlgDisplayUTL"), account},
      {QStringLiteral("PriceLimitsExecute"),
       QStringLiteral("TdlgPriceLimit"),
       {QStringLiteral("SECBOARD"), QStringLiteral("SECCODE"), QStringLiteral("SETTLECODE")}},
      {QStringLiteral("LiqNettingExecute"),
       QStringLiteral("TdlgLiquidationNetting"),
       {QStringLiteral("FIRMID")}},
  };
  return kDialogs;
}

// The fixed names have to match the keys used in AddTableHandlers, so a handler added or renamed
// there must be changed here too. Only the query handlers follow by themselves. The list is built
// once, on the first call.
const QStringList& TableHandlerNames() {
  static const QStringList kNames = [] {
    QStringList all{
        QStringLiteral("OrdersFormat"),         QStringLiteral("TradesFormat"),
        QStringLiteral("SentNegdealsFormat"),   QStringLiteral("PositionsFormat"),
        QStringLiteral("IndexesFormat"),        QStringLiteral("UsTradesFormat"),
        QStringLiteral("SentNegdealsGetText"),  QStringLiteral("TrdAccGetText"),
        QStringLiteral("_TrdAccInfoUpdate"),    QStringLiteral("_TrdAccInfoExecute"),
        QStringLiteral("UserCashPrepare"),      QStringLiteral("AdminStartDAUpdate"),
        QStringLiteral("AdminConfirmDAUpdate"), QStringLiteral("AdminConfirmDAPrepare"),
        QStringLiteral("TradeInfoExecute"),     QStringLiteral("UsTradesPrepare"),
        QStringLiteral("SendMsgPrepare"),       QStringLiteral("AdminTimeConfirmPrepare")};
    for (const TQueryDialog& query : QueryDialogs())
      all.append(query.Handler);
    return all;
  }();
  return kNames;
}
