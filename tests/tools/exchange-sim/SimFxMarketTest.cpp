// The currency market of both engines (data/fx.conf) in scripted sessions over TCP: the
// two engines over one market, the matching rules, the group and packet withdrawals,
// negotiated deals, transfers, the rights the server checks with their refusals, what each
// firm sees, the stream of other traders and the core catalogue against the structure.

#include "tests/support/ExchangeSim.h"
#include "tests/tools/exchange-sim/SimTestClient.h"
#include "tools/exchange-sim/SimInterface.h"
#include "tools/exchange-sim/SimMarket.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <map>
#include <memory>
#include <regex>
#include <set>
#include <sstream>
#include <thread>

using namespace simtest;
using exsim::Reader;
using tt_test::ExchangeSim;

namespace {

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

using Values = std::map<std::string, std::string>;
using Rows = std::vector<Values>;

// A fixed-width parameter string: the given fields' texts, defaults elsewhere.
std::string Params(const exsim::Message& m, const Values& values) {
  std::string out;
  for (const exsim::Field& f : m.input) {
    const auto it = values.find(f.name);
    out += exsim::FormatFieldText(f, it == values.end() ? f.defaultValue : it->second);
  }
  return out;
}

// What a transaction answered: "" for done, "refused" otherwise, and the reply's lines.
struct Answer {
  bool done = false;
  std::string text; // the first line's message
  std::string all;  // every line, as it came
};

// A logged-on new-mode session with one engine of the market.
class Session {
 public:
  Session(const ExchangeSim& sim, size_t listener, const std::string& user,
          const std::string& password, const exsim::Interface& iface)
      : fClient(sim.Port(listener), Mode::New, false), fIface(iface) {
    // Each session is a client of its own (CONNECTID), in English.
    static int clients = 0;
    const std::string connectId =
        "CONNECTID={00000000-0000-0000-0000-" + std::to_string(100000000000 + ++clients) + "}\n";
    const Packet p =
        fClient.Call(1, NewLogon(user, password, false, "LOGON", "Language=E\n" + connectId));
    fLogonType = p.header.type;
    if (fLogonType == 0)
      fLogon = ParseLogon(p.body);
  }

  uint32_t LogonType() const { return fLogonType; }
  const LogonReply& Logon() const { return fLogon; }

  Answer Run(const std::string& name, const Values& values) {
    const exsim::Message* m = fIface.FindTransaction(name);
    return RunRaw(name, m ? Params(*m, values) : "");
  }

  Answer RunRaw(const std::string& name, const std::string& params) {
    const Packet p = fClient.Call(3, Transaction(Mode::New, name, params, ++fSequence));
    Answer a;
    a.done = p.header.type == 0;
    a.all = DataOf(p.body);
    a.text = a.all.substr(0, a.all.find('\0'));
    return a;
  }

  // Every row of the table that this session sees, opened afresh, fields trimmed.
  Rows Open(const std::string& table, const Values& params = {}) {
    const exsim::Message* m = fIface.FindTable(table);
    if (!m) {
      ADD_FAILURE() << "no table " << table;
      return {};
    }
    const Packet p =
        fClient.Call(4, OpenTable(table, params.empty() ? "" : Params(*m, params), true));
    if (p.header.type != 254) {
      ADD_FAILURE() << "open " << table << " answered " << p.header.type;
      return {};
    }
    const std::string data = DataOf(p.body);
    Reader r(data);
    r.I32();
    Rows rows;
    for (const Row& row : ParseRows(r, r.I32())) {
      EXPECT_EQ(row.fieldCount, 0);
      Values v;
      for (const exsim::Field& f : m->output)
        v[f.name] = exsim::TrimText(
            row.bytes.substr(static_cast<size_t>(f.offset), static_cast<size_t>(f.size)));
      rows.push_back(v);
    }
    return rows;
  }

  // A table as a client keeps it between refreshes: its rows by key, whole.
  struct Followed {
    const exsim::Message* m = nullptr;
    int32_t handle = 0, ref = 0;
    std::string cookie;
    std::map<std::string, std::string> rows;
  };

  // Opens the table in pages (the rest comes with the refreshes).
  Followed Follow(const std::string& table, int32_t ref) {
    Followed t;
    t.m = fIface.FindTable(table);
    t.ref = ref;
    const Packet p = fClient.Call(4, OpenTable(table, "", false));
    EXPECT_EQ(p.header.type, 254u);
    const std::string data = DataOf(p.body, &t.cookie);
    Reader r(data);
    t.handle = r.I32();
    for (const Row& row : ParseRows(r, r.I32()))
      Apply(t, row);
    return t;
  }

  // One refresh of the tables; the number of rows it brought.
  size_t Refresh(const std::vector<Followed*>& tables) {
    exsim::Writer w;
    for (const Followed* t : tables) {
      w.I32(t->handle);
      w.I32(t->ref);
      w.U8(static_cast<uint8_t>(t->handle));
      w.ShortStr(t->cookie);
    }
    w.I32(-1);
    const Packet p = fClient.Call(6, w.Data());
    EXPECT_EQ(p.header.type, 254u);
    std::string after;
    size_t count = 0;
    for (const Block& b : ParseRefresh(DataOf(p.body, &after)))
      for (Followed* t : tables)
        if (t->ref == b.ref)
          for (const Row& row : b.rows) {
            Apply(*t, row);
            ++count;
          }
    if (!after.empty()) {
      Reader r(after);
      const uint32_t changed = r.U32();
      for (uint32_t i = 0; i < changed; ++i) {
        const int32_t handle = r.I32();
        const std::string cookie = r.ShortStr();
        for (Followed* t : tables)
          if (t->handle == handle)
            t->cookie = cookie;
      }
    }
    return count;
  }

  static Rows RowsOf(const Followed& t) {
    Rows rows;
    for (const auto& [key, bytes] : t.rows) {
      Values v;
      for (const exsim::Field& f : t.m->output)
        v[f.name] = exsim::TrimText(
            bytes.substr(static_cast<size_t>(f.offset), static_cast<size_t>(f.size)));
      rows.push_back(v);
    }
    return rows;
  }

  // The reply to opening a table by name only: its type and text.
  std::string OpenError(const std::string& table) {
    const Packet p = fClient.Call(4, OpenTable(table, "", true));
    return std::to_string(p.header.type) + " " + DataOf(p.body);
  }

 private:
  // A whole row replaces the row of its key; a partial row carries the key fields and the
  // changed ones, for a row the client has.
  static void Apply(Followed& t, const Row& row) {
    const exsim::Message& m = *t.m;
    std::string key;
    if (row.fieldCount == 0) {
      ASSERT_EQ(row.bytes.size(), static_cast<size_t>(m.outputLength));
      for (const exsim::Field& f : m.output)
        if (f.attributes & exsim::kFieldKey)
          key += row.bytes.substr(static_cast<size_t>(f.offset), static_cast<size_t>(f.size));
      t.rows[key] = row.bytes;
      return;
    }
    size_t at = 0;
    std::vector<std::pair<const exsim::Field*, std::string>> texts;
    for (uint8_t index : row.fields) {
      const exsim::Field& f = m.output.at(index);
      texts.emplace_back(&f, row.bytes.substr(at, static_cast<size_t>(f.size)));
      at += static_cast<size_t>(f.size);
      if (f.attributes & exsim::kFieldKey)
        key += texts.back().second;
    }
    const auto found = t.rows.find(key);
    ASSERT_NE(found, t.rows.end()) << "a partial row of a row the client does not have";
    for (const auto& [f, text] : texts)
      found->second.replace(static_cast<size_t>(f->offset), text.size(), text);
  }

  RawClient fClient;
  const exsim::Interface& fIface;
  uint32_t fLogonType = 0;
  LogonReply fLogon;
  uint32_t fSequence = 0;
};

// A value as the field of a table carries it on the wire, e.g. "0000000001000000" for
// 10000.00 in a fixed field of 16 with 2 decimals.
std::string Wire(const exsim::Interface& iface, const std::string& table, const std::string& field,
                 const std::string& value) {
  const exsim::Message* m = iface.FindTable(table);
  return exsim::TrimText(
      exsim::FormatFieldText(m->output[static_cast<size_t>(m->OutputIndex(field))], value));
}

const Values* Find(const Rows& rows, const std::string& field, const std::string& value) {
  for (const Values& v : rows)
    if (v.at(field) == value)
      return &v;
  return nullptr;
}

std::string Number(const Answer& a, const std::string& name) {
  const size_t at = a.all.find(name + "=");
  if (at == std::string::npos)
    return {};
  const size_t begin = at + name.size() + 1;
  return a.all.substr(begin, a.all.find_first_not_of("0123456789", begin) - begin);
}

Values Order(const std::string& side, const std::string& price, const std::string& lots,
             const std::string& code = "USD000UTSTOM", const Values& extra = {}) {
  Values v = {{"SECBOARD", "CETS"}, {"SECCODE", code},  {"BUYSELL", side},
              {"PRICE", price},     {"QUANTITY", lots}, {"MKTLIMIT", "L"}};
  for (const auto& [k, value] : extra)
    v[k] = value;
  return v;
}

class FxMarket : public ::testing::Test {
 protected:
  FxMarket() : fSim(tt_test::FxMarketOptions()) {}
  std::unique_ptr<Session> Trader(const std::string& user = "MU0001",
                                  const std::string& password = "demo1") {
    auto s = std::make_unique<Session>(fSim, 0, user, password, Trade());
    EXPECT_EQ(s->LogonType(), 0u) << user;
    return s;
  }
  std::unique_ptr<Session> Clearer(const std::string& user = "MU0001",
                                   const std::string& password = "demo1") {
    auto s = std::make_unique<Session>(fSim, 1, user, password, Clearing());
    EXPECT_EQ(s->LogonType(), 0u) << user;
    return s;
  }
  ExchangeSim fSim;
};

} // namespace

