#pragma once
// The decisions behind the quotes window's cells, as functions of the quotes table and the
// window's state: which quote a cell shows, which colour styles it takes and in which order,
// where the line between the two sides runs, the arrow beside a best price that has just
// moved, the text of an empty quantity and the grouping of the columns. The grid's cell
// events call them and paint what they decide.

#include "Platform/Rtl/Geometry.h"

#include <QString>
#include <QStringList>
#include <functional>

class TQuotesTable;
class TRvsColumn;
class TRvsRecord;
class Variant;

enum TQuoteColumnGroup : uint8_t { qcgNone, qcgCommon, qcgBuy, qcgSell };

// The group of a quotes column (qcgNone for the row-number columns and foreign columns).
TQuoteColumnGroup QuoteColumnGroup(const TQuotesTable& quotes, const TRvsColumn* column);

// The source-row number of the quote a cell shows: -1 for none (a negative row, a null
// row-number cell, a column of no side), -2 for the central price of a classic row that holds
// a buy and a sell quote.
int CellQuoteIndex(const TQuotesTable& quotes, const TRvsColumn* column, int row);
// The first character of the side column of the source view's row `index`; 0 outside the view.
char RowBuySell(const TQuotesTable& quotes, int index);
// The source record of a quote index, or null.
TRvsRecord* QuoteSourceRecord(const TQuotesTable& quotes, int index);

// The colour style of a side: "BuyOrders", "SellOrders", or empty.
QString SideSignalName(char side);

// The styles a cell takes, in the order they are applied (each over the one before):
// the side's area style, "Matching", "Activation", "MyOrders", "FixingPrice". Only styles
// for which `hasStyle` holds are listed; a cell of the other side's columns takes none.
QStringList QuoteCellStyles(const TQuotesTable& quotes, const TRvsColumn* column, int row,
                            bool areaHilight, const std::function<bool(const QString&)>& hasStyle);

// A line as it is drawn: from (X1, Y1) to (X2, Y2), the end point itself left out.
struct TQuoteLine {
  bool Visible = false;
  int X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;
};
// The line between the buy and the sell side in a cell: vertical at the end of the buy
// columns in the alternative layout (`next` is the next grid column's data column, null in
// the last column), horizontal under the last row before the separator otherwise, unless the
// book is crossed. `colLines`/`rowLines`: the grid draws its own column or row lines.
TQuoteLine QuoteSeparatorLine(const TQuotesTable& quotes, const TRvsColumn* column,
                              const TRvsColumn* next, int row, const TRect& cell, bool colLines,
                              bool rowLines);

// The arrow beside the best price of a side whose best price moved in the last rebuild: the
// image index 1 (rose) or 0 (fell) of the renderer images, -1 for none.
int BestPriceArrow(const TQuotesTable& quotes, const TRvsColumn* column, int row);
// Places an arrow of `size` pixels before a text `textWidth` pixels wide at the cell's right
// edge: false when it does not fit; else its top-left corner, and the cell's left edge moved
// past it.
bool PlaceBestPriceArrow(TRect& cell, int textWidth, TPoint& at, int size = 8);

// The text of a cell: a numeric zero is empty; an empty value of a column copied from
// "QUANTITY", "PRECISEQTY" or "CUMULATIVESUM" shows "+". A null value keeps `text`.
QString QuoteCellText(const TQuotesTable& quotes, const TRvsColumn* column, const Variant& value,
                      const QString& text);

// The field list regrouped for the classic and alternative layouts: the buy columns, then
// the others, then the sell columns, each in list order (names compared exactly). The simple
// layout keeps the list.
QStringList RegroupQuoteFields(const TQuotesTable& quotes, const QStringList& fields);
