// The cell decisions of the quotes window over a built quotes table: the quote a cell shows,
// the styles in their order, the separator line, the best-price arrow, empty quantities and
// the column groups.

#include "Core/Quotes/zoQuotesCells.h"

#include "tests/Core/Quotes/QuotesBook.h"

#include <gtest/gtest.h>

using namespace quotes_test;

namespace {

// Looks the column up by name on each call, so what a check gets belongs to the quotes table as it
// stands after the latest Build.
TRvsColumn* Col(TQuotesBook& b, const char* name) {
  return b.quotes.Quotes()->Columns()->GetName(QString::fromLatin1(name));
}

// Stands in for the test of whether a style exists. Answering true for every name means no style
// is filtered out and the full list is seen.
const auto kEveryStyle = [](const QString&) { return true; };

std::string Join(const QStringList& list) {
  return list.join(QLatin1Char(',')).toStdString();
}

} // namespace

// Rows and quote indexes differ here: three quotes make two rows, because the buy and the sell at
// 10.0 share row 0 and the sell at 10.2 gets row 1.
TEST(QuotesCells, QuoteIndexOfEachCell) {
  TQuotesBook b;
  b.Quote("B", "10.0", 1); // 0
  b.Quote("S", "10.0", 2); // 1: crossed with the buy
  b.Quote("S", "10.2", 3); // 2
  b.Build(qmClassic);
  ASSERT_EQ(b.Rows(), 2);
  struct TCase {
    const char* column;
    int row;
    int index;
  };
  // An index from 0 up counts quotes in the order they were added. -2 marks a price shared by both
  // sides, as PRICE in row 0 stands for quotes 0 and 1 at once. -1 means no quote: the empty buy
  // part of row 1, a RecNoB cell, or a row outside the table such as -1 or 5.
  const TCase cases[] = {{"PRICE", 0, -2},  {"PRICEB", 0, 0},  {"QUANTITYS", 0, 1},
                         {"PRICE", 1, 2},   {"PRICEB", 1, -1}, {"QUANTITYS", 1, 2},
                         {"RecNoB", 0, -1}, {"PRICE", -1, -1}, {"PRICE", 5, -1}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::string(c.column) + " " + std::to_string(c.row));
    EXPECT_EQ(CellQuoteIndex(b.quotes, Col(b, c.column), c.row), c.index);
  }
  // A row has one side letter if only one side quotes there. Rows outside the table, before or
  // after it, give 0 instead of failing.
  EXPECT_EQ(RowBuySell(b.quotes, 1), 'S');
  EXPECT_EQ(RowBuySell(b.quotes, 3), 0);
  EXPECT_EQ(RowBuySell(b.quotes, -2), 0);
  // Simple mode: the row's own quote.
  b.Build(qmSimple);
  // Each quote has its own row in this mode, so row 2 is quote 2 even though the first two prices
  // are equal.
  EXPECT_EQ(CellQuoteIndex(b.quotes, Col(b, "QUANTITY"), 2), 2);
}

TEST(QuotesCells, StylesInTheirOrder) {
  TQuotesBook b;
  b.Quote("B", "10.0", 1);
  TRvsRecord* mine = b.Quote("S", "10.0", 2);
  // The sell becomes an own order with an activation time before Build, so one cell can collect
  // several styles and show their order.
  mine->Edit();
  mine->SetDataN(QStringLiteral("MyOrders"), Variant(1));
  mine->SetDataN(QStringLiteral("ActivationTime"), Variant(TDateTime(46388.6)));
  mine->Post();
  b.Quote("S", "10.2", 3);
  b.Build(qmClassic);
  struct TCase {
    const char* column;
    int row;
    bool hilight;
    const char* styles;
  };
  // The order of the names is part of the result: side, Matching, Activation, MyOrders. Turning
  // hilight off drops the side style alone; the other three stay, as the two PRICES cases of row 0
  // show.
  const TCase cases[] = {
      {"PRICEB", 0, true, "BuyOrders,Matching"},
      {"PRICEB", 0, false, "Matching"},
      {"PRICES", 0, true, "SellOrders,Matching,Activation,MyOrders"},
      {"PRICES", 0, false, "Matching,Activation,MyOrders"},
      {"PRICE", 0, true, "Matching"}, // the central price of both sides has no side
      {"PRICES", 1, true, "SellOrders"},
      {"PRICEB", 1, true, ""}, // an empty buy part next to a sell
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::string(c.column) + " " + std::to_string(c.row));
    EXPECT_EQ(Join(QuoteCellStyles(b.quotes, Col(b, c.column), c.row, c.hilight, kEveryStyle)),
              c.styles);
  }
  // A missing style is not applied.
  EXPECT_EQ(Join(QuoteCellStyles(b.quotes, Col(b, "PRICES"), 0, true,
                                 [](const QString& name) { return name != "Matching"; })),
            "SellOrders,Activation,MyOrders");
  // Simple mode: the side cell of an own order keeps its side's colours.
  b.Build(qmSimple);
  // Makes sure that row 1 is the own sell, quote 1, before its styles are compared. Matching is
  // absent below although the prices still cross, and BUYSELL differs from QUANTITY by lacking
  // MyOrders.
  ASSERT_EQ(b.Text(1, "RecNo"), "1");
  EXPECT_EQ(Join(QuoteCellStyles(b.quotes, Col(b, "BUYSELL"), 1, true, kEveryStyle)),
            "SellOrders,Activation");
  EXPECT_EQ(Join(QuoteCellStyles(b.quotes, Col(b, "QUANTITY"), 1, true, kEveryStyle)),
            "SellOrders,Activation,MyOrders");
}

