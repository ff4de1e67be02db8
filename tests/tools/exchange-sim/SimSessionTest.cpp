// Sessions with the local exchange over real TCP, started through the test fixture: a
// scripted session in both protocol modes with and without compression, the data
// requests, paging, reconnection, discovery listeners and every scripted fault.

#include "Libs/Win1251.h"
#include "tests/support/ExchangeSim.h"
#include "tests/tools/exchange-sim/SimTestClient.h"
#include "tools/exchange-sim/SimInterface.h"
#include "tools/exchange-sim/SimMarket.h"
#include "tools/exchange-sim/SimServer.h"

#include <gtest/gtest.h>

#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <thread>

using namespace simtest;
using exsim::Reader;
using exsim::Writer;
using tt_test::ExchangeSim;
using tt_test::ExchangeSimOptions;
using namespace std::string_literals;

namespace {

// The function-local static loads the interface on the first call and keeps it until the process
// ends, so tests may hold references to its tables and transactions. Offsets, lengths and table
// indexes in the expectations are taken from here instead of being written out as numbers.
const exsim::Interface& Iface() {
  static const exsim::Interface kIface =
      exsim::LoadInterface(ExchangeSim::DataDir() + "/currency.iface");
  return kIface;
}

ExchangeSimOptions WithConfig(std::vector<std::string> lines) {
  ExchangeSimOptions options;
  options.extraConfig = std::move(lines);
  return options;
}

// A fixed-width parameter string: every input field's text in order, defaults elsewhere.
std::string Params(const exsim::Message& m, const std::map<std::string, std::string>& values) {
  std::string out;
  // The loop follows the message's fields, not the map, so the order of values does not matter. A
  // name in the map that is not an input field has no effect and leaves the default in place, so
  // check the spelling against the interface when a parameter seems to be ignored.
  for (const exsim::Field& f : m.input) {
    const auto it = values.find(f.name);
    out += exsim::FormatFieldText(f, it == values.end() ? f.defaultValue : it->second);
  }
  return out;
}

std::string OrderParams(const std::string& side, const std::string& price, const std::string& lots,
                        const std::string& code = "USD000UTSTOM") {
  return Params(*Iface().FindTransaction("ORDER"), {{"SECBOARD", "CETS"},
                                                    {"SECCODE", code},
                                                    {"BUYSELL", side},
                                                    {"PRICE", price},
                                                    {"QUANTITY", lots}});
}

// The largest book expected in these tests has 5 rows, so a depth of 10 does not cut any of the
// expected counts.
std::string BookParams(const std::string& code) {
  return Params(*Iface().FindTable("EXT_ORDERBOOK"),
                {{"SECBOARD", "CETS"}, {"SECCODE", code}, {"DEPTH", "10"}});
}

// One open table as a client keeps it.
struct Opened {
  // RefreshRequest writes -1 to end its list, so a table has to be opened before it is put into a
  // request.
  int32_t handle = -1;
  // Picked by the test and passed to ParseOpen, not sent when the table is opened. It goes out
  // with each refresh and comes back on the block, which is how FindBlock tells the tables apart.
  int32_t ref = 0;
  std::string cookie; // new mode only
  std::vector<Row> rows;
};

// What an open reply carries: the handle, the rows and (new mode) the cookie.
Opened ParseOpen(const Packet& p, int32_t ref) {
  Opened t;
  std::string after;
  const std::string data = DataOf(p.body, &after);
  Reader r(data);
  t.handle = r.I32();
  // The row count is read as an argument, before ParseRows starts on the rows themselves. The
  // AtEnd check below then proves that the count and the row lengths use up the data exactly.
  t.rows = ParseRows(r, r.I32());
  EXPECT_TRUE(r.AtEnd());
  t.cookie = after;
  t.ref = ref;
  return t;
}

// Builds the body of request 6: handle and ref for each table, in new mode also the low byte of
// the handle and the last cookie, then -1. An empty list gives just the terminator. The cookie
// tells the server what the client has seen, so replies must go through ApplyRefresh before the
// next request is built.
std::string RefreshRequest(Mode mode, const std::vector<const Opened*>& tables) {
  Writer w;
  for (const Opened* t : tables) {
    w.I32(t->handle);
    w.I32(t->ref);
    if (mode == Mode::New) {
      w.U8(static_cast<uint8_t>(t->handle));
      w.ShortStr(t->cookie);
    }
  }
  w.I32(-1);
  return w.Data();
}

// Applies the refreshed cookies of a new-mode refresh reply to the tables and returns the
// blocks.
std::vector<Block> ApplyRefresh(const Packet& p, const std::vector<Opened*>& tables) {
  std::string after;
  std::vector<Block> blocks = ParseRefresh(DataOf(p.body, &after));
  // Old-mode replies carry no cookies after the data, so the tables are left untouched and only
  // the blocks are returned.
  if (!after.empty()) {
    Reader r(after);
    const uint32_t count = r.U32();
    for (uint32_t i = 0; i < count; ++i) {
      const int32_t handle = r.I32();
      const std::string cookie = r.ShortStr();
      // Cookies are matched by handle, while blocks are matched by ref. A handle that belongs to
      // none of the given tables is read and skipped, which keeps the reader in step for the next
      // pair.
      for (Opened* t : tables)
        if (t->handle == handle)
          t->cookie = cookie;
    }
    EXPECT_TRUE(r.AtEnd());
  }
  return blocks;
}

// Null is the normal result for a table that did not change. The pointer refers into the vector
// passed in, so callers keep the blocks in a named variable for as long as they use the result.
const Block* FindBlock(const std::vector<Block>& blocks, int32_t ref) {
  for (const Block& b : blocks)
    if (b.ref == ref)
      return &b;
  return nullptr;
}

// Cuts a field out at its fixed offset, which holds only for a full row, marked by a field count
// of 0. A partial row packs its values differently and needs PartialFields. The name must be an
// output field of the message, and the text keeps its padding.
std::string FieldText(const exsim::Message& m, const Row& row, const char* name) {
  const exsim::Field& f = m.output[static_cast<size_t>(m.OutputIndex(name))];
  EXPECT_EQ(row.fieldCount, 0) << "a full row was expected";
  return row.bytes.substr(static_cast<size_t>(f.offset), static_cast<size_t>(f.size));
}

// The texts of a partial row by field name.
std::map<std::string, std::string> PartialFields(const exsim::Message& m, const Row& row) {
  std::map<std::string, std::string> out;
  // Values in a partial row stand back to back in the order of the index list, so the position is
  // a running sum of sizes and not the field's own offset. With fields of 9 and 10 bytes the
  // second starts at 9 and the row must be 19 bytes long, which the check after the loop confirms.
  size_t at = 0;
  for (uint8_t index : row.fields) {
    const exsim::Field& f = m.output.at(index);
    out[f.name] = row.bytes.substr(at, static_cast<size_t>(f.size));
    at += static_cast<size_t>(f.size);
  }
  EXPECT_EQ(at, row.bytes.size());
  return out;
}

// One way of running the scripted session. The name becomes the suffix of the test name, so it has
// to be unique and made of letters and digits.
struct Variant {
  const char* name;
  Mode mode;
  bool compress;
  bool bzip2;
};

// GoogleTest finds this through the namespace of Variant, so it must stay beside the struct.
// Without it a failure would print the parameter as raw bytes.
void PrintTo(const Variant& v, std::ostream* os) {
  *os << v.name;
}

// Holds no state: each variant starts its own server in the test body, so the order and trade
// numbers expected there begin afresh every time.
class ScriptedSession : public ::testing::TestWithParam<Variant> {};

} // namespace

