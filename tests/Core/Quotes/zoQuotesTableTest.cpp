// The quotes table over a hand-made order book in a real store: the columns of each mode, the
// three layouts with and without Reverse, totals, best prices, crossed books, filler rows, the
// auction row with its volumes, and the ordering of the items.

#include "Core/Quotes/zoQuotesTable.h"

#include "Base/zoAccessManager.h"
#include "tests/Core/Quotes/QuotesBook.h"
#include "tests/support/ErrorText.h"

#include <gtest/gtest.h>

#include <limits>
#include <map>
#include <random>

using namespace quotes_test;

namespace {

// Keeps the column order and returns std::string, so a failed comparison prints readable names.
std::vector<std::string> ColumnNames(TRvsTable* table) {
  std::vector<std::string> names;
  names.reserve(size_t(table->Columns()->Count()));
  for (int i = 0; i < table->Columns()->Count(); ++i)
    names.push_back(table->Columns()->Items(i)->Name().toStdString());
  return names;
}

} // namespace

TEST(QuotesTable, ColumnsOfEachMode) {
  TQuotesBook b(false);
  // A column hidden in the source is left out of both side groups: neither SECBOARDB nor SECBOARDS
  // is in the lists below.
  b.book->Columns()->FindColumn(QStringLiteral("SECBOARD"))->SetVisibility(viNothing);
  // The set of columns depends on the supported markets, which are global, so the test fixes them
  // before building.
  SetSupportedMarkets(MarketBit(mktCurrency));
  b.Build(qmClassic);
  EXPECT_EQ(ColumnNames(b.quotes.Quotes()),
            (std::vector<std::string>{"PRICE", "SECCODEB", "PRICEB", "QUANTITYB", "QUANTITYS",
                                      "PRICES", "SECCODES", "RecNoB", "RecNoS"}));
  EXPECT_EQ(b.quotes.QuotesPrice()->Name().toStdString(), "PRICE");
  EXPECT_EQ(b.quotes.QuotesPrice2()->Name().toStdString(), "PRICEB");
  // The indexes count within one side's group. Buys run SECCODEB, PRICEB, QUANTITYB, which puts
  // the quantity at 2; the sell group is mirrored, which puts it at 0.
  EXPECT_EQ(b.quotes.QuotesB()[2]->DisplayLabel().toStdString(), "(B) QUANTITY");
  EXPECT_EQ(b.quotes.QuotesS()[0]->DisplayLabel().toStdString(), "(S) QUANTITY");
  EXPECT_EQ(b.quotes.RecNoB()->Visibility(), viNothing);
  EXPECT_EQ(b.quotes.QuotesPrice()->Decimals(), 4);

  b.Build(qmAlternative);
  EXPECT_EQ(ColumnNames(b.quotes.Quotes()),
            (std::vector<std::string>{"SECCODEB", "PRICEB", "QUANTITYB", "QUANTITYS", "PRICES",
                                      "SECCODES", "RecNoB", "RecNoS"}));
  // Without a common price column the first price is the buy side's and the second the sell
  // side's, whereas classic has PRICE and PRICEB here.
  EXPECT_EQ(b.quotes.QuotesPrice()->Name().toStdString(), "PRICEB");
  EXPECT_EQ(b.quotes.QuotesPrice2()->Name().toStdString(), "PRICES");

  // Hidden fields are matched without regard to case: the lower-case name removes QUANTITY.
  b.quotes.SetHiddenFields({QStringLiteral("quantity")});
  b.Build(qmSimple);
  EXPECT_EQ(ColumnNames(b.quotes.Quotes()),
            (std::vector<std::string>{"BUYSELL", "SECCODE", "PRICE", "RecNo"}));

  // The futures and commodity markets show the security beside each level.
  b.quotes.SetHiddenFields({});
  SetSupportedMarkets(MarketBit(mktFO));
  b.Build(qmClassic);
  EXPECT_EQ(ColumnNames(b.quotes.Quotes()).back(), "SECCODE");
  // Puts the global market set back, so that the choice made for this test does not reach the
  // tests after it.
  SetSupportedMarkets(0);

  // Another price and side column by parameter; a missing one is the engine's error.
  TRvsParams params;
  params.Add(QStringLiteral("$PRICE"), Variant(QStringLiteral("NOSUCH")));
  EXPECT_THROW(b.Build(qmClassic, &params), Exception);
}

