// Faults the local exchange injects, reconnection with relogon and resend, and server
// discovery over several listeners.

#include "tests/jxtsrl/protocol/JxtHarness.h"

#include "Libs/Win1251.h"

#include <chrono>
#include <fstream>
#include <map>
#include <sstream>

using namespace jxt_test;

namespace {

// Drives the client library against a local exchange simulator that misbehaves on request, and
// checks return codes, message texts, connection status and the reconnect counter. Connected
// prepares a simulator, a log folder, a logged-on connection and an open ORDERS table. A fault
// armed afterwards therefore meets the test's own request, or the relogon that request sets off.
// The discovery tests configure their listeners themselves, because there the connect call is what
// is being tested. Two tests also stop the simulator and read its log to see what the server
// received.
struct Connected {
  explicit Connected(const tt_test::ExchangeSimOptions& options = {}, const std::string& extra = {})
      : sim(options) {
    char error[256];
    idx = api.JxtConnect(NewModeParams(sim, logs.Path(), extra).c_str(), error);
    // A connection index starts at 1; anything lower is a failure, with its text in error. The
    // constructor throws because gtest's fatal assertions cannot be used in one.
    if (idx < 1)
      throw std::runtime_error(std::string("connect failed: ") + error);
    TJxtMsg* msg = nullptr;
    if (api.JxtStructure2(idx, &msg) != 0)
      throw std::runtime_error("structure failed");
    // Kept for Refresh and for the test that closes the table on a terminated connection.
    orders = api.JxtOpenTable(idx, "ORDERS", "", 1, &msg);
  }
  // The body runs before the members are destroyed, so the disconnect still finds the simulator
  // and the log folder in place.
  ~Connected() {
    if (idx > 0)
      api.JxtDisconnect(idx);
  }
  // Adds the table anew before each refresh, so a test can call this repeatedly. The message
  // pointer is taken by reference because the library sets it, and the tests read the error text
  // through it.
  int32_t Refresh(TJxtMsg*& msg) {
    api.JxtAddTable(idx, orders, 1);
    return api.JxtRefresh(idx, &msg);
  }
  int32_t Reconnects() {
    TJxtConnStats stats{};
    // Size is filled in before the call, telling the library how large the caller's structure is.
    stats.Size = sizeof stats;
    api.JxtConnectionStats(idx, &stats);
    return stats.ReconnectCount;
  }
  tt_test::ExchangeSim sim;
  TempFolder logs;
  JxtApi& api = Api();
  int32_t idx = 0;
  int32_t orders = -1;
};

std::string OrderNo(const TJxtExecTransResult& reply) {
  // With no reply or no parameter the result is empty, which the tests check for, rather than a
  // read of an entry that was not filled.
  if (reply.ReplyCount == 0 || reply.Replies[0].ParamCount == 0)
    return {};
  return reply.Replies[0].Params[0].Value;
}

} // namespace

TEST(JxtFaults, EachInjectedFaultOnce) {
  struct Case {
    const char* fault;
    int32_t code;
    const char* text; // part of the Msg text
  };
  // The reply number decides the code: 248 gives -8 while 245 gives -13, each with the server's
  // own text passed through. The keepalive case expects 0, so the refresh must still complete, and
  // its null text skips the message check.
  const Case cases[] = {
      {"6 1 bad-type", -13, "[915] Server returned wrong or too big packet (msgtype=256"},
      {"6 1 datalen-overflow", -13, "Invalid data size received: datalen="},
      {"6 1 bad-extensions", -13, "Bad server extensions in reply packet"},
      {"6 1 keepalive 3", 0, nullptr},
      {"6 1 reply 248 ERROR: not supported", -8, "ERROR: not supported"},
      {"6 1 reply 245 ERROR: too big", -13, "ERROR: too big"},
      // 244 means something only to a logon; to a refresh it is an unknown reply.
      {"6 1 reply 244 ERROR: not a refresh answer", -8, "ERROR: not a refresh answer"},
  };
  for (const Case& f : cases) {
    SCOPED_TRACE(f.fault);
    // A new simulator and connection for each case, so a connection damaged by one fault cannot
    // influence the next.
    Connected c;
    c.sim.Fault(f.fault);
    TJxtMsg* msg = nullptr;
    EXPECT_EQ(c.Refresh(msg), f.code) << Text(msg);
    if (f.text) {
      EXPECT_NE(Text(msg).find(f.text), std::string::npos) << Text(msg);
    }
  }
}

