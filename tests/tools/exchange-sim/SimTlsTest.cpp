// TLS inside the channel set-up of the local exchange: a TLS 1.2 client of its own (OpenSSL
// over memory BIOs, verifying the server against the CA generated for the run) goes
// through the set-up steps 25 and 15 and then runs an encrypted, compressed session.

#include "tools/exchange-sim/SimTls.h"
#include "tests/support/ExchangeSim.h"
#include "tests/support/TempFolder.h"
#include "tests/tools/exchange-sim/SimTestClient.h"
#include "tests/tools/exchange-sim/SimTlsClient.h"

#include <gtest/gtest.h>

#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>

#include <cstdlib>
#include <filesystem>

using namespace simtest;
using tt_test::ExchangeSim;
using tt_test::ExchangeSimOptions;

namespace {

std::string SetupBlock() {
  exsim::InitBlock b;
  b.serverId = "EXSIM";
  b.userId = "MU0001";
  b.protoVer = 0x60054;
  b.language = "English";
  b.encryptProvider = "OpenSsl.SessionEncrypt";
  b.encryptAlgorithm = "TLSv1.2";
  return exsim::BuildInitBlock(352, b);
}

// The handshake bytes of a positive set-up reply: all but the trailing server time.
std::string Flight(const Packet& p) {
  EXPECT_EQ(p.header.type, 254u);
  EXPECT_GE(p.body.size(), 16u);
  return p.body.substr(0, p.body.size() - 16);
}

ExchangeSimOptions WithTls() {
  ExchangeSimOptions options;
  options.tls = true;
  return options;
}

} // namespace

TEST(SimTls, EncryptedSessionAfterTheSetUpSteps) {
  ExchangeSim sim(WithTls());
  ASSERT_FALSE(sim.CaCertPath().empty());
  RawClient c(sim.Port(), Mode::New, true);

  // The balance reply names the cipher.
  {
    RawClient probe(sim.Port(), Mode::New, false);
    probe.Send(18, std::string(44, '\0'));
    Header h;
    std::string body;
    int keepAlives = 0;
    ASSERT_TRUE(probe.ReadRaw(h, body, keepAlives));
    EXPECT_EQ(body.substr(28, 12), std::string("OpenSSL") + std::string(5, '\0'));
  }

  TlsClient tls(sim.CaCertPath(), "127.0.0.1");
  Packet p = c.Call(25, SetupBlock() + tls.Step(""));
  const std::string second = tls.Step(Flight(p));
  ASSERT_FALSE(second.empty());
  ASSERT_FALSE(tls.Done());
  p = c.Call(15, second);
  EXPECT_TRUE(tls.Step(Flight(p)).empty());
  ASSERT_TRUE(tls.Done());
  EXPECT_EQ(tls.VerifyResult(), X509_V_OK);
  EXPECT_EQ(tls.PeerSubject(), "C = RU, O = TEST Local exchange, CN = localhost");
  EXPECT_TRUE(std::filesystem::exists(sim.ServerCertPath()));

  c.SetCipher([&](const std::string& plain) { return tls.Encrypt(plain); },
              [&](const std::string& records) { return tls.Decrypt(records); });
  p = c.Call(1, NewLogon("MU0001", "demo1", true));
  ASSERT_EQ(p.header.type, 0u);
  EXPECT_TRUE(p.header.flags & exsim::kFlagEncrypted);
  EXPECT_EQ(ParseLogon(p.body).sessionId, 20261231);
  // On a secured channel without SYNCTIME the logon's server time is seconds and
  // microseconds, not the calendar form.
  exsim::Reader time(p.body);
  auto read64 = [&time] {
    const uint64_t high = time.U32BE();
    return (high << 32) | time.U32BE();
  };
  const uint64_t seconds = read64();
  const uint64_t micros = read64();
  EXPECT_NEAR(double(seconds), double(exsim::NowMicros()) / 1e6, 600.0);
  EXPECT_LT(micros, 1000000u);
  p = c.Call(2, "");
  EXPECT_EQ(p.header.type, 254u);
  EXPECT_EQ(p.header.flags & (exsim::kFlagEncrypted | exsim::kFlagDeflate),
            exsim::kFlagEncrypted | exsim::kFlagDeflate);
  EXPECT_TRUE(p.hasServerTime);
  p = c.Call(4, OpenTable("SECURITIES", "", true));
  EXPECT_EQ(p.header.type, 254u);
  std::string after;
  const std::string data = DataOf(p.body, &after);
  exsim::Reader r(data);
  r.I32();
  EXPECT_EQ(r.I32(), 4);
  EXPECT_FALSE(after.empty());
  EXPECT_EQ(c.Call(10, "").header.type, 0u);
  EXPECT_EQ(sim.Stop(), 0);
}

TEST(SimTls, ServerCertificateIsCheckedAgainstTheRunsCa) {
  ExchangeSim sim(WithTls());
  // A CA of another run does not verify this server.
  const tt_test::TempFolder other("sim-tls");
  exsim::GenerateTestCertificates(other.Path());
  {
    RawClient c(sim.Port(), Mode::New, true);
    TlsClient tls(other.File("ca.pem"), "127.0.0.1");
    const Packet p = c.Call(25, SetupBlock() + tls.Step(""));
    EXPECT_THROW(tls.Step(Flight(p)), std::runtime_error);
    ERR_clear_error();
  }
  // Nor does the right CA for an address the certificate does not name.
  RawClient c(sim.Port(), Mode::New, true);
  TlsClient tls(sim.CaCertPath(), "127.0.0.9");
  const Packet p = c.Call(25, SetupBlock() + tls.Step(""));
  EXPECT_THROW(tls.Step(Flight(p)), std::runtime_error);
  ERR_clear_error();
}

TEST(SimTls, SetUpStepsThatCannotSucceed) {
  {
    ExchangeSim plain;
    RawClient c(plain.Port(), Mode::New, true);
    // No step data: the step is confirmed with the server time alone.
    Packet p = c.Call(25, SetupBlock());
    EXPECT_EQ(p.header.type, 254u);
    EXPECT_EQ(p.body.size(), 16u);
    // A block shorter than its type's size.
    p = c.Call(21, std::string(100, '\0'));
    EXPECT_EQ(p.header.type, 253u);
    EXPECT_EQ(p.body, "ERROR: Invalid channel set-up block (903)");
    // Step data on a server without TLS.
    p = c.Call(25, SetupBlock() + "client hello");
    EXPECT_EQ(p.header.type, 253u);
    EXPECT_EQ(p.body, "ERROR: Channel encryption is not available on this server (903)");
  }
  ExchangeSim sim(WithTls());
  RawClient c(sim.Port(), Mode::New, true);
  Packet p = c.Call(25, SetupBlock() + std::string(64, 'x'));
  EXPECT_EQ(p.header.type, 253u);
  EXPECT_EQ(p.body, "ERROR: The secure channel cannot be established (903)");
  p = c.Call(15, "late");
  EXPECT_EQ(p.header.type, 253u);
  // An encrypted body without an established channel ends the connection.
  RawClient d(sim.Port(), Mode::New, false);
  d.SetCipher([](const std::string& s) { return s; }, [](const std::string& s) { return s; });
  d.Send(1, NewLogon("MU0001", "demo1", false));
  EXPECT_TRUE(d.Receive().closed);
}
