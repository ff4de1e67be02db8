// The short scripted session of the demo, printed step by step: connect, open SECURITIES
// and ORDERS, send an ORDER, refresh, disconnect.

#include "tests/jxtsrl/protocol/JxtHarness.h"

#include <cstdio>

using namespace jxt_test;

TEST(JxtScriptedSession, ConnectOpenOrderRefreshDisconnect) {
  tt_test::ExchangeSim sim;
  TempFolder logs;
  JxtApi& api = Api();
  std::printf("library %s\n", api.JxtGetVersion());
  char text[256];
  const int32_t idx = api.JxtConnect(NewModeParams(sim, logs.Path()).c_str(), text);
  std::printf("JxtConnect -> %d: %s\n", idx, text);
  // The index goes into each later call, so the test stops here when the connect gives less than
  // 1.
  ASSERT_GE(idx, 1);
  TJxtMsg* msg = nullptr;
  ASSERT_EQ(api.JxtStructure2(idx, &msg), 0);
  std::printf("JxtStructure2 -> %u bytes of interface description\n", msg->DataLen);
  const int32_t securities = api.JxtOpenTable(idx, "SECURITIES", "", 1, &msg);
  ASSERT_GE(securities, 0);
  // The table's data starts with two integers, the handle and then the row count, hence the offset
  // of 4.
  std::printf("JxtOpenTable(SECURITIES) -> handle %d, %d rows\n", securities,
              ReadInt(msg->Data + 4));
  const int32_t orders = api.JxtOpenTable(idx, "ORDERS", "", 1, &msg);
  ASSERT_GE(orders, 0);
  std::printf("JxtOpenTable(ORDERS) -> handle %d, %d rows\n", orders, ReadInt(msg->Data + 4));
  // The price has nine digits with four implied decimals: 000926000 is 92.6000.
  const std::string order = OrderParams("USD000UTSTOM", 'B', "000926000", 2);
  TJxtExecTransResult reply{};
  const int32_t rc = api.JxtExecTransEx(idx, "ORDER", order.c_str(), 0, &reply);
  std::printf("JxtExecTransEx(ORDER buy 2 USD000UTSTOM at 92.6000) -> %d\n", rc);
  // The replies are printed before the result is asserted, so a refused order still shows its
  // reason.
  for (uint32_t i = 0; i < reply.ReplyCount; ++i)
    std::printf("    %s\n", reply.Replies[i].MsgText);
  ASSERT_EQ(rc, 0);
  // The last arguments, 1 and 2, are the caller's own marks; the refresh returns them as `ref` and
  // the loop below turns them back into names.
  ASSERT_EQ(api.JxtAddTable(idx, securities, 1), 0);
  ASSERT_EQ(api.JxtAddTable(idx, orders, 2), 0);
  ASSERT_EQ(api.JxtRefresh(idx, &msg), 0);
  const int32_t tables = ReadInt(msg->Data);
  std::printf("JxtRefresh -> %d changed tables\n", tables);
  const char* p = msg->Data + 4;
  for (int32_t t = 0; t < tables; ++t) {
    const int32_t ref = ReadInt(p), rows = ReadInt(p + 4);
    std::printf("    %s: %d rows\n", ref == 1 ? "SECURITIES" : "ORDERS", rows);
    p += 8;
    // A row is one byte, a four-byte length and that many bytes of data, so a row with length 20
    // moves the pointer by 25.
    for (int32_t r = 0; r < rows; ++r)
      p += 5 + ReadInt(p + 1);
  }
  EXPECT_GE(tables, 2); // the order and the security's last price
  EXPECT_EQ(api.JxtDisconnect(idx), 0);
  std::printf("JxtDisconnect -> 0\n");
}