// Each listener serves its engine; a trade on the trading engine reaches the clearing
// engine's tables; the users are the same on both.
TEST_F(FxMarket, TwoEnginesOverOneMarket) {
  auto trade = Trader();
  auto clearing = Clearer();
  EXPECT_NE(trade->Logon().text.find(";IFC=IFC_Trade56"), std::string::npos);
  EXPECT_NE(clearing->Logon().text.find(";IFC=IFC_Trade56R"), std::string::npos);
  EXPECT_EQ(trade->Logon().text.find(";IFC=IFC_Trade56R"), std::string::npos);

  // Each engine has its own tables and transactions.
  EXPECT_NE(clearing->OpenError("ORDERS").find("Unknown table ORDERS"), std::string::npos);
  EXPECT_NE(trade->OpenError("RM_POSN").find("Unknown table RM_POSN"), std::string::npos);
  EXPECT_EQ(clearing->Run("ORDER", {}).text, "ERROR: Unknown transaction ORDER (399)");
  EXPECT_TRUE(trade->Run("USER_HEARTBEAT", {}).done);
  EXPECT_TRUE(clearing->Run("USER_HEARTBEAT", {}).done);
  EXPECT_EQ(clearing->Open("RISK_ASSETS").size(), 4u);

  // A buy of 10 lots at the best offer, 92.60 (lots of 1000 dollars).
  const Answer a = trade->Run("ORDER", Order("B", "92.6", "10"));
  ASSERT_TRUE(a.done) << a.text;
  const Rows risk = clearing->Open("RISK_TRADES");
  ASSERT_EQ(risk.size(), 1u); // the other side is the market maker's
  EXPECT_EQ(risk[0].at("BUYSELL"), "B");
  EXPECT_EQ(risk[0].at("VALUE"), Wire(Clearing(), "RISK_TRADES", "VALUE", "926000"));
  const Rows posn = clearing->Open("RM_POSN");
  const Values* usd = Find(posn, "ASSET", "USD");
  const Values* rub = Find(posn, "ASSET", "RUB");
  ASSERT_TRUE(usd && rub);
  EXPECT_EQ(usd->at("BALANCE"), Wire(Clearing(), "RM_POSN", "BALANCE", "10000"));
  EXPECT_EQ(rub->at("BALANCE"), Wire(Clearing(), "RM_POSN", "BALANCE", "-926000"));
  EXPECT_EQ(usd->at("BANKACCID"), "MB0001BA0001");
  const Rows hold = clearing->Open("RM_HOLD");
  ASSERT_NE(Find(hold, "ACCOUNT", "MB0001TA0001"), nullptr);
  // The market maker sees its own side only.
  auto maker = Clearer("MU0002", "demo2");
  for (const Values& row : maker->Open("RM_POSN"))
    EXPECT_EQ(row.at("FIRMID"), "MB0002");
  EXPECT_EQ(maker->Open("RISK_TRADES").at(0).at("BUYSELL"), "S");

  // A password changed through the clearing engine holds for the trading engine.
  ASSERT_TRUE(clearing->Run("CHANGE_PASSWORD", {{"CURRENTPW", "demo1"}, {"NEWPW", "new1"}}).done);
  EXPECT_EQ(Session(fSim, 0, "MU0001", "demo1", Trade()).LogonType(), 253u);
  EXPECT_EQ(Session(fSim, 0, "MU0001", "new1", Trade()).LogonType(), 0u);
}

// OPR_USER_PASSWORD: an administrator sets another user's password, which then logs on alone;
// a trader may not, and an unknown user, a bad password or a bad CHANGEPWDLOGON is refused.
TEST_F(FxMarket, AnAdministratorSetsAnotherUsersPassword) {
  auto trader = Trader();
  const Answer refused =
      trader->Run("OPR_USER_PASSWORD", {{"USERID", "MU0004"}, {"NEWPW", "new4"}});
  EXPECT_FALSE(refused.done);
  EXPECT_NE(refused.text.find("(325)"), std::string::npos) << refused.text;

  auto admin = Trader("MA0001", "admin1");
  struct Case {
    const char* user;
    const char* password;
    const char* force;
    const char* code; // of the refusal; empty: done
  };
  const Case cases[] = {{"MU9999", "new4", "N", "(326)"},
                        {"MU0004", "a b", "N", "(323)"},
                        {"MU0004", "a;b", "N", "(323)"},
                        {"MU0004", "new4", "X", "(397)"},
                        {"MU0004", "new4", "Y", ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.user) + " " + c.password + " " + c.force);
    const Answer a =
        admin->Run("OPR_USER_PASSWORD",
                   {{"USERID", c.user}, {"NEWPW", c.password}, {"CHANGEPWDLOGON", c.force}});
    EXPECT_EQ(a.done, *c.code == 0) << a.text;
    if (*c.code != 0) {
      EXPECT_NE(a.text.find(c.code), std::string::npos) << a.text;
    }
  }
  EXPECT_EQ(Session(fSim, 0, "MU0004", "demo4", Trade()).LogonType(), 253u);
  EXPECT_EQ(Session(fSim, 0, "MU0004", "new4", Trade()).LogonType(), 0u);
}

// Price-time priority, partial fills, market orders, orders that withdraw their remainder,
// fill or kill and withdrawals, each on a fresh market, seen in ORDERS, TRADES,
// ALL_TRADES, the order book and the money positions.
TEST_F(FxMarket, MatchingRules) {
  auto me = Trader();
  auto third = Trader("MU0004", "demo4");
  // At 92.60 the third firm's offer comes after the market maker's order 1.
  ASSERT_TRUE(third->Run("ORDER", Order("S", "92.6", "5")).done);

  struct Step {
    const char* what;
    Values order;
    const char* status; // of the new order
    const char* balance;
    std::vector<std::pair<const char*, const char*>> trades; // price, lots, in order
  };
  const std::vector<Step> steps = {
      {"a buy at 92.60 takes order 1 first, then the later offer at the same price",
       Order("B", "92.6", "12"),
       "M",
       "0",
       {{"92.6000", "10"}, {"92.6000", "2"}}},
      {"a partial fill rests at its price", Order("B", "92.6", "6"), "O", "3", {{"92.6000", "3"}}},
      {"fill or kill that the book cannot fill trades nothing",
       Order("B", "92.65", "25", "USD000UTSTOM", {{"IMMCANCEL", "N"}}),
       "W",
       "25",
       {}},
      {"fill or kill that the book fills",
       Order("B", "92.65", "20", "USD000UTSTOM", {{"IMMCANCEL", "N"}}),
       "M",
       "0",
       {{"92.6500", "20"}}},
      {"withdraw the remainder: what reaches trades, the rest goes",
       Order("S", "92.39", "20", "USD000UTSTOM", {{"IMMCANCEL", "W"}}),
       "W",
       "2",
       {{"92.6000", "3"}, {"92.4000", "15"}}},
      {"a market order fills at the resting prices and withdraws the rest",
       Order("S", "0", "30", "USD000UTSTOM", {{"MKTLIMIT", "M"}}),
       "W",
       "5",
       {{"92.3500", "25"}}},
  };
  size_t tradesBefore = 0;
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    const Answer a = me->Run("ORDER", step.order);
    ASSERT_TRUE(a.done) << a.text;
    const std::string number = Number(a, "ORDERNO");
    const Rows orders = me->Open("ORDERS");
    const Values* mine = Find(orders, "ORDERNO", std::string(10 - number.size(), '0') + number);
    ASSERT_NE(mine, nullptr);
    EXPECT_EQ(mine->at("STATUS"), step.status);
    EXPECT_EQ(std::stoll(mine->at("BALANCE")), std::stoll(step.balance));
    const Rows all = me->Open("ALL_TRADES");
    ASSERT_EQ(all.size(), tradesBefore + step.trades.size());
    for (size_t i = 0; i < step.trades.size(); ++i) {
      const Values& t = all[tradesBefore + i];
      EXPECT_EQ(t.at("PRICE"), Wire(Trade(), "ALL_TRADES", "PRICE", step.trades[i].first));
      EXPECT_EQ(std::stoll(t.at("QUANTITY")), std::stoll(step.trades[i].second));
      EXPECT_EQ(t.at("BUYSELL"), step.order.at("BUYSELL")); // the side that took the book
    }
    tradesBefore = all.size();
  }
  // Every trade of the firm, with the account the orders got by default; the sell that
  // withdrew its remainder met the firm's own resting bid, so that trade has both sides here.
  const Rows trades = me->Open("TRADES");
  EXPECT_EQ(trades.size(), tradesBefore + 1);
  for (const Values& t : trades) {
    EXPECT_EQ(t.at("FIRMID"), "MB0001");
    EXPECT_EQ(t.at("ACCOUNT"), "MB0001TA0001");
    EXPECT_EQ(t.at("TRADETYPE"), "T");
  }
  // The book: asks at 92.60 gone, 92.65 left at 0; bids all taken or withdrawn.
  const Rows book = me->Open("EXT_ORDERBOOK",
                             {{"SECBOARD", "CETS"}, {"SECCODE", "USD000UTSTOM"}, {"DEPTH", "10"}});
  EXPECT_TRUE(book.empty());
  // Bought 12 + 3 + 20 + 3 lots, sold 18 + 25: 5 lots of 1000 dollars fewer than at the start.
  const Rows positions = me->Open("POSITIONS");
  const Values* usd = Find(positions, "CURRCODE", "USD");
  ASSERT_NE(usd, nullptr);
  EXPECT_EQ(usd->at("PLANNEDPOS"), Wire(Trade(), "POSITIONS", "PLANNEDPOS", "4995000"));
  EXPECT_EQ(usd->at("CREDIT"), Wire(Trade(), "POSITIONS", "CREDIT", "38000"));
  EXPECT_EQ(usd->at("DEBIT"), Wire(Trade(), "POSITIONS", "DEBIT", "43000"));
  // A withdrawal of an own resting order empties its place in the book.
  const Answer resting = me->Run("ORDER", Order("B", "92.0", "4"));
  ASSERT_TRUE(resting.done);
  EXPECT_EQ(me->Open("EXT_ORDERBOOK", {{"SECBOARD", "CETS"}, {"SECCODE", "USD000UTSTOM"}}).size(),
            1u);
  ASSERT_TRUE(me->Run("WD_ORDER_BY_NUMBER", {{"ORDERNO", Number(resting, "ORDERNO")}}).done);
  EXPECT_TRUE(
      me->Open("EXT_ORDERBOOK", {{"SECBOARD", "CETS"}, {"SECCODE", "USD000UTSTOM"}}).empty());
}

