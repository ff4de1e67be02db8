// GOST sessions through the library's test variant against the local exchange's GOST mode,
// with the stand-in provider library in place of the installed one: the certificate
// exchange in the set-up, signed and encrypted requests and replies, the refusal of a reply
// whose signature does not match, and the certificate information of both ends.

#include "tests/jxtsrl/protocol/JxtHarness.h"
#include "tests/jxtsrl/session-security/SessionFiles.h"
#include "tests/jxtsrl/session-security/WireTap.h"
#include "tests/support/validata-standin/StandinPki.h"

#include <openssl/pem.h>
#include <openssl/x509.h>

#include <cstdio>
#include <ctime>
#include <fstream>
#include <sstream>

using namespace jxt_test;

namespace {

// A null field becomes the visible text "<null>", because building a std::string from a null
// pointer is undefined. A missing certificate field then shows up as a failed comparison instead
// of ending the run.
std::string Str(const char* text) {
  return text ? text : "<null>";
}

// The search resumes one character after each hit, so overlapping matches count too: "aa" is found
// twice in "aaa".
std::size_t Count(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
    ++n;
  return n;
}

// The library variant loaded, pointed at the full stand-in provider, under a temporary HOME.
class GostSession : public ::testing::Test {
 protected:
  // Runs once, before the first test of the suite connects. The hook is looked up by name at run
  // time, since only the test variant of the library exports it; with any other build dlsym gives
  // null and the first assertion says so.
  static void SetUpTestSuite() {
    using TSetFolder = int32_t (*)(const char*);
    auto set = reinterpret_cast<TSetFolder>(dlsym(Api().handle, "JxtTestingSetProviderFolder"));
    ASSERT_NE(set, nullptr) << "not the test variant of the library";
    // The folder text is a temporary that lives until the call returns, which is enough because
    // the hook makes its own std::string from it. A result other than 0 means that setting the
    // folder threw.
    ASSERT_EQ(set(StandinPki::VariantFolder("full").c_str()), 0);
  }

  // GOST is the only option switched on here; a test that wants TLS beside it sets that flag on
  // the returned copy.
  static tt_test::ExchangeSimOptions GostOptions() {
    tt_test::ExchangeSimOptions options;
    options.gost = true;
    return options;
  }

  // `extra` holds whole parameter lines, each ended by "\r\n". The library logs into the fixture's
  // folder, which is where the tampering test later looks for the error.
  std::string Params(const tt_test::ExchangeSim& sim, const std::string& extra) {
    return ChannelParams(sim, fLogs.Path(), extra);
  }

  // GoogleTest builds a new fixture for each test, so neither the home folder nor the logs carry
  // over from one test to the next.
  StandinPki::TTempHome fHome;
  TempFolder fLogs;
};

} // namespace

