// A TLS session with the local exchange over TCP: the engine runs the set-up steps through
// the providers the factories chose, and the server's certificate decides the connect.

#include "jxtsrl/jxtEngine.h"
#include "jxtsrl/jxtSecurity.h"

#include "tests/jxtsrl/protocol/SimParams.h"
#include "tools/exchange-sim/SimTls.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

using namespace jxtsrl;

namespace {

struct TSecurityScope {
  TSecurityScope() { InstallChannelSecurity(); }
  ~TSecurityScope() { RemoveChannelSecurity(); }
};

std::string ReadAll(const std::string& path) {
  std::ifstream in(path);
  std::stringstream all;
  all << in.rdbuf();
  return all.str();
}

} // namespace

TEST(TlsSession, LogonAndRequestsOverTheVerifiedChannel) {
  tt_test::ExchangeSimOptions options;
  options.tls = true;
  tt_test::ExchangeSim sim(options);
  jxt_test::TempFolder logs;
  TSecurityScope security;

  TConnection conn;
  std::string text, details;
  ASSERT_EQ(conn.Connect(jxt_test::NewModeParams(
                             sim, logs.Path(),
                             "Encrypt=OpenSSL\r\nEncrypt.CAFile=" + sim.CaCertPath() + "\r\n"),
                         text, details, "JxtConnect"),
            0)
      << text << details;
  EXPECT_EQ(text.substr(0, 11), "User MU0001");
  EXPECT_TRUE(conn.HasEncryptProvider());
  EXPECT_NE(ReadAll(sim.LogPath()).find("secure channel TLSv1.2"), std::string::npos);
  TJxtMsg* msg = nullptr;
  EXPECT_EQ(conn.TarvoExecute(4, "ORDERS", "", "", msg, 1, 0), 0);
}

TEST(TlsSession, UntrustedServerFailsTheConnect) {
  tt_test::ExchangeSimOptions options;
  options.tls = true;
  tt_test::ExchangeSim sim(options);
  jxt_test::TempFolder logs, otherCa;
  exsim::GenerateTestCertificates(otherCa.Path());
  TSecurityScope security;
  struct Case {
    const char* name;
    std::string extra;
    const char* error;
  };
  const Case cases[] = {
      {"another authority", "Encrypt.CAFile=" + otherCa.Path() + "/ca.pem\r\n",
       "unable to get local issuer certificate"},
      {"system trust store", "", "unable to get local issuer certificate"},
      {"\"Any\" on a TLS server is TLS, checked the same",
       "Encrypt=Any\r\nEncrypt.CAFile=" + otherCa.Path() + "/ca.pem\r\n",
       "certificate was refused"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string extra =
        c.extra.rfind("Encrypt=", 0) == 0 ? c.extra : "Encrypt=OpenSSL\r\n" + c.extra;
    TConnection conn;
    std::string text, details;
    EXPECT_LT(
        conn.Connect(jxt_test::NewModeParams(sim, logs.Path(), extra), text, details, "JxtConnect"),
        0);
    EXPECT_NE(text.find(c.error), std::string::npos) << text;
    EXPECT_NE(details.find("[EOpenSslVerifyError]"), std::string::npos) << details;
  }
  // No logon ever reached the server.
  EXPECT_EQ(ReadAll(sim.LogPath()).find("LOGON of"), std::string::npos);
}
