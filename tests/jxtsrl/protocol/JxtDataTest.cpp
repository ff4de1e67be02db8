// Logon outcomes, structure versions, snapshots, external data, boards and the library's
// logs, through the exports against the local exchange.

#include "tests/jxtsrl/protocol/JxtHarness.h"

#include <cctype>
#include <fstream>
#include <sstream>

using namespace jxt_test;

namespace {

int32_t Connect(JxtApi& api, const std::string& params, std::string* text = nullptr) {
  char error[256] = "";
  const int32_t idx = api.JxtConnect(params.c_str(), error);
  if (text)
    *text = error;
  return idx;
}

} // namespace

TEST(JxtLogon, RefusalsBecomeTheirCodes) {
  tt_test::ExchangeSim sim;
  TempFolder logs;
  JxtApi& api = Api();
  struct Case {
    const char* fault;
    int32_t code;
  };
  const Case cases[] = {
      {"1 1 reply 249 ERROR: Client version is not supported (904)", -21},
      {"1 1 reply 251 ERROR: Bad configuration", -1},
      {"1 1 reply 252 ERROR: Trading system is closed", -19},
      {"1 1 reply 253 ERROR: Invalid user name or password (201)", -30},
      {"1 1 reply 250 ERROR: Something else", -8},
      {"1 1 reply 244 ERROR: The user must change the password (244)", -36},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fault);
    sim.ClearFaults();
    sim.Fault(c.fault);
    std::string text;
    EXPECT_EQ(Connect(api, NewModeParams(sim, logs.Path()), &text), c.code);
    EXPECT_EQ(text, std::string(c.fault).substr(std::string(c.fault).find("ERROR")));
  }
  sim.ClearFaults();

  // The must-change-password refusal reaches JxtConnectEx as one whole reply.
  {
    sim.Fault("1 1 reply 244 ERROR: The user must change the password (244)");
    TJxtExecTransResult refused{};
    EXPECT_EQ(api.JxtConnectEx(NewModeParams(sim, logs.Path()).c_str(), &refused), -36);
    ASSERT_EQ(refused.ReplyCount, 1u);
    EXPECT_EQ(refused.Replies[0].ErrCode, -36);
    EXPECT_NE(std::string(refused.Replies[0].MsgText).find("must change the password"),
              std::string::npos);
    sim.ClearFaults();
  }

  // A wrong password is the server's own refusal.
  std::string text;
  EXPECT_EQ(Connect(api, NewModeParams(sim, logs.Path(), "", "MU0001", "wrong"), &text), -30);
  EXPECT_EQ(text, "ERROR: Invalid user name or password (201)");

  // The reply list of a failed connect stays with the thread until its next failed connect.
  sim.Fault("1 1 reply 253 ERROR: first refusal (201)");
  TJxtExecTransResult reply{};
  EXPECT_EQ(api.JxtConnectEx(NewModeParams(sim, logs.Path()).c_str(), &reply), -30);
  ASSERT_EQ(reply.ReplyCount, 1u);
  const TJxtTransReply* first = reply.Replies;
  EXPECT_EQ(first->ErrCode, -30);
  EXPECT_EQ(first->MsgCode, 201);
  TJxtExecTransResult okReply{};
  const int32_t good = api.JxtConnectEx(NewModeParams(sim, logs.Path()).c_str(), &okReply);
  ASSERT_GE(good, 1);
  EXPECT_STREQ(first->MsgText, "ERROR: first refusal (201)");
  ASSERT_EQ(okReply.ReplyCount, 1u);
  EXPECT_EQ(okReply.Replies[0].MsgCode, 206);
  ASSERT_GE(okReply.Replies[0].ParamCount, 3);
  EXPECT_STREQ(okReply.Replies[0].Params[0].Name, "FI");
  EXPECT_STREQ(okReply.Replies[0].Params[0].Value, "MB0001");
  EXPECT_EQ(api.JxtDisconnect(good), 0);

  // Parameter errors of the configuration.
  struct Config {
    const char* name;
    std::string params;
    const char* text;
  };
  const Config configs[] = {
      {"PORT", NewModeParams(sim, logs.Path(), "PORT=1\r\n"), "[903] Unknown communication media"},
      {"no HOST", "SERVER=X\r\nUSERID=MU0001\r\nLOGGING=0\r\n",
       "[903] Unknown communication media"},
      {"13-character USERID", NewModeParams(sim, logs.Path(), "", "MU0001MU0001M"),
       "[911] USERID length cannot exceed 12 chars"},
  };
  for (const Config& c : configs) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Connect(api, c.params, &text), -13);
    EXPECT_EQ(text, c.text);
  }
  // Nobody listening.
  tt_test::ExchangeSim other;
  const uint16_t port = other.Port();
  other.Stop();
  EXPECT_EQ(Connect(api,
                    "HOST=127.0.0.1:" + std::to_string(port) +
                        "\r\nSERVER=X\r\nLOGFOLDER=" + logs.Path() + "\r\nCONNECTTIME=5000\r\n",
                    &text),
            -2);

  // Logon in Russian: the user's language, and our texts in the connection's language.
  const int32_t idx = Connect(
      api, NewModeParams(sim, logs.Path(), "Language=Russian\r\n", "MU0002", "demo2"), &text);
  ASSERT_GE(idx, 1) << text;
  EXPECT_NE(text.find(" (206)"), std::string::npos);
  EXPECT_EQ(uint8_t(text[0]), 0xCF); // "П"
  char error[256];
  EXPECT_EQ(api.JxtExecTrans(idx, "NO_SUCH", "", error), -18);
  EXPECT_NE(std::string(error).find("NO_SUCH"), std::string::npos);
  EXPECT_EQ(api.JxtDisconnect(idx), 0);
}

