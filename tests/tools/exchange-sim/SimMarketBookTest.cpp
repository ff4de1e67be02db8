// The local exchange's matching against a plain reference: a seeded random run of limit and
// market orders, orders that withdraw their remainder, and withdrawals (of active, filled,
// withdrawn, unknown and other firms' orders) on three securities of two boards, one code
// on both boards. After every step the replies, the securities' quotes and day totals and
// the order book must be those of the reference; at the end every order's status and
// balance and every trade row.

#include "tests/support/ExchangeSim.h"
#include "tools/exchange-sim/SimInterface.h"
#include "tools/exchange-sim/SimMarket.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

using tt_test::ExchangeSim;

namespace {

// Feeds the same orders and withdrawals to exsim::Market and to a deliberately simple Reference,
// and compares what both answer and hold. The fixture turns named values into the fixed-width
// parameters of a transaction and cuts table rows back into named cells, while Reference writes
// its replies and book rows in the same text form. Both sides name a security by its index in
// kSecurities and count prices in units of 0.0001. NewMarket must run before any other helper of
// the fixture, since there is no market until then. The last test does without Reference and
// checks orders limited by their average price against fixed numbers.
struct Security {
  std::string board, code;
  int64_t lotSize;
};

// The loops to 3 and the reference's array of totals rely on there being three entries.
const Security kSecurities[] = {
    {"CETS", "USD000UTSTOM", 1000}, {"FUTS", "USD000UTSTOM", 10}, {"CETS", "EUR_RUB__TOM", 1}};

// The lot sizes must equal those in kSecurities: the market takes them from here, the reference
// from there.
const char* const kMarketText = "row SECURITIES SECBOARD=CETS SECCODE=USD000UTSTOM LOTSIZE=1000\n"
                                "row SECURITIES SECBOARD=FUTS SECCODE=USD000UTSTOM LOTSIZE=10\n"
                                "row SECURITIES SECBOARD=CETS SECCODE=EUR_RUB__TOM LOTSIZE=1\n";

// Prices in units of 0.0001, as the ORDER transaction's price field holds them.
std::string PriceText(int64_t price) {
  std::string fraction = std::to_string(price % 10000);
  // Keeps the leading zeros of the fraction: 920100 leaves 100, padded to "0100", which gives
  // "92.0100" and not "92.100". Prices must not be negative.
  fraction.insert(0, 4 - fraction.size(), '0');
  return std::to_string(price / 10000) + "." + fraction;
}

// The reference: every order in a list, the best opposite order found by looking at all.
struct RefOrder {
  int64_t number;
  size_t security;
  std::string firm;
  bool buy;
  // The price is 0 for a market order. The balance is the lots not yet traded, and it stays as it
  // was when the order is withdrawn.
  int64_t price, balance;
  char status; // O, M or W
};

// One side of a deal: each deal adds two of these, one per order. The value is in hundredths, so 5
// lots of 1 at 925000 give 46250, that is 462.50.
struct RefTrade {
  int64_t order;
  bool buy;
  int64_t price, lots, value;
};

// The volume is in lots. The number of trades grows once per incoming order that traded, however
// many resting orders it met.
struct RefSecurity {
  int64_t last = 0, numTrades = 0, volume = 0, value = 0;
};

class Reference {
 public:
  // Matches the new order against the resting ones, records the trades and returns the reply
  // expected from the market. The order is kept whatever becomes of it, so it can be compared at
  // the end.
  std::string Place(size_t security, const std::string& firm, bool buy, bool market,
                    const std::string& immediate, int64_t price, int64_t lots) {
    RefOrder order{fNextOrder++, security, firm, buy, price, lots, 'O'};
    const std::string no = std::to_string(order.number);
    // Each line of a reply is its text, one zero byte and its fields. The zero is added as a char
    // because inside a literal it would end the string.
    std::string text = "Order " + no + " is registered (110)" + '\0' + "ORDERNO=" + no;
    const int64_t lotSize = kSecurities[security].lotSize;
    int64_t value = 0, volume = 0;
    // Fill or kill: nothing trades unless the book can fill the whole order.
    bool kill = false;
    // Adds up what the price allows before anything is touched. With 7 lots on offer for an order
    // of 10 the loop below is skipped, and the order ends withdrawn with its balance still 10.
    if (immediate == "N") {
      int64_t available = 0;
      for (const RefOrder& o : fOrders)
        if (o.status == 'O' && o.security == security && o.buy != buy &&
            (market || (buy ? o.price <= price : o.price >= price)))
          available += o.balance;
      kill = available < lots;
    }
    while (order.balance > 0 && !kill) {
      RefOrder* best = nullptr;
      for (RefOrder& o : fOrders) {
        if (o.status != 'O' || o.security != security || o.buy == buy)
          continue;
        if (!market && (buy ? o.price > price : o.price < price))
          continue;
        // The lowest offer for a buyer, the highest bid for a seller; at equal prices the lower
        // number, that is the earlier order, goes first.
        if (!best || (buy ? o.price < best->price : o.price > best->price) ||
            (o.price == best->price && o.number < best->number))
          best = &o;
      }
      if (!best)
        break;
      const int64_t traded = std::min(order.balance, best->balance);
      order.balance -= traded;
      best->balance -= traded;
      // Takes the filled order out of the search. If it stayed 'O', it could be found again with
      // nothing to trade and the loop would not end.
      if (best->balance == 0)
        best->status = 'M';
      const int64_t tradeValue = best->price * traded * lotSize / 100;
      // Must be taken before the two rows are added. It is the number of the incoming order's row;
      // the resting order's row has the next one, so the first deal is 1 and the second 3.
      const int64_t tradeNo = static_cast<int64_t>(fTrades.size()) + 1;
      fTrades.push_back({order.number, buy, best->price, traded, tradeValue});
      fTrades.push_back({best->number, !buy, best->price, traded, tradeValue});
      // Summed undivided, so that rounding down happens once per order. Two deals of 1 lot at
      // 925050, with lots of 1, have the values 9250 and 9250, but add 18501 to the day's value.
      value += best->price * traded * lotSize;
      volume += traded;
      // Trades are made at the resting order's price; after several of them the last one's
      // remains.
      fSecurities[security].last = best->price;
      text += "\r\nTrade " + std::to_string(tradeNo) + " is made (111)" + '\0' +
              "TRADENO=" + std::to_string(tradeNo) + ";ORDERNO=" + no;
    }
    // What is neither filled nor withdrawn here keeps the status 'O' and rests in the book.
    if (order.balance == 0) {
      order.status = 'M';
    } else if (market || immediate == "N" || immediate == "W") {
      order.status = 'W';
      text += "\r\nOrder " + no + ": the remainder is withdrawn (112)" + '\0' + "ORDERNO=" + no;
    }
    if (volume > 0) {
      RefSecurity& s = fSecurities[security];
      ++s.numTrades;
      s.volume += volume;
      s.value += value / 100;
    }
    // Added only after the matching: the order cannot meet itself, and the list does not grow
    // while a pointer into it is in use.
    fOrders.push_back(order);
    return text;
  }

