// Whole sessions through the exported functions against the local exchange over loopback,
// in both protocol modes.

#include "tests/jxtsrl/protocol/JxtHarness.h"

#include <algorithm>
#include <fstream>
#include <thread>

using namespace jxt_test;

namespace {

// The exchange is declared first and so destroyed last, after the log folder has gone. The library
// is a reference taken from Api(), so a second session in one test works through whatever that
// function returns.
struct Session {
  explicit Session(const tt_test::ExchangeSimOptions& options = {}) : sim(options) {}
  tt_test::ExchangeSim sim;
  TempFolder logs;
  JxtApi& api = Api();
};

// A function that returns a value cannot use ASSERT, so a failed connect is only recorded here and
// its index still returned; a caller that must not go on checks the index itself. The buffer
// starts as "x" so that text left unwritten can be told from an empty one.
int32_t ConnectOk(Session& s, const std::string& params) {
  char error[256] = "x";
  const int32_t idx = s.api.JxtConnect(params.c_str(), error);
  EXPECT_GE(idx, 1) << error;
  return idx;
}

} // namespace

TEST(JxtSession, NewModeLogonStructureTablesTransactions) {
  Session s;
  char error[256] = "x";
  const std::string params = NewModeParams(s.sim, s.logs.Path());
  const int32_t idx = s.api.JxtConnect(params.c_str(), error);
  ASSERT_GE(idx, 1) << error;
  EXPECT_STREQ(error, "User MU0001 is logged on. Firm: MB0001 (206)");
  EXPECT_EQ(s.api.JxtConnectionStatus(idx), 0);

  void* info = nullptr;
  int32_t infoLen = 0;
  ASSERT_EQ(s.api.JxtGetServInfo(idx, &info, &infoLen), 0);
  EXPECT_GE(infoLen, 67);
  // The second integer holds a calendar day as a decimal number, year first.
  EXPECT_EQ(ReadInt(static_cast<const char*>(info) + 4), 20261231);

  TJxtMsg* msg = nullptr;
  ASSERT_EQ(s.api.JxtStructure2(idx, &msg), 0) << Text(msg);
  ASSERT_NE(msg, nullptr);
  EXPECT_GT(msg->DataLen, 100u);

  const int32_t securities = s.api.JxtOpenTable(idx, "SECURITIES", "", 1, &msg);
  ASSERT_GE(securities, 0) << Text(msg);
  // The reply repeats the returned handle in its first integer and gives the row count in the
  // second.
  EXPECT_EQ(ReadInt(msg->Data), securities);
  EXPECT_EQ(ReadInt(msg->Data + 4), 4); // four securities in the demo market
  const int32_t orders = s.api.JxtOpenTable(idx, "ORDERS", "", 1, &msg);
  ASSERT_GE(orders, 0) << Text(msg);
  EXPECT_NE(orders, securities);

  // Nothing changed: the refresh brings no table.
  ASSERT_EQ(s.api.JxtAddTable(idx, securities, 0x11), 0);
  // 0x11 and 0x22 are marks picked to differ from any handle here, so a refresh that returned
  // handles in place of marks would be noticed below.
  ASSERT_EQ(s.api.JxtAddTable(idx, orders, 0x22), 0);
  ASSERT_EQ(s.api.JxtRefresh(idx, &msg), 0) << Text(msg);
  EXPECT_EQ(ReadInt(msg->Data), 0);

  // A buy that meets the resting sell at 92.60: accepted and traded, two replies.
  TJxtExecTransResult reply{};
  // Buys 5 at 92.6000, the price of the resting sell, so registration and trade follow from one
  // request.
  const std::string order = OrderParams("USD000UTSTOM", 'B', "000926000", 5);
  ASSERT_EQ(s.api.JxtExecTransEx(idx, "ORDER", order.c_str(), 0, &reply), 0);
  ASSERT_EQ(reply.ReplyCount, 2u);
  EXPECT_EQ(reply.Replies[0].ErrCode, 0);
  EXPECT_EQ(reply.Replies[0].MsgCode, 110);
  ASSERT_EQ(reply.Replies[0].ParamCount, 1);
  EXPECT_STREQ(reply.Replies[0].Params[0].Name, "ORDERNO");
  EXPECT_EQ(reply.Replies[1].ParamCount, 2);

  // Only the changed rows come back: the new order (and the matched one) in ORDERS.
  ASSERT_EQ(s.api.JxtAddTable(idx, securities, 0x11), 0);
  ASSERT_EQ(s.api.JxtAddTable(idx, orders, 0x22), 0);
  ASSERT_EQ(s.api.JxtRefresh(idx, &msg), 0) << Text(msg);
  // The refresh reply is a table count, then for each table its mark, its row count and the rows.
  // The tables have to be walked in order, since the rows have different lengths and nothing gives
  // the next table's offset.
  const int32_t tables = ReadInt(msg->Data);
  ASSERT_GE(tables, 1);
  bool sawOrders = false;
  const char* p = msg->Data + 4;
  for (int32_t t = 0; t < tables; ++t) {
    const int32_t ref = ReadInt(p), rows = ReadInt(p + 4);
    p += 8;
    for (int32_t r = 0; r < rows; ++r)
      p += 5 + ReadInt(p + 1);
    // The securities may or may not come back as well, so just the orders table is required and
    // checked for its number of rows.
    if (ref == 0x22) {
      sawOrders = true;
      EXPECT_EQ(rows, 2);
    }
  }
  EXPECT_TRUE(sawOrders);
  // The walk trusts the lengths inside the reply; this check shows that they did not lead past its
  // end.
  EXPECT_LE(p, msg->Data + msg->DataLen);

  // A single reply for a resting order.
  char text[256];
  // A bid of 90.0000 is below the sell at 92.6000, so nothing trades and the text holds the
  // registration code 110 alone.
  const std::string resting = OrderParams("USD000UTSTOM", 'B', "000900000", 3);
  ASSERT_EQ(s.api.JxtExecTrans(idx, "ORDER", resting.c_str(), text), 0) << text;
  EXPECT_NE(std::string(text).find("(110)"), std::string::npos);
  ASSERT_EQ(s.api.JxtExecTransIP(idx, "ORDER", resting.c_str(), text, int32_t(0x0100007F)), 0)
      << text;

  EXPECT_EQ(s.api.JxtCloseTable(idx, orders), 0);
  // The handle was given up by the call before, so a second close is refused with -14.
  EXPECT_EQ(s.api.JxtCloseTable(idx, orders), -14);
  EXPECT_EQ(s.api.JxtDisconnect(idx), 0);
  // After the disconnect the index belongs to no connection, and both calls report that with -4.
  EXPECT_EQ(s.api.JxtConnectionStatus(idx), -4);
  EXPECT_EQ(s.api.JxtRefresh(idx, &msg), -4);
}