TEST(JxtFaults, TerminatingReplyMarksTheConnection) {
  Connected c;
  TJxtMsg* msg = nullptr;
  // Reply 252 ends the use of the connection, not just the request. The refresh returns the
  // server's text, and later calls repeat -19, with JxtExecTrans giving a text of the library's
  // own.
  c.sim.Fault("6 1 reply 252 ERROR: Trading system is closed");
  EXPECT_EQ(c.Refresh(msg), -19);
  EXPECT_EQ(Text(msg), "ERROR: Trading system is closed");
  EXPECT_EQ(c.api.JxtConnectionStatus(c.idx), -19);
  EXPECT_EQ(c.api.JxtStructure(c.idx, &msg), -19);
  char text[256];
  EXPECT_EQ(c.api.JxtExecTrans(c.idx, "ORDER", "", text), -19);
  EXPECT_STREQ(text, "Trading System is temporarily unavailable");
  // The cookie list still answers.
  EXPECT_EQ(c.api.JxtCloseTable(c.idx, c.orders), 0);
}

TEST(JxtFaults, BadLengthIsRefusedWithoutAllocating) {
  Connected c;
  TJxtMsg* msg = nullptr;
  c.sim.Fault("16 1 bad-length");
  void* info = nullptr;
  int32_t len = 0;
  EXPECT_EQ(c.api.JxtGetServInfo(c.idx, &info, &len), -13);
  EXPECT_EQ(info, nullptr);
  // The two codes differ: the request reports the malformed data as -13, while the connection
  // itself is afterwards marked -2.
  EXPECT_EQ(c.api.JxtConnectionStatus(c.idx), -2);
  (void)msg;
}

TEST(JxtReconnect, DroppedConnectionIsRestoredAndTheRequestResent) {
  Connected c;
  TJxtMsg* msg = nullptr;
  // The drop costs the caller nothing visible: the refresh returns 0 and only the reconnect
  // counter shows it. The counter accumulates over this whole test, hence the expected values 1, 2
  // and 3.
  c.sim.Fault("6 1 drop-before");
  ASSERT_EQ(c.Refresh(msg), 0) << Text(msg);
  EXPECT_EQ(c.Reconnects(), 1);
  EXPECT_EQ(c.api.JxtConnectionStatus(c.idx), 0);

  // A transaction lost on its way is sent again once, on the same server, and runs once.
  TJxtExecTransResult first{}, second{};
  c.sim.Fault("3 1 drop-before");
  ASSERT_EQ(c.api.JxtExecTransEx(c.idx, "ORDER",
                                 OrderParams("USD000UTSTOM", 'B', "000910000", 1).c_str(), 0,
                                 &first),
            0);
  const std::string firstNo = OrderNo(first);
  EXPECT_FALSE(firstNo.empty());
  EXPECT_EQ(c.Reconnects(), 2);
  // Sequence numbers move on: the next order is a new one, not the answer to the last.
  ASSERT_EQ(c.api.JxtExecTransEx(c.idx, "ORDER",
                                 OrderParams("USD000UTSTOM", 'B', "000910000", 1).c_str(), 0,
                                 &second),
            0);
  EXPECT_NE(OrderNo(second), firstNo);
  EXPECT_FALSE(OrderNo(second).empty());

  // The dropped reply of a drop-after shows on the next request, which is resent.
  c.sim.Fault("16 1 drop-after");
  void* info = nullptr;
  int32_t len = 0;
  // This succeeds because its reply arrives before the connection drops. The counter reaches 3
  // only with the refresh that follows.
  ASSERT_EQ(c.api.JxtGetServInfo(c.idx, &info, &len), 0);
  ASSERT_EQ(c.Refresh(msg), 0) << Text(msg);
  EXPECT_EQ(c.Reconnects(), 3);
}