// An iceberg order shows QUANTITY lots at a time and trades its HIDDEN lots too: each part it
// shows next waits behind the orders already at its price, and the book shows only the part.
// A swap order's price may be zero or below, but it must be given.
TEST_F(FxMarket, IcebergOrdersAndSwapPrices) {
  auto me = Trader();
  auto third = Trader("MU0004", "demo4");
  auto orderOf = [&](const Answer& a) {
    const std::string number = Number(a, "ORDERNO");
    const Rows orders = me->Open("ORDERS");
    const Values* row = Find(orders, "ORDERNO", std::string(10 - number.size(), '0') + number);
    return row ? std::to_string(std::stoll(row->at("BALANCE"))) + "+" +
                     std::to_string(std::stoll(row->at("HIDDEN"))) + " " + row->at("STATUS")
               : std::string("none");
  };
  auto shownAt = [&](const std::string& side) {
    std::string shown;
    for (const Values& level :
         me->Open("EXT_ORDERBOOK", {{"SECBOARD", "CETS"}, {"SECCODE", "USD000UTSTOM"}}))
      if (level.at("BUYSELL") == side)
        shown += level.at("PRICE") + "x" + std::to_string(std::stoll(level.at("QUANTITY"))) + " ";
    return shown;
  };
  const std::string at925 = Wire(Trade(), "EXT_ORDERBOOK", "PRICE", "92.5");

  // An offer at 92.50 showing 2 of its 10 lots, then the third firm's 3 lots at that price.
  const Answer iceberg =
      me->Run("ORDER", Order("S", "92.5", "2", "USD000UTSTOM", {{"HIDDEN", "8"}}));
  ASSERT_TRUE(iceberg.done) << iceberg.text;
  ASSERT_TRUE(third->Run("ORDER", Order("S", "92.5", "3")).done);
  EXPECT_EQ(orderOf(iceberg), "2+8 O");
  EXPECT_NE(shownAt("S").find(at925 + "x5 "), std::string::npos) << shownAt("S");
  // A buy of 3 takes the shown part, then the third firm's order, which came before the
  // iceberg's next part.
  auto other = Trader("MU0002", "demo2");
  ASSERT_TRUE(other->Run("ORDER", Order("B", "92.5", "3")).done);
  EXPECT_EQ(orderOf(iceberg), "2+6 O");
  int64_t thirdSold = 0;
  for (const Values& t : third->Open("TRADES"))
    thirdSold += std::stoll(t.at("QUANTITY"));
  EXPECT_EQ(thirdSold, 1);
  // A buy of 7 takes the 2 left of the third firm's order and then part after part of the
  // iceberg: 3 of its lots are left, 1 of them shown.
  ASSERT_TRUE(other->Run("ORDER", Order("B", "92.5", "7")).done);
  EXPECT_EQ(orderOf(iceberg), "1+2 O");
  EXPECT_NE(shownAt("S").find(at925 + "x1 "), std::string::npos) << shownAt("S");
  // An iceberg that meets the book trades all its lots: 2 shown and 20 hidden buy the 3 left
  // at 92.50 and the market maker's 10 at 92.60; 9 are left, 2 of them shown.
  const Answer buyer =
      me->Run("ORDER", Order("B", "92.6", "2", "USD000UTSTOM", {{"HIDDEN", "20"}}));
  ASSERT_TRUE(buyer.done) << buyer.text;
  EXPECT_EQ(orderOf(buyer), "2+7 O");
  EXPECT_EQ(orderOf(iceberg), "0+0 M");
  EXPECT_EQ(me->Run("ORDER", Order("B", "92.6", "2", "USD000UTSTOM", {{"HIDDEN", "-1"}})).done,
            false);

  // Swap prices.
  EXPECT_TRUE(me->Run("ORDER_SWAP", Order("B", "-0.015", "3", "USD000TODTOM")).done);
  EXPECT_TRUE(me->Run("ORDER_SWAP", Order("S", "0", "3", "USD000TODTOM")).done);
  EXPECT_FALSE(me->Run("ORDER_SWAP", Order("B", "", "3", "USD000TODTOM")).done);
  EXPECT_FALSE(me->Run("ORDER", Order("B", "-92", "3")).done);
}

// With operator-orders.iface an administrator enters a swap order for a member's user
// (USERFIRMID): it is placed as that user's; a trader may not, nor for an unknown user.
TEST(FxMarketOperatorOrders, AnAdministratorsSwapOrderIsTheUsers) {
  tt_test::ExchangeSimOptions options = tt_test::FxMarketOptions();
  options.extraConfig = {"interface-add " + ExchangeSim::DataDir() + "/operator-orders.iface"};
  ExchangeSim sim(options);
  exsim::Interface iface = Trade();
  for (const exsim::Message& t :
       exsim::LoadInterface(ExchangeSim::DataDir() + "/operator-orders.iface").transactions)
    iface.transactions.push_back(t);
  Session admin(sim, 0, "MA0001", "admin1", iface);
  Session trader(sim, 0, "MU0001", "demo1", iface);
  ASSERT_EQ(admin.LogonType(), 0u);
  const Values forTrader = Order("B", "0.049", "5", "USD000TODTOM", {{"USERFIRMID", "MU0001"}});
  const Answer placed = admin.Run("OPR_ORDER_SWAP", forTrader);
  ASSERT_TRUE(placed.done) << placed.text;
  const std::string number = Number(placed, "ORDERNO");
  const Rows orders = trader.Open("ORDERS");
  const Values* row = Find(orders, "ORDERNO", std::string(10 - number.size(), '0') + number);
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(row->at("USERID"), "MU0001");
  EXPECT_EQ(row->at("SECCODE"), "USD000TODTOM");
  EXPECT_EQ(trader.Run("OPR_ORDER_SWAP", forTrader).text,
            "ERROR: You are not permitted to enter orders for other users (327)");
  EXPECT_EQ(admin
                .Run("OPR_ORDER_SWAP",
                     Order("B", "0.049", "5", "USD000TODTOM", {{"USERFIRMID", "MU7777"}}))
                .text,
            "ERROR: User MU7777 is not found (326)");
  // A plain order goes by ORDER_SWAP only.
  EXPECT_FALSE(
      admin.Run("OPR_ORDER_SWAP", Order("B", "92", "5", "USD000UTSTOM", {{"USERFIRMID", "MU0001"}}))
          .done);
}

