/*
 * Answers what the grid needs to know to paint one cell of the quotes table, without painting
 * anything itself. QuoteCellStyles and BestPriceArrow start from CellQuoteIndex, which reads the
 * hidden row-number cells of a quotes row to find the source row behind it; RowBuySell and
 * QuoteSourceRecord then look that row up. They combine it with results of the last rebuild, such
 * as the best rows, the auction price and whether the ranges cross. No state is kept here, so the
 * answers fit only while the source view still has the rows that rebuild saw.
 */
#include "Core/Quotes/zoQuotesCells.h"

#include "Core/Quotes/zoQuotesTable.h"
#include "libraries/Rvs/Source/Data/RvsColumns.h"
#include "libraries/Rvs/Source/Data/RvsRecordList.h"
#include "libraries/Rvs/Source/Data/RvsRecords.h"
#include "libraries/Rvs/Source/Data/RvsTables.h"
#include "libraries/Rvs/Source/Data/RvsViews.h"

#include <algorithm>
#include <cmath>

namespace {

bool Contains(const std::vector<TRvsColumn*>& list, const TRvsColumn* column) {
  return column && std::find(list.begin(), list.end(), column) != list.end();
}

TRvsRecord* QuotesRow(const TQuotesTable& quotes, int row) {
  TRvsTable* table = quotes.Quotes();
  if (!table || row < 0 || row >= table->Records()->Count())
    return nullptr;
  return table->Records()->Records(row);
}

// A null row-number cell means the row holds no quote of that side, and callers get -1 for it.
int RowNumber(TRvsRecord* row, TRvsColumn* column) {
  if (!row || !column || row->GetIsNullC(column))
    return -1;
  return row->GetDataC(column).AsInteger();
}

// Non-numeric values, a text "0" included, do not count as zero.
bool IsZero(const Variant& value) {
  if (VarIsFixed(value))
    return FixedIsZero(TFixed(value));
  if (!VarIsNumeric(value))
    return false;
  return VarIsFloat(value) ? value.AsDouble() == 0 : value.AsInt64() == 0;
}

} // namespace

TQuoteColumnGroup QuoteColumnGroup(const TQuotesTable& quotes, const TRvsColumn* column) {
  if (Contains(quotes.QuotesB(), column))
    return qcgBuy;
  if (Contains(quotes.QuotesS(), column))
    return qcgSell;
  if (Contains(quotes.QuotesC(), column))
    return qcgCommon;
  return qcgNone;
}

int CellQuoteIndex(const TQuotesTable& quotes, const TRvsColumn* column, int row) {
  TRvsRecord* record = QuotesRow(quotes, row);
  if (!record || !column)
    return -1;
  if (quotes.ModeIndex() == qmSimple)
    return RowNumber(record, quotes.RecNoC());
  switch (QuoteColumnGroup(quotes, column)) {
  case qcgBuy:
    return RowNumber(record, quotes.RecNoB());
  case qcgSell:
    return RowNumber(record, quotes.RecNoS());
  default:
    break;
  }
  // Of the common columns only the central price of the classic layout stands for a quote. With a
  // buy from source row 4 and no sell the result is 4, with a sell from row 7 as well it is -2,
  // and with neither, as on a filler row, it is -1.
  if (quotes.ModeIndex() != qmClassic || column != quotes.QuotesPrice())
    return -1;
  const int buy = RowNumber(record, quotes.RecNoB());
  const int sell = RowNumber(record, quotes.RecNoS());
  if (buy >= 0 && sell >= 0)
    return -2;
  return buy >= 0 ? buy : sell;
}

TRvsRecord* QuoteSourceRecord(const TQuotesTable& quotes, int index) {
  TRvsView* source = quotes.Source();
  // Both -1 and -2 from CellQuoteIndex end here as null, so callers need no test of their own.
  // Checking against the present Count covers a view that has lost rows since the numbers were
  // written.
  if (!source || index < 0 || index >= source->Count())
    return nullptr;
  return source->Records()->GetItem(index);
}

char RowBuySell(const TQuotesTable& quotes, int index) {
  TRvsRecord* row = QuoteSourceRecord(quotes, index);
  if (!row || !quotes.SourceBuySell())
    return 0;
  const QString text = VarToStr(row->GetDataC(quotes.SourceBuySell()));
  return text.isEmpty() ? char(0) : text.front().toLatin1();
}

QString SideSignalName(char side) {
  if (side == 'B')
    return QStringLiteral("BuyOrders");
  if (side == 'S')
    return QStringLiteral("SellOrders");
  return QString();
}