  // The firm is checked before the status, so another firm's order gives 313 even when it is
  // already filled or withdrawn.
  std::string Withdraw(int64_t number, const std::string& firm) {
    const std::string no = std::to_string(number);
    for (RefOrder& o : fOrders) {
      if (o.number != number)
        continue;
      if (o.firm != firm)
        return "ERROR: Order " + no + " belongs to another firm (313)";
      if (o.status != 'O')
        return "ERROR: Order " + no + " is not active (312)";
      o.status = 'W';
      std::string text = "Order " + no + " is withdrawn (310)";
      text += '\0';
      text += "ORDERNO=" + no + ";BALANCE=" + std::to_string(o.balance);
      return text;
    }
    return "ERROR: Order " + no + " is not found (311)";
  }

  // Best bid and offer, 0 where a side is empty.
  std::pair<int64_t, int64_t> Quotes(size_t security) const {
    int64_t bid = 0, offer = 0;
    for (const RefOrder& o : fOrders) {
      if (o.status != 'O' || o.security != security)
        continue;
      // An offer of 0 means none found yet and needs its own test, as no price would be below it.
      // Market orders, priced 0, do not rest and so do not disturb this.
      if (o.buy)
        bid = std::max(bid, o.price);
      else if (offer == 0 || o.price < offer)
        offer = o.price;
    }
    return {bid, offer};
  }

  // The book as the exchange sends it: "S price lots" from the highest offer down, then
  // "B price lots" from the highest bid down, `depth` prices on each side.
  std::vector<std::string> Book(size_t security, size_t depth) const {
    // The maps join orders of one price into one row and sort the prices upwards.
    std::map<int64_t, int64_t> offers, bids;
    for (const RefOrder& o : fOrders)
      if (o.status == 'O' && o.security == security)
        (o.buy ? bids : offers)[o.price] += o.balance;
    std::vector<std::string> rows;
    std::vector<std::string> offerRows;
    // Goes from the lowest offer up and inserts each row at the front, so the cut at the depth
    // drops the highest prices and the best offer ends up last.
    for (const auto& [price, lots] : offers)
      if (offerRows.size() < depth)
        offerRows.insert(offerRows.begin(),
                         "S " + std::to_string(price) + " " + std::to_string(lots));
    rows = offerRows;
    // The rows already hold the offers, so their count is added to the limit to leave the bids a
    // full depth of their own.
    for (auto it = bids.rbegin(); it != bids.rend() && rows.size() < offerRows.size() + depth; ++it)
      rows.push_back("B " + std::to_string(it->first) + " " + std::to_string(it->second));
    return rows;
  }