// Swap orders, group withdrawals by filter, packets of orders and heartbeats.
TEST_F(FxMarket, OrderTransactions) {
  auto me = Trader();
  EXPECT_TRUE(me->Run("ORDER_SWAP", Order("B", "0.05", "3", "USD000TODTOM")).done);
  EXPECT_EQ(me->Run("ORDER", Order("B", "0.05", "3", "USD000TODTOM")).text,
            "ERROR: Swap instrument USD000TODTOM takes swap orders only (308)");
  EXPECT_EQ(me->Run("ORDER_SWAP", Order("B", "92", "3")).text,
            "ERROR: USD000UTSTOM is not a swap instrument (307)");

  // Three more resting orders: two bids on dollars (one for a client), an offer of euros.
  ASSERT_TRUE(me->Run("ORDER", Order("B", "92.1", "1")).done);
  ASSERT_TRUE(
      me->Run("ORDER", Order("B", "92.2", "1", "USD000UTSTOM", {{"CLIENTCODE", "CLIENT01"}})).done);
  ASSERT_TRUE(me->Run("ORDER", Order("S", "101", "1", "EUR_RUB__TOM")).done);
  auto active = [&] {
    std::multiset<std::string> out;
    for (const Values& o : me->Open("ORDERS"))
      if (o.at("STATUS") == "O")
        out.insert(o.at("SECCODE") + "/" + o.at("BUYSELL") + "/" + o.at("CLIENTCODE"));
    return out;
  };
  EXPECT_EQ(active().size(), 4u);
  Answer a = me->Run("WD_ORDERS", {{"BUYSELL", "B"},
                                   {"SECBOARD", "CETS"},
                                   {"SECCODE", "USD000UTSTOM"},
                                   {"CLIENTCODE", "CLIENT01"}});
  ASSERT_TRUE(a.done);
  EXPECT_EQ(a.text, "1 orders are withdrawn (315)");
  EXPECT_EQ(active(),
            (std::multiset<std::string>{"USD000TODTOM/B/", "USD000UTSTOM/B/", "EUR_RUB__TOM/S/"}));
  a = me->Run("WD_ORDERS", {{"BUYSELL", "B"}});
  EXPECT_EQ(a.text, "2 orders are withdrawn (315)");
  EXPECT_EQ(active(), (std::multiset<std::string>{"EUR_RUB__TOM/S/"}));
  // The market maker's orders stay.
  auto maker = Trader("MU0002", "demo2");
  size_t makers = 0;
  for (const Values& o : maker->Open("ORDERS"))
    makers += o.at("STATUS") == "O";
  EXPECT_EQ(makers, 8u);

  // A packet of order numbers: one of another firm refuses the whole packet.
  const std::string euro =
      Number(me->Run("ORDER", Order("S", "102", "1", "EUR_RUB__TOM")), "ORDERNO");
  const exsim::Field& field = Trade().FindTransaction("WD_ORDERS_PKT")->input[0];
  auto packet = [&](std::initializer_list<std::string> numbers) {
    std::string params;
    for (const std::string& n : numbers)
      params += exsim::FormatFieldText(field, n);
    return params;
  };
  a = me->RunRaw("WD_ORDERS_PKT", packet({euro, "1"}));
  EXPECT_EQ(a.text, "ERROR: Order 1 belongs to another firm (313)");
  EXPECT_EQ(active().size(), 2u);
  a = me->RunRaw("WD_ORDERS_PKT", packet({euro, "999"}));
  EXPECT_EQ(a.text, "ERROR: Order 999 is not found (311)");
  a = me->RunRaw("WD_ORDERS_PKT", packet({euro, euro}));
  EXPECT_EQ(a.text, "1 orders are withdrawn (315)");
  EXPECT_EQ(active().size(), 1u);
  // A parameter string that is not whole blocks is refused.
  EXPECT_EQ(me->RunRaw("WD_ORDERS_PKT", packet({euro}) + "1").text,
            "ERROR: Invalid parameters of WD_ORDERS_PKT (397)");
}

// Amending a resting order: a new price and balance, kept fields when blank, a price that
// would trade refused, another firm's or an inactive order refused.
TEST_F(FxMarket, AmendOrder) {
  auto me = Trader();
  const std::string order = Number(me->Run("ORDER", Order("B", "92.1", "2")), "ORDERNO");
  ASSERT_FALSE(order.empty());
  auto balance = [&] {
    for (const Values& o : me->Open("ORDERS"))
      if (o.at("ORDERNO") == Wire(Trade(), "ORDERS", "ORDERNO", order))
        return o.at("BALANCE") + "@" + o.at("PRICE");
    return std::string();
  };
  Answer a = me->Run("AMEND_ORDER", {{"ORDERNO", order}, {"PRICE", "92.2"}, {"QUANTITY", "5"}});
  ASSERT_TRUE(a.done) << a.text;
  EXPECT_EQ(a.text, "Order " + order + " is amended (113)");
  EXPECT_EQ(balance(), Wire(Trade(), "ORDERS", "BALANCE", "5") + "@" +
                           Wire(Trade(), "ORDERS", "PRICE", "92.2"));
  // A blank price keeps it.
  ASSERT_TRUE(me->Run("AMEND_ORDER", {{"ORDERNO", order}, {"QUANTITY", "4"}}).done);
  EXPECT_EQ(balance(), Wire(Trade(), "ORDERS", "BALANCE", "4") + "@" +
                           Wire(Trade(), "ORDERS", "PRICE", "92.2"));
  // The best offer is 92.60: a bid at it would trade.
  EXPECT_EQ(me->Run("AMEND_ORDER", {{"ORDERNO", order}, {"PRICE", "92.6"}}).text,
            "ERROR: The new price of order " + order + " would trade; enter a new order (317)");
  EXPECT_EQ(me->Run("AMEND_ORDER", {{"ORDERNO", "1"}, {"PRICE", "92.7"}}).text,
            "ERROR: Order 1 belongs to another firm (313)");
  ASSERT_TRUE(me->Run("WD_ORDER_BY_NUMBER", {{"ORDERNO", order}}).done);
  EXPECT_EQ(me->Run("AMEND_ORDER", {{"ORDERNO", order}, {"PRICE", "92.2"}}).text,
            "ERROR: Order " + order + " is not active (312)");
}

// WD_NEGDEAL with a deal number withdraws that deal alone, or rejects it with SENTRECV "R".
TEST_F(FxMarket, WithdrawNegdealByNumber) {
  auto me = Trader();
  auto maker = Trader("MU0002", "demo2");
  const Values deal = {{"SECBOARD", "CNGD"}, {"SECCODE", "USD000UTSTOM"}, {"BUYSELL", "B"},
                       {"PRICE", "92.5"},    {"QUANTITY", "3"},           {"CPFIRMID", "MB0002"}};
  const std::string first = Number(me->Run("NEGDEAL", deal), "DEALNO");
  const std::string second = Number(me->Run("NEGDEAL", deal), "DEALNO");
  Answer a = me->Run("WD_NEGDEAL", {{"DEALNO", first}});
  EXPECT_EQ(a.text, "Negdeal " + first + " is withdrawn (358)");
  size_t active = 0;
  for (const Values& d : me->Open("NEGDEALS"))
    active += d.at("STATUS") == "O";
  EXPECT_EQ(active, 1u);
  a = maker->Run("WD_NEGDEAL", {{"DEALNO", second}, {"SENTRECV", "R"}});
  EXPECT_EQ(a.text, "Negdeal " + second + " is withdrawn (358)");
  EXPECT_EQ(me->Run("WD_NEGDEAL", {{"DEALNO", second}}).text,
            "ERROR: Negdeal " + second + " is not active (354)");
}

// Negotiated deals: sent, accepted, matched by the counterparty's own entry, withdrawn,
// rejected; the complex form between two accounts of one firm.
TEST_F(FxMarket, NegotiatedDeals) {
  auto me = Trader();
  auto maker = Trader("MU0002", "demo2");
  auto third = Trader("MU0004", "demo4");
  const Values deal = {{"SECBOARD", "CNGD"}, {"SECCODE", "USD000UTSTOM"}, {"BUYSELL", "B"},
                       {"PRICE", "92.5"},    {"QUANTITY", "3"},           {"CPFIRMID", "MB0002"}};
  Answer a = me->Run("NEGDEAL", deal);
  ASSERT_TRUE(a.done) << a.text;
  const std::string first = Number(a, "DEALNO");
  EXPECT_EQ(a.text, "Negdeal " + first + " is registered (120)");
  ASSERT_EQ(maker->Open("NEGDEALS").size(), 1u);
  EXPECT_TRUE(third->Open("NEGDEALS").empty());
  ASSERT_EQ(me->Open("NEGDEALBOOK", {{"SECBOARD", "CNGD"}, {"SECCODE", "USD000UTSTOM"}}).size(),
            1u);

  // Accepting: only the firm the deal is addressed to, with the same terms.
  Values accept = deal;
  accept["BUYSELL"] = "S";
  accept["CPFIRMID"] = "MB0001";
  accept["ACCEPTEDORDERNO"] = first;
  Values wrong = accept;
  wrong["QUANTITY"] = "4";
  EXPECT_EQ(maker->Run("NEGDEAL", wrong).text,
            "ERROR: Negdeal " + first + " has other terms (356)");
  Values stranger = accept;
  EXPECT_EQ(third->Run("NEGDEAL", stranger).text,
            "ERROR: Negdeal " + first + " is not addressed to your firm (355)");
  a = maker->Run("NEGDEAL", accept);
  ASSERT_TRUE(a.done) << a.text;
  EXPECT_NE(a.all.find("is matched (121)"), std::string::npos);
  const Rows deals = me->Open("NEGDEALS");
  ASSERT_EQ(deals.size(), 2u);
  for (const Values& d : deals)
    EXPECT_EQ(d.at("STATUS"), "M");
  EXPECT_TRUE(me->Open("NEGDEALBOOK", {{"SECBOARD", "CNGD"}, {"SECCODE", "USD000UTSTOM"}}).empty());
  const Rows trades = me->Open("TRADES");
  ASSERT_EQ(trades.size(), 1u);
  EXPECT_EQ(trades[0].at("TRADETYPE"), "N");
  EXPECT_EQ(trades[0].at("CPFIRMID"), "MB0002");
  EXPECT_EQ(trades[0].at("VALUE"), Wire(Trade(), "TRADES", "VALUE", "277500"));

  // The counterparty's own entry with the same terms and match reference matches too.
  Values sent = deal;
  sent["MATCHREF"] = "REF7";
  ASSERT_TRUE(me->Run("NEGDEAL", sent).done);
  Values mirror = accept;
  mirror.erase("ACCEPTEDORDERNO");
  mirror["MATCHREF"] = "REF8";
  const std::string unmatched = Number(maker->Run("NEGDEAL", mirror), "DEALNO");
  mirror["MATCHREF"] = "REF7";
  a = maker->Run("NEGDEAL", mirror);
  EXPECT_NE(a.all.find("is matched (121)"), std::string::npos);

  // Withdrawn by its sender, rejected by its addressee, untouchable for others.
  EXPECT_EQ(third->Run("WD_NEGDEAL_BY_NUMBER", {{"DEALNO", unmatched}}).text,
            "ERROR: Negdeal " + unmatched + " belongs to another firm (359)");
  EXPECT_EQ(me->Run("WD_NEGDEAL_BY_NUMBER", {{"DEALNO", unmatched}}).text,
            "ERROR: Negdeal " + unmatched + " belongs to another firm (359)");
  a = me->Run("WD_NEGDEAL_BY_NUMBER", {{"DEALNO", unmatched}, {"SENTRECV", "R"}});
  EXPECT_EQ(a.text, "Negdeal " + unmatched + " is withdrawn (358)");
  EXPECT_EQ(maker->Run("WD_NEGDEAL_BY_NUMBER", {{"DEALNO", unmatched}}).text,
            "ERROR: Negdeal " + unmatched + " is not active (354)");
  ASSERT_TRUE(me->Run("NEGDEAL", deal).done);
  ASSERT_TRUE(me->Run("NEGDEAL", deal).done);
  a = me->Run("WD_NEGDEAL", {{"SECBOARD", "CNGD"}, {"FIRMID", "MB0002"}});
  EXPECT_EQ(a.text, "2 negdeals are withdrawn (357)");

  // Swaps go as swap negdeals only.
  Values swap = deal;
  swap["SECCODE"] = "USD000TODTOM";
  swap["PRICE"] = "0.05";
  EXPECT_EQ(me->Run("NEGDEAL", swap).text,
            "ERROR: Swap instrument USD000TODTOM takes swap orders only (308)");
  EXPECT_EQ(me->Run("NEGDEAL_SWAP", deal).text,
            "ERROR: USD000UTSTOM is not a swap instrument (307)");
  a = me->Run("NEGDEAL_SWAP", swap);
  ASSERT_TRUE(a.done) << a.text;
  ASSERT_TRUE(me->Run("WD_NEGDEAL_BY_NUMBER", {{"DEALNO", Number(a, "DEALNO")}}).done);
  // A swap's price may be below zero; a deal addressed to a user names one of the firm's.
  swap["PRICE"] = "-0.0125";
  swap["CPUSERALIAS"] = "MAKER";
  a = me->Run("NEGDEAL_SWAP", swap);
  ASSERT_TRUE(a.done) << a.text;
  ASSERT_TRUE(me->Run("WD_NEGDEAL_BY_NUMBER", {{"DEALNO", Number(a, "DEALNO")}}).done);
  swap["CPUSERALIAS"] = "DEMO1";
  EXPECT_EQ(me->Run("NEGDEAL_SWAP", swap).text,
            "ERROR: Firm MB0002 has no user of the alias given (353)");

  // Between two accounts of one firm: matched at once.
  a = me->Run("COMPLEX_NEGDEAL", {{"SECBOARD", "CNGD"},
                                  {"SECCODE", "EUR_RUB__TOM"},
                                  {"BUYSELL", "S"},
                                  {"PRICE", "100"},
                                  {"QUANTITY", "2"},
                                  {"ACCOUNT", "MB0001TA0001"},
                                  {"CPFIRMID", "MB0001"},
                                  {"CPACCOUNT", "MB0001TA0002"}});
  ASSERT_TRUE(a.done) << a.text;
  EXPECT_NE(a.all.find("is matched (121)"), std::string::npos);
  size_t own = 0;
  for (const Values& t : me->Open("TRADES"))
    own += t.at("SECCODE") == "EUR_RUB__TOM";
  EXPECT_EQ(own, 2u);
}