TEST(JxtData, StructureVersionsAndFallback) {
  tt_test::ExchangeSim sim;
  TempFolder logs;
  JxtApi& api = Api();
  const int32_t idx = Connect(api, NewModeParams(sim, logs.Path()));
  ASSERT_GE(idx, 1);
  TJxtMsg* msg = nullptr;
  EXPECT_EQ(api.JxtStructureEx(idx, 3, &msg), -34) << Text(msg);
  ASSERT_EQ(api.JxtStructure2(idx, &msg), 0);
  const std::string v2 = Text(msg);
  ASSERT_EQ(api.JxtStructure(idx, &msg), 0);
  EXPECT_NE(Text(msg), v2);
  // The reply opens with the interface name.
  const uint32_t len = uint32_t(ReadInt(msg->Data));
  EXPECT_EQ(std::string(msg->Data + 4, len), "IFCBroker_CUR");
  EXPECT_EQ(api.JxtDisconnect(idx), 0);
}

TEST(JxtData, SnapshotsResumeTablesInCookieMode) {
  tt_test::ExchangeSim sim;
  TempFolder logs;
  JxtApi& api = Api();
  const int32_t idx = Connect(api, NewModeParams(sim, logs.Path()));
  ASSERT_GE(idx, 1);
  TJxtMsg* msg = nullptr;
  ASSERT_EQ(api.JxtStructure2(idx, &msg), 0);
  const int32_t securities = api.JxtOpenTable(idx, "SECURITIES", "", 1, &msg);
  const int32_t orders = api.JxtOpenTable(idx, "ORDERS", "", 1, &msg);
  const int32_t trades = api.JxtOpenTable(idx, "TRADES", "", 1, &msg);
  ASSERT_EQ(securities, 0);
  ASSERT_EQ(orders, 1);
  ASSERT_EQ(trades, 2);
  ASSERT_EQ(api.JxtCloseTable(idx, trades), 0);
  void* bytes = nullptr;
  int32_t len = 0;
  ASSERT_EQ(api.JxtGetSnapshot(idx, &bytes, &len), 0);
  const std::string blob(static_cast<const char*>(bytes), std::size_t(len));
  EXPECT_EQ(blob.substr(0, 8), "JXTLOC14");
  ASSERT_EQ(api.JxtDisconnect(idx), 0);

  // A new order while we are away: the resumed table brings only it.
  const int32_t second = Connect(api, NewModeParams(sim, logs.Path()));
  ASSERT_GE(second, 1);
  ASSERT_EQ(api.JxtStructure2(second, &msg), 0);
  char text[256];
  ASSERT_EQ(api.JxtExecTrans(second, "ORDER",
                             OrderParams("USD000UTSTOM", 'B', "000910000", 1).c_str(), text),
            0)
      << text;

  TJxtSnapTable* tables = nullptr;
  ASSERT_EQ(api.JxtGetTablesFromSnapshot(second, blob.data(), len, &tables), 2);
  EXPECT_STREQ(tables[1].TableName, "ORDERS");
  EXPECT_EQ(tables[1].HTable, 1);
  const int32_t resumed = api.JxtOpenTableAtSnapshot(second, "ORDERS", "", blob.data(), len, &msg);
  ASSERT_GE(resumed, 0) << Text(msg);
  EXPECT_EQ(ReadInt(msg->Data + 4), 1);
  EXPECT_EQ(api.JxtOpenTableAtSnapshot(second, "TRADES", "", blob.data(), len, &msg), -8);
  EXPECT_EQ(Text(msg), "[802] Snapshot does not contain the table reqrested");

  // Set snapshot replaces the open tables by the snapshot's.
  char error[256] = "x";
  ASSERT_EQ(api.JxtSetSnapshot(second, blob.data(), len, error), 0) << error;
  EXPECT_STREQ(error, "");
  EXPECT_EQ(api.JxtAddTable(second, 1, 5), 0);
  EXPECT_EQ(api.JxtAddTable(second, 2, 5), -14); // closed before the snapshot
  ASSERT_EQ(api.JxtRefresh(second, &msg), 0) << Text(msg);
  ASSERT_EQ(ReadInt(msg->Data), 1);

  // Rejections: another session, a damaged blob, another interface.
  struct Case {
    const char* name;
    std::string blob;
  };
  std::string otherSession = blob;
  otherSession[27] = char(otherSession[27] + 1);
  std::string cut = blob.substr(0, blob.size() - 1);
  std::string otherIface = blob;
  otherIface[32] = 'X';
  const Case cases[] = {{"session", otherSession}, {"length", cut}, {"interface", otherIface}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(api.JxtSetSnapshot(second, c.blob.data(), int32_t(c.blob.size()), error), -17);
    EXPECT_STREQ(error, "[801] Invalid snapshot format");
    EXPECT_EQ(api.JxtGetTablesFromSnapshot(second, c.blob.data(), int32_t(c.blob.size()), &tables),
              -17);
    EXPECT_EQ(api.JxtOpenTableAtSnapshot(second, "ORDERS", "", c.blob.data(),
                                         int32_t(c.blob.size()), &msg),
              -17);
  }
  EXPECT_EQ(api.JxtDisconnect(second), 0);
}

