// The quotes window over the book of USD000UTSTOM on CETS in the classic layout, after an own
// bid moved the best bid up: the buy and sell areas in their colours, the rising arrow beside
// the best bid and the line under the buy levels.
#include "tests/Core/Quotes/window/QuotesWindowFixture.h"

#include "tests/Core/Quotes/window/QuoteColours.h"
#include "tests/support/Screenshot.h"

#include <gtest/gtest.h>

using namespace quotes_test;

namespace {

TEST_F(QuotesWindow, ClassicBookOnTheLocalExchange) {
  ASSERT_TRUE(OpenBook()) << (fFailures.empty() ? "" : fFailures.front().toStdString());
  TfrBrowseQuotes* window = Open();
  ASSERT_NE(window, nullptr);
  // The buy and sell areas in the colours the edition gives its books.
  GiveBookColours(*window);
  const TQuotesTable& quotes = window->QuotesTable();
  PlaceBid(92.45, 2);
  ASSERT_TRUE(PumpUntil([&] { return quotes.BestPriceB() == 92.45 && quotes.BestChangeB() > 0; }));
  fScreen.resize(900, 300);
  // The window's frame holds the caption and the window: the frame is what the user sizes.
  window->Frame()->SetBounds(TRect{0, 0, 880, 280});
  window->show();
  const QImage shot = tt_test::Screenshot(fScreen, QStringLiteral("quotes-classic"));
  EXPECT_FALSE(shot.isNull());
}

} // namespace