TEST(JxtReconnect, SecondFailureWithinOneRequestGives31) {
  Connected c;
  TJxtMsg* msg = nullptr;
  // With "1+" the resent refresh is dropped as well, whereas "1" in the test above let it through.
  // One resend is the limit, so the second loss ends in -31 and leaves the connection unusable.
  c.sim.Fault("6 1+ drop-before");
  EXPECT_EQ(c.Refresh(msg), -31);
  EXPECT_EQ(Text(msg), "Cannot handle request. Too slow connection");
  EXPECT_NE(c.api.JxtConnectionStatus(c.idx), 0);
}

TEST(JxtReconnect, TransactionAfterReconnectToAnotherServerIsNotResent) {
  Connected c;
  c.sim.Fault("3 1 drop-before");
  // Armed after Connected has logged on, so it meets the relogon caused by the dropped
  // transaction. The changed identifier makes the library treat the server as a different one.
  c.sim.Fault("1 1 new-guid");
  char text[256];
  TJxtExecTransResult reply{};
  EXPECT_EQ(c.api.JxtExecTransEx(c.idx, "ORDER",
                                 OrderParams("USD000UTSTOM", 'B', "000910000", 1).c_str(), 0,
                                 &reply),
            -8);
  // The library reports the unknown outcome as a single reply in the result structure. The
  // connection itself is good again: its status is 0 and a new order goes through, so only the
  // lost transaction is left to the caller to clear up.
  ASSERT_EQ(reply.ReplyCount, 1u);
  EXPECT_STREQ(reply.Replies[0].MsgText,
               "[916] Transaction execution result is unknown, because you have reconnected to "
               "another server");
  EXPECT_EQ(c.api.JxtConnectionStatus(c.idx), 0);
  EXPECT_EQ(c.api.JxtExecTrans(c.idx, "ORDER",
                               OrderParams("USD000UTSTOM", 'B', "000910000", 1).c_str(), text),
            0)
      << text;
}

TEST(JxtReconnect, ChangedSessionIsRefused) {
  Connected c;
  TJxtMsg* msg = nullptr;
  c.sim.Fault("6 1 drop-before");
  // Unlike new-guid, which leaves a working connection on another server, a changed trading
  // session makes the library give up the connection.
  c.sim.Fault("1 1 new-session");
  EXPECT_EQ(c.Refresh(msg), -13);
  EXPECT_EQ(
      Text(msg),
      "[917] Unable to reconnect to backup server, because the trading session ID has changed");
  EXPECT_NE(c.api.JxtConnectionStatus(c.idx), 0);
}