TEST(JxtData, OldModeSnapshotsTravelToTheServer) {
  tt_test::ExchangeSim sim;
  TempFolder logs;
  JxtApi& api = Api();
  const int32_t idx = Connect(api, OldModeParams(sim, logs.Path()));
  ASSERT_GE(idx, 1);
  TJxtMsg* msg = nullptr;
  const int32_t orders = api.JxtOpenTable(idx, "ORDERS", "", 1, &msg);
  ASSERT_GE(orders, 1);
  void* bytes = nullptr;
  int32_t len = 0;
  ASSERT_EQ(api.JxtGetSnapshot(idx, &bytes, &len), 0);
  const std::string blob(static_cast<const char*>(bytes), std::size_t(len));
  EXPECT_EQ(blob.substr(0, 8), "EXSNAP01");

  // Only the success type carries a snapshot: an error reply is not handed out as one.
  sim.Fault("7 1 reply 249 ERROR: not now");
  EXPECT_EQ(api.JxtGetSnapshot(idx, &bytes, &len), -8);
  EXPECT_EQ(bytes, nullptr);
  EXPECT_EQ(len, 0);
  ASSERT_EQ(api.JxtDisconnect(idx), 0);

  const int32_t second = Connect(api, OldModeParams(sim, logs.Path()));
  ASSERT_GE(second, 1);
  char error[256];
  len = int32_t(blob.size());
  ASSERT_EQ(api.JxtSetSnapshot(second, blob.data(), len, error), 0) << error;
  ASSERT_EQ(api.JxtAddTable(second, orders, 3), 0);
  ASSERT_EQ(api.JxtRefresh(second, &msg), 0) << Text(msg);
  std::string damaged = blob;
  damaged[0] = 'X';
  EXPECT_EQ(api.JxtSetSnapshot(second, damaged.data(), len, error), -17);
  EXPECT_NE(std::string(error).find("(910)"), std::string::npos);
  EXPECT_EQ(api.JxtDisconnect(second), 0);
}

