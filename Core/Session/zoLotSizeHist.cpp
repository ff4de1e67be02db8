/*
 * Asks the user to confirm an order in a security whose lot size changed recently. Initialize
 * binds the tables and columns of a store, and the other methods work on those borrowed pointers
 * until Reset drops them. CheckOrder drives the rest: it takes board and code from the order, lets
 * RecentChange find the newest change and compare it with StartDate, and has WarningText compose
 * the question. Whenever something needed for the decision is absent, such as the binding, the
 * exchange date or the security, the order passes without a question.
 */
#include "Core/Session/zoLotSizeHist.h"

#include "Core/Connection/zoJxtConsts.h"
#include "Core/Connection/zoJxtTables.h"
#include "Core/Connection/zoTarvoIntf.h"
#include "Core/Connection/zoTarvoJobs.h"
#include "Platform/Rtl/Exception.h"
#include "Platform/Rtl/Format.h"
#include "Platform/Rtl/TaskDialogService.h"
#include "libraries/Rvs/Source/Data/RvsColumns.h"
#include "libraries/Rvs/Source/Data/RvsParams.h"
#include "libraries/Rvs/Source/Data/RvsRecordList.h"
#include "libraries/Rvs/Source/Data/RvsRecords.h"
#include "libraries/Rvs/Source/Data/RvsStore.h"
#include "libraries/Rvs/Source/Data/RvsTables.h"
#include "libraries/Rvs/Source/Data/RvsViews.h"
#include "libraries/TarvoLocale/Source/Translate.h"

#include <cmath>
#include <initializer_list>

namespace {

const QString kHistoryTable = QStringLiteral("SYS_LOTSIZEHIST");

QString Tr(QStringView key, const QString& defaultText) {
  return Translator().Translate(u"JxtConsts", key, defaultText);
}

bool HasValue(const Variant& value) {
  return !value.IsEmpty() && !value.IsNull();
}

// The value of the first of `names` that the list holds.
Variant FirstParam(const TRvsParams& params, std::initializer_list<const char*> names) {
  // A parameter that is present but empty or null is passed over: with QUANTITY null and LQTY 5,
  // the names QUANTITY, LQTY give 5.
  for (const char* name : names)
    if (const TRvsParam* param = params.Find(QString::fromLatin1(name));
        param && HasValue(param->Value()))
      return param->Value();
  return {};
}

// Returns false for a missing value and for one that cannot be converted; `result` then keeps what
// it held.
bool ToFixed(const Variant& value, TFixed& result) {
  if (!HasValue(value))
    return false;
  try {
    result = VarToFixed(value);
    return true;
  } catch (const Exception&) {
    return false;
  }
}

// A missing row, a missing column and a null cell all come back as an empty Variant, so callers
// need only HasValue.
Variant Cell(TRvsRecord* row, TRvsColumn* column) {
  return row && column && !row->GetIsNullC(column) ? row->GetDataC(column) : Variant();
}

} // namespace

void TLotSizeHistory::Initialize(IUlsoManager* ulso, ITarvoIface* market, TRvsStore* store) {
  Reset();
  TRvsTable* history = store ? store->FindTable(kHistoryTable) : nullptr;
  TRvsTable* securities = store ? store->FindTable(QStringLiteral("SECURITIES")) : nullptr;
  if (!history || !securities)
    return;
  const auto column = [](TRvsTable* table, const char* name) {
    return table->Columns()->FindColumn(QString::fromLatin1(name));
  };
  fHistBoard = column(history, "SECBOARD");
  fHistCode = column(history, "SECCODE");
  fHistPrevLotSize = column(history, "PREVLOTSIZE");
  fHistChangeDate = column(history, "CHANGEDATE");
  fSecBoard = column(securities, "SECBOARD");
  fSecCode = column(securities, "SECCODE");
  fLotSize = column(securities, "LOTSIZE_INT");
  if (!fLotSize)
    fLotSize = column(securities, "LOTSIZE");
  fPrevLotSize = column(securities, "PREVLOTSIZE");
  fChangeDate = column(securities, "LOTSIZECHANGEDATE");
  // The securities' columns are required, the history's are not: RecentChange skips the history
  // rows when board, code or date is missing there, and a missing PREVLOTSIZE shows as "n/a".
  if (!fLotSize || !fPrevLotSize || !fChangeDate || !fSecBoard || !fSecCode) {
    Reset();
    return;
  }
  // Set only after the checks, so Active() also means that the required columns are bound. A null
  // `ulso` still binds, but RecentChange then reports nothing, having no session date.
  fUlso = ulso;
  fMarket = market;
  fHistory = history;
  fSecurities = securities;
  if (fUlso) {
    // The reference stays with the table's default view, so that the refresh cycle keeps the
    // history current for the whole session.
    const int64_t ref =
        fUlso->LoadTable(kHistoryTable, nullptr, true, TTarvoJobDoneEvent(), tltLoad, 0);
    fHistory->DefaultView()->SetInfo(ref);
  }
}

