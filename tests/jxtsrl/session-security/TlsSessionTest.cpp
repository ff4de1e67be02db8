// TLS sessions through libjxtsrl.so against the local exchange's TLS mode: the handshake
// inside the set-up messages, encrypted requests and replies, the check of the server's
// chain and name, and what the statistics and certificate calls report.

#include "tests/jxtsrl/protocol/JxtHarness.h"
#include "tests/jxtsrl/session-security/SessionFiles.h"
#include "tests/jxtsrl/session-security/WireTap.h"

#include <openssl/pem.h>
#include <openssl/x509.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <sstream>

using namespace jxt_test;

namespace {

// The CA file is the simulator's own, so its certificate verifies. Callers add the "Encrypt=" line
// in `extra`, and its lines come after the CA file.
std::string TlsParams(const tt_test::ExchangeSim& sim, const TempFolder& logs,
                      const std::string& extra) {
  return ChannelParams(sim, logs.Path(), "Encrypt.CAFile=" + sim.CaCertPath() + "\r\n" + extra);
}

// Needs an open connection. In the result, 1 means that the statistics were filled, 2 encrypted
// and 4 signed. A failed call is reported as a test failure but does not stop the caller.
uint32_t Properties(int32_t idx) {
  TJxtConnStats stats{};
  stats.Size = sizeof stats;
  EXPECT_EQ(Api().JxtConnectionStats(idx, &stats), 0);
  return stats.Properties;
}

// Keeps a null field apart from an empty one, which would otherwise be hard to tell in a failure
// message.
std::string Str(const char* text) {
  return text ? text : "<null>";
}

// Seconds since 1970, the unit of the validity fields it is compared with, in 64 bits like them.
int64_t Now() {
  return int64_t(std::time(nullptr));
}

} // namespace