TEST_P(ScriptedSession, LogonToLogoff) {
  const Variant v = GetParam();
  ExchangeSimOptions options;
  if (v.bzip2)
    options.extraConfig.push_back("bzip2-min 600");
  // In new mode the choice also travels in the logon, but OldLogon is given no such argument, so
  // the server setting has to turn compression off. Settings must be complete before the simulator
  // is constructed from them.
  if (!v.compress)
    options.extraConfig.push_back("compress-old off");
  ExchangeSim sim(options);
  RawClient c(sim.Port(), v.mode, v.compress);
  bool sawDeflate = false, sawBzip2 = false, sawOldZlib = false;
  // All requests of the session go through this wrapper, which gathers the kinds of compression
  // seen in any reply. The flags are only ever raised, and the end of the test compares them with
  // what the variant asked for.
  auto call = [&](uint32_t type, const std::string& body) {
    Packet p = c.Call(type, body);
    EXPECT_FALSE(p.closed) << "request " << type;
    sawDeflate |= (p.header.flags & exsim::kFlagDeflate) != 0;
    sawBzip2 |= (p.header.flags & exsim::kFlagBzip2) != 0;
    // Old mode is judged by lengths instead of flags: a body that is shorter on the wire than its
    // unpacked length was compressed.
    if (v.mode == Mode::Old && p.header.msgLen < p.header.uncLen)
      sawOldZlib = true;
    EXPECT_TRUE(p.hasServerTime) << "request " << type;
    return p;
  };

  // Logon: server time, GUID, server name, logon text with its parameters, session id.
  Packet p = call(1, v.mode == Mode::New ? NewLogon("MU0001", "demo1", v.compress) : OldLogon());
  ASSERT_EQ(p.header.type, 0u);
  const LogonReply logon = ParseLogon(p.body);
  // The server time in the calendar form: the year first, little-endian.
  EXPECT_GE(static_cast<uint8_t>(p.body[0]) | (static_cast<uint8_t>(p.body[1]) << 8), 2024);
  EXPECT_FALSE(logon.guid.empty());
  EXPECT_EQ(logon.serverName, "EXSIM-1");
  EXPECT_EQ(logon.sessionId, 20261231);
  // A NUL parts the readable text from the parameters. The assertion has to stop the test when it
  // is missing, because npos + 1 wraps to 0 and the second comparison would then look at the whole
  // text.
  const size_t nul = logon.text.find('\0');
  ASSERT_NE(nul, std::string::npos);
  EXPECT_EQ(logon.text.substr(0, nul), "User MU0001 is logged on. Firm: MB0001 (206)");
  EXPECT_EQ(logon.text.substr(nul + 1),
            "FI=MB0001;LN=E;UT=1;FT=1;UR=TRADER;EXP=30;MS=0;IFC=IFCBroker_CUR");

  // Server information: kind, session id, the fixed head of 67 bytes, text, system id.
  p = call(16, "");
  ASSERT_EQ(p.header.type, 0u);
  const std::string info = DataOf(p.body);
  // DataOf strips the four-byte length, and the 71 counts it in. At least 67 bytes must be present
  // before the search for the end of the text starts at position 67.
  ASSERT_GE(info.size() + 4, 71u);
  Reader infoReader(info);
  EXPECT_EQ(infoReader.I32(), 2);
  EXPECT_EQ(infoReader.I32(), 20261231);
  const size_t textEnd = info.find('\0', 67);
  ASSERT_NE(textEnd, std::string::npos);
  // Exactly 14 bytes follow the NUL that ends the text. A text of 10 characters would have its NUL
  // at 77 and make the data 77 + 1 + 13 + 1 = 92 bytes long.
  ASSERT_EQ(info.size(), textEnd + 1 + 13 + 1);
  EXPECT_EQ(info.back(), 'C');

  // Structure in both layouts, byte for byte what the interface file gives.
  p = call(2, "");
  EXPECT_EQ(p.header.type, 254u);
  // The expected bytes come from the simulator's own builder, so this proves that the reply brings
  // them through framing and compression unchanged, not that the layout is right. Request 2 names
  // no version and gets layout 1, while request 23 carries the version it wants.
  EXPECT_EQ(DataOf(p.body), exsim::BuildStructure(Iface(), 1));
  Writer version;
  version.U32(2);
  p = call(23, version.Data());
  EXPECT_EQ(p.header.type, 254u);
  EXPECT_EQ(DataOf(p.body), exsim::BuildStructure(Iface(), 2));

  // Open three tables; new-mode handles are table indexes and the cookie follows the data.
  const exsim::Message& secs = *Iface().FindTable("SECURITIES");
  const exsim::Message& orders = *Iface().FindTable("ORDERS");
  const exsim::Message& book = *Iface().FindTable("EXT_ORDERBOOK");
  p = call(4, OpenTable("SECURITIES", "", true));
  ASSERT_EQ(p.header.type, 254u);
  Opened tSecs = ParseOpen(p, 0x100);
  ASSERT_EQ(tSecs.rows.size(), 4u);
  for (const Row& row : tSecs.rows) {
    EXPECT_EQ(row.fieldCount, 0);
    EXPECT_EQ(row.bytes.size(), static_cast<size_t>(secs.outputLength));
  }
  const auto usd = std::find_if(tSecs.rows.begin(), tSecs.rows.end(), [&](const Row& row) {
    return FieldText(secs, row, "SECCODE") == "USD000UTSTOM";
  });
  // Has to stop the test, since the iterator is dereferenced right below.
  ASSERT_NE(usd, tSecs.rows.end());
  // Prices arrive as digits with four implied decimals: 000925000 is 92.50, and the best offer of
  // 92.60 used below reads 000926000.
  EXPECT_EQ(FieldText(secs, *usd, "PREVPRICE"), "000925000");
  // The name is 16 characters long and is filled up with 24 spaces to the field width of 40.
  EXPECT_EQ(FieldText(secs, *usd, "SECNAME"), "USD/RUB tomorrow" + std::string(24, ' '));
  p = call(4, OpenTable("ORDERS", "", true));
  Opened tOrders = ParseOpen(p, 0x200);
  // The demo data starts with 6 orders, which is why the first order placed in a test gets number
  // 7. Adding an order to that data shifts the numbers in several tests.
  EXPECT_EQ(tOrders.rows.size(), 6u);
  p = call(4, OpenTable("EXT_ORDERBOOK", BookParams("USD000UTSTOM"), true));
  Opened tBook = ParseOpen(p, 0x300);
  ASSERT_EQ(tBook.rows.size(), 4u);
  // Rows run from the highest price down: row 0 is the offer at 92.65, row 1 the best offer at
  // 92.60, and the last row is a bid. The checks by row index after the trade rely on this order.
  EXPECT_EQ(FieldText(book, tBook.rows[0], "PRICE"), "000926500");
  EXPECT_EQ(FieldText(book, tBook.rows[3], "BUYSELL"), "B");
  if (v.mode == Mode::New) {
    EXPECT_EQ(tSecs.handle, Iface().TableIndex("SECURITIES"));
    EXPECT_EQ(tBook.handle, Iface().TableIndex("EXT_ORDERBOOK"));
    EXPECT_FALSE(tSecs.cookie.empty());
  } else {
    EXPECT_TRUE(tSecs.cookie.empty());
    EXPECT_NE(tSecs.handle, tOrders.handle);
  }
  // ApplyRefresh writes new cookies through these pointers, and the next RefreshRequest reads them
  // from the same objects. Both lists must name the same tables, or one of them would keep an old
  // cookie and receive its changes again.
  const std::vector<Opened*> all = {&tSecs, &tOrders, &tBook};

  // Nothing changed yet: the refresh carries no blocks.
  p = call(6, RefreshRequest(v.mode, {&tSecs, &tOrders, &tBook}));
  ASSERT_EQ(p.header.type, 254u);
  EXPECT_TRUE(ApplyRefresh(p, all).empty());

  // A buy at 92.65 for 3 lots crosses the best offer (92.60): order row, trade, book.
  p = call(3, Transaction(v.mode, "ORDER", OrderParams("B", "92.65", "3"), 1));
  ASSERT_EQ(p.header.type, 0u);
  const std::string answer = DataOf(p.body);
  EXPECT_EQ(answer.substr(0, answer.find('\0')), "Order 7 is registered (110)");
  // The s suffix is essential. The searched text begins with a NUL, so as a plain C string it
  // would be empty, and a search for an empty string succeeds on any answer. Each result is a
  // text, a NUL and its parameters, with a line break between results.
  EXPECT_NE(answer.find("\0ORDERNO=7\r\nTrade 1 is made (111)\0TRADENO=1;ORDERNO=7"s),
            std::string::npos);

  // The refresh sends only what changed, each block under the client's Ref.
  p = call(6, RefreshRequest(v.mode, {&tSecs, &tOrders, &tBook}));
  ASSERT_EQ(p.header.type, 254u);
  const std::vector<Block> blocks = ApplyRefresh(p, all);
  ASSERT_EQ(blocks.size(), 3u);
  const Block* bSecs = FindBlock(blocks, 0x100);
  ASSERT_NE(bSecs, nullptr);
  ASSERT_EQ(bSecs->rows.size(), 1u);
  const Row& changed = bSecs->rows[0];
  // A count above 0 marks a partial row. The client already holds this security, so only the
  // fields that changed are sent, which is also why SECNAME must be missing below.
  ASSERT_GT(changed.fieldCount, 0);
  EXPECT_TRUE(std::is_sorted(changed.fields.begin(), changed.fields.end()));
  const auto fields = PartialFields(secs, changed);
  // The trade is made at the price of the resting offer, 92.60, and not at the 92.65 the buyer was
  // ready to pay.
  EXPECT_EQ(fields.at("LAST"), "000926000");
  EXPECT_EQ(fields.at("NUMTRADES"), "0000000001");
  EXPECT_EQ(fields.at("VOLTODAY"), "000000000003");
  EXPECT_EQ(fields.count("SECNAME"), 0u);
  const Block* bOrders = FindBlock(blocks, 0x200);
  ASSERT_NE(bOrders, nullptr);
  ASSERT_EQ(bOrders->rows.size(), 2u); // the resting offer's balance, then the new order
  // The offer had 10 lots, of which 3 were taken, so 7 remain. The book row checked further down
  // has to show the same 7.
  EXPECT_EQ(PartialFields(orders, bOrders->rows[0]).at("BALANCE"), "0000000007");
  // The client has never seen this order, so its row comes whole and is read with FieldText,
  // unlike the row before it, which updates a known order.
  EXPECT_EQ(FieldText(orders, bOrders->rows[1], "ORDERNO"), "0000000007");
  EXPECT_EQ(FieldText(orders, bOrders->rows[1], "STATUS"), "M");
  const Block* bBook = FindBlock(blocks, 0x300);
  ASSERT_NE(bBook, nullptr);
  ASSERT_EQ(bBook->rows.size(), 4u); // an order book is always sent whole
  EXPECT_EQ(FieldText(book, bBook->rows[1], "QUANTITY"), "0000000007");

  // A refused transaction: reply type 254 with an error text.
  p = call(3, Transaction(
                  v.mode, "WD_ORDER_BY_NUMBER",
                  Params(*Iface().FindTransaction("WD_ORDER_BY_NUMBER"), {{"ORDERNO", "99"}}), 2));
  EXPECT_EQ(p.header.type, 254u);
  EXPECT_EQ(DataOf(p.body), "ERROR: Order 99 is not found (311)");

  // A resting order, then its withdrawal: the status changes and the book loses the level.
  p = call(3, Transaction(v.mode, "ORDER", OrderParams("B", "90", "4"), 3));
  ASSERT_EQ(p.header.type, 0u);
  p = call(6, RefreshRequest(v.mode, {&tSecs, &tOrders, &tBook}));
  std::vector<Block> placed = ApplyRefresh(p, all);
  ASSERT_NE(FindBlock(placed, 0x300), nullptr);
  // A bid at 90 stays below the offers and rests, adding one level to the four already there.
  EXPECT_EQ(FindBlock(placed, 0x300)->rows.size(), 5u);
  p = call(3, Transaction(
                  v.mode, "WD_ORDER_BY_NUMBER",
                  Params(*Iface().FindTransaction("WD_ORDER_BY_NUMBER"), {{"ORDERNO", "8"}}), 4));
  ASSERT_EQ(p.header.type, 0u);
  // The s suffix keeps the part behind the NUL in the comparison. The balance is the full 4 lots
  // because nothing was traded against this order.
  EXPECT_EQ(DataOf(p.body), "Order 8 is withdrawn (310)\0ORDERNO=8;BALANCE=4"s);
  p = call(6, RefreshRequest(v.mode, {&tSecs, &tOrders, &tBook}));
  const std::vector<Block> withdrawn = ApplyRefresh(p, all);
  ASSERT_NE(FindBlock(withdrawn, 0x200), nullptr);
  ASSERT_EQ(FindBlock(withdrawn, 0x200)->rows.size(), 1u);
  EXPECT_EQ(PartialFields(orders, FindBlock(withdrawn, 0x200)->rows[0]).at("STATUS"), "W");
  ASSERT_NE(FindBlock(withdrawn, 0x300), nullptr);
  EXPECT_EQ(FindBlock(withdrawn, 0x300)->rows.size(), 4u);

  // After this refresh everything has been seen again.
  p = call(6, RefreshRequest(v.mode, {&tSecs, &tOrders, &tBook}));
  EXPECT_TRUE(ApplyRefresh(p, all).empty());

  p = call(10, "");
  EXPECT_EQ(p.header.type, 0u);
  // Logging off leaves the connection open, so a later request is answered with a refusal of type
  // 250 and not with a closed socket.
  p = call(16, "");
  EXPECT_EQ(p.header.type, 250u);
  EXPECT_EQ(DataOf(p.body), "ERROR: You are not logged on (901)");

  // In new mode the header flags must match the variant over the whole session. In old mode
  // neither flag may appear, and compression shows through the lengths alone.
  if (v.mode == Mode::New) {
    EXPECT_EQ(sawDeflate, v.compress); // small replies stay deflate with bzip2 on
    EXPECT_EQ(sawBzip2, v.bzip2);
  } else {
    EXPECT_EQ(sawOldZlib, v.compress);
    EXPECT_FALSE(sawDeflate || sawBzip2);
  }
  EXPECT_EQ(sim.Stop(), 0); // a clean exit, sanitizers included
}