// Transfers between accounts: at once within a firm, by both sides' orders between firms.
TEST_F(FxMarket, Transfers) {
  auto me = Trader();
  auto maker = Trader("MU0002", "demo2");
  auto clearing = Clearer();
  const Values inside = {
      {"SECBOARD", "TRAN"},         {"SECCODE", "USD000UTSTOM"}, {"BUYSELL", "S"},
      {"QUANTITY", "700"},          {"ACCOUNT", "MB0001TA0001"}, {"CPFIRMID", "MB0001"},
      {"CPACCOUNT", "MB0001TA0002"}};
  Answer a = me->Run("COMPLEX_TRANSFER", inside);
  ASSERT_TRUE(a.done) << a.text;
  EXPECT_NE(a.all.find("is made (131)"), std::string::npos);
  const Rows transfers = me->Open("SECTRANSFERS");
  ASSERT_EQ(transfers.size(), 2u);
  EXPECT_EQ(transfers[0].at("STATUS"), "M");
  size_t moves = 0;
  for (const Values& t : me->Open("TRADES"))
    moves += t.at("TRADETYPE") == "F";
  EXPECT_EQ(moves, 2u);
  const Rows hold = clearing->Open("RM_HOLD");
  const Values* from = Find(hold, "ACCOUNT", "MB0001TA0001");
  const Values* to = Find(hold, "ACCOUNT", "MB0001TA0002");
  ASSERT_TRUE(from && to);
  EXPECT_EQ(from->at("BALANCE"), Wire(Clearing(), "RM_HOLD", "BALANCE", "-700"));
  EXPECT_EQ(to->at("BALANCE"), Wire(Clearing(), "RM_HOLD", "BALANCE", "700"));

  // Between firms the transfer waits for the other side's order.
  Values out = inside;
  out["CPFIRMID"] = "MB0002";
  out["CPACCOUNT"] = "MB0002TA0001";
  out["MATCHREF"] = "T1";
  a = me->Run("COMPLEX_TRANSFER", out);
  ASSERT_TRUE(a.done) << a.text;
  const std::string pending = Number(a, "ORDERNO");
  EXPECT_EQ(a.all.find("is made (131)"), std::string::npos);
  EXPECT_EQ(maker->Run("WD_TRANSFER", {{"DEALNO", pending}}).text,
            "ERROR: Transfer order " + pending + " belongs to another firm (363)");
  const Values in = {
      {"SECBOARD", "TRAN"},          {"SECCODE", "USD000UTSTOM"}, {"BUYSELL", "B"},
      {"QUANTITY", "700"},           {"ACCOUNT", "MB0002TA0001"}, {"CPFIRMID", "MB0001"},
      {"CPACCOUNT", "MB0001TA0001"}, {"MATCHREF", "T1"}};
  a = maker->Run("COMPLEX_TRANSFER", in);
  ASSERT_TRUE(a.done) << a.text;
  EXPECT_NE(a.all.find("is made (131)"), std::string::npos);
  EXPECT_EQ(me->Run("WD_TRANSFER", {{"DEALNO", pending}}).text,
            "ERROR: Transfer order " + pending + " is not active (362)");
  // One that is still waiting can be withdrawn by its firm.
  const std::string waiting = Number(me->Run("COMPLEX_TRANSFER", out), "ORDERNO");
  a = me->Run("WD_TRANSFER", {{"DEALNO", waiting}});
  EXPECT_EQ(a.text, "Transfer order " + waiting + " is withdrawn (364)");
  EXPECT_EQ(
      Find(me->Open("SECTRANSFERS"), "ORDERNO", std::string(10 - waiting.size(), '0') + waiting)
          ->at("STATUS"),
      "W");
}