TEST(JxtDiscovery, LeastLoadedPreferredAndSilentListeners) {
  tt_test::ExchangeSimOptions options;
  options.config = DemoWithoutListeners();
  // The default listeners are removed from both the configuration and the options, so only the
  // three below exist. Port 0 lets the system choose free ports, which is why the host list is
  // built from sim.Listeners() afterwards.
  options.listen.clear();
  options.extraConfig = {"listen 127.0.0.1:0 clients=50 msper=10 name=BUSY",
                         "listen 127.0.0.1:0 clients=2 msper=10 name=IDLE",
                         "listen 127.0.0.1:0 silent name=MUTE"};
  tt_test::ExchangeSim sim(options);
  ASSERT_EQ(sim.Listeners().size(), 3u);
  TempFolder logs;
  JxtApi& api = Api();
  std::string hosts;
  for (const auto& l : sim.Listeners())
    hosts += (hosts.empty() ? "" : ",") + l.host + ":" + std::to_string(l.port);
  const std::string base = "HOST=" + hosts +
                           "\r\nSERVER=EXSIM\r\nUSERID=MU0001\r\nPASSWORD=demo1\r\nEncrypt."
                           "AllowPlainLogon=1\r\nLOGFOLDER=" +
                           logs.Path() + "\r\n";
  // Returns the failure as text because a lambda with a result cannot use fatal assertions; the
  // comparison at the call then prints it.
  auto serverOf = [&](const std::string& params) {
    char error[256];
    const auto start = std::chrono::steady_clock::now();
    const int32_t idx = api.JxtConnect(params.c_str(), error);
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_LT(took, std::chrono::seconds(3)); // the silent listener holds nothing up
    if (idx < 1)
      return std::string("failed: ") + error;
    TJxtConnStats stats{};
    stats.Size = sizeof stats;
    api.JxtConnectionStats(idx, &stats);
    api.JxtDisconnect(idx);
    return std::string(stats.ServerName);
  };
  EXPECT_EQ(serverOf(base), "IDLE");
  // Port(0) belongs to BUSY, so the preference has to outweigh its load of 50 clients against 2.
  EXPECT_EQ(serverOf(base + "PreferredHost=127.0.0.1:" + std::to_string(sim.Port(0)) + "\r\n"),
            "BUSY");
}

TEST(JxtDiscovery, ConnectTimeBoundsSilentServers) {
  tt_test::ExchangeSimOptions options;
  options.config = DemoWithoutListeners();
  options.listen.clear();
  options.extraConfig = {"listen 127.0.0.1:0 silent", "listen 127.0.0.1:0 silent"};
  tt_test::ExchangeSim sim(options);
  TempFolder logs;
  std::string hosts;
  for (const auto& l : sim.Listeners())
    hosts += (hosts.empty() ? "" : ",") + l.host + ":" + std::to_string(l.port);
  char error[256];
  const auto start = std::chrono::steady_clock::now();
  const int32_t idx = Api().JxtConnect(("HOST=" + hosts +
                                        "\r\nSERVER=EXSIM\r\nUSERID=MU0001\r\nCONNECTTIME=1000"
                                        "\r\nLOGFOLDER=" +
                                        logs.Path() + "\r\n")
                                           .c_str(),
                                       error);
  const auto took = std::chrono::steady_clock::now() - start;
  EXPECT_EQ(idx, -2);
  EXPECT_STREQ(error, "[910] Connection timedout");
  // The requested 1000 is raised to 5000, and the bound leaves 100 ms for timer tolerance. The
  // upper bound of 8000 also shows that the two silent servers share one wait: one after the other
  // they would take about 10000.
  EXPECT_GE(took, std::chrono::milliseconds(4900)); // CONNECTTIME is at least 5000
  EXPECT_LT(took, std::chrono::milliseconds(8000));
}

// The only server answers the probe with a reply that is not a balance reply: the connect
// fails at once and says so, under the code of a failed connect.
TEST(JxtDiscovery, AnUnexpectedProbeReplyIsNamed) {
  tt_test::ExchangeSimOptions options;
  // Placed in the configuration rather than armed through Fault, so it is in force from the first
  // probe.
  options.extraConfig = {"fault 18 * reply 253 ERROR: not now"};
  tt_test::ExchangeSim sim(options);
  TempFolder logs;
  const std::string host = "127.0.0.1:" + std::to_string(sim.Port());
  for (const char* language : {"English", "Russian"}) {
    SCOPED_TRACE(language);
    char error[256];
    const int32_t idx =
        Api().JxtConnect(("HOST=" + host + "\r\nSERVER=EXSIM\r\nUSERID=MU0001" +
                          "\r\nLANGUAGE=" + language + "\r\nLOGFOLDER=" + logs.Path() + "\r\n")
                             .c_str(),
                         error);
    EXPECT_EQ(idx, -2);
    std::string expected =
        "[910] The server " + host + " answered the connection probe with an unexpected reply";
    // The library returns Russian text in Windows-1251, so the UTF-8 literal is converted before
    // the comparison. The English text is plain ASCII and needs no conversion.
    if (std::string(language) == "Russian")
      ASSERT_TRUE(Win1251::TryFromUtf8("[910] Сервер " + host +
                                           " ответил на проверку соединения неожиданными данными",
                                       expected));
    EXPECT_EQ(std::string(error), expected);
  }
}