  // The number the next order will get; those below it have been given out.
  int64_t NextOrder() const { return fNextOrder; }
  const std::vector<RefOrder>& Orders() const { return fOrders; }
  const std::vector<RefTrade>& Trades() const { return fTrades; }
  const RefSecurity& SecurityTotals(size_t security) const { return fSecurities[security]; }

 private:
  std::vector<RefOrder> fOrders;
  std::vector<RefTrade> fTrades;
  RefSecurity fSecurities[3];
  int64_t fNextOrder = 1;
};

// The rows of one table, sent whole to a new cursor, as field name -> cell text.
std::vector<std::map<std::string, std::string>>
TableRows(exsim::Market& market, const std::string& table, const std::string& params = "") {
  const int index = market.Iface().TableIndex(table);
  const exsim::Message& m = market.Iface().tables[static_cast<size_t>(index)];
  // A new cursor for each call, so that the table comes whole and not only what changed since the
  // last call.
  exsim::TableCursor cursor;
  std::string out;
  market.CollectRows(index, params, cursor, 0, out);
  std::vector<std::map<std::string, std::string>> rows;
  size_t at = 0;
  while (at < out.size()) {
    EXPECT_EQ(out[at], '\0') << "a whole row expected";
    // One byte of field count and four of row length. The cells that follow have fixed widths from
    // the interface, so they are cut by width and keep their padding; callers trim text where it
    // matters.
    at += 5; // field count, row length
    std::map<std::string, std::string> row;
    for (const exsim::Field& f : m.output) {
      row[f.name] = out.substr(at, static_cast<size_t>(f.size));
      at += static_cast<size_t>(f.size);
    }
    rows.push_back(row);
  }
  return rows;
}

// Prices come out in units of 0.0001, ready to compare with the reference. A field the row lacks
// throws.
int64_t Number(const std::map<std::string, std::string>& row, const std::string& field) {
  return exsim::ParseFieldNumber(row.at(field));
}

// Two users of different firms, so that a withdrawal can meet another firm's order.
class MarketBook : public ::testing::Test {
 protected:
  MarketBook() {
    fUsers[0].id = "MU0001";
    fUsers[0].firm = "MB0001";
    fUsers[1].id = "MU0002";
    fUsers[1].firm = "MB0002";
  }

  // Starts from an empty book with order numbers from 1, as a new Reference does; the random test
  // needs this for every seed.
  void NewMarket() {
    fMarket = std::make_unique<exsim::Market>(
        exsim::LoadInterface(ExchangeSim::DataDir() + "/currency.iface"));
    fMarket->LoadText(kMarketText);
  }

  // Writes the parameters in the order the interface declares them, with the default for a field
  // not in the values. A name in the values that the transaction does not declare is not used.
  std::string Run(const char* name, const std::map<std::string, std::string>& values,
                  exsim::User& user) {
    const exsim::Message& m = *fMarket->Iface().FindTransaction(name);
    std::string params;
    for (const exsim::Field& f : m.input) {
      const auto it = values.find(f.name);
      params += exsim::FormatFieldText(f, it == values.end() ? f.defaultValue : it->second);
    }
    // A named variable, because the context holds a pointer to it during the call.
    std::string language = "E";
    exsim::TransactionContext context{&user, &language};
    return fMarket->Execute(name, params, context).text;
  }

  std::vector<std::string> Book(size_t security, size_t depth) {
    const exsim::Message* book = nullptr;
    // The book is found by its attribute, so its name in the interface does not matter here.
    for (const exsim::Message& t : fMarket->Iface().tables)
      if (t.attributes & exsim::kTableOrderBook)
        book = &t;
    std::string params;
    const std::map<std::string, std::string> values = {{"SECBOARD", kSecurities[security].board},
                                                       {"SECCODE", kSecurities[security].code},
                                                       {"DEPTH", std::to_string(depth)}};
    // An input field other than the three above makes at() throw instead of being sent blank.
    for (const exsim::Field& f : book->input)
      params += exsim::FormatFieldText(f, values.at(f.name));
    std::vector<std::string> rows;
    // Gives the same text as Reference::Book and keeps the order of the rows, so that a wrong
    // order fails too.
    for (const auto& row : TableRows(*fMarket, book->name, params))
      rows.push_back(exsim::TrimText(row.at("BUYSELL")) + " " +
                     std::to_string(Number(row, "PRICE")) + " " +
                     std::to_string(Number(row, "QUANTITY")));
    return rows;
  }

