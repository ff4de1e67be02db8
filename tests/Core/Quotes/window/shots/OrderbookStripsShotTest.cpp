// The order-book window with both information strips: the price strip above the grid and the
// depth strip below it, in the classic, alternative and simple layouts. The currency market's
// securities carry no depth totals, so the local exchange starts with a copy of its structure
// whose securities have them, and a copy of its market giving USD000UTSTOM the totals of its
// book after the trade the test makes (bids 15 and 25 lots, offers 6 and 20 lots).
#include "tests/Core/Quotes/window/OrderbookWindowFixture.h"

#include "Core/Quotes/zoSecInfoFrame.h"
#include "tests/support/Screenshot.h"
#include "tests/support/TempFolder.h"

#include <QFontMetrics>

#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>

using namespace quotes_test;

namespace {

constexpr const char* kDepthColumns = R"(  out BIDDEPTHT int 12 "Bid depth, lots"
  out OFFERDEPTHT int 12 "Offer depth, lots"
  out NUMBIDS int 10 "Bids"
  out NUMOFFERS int 10 "Offers"
)";

std::string ReadData(const char* name) {
  std::ifstream in(tt_test::ExchangeSim::DataDir() + "/" + name);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The text with `added` put after the line of `text` starting with `after` (the first at or
// past `from`); the text unchanged when there is no such line.
std::string InsertAfterLine(std::string text, const std::string& from, const std::string& after,
                            const std::string& added) {
  const size_t start = text.find(from);
  const size_t line = start == std::string::npos ? start : text.find(after, start);
  if (line == std::string::npos)
    return text;
  const size_t end = text.find('\n', line);
  text.insert(end == std::string::npos ? text.size() : end + 1, added);
  return text;
}

tt_test::ExchangeSimOptions DepthOptions() {
  static const tt_test::TempFolder kFolder("quotesdepth");
  const std::string iface = kFolder.File("trade.iface");
  std::ofstream(iface) << InsertAfterLine(ReadData("trade.iface"), "table SECURITIES",
                                          "  out TIME ", kDepthColumns);
  // The market file names its interface nowhere: the rows only gain the four values.
  std::string market = ReadData("fx.market");
  const std::string row = "row SECURITIES SECBOARD=CETS SECCODE=USD000UTSTOM ";
  const size_t at = market.find(row);
  if (at != std::string::npos)
    market.insert(market.find('\n', at), " BIDDEPTHT=40 OFFERDEPTHT=26 NUMBIDS=2 NUMOFFERS=2");
  const std::string marketPath = kFolder.File("fx.market");
  std::ofstream(marketPath) << market;
  tt_test::ExchangeSimOptions options = tt_test::FxMarketOptions();
  options.extraConfig.push_back("interface " + iface);
  options.extraConfig.push_back("market " + marketPath);
  return options;
}

class OrderbookStrips : public OrderbookWindow {
 protected:
  OrderbookStrips() : OrderbookWindow(DepthOptions()) {}
};

TEST_F(OrderbookStrips, TheBookWithBothStripsInEveryLayout) {
  ASSERT_TRUE(OpenBook()) << (fFailures.empty() ? "" : fFailures.front().toStdString());
  TfrBrowseOrderbook* window = OpenOrderbook();
  ASSERT_NE(window, nullptr);
  fScreen.resize(900, 320);
  window->Frame()->SetBounds(TRect{0, 0, 880, 300});
  window->show();
  window->frmPriceInfo->show();
  window->frmDepthInfo->show();
  // A trade of 4 lots at the best offer gives the price strip its last price.
  PlaceBid(92.60, 4);
  TfrSecInfo* price = window->frmPriceInfo;
  TfrSecInfo* depth = window->frmDepthInfo;
  const QFontMetrics metrics(price->PaintBox()->font());
  ASSERT_TRUE(PumpUntil(
      [&] { return price->Compose(metrics, price->PaintBox()->width()).Text.contains(u'9'); }));
  // The depth strip's first item: the offers' and the bids' lots.
  const QString depthText = depth->Compose(metrics, depth->PaintBox()->width()).Text;
  EXPECT_TRUE(depthText.contains(QStringLiteral("40")) && depthText.contains(QStringLiteral("26")))
      << depthText.toStdString();
  EXPECT_FALSE(tt_test::Screenshot(fScreen, QStringLiteral("orderbook-strips-classic")).isNull());
  window->SetDisplayMode(qmAlternative);
  EXPECT_FALSE(
      tt_test::Screenshot(fScreen, QStringLiteral("orderbook-strips-alternative")).isNull());
  window->SetDisplayMode(qmSimple);
  EXPECT_FALSE(tt_test::Screenshot(fScreen, QStringLiteral("orderbook-strips-simple")).isNull());
}

} // namespace