TEST(QuotesTable, ClassicTwoBuysTwoSellsWithAndWithoutReverse) {
  TQuotesBook b;
  // The quotes go in out of price order, which keeps record numbers and row numbers apart: 10.0 is
  // record 0, 10.3 is 1, 10.1 is 2 and 10.2 is 3.
  b.Quote("B", "10.0", 1);
  b.Quote("S", "10.3", 4);
  b.Quote("B", "10.1", 2);
  b.Quote("S", "10.2", 3);
  b.Build(qmClassic);
  ASSERT_EQ(b.Rows(), 4);
  const double up[] = {10.0, 10.1, 10.2, 10.3};
  for (int i = 0; i < 4; ++i)
    EXPECT_DOUBLE_EQ(b.Num(i, "PRICE"), up[i]) << i;
  EXPECT_EQ(b.quotes.BuySellSeparator(), 2);
  EXPECT_EQ(b.quotes.BestIndex(), 1);
  EXPECT_FALSE(b.quotes.RangesCrossed());
  EXPECT_DOUBLE_EQ(b.quotes.BestPriceB(), 10.1);
  EXPECT_DOUBLE_EQ(b.quotes.BestPriceS(), 10.2);
  // Record numbers point into the source: the best buy, 10.1, was the third quote inserted and is
  // record 2, though it stands in row 1.
  EXPECT_EQ(b.quotes.BestRecNoB(), 2);
  EXPECT_EQ(b.quotes.BestRecNoS(), 3);
  // Buy rows fill the buy columns only.
  EXPECT_EQ(b.Text(1, "QUANTITYB"), "2");
  EXPECT_TRUE(b.Null(1, "QUANTITYS"));
  EXPECT_EQ(b.Text(1, "RecNoB"), "2");
  EXPECT_TRUE(b.Null(1, "RecNoS"));
  EXPECT_TRUE(b.quotes.QuotesReady());

  // Reversing needs a rebuild but no new columns.
  b.quotes.SetReverse(true);
  b.quotes.RebuildQuotes();
  ASSERT_EQ(b.Rows(), 4);
  for (int i = 0; i < 4; ++i)
    EXPECT_DOUBLE_EQ(b.Num(i, "PRICE"), up[3 - i]) << i;
  // The index is still 1, but the rows now run 10.3, 10.2, 10.1, 10.0, so it points to the best
  // sell: the last row above the separator in either direction.
  EXPECT_EQ(b.quotes.BestIndex(), 1);
  EXPECT_EQ(b.quotes.BuySellSeparator(), 2);
}

TEST(QuotesTable, CellsAreExactCopiesOfTheSourceCells) {
  TQuotesBook b(false);
  // The quantity is 2305843009213693951, one below a power of two and beyond the 53 bits of a
  // double. Passing through a double would round it up, so the cell must be copied as an integer.
  b.Quote("B", "92.4275", std::numeric_limits<int64_t>::max() / 4);
  b.Build(qmClassic);
  ASSERT_EQ(b.Rows(), 1);
  const TFixed price(b.Row(0)->GetDataN(QStringLiteral("PRICEB")));
  EXPECT_EQ(price.Value, 924275);
  EXPECT_EQ(price.Scale, 4);
  EXPECT_EQ(b.Row(0)->GetDataN(QStringLiteral("QUANTITYB")).AsInt64(),
            std::numeric_limits<int64_t>::max() / 4);
}

TEST(QuotesTable, OnePriceOnBothSidesSharesOneCrossedRow) {
  struct TCase {
    const char* buy;
    const char* sell;
  };
  // Equal prices, then a sell above the buy by 1e-13, then a buy above the sell by as much. The
  // three cases have to give one level, whichever side is higher.
  const TCase cases[] = {{"10.0", "10.0"}, {"1.0", "1.0000000000001"}, {"1.0000000000001", "1.0"}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::string(c.buy) + " / " + c.sell);
    TQuotesBook b;
    b.Quote("B", c.buy, 5);
    b.Quote("S", c.sell, 7);
    b.Build(qmClassic);
    ASSERT_EQ(b.Rows(), 1);
    EXPECT_EQ(b.Text(0, "RecNoB"), "0");
    EXPECT_EQ(b.Text(0, "RecNoS"), "1");
    // The shared row holds both record numbers, and the separator of 1 places it on the upper
    // side.
    EXPECT_TRUE(b.quotes.RangesCrossed());
    EXPECT_EQ(b.quotes.BuySellSeparator(), 1);
  }
}

TEST(QuotesTable, AlternativeSetsTheKthBestOfEachSideSideBySide) {
  // Reverse must make no difference here: the best quotes stay in row 0 both ways.
  for (bool reverse : {false, true}) {
    SCOPED_TRACE(reverse);
    TQuotesBook b;
    b.Quote("B", "10.0", 1);
    b.Quote("B", "10.1", 2);
    b.Quote("B", "9.9", 3);
    b.Quote("S", "10.3", 4);
    b.Quote("S", "10.2", 5);
    b.quotes.SetReverse(reverse);
    b.Build(qmAlternative);
    // The longer side sets the number of rows: three buys against two sells give three, and the
    // sell half of the last one stays null.
    ASSERT_EQ(b.Rows(), 3);
    EXPECT_DOUBLE_EQ(b.Num(0, "PRICEB"), 10.1);
    EXPECT_DOUBLE_EQ(b.Num(0, "PRICES"), 10.2);
    EXPECT_DOUBLE_EQ(b.Num(1, "PRICEB"), 10.0);
    EXPECT_DOUBLE_EQ(b.Num(1, "PRICES"), 10.3);
    EXPECT_DOUBLE_EQ(b.Num(2, "PRICEB"), 9.9);
    EXPECT_TRUE(b.Null(2, "PRICES"));
    EXPECT_EQ(b.quotes.BestIndex(), 0);
  }
}

