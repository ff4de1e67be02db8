// The call frame of the exports: argument checks, handles, call locks, texts, statistics
// and the lifetime of reply buffers.

#include "tests/jxtsrl/protocol/JxtHarness.h"

#include <atomic>
#include <cinttypes>
#include <thread>

using namespace jxt_test;

namespace {

struct Connected {
  explicit Connected(const std::string& logging = "4,2") {
    char error[256];
    idx = api.JxtConnect(WithLogging(NewModeParams(sim, logs.Path()), logging).c_str(), error);
    if (idx < 1)
      throw std::runtime_error(std::string("connect failed: ") + error);
  }
  ~Connected() {
    if (idx > 0)
      api.JxtDisconnect(idx);
  }
  tt_test::ExchangeSim sim;
  TempFolder logs;
  JxtApi& api = Api();
  int32_t idx = 0;
};

} // namespace

TEST(JxtCalls, ArgumentChecksComeBeforeTheHandle) {
  JxtApi& api = Api();
  const std::string longName(256, 'N');
  const std::string longParams(65536, 'P');
  TJxtMsg* msg = nullptr;
  void* bytes = nullptr;
  int32_t len = 0;
  TJxtSnapTable* tables = nullptr;
  char text[256];
  const char snap[4] = {1, 2, 3, 4};
  TJxtConnStats stats{};
  stats.Size = 23;
  // Handle -1 would give -4: -17 shows the check ran first.
  struct Case {
    const char* name;
    std::function<int32_t()> call;
  };
  const Case cases[] = {
      {"connect with no parameters", [&] { return api.JxtConnect(nullptr, text); }},
      {"connect with empty parameters", [&] { return api.JxtConnect("", text); }},
      {"structure without Msg", [&] { return api.JxtStructure(-1, nullptr); }},
      {"structure2 without Msg", [&] { return api.JxtStructure2(-1, nullptr); }},
      {"structureEx without Msg", [&] { return api.JxtStructureEx(-1, 3, nullptr); }},
      {"exec with empty name", [&] { return api.JxtExecTrans(-1, "", "", text); }},
      {"exec with 256-char name", [&] { return api.JxtExecTrans(-1, longName.c_str(), "", text); }},
      {"exec with 65536-char params",
       [&] { return api.JxtExecTransIP(-1, "ORDER", longParams.c_str(), text, 1); }},
      {"execEx with null name", [&] { return api.JxtExecTransEx(-1, nullptr, "", 0, nullptr); }},
      {"open without Msg", [&] { return api.JxtOpenTable(-1, "ORDERS", "", 1, nullptr); }},
      {"open with empty name", [&] { return api.JxtOpenTable(-1, "", "", 1, &msg); }},
      {"open with long params",
       [&] { return api.JxtOpenTable(-1, "ORDERS", longParams.c_str(), 1, &msg); }},
      {"open at snapshot of length 0",
       [&] { return api.JxtOpenTableAtSnapshot(-1, "ORDERS", "", snap, 0, &msg); }},
      {"open at snapshot of length 131073",
       [&] { return api.JxtOpenTableAtSnapshot(-1, "ORDERS", "", snap, 131073, &msg); }},
      {"refresh without Msg", [&] { return api.JxtRefresh(-1, nullptr); }},
      {"get snapshot without Len", [&] { return api.JxtGetSnapshot(-1, &bytes, nullptr); }},
      {"get snapshot without pointer", [&] { return api.JxtGetSnapshot(-1, nullptr, &len); }},
      {"set snapshot of length 0", [&] { return api.JxtSetSnapshot(-1, snap, 0, text); }},
      {"set snapshot of length 131073", [&] { return api.JxtSetSnapshot(-1, snap, 131073, text); }},
      {"set snapshot without data", [&] { return api.JxtSetSnapshot(-1, nullptr, 4, text); }},
      {"tables of a snapshot without output",
       [&] { return api.JxtGetTablesFromSnapshot(-1, snap, 4, nullptr); }},
      {"tables of an empty snapshot",
       [&] { return api.JxtGetTablesFromSnapshot(-1, snap, 0, &tables); }},
      {"ext data without Msg", [&] { return api.JxtGetExtData(-1, "D", "F", nullptr); }},
      {"ext data with empty file", [&] { return api.JxtGetExtData(-1, "D", "", &msg); }},
      {"ext data range with long set name",
       [&] { return api.JxtGetExtDataRange(-1, longName.c_str(), "F", 1, 2, &msg); }},
      {"boards empty", [&] { return api.JxtSelectBoards(-1, "", text); }},
      {"boards too long", [&] { return api.JxtSelectBoards(-1, longParams.c_str(), text); }},
      {"stats of Size 23", [&] { return api.JxtConnectionStats(-1, &stats); }},
      {"stats without record", [&] { return api.JxtConnectionStats(-1, nullptr); }},
      {"server info without Len", [&] { return api.JxtGetServInfo(-1, &bytes, nullptr); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.call(), -17);
  }
  // The transaction and board calls explain themselves.
  std::memset(text, 'x', sizeof text);
  EXPECT_EQ(api.JxtExecTrans(-1, longName.c_str(), "", text), -17);
  EXPECT_STREQ(text, "[906] Invalid string or pointer passed as function's argument");
  std::memset(text, 'x', sizeof text);
  EXPECT_EQ(api.JxtSelectBoards(-1, "", text), -17);
  EXPECT_STREQ(text, "[906] Invalid string or pointer passed as function's argument");
  // Set snapshot leaves ErrorMsg alone.
  std::strcpy(text, "untouched");
  EXPECT_EQ(api.JxtSetSnapshot(-1, snap, 0, text), -17);
  EXPECT_STREQ(text, "untouched");
}

TEST(JxtCalls, BadHandlesAndTexts) {
  JxtApi& api = Api();
  TJxtMsg* msg = reinterpret_cast<TJxtMsg*>(1);
  EXPECT_EQ(api.JxtConnectionStatus(0), -4);
  EXPECT_EQ(api.JxtConnectionStatus(-5), -4);
  EXPECT_EQ(api.JxtConnectionStatus(123456), -4);
  EXPECT_EQ(api.JxtStructure(123456, &msg), -4);
  EXPECT_EQ(msg, nullptr);
  EXPECT_EQ(api.JxtDisconnect(123456), -4);
  EXPECT_EQ(api.JxtFreeBuffer(123456), -4);
  char text[256] = "x";
  EXPECT_EQ(api.JxtExecTrans(123456, "ORDER", "", text), -4);
  EXPECT_STREQ(text, "");

  struct Case {
    int32_t code;
    const char* language;
    const char* text;
  };
  const Case cases[] = {
      {0, nullptr, "No errors"},
      {5, nullptr, "Unknown error"},
      {-37, nullptr, "Unknown error"},
      {-33, "English", "Another JXT*() function call is in progress"},
      {-4, "russian",
       "\xCD\xE5\xE2\xE5\xF0\xED\xFB\xE9 \xED\xEE\xEC\xE5\xF0 "
       "\xF1\xEE\xE5\xE4\xE8\xED\xE5\xED\xE8\xFF"},
      {-9, "Ukrainian", "\xCD\xE5 \xE4\xEE\xF1\xE8\xF2\xFC \xEF\xE0\xEC'\xFF\xF2i"},
      {-13, "", "Critical error"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    const char* got = c.language ? api.JxtErrorMsgEx(c.code, c.language) : api.JxtErrorMsg(c.code);
    EXPECT_STREQ(got, c.text);
  }
  EXPECT_STREQ(api.JxtGetVersion(), "4.4.2.1213: supports UlsoBridge, protocol v6.84");
}

TEST(JxtCalls, DisconnectedHandleAndStatistics) {
  Connected c;
  TJxtConnStats stats;
  std::memset(&stats, 0x5A, sizeof stats);
  stats.Size = 24;
  EXPECT_EQ(c.api.JxtConnectionStats(c.idx, &stats), 0);
  EXPECT_EQ(stats.Properties, 1u);
  EXPECT_GE(stats.SentPackets, 1u);
  EXPECT_GE(stats.RecvBytes, 12u);
  EXPECT_EQ(stats.ServerIpAddress, 0x5A5A5A5Au); // beyond Size: untouched
  stats.Size = sizeof stats;
  EXPECT_EQ(c.api.JxtConnectionStats(c.idx, &stats), 0);
  EXPECT_EQ(stats.ServerIpAddress, 0x0100007Fu);
  EXPECT_STREQ(stats.ServerName, "EXSIM-1");
  EXPECT_EQ(stats.ReconnectCount, 0);
  EXPECT_GE(stats.RecvUncompressed, stats.RecvBytes / 2);
  EXPECT_EQ(stats.LoktPacketSize, 0u);

  TJxtConnCertificate mine, server;
  std::memset(&mine, 1, sizeof mine);
  std::memset(&server, 1, sizeof server);
  EXPECT_EQ(c.api.JxtConnectionCerts(c.idx, &mine, &server), 0);
  EXPECT_EQ(mine.Owner.Subject, nullptr);
  EXPECT_EQ(server.CertEncoded.len, 0);

  ASSERT_EQ(c.api.JxtDisconnect(c.idx), 0);
  TJxtMsg* msg = nullptr;
  EXPECT_EQ(c.api.JxtConnectionStatus(c.idx), -4);
  EXPECT_EQ(c.api.JxtStructure(c.idx, &msg), -4);
  EXPECT_EQ(c.api.JxtConnectionStats(c.idx, &stats), -4);
  EXPECT_EQ(c.api.JxtDisconnect(c.idx), -4);
  c.idx = 0;
}

TEST(JxtCalls, SecondDataCallDuringRefreshGetsBusy) {
  Connected c;
  TJxtMsg* msg = nullptr;
  const int32_t orders = c.api.JxtOpenTable(c.idx, "ORDERS", "", 1, &msg);
  ASSERT_GE(orders, 0);
  ASSERT_EQ(c.api.JxtAddTable(c.idx, orders, 1), 0);
  c.sim.Fault("6 1 delay 1500");
  std::atomic<int32_t> refreshResult{1};
  std::thread worker([&] {
    TJxtMsg* reply = nullptr;
    refreshResult = c.api.JxtRefresh(c.idx, &reply);
  });
  // Wait until the refresh holds the connection.
  int32_t busy = 0;
  TJxtMsg* other = nullptr;
  for (int i = 0; i < 200 && busy != -33; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    busy = c.api.JxtStructure(c.idx, &other);
  }
  EXPECT_EQ(busy, -33);
  char text[256];
  TJxtExecTransResult reply{};
  EXPECT_EQ(c.api.JxtExecTransEx(c.idx, "ORDER", "", 0, &reply), -33);
  ASSERT_EQ(reply.ReplyCount, 1u);
  EXPECT_EQ(reply.Replies[0].ErrCode, -33);
  EXPECT_STREQ(reply.Replies[0].MsgText, "Another JXT*() function call is in progress");
  EXPECT_EQ(c.api.JxtExecTrans(c.idx, "ORDER", "", text), -33);
  EXPECT_EQ(c.api.JxtDisconnect(c.idx), -33);
  // Status and statistics run beside the call.
  EXPECT_EQ(c.api.JxtConnectionStatus(c.idx), 0);
  TJxtConnStats stats{};
  stats.Size = sizeof stats;
  EXPECT_EQ(c.api.JxtConnectionStats(c.idx, &stats), 0);
  worker.join();
  EXPECT_EQ(refreshResult.load(), 0);
}

TEST(JxtCalls, ReplyBuffersLiveUntilTheNextDataCall) {
  Connected c;
  TJxtMsg* structure = nullptr;
  ASSERT_EQ(c.api.JxtStructure2(c.idx, &structure), 0);
  const std::string copy = Text(structure);
  // Status, statistics and error texts leave the reply alone.
  c.api.JxtConnectionStatus(c.idx);
  TJxtConnStats stats{};
  stats.Size = sizeof stats;
  c.api.JxtConnectionStats(c.idx, &stats);
  c.api.JxtErrorMsg(-4);
  EXPECT_EQ(Text(structure), copy);
  // A failed refresh (nothing added) makes no request and keeps the buffer too.
  TJxtMsg* msg = nullptr;
  EXPECT_EQ(c.api.JxtRefresh(c.idx, &msg), -12);
  EXPECT_EQ(Text(structure), copy);
  EXPECT_EQ(c.api.JxtFreeBuffer(c.idx), 0);
  EXPECT_EQ(c.api.JxtFreeBuffer(c.idx), 0);
  ASSERT_EQ(c.api.JxtStructure2(c.idx, &msg), 0);
  EXPECT_EQ(Text(msg), copy);
}

TEST(JxtCalls, RequestUnderAssembly) {
  Connected c;
  TJxtMsg* msg = nullptr;
  const int32_t orders = c.api.JxtOpenTable(c.idx, "ORDERS", "", 1, &msg);
  ASSERT_GE(orders, 0);
  EXPECT_EQ(c.api.JxtAddTable(c.idx, orders + 5, 1), -14);
  ASSERT_EQ(c.api.JxtAddTable(c.idx, orders, 1), 0);
  void* snapshot = nullptr;
  int32_t len = 0;
  EXPECT_EQ(c.api.JxtStructure(c.idx, &msg), -11);
  EXPECT_EQ(c.api.JxtCloseTable(c.idx, orders), -11);
  EXPECT_EQ(c.api.JxtGetSnapshot(c.idx, &snapshot, &len), -11);
  EXPECT_EQ(c.api.JxtOpenTable(c.idx, "SECURITIES", "", 1, &msg), -11);
  ASSERT_EQ(c.api.JxtRefresh(c.idx, &msg), 0);
  EXPECT_EQ(c.api.JxtRefresh(c.idx, &msg), -12);

  // The request is capped: the call that would reach 120832 bytes is taken back.
  int32_t added = 0, result = 0;
  while ((result = c.api.JxtAddTable(c.idx, orders, added)) == 0)
    ++added;
  EXPECT_EQ(result, -13);
  const std::size_t entry = 4 + 4 + 1 + 1 + 20; // handle, ref, index, cookie (about 20)
  EXPECT_GT(added * entry, 100000u);
  ASSERT_EQ(c.api.JxtRefresh(c.idx, &msg), 0) << Text(msg);
}

TEST(JxtCalls, StructureAnswersUnexpectedReplyTypesWithMinus8) {
  struct Case {
    const char* fault;
    int32_t code;
  };
  const Case cases[] = {
      {"23 1 reply 245 ERROR: too big", -8}, {"23 1 reply 244 ERROR: not a structure answer", -8},
      {"23 1 reply 253 ERROR: refused", -8}, {"23 1 reply 248 ERROR: not supported", -34},
      {"23 1 reply 252 ERROR: closed", -19},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fault);
    Connected session;
    session.sim.Fault(c.fault);
    TJxtMsg* msg = nullptr;
    EXPECT_EQ(session.api.JxtStructure2(session.idx, &msg), c.code) << Text(msg);
    EXPECT_EQ(Text(msg).substr(0, 6), "ERROR:");
  }
}

// With errors-only logging the failure line names the call and its arguments.
TEST(JxtCalls, LevelOneErrorLinesNameTheCall) {
  std::string log;
  TJxtConnCertificate mine{}, server{};
  {
    Connected c("1");
    TJxtMsg* msg = nullptr;
    ASSERT_EQ(c.api.JxtOpenTable(c.idx, "ORDERS", "", 1, &msg), 0);
    void* bytes = nullptr;
    int32_t len = 0;
    ASSERT_EQ(c.api.JxtGetSnapshot(c.idx, &bytes, &len), 0);
    const std::string blob(static_cast<const char*>(bytes), std::size_t(len));
    EXPECT_EQ(c.api.JxtOpenTableAtSnapshot(c.idx, "TRADES", "", blob.data(), len, &msg), -8);
    c.sim.Fault("16 1 reply 252 ERROR: closed");
    void* info = nullptr;
    EXPECT_EQ(c.api.JxtGetServInfo(c.idx, &info, &len), -34);
    EXPECT_EQ(c.api.JxtConnectionCerts(c.idx, &mine, &server), -19);
    EXPECT_EQ(c.api.JxtDisconnect(c.idx), -19);
    c.idx = 0;
    log = ReadLogs(c.logs.Path());
  }
  char certs[128];
  std::snprintf(certs, sizeof certs,
                "<-- jxtsrl.JxtConnectionCerts(my=0x%016" PRIXPTR ", server=0x%016" PRIXPTR
                "): -19: Trading System is temporarily unavailable",
                uintptr_t(&mine), uintptr_t(&server));
  const std::string lines[] = {
      "<-- jxtsrl.JxtOpenTableAtSnapshot('TRADES', '', complete): -8: [802] Snapshot does not "
      "contain the table reqrested",
      certs,
  };
  for (const std::string& line : lines)
    EXPECT_NE(log.find(line), std::string::npos) << line << "\n" << log;
}