TEST(QuotesCells, FixingPriceMarksThePriceOfTheAuction) {
  TQuotesBook b(true, 10);
  b.AddAuctions();
  // The period starts at midnight and has no end, so it holds any time of day. Its price of 10.1
  // equals the sell's price and not the buy's, so FixingPrice is expected in row 1 only.
  b.auct->Insert({1, QStringLiteral("CETS"), QStringLiteral("USD000UTSTOM"), QStringLiteral("N"),
                  Variant(TDateTime(0)), Variant(), Fx("10.1"), Variant(), Variant()});
  b.MakeProvider();
  b.Quote("B", "10.0", 1);
  b.Quote("S", "10.1", 1);
  b.Build(qmClassic);
  ASSERT_EQ(b.Rows(), 2);
  EXPECT_EQ(Join(QuoteCellStyles(b.quotes, Col(b, "PRICE"), 1, true, kEveryStyle)),
            "SellOrders,FixingPrice");
  EXPECT_EQ(Join(QuoteCellStyles(b.quotes, Col(b, "PRICE"), 0, true, kEveryStyle)), "BuyOrders");
}

// Covers two kinds of line: a horizontal one under the last buy row in classic mode, and a
// vertical one after the last buy column in alternative mode.
TEST(QuotesCells, SeparatorLines) {
  TQuotesBook b;
  b.Quote("B", "10.0", 1);
  b.Quote("S", "10.2", 2);
  b.Build(qmClassic);
  const TRect cell(10, 20, 60, 38);
  // With a cell of 10, 20, 60, 38 the line lies one pixel above the bottom edge, at 37, and runs
  // from 10 to 61, one past the right edge. The last flag moves it onto the edge itself, 38.
  TQuoteLine line = QuoteSeparatorLine(b.quotes, Col(b, "PRICE"), nullptr, 0, cell, false, false);
  EXPECT_TRUE(line.Visible);
  EXPECT_EQ(line.Y1, 37);
  EXPECT_EQ(line.X1, 10);
  EXPECT_EQ(line.X2, 61);
  line = QuoteSeparatorLine(b.quotes, Col(b, "PRICE"), nullptr, 0, cell, false, true);
  EXPECT_EQ(line.Y1, 38);
  EXPECT_FALSE(
      QuoteSeparatorLine(b.quotes, Col(b, "PRICE"), nullptr, 1, cell, false, false).Visible);

  // Crossed: no line.
  b.Quote("S", "10.0", 3);
  b.quotes.RebuildQuotes();
  // Confirms that the sell at 10.0 has met the buy at 10.0, so the missing line is due to the
  // crossing and nothing else.
  ASSERT_TRUE(b.quotes.RangesCrossed());
  EXPECT_FALSE(
      QuoteSeparatorLine(b.quotes, Col(b, "PRICE"), nullptr, 0, cell, false, false).Visible);

  // Alternative: between the last buy column and the next, in every row.
  b.Build(qmAlternative);
  // The column lists are read after the switch to alternative mode, so that they describe its
  // layout and not the classic one.
  const std::vector<TRvsColumn*>& buys = b.quotes.QuotesB();
  TRvsColumn* lastBuy = buys.back();
  TRvsColumn* firstSell = b.quotes.QuotesS().front();
  for (int row : {0, 1}) {
    line = QuoteSeparatorLine(b.quotes, lastBuy, firstSell, row, cell, false, false);
    EXPECT_TRUE(line.Visible);
    EXPECT_EQ(line.X1, 59);
    EXPECT_EQ(line.Y2, 39);
  }
  // The first flag does for the vertical line what the second does for the horizontal one: X goes
  // from 59 to the right edge, 60. A boundary inside the buy group, or a sell column with no
  // neighbour, gets no line.
  EXPECT_EQ(QuoteSeparatorLine(b.quotes, lastBuy, firstSell, 0, cell, true, false).X1, 60);
  EXPECT_FALSE(QuoteSeparatorLine(b.quotes, buys.front(), buys[1], 0, cell, false, false).Visible);
  EXPECT_FALSE(QuoteSeparatorLine(b.quotes, firstSell, nullptr, 0, cell, false, false).Visible);
}

