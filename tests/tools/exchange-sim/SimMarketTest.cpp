// Orders of the local exchange's market whose amounts go beyond what a 64-bit integer holds:
// refused with the exchange's error reply before anything changes, while large orders whose
// amounts fit still run. And a table's rows sent page by page in the order of their changes.

#include "tools/exchange-sim/SimMarket.h"
#include "tests/support/ExchangeSim.h"
#include "tools/exchange-sim/SimInterface.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

using tt_test::ExchangeSim;

namespace {

class MarketOrders : public ::testing::Test {
 protected:
  MarketOrders() : fMarket(exsim::LoadInterface(ExchangeSim::DataDir() + "/currency.iface")) {
    fMarket.LoadFile(ExchangeSim::DataDir() + "/currency.market");
    fTrader.id = "MU0001";
    fTrader.firm = "MB0001";
  }

  // An ORDER of the demo interface; the text of the reply, "refused: ..." for type 254.
  std::string Order(const std::string& side, const std::string& price, const std::string& lots,
                    const std::string& kind = "L") {
    const exsim::Message& m = *fMarket.Iface().FindTransaction("ORDER");
    const std::map<std::string, std::string> values = {
        {"SECBOARD", "CETS"}, {"SECCODE", "USD000UTSTOM"}, {"BUYSELL", side}, {"MKTLIMIT", kind},
        {"PRICE", price},     {"QUANTITY", lots}};
    std::string params;
    for (const exsim::Field& f : m.input) {
      const auto it = values.find(f.name);
      params += exsim::FormatFieldText(f, it == values.end() ? f.defaultValue : it->second);
    }
    exsim::TransactionContext context{&fTrader, &fLanguage};
    const exsim::TransactionReply reply = fMarket.Execute("ORDER", params, context);
    return (reply.type == 0 ? "" : "refused: ") + reply.text.substr(0, reply.text.find('\0'));
  }

  exsim::Market fMarket;
  exsim::User fTrader;
  std::string fLanguage = "E";
};

const char* const kTooLarge = "refused: ERROR: The order's value is too large (306)";

} // namespace

// The demo book: asks 92.60 x 10 and 92.65 x 20, bids 92.40 x 15 and 92.35 x 25, lots of
// 1000; the six resting orders have the numbers 1 to 6.
TEST_F(MarketOrders, AmountsBeyondSixtyFourBitsAreRefused) {
  // Its own value, 99999.9999 x 9999999999 x 1000, is far beyond.
  EXPECT_EQ(Order("B", "99999.9999", "9999999999"), kTooLarge);
  // A market order of as many lots fills what the book holds and withdraws the rest.
  EXPECT_EQ(Order("B", "0", "9999999999", "M"), "Order 7 is registered (110)");
  // Two bids that each fit; a sell that reaches both would trade for more than fits.
  EXPECT_EQ(Order("B", "99999.9999", "9000000"), "Order 8 is registered (110)");
  EXPECT_EQ(Order("B", "99999.9999", "9000000"), "Order 9 is registered (110)");
  EXPECT_EQ(Order("S", "0.0001", "18000000"), kTooLarge);
  // Nothing of the refused orders was kept: the numbers go on, and the first bid still
  // takes a sell of its size.
  EXPECT_EQ(Order("S", "0.0001", "9000000"), "Order 10 is registered (110)");
}

namespace {

// The keys of the whole rows of a page (each a zero field count, the row's length, its
// cells; the key first).
std::vector<int> PageKeys(const std::string& page) {
  std::vector<int> keys;
  size_t at = 0;
  while (at + 5 <= page.size()) {
    EXPECT_EQ(page[at], '\0') << "a whole row";
    uint32_t length = 0;
    for (int i = 0; i < 4; ++i)
      length |= uint32_t(uint8_t(page[at + 1 + size_t(i)])) << (8 * i);
    keys.push_back(std::stoi(page.substr(at + 5, 6)));
    at += 5 + length;
  }
  EXPECT_EQ(at, page.size());
  return keys;
}

} // namespace

// A table's rows go out in pages in the order of their last changes, each once per change:
// a row changed during the paging goes out again after the rows changed before it, and a
// row not yet sent that changes goes out once, in its new place.
TEST(MarketPages, RowsGoOutInTheOrderOfTheirChanges) {
  exsim::Market market(exsim::ParseInterface("interface PAGES\n"
                                             "table ITEMS attributes=1\n"
                                             "  out ID int 6 key\n"
                                             "  out NAME char 8\n"));
  std::string rows;
  for (int i = 1; i <= 10; ++i)
    rows += "row ITEMS ID=" + std::to_string(i) + " NAME=a\n";
  market.LoadText(rows);
  const int index = market.Iface().TableIndex("ITEMS");
  exsim::TableCursor cursor;
  // A row takes 19 bytes: four fill a page of 60.
  std::vector<std::vector<int>> pages;
  std::string page;
  EXPECT_EQ(market.CollectRows(index, {}, cursor, 60, page), 4);
  EXPECT_TRUE(cursor.loading);
  pages.push_back(PageKeys(page));
  market.LoadText("row ITEMS ID=9 NAME=b\nrow ITEMS ID=2 NAME=b\n");
  while (cursor.loading) {
    page.clear();
    ASSERT_GT(market.CollectRows(index, {}, cursor, 60, page), 0);
    pages.push_back(PageKeys(page));
  }
  const std::vector<std::vector<int>> expected = {{1, 2, 3, 4}, {5, 6, 7, 8}, {10, 9, 2}};
  EXPECT_EQ(pages, expected);
  // Nothing changed since: nothing goes out.
  page.clear();
  EXPECT_EQ(market.CollectRows(index, {}, cursor, 60, page), 0);
  EXPECT_TRUE(page.empty());
}