TEST(JxtDiscovery, OldModeTriesHostsInOrder) {
  tt_test::ExchangeSim sim;
  tt_test::ExchangeSim gone;
  // The second simulator exists only to obtain a port; once it is stopped nothing listens there.
  // The dead address comes first in HOST, so a successful connect shows that the library moved on
  // to the next.
  const uint16_t deadPort = gone.Port();
  gone.Stop();
  TempFolder logs;
  char error[256];
  const std::string params = "HOST=127.0.0.1:" + std::to_string(deadPort) +
                             ",127.0.0.1:" + std::to_string(sim.Port()) +
                             "\r\nSERVER=EXSIM\r\nLOGFOLDER=" + logs.Path() + "\r\n";
  const int32_t idx = Api().JxtConnect(params.c_str(), error);
  ASSERT_GE(idx, 1) << error;
  EXPECT_EQ(Api().JxtDisconnect(idx), 0);
}

TEST(JxtReconnect, OldModeResendsDataRequestsButNoTransactions) {
  tt_test::ExchangeSim sim;
  TempFolder logs;
  JxtApi& api = Api();
  char text[256];
  const int32_t idx = api.JxtConnect(OldModeParams(sim, logs.Path()).c_str(), text);
  ASSERT_GE(idx, 1) << text;
  // A data request can be repeated without changing anything on the server, so here the loss is
  // hidden and only the counter moves to 1.
  sim.Fault("16 1 drop-before");
  void* info = nullptr;
  int32_t len = 0;
  ASSERT_EQ(api.JxtGetServInfo(idx, &info, &len), 0);
  TJxtConnStats stats{};
  stats.Size = sizeof stats;
  api.JxtConnectionStats(idx, &stats);
  EXPECT_EQ(stats.ReconnectCount, 1);

  // A transaction whose fate is unknown is never sent twice in this mode.
  sim.Fault("3 1 drop-before");
  EXPECT_EQ(api.JxtExecTrans(idx, "ORDER", OrderParams("USD000UTSTOM", 'B', "000910000", 1).c_str(),
                             text),
            -7);
  EXPECT_STREQ(text, "Read operation timed out");
  EXPECT_EQ(api.JxtConnectionStatus(idx), -2);
  // Disconnecting a connection already lost returns its status of -2 instead of 0.
  EXPECT_EQ(api.JxtDisconnect(idx), -2);
}

TEST(JxtReconnect, RelogonUsesTheChangedPassword) {
  Connected c;
  char text[256];
  // Both passwords are fixed fields of 10 characters: "demo1" is padded with five spaces and
  // "fresh2" with four.
  ASSERT_EQ(c.api.JxtExecTrans(c.idx, "CHANGE_PASSWORD", "demo1     fresh2    ", text), 0) << text;
  TJxtMsg* msg = nullptr;
  c.sim.Fault("6 1 drop-before");
  ASSERT_EQ(c.Refresh(msg), 0) << Text(msg);
  // The server knows only the new password now: the relogon carried it.
  EXPECT_EQ(c.Reconnects(), 1);
  // Stopped before its log is read, so nothing more is written to it. The disconnect in
  // Connected's destructor then runs without a server, and its result is ignored.
  c.sim.Stop();
  std::ifstream log(c.sim.LogPath());
  std::stringstream all;
  all << log.rdbuf();
  EXPECT_NE(all.str().find("RELOGON of MU0001"), std::string::npos) << all.str();
}