TEST(JxtData, ExternalDataRangesAndBoards) {
  tt_test::ExchangeSim sim;
  TempFolder logs;
  JxtApi& api = Api();
  const int32_t idx = Connect(api, NewModeParams(sim, logs.Path()));
  ASSERT_GE(idx, 1);
  TJxtMsg* msg = nullptr;
  ASSERT_EQ(api.JxtGetExtData(idx, "UPDATES", "upg64", &msg), 0) << Text(msg);
  const std::string whole = Text(msg);
  ASSERT_GT(whole.size(), 40u);
  EXPECT_EQ(uint8_t(whole[0]), 0x1F); // kept gzip-compressed by the server
  ASSERT_EQ(api.JxtGetExtDataRange(idx, "UPDATES", "UPG64", 10, 20, &msg), 0);
  EXPECT_EQ(Text(msg), whole.substr(10, 20));
  EXPECT_EQ(api.JxtGetExtData(idx, "UPDATES", "NOFILE", &msg), -34);
  EXPECT_NE(Text(msg).find("(912)"), std::string::npos);

  char result[256] = "x";
  ASSERT_EQ(api.JxtSelectBoards(idx, "CETS,FUTS", result), 0);
  EXPECT_STREQ(result, "Boards are selected: CETS,FUTS (0)");
  EXPECT_EQ(api.JxtDisconnect(idx), 0);
}

TEST(JxtData, LogsAtEveryLevelKeepSecretsOut) {
  tt_test::ExchangeSim sim;
  TempFolder logs;
  JxtApi& api = Api();
  const int32_t idx =
      Connect(api, NewModeParams(sim, logs.Path(), "TRADINGPIN=48213957\r\nCERTPW=s3cr3t\r\n"));
  ASSERT_GE(idx, 1);
  char text[256];
  api.JxtExecTrans(idx, "CHANGE_PASSWORD", "demo1     newpass123", text);
  TJxtMsg* msg = nullptr;
  const int32_t orders = api.JxtOpenTable(idx, "ORDERS", "", 1, &msg);
  api.JxtAddTable(idx, orders, 9);
  api.JxtRefresh(idx, &msg);
  // A buy that meets the resting sell: the new order comes whole, the matched one with only
  // its changed fields, which the level-4 summary lists by number.
  ASSERT_EQ(api.JxtExecTrans(idx, "ORDER", OrderParams("USD000UTSTOM", 'B', "000926000", 5).c_str(),
                             text),
            0)
      << text;
  api.JxtAddTable(idx, orders, 9);
  api.JxtRefresh(idx, &msg);
  EXPECT_EQ(api.JxtDisconnect(idx), 0);

  const std::string all = ReadLogs(logs.Path());
  EXPECT_NE(all.find("jxtsrl_"), std::string::npos);
  EXPECT_NE(all.find("_stats.log"), std::string::npos);
  EXPECT_NE(all.find("PASSWORD=****"), std::string::npos);
  EXPECT_NE(all.find("TRADINGPIN=****"), std::string::npos);
  EXPECT_NE(all.find("--> jxtsrl.JxtOpenTable('ORDERS', '', complete)"), std::string::npos);
  EXPECT_NE(all.find("<-- jxtsrl.JxtRefresh(): Msg(DataLen:"), std::string::npos);
  EXPECT_NE(all.find("> flds: all"), std::string::npos);
  std::string list; // the last list of field numbers in the log
  for (auto at = all.find("> flds: "); at != std::string::npos; at = all.find("> flds: ", at + 1)) {
    const std::size_t from = at + 8;
    if (std::isdigit(static_cast<unsigned char>(all[from])))
      list = all.substr(from, all.find_first_not_of("0123456789,", from) - from);
  }
  EXPECT_FALSE(list.empty()) << "no row with a list of field numbers";
  EXPECT_TRUE(list.empty() || list.back() != ',') << list;
  EXPECT_NE(all.find("Synchronizing DLL clock"), std::string::npos);
  EXPECT_NE(all.find("TIME\tEVENT\tCALLCNT"), std::string::npos);
  // The PIN is long enough that a time stamp or a counter in the log cannot spell it.
  for (const char* secret : {"demo1", "48213957", "s3cr3t", "newpass123"}) {
    const std::size_t at = all.find(secret);
    EXPECT_EQ(at, std::string::npos)
        << secret
        << " in: " << all.substr(at == std::string::npos ? 0 : (at < 80 ? 0 : at - 80), 160);
  }
}