INSTANTIATE_TEST_SUITE_P(Modes, ScriptedSession,
                         ::testing::Values(Variant{"NewPlain", Mode::New, false, false},
                                           Variant{"NewDeflate", Mode::New, true, false},
                                           Variant{"NewBzip2", Mode::New, true, true},
                                           Variant{"OldPlain", Mode::Old, false, false},
                                           Variant{"OldZlib", Mode::Old, true, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SimSession, LogonChecksUserAndPassword) {
  ExchangeSim sim;
  struct Case {
    const char* user;
    const char* password;
    uint32_t type;
  };
  // The second case shows that the letter case of the user name does not matter. A wrong password,
  // an empty one and an unknown user all get the same type and text.
  const Case cases[] = {{"MU0001", "demo1", 0},
                        {"mu0001", "demo1", 0},
                        {"MU0001", "demo2", 253},
                        {"MU0001", "", 253},
                        {"NOBODY", "demo1", 253}};
  for (const Case& k : cases) {
    SCOPED_TRACE(std::string(k.user) + "/" + k.password);
    RawClient c(sim.Port(), Mode::New, true);
    const Packet p = c.Call(1, NewLogon(k.user, k.password, true));
    EXPECT_EQ(p.header.type, k.type);
    if (k.type != 0) {
      // On the logon the text is the body itself, with no length in front, so it is compared
      // without DataOf.
      EXPECT_EQ(p.body, "ERROR: Invalid user name or password (201)");
      // After a failed logon the connection is still served, but other requests are refused as not
      // logged on.
      EXPECT_EQ(c.Call(16, "").header.type, 250u);
    }
  }
  // A Russian user gets the logon text in Windows-1251.
  RawClient c(sim.Port(), Mode::New, false);
  const LogonReply reply = ParseLogon(c.Call(1, NewLogon("MU0002", "demo2", false)).body);
  std::string expected;
  // The literal is UTF-8, so it is converted before comparing. The length used in substr then
  // counts bytes in the same encoding as the reply, where each Cyrillic letter takes one byte.
  Win1251::TryFromUtf8("Пользователь MU0002 зарегистрирован", expected);
  EXPECT_EQ(reply.text.substr(0, expected.size()), expected);
  EXPECT_NE(reply.text.find(";LN=R;"), std::string::npos);
}

TEST(SimSession, OlderClientVersionsAreRefused) {
  // The minimum lies above the 0x60054 that NewLogon reports, as the refusal text shows, so a
  // logon with a valid user and password fails on the version alone.
  ExchangeSim sim(WithConfig({"min-client-version 0x60060"}));
  RawClient fresh(sim.Port(), Mode::New, true);
  Packet p = fresh.Call(1, NewLogon("MU0001", "demo1", true));
  EXPECT_EQ(p.header.type, 249u);
  EXPECT_EQ(p.body, "ERROR: Client version $00060054 is not supported (904)");
  RawClient old(sim.Port(), Mode::Old, false);
  p = old.Call(1, OldLogon());
  EXPECT_EQ(p.header.type, 249u);
  EXPECT_EQ(old.Call(16, "").header.type, 250u);
}

TEST(SimSession, DataRequests) {
  ExchangeSim sim;
  RawClient c(sim.Port(), Mode::Old, true);
  // The R asks for Russian, and the refusal of CHANGE_LANGUAGE further down is expected in that
  // language.
  ASSERT_EQ(c.Call(1, OldLogon("R")).header.type, 0u);

  // External data: the gzip'd file whole, a range of it, and a refusal.
  Packet p = c.Call(11, Strings({"IFCBroker_CUR", "UPG64"}));
  ASSERT_EQ(p.header.type, 0u);
  const std::string whole = DataOf(p.body);
  ASSERT_GT(whole.size(), 10u);
  // 1F 8B are the two bytes that begin every gzip stream.
  EXPECT_EQ(static_cast<uint8_t>(whole[0]), 0x1F);
  EXPECT_EQ(static_cast<uint8_t>(whole[1]), 0x8B);
  Writer range;
  range.Str("IFCBroker_CUR");
  // Written in lower case on purpose: the name must be found whatever its case. The two numbers
  // are offset and length, so bytes 2 to 6 of the whole file come back.
  range.Str("upg64");
  range.U32(2);
  range.U32(5);
  p = c.Call(20, range.Data());
  ASSERT_EQ(p.header.type, 0u);
  EXPECT_EQ(DataOf(p.body), whole.substr(2, 5));
  p = c.Call(11, Strings({"IFCBroker_CUR", "UPG32"}));
  EXPECT_EQ(p.header.type, 248u);

  // Structure versions above the configured maximum are refused.
  Writer v3;
  v3.U32(3);
  EXPECT_EQ(c.Call(23, v3.Data()).header.type, 248u);

  // Boards, snapshot of the open tables, close.
  p = c.Call(19, Strings({"CETS"}));
  EXPECT_EQ(p.header.type, 0u);
  EXPECT_EQ(DataOf(p.body), "Boards are selected: CETS (0)");
  p = c.Call(4, OpenTable("BOARDS", "", true));
  const Opened boards = ParseOpen(p, 1);
  ASSERT_EQ(boards.rows.size(), 2u);
  p = c.Call(7, "");
  ASSERT_EQ(p.header.type, 0u);
  // The snapshot has to be taken while the table is open. Request 8 hands the same bytes back
  // after the close and reopens the table from them.
  const std::string snapshot = DataOf(p.body);
  EXPECT_EQ(c.Call(5,
                   [&] {
                     Writer w;
                     w.I32(boards.handle);
                     return w.Data();
                   }())
                .header.type,
            0u);
  Writer closeAgain;
  closeAgain.I32(boards.handle);
  // The first close released the handle, so closing it again is refused. This also proves that the
  // table was really gone before the snapshot is restored.
  EXPECT_EQ(c.Call(5, closeAgain.Data()).header.type, 248u);
  EXPECT_EQ(c.Call(8, snapshot).header.type, 0u); // the table is back
  // The copy keeps the handle from before the close, so a successful refresh shows that restoring
  // brings the table back under its old handle.
  Opened restored = boards;
  p = c.Call(6, RefreshRequest(Mode::Old, {&restored}));
  EXPECT_EQ(p.header.type, 254u);
  EXPECT_EQ(c.Call(8, "garbage").header.type, 249u);

  // A transaction in the language asked for at logon.
  p = c.Call(3, Transaction(Mode::Old, "CHANGE_LANGUAGE", "X", 0));
  EXPECT_EQ(p.header.type, 254u);
  std::string russian;
  Win1251::TryFromUtf8("ОШИБКА: Неизвестный язык X (331)", russian);
  EXPECT_EQ(DataOf(p.body), russian);

  // Old-mode transactions with a client address (12) and also the client time (13).
  Writer withIp;
  withIp.U32(0x0100007F);
  withIp.Str("CHANGE_LANGUAGE");
  // The switch to English also matters for the next check, where the refusal of order 1 is
  // expected in English although the logon asked for Russian.
  withIp.Str("E");
  p = c.Call(12, withIp.Data());
  EXPECT_EQ(p.header.type, 0u);
  EXPECT_EQ(DataOf(p.body), "Language is changed (330)");
  Writer signedForm;
  // Request 13 has the layout of request 12 with 16 more bytes in front of the address.
  signedForm.Bytes(std::string(16, '\0'));
  signedForm.U32(0x0100007F);
  signedForm.Str("WD_ORDER_BY_NUMBER");
  signedForm.Str(Params(*Iface().FindTransaction("WD_ORDER_BY_NUMBER"), {{"ORDERNO", "1"}}));
  p = c.Call(13, signedForm.Data());
  EXPECT_EQ(p.header.type, 254u);
  EXPECT_EQ(DataOf(p.body), "ERROR: Order 1 belongs to another firm (313)");
}

TEST(SimSession, TablesClearedOnEveryUpdateGoWhole) {
  ExchangeSim sim;
  RawClient c(sim.Port(), Mode::New, false);
  ASSERT_EQ(c.Call(1, NewLogon("MU0001", "demo1", false)).header.type, 0u);
  const exsim::Message& clock = *Iface().FindTable("SYSTIME");
  // The test is about tables with this attribute, so it stops here if the interface no longer sets
  // it for SYSTIME.
  ASSERT_TRUE(clock.attributes & exsim::kTableClearOnUpdate);
  Opened t = ParseOpen(c.Call(4, OpenTable("SYSTIME", "", true)), 3);
  ASSERT_EQ(t.rows.size(), 1u);
  // Within a few seconds the clock row changes; it comes whole, date included.
  for (int i = 0; i < 40; ++i) {
    const Packet p = c.Call(6, RefreshRequest(Mode::New, {&t}));
    const std::vector<Block> blocks = ApplyRefresh(p, {&t});
    if (blocks.empty()) {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      continue;
    }
    ASSERT_EQ(blocks[0].rows.size(), 1u);
    // The client already holds this row, yet it arrives with a field count of 0, meaning whole. In
    // a table without the attribute, a change to a known row comes as a partial one.
    EXPECT_EQ(blocks[0].rows[0].fieldCount, 0);
    EXPECT_EQ(blocks[0].rows[0].bytes.size(), static_cast<size_t>(clock.outputLength));
    EXPECT_NE(FieldText(clock, blocks[0].rows[0], "DATE"), "        ");
    return;
  }
  ADD_FAILURE() << "the clock row did not change";
}

TEST(SimSession, AnEmptiedOrderBookSendsABlockWithoutRows) {
  ExchangeSim sim;
  RawClient c(sim.Port(), Mode::Old, false);
  ASSERT_EQ(c.Call(1, OldLogon()).header.type, 0u);
  Opened book = ParseOpen(c.Call(4, OpenTable("EXT_ORDERBOOK", BookParams("CNYRUB_TOM"), true)), 5);
  EXPECT_TRUE(book.rows.empty());
  ASSERT_EQ(
      c.Call(3, Transaction(Mode::Old, "ORDER", OrderParams("S", "12.8", "3", "CNYRUB_TOM"), 0))
          .header.type,
      0u);
  std::vector<Block> blocks =
      ParseRefresh(DataOf(c.Call(6, RefreshRequest(Mode::Old, {&book})).body));
  ASSERT_EQ(blocks.size(), 1u);
  ASSERT_EQ(blocks[0].rows.size(), 1u);
  // The code field is 12 wide, so this 10-character code carries two spaces. USD000UTSTOM fills
  // the field, which is why other tests compare it without padding.
  EXPECT_EQ(FieldText(*Iface().FindTable("EXT_ORDERBOOK"), blocks[0].rows[0], "SECCODE"),
            "CNYRUB_TOM  ");
  ASSERT_EQ(
      c.Call(3, Transaction(
                    Mode::Old, "WD_ORDER_BY_NUMBER",
                    Params(*Iface().FindTransaction("WD_ORDER_BY_NUMBER"), {{"ORDERNO", "7"}}), 0))
          .header.type,
      0u);
  blocks = ParseRefresh(DataOf(c.Call(6, RefreshRequest(Mode::Old, {&book})).body));
  // A block without rows differs from no block at all: it tells the client to drop what it holds
  // for ref 5. If it were left out, the client would go on showing the withdrawn offer.
  ASSERT_EQ(blocks.size(), 1u);
  EXPECT_EQ(blocks[0].ref, 5);
  EXPECT_TRUE(blocks[0].rows.empty());
  // Unchanged since: no block.
  EXPECT_TRUE(ParseRefresh(DataOf(c.Call(6, RefreshRequest(Mode::Old, {&book})).body)).empty());
}

TEST(SimSession, LargeTablesArriveInPages) {
  ExchangeSim sim(WithConfig({"page-size 15000"}));
  RawClient trader(sim.Port(), Mode::New, true);
  ASSERT_EQ(trader.Call(1, NewLogon("MU0001", "demo1", true)).header.type, 0u);
  // Bids at 90 do not reach the offers, so each one rests and adds exactly one row: 150 and the 6
  // from the demo data make 156. The sequence numbers run from 10 to 159 without repeats, since a
  // repeated one would return an old answer and place nothing.
  for (int i = 0; i < 150; ++i)
    ASSERT_EQ(trader.Call(3, Transaction(Mode::New, "ORDER", OrderParams("B", "90", "1"), 10 + i))
                  .header.type,
              0u);
  const size_t total = 156;

  RawClient c(sim.Port(), Mode::New, true);
  ASSERT_EQ(c.Call(1, NewLogon("MU0002", "demo2", true)).header.type, 0u);
  // Complete: everything at once.
  Opened whole = ParseOpen(c.Call(4, OpenTable("ORDERS", "", true)), 1);
  EXPECT_EQ(whole.rows.size(), total);
  // Not complete: a first page of 15000 bytes or more, the rest through refreshes; a reply
  // under 15000 bytes ends the load.
  Packet p = c.Call(4, OpenTable("ORDERS", "", false));
  Opened paged = ParseOpen(p, 2);
  // The page may run past the configured size but not fall short of it, because a shorter reply
  // would mean that the table is complete.
  EXPECT_GE(p.body.size(), 15000u);
  size_t rows = paged.rows.size();
  EXPECT_LT(rows, total);
  int pages = 1;
  while (true) {
    p = c.Call(6, RefreshRequest(Mode::New, {&paged}));
    ASSERT_EQ(p.header.type, 254u);
    const std::string data = DataOf(p.body);
    // Besides returning the rows, ApplyRefresh stores the new cookie in paged, and that cookie is
    // what moves the next request on to the next page.
    for (const Block& b : ApplyRefresh(p, {&paged}))
      rows += b.rows.size();
    ++pages;
    // DataOf has removed the four-byte length, so it is added back to compare the same size that
    // the server pages by.
    if (data.size() + 4 < 15000)
      break;
    // Stops a load that never comes to a short reply, which would otherwise keep the loop running
    // forever.
    ASSERT_LT(pages, 10);
  }
  EXPECT_EQ(rows, total);
  EXPECT_GE(pages, 2);
  // The loaded cookie resumes without sending anything again.
  p = c.Call(6, RefreshRequest(Mode::New, {&paged}));
  EXPECT_TRUE(ApplyRefresh(p, {&paged}).empty());
}

TEST(SimSession, ReconnectResumesFromCookiesAndDoesNotRepeatTransactions) {
  ExchangeSim sim;
  // The GUID and the opened table live outside the block because they must outlast the first
  // connection. The cookie dates from before the new order, which lets it bring that order later.
  std::string guid;
  Opened orders;
  {
    RawClient c(sim.Port(), Mode::New, true);
    guid = ParseLogon(c.Call(1, NewLogon("MU0001", "demo1", true)).body).guid;
    orders = ParseOpen(c.Call(4, OpenTable("ORDERS", "", true)), 7);
    sim.Fault("3 1 drop-after"); // executed and answered, but the answer is lost
    c.Send(3, Transaction(Mode::New, "ORDER", OrderParams("B", "91", "2"), 5));
    c.Receive();
    EXPECT_TRUE(c.WaitClosed());
  }
  RawClient c(sim.Port(), Mode::New, true);
  const LogonReply relogon =
      ParseLogon(c.Call(1, NewLogon("MU0001", "demo1", true, "RELOGON")).body);
  EXPECT_EQ(relogon.guid, guid);
  EXPECT_EQ(relogon.sessionId, 20261231);
  // The same sequence number again: the stored answer, not a second order.
  Packet p = c.Call(3, Transaction(Mode::New, "ORDER", OrderParams("B", "91", "2"), 5));
  ASSERT_EQ(p.header.type, 0u);
  // The compared text is 27 characters long, and the order's parameters follow it.
  EXPECT_EQ(DataOf(p.body).substr(0, 27), "Order 7 is registered (110)");
  // The old cookie brings exactly the one new order.
  const std::string oldCookie = orders.cookie;
  p = c.Call(6, RefreshRequest(Mode::New, {&orders}));
  const std::vector<Block> blocks = ApplyRefresh(p, {&orders});
  ASSERT_EQ(blocks.size(), 1u);
  EXPECT_EQ(blocks[0].ref, 7);
  ASSERT_EQ(blocks[0].rows.size(), 1u);
  EXPECT_EQ(FieldText(*Iface().FindTable("ORDERS"), blocks[0].rows[0], "ORDERNO"), "0000000007");
  // Opening at the old cookie gives only what changed since, and a fresh cookie.
  p = c.Call(24, Strings({"ORDERS", "", oldCookie}));
  ASSERT_EQ(p.header.type, 254u);
  const Opened resumed = ParseOpen(p, 8);
  EXPECT_EQ(resumed.handle, Iface().TableIndex("ORDERS"));
  ASSERT_EQ(resumed.rows.size(), 1u);
  EXPECT_NE(resumed.cookie, oldCookie);
  // A cookie this server did not write loads the table again.
  p = c.Call(24, Strings({"ORDERS", "", "not a cookie"}));
  // The table comes whole, with the 6 demo orders and the one placed here, instead of the single
  // row that the valid cookie gave.
  EXPECT_EQ(ParseOpen(p, 9).rows.size(), 7u);
  // Another connection of the same user (another CONNECTID) starts its own numbering.
  {
    RawClient other(sim.Port(), Mode::New, false);
    ASSERT_EQ(other
                  .Call(1, NewLogon("MU0001", "demo1", false, "LOGON",
                                    "CONNECTID={00000000-0000-0000-0000-000000000002}\n"))
                  .header.type,
              0u);
    // User, sequence number and order are the same as before, so only the different CONNECTID can
    // explain a new order 8 in place of the stored answer.
    p = other.Call(3, Transaction(Mode::New, "ORDER", OrderParams("B", "91", "2"), 5));
    EXPECT_EQ(DataOf(p.body).substr(0, 27), "Order 8 is registered (110)");
  }
  // A new sequence number runs again.
  p = c.Call(3, Transaction(Mode::New, "ORDER", OrderParams("B", "91", "2"), 6));
  EXPECT_EQ(DataOf(p.body).substr(0, 27), "Order 9 is registered (110)");
}

TEST(SimSession, DiscoveryListenersReportTheirLoad) {
  ExchangeSimOptions options;
  // Port 0 lets the system choose a free port, so tests ask the simulator for the real one. The
  // second listener leaves out most figures, and the expected row for it below shows the defaults.
  options.listen = {"127.0.0.1:0 up=1 clients=40 minreq=5 msper=2 access=77",
                    "127.0.0.2:0 clients=3 name=EXSIM-2", "127.0.0.3:0 silent"};
  options.extraConfig = {"ciphers OpenSSL GOST"};
  ExchangeSim sim(options);
  ASSERT_EQ(sim.Listeners().size(), 3u);
  EXPECT_EQ(sim.Listeners()[1].host, "127.0.0.2");

  exsim::InitBlock init;
  init.serverId = "EXSIM";
  init.userId = "MU0001";
  const std::string probe = exsim::BuildInitBlock(44, init);
  struct Expected {
    uint32_t up, clients, minReq, msPer;
    uint64_t access;
  };
  const Expected expected[] = {{1, 40, 5, 2, 77}, {1, 3, 0, 0, 0}};
  for (size_t i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    RawClient c(sim.Port(i), Mode::New, false, sim.Listeners()[i].host.c_str());
    // The raw calls are used so that the header and body can be checked as they came, field by
    // field.
    c.Send(18, probe);
    Header h;
    std::string body;
    int keepAlives = 0;
    ASSERT_TRUE(c.ReadRaw(h, body, keepAlives));
    EXPECT_EQ(h.type, 18u);
    EXPECT_EQ(h.flags, 0u);
    ASSERT_EQ(body.size(), 124u);
    ASSERT_LE(body.size() + 12, 1053u);
    Reader r(body);
    EXPECT_EQ(r.U32BE(), expected[i].up);
    EXPECT_EQ(r.U32BE(), expected[i].clients);
    EXPECT_EQ(r.U32BE(), expected[i].minReq);
    EXPECT_EQ(r.U32BE(), expected[i].msPer);
    EXPECT_EQ(r.U32BE(), 0x60054u);
    // The 64-bit figure arrives as two big-endian halves. The high one is read in its own
    // statement because the order in which operands are evaluated is not fixed, and it must be 64
    // bits wide before the shift. For access=77 the halves are 0 and 77.
    const uint64_t high = r.U32BE();
    EXPECT_EQ((high << 32) | r.U32BE(), expected[i].access);
    // Cipher names sit in slots of 12 bytes filled with NULs: 7 + 5 for OpenSSL and 4 + 8 for
    // GOST.
    EXPECT_EQ(r.Bytes(12), std::string("OpenSSL") + std::string(5, '\0'));
    EXPECT_EQ(r.Bytes(12), std::string("GOST") + std::string(8, '\0'));

    // The winner notice has no answer; the connection goes on to the logon.
    Writer winner;
    winner.U32BE(0x7F000001);
    // If the server did answer this notice, the following logon call would read that answer in
    // place of its own and fail on the type.
    c.Send(18, winner.Data());
    const Packet logon = c.Call(1, NewLogon("MU0001", "demo1", false));
    ASSERT_EQ(logon.header.type, 0u);
    EXPECT_EQ(ParseLogon(logon.body).serverName, i == 0 ? "EXSIM-1" : "EXSIM-2");
    // A logged-on client counts in the next probe's figures.
    RawClient second(sim.Port(i), Mode::New, false, sim.Listeners()[i].host.c_str());
    second.Send(18, probe);
    ASSERT_TRUE(second.ReadRaw(h, body, keepAlives));
    // Skips the first four bytes, the up figure, to reach the client count. The first client must
    // still be connected here: 40 becomes 41 on the first listener and 3 becomes 4 on the second.
    EXPECT_EQ(Reader(std::string_view(body).substr(4)).U32BE(), expected[i].clients + 1);
  }
  // The silent listener accepts and never answers.
  RawClient silent(sim.Port(2), Mode::New, false, "127.0.0.3");
  silent.Send(18, probe);
  Header h;
  std::string body;
  int keepAlives = 0;
  EXPECT_FALSE(silent.ReadRaw(h, body, keepAlives, 300));
}

namespace {

// A spec names the request type, which request of that type to hit, and the action. The check
// receives the connection as well as the reply, because some faults only show afterwards, when the
// server closes it.
struct FaultCase {
  const char* spec;
  void (*check)(const Packet& p, RawClient& c);
};

} // namespace

TEST(SimSession, EveryFaultOnce) {
  ExchangeSim sim;
  const FaultCase cases[] = {
      {"16 1 bad-type",
       [](const Packet& p, RawClient&) {
         EXPECT_EQ(p.header.type, 256u);
         EXPECT_FALSE(exsim::IsValidHeader(p.header));
       }},
      {"16 1 bad-length",
       [](const Packet& p, RawClient& c) {
         EXPECT_EQ(p.header.msgLen, 0x7D000001u);
         EXPECT_FALSE(exsim::IsValidHeader(p.header));
         EXPECT_TRUE(c.WaitClosed());
       }},
      {"16 1 datalen-overflow",
       [](const Packet& p, RawClient&) {
         ASSERT_GE(p.body.size(), 4u);
         EXPECT_GT(Reader(p.body).U32() + 4, p.body.size());
       }},
      {"16 1 drop-before", [](const Packet& p, RawClient&) { EXPECT_TRUE(p.closed); }},
      {"16 1 drop-after",
       [](const Packet& p, RawClient& c) {
         EXPECT_EQ(p.header.type, 0u);
         EXPECT_TRUE(c.WaitClosed());
       }},
      {"16 1 keepalive 3",
       [](const Packet& p, RawClient&) {
         EXPECT_EQ(p.keepAlives, 3);
         EXPECT_EQ(p.header.type, 0u);
       }},
      {"1 1 new-session",
       [](const Packet& p, RawClient&) { EXPECT_EQ(ParseLogon(p.body).sessionId, 20261232); }},
  };
  // Each case has a connection of its own, since several faults leave theirs closed or out of
  // step.
  for (const FaultCase& k : cases) {
    SCOPED_TRACE(k.spec);
    RawClient c(sim.Port(), Mode::New, true);
    // Both characters are needed, because "16" also begins with 1. A logon fault must be scripted
    // before the logon, whereas for the others the logon has to succeed first.
    const bool onLogon = k.spec[0] == '1' && k.spec[1] == ' ';
    if (!onLogon) {
      ASSERT_EQ(c.Call(1, NewLogon("MU0001", "demo1", true)).header.type, 0u);
    }
    sim.Fault(k.spec);
    const Packet p = onLogon ? c.Call(1, NewLogon("MU0001", "demo1", true)) : c.Call(16, "");
    k.check(p, c);
  }

  // Bad extension blocks: the declared count exceeds the body.
  {
    RawClient c(sim.Port(), Mode::New, false);
    ASSERT_EQ(c.Call(1, NewLogon("MU0001", "demo1", false)).header.type, 0u);
    sim.Fault("16 1 bad-extensions");
    EXPECT_THROW(c.Call(16, ""), std::runtime_error);
  }
  // Another GUID on relogon.
  {
    RawClient c(sim.Port(), Mode::New, true);
    const std::string guid = ParseLogon(c.Call(1, NewLogon("MU0001", "demo1", true)).body).guid;
    sim.Fault("1 1 new-guid");
    RawClient again(sim.Port(), Mode::New, true);
    // A RELOGON by this user normally returns the same GUID, as the reconnection test shows, so a
    // different one comes from the fault.
    EXPECT_NE(ParseLogon(again.Call(1, NewLogon("MU0001", "demo1", true, "RELOGON")).body).guid,
              guid);
  }
  // Replies of the error types, with their text as the data.
  for (uint32_t type : {244u, 245u, 248u, 249u, 250u, 251u, 252u, 253u}) {
    SCOPED_TRACE(type);
    RawClient c(sim.Port(), Mode::New, true);
    ASSERT_EQ(c.Call(1, NewLogon("MU0001", "demo1", true)).header.type, 0u);
    sim.Fault("6 1 reply " + std::to_string(type) + " ERROR: scripted");
    // The request lists no tables. That is enough, because the scripted reply takes the place of
    // the normal one.
    const Packet p = c.Call(6, RefreshRequest(Mode::New, {}));
    EXPECT_EQ(p.header.type, type);
    EXPECT_EQ(DataOf(p.body), "ERROR: scripted");
  }
  // Old-mode bodies packed whatever their size: one that promises far more than it gives,
  // and one that asks for a preset dictionary.
  {
    RawClient c(sim.Port(), Mode::Old, false);
    ASSERT_EQ(c.Call(1, OldLogon()).header.type, 0u);
    // Fetched before the fault is set, as the reference for what the packed body must contain.
    const std::string info = DataOf(c.Call(16, "").body);
    Header h;
    std::string body;
    int keepAlives = 0;
    sim.Fault("16 1 unc-len 268435456");
    c.Send(16, "");
    ASSERT_TRUE(c.ReadRaw(h, body, keepAlives));
    EXPECT_EQ(h.uncLen, 268435456u);
    // The header promises 256 MiB, but the real data fits easily into this 1 MiB buffer. Z_OK
    // proves that the stream itself is complete and that only the announced length is false.
    std::string plain(1 << 20, '\0');
    uLongf plainLen = uLongf(plain.size());
    ASSERT_EQ(uncompress(reinterpret_cast<Bytef*>(plain.data()), &plainLen,
                         reinterpret_cast<const Bytef*>(body.data()), uLong(body.size())),
              Z_OK);
    // System kind, session id, version and server name (the server time follows).
    EXPECT_EQ(plain.substr(4, 44), info.substr(0, 44));
    sim.Fault("16 1 need-dictionary");
    c.Send(16, "");
    ASSERT_TRUE(c.ReadRaw(h, body, keepAlives));
    EXPECT_LT(body.size(), h.uncLen);
    // 78 BB is a zlib header with the preset dictionary bit set: BB has bit 20 hex on, and 78BB
    // hex is a multiple of 31, as the format requires.
    EXPECT_EQ(body.substr(0, 2), "\x78\xBB");
  }
  // On the logon the refusal text is the body itself.
  {
    RawClient c(sim.Port(), Mode::New, true);
    sim.Fault("1 1 reply 244 Password expired");
    const Packet p = c.Call(1, NewLogon("MU0001", "demo1", true));
    EXPECT_EQ(p.header.type, 244u);
    EXPECT_EQ(p.body, "Password expired");
  }
  // A delay, a silent request, and the calls they apply to.
  {
    RawClient c(sim.Port(), Mode::New, true);
    ASSERT_EQ(c.Call(1, NewLogon("MU0001", "demo1", true)).header.type, 0u);
    sim.Fault("16 1 delay 400");
    c.Send(16, "");
    Header h;
    std::string body;
    int keepAlives = 0;
    // Reading for 100 ms must find nothing because the answer is held back for 400 ms. Receive
    // then picks up that same answer.
    EXPECT_FALSE(c.ReadRaw(h, body, keepAlives, 100));
    EXPECT_EQ(c.Receive().header.type, 0u);

    // Counting starts when the fault is scripted, so the earlier requests of type 16 on this
    // connection do not count.
    sim.Fault("16 2 silent");
    EXPECT_EQ(c.Call(16, "").header.type, 0u);
    c.Send(16, "");
    EXPECT_FALSE(c.ReadRaw(h, body, keepAlives, 300));
    EXPECT_EQ(c.Call(16, "").header.type, 0u); // the third is answered again

    // The plus makes the fault hold from the second request on, until ClearFaults removes it.
    sim.Fault("16 2+ reply 248 no");
    EXPECT_EQ(c.Call(16, "").header.type, 0u);
    EXPECT_EQ(c.Call(16, "").header.type, 248u);
    EXPECT_EQ(c.Call(16, "").header.type, 248u);
    sim.ClearFaults();
    EXPECT_EQ(c.Call(16, "").header.type, 0u);
    sim.Fault("16 * reply 252 closed");
    EXPECT_EQ(c.Call(16, "").header.type, 252u);
    EXPECT_EQ(c.Call(16, "").header.type, 252u);
  }
  EXPECT_THROW(sim.Fault("16 1 no-such-action"), std::runtime_error);
}

TEST(SimSession, FaultsFromTheConfigurationAndKeepAlives) {
  ExchangeSim sim(WithConfig({"fault 16 1 reply 251 ERROR: from the file", "keepalive 2"}));
  RawClient c(sim.Port(), Mode::Old, false);
  Packet p = c.Call(1, OldLogon());
  EXPECT_EQ(p.keepAlives, 2);
  // The fault from the configuration is spent on this first request, so the next one is answered
  // normally.
  EXPECT_EQ(c.Call(16, "").header.type, 251u);
  p = c.Call(16, "");
  EXPECT_EQ(p.header.type, 0u);
  EXPECT_EQ(p.keepAlives, 2);
}

namespace {

// The peak resident memory of this process in KiB since the last ResetPeakMemory.
long PeakMemoryKiB() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmHWM:", 0) == 0)
      return std::atol(line.c_str() + 6);
  return -1;
}

void ResetPeakMemory() {
  // Writing 5 sets the recorded peak back to the memory in use now. The temporary stream is
  // destroyed at the end of the statement, so the write has reached the kernel before the function
  // returns.
  std::ofstream("/proc/self/clear_refs") << "5";
}

} // namespace

// A header may announce up to 64 MB of body, and an old-mode body as much after
// decompression; what the server holds grows with what actually arrives.
TEST(SimSession, AnnouncedLengthsAreNotAllocatedUpFront) {
  exsim::Config config = exsim::LoadConfig(ExchangeSim::DataDir() + "/demo.conf");
  config.listeners.assign(1, exsim::ListenerConfig{});
  // This server runs inside the test process, unlike a separate program, because the peak memory
  // read here is that of the process itself.
  exsim::Server server(std::move(config));
  server.Start();
  const uint16_t port = server.Listeners().at(0).port;
  const uint32_t announced = 60u << 20;
  const std::string packed = exsim::ZlibCompress(OldLogon());
  struct Case {
    const char* what;
    exsim::Header header;
    std::string body;
  };
  const Case cases[] = {
      {"a body that never arrives", {2, 0, 0, announced, announced}, "abcd"},
      {"a body that inflates to a few bytes",
       {1, 0, 0, uint32_t(packed.size()), announced},
       packed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The reset must come before the baseline is read, or a peak left by earlier work could hide
    // what this case adds.
    ResetPeakMemory();
    const long before = PeakMemoryKiB();
    ASSERT_GT(before, 0);
    RawClient client(port, Mode::Old, false);
    const auto head = exsim::EncodeHeader(Mode::Old, c.header);
    client.SendRaw(std::string(reinterpret_cast<const char*>(head.data()), head.size()) + c.body);
    // Half-closing tells the server that the rest of the body will not come. Otherwise it would go
    // on waiting for the announced bytes. The second case sends its body in full and does not need
    // this.
    if (c.body == "abcd")
      client.ShutdownSend();
    EXPECT_TRUE(client.WaitClosed());
    // The limit is 16 MiB in KiB. A buffer of the announced 60 MiB, once filled, would add about
    // 61440 and fail clearly.
    EXPECT_LT(PeakMemoryKiB() - before, 16 * 1024);
  }
  server.Stop();
}

TEST(SimSession, StopsCleanly) {
  ExchangeSim sim;
  ASSERT_EQ(sim.Listeners().size(), 1u);
  EXPECT_NE(sim.Port(), 0);
  RawClient c(sim.Port(), Mode::New, false);
  ASSERT_EQ(c.Call(1, NewLogon("MU0001", "demo1", false)).header.type, 0u);
  // The client is still logged on and connected, so this shows that stopping does not wait for
  // clients to leave.
  EXPECT_EQ(sim.Stop(), 0);
  EXPECT_TRUE(c.WaitClosed());
}

TEST(SimSession, CommandLine) {
  // Port 0 prints the port taken; SIGINT stops the server cleanly, like SIGTERM.
  const std::string command = std::string(EXCHANGE_SIM_BINARY) + " --config " +
                              ExchangeSim::DataDir() +
                              "/demo.conf --listen '127.0.0.1:0 clients=2'";
  // With exec the background shell becomes the server, so the process id printed by echo is the
  // server's own and the signal reaches it directly. The shell then waits and adds the exit status
  // as the last line.
  FILE* out =
      popen(("exec " + command + " </dev/null & echo $!; wait $!; echo exit=$?").c_str(), "r");
  ASSERT_NE(out, nullptr);
  // The shell's line with the process id and the server's lines may come in either order.
  int pid = 0, port = 0;
  char line[256];
  while (fgets(line, sizeof line, out)) {
    const std::string text = line;
    if (text == "ready\n")
      break;
    // The prefix is 20 characters long, so the port starts at position 20. Any other line before
    // "ready" is taken for the process id.
    if (text.rfind("listening 127.0.0.1:", 0) == 0)
      port = std::atoi(text.c_str() + 20);
    else
      pid = std::atoi(text.c_str());
  }
  // Must stop the test before the kill below, because an id of 0 or less would signal a group of
  // processes instead of the server.
  ASSERT_GT(pid, 0);
  ASSERT_GT(port, 0);
  {
    RawClient c(static_cast<uint16_t>(port), Mode::New, false);
    EXPECT_EQ(c.Call(1, NewLogon("MU0001", "demo1", false)).header.type, 0u);
  }
  kill(pid, SIGINT);
  std::string rest;
  // Reads to the end of the pipe, which comes when both the server and the shell have finished.
  // "stopped" must precede the exit line, since the shell prints that only after its wait.
  while (fgets(line, sizeof line, out))
    rest += line;
  pclose(out);
  EXPECT_EQ(rest, "stopped\nexit=0\n");
}
