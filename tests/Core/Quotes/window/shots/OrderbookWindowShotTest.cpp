// The order-book window over the book of USD000UTSTOM on CETS in the classic layout, with an
// own bid inside the spread, the best offer's quantity focused; then in the alternative and
// the simple layouts.
#include "tests/Core/Quotes/window/OrderbookWindowFixture.h"

#include "Core/Quotes/zoSecInfoFrame.h"
#include "tests/Core/Quotes/window/QuoteColours.h"
#include "tests/support/Screenshot.h"

#include <QFontMetrics>

#include <gtest/gtest.h>

using namespace quotes_test;

namespace {

TEST_F(OrderbookWindow, ClassicOrderbookOnTheLocalExchange) {
  ASSERT_TRUE(OpenBook()) << (fFailures.empty() ? "" : fFailures.front().toStdString());
  TfrBrowseOrderbook* window = OpenOrderbook();
  ASSERT_NE(window, nullptr);
  // The buy and sell areas in the colours the edition gives its books.
  GiveBookColours(*window);
  const TQuotesTable& quotes = window->QuotesTable();
  PlaceBid(92.5, 3);
  ASSERT_TRUE(PumpUntil([&] { return quotes.HasPriceB() && quotes.BestPriceB() == 92.5; }));
  fScreen.resize(900, 300);
  // The window's frame holds the caption and the window: the frame is what the user sizes.
  window->Frame()->SetBounds(TRect{0, 0, 880, 280});
  window->show();
  const TPoint offer = CellOfLevel(window, "QUANTITYS", 92.60);
  ASSERT_GE(offer.X, 0);
  window->Grid->DataGrid().MoveFocusTo(offer, true, 0);
  const QImage shot = tt_test::Screenshot(fScreen, QStringLiteral("orderbook-classic"));
  EXPECT_FALSE(shot.isNull());
  // The same book side by side, and one quote a row.
  window->SetDisplayMode(qmAlternative);
  EXPECT_FALSE(tt_test::Screenshot(fScreen, QStringLiteral("orderbook-alternative")).isNull());
  window->SetDisplayMode(qmSimple);
  EXPECT_FALSE(tt_test::Screenshot(fScreen, QStringLiteral("orderbook-simple")).isNull());
}

// The classic book with its price strip above the grid showing the last price after a trade
// (the market's securities have no depth totals, so the depth strip below stays hidden).
TEST_F(OrderbookWindow, OrderbookWithItsPriceStrip) {
  ASSERT_TRUE(OpenBook()) << (fFailures.empty() ? "" : fFailures.front().toStdString());
  TfrBrowseOrderbook* window = OpenOrderbook();
  ASSERT_NE(window, nullptr);
  fScreen.resize(900, 300);
  window->Frame()->SetBounds(TRect{0, 0, 880, 280});
  window->show();
  window->frmPriceInfo->show();
  // A bid of 4 lots at the best offer: a trade, whose price the strip shows.
  PlaceBid(92.60, 4);
  TfrSecInfo* strip = window->frmPriceInfo;
  const QFontMetrics metrics(strip->PaintBox()->font());
  ASSERT_TRUE(PumpUntil(
      [&] { return strip->Compose(metrics, strip->PaintBox()->width()).Text.contains(u'9'); }));
  const QImage shot = tt_test::Screenshot(fScreen, QStringLiteral("orderbook-price-strip"));
  EXPECT_FALSE(shot.isNull());
}

} // namespace