QStringList QuoteCellStyles(const TQuotesTable& quotes, const TRvsColumn* column, int row,
                            bool areaHilight, const std::function<bool(const QString&)>& hasStyle) {
  QStringList styles;
  TRvsRecord* quotesRow = QuotesRow(quotes, row);
  if (!quotesRow || !column)
    return styles;
  const int index = CellQuoteIndex(quotes, column, row);
  TRvsRecord* source = QuoteSourceRecord(quotes, index);
  const char side = RowBuySell(quotes, index);
  const TQuoteColumnGroup group = QuoteColumnGroup(quotes, column);
  // Side 0 is let through so that cells without one definite quote, such as those of auction rows
  // or a central price shared by both sides, still reach the tests for "Matching" and
  // "FixingPrice" below.
  const bool formatted = quotes.ModeIndex() == qmSimple || group == qcgCommon ||
                         (side == 'B' && group == qcgBuy) || (side == 'S' && group == qcgSell) ||
                         side == 0;
  if (!formatted)
    return styles;
  auto apply = [&](const QString& name) {
    if (!name.isEmpty() && hasStyle && hasStyle(name))
      styles.append(name);
  };
  if (areaHilight)
    apply(SideSignalName(side));
  // In the classic layout two filled row numbers mean that a buy and a sell share a price level.
  // The alternative layout pairs rows by rank, so there the same two numbers say nothing about the
  // prices.
  if (quotes.RangesCrossed() && quotes.ModeIndex() == qmClassic &&
      RowNumber(quotesRow, quotes.RecNoB()) >= 0 && RowNumber(quotesRow, quotes.RecNoS()) >= 0)
    apply(QStringLiteral("Matching"));
  if (source && quotes.SourceActivate() && !source->GetIsNullC(quotes.SourceActivate()))
    apply(QStringLiteral("Activation"));
  if (source && quotes.SourceMyOrders() && !source->GetIsNullC(quotes.SourceMyOrders())) {
    // The side cells of an own order keep their side's colours.
    TRvsColumn* from = group == qcgCommon ? quotes.SourceOf(column) : nullptr;
    const bool sideCell =
        from && (from == quotes.SourceBuySell() || from->SourceField() == quotes.SourceBuySell());
    if (!sideCell)
      apply(QStringLiteral("MyOrders"));
  }
  // A rebuild without an auction leaves AuctPrice at 0, so the count is tested first; otherwise a
  // price of zero would match.
  if (quotes.AuctCount() > 0 &&
      (column == quotes.QuotesPrice() || column == quotes.QuotesPrice2())) {
    TRvsColumn* price = const_cast<TRvsColumn*>(column);
    if (!quotesRow->GetIsNullC(price) &&
        SameQuotePrice(quotesRow->GetDataC(price).AsDouble(), quotes.AuctPrice()))
      apply(QStringLiteral("FixingPrice"));
  }
  return styles;
}

TQuoteLine QuoteSeparatorLine(const TQuotesTable& quotes, const TRvsColumn* column,
                              const TRvsColumn* next, int row, const TRect& cell, bool colLines,
                              bool rowLines) {
  TQuoteLine line;
  if (!column || row < 0)
    return line;
  if (quotes.ModeIndex() == qmAlternative) {
    const bool buy = QuoteColumnGroup(quotes, column) == qcgBuy;
    const bool nextBuy = next && QuoteColumnGroup(quotes, next) == qcgBuy;
    if (!next || buy == nextBuy)
      return line;
    // With Right at 80 the line runs at x 80 if the grid draws column lines and at 79 if not.
    // Bottom + 1 makes up for the end point that is not drawn.
    const int x = colLines ? cell.Right : cell.Right - 1;
    return {true, x, cell.Top, x, cell.Bottom + 1};
  }
  // The separator is the number of rows above the line: 5 puts it under row 4, and 0 matches no
  // row.
  if (row + 1 != quotes.BuySellSeparator() || quotes.RangesCrossed())
    return line;
  const int y = rowLines ? cell.Bottom : cell.Bottom - 1;
  return {true, cell.Left, y, cell.Right + 1, y};
}

int BestPriceArrow(const TQuotesTable& quotes, const TRvsColumn* column, int row) {
  if (!column || (column != quotes.QuotesPrice() && column != quotes.QuotesPrice2()))
    return -1;
  // This turns away -2 as well, so a central price shared by both sides shows no arrow.
  const int index = CellQuoteIndex(quotes, column, row);
  if (index < 0)
    return -1;
  const char side = RowBuySell(quotes, index);
  int change = 0;
  if (side == 'B' && index == quotes.BestRecNoB())
    change = quotes.BestChangeB();
  else if (side == 'S' && index == quotes.BestRecNoS())
    change = quotes.BestChangeS();
  if (change == 0)
    return -1;
  return change > 0 ? 1 : 0;
}

bool PlaceBestPriceArrow(TRect& cell, int textWidth, TPoint& at, int size) {
  // With Left 0, Right 100, a text of 40 and a size of 8, x is 48 and the cell's left edge moves
  // to 56. When the arrow does not fit, neither the cell nor the point is changed.
  const int x = cell.Right - textWidth - 4 - size;
  if (x < cell.Left)
    return false;
  at = TPoint(x, (cell.Top + cell.Bottom - size) / 2);
  cell.Left = x + size;
  return true;
}

QString QuoteCellText(const TQuotesTable& quotes, const TRvsColumn* column, const Variant& value,
                      const QString& text) {
  if (VarIsNull(value) || VarIsEmpty(value))
    return text;
  // A zero quantity goes from "0" to empty and then to "+", while a zero price stays empty.
  QString shown = IsZero(value) ? QString() : text;
  if (shown.isEmpty()) {
    TRvsColumn* from = quotes.SourceOf(column);
    if (from && (from->Name().compare(QLatin1String("QUANTITY"), Qt::CaseInsensitive) == 0 ||
                 from->Name().compare(QLatin1String("PRECISEQTY"), Qt::CaseInsensitive) == 0 ||
                 from->Name().compare(QLatin1String("CUMULATIVESUM"), Qt::CaseInsensitive) == 0))
      shown = QStringLiteral("+");
  }
  return shown;
}

QStringList RegroupQuoteFields(const TQuotesTable& quotes, const QStringList& fields) {
  if (quotes.ModeIndex() == qmSimple)
    return fields;
  auto named = [](const std::vector<TRvsColumn*>& list, const QString& name) {
    return std::any_of(list.begin(), list.end(),
                       [&](const TRvsColumn* column) { return column->Name() == name; });
  };
  QStringList buys, others, sells;
  // A name found in neither side's list, such as the central price, lands in the middle.
  for (const QString& name : fields) {
    if (named(quotes.QuotesB(), name))
      buys.append(name);
    else if (named(quotes.QuotesS(), name))
      sells.append(name);
    else
      others.append(name);
  }
  return buys + others + sells;
}