// Naming only the signing key set must give the same protection as naming both providers. Both
// cases run against one simulator, so the log counts at the end cover the two sessions together.
TEST_F(GostSession, SignedAndEncryptedLogonAndTransactionRoundTrip) {
  tt_test::ExchangeSim sim(GostOptions());
  JxtApi& api = Api();
  struct Case {
    const char* name;
    std::string extra;
  };
  const Case cases[] = {
      // One key set signs, and encrypts since the server offers no TLS.
      {"signing key set only", "Signing.BasePath=" + sim.GostClientStore() + "\r\n"},
      {"both named", "Signing=Validata\r\nSigning.BasePath=" + sim.GostClientStore() +
                         "\r\nEncrypt=Validata\r\nEncrypt.BasePath=" + sim.GostClientStore() +
                         "\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    char error[256];
    const int32_t idx = api.JxtConnect(Params(sim, c.extra).c_str(), error);
    ASSERT_GT(idx, 0) << error;
    // The buffer named `error` also carries the text of a successful connect. Its first 11
    // characters are "User " (5) and "MU0001" (6).
    EXPECT_EQ(std::string(error).substr(0, 11), "User MU0001");
    TJxtConnStats stats{};
    stats.Size = sizeof stats;
    EXPECT_EQ(api.JxtConnectionStats(idx, &stats), 0);
    // Bit 2 stands for encrypted and bit 4 for signed, so both must be set: 7 & 6 gives 6 and
    // passes, while an unsigned session with 3 & 6 gives 2 and fails.
    EXPECT_EQ(stats.Properties & 6u, 6u); // encrypted and signed

    char reply[256];
    const std::string order = OrderParams("USD000UTSTOM", 'B', "000926000", 2);
    EXPECT_EQ(api.JxtExecTrans(idx, "ORDER", order.c_str(), reply), 0) << reply;
    EXPECT_NE(std::string(reply).find("is registered (110)"), std::string::npos) << reply;
    TJxtMsg* msg = nullptr;
    EXPECT_EQ(api.JxtOpenTable(idx, "SECURITIES", "", 1, &msg), 0);
    EXPECT_NE(Text(msg).find("USD000UTSTOM"), std::string::npos);
    EXPECT_EQ(api.JxtDisconnect(idx), 0);
  }
  const std::string log = ReadAll(sim.LogPath());
  // One channel for each of the two cases. A silent reconnection would add a third line and fail
  // here, even though every call had succeeded.
  EXPECT_EQ(Count(log, "secure channel GOST with"), 2u) << log;
  EXPECT_EQ(log.find("refused"), std::string::npos) << log;
}

// Signature and encryption come from different providers here: the GOST key set signs while TLS
// encrypts. The two certificates reported for the connection therefore differ in type.
TEST_F(GostSession, SignedWithGostOverTlsWhenTheServerOffersBoth) {
  tt_test::ExchangeSimOptions options = GostOptions();
  options.tls = true;
  tt_test::ExchangeSim sim(options);
  JxtApi& api = Api();
  char error[256];
  // The GOST factory leaves encryption to TLS ("Encrypt=Any") since the server offers it.
  const int32_t idx =
      api.JxtConnect(Params(sim, "Signing.BasePath=" + sim.GostClientStore() +
                                     "\r\nEncrypt.CAFile=" + sim.CaCertPath() + "\r\n")
                         .c_str(),
                     error);
  ASSERT_GT(idx, 0) << error;
  TJxtConnStats stats{};
  stats.Size = sizeof stats;
  EXPECT_EQ(api.JxtConnectionStats(idx, &stats), 0);
  EXPECT_EQ(stats.Properties & 6u, 6u);
  char reply[256];
  const std::string order = OrderParams("USD000UTSTOM", 'S', "000930000", 1);
  EXPECT_EQ(api.JxtExecTrans(idx, "ORDER", order.c_str(), reply), 0) << reply;
  TJxtConnCertificate mine, server;
  ASSERT_EQ(api.JxtConnectionCerts(idx, &mine, &server), 0);
  // The fields are copied to locals first because the record is packed, and the EXPECT macros take
  // their arguments by reference, which cannot bind to a packed member.
  const int32_t myType = mine.CertType, serverType = server.CertType;
  EXPECT_EQ(myType, 1);     // the signing key's certificate
  EXPECT_EQ(serverType, 2); // the TLS server's
  EXPECT_EQ(Str(server.Owner.Surname), "localhost");
  EXPECT_EQ(api.JxtDisconnect(idx), 0);
  const std::string log = ReadAll(sim.LogPath());
  // A TLS line, and exactly one, shows which provider encrypted; the Properties bits alone would
  // look the same with GOST doing both.
  EXPECT_EQ(Count(log, "secure channel TLSv1.2"), 1u) << log;
  EXPECT_EQ(log.find("refused"), std::string::npos) << log;
}

TEST_F(GostSession, NothingOfTheSessionTravelsInTheClear) {
  tt_test::ExchangeSim sim(GostOptions());
  // The library connects to the relay's port instead of the simulator's, so both directions are
  // recorded. Being declared after the simulator, the relay is destroyed first and joins its
  // threads while the server still exists.
  WireTap tap(sim.Port());
  // Without compression, so that only encryption can hide the texts (a signed message
  // holds its content as it is).
  const std::string params = "HOST=127.0.0.1:" + std::to_string(tap.Port()) +
                             "\r\nSERVER=EXSIM\r\nUSERID=MU0001\r\nPASSWORD=demo1\r\n"
                             "Interface=IFCBroker_CUR\r\nCOMPRESSION=0\r\nLOGFOLDER=" +
                             fLogs.Path() + "\r\nSigning.BasePath=" + sim.GostClientStore() +
                             "\r\n";
  JxtApi& api = Api();
  char error[256];
  const int32_t idx = api.JxtConnect(params.c_str(), error);
  ASSERT_GT(idx, 0) << error;
  char reply[256];
  const std::string order = OrderParams("USD000UTSTOM", 'B', "000926000", 2);
  ASSERT_EQ(api.JxtExecTrans(idx, "ORDER", order.c_str(), reply), 0) << reply;
  EXPECT_EQ(api.JxtDisconnect(idx), 0);
  // The relay records each chunk before passing it on, so everything the library has received by
  // now, the order's reply included, is already in the record.
  const std::string sent = tap.Sent(), received = tap.Received();
  EXPECT_EQ(sent.find("demo1"), std::string::npos);
  EXPECT_EQ(sent.find("USD000UTSTOM"), std::string::npos);
  EXPECT_EQ(received.find("is registered"), std::string::npos);
  // This is the one text that must be found. Without it, a relay that had recorded nothing would
  // satisfy the three searches above.
  EXPECT_NE(sent.find("Validata.FrameEncrypt"), std::string::npos); // the set-up block
}

// A dropped connection needs a whole new certificate exchange. The caller sees only a successful
// order; the statistics and the server's log show that the exchange took place twice.
TEST_F(GostSession, ReconnectionExchangesCertificatesAgain) {
  tt_test::ExchangeSim sim(GostOptions());
  JxtApi& api = Api();
  char error[256];
  const int32_t idx = api.JxtConnect(
      Params(sim, "Signing.BasePath=" + sim.GostClientStore() + "\r\n").c_str(), error);
  ASSERT_GT(idx, 0) << error;
  // Armed only after the connect, so the first set-up and logon run undisturbed and the fault hits
  // the order, which the server counts as request 3.
  sim.Fault("3 1 drop-before");
  char reply[256];
  const std::string order = OrderParams("USD000UTSTOM", 'B', "000926000", 1);
  EXPECT_EQ(api.JxtExecTrans(idx, "ORDER", order.c_str(), reply), 0) << reply;
  EXPECT_NE(std::string(reply).find("is registered (110)"), std::string::npos) << reply;
  TJxtConnStats stats{};
  stats.Size = sizeof stats;
  EXPECT_EQ(api.JxtConnectionStats(idx, &stats), 0);
  EXPECT_EQ(stats.ReconnectCount, 1);
  // Read after the reconnection, so the bits describe the new channel: it must not have fallen
  // back to an unsigned or plain one.
  EXPECT_EQ(stats.Properties & 6u, 6u);
  EXPECT_EQ(api.JxtDisconnect(idx), 0);
  const std::string log = ReadAll(sim.LogPath());
  // One line from the first connect and one from the reconnection.
  EXPECT_EQ(Count(log, "secure channel GOST with"), 2u) << log;
  EXPECT_EQ(log.find("refused"), std::string::npos) << log;
}

// The order reaches the server twice but must be executed once, or the client would end up with
// two orders in place of one.
TEST_F(GostSession, SignedOrderResentAfterADropIsSignedAndRunsOnce) {
  tt_test::ExchangeSim sim(GostOptions());
  JxtApi& api = Api();
  char error[256];
  const int32_t idx = api.JxtConnect(
      Params(sim, "Signing.BasePath=" + sim.GostClientStore() + "\r\n").c_str(), error);
  ASSERT_GT(idx, 0) << error;
  // The connection closes when the order arrives, before it runs.
  sim.Fault("3 1 drop-before");
  char reply[256];
  const std::string order = OrderParams("USD000UTSTOM", 'B', "000926000", 1);
  EXPECT_EQ(api.JxtExecTrans(idx, "ORDER", order.c_str(), reply), 0) << reply;
  EXPECT_NE(std::string(reply).find("is registered (110)"), std::string::npos) << reply;
  TJxtConnStats stats{};
  stats.Size = sizeof stats;
  EXPECT_EQ(api.JxtConnectionStats(idx, &stats), 0);
  EXPECT_EQ(stats.ReconnectCount, 1);
  EXPECT_EQ(api.JxtDisconnect(idx), 0);
  const std::string log = ReadAll(sim.LogPath());
  // Both arrivals carried a signature that verified; the second one ran.
  EXPECT_EQ(Count(log, "request 3, "), 2u) << log;
  // These lines contain "request 3 " without a comma, so the count of "request 3, " above does not
  // take them in. Two verified signatures for two arrivals mean that the resent order was signed
  // as well.
  EXPECT_EQ(Count(log, "signed request 3 verified"), 2u) << log;
  EXPECT_EQ(Count(log, "transaction ORDER -> 0"), 1u) << log;
  EXPECT_EQ(log.find("refused"), std::string::npos) << log;
}

// A reply that fails its signature check must reach the caller as an error and never as the
// order's result.
TEST_F(GostSession, TamperedSignedReplyIsRefused) {
  tt_test::ExchangeSim sim(GostOptions());
  JxtApi& api = Api();
  char error[256];
  const int32_t idx = api.JxtConnect(
      Params(sim, "Signing.BasePath=" + sim.GostClientStore() + "\r\n").c_str(), error);
  ASSERT_GT(idx, 0) << error;
  sim.Fault("3 1 tamper-signed");
  char reply[256];
  const std::string order = OrderParams("USD000UTSTOM", 'B', "000926000", 2);
  const int32_t rc = api.JxtExecTrans(idx, "ORDER", order.c_str(), reply);
  // A provider's own error: the crypto code with the provider's text, its details in the log.
  EXPECT_EQ(rc, -32) << reply;
  // rfind with position 0 tries only the start of the text, which makes it a prefix test. What
  // follows the bracket is the provider's detail and is left open.
  EXPECT_EQ(std::string(reply).rfind("Signed message does not verify [", 0), 0u) << reply;
  EXPECT_EQ(std::string(reply).find("is registered"), std::string::npos) << reply;
  api.JxtDisconnect(idx);
  const std::string log = ReadLogs(fLogs.Path());
  // The caller's own text is the search key, so the log has to hold the same message the caller
  // received.
  EXPECT_NE(log.find("Cryptoprovider error: " + std::string(reply)), std::string::npos) << log;
  EXPECT_NE(log.find("<-- jxtsrl.JxtExecTrans(): -32: "), std::string::npos) << log;
}

TEST_F(GostSession, CertificateInformationForBothEnds) {
  tt_test::ExchangeSim sim(GostOptions());
  JxtApi& api = Api();
  char error[256];
  const int32_t idx = api.JxtConnect(
      Params(sim, "Signing.BasePath=" + sim.GostClientStore() + "\r\n").c_str(), error);
  ASSERT_GT(idx, 0) << error;
  TJxtConnCertificate mine, server;
  // The fill makes an untouched field visible: CertExpired and CertRevoked are expected to be 0,
  // and a record the library never wrote would otherwise pass by chance.
  std::memset(&mine, 0xAB, sizeof mine);
  std::memset(&server, 0xAB, sizeof server);
  ASSERT_EQ(api.JxtConnectionCerts(idx, &mine, &server), 0);

  const int32_t myType = mine.CertType, serverType = server.CertType;
  EXPECT_EQ(myType, 1);
  // The server's certificate has type 1 here, as the client's does; over TLS the server's type is
  // 2.
  EXPECT_EQ(serverType, 1);
  EXPECT_NE(Str(mine.Owner.Subject).find("MU0001"), std::string::npos) << Str(mine.Owner.Subject);
  EXPECT_EQ(Str(mine.Owner.Surname), "MU0001");
  EXPECT_EQ(Str(mine.Owner.OrganizationName), "TEST Broker MB0001");
  EXPECT_EQ(Str(server.Owner.Surname), "EXSIM GOST server");
  EXPECT_EQ(Str(server.Owner.OrganizationName), "TEST Local exchange");
  EXPECT_EQ(Str(server.Issuer.Surname), "Exchange simulator GOST CA");
  const int64_t from = server.ValidFrom, to = server.ValidTo;
  const int64_t now = int64_t(std::time(nullptr));
  EXPECT_NEAR(double(from), double(now - 86400), 600.0);
  // Thirty days are 2592000 seconds, and the tolerance is a day and ten minutes. An end set 30
  // days from now with a start a day ago gives 2678400, which is 86400 off and still passes.
  EXPECT_NEAR(double(to - from), 30.0 * 86400, 86400.0 + 600.0);
  const int32_t expired = server.CertExpired, revoked = server.CertRevoked;
  EXPECT_EQ(expired, 0);
  EXPECT_EQ(revoked, 0);
  // The block is a pointer with a length. The strings below are built with that length because DER
  // data can contain zero bytes, at which a plain C string would stop.
  const TJxtMemBlk serverDer = server.CertEncoded, myDer = mine.CertEncoded;
  EXPECT_EQ(std::string(serverDer.buf, std::size_t(serverDer.len)),
            PemToDer(sim.GostServerCertPath()));
  EXPECT_EQ(std::string(myDer.buf, std::size_t(myDer.len)), PemToDer(sim.GostClientCertPath()));
  EXPECT_EQ(api.JxtDisconnect(idx), 0);
}

// Only the client's check of the server may fail here. The first simulator gets no connection; it
// supplies the key store and the CA certificate.
TEST_F(GostSession, ServerCertificateOutsideTheTrustedAuthoritiesFailsTheConnect) {
  tt_test::ExchangeSim ours(GostOptions());
  // Another exchange that accepts our client certificate but presents one of its own CA,
  // which our key store does not trust.
  tt_test::ExchangeSimOptions options = GostOptions();
  // With our CA accepted by the stranger, it has no reason to turn the client's certificate away,
  // so the failure must come from our side.
  options.extraConfig.push_back("gost-ca " + ours.GostCaCertPath());
  tt_test::ExchangeSim stranger(options);
  char error[256];
  const int32_t idx = Api().JxtConnect(
      Params(stranger, "Signing.BasePath=" + ours.GostClientStore() + "\r\n").c_str(), error);
  EXPECT_EQ(idx, -1) << error;
  EXPECT_EQ(std::string(error),
            "Certificate chain cannot be verified [VCERT_VerifyCertificatePolicy: 0xe0700021]");
  // Request 1 is the logon. Its absence shows that the connect stopped at the certificate, before
  // the password was sent.
  EXPECT_EQ(ReadAll(stranger.LogPath()).find("request 1,"), std::string::npos);
}