TEST(QuotesTable, SimpleModeOneRowPerQuote) {
  TQuotesBook b;
  b.Quote("S", "10.3", 4);
  b.Quote("B", "10.0", 1);
  b.Quote("B", "10.1", 2);
  b.Build(qmSimple);
  ASSERT_EQ(b.Rows(), 3);
  EXPECT_EQ(b.Text(0, "BUYSELL"), "B");
  EXPECT_DOUBLE_EQ(b.Num(0, "PRICE"), 10.0);
  // The sell was inserted first, so it is record 0, yet at 10.3 it sorts into the last row.
  EXPECT_EQ(b.Text(2, "RecNo"), "0");
  EXPECT_EQ(b.quotes.BuySellSeparator(), 2);
  EXPECT_EQ(b.quotes.BestIndex(), 1);
  b.quotes.SetReverse(true);
  b.quotes.RebuildQuotes();
  EXPECT_EQ(b.Text(0, "BUYSELL"), "S");
  // The separator counts the rows of whichever side is on top: two buys before the reversal, one
  // sell after it.
  EXPECT_EQ(b.quotes.BuySellSeparator(), 1);
  EXPECT_EQ(b.quotes.BestIndex(), 0);
}

TEST(QuotesTable, EmptyBookAndOneSideOnly) {
  TQuotesBook empty;
  for (TQuotesMode mode : {qmClassic, qmAlternative, qmSimple}) {
    empty.Build(mode);
    EXPECT_EQ(empty.Rows(), 0);
    // The best index is 0 even without rows, so it does not prove that a row exists. The missing
    // price flag and the record number of -1 do tell an empty side.
    EXPECT_EQ(empty.quotes.BestIndex(), 0);
    EXPECT_FALSE(empty.quotes.HasPriceB());
    EXPECT_EQ(empty.quotes.BestRecNoB(), -1);
  }
  TQuotesBook sells;
  sells.Quote("S", "10.2", 1);
  sells.Quote("S", "10.4", 1);
  sells.Build(qmClassic);
  ASSERT_EQ(sells.Rows(), 2);
  EXPECT_EQ(sells.quotes.BuySellSeparator(), 0);
  EXPECT_EQ(sells.quotes.BestIndex(), 0);
  EXPECT_FALSE(sells.quotes.RangesCrossed());
  // With no buys the best price reads 0, which means absent and not a price; HasPriceB tells the
  // two apart.
  EXPECT_DOUBLE_EQ(sells.quotes.BestPriceB(), 0);
  EXPECT_DOUBLE_EQ(sells.quotes.BestPriceS(), 10.2);
  // An inactive view gives no quotes.
  sells.view->SetActive(false);
  sells.quotes.RebuildQuotes();
  EXPECT_EQ(sells.Rows(), 0);
}

TEST(QuotesTable, KeepDepthFillsEachSideToTheDepth) {
  struct TCase {
    int depth;
    int buys, sells;
    int rowsB, rowsS;
  };
  // The depth is a minimum and cuts nothing: a side of 7 stays at 7 with depth 5. A depth of -1
  // gives 10 rows, so 3 buys are filled up to 10 while 12 sells stay 12.
  const TCase cases[] = {{-1, 3, 12, 10, 12}, {5, 2, 7, 5, 7}, {5, 0, 0, 5, 5}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.depth);
    TQuotesBook b;
    // Each quote gets a price of its own, buys from 90 and sells from 100, so each takes one row
    // and the sides do not cross.
    for (int i = 0; i < c.buys; ++i)
      b.Quote("B", QByteArray::number(90 + i).constData(), 1);
    for (int i = 0; i < c.sells; ++i)
      b.Quote("S", QByteArray::number(100 + i).constData(), 1);
    b.quotes.SetKeepDepth(true);
    b.quotes.SetDepth(c.depth);
    b.Build(qmClassic);
    ASSERT_EQ(b.Rows(), c.rowsB + c.rowsS);
    EXPECT_EQ(b.quotes.BuySellSeparator(), c.rowsB);
    // The totals per side include the filler rows.
    EXPECT_EQ(b.quotes.TotalCountB(), c.rowsB);
    EXPECT_EQ(b.quotes.TotalCountS(), c.rowsS);
    // Buy fillers lie at the outer edge, above the real bids. In the first case rows 0 to 6 are
    // blank, the bids fill rows 7 to 9, and the best index is 9.
    for (int i = 0; i < c.rowsB - c.buys; ++i)
      EXPECT_TRUE(b.Null(i, "PRICE")) << i;
    EXPECT_EQ(b.quotes.BestIndex(), c.buys > 0 ? c.rowsB - 1 : 0);
    // The alternative layout keeps no depth.
    b.Build(qmAlternative);
    EXPECT_EQ(b.Rows(), std::max(c.buys, c.sells));
  }
}