TEST(JxtDiscovery, WinnerNoticeGoesToTheWinnerOnly) {
  struct Case {
    const char* serverVersion;
    bool notice; // servers from version 0x60050 on are told who won
  };
  // The two versions lie on either side of the limit: 0x60054 is above 0x60050, and 0x6004F is
  // just one below it.
  const Case cases[] = {{"server-version 0x60054", true}, {"server-version 0x6004F", false}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.serverVersion);
    tt_test::ExchangeSimOptions options;
    options.config = DemoWithoutListeners();
    options.listen.clear();
    options.extraConfig = {k.serverVersion, "listen 127.0.0.1:0 clients=50 msper=10 name=BUSY",
                           "listen 127.0.0.1:0 clients=2 msper=10 name=IDLE",
                           "listen 127.0.0.1:0 clients=70 msper=10 name=FULL"};
    tt_test::ExchangeSim sim(options);
    ASSERT_EQ(sim.Listeners().size(), 3u);
    TempFolder logs;
    std::string hosts;
    for (const auto& l : sim.Listeners())
      hosts += (hosts.empty() ? "" : ",") + l.host + ":" + std::to_string(l.port);
    char error[256];
    const int32_t idx = Api().JxtConnect(("HOST=" + hosts +
                                          "\r\nSERVER=EXSIM\r\nUSERID=MU0001\r\nPASSWORD=demo1"
                                          "\r\nEncrypt.AllowPlainLogon=1\r\nLOGFOLDER=" +
                                          logs.Path() + "\r\n")
                                             .c_str(),
                                         error);
    ASSERT_GE(idx, 1) << error;
    EXPECT_EQ(Api().JxtDisconnect(idx), 0);
    sim.Stop();

    // Per connection of the server's log: the listener it came to, and what it received.
    struct Seen {
      std::string listener;
      int notices = 0;
      int probes = 0;
      bool logon = false;
      bool noticeBeforeLogon = false;
    };
    std::map<std::string, Seen> connections;
    std::ifstream log(sim.LogPath());
    std::string line;
    while (std::getline(log, line)) {
      const size_t hash = line.find('#');
      if (hash == std::string::npos)
        continue;
      const size_t space = line.find(' ', hash);
      if (space == std::string::npos)
        continue;
      // The first line of a connection creates its entry with zero counts, and later lines add to
      // it. The comma in the "request 1," pattern below keeps request 18 from being counted as a
      // logon.
      Seen& s = connections[line.substr(hash, space - hash)];
      const std::string event = line.substr(space + 1);
      if (event.rfind("connected to ", 0) == 0)
        s.listener = event.substr(13);
      else if (event == "winner notice")
        ++s.notices;
      else if (event.rfind("request 18,", 0) == 0)
        ++s.probes;
      else if (event.rfind("request 1,", 0) == 0) {
        // Taken at the moment of the logon, so a notice that arrives later leaves it false.
        s.noticeBeforeLogon = s.notices > 0;
        s.logon = true;
      }
    }
    // Port(1) is the second configured listener, IDLE, with 2 clients against 50 and 70.
    const std::string idle = "127.0.0.1:" + std::to_string(sim.Port(1));
    int probed = 0, logons = 0, notices = 0;
    for (const auto& [id, s] : connections) {
      SCOPED_TRACE(id + " to " + s.listener);
      // The comparison adds 0 or 1, so this counts connections that carried a probe, not the
      // probes themselves.
      probed += s.probes > 0;
      logons += s.logon;
      notices += s.notices;
      if (s.logon) {
        EXPECT_EQ(s.listener, idle) << "the least loaded listener wins";
        EXPECT_EQ(s.notices, k.notice ? 1 : 0);
        EXPECT_EQ(s.noticeBeforeLogon, k.notice) << "the notice precedes the logon";
      } else {
        EXPECT_EQ(s.notices, 0) << "a listener that lost is not told";
      }
    }
    EXPECT_EQ(probed, 3) << "every listener was probed";
    EXPECT_EQ(logons, 1);
    EXPECT_EQ(notices, k.notice ? 1 : 0);
  }
}