  void ExpectSecurities(const Reference& ref, const std::string& step) {
    std::map<std::string, std::map<std::string, std::string>> rows;
    // Keyed by board and code together, because the code USD000UTSTOM is on both boards.
    for (const auto& row : TableRows(*fMarket, "SECURITIES"))
      rows[exsim::TrimText(row.at("SECBOARD")) + "/" + exsim::TrimText(row.at("SECCODE"))] = row;
    ASSERT_EQ(rows.size(), 3u);
    for (size_t s = 0; s < 3; ++s) {
      const auto& row = rows.at(kSecurities[s].board + "/" + kSecurities[s].code);
      const auto [bid, offer] = ref.Quotes(s);
      const RefSecurity& totals = ref.SecurityTotals(s);
      EXPECT_EQ(Number(row, "BID"), bid) << step << ", security " << s;
      EXPECT_EQ(Number(row, "OFFER"), offer) << step << ", security " << s;
      EXPECT_EQ(Number(row, "LAST"), totals.last) << step << ", security " << s;
      EXPECT_EQ(Number(row, "NUMTRADES"), totals.numTrades) << step << ", security " << s;
      EXPECT_EQ(Number(row, "VOLTODAY"), totals.volume) << step << ", security " << s;
      EXPECT_EQ(Number(row, "VALTODAY"), totals.value) << step << ", security " << s;
    }
  }

  // Null until NewMarket.
  std::unique_ptr<exsim::Market> fMarket;
  exsim::User fUsers[2];
};

} // namespace

TEST_F(MarketBook, RandomOrdersMatchTheReference) {
  for (const unsigned seed : {1u, 2u, 3u}) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    NewMarket();
    Reference ref;
    // The standard fixes this generator's numbers for a seed, and the plain remainder below keeps
    // the steps the same with every library, which the standard's distributions do not promise.
    std::mt19937 random(seed);
    auto below = [&random](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    for (int step = 0; step < 600; ++step) {
      const std::string at = "step " + std::to_string(step);
      const size_t user = static_cast<size_t>(below(2));
      if (below(5) == 0) {
        // Mostly orders that exist, some beyond the last one.
        const int64_t number = 1 + below(static_cast<int>(ref.NextOrder()) + 2);
        // The numbers reach three past the last order: with 10 orders placed, 1 to 13 can be
        // drawn, and 11 to 13 are unknown.
        ASSERT_EQ(Run("WD_ORDER_BY_NUMBER", {{"ORDERNO", std::to_string(number)}}, fUsers[user]),
                  ref.Withdraw(number, fUsers[user].firm))
            << at;
      } else {
        const size_t security = static_cast<size_t>(below(3));
        const bool buy = below(2) == 0;
        const bool market = below(8) == 0;
        // Four in six have no condition, so that limit orders build up a book for the others to
        // meet.
        const char* const conditions[] = {"", "", "", "", "W", "N"};
        const std::string immediate = conditions[below(6)];
        // Ten prices 0.01 apart around 92.50, so that orders cross and share prices.
        const int64_t price = market ? 0 : 924500 + 100 * below(10);
        const int64_t lots = 1 + below(20);
        const std::string& sec = kSecurities[security].code;
        // The whole reply is compared, zero bytes and trade numbers included. A difference ends
        // the test, as the two sides would no longer hold the same orders in later steps.
        ASSERT_EQ(Run("ORDER",
                      {{"SECBOARD", kSecurities[security].board},
                       {"SECCODE", sec},
                       {"BUYSELL", buy ? "B" : "S"},
                       {"MKTLIMIT", market ? "M" : "L"},
                       {"IMMCANCEL", immediate},
                       {"PRICE", PriceText(price)},
                       {"QUANTITY", std::to_string(lots)}},
                      fUsers[user]),
                  ref.Place(security, fUsers[user].firm, buy, market, immediate, price, lots))
            << at;
      }
      ExpectSecurities(ref, at);
      // Up to ten prices can be in the book, so a depth of 4 also checks where it is cut.
      // Securities that did not trade in this step must be unchanged as well.
      for (size_t s = 0; s < 3; ++s)
        ASSERT_EQ(Book(s, 4), ref.Book(s, 4)) << at << ", security " << s;
    }

    // Looked up by number, because rows come in the order of their last change and not of their
    // numbers.
    std::map<int64_t, std::map<std::string, std::string>> orders;
    for (const auto& row : TableRows(*fMarket, "ORDERS"))
      orders[Number(row, "ORDERNO")] = row;
    ASSERT_EQ(orders.size(), ref.Orders().size());
    for (const RefOrder& o : ref.Orders()) {
      const auto& row = orders.at(o.number);
      EXPECT_EQ(row.at("STATUS"), std::string(1, o.status)) << "order " << o.number;
      EXPECT_EQ(Number(row, "BALANCE"), o.balance) << "order " << o.number;
    }
    const auto trades = TableRows(*fMarket, "TRADES");
    ASSERT_EQ(trades.size(), ref.Trades().size());
    // The rows must come in the order the trades were made, the incoming order's side before the
    // resting one's, so the position gives the number.
    for (size_t i = 0; i < trades.size(); ++i) {
      const RefTrade& t = ref.Trades()[i];
      EXPECT_EQ(Number(trades[i], "TRADENO"), static_cast<int64_t>(i) + 1);
      EXPECT_EQ(Number(trades[i], "ORDERNO"), t.order) << "trade " << i + 1;
      EXPECT_EQ(trades[i].at("BUYSELL"), t.buy ? "B" : "S") << "trade " << i + 1;
      EXPECT_EQ(Number(trades[i], "PRICE"), t.price) << "trade " << i + 1;
      EXPECT_EQ(Number(trades[i], "QUANTITY"), t.lots) << "trade " << i + 1;
      EXPECT_EQ(Number(trades[i], "VALUE"), t.value) << "trade " << i + 1;
    }
    // Enough happened for the comparison to mean something.
    EXPECT_GT(trades.size(), 200u);
  }
}