TEST(JxtSession, OldModeLogonTablesTransactions) {
  Session s;
  const int32_t idx = ConnectOk(s, OldModeParams(s.sim, s.logs.Path()));
  ASSERT_GE(idx, 1);
  TJxtMsg* msg = nullptr;
  ASSERT_EQ(s.api.JxtStructure(idx, &msg), 0) << Text(msg);
  const int32_t securities = s.api.JxtOpenTable(idx, "SECURITIES", "", 1, &msg);
  // The lowest handle accepted in this mode is 1, while the new mode's test accepts 0.
  ASSERT_GE(securities, 1) << Text(msg);
  EXPECT_EQ(ReadInt(msg->Data + 4), 4);
  const int32_t orders = s.api.JxtOpenTable(idx, "ORDERS", "", 1, &msg);
  ASSERT_GE(orders, 1) << Text(msg);

  char text[256];
  const std::string order = OrderParams("USD000UTSTOM", 'S', "000930000", 2);
  ASSERT_EQ(s.api.JxtExecTrans(idx, "ORDER", order.c_str(), text), 0) << text;

  ASSERT_EQ(s.api.JxtAddTable(idx, orders, 7), 0);
  ASSERT_EQ(s.api.JxtRefresh(idx, &msg), 0) << Text(msg);
  // One table only: its mark 7 follows the count at offset 4, and its single row, the sell order
  // just sent, is counted at offset 8.
  ASSERT_EQ(ReadInt(msg->Data), 1);
  EXPECT_EQ(ReadInt(msg->Data + 4), 7);
  EXPECT_EQ(ReadInt(msg->Data + 8), 1);

  // With the client's address: message type 12 in this mode.
  ASSERT_EQ(s.api.JxtExecTransIP(idx, "ORDER", order.c_str(), text, int32_t(0x0100007F)), 0)
      << text;

  EXPECT_EQ(s.api.JxtCloseTable(idx, orders), 0);
  EXPECT_EQ(s.api.JxtCloseTable(idx, orders), -14); // the server's answer
  // Selecting boards is refused in this mode with a code of its own, and the connection stays
  // usable for the disconnect.
  EXPECT_EQ(s.api.JxtSelectBoards(idx, "CETS", text), -34);
  EXPECT_EQ(s.api.JxtDisconnect(idx), 0);
}