// What the server refuses, and who sees which rows.
TEST_F(FxMarket, RightsAreCheckedByTheServer) {
  auto me = Trader();
  auto viewer = Trader("MU0003", "demo3");
  auto third = Trader("MU0004", "demo4");
  const Values negdeal = {{"SECBOARD", "CNGD"}, {"SECCODE", "USD000UTSTOM"},
                          {"BUYSELL", "B"},     {"PRICE", "92.5"},
                          {"QUANTITY", "3"},    {"CPFIRMID", "MB0002"}};
  const Values transfer = {{"SECBOARD", "TRAN"},
                           {"SECCODE", "USD000UTSTOM"},
                           {"BUYSELL", "S"},
                           {"QUANTITY", "1"},
                           {"ACCOUNT", "MB0001TA0001"},
                           {"CPFIRMID", "MB0001"},
                           {"CPACCOUNT", "MB0002TA0001"}};
  auto with = [](Values v, const std::string& field, const std::string& value) {
    v[field] = value;
    return v;
  };
  struct Case {
    const char* what;
    Session* session;
    const char* transaction;
    Values params;
    const char* refusal;
  };
  const std::vector<Case> cases = {
      {"a user that may not trade", viewer.get(), "ORDER", Order("B", "92", "1"),
       "ERROR: User MU0003 may not trade (340)"},
      {"an order on the negotiated-deal board", me.get(), "ORDER",
       with(Order("B", "92", "1"), "SECBOARD", "CNGD"),
       "ERROR: Board CNGD does not take this kind of order (341)"},
      {"a negdeal on the order board", me.get(), "NEGDEAL", with(negdeal, "SECBOARD", "CETS"),
       "ERROR: Board CETS does not take this kind of order (341)"},
      {"a transfer on the order board", me.get(), "COMPLEX_TRANSFER",
       with(transfer, "SECBOARD", "CETS"),
       "ERROR: Board CETS does not take this kind of order (341)"},
      {"a suspended security", me.get(), "ORDER", Order("B", "11", "1", "HKDRUB_TOM"),
       "ERROR: Trading in HKDRUB_TOM is suspended (342)"},
      {"another firm's account", me.get(), "ORDER",
       Order("B", "92", "1", "USD000UTSTOM", {{"ACCOUNT", "MB0002TA0001"}}),
       "ERROR: Account MB0002TA0001 belongs to another firm (344)"},
      {"an unknown account", me.get(), "ORDER",
       Order("B", "92", "1", "USD000UTSTOM", {{"ACCOUNT", "NOSUCHACC"}}),
       "ERROR: Account NOSUCHACC is not known (345)"},
      {"another firm's client code", me.get(), "ORDER",
       Order("B", "92", "1", "USD000UTSTOM", {{"CLIENTCODE", "C2CLIENT"}}),
       "ERROR: Client code C2CLIENT is not registered for the firm (346)"},
      {"another firm's order",
       me.get(),
       "WD_ORDER_BY_NUMBER",
       {{"ORDERNO", "1"}},
       "ERROR: Order 1 belongs to another firm (313)"},
      {"another firm's orders by filter",
       me.get(),
       "WD_ORDERS",
       {{"FIRMID", "MB0002"}},
       "ERROR: Orders of firm MB0002 cannot be withdrawn (314)"},
      {"a negdeal with the own firm", me.get(), "NEGDEAL", with(negdeal, "CPFIRMID", "MB0001"),
       "ERROR: A negdeal needs another firm as counterparty (352)"},
      {"a negdeal with an unknown firm", me.get(), "NEGDEAL", with(negdeal, "CPFIRMID", "MB0077"),
       "ERROR: Counterparty firm MB0077 is not known (351)"},
      {"a negdeal for another firm's account", me.get(), "NEGDEAL",
       with(negdeal, "ACCOUNT", "MB0003TA0001"),
       "ERROR: Account MB0003TA0001 belongs to another firm (344)"},
      {"a transfer to an account the counterparty does not hold", me.get(), "COMPLEX_TRANSFER",
       transfer, "ERROR: Account MB0002TA0001 belongs to another firm (344)"},
      {"a transfer to the same account", me.get(), "COMPLEX_TRANSFER",
       with(transfer, "CPACCOUNT", "MB0001TA0001"),
       "ERROR: A transfer needs two different accounts (365)"},
      {"another firm's transfer withdrawn by filter",
       me.get(),
       "WD_TRANSFER",
       {{"DEALNO", "1"}, {"FIRMID", "MB0002"}},
       "ERROR: Orders of firm MB0002 cannot be withdrawn (314)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Answer a = c.session->Run(c.transaction, c.params);
    EXPECT_FALSE(a.done);
    EXPECT_EQ(a.text, c.refusal);
  }
  // Nothing of the refusals changed the market: no order of the firm, no deal.
  EXPECT_TRUE(me->Open("ORDERS").empty());
  EXPECT_TRUE(me->Open("NEGDEALS").empty());
  EXPECT_TRUE(me->Open("SECTRANSFERS").empty());
  // Each firm sees its own rows of the private tables, everyone the public ones.
  EXPECT_TRUE(third->Open("ORDERS").empty());
  EXPECT_EQ(Trader("MU0002", "demo2")->Open("ORDERS").size(), 8u);
  for (const Values& a : me->Open("TRDACC"))
    EXPECT_EQ(a.at("FIRMID"), "MB0001");
  EXPECT_EQ(me->Open("TRDACC").size(), 2u);
  EXPECT_EQ(third->Open("CLIENTCODES").size(), 0u);
  EXPECT_EQ(me->Open("FIRMS").size(), 4u);
  EXPECT_EQ(
      third->Open("EXT_ORDERBOOK", {{"SECBOARD", "CETS"}, {"SECCODE", "USD000UTSTOM"}}).size(), 4u);
}

// The stream of other traders' orders moves the market while it runs and stops when told;
// the stream keeps its own book small and every order is one row.
TEST_F(FxMarket, StreamOfOtherTraders) {
  auto stream = Trader("MU0009", "demo9");
  EXPECT_TRUE(stream->Open("ORDERS").empty());
  fSim.Stream(2000);
  // About 600 ms at that rate; a loaded machine may need longer for the first hundred.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  do
    std::this_thread::sleep_for(std::chrono::milliseconds(600));
  while (stream->Open("ORDERS").size() <= 100u && std::chrono::steady_clock::now() < deadline);
  fSim.Stream(0);
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  const Rows orders = stream->Open("ORDERS");
  EXPECT_GT(orders.size(), 100u);
  std::set<std::string> numbers;
  size_t active = 0;
  for (const Values& o : orders) {
    EXPECT_TRUE(numbers.insert(o.at("ORDERNO")).second) << o.at("ORDERNO");
    EXPECT_EQ(o.at("ACCOUNT"), "MB0009TA0001");
    active += o.at("STATUS") == "O";
  }
  EXPECT_LE(active, 41u);
  EXPECT_FALSE(stream->Open("ALL_TRADES").empty());
  // Stopped: nothing more comes.
  EXPECT_EQ(stream->Open("ORDERS").size(), orders.size());
  auto me = Trader();
  EXPECT_TRUE(me->Open("ORDERS").empty());
  // Rates out of range, and a market without a stream user, are refused.
  EXPECT_THROW(fSim.Stream(-1), std::runtime_error);
  EXPECT_THROW(fSim.Stream(1e6), std::runtime_error);
  ExchangeSim demo;
  EXPECT_THROW(demo.Stream(5), std::runtime_error);
  demo.Stream(0);
}

// A client that refreshes its firm's orders and trades every few milliseconds while the
// stream runs ends with exactly the exchange's rows: none lost, none twice, none stale.
TEST_F(FxMarket, RefreshesKeepUpWithTheStream) {
  auto stream = Trader("MU0009", "demo9");
  Session::Followed orders = stream->Follow("ORDERS", 1);
  Session::Followed trades = stream->Follow("TRADES", 2);
  fSim.Stream(3000);
  // Refreshing goes on until the stream has made enough rows, however slow the machine; the
  // time limit only ends a run that would never get there.
  size_t refreshes = 0;
  for (const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
       (refreshes <= 10 || orders.rows.size() <= 100 || trades.rows.empty()) &&
       std::chrono::steady_clock::now() < end;
       ++refreshes) {
    stream->Refresh({&orders, &trades});
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  fSim.Stream(0);
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  // What is pending comes in a few more pages.
  for (int i = 0; i < 100 && stream->Refresh({&orders, &trades}) > 0; ++i) {
  }
  EXPECT_GT(refreshes, 10u);
  EXPECT_GT(orders.rows.size(), 100u);
  EXPECT_FALSE(trades.rows.empty());
  auto byKey = [](const Rows& rows, const char* key) {
    std::map<std::string, Values> out;
    for (const Values& v : rows)
      EXPECT_TRUE(out.emplace(v.at(key), v).second) << v.at(key);
    return out;
  };
  EXPECT_EQ(byKey(Session::RowsOf(orders), "ORDERNO"), byKey(stream->Open("ORDERS"), "ORDERNO"));
  EXPECT_EQ(byKey(Session::RowsOf(trades), "TRADENO"), byKey(stream->Open("TRADES"), "TRADENO"));
}

// The core catalogue of the terminal names tables and fields that the trading engine has,
// and its enumerations do not clash with the engine's in the store (ENUM_ tables).
TEST(FxStructure, CoreCatalogueFitsTheTradingEngine) {
  std::ifstream file(ExchangeSim::DataDir() +
                     "/../../../Core/Session/Catalogues/KQConfiguration00.xml");
  ASSERT_TRUE(file);
  std::stringstream text;
  text << file.rdbuf();
  const std::string xml = text.str();
  const size_t modify = xml.find("<ModifyTables>");
  ASSERT_NE(modify, std::string::npos);
  const std::string modified = xml.substr(modify, xml.find("</ModifyTables>") - modify);
  const std::regex table("<Table Name=\"([A-Z_0-9]+)\"");
  size_t tables = 0;
  for (auto it = std::sregex_iterator(modified.begin(), modified.end(), table);
       it != std::sregex_iterator(); ++it, ++tables)
    EXPECT_NE(Trade().FindTable((*it)[1].str()), nullptr) << (*it)[1];
  EXPECT_GT(tables, 0u);
  const std::regex lookup("SourceField=\"([A-Z_0-9]+)\"\\s+LookupTable=\"([A-Z_0-9]+)\"\\s+"
                          "LookupField=\"([A-Z_0-9]+)\"\\s+ResultField=\"([A-Z_0-9]+)\"");
  for (auto it = std::sregex_iterator(modified.begin(), modified.end(), lookup);
       it != std::sregex_iterator(); ++it) {
    const exsim::Message* target = Trade().FindTable((*it)[2].str());
    ASSERT_NE(target, nullptr) << (*it)[2];
    EXPECT_GE(target->OutputIndex((*it)[3].str()), 0) << (*it)[3];
    EXPECT_GE(target->OutputIndex((*it)[4].str()), 0) << (*it)[4];
  }
  // The store names an enumeration ENUM_ and its name without a leading T before a capital.
  auto storeName = [](std::string name) {
    if (name.size() >= 2 && name[0] == 'T' && name[1] >= 'A' && name[1] <= 'Z')
      name.erase(0, 1);
    for (char& c : name)
      c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return "ENUM_" + name;
  };
  std::set<std::string> served;
  for (const exsim::Interface* iface : {&Trade(), &Clearing()})
    for (const exsim::EnumType& e : iface->enums)
      served.insert(storeName(e.name));
  const std::regex enumType("<EnumType Name=\"([A-Za-z_0-9]+)\"");
  for (auto it = std::sregex_iterator(xml.begin(), xml.end(), enumType);
       it != std::sregex_iterator(); ++it)
    EXPECT_EQ(served.count(storeName((*it)[1].str())), 0u) << (*it)[1];
  EXPECT_TRUE(served.count("ENUM_BUYSELL"));
}

// An engine whose table of a known name has other fields cannot join the market; one with
// the same fields shares the table.
TEST(FxStructure, EnginesShareTablesOfTheSameLayout) {
  exsim::Market market(Trade());
  EXPECT_EQ(market.AddEngine(Clearing()), 1u);
  EXPECT_EQ(market.Iface().TableIndex("SYSTIME"),
            market.MarketTable(1, Clearing().TableIndex("SYSTIME")));
  EXPECT_EQ(market.MarketTable(1, static_cast<int>(Clearing().tables.size())), -1);
  exsim::Interface other = exsim::ParseInterface("interface OTHER\n"
                                                 "table ORDERS attributes=1\n"
                                                 "  out ORDERNO int 12 key\n");
  EXPECT_THROW(market.AddEngine(other), std::runtime_error);
}

// The negdeal book is cleared on every update: a deal that leaves it makes the next refresh
// a block without rows when none is left, and nothing after that.
TEST(FxStructure, TheNegdealBookLosesDealsThatAreNoLongerActive) {
  exsim::Market market(Trade());
  market.AddEngine(Clearing());
  market.LoadFile(ExchangeSim::DataDir() + "/fx.market");
  exsim::User trader;
  trader.id = "MU0001";
  trader.firm = "MB0001";
  std::string language = "E";
  exsim::TransactionContext context{&trader, &language};
  const exsim::Message& book = *Trade().FindTable("NEGDEALBOOK");
  const std::string filter = Params(book, {{"SECBOARD", "CNGD"}, {"SECCODE", "USD000UTSTOM"}});
  const int index = market.Iface().TableIndex("NEGDEALBOOK");
  exsim::TableCursor cursor;
  std::string rows;
  EXPECT_EQ(market.CollectRows(index, filter, cursor, 0, rows), 0);
  const exsim::TransactionReply placed =
      market.Execute("NEGDEAL",
                     Params(*Trade().FindTransaction("NEGDEAL"), {{"SECBOARD", "CNGD"},
                                                                  {"SECCODE", "USD000UTSTOM"},
                                                                  {"BUYSELL", "S"},
                                                                  {"PRICE", "93"},
                                                                  {"QUANTITY", "1"},
                                                                  {"CPFIRMID", "MB0002"}}),
                     context);
  ASSERT_EQ(placed.type, 0u) << placed.text;
  EXPECT_EQ(market.CollectRows(index, filter, cursor, 0, rows), 1);
  rows.clear();
  ASSERT_EQ(
      market
          .Execute("WD_NEGDEAL_BY_NUMBER",
                   Params(*Trade().FindTransaction("WD_NEGDEAL_BY_NUMBER"), {{"DEALNO", "1"}}),
                   context)
          .type,
      0u);
  EXPECT_EQ(market.CollectRows(index, filter, cursor, 0, rows), -1);
  EXPECT_TRUE(rows.empty());
  EXPECT_EQ(market.CollectRows(index, filter, cursor, 0, rows), 0);
}

TEST(FxStructure, YieldAnswersThePriceOrTheYieldAskedFor) {
  exsim::Market market(Trade());
  market.AddEngine(Clearing());
  market.LoadFile(ExchangeSim::DataDir() + "/fx.market");
  const exsim::Message& yield = *Trade().FindTable("YIELD");
  const int index = market.Iface().TableIndex("YIELD");
  struct Case {
    const char* given;
    const char* value;
    const char* wanted;
    const char* answer;
  };
  const Case cases[] = {{"YIELD", "5", "PRICE", "95.2381"}, {"PRICE", "80", "YIELD", "25.0000"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.given);
    const std::string params = Params(yield, {{"SECBOARD", "CETS"},
                                              {"SECCODE", "USD000UTSTOM"},
                                              {"TRADEDATE", "20270104"},
                                              {c.given, c.value}});
    exsim::TableCursor cursor;
    std::string rows;
    ASSERT_EQ(market.CollectRows(index, params, cursor, 0, rows), 1);
    const exsim::Field& wanted = yield.output[size_t(yield.OutputIndex(c.wanted))];
    EXPECT_NE(rows.find(exsim::FormatFieldText(wanted, c.answer)), std::string::npos);
  }
  // Neither given, or both: no answer.
  exsim::TableCursor cursor;
  std::string rows;
  EXPECT_EQ(market.CollectRows(index, Params(yield, {{"SECCODE", "NONE"}}), cursor, 0, rows), 0);
}

// The negdeal book narrowed by settlement code and firm; the price-move limits by board,
// security and settlement code; one order and one deal, only for the firms they name.
TEST_F(FxMarket, InformationTablesAnswerWhatTheyAreAskedFor) {
  auto me = Trader();
  auto maker = Trader("MU0002", "demo2");
  auto third = Trader("MU0004", "demo4");
  Values deal = {{"SECBOARD", "CNGD"}, {"SECCODE", "USD000UTSTOM"}, {"BUYSELL", "B"},
                 {"PRICE", "92.5"},    {"QUANTITY", "3"},           {"CPFIRMID", "MB0002"},
                 {"SETTLECODE", "T0"}};
  Answer a = me->Run("NEGDEAL", deal);
  ASSERT_TRUE(a.done) << a.text;
  const std::string todays = Number(a, "DEALNO");
  deal["SETTLECODE"] = "T1";
  ASSERT_TRUE(me->Run("NEGDEAL", deal).done);
  // Other terms than the two above: it does not match either.
  deal["CPFIRMID"] = "MB0001";
  deal["BUYSELL"] = "S";
  deal["PRICE"] = "92.7";
  ASSERT_TRUE(maker->Run("NEGDEAL", deal).done);
  const Values book = {{"SECBOARD", "CNGD"}, {"SECCODE", "USD000UTSTOM"}};
  EXPECT_EQ(me->Open("NEGDEALBOOK", book).size(), 3u);
  Values narrowed = book;
  narrowed["SETTLECODE"] = "T0";
  const Rows t0 = me->Open("NEGDEALBOOK", narrowed);
  ASSERT_EQ(t0.size(), 1u);
  EXPECT_EQ(t0[0].at("DEALNO"), Wire(Trade(), "NEGDEALBOOK", "DEALNO", todays));
  EXPECT_EQ(t0[0].at("ORDERNO"), t0[0].at("DEALNO"));
  EXPECT_EQ(t0[0].at("SETTLEDATE"), "20261231");
  narrowed["SETTLECODE"] = "T1";
  narrowed["FIRMID"] = "MB0002";
  const Rows maker1 = me->Open("NEGDEALBOOK", narrowed);
  ASSERT_EQ(maker1.size(), 1u);
  EXPECT_EQ(maker1[0].at("BUYSELL"), "S");

  struct Limit {
    const char* board;
    const char* code;
    const char* settle;
    size_t rows;
    const char* lower;
  };
  const Limit limits[] = {{"CETS", "USD000UTSTOM", "T1", 1, "87.875"},
                          {"CNGD", "USD000UTSTOM", "T0", 1, "87.8"},
                          {"CETS", "USD000UTSTOM", "T0", 0, ""},
                          {"CETS", "CNYRUB_TOM", "T1", 0, ""}};
  for (const Limit& l : limits) {
    SCOPED_TRACE(std::string(l.board) + " " + l.code + " " + l.settle);
    const Rows rows = me->Open("PRICEMOVELIMIT", {{"SECBOARD", l.board},
                                                  {"SECCODE", l.code},
                                                  {"SETTLECODE", l.settle},
                                                  {"ISOPENREPO", " "}});
    ASSERT_EQ(rows.size(), l.rows);
    if (l.rows) {
      EXPECT_EQ(rows[0].at("LOWERLIMIT"), Wire(Trade(), "PRICEMOVELIMIT", "LOWERLIMIT", l.lower));
    }
  }

  a = me->Run("ORDER", {{"SECBOARD", "CETS"},
                        {"SECCODE", "USD000UTSTOM"},
                        {"BUYSELL", "B"},
                        {"PRICE", "90"},
                        {"QUANTITY", "2"},
                        {"BROKERREF", "info"}});
  ASSERT_TRUE(a.done) << a.text;
  const std::string order = Number(a, "ORDERNO");
  const Rows mine = me->Open("ONEORDER", {{"ORDERNO", order}});
  ASSERT_EQ(mine.size(), 1u);
  EXPECT_EQ(mine[0].at("BROKERREF"), "info");
  EXPECT_EQ(mine[0].at("PRICE"), Wire(Trade(), "ONEORDER", "PRICE", "90"));
  EXPECT_EQ(mine[0].at("MKTLIMIT"), "L");
  EXPECT_TRUE(third->Open("ONEORDER", {{"ORDERNO", order}}).empty());
  const Rows deals = maker->Open("ONENEGDEAL", {{"ORDERNO", todays}});
  ASSERT_EQ(deals.size(), 1u);
  EXPECT_EQ(deals[0].at("CPFIRMID"), "MB0002");
  EXPECT_EQ(deals[0].at("DEALNO"), Wire(Trade(), "ONENEGDEAL", "DEALNO", todays));
  EXPECT_TRUE(third->Open("ONENEGDEAL", {{"ORDERNO", todays}}).empty());
}

// MESSAGE_SEND: an administrator's message to one user, one firm, one exchange's firms or to
// all becomes a BCMESSAGES row; a trader may not send, and a second recipient, an unknown
// one or an empty text is refused.
TEST_F(FxMarket, AnAdministratorSendsMessages) {
  auto trader = Trader();
  const Answer refused = trader->Run("MESSAGE_SEND", {{"MESSAGE", "hello"}});
  EXPECT_FALSE(refused.done);
  EXPECT_NE(refused.text.find("(371)"), std::string::npos) << refused.text;

  auto admin = Trader("MA0001", "admin1");
  struct Case {
    Values params;
    const char* code; // of the refusal; empty: done
    const char* toAll;
    const char* toUser;
    const char* toFirm;
  };
  const Case cases[] = {
      {{{"MESSAGE", "to the firm"}, {"FIRMIDTO", "MB0002"}}, "", "N", "", "MB0002"},
      {{{"MESSAGE", "to the user"}, {"USERIDTO", "MU0004"}, {"URGENCY", "U"}},
       "",
       "N",
       "MU0004",
       ""},
      {{{"MESSAGE", "to the exchange"}, {"EXCHANGE", "QLPZ"}}, "", "N", "", "QLPZ"},
      {{{"MESSAGE", "to all"}}, "", "Y", "", ""},
      {{{"MESSAGE", "two"}, {"FIRMIDTO", "MB0002"}, {"USERIDTO", "MU0004"}}, "(373)", "", "", ""},
      {{{"MESSAGE", "unknown"}, {"FIRMIDTO", "MB7777"}}, "(374)", "", "", ""},
      {{{"MESSAGE", "unknown"}, {"EXCHANGE", "NONE"}}, "(374)", "", "", ""},
      {{{"FIRMIDTO", "MB0002"}}, "(372)", "", "", ""},
  };
  size_t sent = admin->Open("BCMESSAGES").size();
  for (const Case& c : cases) {
    const std::string text = c.params.count("MESSAGE") ? c.params.at("MESSAGE") : "";
    SCOPED_TRACE(text);
    const Answer a = admin->Run("MESSAGE_SEND", c.params);
    EXPECT_EQ(a.done, *c.code == 0) << a.text;
    const Rows rows = admin->Open("BCMESSAGES");
    if (*c.code != 0) {
      EXPECT_NE(a.text.find(c.code), std::string::npos) << a.text;
      EXPECT_EQ(rows.size(), sent);
      continue;
    }
    ASSERT_EQ(rows.size(), ++sent);
    const Values* row = Find(rows, "MSGTEXT", text);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->at("FROMUSER"), "MA0001");
    EXPECT_EQ(row->at("TOALL"), c.toAll);
    EXPECT_EQ(row->at("TOUSER"), c.toUser);
    EXPECT_EQ(row->at("TOFIRM"), c.toFirm);
    EXPECT_EQ(row->at("URGENCY"), c.params.count("URGENCY") ? "Y" : "N");
    EXPECT_NE(a.all.find("MSGNO=" + std::to_string(sent)), std::string::npos) << a.all;
  }
}

// SET_LIMIT1: an administrator sets the external limit of a firm's position; a trader may
// not; an unknown position or a bad flag is refused; without leave to breach, a limit in force
// that the planned position already breaks is refused and the position keeps its limit.
TEST_F(FxMarket, AnAdministratorSetsExternalFirmLimits) {
  const Values position = {
      {"FIRMID", "MB0001"}, {"TAG", "TRAD"}, {"CURRCODE", "RUB"}, {"BANKACCID", "MB0001BA0001"}};
  const auto with = [&](const Values& extra) {
    Values all = position;
    for (const auto& [name, value] : extra)
      all[name] = value;
    return all;
  };
  auto trader = Trader();
  const Answer refused = trader->Run("SET_LIMIT1", with({{"LIMIT1", "100"}}));
  EXPECT_FALSE(refused.done);
  EXPECT_NE(refused.text.find("(375)"), std::string::npos) << refused.text;

  auto admin = Trader("MA0001", "admin1");
  const auto limitOf = [&] {
    const Rows rows = admin->Open("POSITIONS");
    const Values* row = Find(rows, "CURRCODE", "RUB");
    return row ? std::make_pair(row->at("LIMIT1"), row->at("LIMIT1SET"))
               : std::make_pair(std::string("none"), std::string());
  };
  struct Case {
    Values params;
    const char* code; // of the refusal; empty: done
    const char* limit;
    const char* set;
  };
  // The demo firm plans 500000000.00 roubles.
  const Case cases[] = {
      {with({{"LIMIT1", "1000.50"}}), "", "1000.50", "Y"},
      {with({{"LIMIT1", "200"}, {"LIMIT1SET", "N"}, {"ALLOWBREACH", "N"}}), "", "200.00", "N"},
      {with({{"LIMIT1", "-600000000"}, {"ALLOWBREACH", "N"}}), "(377)", "200.00", "N"},
      {with({{"LIMIT1", "-600000000"}, {"ALLOWBREACH", "Y"}}), "", "-600000000.00", "Y"},
      {with({{"LIMIT1", "5"}, {"CURRCODE", "JPY"}}), "(376)", "-600000000.00", "Y"},
      {with({{"LIMIT1", "5"}, {"LIMIT1SET", "X"}}), "(397)", "-600000000.00", "Y"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.params.at("LIMIT1") + " " + c.code);
    const Answer a = admin->Run("SET_LIMIT1", c.params);
    EXPECT_EQ(a.done, *c.code == 0) << a.text;
    if (*c.code != 0) {
      EXPECT_NE(a.text.find(c.code), std::string::npos) << a.text;
    }
    const auto [limit, set] = limitOf();
    EXPECT_EQ(limit, Wire(Trade(), "POSITIONS", "LIMIT1", c.limit));
    EXPECT_EQ(set, c.set);
  }
}

// "negdeal" lines of a market file: deals addressed to a firm, active or withdrawn, that the
// firm accepts by number; a withdrawn one is not active.
TEST(FxStructure, NegdealLinesAddressDealsToAFirm) {
  exsim::Market market(Trade());
  market.AddEngine(Clearing());
  market.LoadFile(ExchangeSim::DataDir() + "/fx.market");
  market.LoadFile(ExchangeSim::DataDir() + "/negdeals.market");
  EXPECT_THROW(market.LoadText("negdeal MU0002 MB0002 MB0001 CNGD USD000UTSTOM S 92.5 1 X"),
               std::runtime_error);
  exsim::User trader;
  trader.id = "MU0001";
  trader.firm = "MB0001";
  std::string language = "E";
  exsim::TransactionContext context{&trader, &language};
  const exsim::Message& negdeal = *Trade().FindTransaction("NEGDEAL");
  const auto accept = [&](const char* number, const char* price, const char* lots) {
    return market.Execute("NEGDEAL",
                          Params(negdeal, {{"SECBOARD", "CNGD"},
                                           {"SECCODE", "USD000UTSTOM"},
                                           {"BUYSELL", "B"},
                                           {"PRICE", price},
                                           {"QUANTITY", lots},
                                           {"CPFIRMID", "MB0002"},
                                           {"ACCEPTEDORDERNO", number}}),
                          context);
  };
  const exsim::TransactionReply withdrawn = accept("3", "92.6", "5");
  EXPECT_NE(withdrawn.text.find("(354)"), std::string::npos) << withdrawn.text;
  const exsim::TransactionReply taken = accept("1", "92.5", "3");
  EXPECT_EQ(taken.type, 0u) << taken.text;
  EXPECT_NE(taken.text.find("is matched (121)"), std::string::npos) << taken.text;
  const exsim::TransactionReply again = accept("1", "92.5", "3");
  EXPECT_NE(again.text.find("(354)"), std::string::npos) << again.text;
}

// WD_NEGDEAL's conditions of a whole board and a user of the firm; a complex deal without a
// price is a risk transfer of an interface without RISK_TRANSFER, an ordinary deal without one
// is still refused.
TEST_F(FxMarket, NegdealConditionsAndRiskTransfersAsComplexDeals) {
  auto me = Trader();
  auto other = Trader("MU0005", "demo5");
  const Values deal = {{"SECBOARD", "CNGD"}, {"SECCODE", "USD000UTSTOM"}, {"BUYSELL", "B"},
                       {"PRICE", "92.5"},    {"QUANTITY", "1"},           {"CPFIRMID", "MB0002"}};
  ASSERT_TRUE(me->Run("NEGDEAL", deal).done);
  ASSERT_TRUE(other->Run("NEGDEAL", deal).done);
  Values euro = deal;
  euro["SECCODE"] = "EUR_RUB__TOM";
  ASSERT_TRUE(other->Run("NEGDEAL", euro).done);
  Answer a = me->Run(
      "WD_NEGDEAL",
      {{"USERID", "MU0005"}, {"SECCODE", "USD000UTSTOM"}, {"SECBOARD", "CNGD"}, {"SENTRECV", "S"}});
  EXPECT_EQ(a.text, "1 negdeals are withdrawn (357)");
  a = me->Run("WD_NEGDEAL", {{"BOARDID", "CETS"}, {"SENTRECV", "S"}});
  EXPECT_EQ(a.text, "0 negdeals are withdrawn (357)");
  a = me->Run("WD_NEGDEAL", {{"BOARDID", "CNGD"}, {"SENTRECV", "S"}});
  EXPECT_EQ(a.text, "2 negdeals are withdrawn (357)");

  Values risk = {{"SECBOARD", "CNGD"},
                 {"SECCODE", "USD000UTSTOM"},
                 {"BUYSELL", "S"},
                 {"QUANTITY", "2"},
                 {"ACCOUNT", "MB0001TA0001"},
                 {"CPFIRMID", "MB0002"},
                 {"CPACCOUNT", "MB0002TA0001"}};
  a = me->Run("COMPLEX_NEGDEAL", risk);
  ASSERT_TRUE(a.done) << a.text;
  EXPECT_NE(a.all.find("is registered (120)"), std::string::npos) << a.all;
  risk["PRICE"] = "0";
  EXPECT_EQ(me->Run("COMPLEX_NEGDEAL", risk).text, "ERROR: Price must be positive (305)");
  Values priceless = deal;
  priceless.erase("PRICE");
  EXPECT_EQ(me->Run("NEGDEAL", priceless).text, "ERROR: Price must be positive (305)");
}
