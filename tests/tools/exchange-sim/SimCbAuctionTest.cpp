// The central bank's auctions on the currency market (fx.market with acbt.market and
// cbauction.market): the bank's firm sees the deals addressed to its pseudo firm "*ЦБ",
// accepts part of a deal's balance on an auction board while the rest stays active, names
// the pseudo firm by its Windows-1251 bytes, and cannot take more than the balance left.

#include "tests/support/ExchangeSim.h"
#include "tools/exchange-sim/SimInterface.h"
#include "tools/exchange-sim/SimMarket.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

using tt_test::ExchangeSim;

namespace {

using Values = std::map<std::string, std::string>;

const exsim::Interface& Trade() {
  static const exsim::Interface kIface =
      exsim::LoadInterface(ExchangeSim::DataDir() + "/trade.iface");
  return kIface;
}

const exsim::Interface& Clearing() {
  static const exsim::Interface kIface =
      exsim::LoadInterface(ExchangeSim::DataDir() + "/clearing.iface");
  return kIface;
}

std::string Params(const exsim::Message& m, const Values& values) {
  std::string out;
  for (const exsim::Field& f : m.input) {
    const auto it = values.find(f.name);
    out += exsim::FormatFieldText(f, it == values.end() ? f.defaultValue : it->second);
  }
  return out;
}

// "*ЦБ" as the exchange's Windows-1251 bytes, and as UTF-8 bytes for contrast.
const std::string kPseudo1251 = "\x2A\xD6\xC1";
const std::string kPseudoUtf8 = "*\xD0\xA6\xD0\x91";

struct CbAuctionMarket : ::testing::Test {
  CbAuctionMarket() : market(Trade()) {
    market.AddEngine(Clearing());
    market.LoadFile(ExchangeSim::DataDir() + "/fx.market");
    market.LoadFile(ExchangeSim::DataDir() + "/acbt.market");
    market.LoadFile(ExchangeSim::DataDir() + "/cbauction.market");
    bank.id = "MZ0001";
    bank.firm = "MZ0000200000";
  }
  // The bank buys `lots` of deal `number` at `price` on `board`, naming `cpFirm`.
  exsim::TransactionReply Accept(const char* number, const char* board, const char* price,
                                 const char* lots, const std::string& cpFirm) {
    std::string language = "E";
    exsim::TransactionContext context{&bank, &language};
    return market.Execute(
        "NEGDEAL",
        Params(*Trade().FindTransaction("NEGDEAL"), {{"SECBOARD", board},
                                                     {"SECCODE", "USD000UTSTOM"},
                                                     {"BUYSELL", "B"},
                                                     {"PRICE", price},
                                                     {"QUANTITY", lots},
                                                     {"CPFIRMID", cpFirm},
                                                     {"ACCEPTEDORDERNO", number}}),
        context);
  }
  // The NEGDEALS rows a session of `firm` is sent.
  int Visible(const std::string& firm) {
    exsim::TableCursor cursor;
    std::string rows;
    return market.CollectRows(market.Iface().TableIndex("NEGDEALS"),
                              Params(*Trade().FindTable("NEGDEALS"), {}), cursor, 0, rows, &firm);
  }

  exsim::Market market;
  exsim::User bank;
};

TEST_F(CbAuctionMarket, TheBankSeesTheDealsToItsPseudoFirm) {
  // Five deals on ACBT to "*ЦБ", two on AUCB to the bank, the demo firm's four on ACBT.
  EXPECT_EQ(Visible("MZ0000200000"), 11);
  // The third bank sees its own three only.
  EXPECT_EQ(Visible("MB0003"), 3);
}

TEST_F(CbAuctionMarket, PartsOfABalanceAreTakenUntilNoneIsLeft) {
  // Deal 2: the third bank's 50 lots at 101.0000 on ACBT, to "*ЦБ".
  const exsim::TransactionReply part = Accept("2", "ACBT", "101", "39", kPseudo1251);
  ASSERT_EQ(part.type, 0u) << part.text;
  EXPECT_NE(part.text.find("(121)"), std::string::npos) << part.text;
  // The pseudo firm's name in UTF-8 bytes is another firm: not the deal's addressee.
  EXPECT_NE(Accept("2", "ACBT", "101", "1", kPseudoUtf8).text.find("(351)"), std::string::npos);
  // More than the 11 lots left is refused; exactly those are taken.
  EXPECT_NE(Accept("2", "ACBT", "101", "12", kPseudo1251).text.find("(356)"), std::string::npos);
  EXPECT_EQ(Accept("2", "ACBT", "101", "11", kPseudo1251).type, 0u);
  EXPECT_NE(Accept("2", "ACBT", "101", "1", kPseudo1251).text.find("(354)"), std::string::npos);
  // On AUCB the bank names the deal's firm.
  EXPECT_EQ(Accept("6", "AUCB", "92.4", "5", "MB0002").type, 0u);
  EXPECT_NE(Accept("6", "AUCB", "92.4", "10", "MB0003").text.find("(355)"), std::string::npos);
}

} // namespace