// The plain session is the control: it proves that the searched texts do cross the wire readably
// when nothing hides them, so their absence under TLS is the work of encryption.
TEST(TlsSession, NothingOfTheSessionTravelsInTheClear) {
  tt_test::ExchangeSimOptions options;
  options.tls = true;
  tt_test::ExchangeSim sim(options);
  TempFolder logs;
  JxtApi& api = Api();
  struct Case {
    const char* name;
    std::string extra;
    bool clear; // whether the texts are expected on the wire
  };
  const Case cases[] = {
      // Without compression, so that only encryption can hide the texts.
      {"TLS", "COMPRESSION=0\r\nEncrypt=OpenSSL\r\nEncrypt.CAFile=" + sim.CaCertPath() + "\r\n",
       false},
      {"plain channel, for comparison", "COMPRESSION=0\r\nEncrypt.AllowPlainLogon=1\r\n", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new relay for each case keeps the bytes apart; with a shared one, the texts of one session
    // could be found in the record of another.
    WireTap tap(sim.Port());
    const std::string params = "HOST=127.0.0.1:" + std::to_string(tap.Port()) +
                               "\r\nSERVER=EXSIM\r\nUSERID=MU0001\r\nPASSWORD=demo1\r\n"
                               "Interface=IFCBroker_CUR\r\nLOGFOLDER=" +
                               logs.Path() + "\r\n" + c.extra;
    char error[256];
    const int32_t idx = api.JxtConnect(params.c_str(), error);
    ASSERT_GT(idx, 0) << error;
    char reply[256];
    const std::string order = OrderParams("USD000UTSTOM", 'B', "000926000", 2);
    ASSERT_EQ(api.JxtExecTrans(idx, "ORDER", order.c_str(), reply), 0) << reply;
    EXPECT_EQ(api.JxtDisconnect(idx), 0);
    const std::string sent = tap.Sent(), received = tap.Received();
    // Comparing with `clear` tests both directions: under TLS a text that is found fails the case,
    // and on the plain channel a text that is missing does.
    EXPECT_EQ(sent.find("demo1") != std::string::npos, c.clear);
    EXPECT_EQ(sent.find("USD000UTSTOM") != std::string::npos, c.clear);
    EXPECT_EQ(received.find("is registered") != std::string::npos, c.clear);
  }
}

TEST(TlsSession, HandshakeAndEncryptedTransactionRoundTrip) {
  tt_test::ExchangeSimOptions options;
  options.tls = true;
  tt_test::ExchangeSim sim(options);
  TempFolder logs;
  JxtApi& api = Api();
  // "Any" takes TLS because the server's cipher list offers it.
  for (const char* encrypt : {"Encrypt=OpenSSL\r\n", "Encrypt=Any\r\n"}) {
    SCOPED_TRACE(encrypt);
    char error[256];
    const int32_t idx = api.JxtConnect(TlsParams(sim, logs, encrypt).c_str(), error);
    ASSERT_GT(idx, 0) << error;
    EXPECT_EQ(std::string(error).substr(0, 11), "User MU0001");
    // The mask drops the "filled" bit: 3 & 6 gives 2. With the signed bit set as well the result
    // would be 6, so this also proves that no signing took place.
    EXPECT_EQ(Properties(idx) & 6u, 2u); // encrypted, not signed

    char reply[256];
    const std::string order = OrderParams("USD000UTSTOM", 'B', "000926000", 2);
    EXPECT_EQ(api.JxtExecTrans(idx, "ORDER", order.c_str(), reply), 0) << reply;
    EXPECT_NE(std::string(reply).find("is registered (110)"), std::string::npos) << reply;

    TJxtMsg* msg = nullptr;
    EXPECT_EQ(api.JxtOpenTable(idx, "SECURITIES", "", 1, &msg), 0);
    // Stops the test here, so that the text is never taken from a null message.
    ASSERT_NE(msg, nullptr);
    EXPECT_NE(Text(msg).find("USD000UTSTOM"), std::string::npos);
    EXPECT_EQ(api.JxtDisconnect(idx), 0);
  }
  const std::string log = ReadAll(sim.LogPath());
  EXPECT_NE(log.find("secure channel TLSv1.2"), std::string::npos) << log;
}

// The order succeeds although its connection is dropped, so the caller notices nothing. That the
// handshake ran a second time is read from the statistics and the server's log.
TEST(TlsSession, ReconnectionSetsUpTheChannelAgain) {
  tt_test::ExchangeSimOptions options;
  options.tls = true;
  tt_test::ExchangeSim sim(options);
  TempFolder logs;
  JxtApi& api = Api();
  char error[256];
  const int32_t idx = api.JxtConnect(TlsParams(sim, logs, "Encrypt=OpenSSL\r\n").c_str(), error);
  ASSERT_GT(idx, 0) << error;
  // Set after the connect, so that it strikes the order, the third request, and leaves the logon
  // alone.
  sim.Fault("3 1 drop-before");
  char reply[256];
  const std::string order = OrderParams("USD000UTSTOM", 'B', "000926000", 1);
  EXPECT_EQ(api.JxtExecTrans(idx, "ORDER", order.c_str(), reply), 0) << reply;
  TJxtConnStats stats{};
  stats.Size = sizeof stats;
  EXPECT_EQ(api.JxtConnectionStats(idx, &stats), 0);
  EXPECT_EQ(stats.ReconnectCount, 1);
  EXPECT_EQ(stats.Properties & 2u, 2u);
  EXPECT_EQ(api.JxtDisconnect(idx), 0);
  const std::string log = ReadAll(sim.LogPath());
  std::size_t count = 0;
  for (std::size_t at = log.find("secure channel TLSv1.2"); at != std::string::npos;
       at = log.find("secure channel TLSv1.2", at + 1))
    ++count;
  // One handshake for the connect and one for the reconnection. A count of 1 would mean that the
  // order was resent without a new secure channel.
  EXPECT_EQ(count, 2u) << log;
}

// The connect must fail for a wrong authority, a wrong host name and an unreadable CA file alike,
// each time with a text that names the cause.
TEST(TlsSession, ServerThatCannotBeVerifiedFailsTheConnect) {
  tt_test::ExchangeSimOptions options;
  options.tls = true;
  tt_test::ExchangeSim sim(options);
  tt_test::ExchangeSim other(options); // its own CA, unrelated to the first server's
  tt_test::ExchangeSimOptions elsewhere = options;
  // Port 0 lets the system pick a free port, which the parameters below then ask for with Port().
  elsewhere.listen = {"127.0.0.5:0"}; // an address the certificate does not name
  tt_test::ExchangeSim renamed(elsewhere);
  TempFolder logs;
  struct Case {
    const char* name;
    std::string params;
    const char* reason; // part of the error text
  };
  // The first two rows share an error text because in both the chain ends at an unknown authority.
  // The third row gives the right CA file, so only the address check is left to fail. The last one
  // looks just for the file's name in the message.
  const Case cases[] = {
      {"CA file of another authority",
       ChannelParams(sim, logs.Path(),
                     "Encrypt=OpenSSL\r\nEncrypt.CAFile=" + other.CaCertPath() + "\r\n"),
       "The server's TLS certificate was refused: unable to get local issuer certificate"},
      {"system trust store", ChannelParams(sim, logs.Path(), "Encrypt=OpenSSL\r\n"),
       "The server's TLS certificate was refused: unable to get local issuer certificate"},
      {"host not named by the certificate",
       "HOST=127.0.0.5:" + std::to_string(renamed.Port()) +
           "\r\nSERVER=EXSIM\r\nUSERID=MU0001\r\nPASSWORD=demo1\r\nLOGFOLDER=" + logs.Path() +
           "\r\nEncrypt=OpenSSL\r\nEncrypt.CAFile=" + renamed.CaCertPath() + "\r\n",
       "The server's TLS certificate was refused: IP address mismatch (host '127.0.0.5')"},
      {"CA file that does not exist",
       ChannelParams(sim, logs.Path(),
                     "Encrypt=OpenSSL\r\nEncrypt.CAFile=" + logs.Path() + "/missing.pem\r\n"),
       "missing.pem"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    char error[256];
    EXPECT_EQ(Api().JxtConnect(c.params.c_str(), error), -1);
    EXPECT_NE(std::string(error).find(c.reason), std::string::npos) << error;
  }
  // Nothing got as far as a logon.
  for (const tt_test::ExchangeSim* s : {&sim, &renamed})
    EXPECT_EQ(ReadAll(s->LogPath()).find("request 1,"), std::string::npos) << ReadAll(s->LogPath());
}

// Checks both records of one TLS session, then the call's behaviour with one record left out and
// with a closed handle.
TEST(TlsSession, CertificateInformationForBothEnds) {
  tt_test::ExchangeSimOptions options;
  options.tls = true;
  tt_test::ExchangeSim sim(options);
  TempFolder logs;
  JxtApi& api = Api();
  char error[256];
  const int32_t idx = api.JxtConnect(TlsParams(sim, logs, "Encrypt=OpenSSL\r\n").c_str(), error);
  ASSERT_GT(idx, 0) << error;
  TJxtConnCertificate mine, server;
  // Filled with a pattern so that a field the library skips cannot pass for a zero or a null
  // pointer, both of which are expected further down.
  std::memset(&mine, 0xAB, sizeof mine);
  std::memset(&server, 0xAB, sizeof server);
  ASSERT_EQ(api.JxtConnectionCerts(idx, &mine, &server), 0);

  // Copied out of the packed record, whose members cannot be bound to the references that
  // EXPECT_EQ takes.
  const int32_t type = server.CertType, expired = server.CertExpired, revoked = server.CertRevoked;
  EXPECT_EQ(type, 2);
  EXPECT_EQ(Str(server.Owner.Subject), "C=RU, O=TEST Local exchange, CN=localhost");
  EXPECT_EQ(Str(server.Owner.OrganizationName), "TEST Local exchange");
  EXPECT_EQ(Str(server.Owner.Surname), "localhost");
  // A prefix test: the text after the protocol version is left open.
  EXPECT_EQ(Str(server.Owner.Description).rfind("TEST UlsoBridge Server (TLSv1.2: ", 0), 0u)
      << Str(server.Owner.Description);
  EXPECT_NE(Str(server.Issuer.Subject).find("TEST"), std::string::npos);
  EXPECT_EQ(Str(server.Issuer.Description), "");
  // Valid from an hour ago for 30 days.
  const int64_t validFrom = server.ValidFrom, validTo = server.ValidTo;
  const int64_t privateFrom = server.PrivateValidFrom, privateTo = server.PrivateValidTo;
  EXPECT_NEAR(double(validFrom), double(Now() - 3600), 300.0);
  // Thirty days are 2592000 seconds. If the end is counted from now and the start lies an hour
  // back, the span is 2595600, which is 3600 off and within the tolerance of 3700.
  EXPECT_NEAR(double(validTo - validFrom), 30.0 * 86400, 3700.0);
  // The private key's period is reported as equal to the certificate's.
  EXPECT_EQ(privateFrom, validFrom);
  EXPECT_EQ(privateTo, validTo);
  EXPECT_EQ(expired, 0);
  EXPECT_EQ(revoked, 0);
  const std::string der = PemToDer(sim.ServerCertPath());
  // PemToDer returns an empty string when it cannot read the file, and two empty values would
  // compare as equal below.
  ASSERT_FALSE(der.empty());
  const TJxtMemBlk encoded = server.CertEncoded; // the record is packed
  // Asserted before the length is used: a negative one would turn into a huge size in the cast on
  // the next line.
  ASSERT_EQ(encoded.len, int32_t(der.size()));
  EXPECT_EQ(std::string(encoded.buf, std::size_t(encoded.len)), der);

  // The library has no certificate of its own: the anonymous client description.
  const int32_t myType = mine.CertType;
  EXPECT_EQ(myType, 2);
  EXPECT_EQ(Str(mine.Owner.Subject), "C=RU, ST=RU, L=Olvask, CN=OpenSSL Client");
  EXPECT_EQ(Str(mine.Owner.Surname), "OpenSSL Client");
  EXPECT_EQ(Str(mine.Owner.Description).rfind("Anonymous OpenSSL client certificate (TLSv1.2: ", 0),
            0u);
  EXPECT_EQ(Str(mine.Issuer.OrganizationName), "Vorn");
  // A description without a real certificate has no encoding: the length is 0 and the pointer
  // null, both written over the fill.
  const TJxtMemBlk none = mine.CertEncoded;
  EXPECT_EQ(none.len, 0);
  EXPECT_EQ(none.buf, nullptr);
  // The anonymous description still carries a period that is valid now and for at least 300 more
  // days.
  const int64_t from = mine.ValidFrom, to = mine.ValidTo;
  EXPECT_LT(from, Now());
  EXPECT_GT(to, Now() + 300 * 86400);

  // Either record may be left out.
  TJxtConnCertificate only;
  EXPECT_EQ(api.JxtConnectionCerts(idx, nullptr, &only), 0);
  EXPECT_EQ(Str(only.Owner.Subject), "C=RU, O=TEST Local exchange, CN=localhost");
  EXPECT_EQ(api.JxtDisconnect(idx), 0);
  // After the disconnect the handle is unknown, which gives -4, and no old certificate data is
  // returned.
  EXPECT_EQ(api.JxtConnectionCerts(idx, &mine, &server), -4);
}

// A channel must never claim more protection than it has: without encryption the logon is refused
// unless the caller allows it, and an allowed plain session reports neither property nor
// certificates.
TEST(TlsSession, ChannelStatusIsReportedAsItIs) {
  tt_test::ExchangeSim plainSim;
  TempFolder logs;
  JxtApi& api = Api();
  // The rows below keep pointers into this string, so it has to outlive the table.
  const std::string refusal =
      "The channel to the server is not encrypted: the logon password is not sent over it "
      "(give \"Encrypt.AllowPlainLogon=1\" to allow that)";
  struct Case {
    const char* name;
    std::string extra;
    int32_t connect; // > 0: any handle
    const char* error;
  };
  const Case cases[] = {
      {"Encrypt=Any on a server without TLS", "Encrypt=Any\r\n", -13, refusal.c_str()},
      {"no channel parameters", "", -13, refusal.c_str()},
      {"plain logon allowed", "Encrypt=Any\r\nEncrypt.AllowPlainLogon=1\r\n", 1, "User MU0001"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    char error[256];
    const int32_t idx =
        api.JxtConnect(ChannelParams(plainSim, logs.Path(), c.extra).c_str(), error);
    // A negative value is compared exactly. The 1 in the last row is only a marker for success,
    // because the handle itself can be any positive number.
    if (c.connect < 0) {
      EXPECT_EQ(idx, c.connect);
      EXPECT_EQ(std::string(error), c.error);
      continue;
    }
    ASSERT_GT(idx, 0) << error;
    EXPECT_EQ(std::string(error).substr(0, 11), c.error);
    // Compared without a mask, so that any other bit set would fail as well.
    EXPECT_EQ(Properties(idx), 1u); // filled; neither encrypted nor signed
    TJxtConnCertificate mine, server;
    std::memset(&mine, 0xAB, sizeof mine);
    std::memset(&server, 0xAB, sizeof server);
    // A plain channel has no certificates, yet the call succeeds and hands back cleared records.
    EXPECT_EQ(api.JxtConnectionCerts(idx, &mine, &server), 0);
    // Every byte, padding too, is cleared over the 0xAB fill.
    const TJxtConnCertificate zero{};
    // NOLINTBEGIN(bugprone-suspicious-memory-comparison): the bytes are what is tested
    EXPECT_EQ(std::memcmp(&mine, &zero, sizeof zero), 0);
    EXPECT_EQ(std::memcmp(&server, &zero, sizeof zero), 0);
    // NOLINTEND(bugprone-suspicious-memory-comparison)
    EXPECT_EQ(api.JxtDisconnect(idx), 0);
  }
  // A key set the crypto provider cannot load: the provider's own error, before any logon.
  {
    char error[256];
    const int32_t rc = api.JxtConnect(
        ChannelParams(plainSim, logs.Path(), "Signing.BasePath=" + logs.Path() + "/none\r\n")
            .c_str(),
        error);
    // Either code is accepted; -32 is the one a provider's own error gives in the GOST tests. The
    // text is required but its wording is not fixed.
    EXPECT_TRUE(rc == -13 || rc == -32) << rc;
    EXPECT_NE(std::string(error), "");
  }
  // The old protocol mode has no set-up messages: asking it for TLS fails instead of
  // running a plain channel.
  char error[256];
  // Failing is what matters here: going on without TLS would give the caller a plain session after
  // asking for an encrypted one.
  EXPECT_EQ(
      api.JxtConnect(OldModeParams(plainSim, logs.Path(), "Encrypt=OpenSSL\r\n").c_str(), error),
      -1);
  EXPECT_EQ(std::string(error),
            "EncryptProvider \"OpenSsl.SessionEncrypt\" needs the channel set-up of the new "
            "protocol mode");
  // Only the allowed logon reached the server.
  const std::string log = ReadAll(plainSim.LogPath());
  // The function makes five connects: three from the table, one with the missing key set and one
  // in the old mode. Only the third row may add a logon, so the count must be 1.
  std::size_t logons = 0;
  for (std::size_t at = log.find("request 1,"); at != std::string::npos;
       at = log.find("request 1,", at + 1))
    ++logons;
  EXPECT_EQ(logons, 1u) << log;
}