// Rows rise in price, so buys are in rows 0 and 1 and sells in rows 2 to 4. Totals run outwards
// from the best price: sells down the rows, buys up them.
TEST(QuotesTable, RunningTotalsSkipOrdersAwaitingActivation) {
  TQuotesBook b;
  b.Quote("S", "10.2", 3);
  AwaitingActivation(b.Quote("S", "10.3", 100));
  b.Quote("S", "10.4", 5);
  b.Quote("B", "10.0", 7);
  b.Quote("B", "9.9", 11);
  b.Build(qmClassic);
  ASSERT_EQ(b.Rows(), 5);
  // Lot size 1000: SUMAMOUNT and PRECISEQTY in units.
  EXPECT_EQ(b.Text(2, "CUMULATIVESUMS"), "3");
  // The waiting order at 10.3 repeats the total before it, 3, and its 100 lots are not in the 8 of
  // the next row.
  EXPECT_EQ(b.Text(3, "CUMULATIVESUMS"), "3");
  EXPECT_EQ(b.Text(4, "CUMULATIVESUMS"), "8");
  // Eight lots of 1000 make 8000. The waiting order still shows its own 100 lots as 100000 units,
  // since it is left out of the running totals alone.
  EXPECT_DOUBLE_EQ(b.Num(4, "SUMAMOUNTS"), 8000);
  EXPECT_DOUBLE_EQ(b.Num(3, "PRECISEQTYS"), 100000);
  EXPECT_EQ(b.Text(1, "CUMULATIVESUMB"), "7");
  EXPECT_EQ(b.Text(0, "CUMULATIVESUMB"), "18");
}

TEST(QuotesTable, BestBuySmallestPicksTheLowestBuy) {
  TQuotesBook b;
  b.Quote("B", "10.0", 1);
  b.Quote("B", "9.5", 1);
  b.Quote("S", "10.5", 1);
  TRvsParams params;
  // The parameter turns the choice round for buys: 9.5, record 1, beats 10.0. The best sell stays
  // the lowest one.
  params.Add(QStringLiteral("$BestB"), Variant(1));
  b.Build(qmClassic, &params);
  EXPECT_TRUE(b.quotes.BestBuySmallest());
  EXPECT_DOUBLE_EQ(b.quotes.BestPriceB(), 9.5);
  EXPECT_EQ(b.quotes.BestRecNoB(), 1);
  EXPECT_DOUBLE_EQ(b.quotes.BestPriceS(), 10.5);
}

TEST(QuotesTable, BestChangeFollowsTheBestPriceBetweenRebuilds) {
  TQuotesBook b;
  TRvsRecord* bid = b.Quote("B", "10.0", 1);
  b.Quote("S", "10.5", 1);
  b.Build(qmClassic);
  // The first build has no earlier price to compare with, so it reports no change.
  EXPECT_EQ(b.quotes.BestChangeB(), 0);
  bid->Edit();
  bid->SetDataN(QStringLiteral("PRICE"), Fx("10.1"));
  bid->Post();
  b.quotes.RebuildQuotes();
  // The bid rose from 10.0 to 10.1, which gives 1 for buys, while the untouched sell side gives 0.
  EXPECT_EQ(b.quotes.BestChangeB(), 1);
  EXPECT_EQ(b.quotes.BestChangeS(), 0);
  // The change is measured against the previous rebuild, so a second one on the same book clears
  // it.
  b.quotes.RebuildQuotes();
  EXPECT_EQ(b.quotes.BestChangeB(), 0);
  // A best price that disappears is reported as no change, not as a fall. The bid pointer must not
  // be used after this line.
  bid->Delete();
  b.quotes.RebuildQuotes();
  EXPECT_EQ(b.quotes.BestChangeB(), 0);
}