namespace {

// The structure is zeroed and states its own size before the call.
TJxtConnStats StatsOf(JxtApi& api, int32_t idx) {
  TJxtConnStats stats{};
  stats.Size = sizeof stats;
  EXPECT_EQ(api.JxtConnectionStats(idx, &stats), 0);
  return stats;
}

// Requests of the structure and a refresh, then the traffic counters.
TJxtConnStats Traffic(Session& s, const std::string& params) {
  const int32_t idx = ConnectOk(s, params);
  TJxtMsg* msg = nullptr;
  EXPECT_EQ(s.api.JxtStructure2(idx, &msg), 0) << Text(msg);
  const int32_t securities = s.api.JxtOpenTable(idx, "SECURITIES", "", 1, &msg);
  EXPECT_GE(securities, 0) << Text(msg);
  EXPECT_EQ(ReadInt(msg->Data + 4), 4);
  // The counters are read while the connection is open, because its index is refused once it is
  // disconnected.
  const TJxtConnStats stats = StatsOf(s.api, idx);
  EXPECT_EQ(s.api.JxtDisconnect(idx), 0);
  return stats;
}

} // namespace

TEST(JxtCompression, OnOffAndBzip2InBothModes) {
  Session s;
  const TJxtConnStats on = Traffic(s, NewModeParams(s.sim, s.logs.Path()));
  // Received bytes must be less than half of what they unpack to: 40 on the wire for 100 unpacked
  // passes, 50 does not.
  EXPECT_LT(on.RecvBytes * 2, on.RecvUncompressed);
  const TJxtConnStats off = Traffic(s, NewModeParams(s.sim, s.logs.Path(), "COMPRESSION=0\r\n"));
  // Without compression both counters have to agree exactly, in each direction.
  EXPECT_EQ(off.RecvBytes, off.RecvUncompressed);
  EXPECT_EQ(off.SentBytes, off.SentUncompressed);
  const TJxtConnStats old = Traffic(s, OldModeParams(s.sim, s.logs.Path()));
  EXPECT_LT(old.RecvBytes * 2, old.RecvUncompressed);

  // The exchange takes its options when it is constructed, so the bzip2 case needs a second
  // session.
  tt_test::ExchangeSimOptions bzip;
  bzip.extraConfig = {"bzip2-min 1000"};
  Session b(bzip);
  const TJxtConnStats packed = Traffic(b, NewModeParams(b.sim, b.logs.Path()));
  EXPECT_LT(packed.RecvBytes * 2, packed.RecvUncompressed);
}