// The arrow compares the best bid of the last two rebuilds: 1 for a rise, 0 for a fall, -1 for
// none. Since 0 is a real arrow, the result can't be tested as a truth value.
TEST(QuotesCells, TheArrowLastsUntilARebuildLeavesTheBestBidAlone) {
  TQuotesBook b;
  TRvsRecord* bid = b.Quote("B", "10.0", 1);
  b.Quote("B", "9.9", 1);
  b.Quote("S", "10.5", 1);
  b.Build(qmClassic);
  // Rows: 9.9, 10.0, 10.5.
  EXPECT_EQ(BestPriceArrow(b.quotes, Col(b, "PRICE"), 1), -1);
  bid->Edit();
  bid->SetDataN(QStringLiteral("PRICE"), Fx("10.1"));
  bid->Post();
  b.quotes.RebuildQuotes();
  // The best bid went from 10.0 to 10.1 and is still in row 1, above 9.9. Both the central price
  // cell and the buy price cell carry the arrow.
  EXPECT_EQ(BestPriceArrow(b.quotes, Col(b, "PRICE"), 1), 1);
  EXPECT_EQ(BestPriceArrow(b.quotes, Col(b, "PRICEB"), 1), 1);
  EXPECT_EQ(BestPriceArrow(b.quotes, Col(b, "PRICE"), 0), -1);     // not the best bid
  EXPECT_EQ(BestPriceArrow(b.quotes, Col(b, "QUANTITYB"), 1), -1); // not a price cell
  EXPECT_EQ(BestPriceArrow(b.quotes, Col(b, "PRICE"), 2), -1);     // the offer did not move
  // Nothing changed since the previous rebuild, so old and new best bids are both 10.1 and the
  // arrow goes.
  b.quotes.RebuildQuotes();
  EXPECT_EQ(BestPriceArrow(b.quotes, Col(b, "PRICE"), 1), -1);
  // With 10.1 deleted, 9.9 is the best bid and moves up to be checked in row 0, the first row of
  // the rebuilt table.
  bid->Delete();
  b.quotes.RebuildQuotes();
  EXPECT_EQ(BestPriceArrow(b.quotes, Col(b, "PRICE"), 0), 0); // fell to 9.9

  TRect cell(0, 0, 80, 18);
  TPoint at;
  // The rectangle is changed by the call: its left edge moves from 0 to 36, eight pixels right of
  // the arrow's X of 28. When there is no room, as in the 40 pixel cell, the call returns false
  // and leaves the rectangle alone.
  ASSERT_TRUE(PlaceBestPriceArrow(cell, 40, at));
  EXPECT_EQ(at.X, 28);
  EXPECT_EQ(at.Y, 5);
  EXPECT_EQ(cell.Left, 36);
  TRect narrow(0, 0, 40, 18);
  EXPECT_FALSE(PlaceBestPriceArrow(narrow, 40, at));
  EXPECT_EQ(narrow.Left, 0);
}

TEST(QuotesCells, ZeroQuantitiesShowAPlus) {
  TQuotesBook b;
  b.Quote("B", "10.0", 0);
  b.Build(qmSimple);
  struct TCase {
    const char* column;
    Variant value;
    const char* text;
    const char* shown;
  };
  // The value decides, not the text: a zero written "0.00" still becomes a plus, while a null
  // quantity stays empty. A zero SUMAMOUNT is blanked instead, and a price passes through
  // unchanged.
  const TCase cases[] = {
      {"QUANTITY", Variant(int64_t(0)), "0", "+"}, {"QUANTITY", Variant(), "", ""},
      {"QUANTITY", Variant(int64_t(5)), "5", "5"}, {"CUMULATIVESUM", Variant(int64_t(0)), "0", "+"},
      {"PRECISEQTY", Fx("0.00"), "0.00", "+"},     {"SUMAMOUNT", Fx("0"), "0", ""},
      {"PRICE", Fx("10.0"), "10.0", "10.0"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.column);
    EXPECT_EQ(QuoteCellText(b.quotes, Col(b, c.column), c.value, QString::fromLatin1(c.text))
                  .toStdString(),
              c.shown);
  }
}

TEST(QuotesCells, ColumnsRegroupBySide) {
  TQuotesBook b(false);
  b.Build(qmClassic);
  const QStringList dragged = {QStringLiteral("PRICEB"),    QStringLiteral("QUANTITYS"),
                               QStringLiteral("QUANTITYB"), QStringLiteral("PRICE"),
                               QStringLiteral("PRICES"),    QStringLiteral("quantityb")};
  // Sell columns move behind all the others, and each group keeps its dragged order, so PRICE
  // stays between the two buy quantities. The repeated name in lower case is neither merged nor
  // respelled.
  EXPECT_EQ(Join(RegroupQuoteFields(b.quotes, dragged)),
            "PRICEB,QUANTITYB,PRICE,quantityb,QUANTITYS,PRICES");
  b.Build(qmSimple);
  // Simple mode has no side groups to keep together, so the dragged order comes back as it was.
  EXPECT_EQ(RegroupQuoteFields(b.quotes, dragged), dragged);
}