TEST_F(MarketBook, AnAveragePriceOrderFillsWholeWithinItsAverageOrNotAtAll) {
  NewMarket();
  // Two resting offers of 5 lots from the other firm; the kind of order is left to the interface's
  // default.
  for (const char* price : {"92.5000", "92.6000"})
    Run("ORDER",
        {{"SECBOARD", "CETS"},
         {"SECCODE", "EUR_RUB__TOM"},
         {"BUYSELL", "S"},
         {"PRICE", price},
         {"QUANTITY", "5"}},
        fUsers[1]);
  // Buys 10 lots, exactly what both offers hold together. With the kind W the price limits the
  // average of the whole order, not each trade.
  const auto vwapBuy = [&](const char* price) {
    return Run("ORDER",
               {{"SECBOARD", "CETS"},
                {"SECCODE", "EUR_RUB__TOM"},
                {"BUYSELL", "B"},
                {"MKTLIMIT", "W"},
                {"IMMCANCEL", "N"},
                {"PRICE", price},
                {"QUANTITY", "10"}},
               fUsers[0]);
  };
  // The average of 5 @ 92.50 and 5 @ 92.60 is 92.55: above 92.54 nothing trades.
  EXPECT_NE(vwapBuy("92.5400").find("withdrawn"), std::string::npos);
  // The refused order must leave no trade and both offers at their full 5 lots.
  EXPECT_TRUE(TableRows(*fMarket, "TRADES").empty());
  EXPECT_EQ(Book(2, 5), (std::vector<std::string>{"S 926000 5", "S 925000 5"}));
  // At 92.55 it takes both levels at their own prices, past its price on the second.
  const std::string reply = vwapBuy("92.5500");
  EXPECT_EQ(reply.find("withdrawn"), std::string::npos) << reply;
  // The table has a row for each side of a deal, so only the buyer's are taken to count each deal
  // once.
  std::vector<int64_t> prices;
  for (const auto& row : TableRows(*fMarket, "TRADES"))
    if (exsim::TrimText(row.at("BUYSELL")) == "B")
      prices.push_back(Number(row, "PRICE"));
  std::sort(prices.begin(), prices.end());
  EXPECT_EQ(prices, (std::vector<int64_t>{925000, 926000}));
  EXPECT_TRUE(Book(2, 5).empty());
  // More than the book holds: withdrawn whole.
  Run("ORDER",
      {{"SECBOARD", "CETS"},
       {"SECCODE", "EUR_RUB__TOM"},
       {"BUYSELL", "S"},
       {"PRICE", "92.5000"},
       {"QUANTITY", "5"}},
      fUsers[1]);
  // The price is far above the only offer, so the 5 missing lots are the one reason left to
  // withdraw.
  EXPECT_NE(vwapBuy("99.0000").find("withdrawn"), std::string::npos);
  EXPECT_EQ(Book(2, 5), (std::vector<std::string>{"S 925000 5"}));
}