TEST(QuotesTable, AuctionRowBetweenTheBestPricesTakesTheMarketVolumes) {
  for (TQuotesMode mode : {qmClassic, qmAlternative, qmSimple}) {
    SCOPED_TRACE(int(mode));
    // The lot size is 10, which keeps the auction volumes easy to follow: 50 and 70 units become 5
    // and 7 lots.
    TQuotesBook b(true, 10);
    b.AddAuctions();
    b.auct->Insert({1, QStringLiteral("CETS"), QStringLiteral("USD000UTSTOM"), QStringLiteral("N"),
                    Variant(TDateTime(0.25)), Variant(TDateTime(0.75)), Fx("10.25"), Fx("50"),
                    Fx("70")});
    b.MakeProvider();
    b.Quote("B", "10.0", 1);
    b.Quote("B", "10.1", 2);
    b.Quote("S", "10.3", 4);
    b.Quote("S", "10.4", 8);
    b.Build(mode);
    // Simple mode needs an auction row per side; the other two layouts have both sides in one row.
    ASSERT_EQ(b.quotes.AuctCount(), mode == qmSimple ? 2 : 1);
    EXPECT_DOUBLE_EQ(b.quotes.AuctPrice(), 10.25);
    // 50 / 10 lots go to the best buy below the auction price, 70 / 10 to the best sell.
    EXPECT_EQ(b.quotes.AuctMktRunningQtyBuy(), 5);
    EXPECT_EQ(b.quotes.AuctMktRunningQtySell(), 7);
    const std::vector<TQuoteItem>& items = b.quotes.Items();
    ASSERT_EQ(items.size(), size_t(4 + b.quotes.AuctCount()));
    const int buyRow = b.quotes.BuyAuctionRow();
    const int sellRow = b.quotes.SellAuctionRow();
    ASSERT_GE(buyRow, 0);
    ASSERT_GE(sellRow, 0);
    EXPECT_TRUE(b.Highlighted(buyRow));
    EXPECT_TRUE(b.Highlighted(sellRow));
    if (mode == qmClassic) {
      ASSERT_EQ(b.Rows(), 5);
      // The auction price of 10.25 falls between 10.1 and 10.3, so its row follows the two buys.
      EXPECT_EQ(buyRow, 2);
      EXPECT_DOUBLE_EQ(b.Num(2, "PRICE"), 10.25);
      EXPECT_EQ(b.Text(2, "QUANTITYB"), "5");
      EXPECT_EQ(b.Text(2, "QUANTITYS"), "7");
      EXPECT_EQ(b.Text(2, "CUMULATIVESUMB"), "5");
      // The amount is back in units: 7 lots of 10.
      EXPECT_DOUBLE_EQ(b.Num(2, "SUMAMOUNTS"), 70);
      // The best buy's running total carries the market volume.
      EXPECT_EQ(b.Text(1, "CUMULATIVESUMB"), "7");
      EXPECT_EQ(b.Text(3, "CUMULATIVESUMS"), "11");
    } else if (mode == qmAlternative) {
      // The auction takes the place in front of the best quotes, and both sides share that row.
      EXPECT_EQ(buyRow, 0);
      EXPECT_EQ(sellRow, 0);
      EXPECT_DOUBLE_EQ(b.Num(0, "PRICEB"), 10.25);
      EXPECT_DOUBLE_EQ(b.Num(0, "PRICES"), 10.25);
    } else {
      EXPECT_EQ(buyRow, 2);
      EXPECT_EQ(sellRow, 3);
      EXPECT_EQ(b.Text(2, "BUYSELL"), "B");
      EXPECT_EQ(b.Text(3, "BUYSELL"), "S");
      EXPECT_EQ(b.Text(3, "QUANTITY"), "7");
      // The best index is the auction's buy row, the last one above the border between the sides,
      // and not the best regular bid in row 1.
      EXPECT_EQ(b.quotes.BestIndex(), 2);
    }
  }
}

TEST(QuotesTable, WithoutALotSizeTheAuctionRowShowsItsPriceAlone) {
  // Zero and a negative number both leave the auction volume without a count in lots, and zero
  // would also be a division by zero.
  for (int lotSize : {0, -5}) {
    SCOPED_TRACE(lotSize);
    TQuotesBook b(true, lotSize);
    b.AddAuctions();
    // The end time is empty, and the auction row is still expected.
    b.auct->Insert({1, QStringLiteral("CETS"), QStringLiteral("USD000UTSTOM"), QStringLiteral("N"),
                    Variant(TDateTime(0.25)), Variant(), Fx("10.25"), Fx("50"), Fx("70")});
    b.MakeProvider();
    b.Quote("B", "10.0", 1);
    b.Quote("S", "10.3", 4);
    ASSERT_NO_THROW(b.Build(qmClassic));
    ASSERT_EQ(b.Rows(), 3);
    EXPECT_DOUBLE_EQ(b.Num(1, "PRICE"), 10.25);
    EXPECT_TRUE(b.Null(1, "QUANTITYB"));
    EXPECT_TRUE(b.Null(1, "QUANTITYS"));
    // The single lot of the bid is the whole total, so no auction volume has leaked into it.
    EXPECT_EQ(b.Text(0, "CUMULATIVESUMB"), "1");
  }
}

TEST(QuotesTable, AnOverflowingTotalStillUnlocksAndMarksTheTableReady) {
  TQuotesBook b;
  // Totals start at the best sell, so the sum already stands at the largest 64-bit value when the
  // lot at 10.3 is added.
  b.Quote("S", "10.2", std::numeric_limits<int64_t>::max());
  b.Quote("S", "10.3", 1);
  b.quotes.SetMode(qmClassic);
  b.quotes.CreateQuotesTable();
  // Creating the columns is not enough: the quotes count as ready only after a rebuild has run.
  EXPECT_FALSE(b.quotes.QuotesReady());
  EXPECT_THROW(b.quotes.RebuildQuotes(), EIntOverflow);
  // The exception reaches the caller, but the table must not stay locked or unready because of it;
  // otherwise one bad total would block later refreshes.
  EXPECT_TRUE(b.quotes.QuotesReady());
  EXPECT_EQ(b.quotes.Quotes()->Status(), mtsRegular);
  // The lots times the lot size overflow the decimal in PRECISEQTY.
  TQuotesBook wide;
  // The lots alone fit into 64 bits, about 9.2e17, but multiplied by a lot size of 1000 they do
  // not. The security is set here because it supplies that factor.
  wide.Quote("B", "10.0", std::numeric_limits<int64_t>::max() / 10);
  wide.quotes.SetMode(qmClassic);
  wide.quotes.CreateQuotesTable();
  wide.quotes.SetSecurity(wide.security);
  EXPECT_THROW(wide.quotes.RebuildQuotes(), Exception);
  EXPECT_TRUE(wide.quotes.QuotesReady());
  EXPECT_EQ(wide.quotes.Quotes()->Status(), mtsRegular);
}