// Assigning a fresh object returns each field to its initializer in the class, so a field added
// there is reset as well. The tables and columns are not owned and nothing is freed.
void TLotSizeHistory::Reset() {
  *this = TLotSizeHistory();
}

TDateTime TLotSizeHistory::StartDate(TDateTime exchangeDate) {
  if (exchangeDate.Value < 1)
    return {};
  // The time of day is dropped before stepping back. Monday 10:30 becomes Sunday 00:00, then
  // passes Saturday and ends on Friday 00:00; Tuesday gives Monday at once.
  TDateTime day(std::floor(exchangeDate.Value) - 1);
  // 1 = Sunday, 7 = Saturday.
  while (DayOfWeek(day) == 1 || DayOfWeek(day) == 7)
    day.Value -= 1;
  return day;
}

TRvsRecord* TLotSizeHistory::FindSecurity(const QString& secBoard, const QString& secCode) const {
  if (!fSecurities)
    return nullptr;
  TRvsTableRecordList* records = fSecurities->Records();
  for (int i = 0; i < records->Count(); ++i) {
    auto* row = static_cast<TRvsRecord*>(records->GetItem(i));
    // Only the stored values are trimmed, so the caller must pass board and code already trimmed;
    // the comparison heeds case.
    if (VarToStr(row->GetDataC(fSecBoard)).trimmed() == secBoard &&
        VarToStr(row->GetDataC(fSecCode)).trimmed() == secCode)
      return row;
  }
  return nullptr;
}

bool TLotSizeHistory::RecentChange(const QString& secBoard, const QString& secCode,
                                   TChange& change) const {
  if (!Active() || !fUlso)
    return false;
  const TDateTime start = StartDate(fUlso->TradeSessionDate());
  if (start.Value == 0)
    return false;
  // The security itself must be listed: history rows alone raise no warning, as the current lot
  // size is read from this row.
  TRvsRecord* security = FindSecurity(secBoard, secCode);
  if (!security)
    return false;
  TChange newest;
  bool found = false;
  // The security's own change is the starting point that the history rows have to beat.
  if (const Variant date = Cell(security, fChangeDate); HasValue(date)) {
    newest.Date = VarToDateTime(date);
    newest.PrevLotSize = Cell(security, fPrevLotSize);
    found = true;
  }
  if (fHistBoard && fHistCode && fHistChangeDate) {
    TRvsTableRecordList* records = fHistory->Records();
    for (int i = 0; i < records->Count(); ++i) {
      auto* row = static_cast<TRvsRecord*>(records->GetItem(i));
      const Variant date = Cell(row, fHistChangeDate);
      if (!HasValue(date) || VarToStr(row->GetDataC(fHistBoard)).trimmed() != secBoard ||
          VarToStr(row->GetDataC(fHistCode)).trimmed() != secCode)
        continue;
      const TDateTime when = VarToDateTime(date);
      // On equal dates the change found first stays. If the security says 10 March, a history row
      // of 10 March is ignored, while one of 12 March replaces both the date and the previous lot
      // size.
      if (found && when <= newest.Date)
        continue;
      newest.Date = when;
      newest.PrevLotSize = Cell(row, fHistPrevLotSize);
      found = true;
    }
  }
  // `change` is written only on success; on false the caller's value is untouched.
  if (!found || DateOf(newest.Date) < start)
    return false;
  newest.LotSize = TSecuritiesTable(nullptr, fSecurities, true).LotSize(security);
  change = newest;
  return true;
}

