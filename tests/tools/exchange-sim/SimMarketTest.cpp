// Orders of the local exchange's market whose amounts go beyond what a 64-bit integer holds:
// refused with the exchange's error reply before anything changes, while large orders whose
// amounts fit still run.

#include "tools/exchange-sim/SimMarket.h"
#include "tests/support/ExchangeSim.h"
#include "tools/exchange-sim/SimInterface.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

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