TEST(QuotesTable, QuotesChangedGetsTheSortedItems) {
  TQuotesBook b;
  b.Quote("S", "10.3", 1);
  b.Quote("B", "10.0", 2);
  std::vector<char> sides;
  // The callback is set before the build that should trigger it, and it clears the list first, so
  // the last call alone is compared.
  b.quotes.OnQuotesChanged = [&](const std::vector<TQuoteItem>& items) {
    sides.clear();
    for (const TQuoteItem& item : items)
      sides.push_back(item.Side);
  };
  b.Build(qmSimple);
  EXPECT_EQ(sides, (std::vector<char>{'B', 'S'}));
}

// ----- The ordering ----------------------------------------------------------------------

namespace {

// Fills the price both as an exact decimal and as a double, because the tests use the first for
// ordering and the second for telling whether two prices are one level.
TQuoteItem Regular(char side, const TFixed& price, int recNo, double activation = 0) {
  TQuoteItem item;
  item.Side = side;
  item.ExactPrice = price;
  item.Price = double(price);
  item.RecNo = recNo;
  item.Activation = activation;
  return item;
}

} // namespace

// Prices a hair apart are one level but still compare in order, so the ordering stays
// transitive: a tolerant comparison would call a ~ b and b ~ c but a < c.
TEST(QuoteItemOrder, NearPricesCompareExactlyAndStayTransitive) {
  // With 13 decimals the prices are 1, 1 plus 6e-13 and 1 plus 1.2e-12: neighbours are close, the
  // outer two twice as far apart.
  const TQuoteItem a = Regular('B', TFixed(10000000000000, 13), 0);
  const TQuoteItem b = Regular('B', TFixed(10000000000006, 13), 1);
  const TQuoteItem c = Regular('B', TFixed(10000000000012, 13), 2);
  EXPECT_LT(CompareQuoteItems(a, b, false, 0), 0);
  EXPECT_LT(CompareQuoteItems(b, c, false, 0), 0);
  EXPECT_LT(CompareQuoteItems(a, c, false, 0), 0);
  EXPECT_TRUE(SameQuotePrice(a.Price, b.Price));
  // The descending flag reverses the result for two different prices.
  EXPECT_GT(CompareQuoteItems(a, b, true, 0), 0);
}

// Sorting with a comparison that breaks these rules is undefined behaviour in the standard
// library, so they are checked on dense random data. The fixed seed makes a failure repeatable
// with the same build.
TEST(QuoteItemOrder, RandomItemsKeepTheAxiomsAndTheLayoutMatchesAGrouping) {
  std::mt19937 random(7);
  auto pick = [&](int n) { return int(random() % unsigned(n)); };
  for (int round = 0; round < 40; ++round) {
    SCOPED_TRACE(round);
    // Levels 10.00 .. 10.09, some quotes a hair (1e-13) off their level.
    std::vector<TQuoteItem> items;
    const int count = 50 + pick(150);
    for (int i = 0; i < count; ++i) {
      const int level = pick(10);
      // Level 5 gives 1005 times 1e11, which with 13 decimals is 10.05; the random last digit adds
      // nothing or 1e-13.
      const TFixed price = TFixed(int64_t(1000 + level) * 100000000000LL + pick(2), 13);
      // About a quarter of the items get an activation time, from three values, so that equal
      // times occur too.
      items.push_back(Regular(pick(2) ? 'B' : 'S', price, i, pick(4) == 0 ? 46388.0 + pick(3) : 0));
      items.back().Keys[0] = pick(5);
    }
    for (int i = 0; i < 3; ++i) {
      // A filler has no real price: the extreme value puts it beyond the quotes of its side, low
      // for buys and high for sells.
      TQuoteItem filler;
      filler.Side = pick(2) ? 'B' : 'S';
      filler.Price = filler.Side == 'B' ? -std::numeric_limits<double>::max()
                                        : std::numeric_limits<double>::max();
      items.push_back(filler);
    }
    TQuoteItem auction;
    auction.Side = '*';
    // The same 10.05 as level 5 but with 12 decimals instead of 13, so the auction item meets
    // quotes at its own price and of another scale.
    auction.ExactPrice = TFixed(10050000000000LL, 12);
    auction.Price = 10.05;
    items.push_back(auction);
    const bool descending = pick(2);
    auto cmp = [&](const TQuoteItem& x, const TQuoteItem& y) {
      return CompareQuoteItems(x, y, descending, 1);
    };
    for (size_t i = 0; i < items.size(); ++i) {
      ASSERT_EQ(cmp(items[i], items[i]), 0);
      for (size_t j = 0; j < items.size(); ++j) {
        const int ij = cmp(items[i], items[j]);
        // Swapping the arguments must flip the sign exactly, so the results have to be symmetric
        // in size as well.
        ASSERT_EQ(ij, -cmp(items[j], items[i])) << i << " " << j;
        // Taking each seventh item as the third one keeps the cubic loop short while the pairs are
        // still covered in full.
        for (size_t k = 0; k < items.size(); k += 7) {
          const int jk = cmp(items[j], items[k]);
          if (ij < 0 && jk < 0) {
            ASSERT_LT(cmp(items[i], items[k]), 0);
          }
          // Items that compare equal must form groups; without this a sort could separate or mix
          // them depending on input order.
          if (ij == 0 && jk == 0) {
            ASSERT_EQ(cmp(items[i], items[k]), 0);
          }
        }
      }
    }
  }
}