QString TLotSizeHistory::WarningText(const TChange& change, TRvsRecord* security,
                                     const TRvsParams& params) const {
  const QString na = Tr(u"LotSizeChangeTextNA", QStringLiteral("n/a"));
  const TSecuritiesTable securities(nullptr, fSecurities, true);
  TFixed lots;
  // Hidden lots count only on top of a usable quantity; without one, the number of securities
  // stays "n/a".
  const bool hasQuantity = ToFixed(FirstParam(params, {"QUANTITY", "LQTY"}), lots);
  if (TFixed hidden; hasQuantity && ToFixed(FirstParam(params, {"HIDDEN"}), hidden))
    lots = lots + hidden;
  QString value = na;
  TFixed price;
  if (ToFixed(FirstParam(params, {"PRICEHINT", "PRICE", "LPRICE"}), price)) {
    if (securities.InstrType(security) == u'W') {
      // The order's BASEPRICE wins, and the security's is read only if that gives no number. A
      // PRICE of 2 with a base of 100 is valued at 102; with neither base the price stays 2.
      TFixed base;
      if (ToFixed(FirstParam(params, {"BASEPRICE"}), base) ||
          ToFixed(Cell(security, securities.cBasePrice), base))
        price = price + base;
    }
    // A price without a quantity or without a market leaves "n/a"; REPOORDERVALUE is tried only
    // when there is no usable price.
    if (hasQuantity && fMarket) {
      const QString settleCode = VarToStr(FirstParam(params, {"SETTLECODE"})).trimmed();
      value = FixedToStr(fMarket->QuantityToValue(security, IntDivideFixed(lots, TFixed(1)), price,
                                                  settleCode, vcrIncludePrice, TDateTime()));
    }
  } else if (TFixed repo; ToFixed(FirstParam(params, {"REPOORDERVALUE"}), repo)) {
    value = FixedToStr(repo);
  }
  // QUANTITY 5 plus HIDDEN 3 makes 8 lots, which at a lot size of 100 is 800 securities.
  const QString count = hasQuantity ? FixedToStr(NormalizeFixed(lots * change.LotSize, 0)) : na;
  const QString previous = HasValue(change.PrevLotSize) ? VarToStr(change.PrevLotSize) : na;
  // The arguments are date, previous lot size, new lot size, value and count; a translated text
  // has to take them in that order.
  return Format(Tr(u"LotSizeChangeText",
                   QStringLiteral("Attention! Lot size has been changed on %s from %s to %s.\r\n"
                                  "\r\nValue of the order in the currency of settlements: %s\r\n"
                                  "Number of securities in the order: %s\r\n")),
                DateToStr(change.Date), previous, FixedToStr(NormalizeFixed(change.LotSize, 0)),
                value, count);
}

bool TLotSizeHistory::CheckOrder(QObject* popupParent, const TRvsParams& params) const {
  const QString board = VarToStr(FirstParam(params, {"SECBOARD"})).trimmed();
  const QString code = VarToStr(FirstParam(params, {"SECCODE"})).trimmed();
  TChange change;
  if (board.isEmpty() || code.isEmpty() || !RecentChange(board, code, change))
    return true;
  const QString title =
      Tr(u"LotSizeChangeTitle",
         QStringLiteral("Enter the order by security whose lot size has been changed?"));
  // RecentChange has just found this security, so the second lookup yields a row.
  const QString text = WarningText(change, FindSecurity(board, code), params);
  // Any answer other than mrYes keeps the order from being entered.
  return ShowTaskDialog(popupParent, title, zoWarning, {mrYes, mrNo}, 0, mrNo, nullptr, text) ==
         mrYes;
}

// Created on the first call and unbound until Initialize runs.
TLotSizeHistory* LotSizeHistory() {
  static TLotSizeHistory history;
  return &history;
}