TEST(QuotesTable, ClassicRowsMatchABruteForceGroupingOfRandomBooks) {
  std::mt19937 random(11);
  auto pick = [&](int n) { return int(random() % unsigned(n)); };
  for (int round = 0; round < 30; ++round) {
    SCOPED_TRACE(round);
    TQuotesBook b(false);
    // The independent model of the layout: it counts quotes by level number, so a price a hair off
    // still belongs to its level.
    std::map<int, std::pair<int, int>> levels; // level -> buys, sells
    // The count can be 0, which puts the empty book among the cases.
    const int count = pick(60);
    for (int i = 0; i < count; ++i) {
      // The level becomes two digits, 10 to 21, so prices run from 10.10 to 10.21 and the optional
      // tail always begins at the third decimal.
      const int level = pick(12);
      const bool buy = pick(2);
      // A quote may sit a hair (1e-13) above its level.
      const std::string price =
          "10." + std::to_string(10 + level) + (pick(3) == 0 ? "00000000001" : "");
      b.Quote(buy ? "B" : "S", price.c_str(), 1 + pick(9));
      (buy ? levels[level].first : levels[level].second)++;
    }
    b.quotes.SetReverse(pick(2));
    b.Build(qmClassic);
    int expectedRows = 0;
    // Buys and sells of one level pair up in shared rows: three buys and one sell need three rows.
    for (const auto& [level, sides] : levels)
      expectedRows += std::max(sides.first, sides.second);
    ASSERT_EQ(b.Rows(), expectedRows);
    // Every quote shows once, in a row of its level.
    std::vector<int> seen(size_t(count), 0);
    for (int r = 0; r < b.Rows(); ++r) {
      for (const char* column : {"RecNoB", "RecNoS"}) {
        if (b.Null(r, column))
          continue;
        const int recNo = std::stoi(b.Text(r, column));
        ++seen[size_t(recNo)];
        const double price =
            double(TFixed(b.view->Records()->GetItem(recNo)->GetDataN(QStringLiteral("PRICE"))));
        // The price of a shared row can come from either of its quotes, and these may differ by
        // 1e-13, so the check allows a small distance.
        EXPECT_NEAR(price, b.Num(r, "PRICE"), 1e-12);
      }
    }
    for (int i = 0; i < count; ++i)
      EXPECT_EQ(seen[size_t(i)], 1) << i;
  }
}

// At one price an order awaiting activation stands behind the active ones, the other way round
// for buys; the sort keys of the window reach the items.
TEST(QuotesTable, ActivationOrdersQuotesOfOnePriceAndKeysReachTheItems) {
  TQuotesBook b;
  AwaitingActivation(b.Quote("S", "10.2", 1)); // 0
  b.Quote("S", "10.2", 2);                     // 1
  b.Quote("B", "10.0", 3);                     // 2
  AwaitingActivation(b.Quote("B", "10.0", 4)); // 3
  // One encoder fills the first key of an item, here ten times the quantity: record 3 with 4 lots
  // gets 40.
  b.quotes.SetSortEncoders(
      {[](TRvsRecord* row) { return row->GetDataN(QStringLiteral("QUANTITY")).AsInt64() * 10; }});
  // Neither list is cleared between calls, so the comparison also requires that the build reports
  // the items once.
  std::vector<int> order;
  std::vector<int64_t> keys;
  b.quotes.OnQuotesChanged = [&](const std::vector<TQuoteItem>& items) {
    for (const TQuoteItem& item : items) {
      order.push_back(item.RecNo);
      keys.push_back(item.Keys[0]);
    }
  };
  b.Build(qmSimple);
  // Active orders stand next to the border on both sides: the waiting buy 3 comes before buy 2,
  // and the waiting sell 0 after sell 1.
  EXPECT_EQ(order, (std::vector<int>{3, 2, 1, 0}));
  EXPECT_EQ(keys, (std::vector<int64_t>{40, 30, 20, 10}));
  // Five encoders are too many. The wording of the message is compared exactly, so changing it
  // breaks this check.
  EXPECT_EQ(tt_test::ErrorText([&] { b.quotes.SetSortEncoders(std::vector<TQuoteSortKey>(5)); }),
            "Wrong $SordAdds value!");
}

// The security row going (a reload of the securities) while the book stays: the next
// rebuild reads nothing of the freed row.
TEST(QuotesTable, ASecurityRowThatGoesIsForgotten) {
  TQuotesBook b;
  b.Quote("B", "92.40", 1);
  b.Quote("S", "92.60", 1);
  b.quotes.SetKeepDepth(true);
  b.quotes.SetDepth(3);
  b.Build(qmClassic);
  ASSERT_EQ(b.quotes.Security(), b.security);
  // Deleting frees the row, so b.security dangles from here on and must not be read; the quotes
  // have to drop their own pointer.
  b.secs->Delete({QStringLiteral("CETS"), QStringLiteral("USD000UTSTOM")});
  b.quotes.RebuildQuotes();
  EXPECT_EQ(b.quotes.Security(), nullptr);
  // The book itself is unchanged: one quote and two fillers on each side at depth 3.
  EXPECT_EQ(b.Rows(), 6);
}

// A price column whose type shows two decimals (a currency column) over a security that
// trades in four: every copy of the price shows the security's "DECIMALS"; without them the
// column's own.
TEST(QuotesTable, PricesTakeTheDecimalsOfTheSecurity) {
  RegisterFixedVariantType();
  struct Case {
    // A Variant, because an empty cell and 0 mean different things: 0 asks for whole numbers,
    // empty falls back to the column.
    Variant decimals;
    int expected;
    const char* lower;
    const char* upper;
  };
  // The same two bids each time. With four decimals they differ, with two both read 92.53, and
  // with none both read 93.
  const Case cases[] = {
      {Variant(4), 4, "92.5275", "92.5300"},
      {Variant(0), 0, "93", "93"},
      {Variant(), 2, "92.53", "92.53"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    TRvsStore store(QStringLiteral("KQ"));
    TRvsTable* book = store.Tables()->Add(QStringLiteral("EXT_ORDERBOOK"));
    Chars(book, "SECBOARD", 4);
    Chars(book, "SECCODE", 12);
    Chars(book, "BUYSELL", 1);
    book->Columns()->Add(QStringLiteral("PRICE"), dtCurrency);
    book->Columns()->Add(QStringLiteral("QUANTITY"), dtInt64);
    TRvsTable* secs = store.Tables()->Add(QStringLiteral("SECURITIES"));
    Chars(secs, "SECBOARD", 4);
    Chars(secs, "SECCODE", 12);
    secs->Columns()->Add(QStringLiteral("LOTSIZE"), dtInteger);
    secs->Columns()->Add(QStringLiteral("DECIMALS"), dtInteger);
    TRvsRecord* security =
        secs->Insert({QStringLiteral("CETS"), QStringLiteral("USD000UTSTOM"), 1000, c.decimals});
    for (const char* price : {"92.5275", "92.5300"})
      book->Insert({QStringLiteral("CETS"), QStringLiteral("USD000UTSTOM"), QStringLiteral("B"),
                    Fx(price), Variant(int64_t(1))});
    book->Insert({QStringLiteral("CETS"), QStringLiteral("USD000UTSTOM"), QStringLiteral("S"),
                  Fx("92.5325"), Variant(int64_t(1))});
    std::unique_ptr<TRvsView> view(book->Select(QString()));
    for (const TQuotesMode mode : {qmClassic, qmAlternative}) {
      TQuotesTable quotes;
      quotes.SetSource(view.get());
      quotes.SetSecurities(secs);
      quotes.SetMode(mode);
      quotes.CreateQuotesTable();
      quotes.SetSecurity(security);
      quotes.RebuildQuotes();
      EXPECT_EQ(quotes.PriceDecimals(), c.expected);
      // Reads the text through the column's formatting, since that is where the number of decimals
      // shows; the bare cell value would not reveal it.
      const auto text = [&quotes](int row, const char* name) {
        TRvsRecord* record = quotes.Quotes()->Records()->Records(row);
        TRvsColumn* column = quotes.Quotes()->Columns()->FindColumn(QString::fromLatin1(name));
        return column->FormatValue(record->GetDataC(column), record).toStdString();
      };
      if (mode == qmClassic) {
        // The two bids and the ask at 92.5325 have different prices and take a row each, even
        // where their texts are equal.
        ASSERT_EQ(quotes.Quotes()->Records()->Count(), 3);
        EXPECT_EQ(text(0, "PRICE"), c.lower);
        EXPECT_EQ(text(1, "PRICE"), c.upper);
        EXPECT_EQ(text(0, "PRICEB"), c.lower);
        EXPECT_EQ(text(1, "PRICEB"), c.upper);
      } else {
        // The best bid (92.53) beside the offer.
        ASSERT_EQ(quotes.Quotes()->Records()->Count(), 2);
        EXPECT_EQ(text(0, "PRICEB"), c.upper);
        EXPECT_EQ(text(1, "PRICEB"), c.lower);
      }
    }
  }
}
