/*
 * Plays both ends of a secure channel in one process. Each end has its own provider and store;
 * Handshake hands every step's output block to the other side, after which both ends can encrypt
 * for each other. The other tests cover a missing server certificate, steps called on the wrong
 * side, a server the client does not trust and a library that lacks the channel functions.
 * Providers are declared before connections and blocks because those still refer to them when
 * destroyed.
 */
#include "libraries/Validata/Source/Validata.h"

#include "libraries/Validata/Source/Vcerterr.h"
#include "tests/libraries/Validata/Source/ValidataTestEnv.h"

#include <gtest/gtest.h>

using namespace Validata;
using ValidataTest::Block;
using ValidataTest::Bytes;
using ValidataTest::Raised;
using ValidataTest::TStandinEnv;

namespace {

// Each store receives only its owner's certificate, so neither end knows the other's beforehand.
// The certificates are issued in the initialiser list because the stores written in the body need
// them.
struct TEnds {
  explicit TEnds(TStandinEnv& env)
      : clientCert(env.Issue("CN=Client")), serverCert(env.Issue("CN=Server")) {
    client = env.Open(env.Store("client", {clientCert}));
    server = env.Open(env.Store("server", {serverCert}));
  }
  StandinPki::TTestCert clientCert;
  StandinPki::TTestCert serverCert;
  std::unique_ptr<TValidataCryptoProvider> client;
  std::unique_ptr<TValidataCryptoProvider> server;
};

struct TOut {
  explicit TOut(TValidataCryptoProvider& cp) : provider(cp) {}
  // Memory goes back through the provider that filled it, so that provider must still exist.
  // Copying a TOut would release the same block twice.
  ~TOut() { provider.FreeMemBlk(block); }
  TValidataCryptoProvider& provider;
  TMemBlk block{};
};

// Runs the five steps; `serverCertificate` is what the client knows of the server.
void Handshake(TEnds& ends, TValidataConnection& client, TValidataConnection& server,
               const TValidataCertificate* serverCertificate) {
  // Each message is bound to the provider of the side that writes it: m1 and m3 to the client, m2
  // and m4 to the server. The fifth step only reads and has no output.
  TOut m1(*ends.client), m2(*ends.server), m3(*ends.client), m4(*ends.server);
  client.ClientStep1(serverCertificate, m1.block);
  server.ServerStep2(m1.block, m2.block);
  client.ClientStep3(m2.block, m3.block);
  server.ServerStep4(m3.block, m4.block);
  client.ClientStep5(m4.block);
}

} // namespace

TEST(ValidataConnection, FiveStepsThenBlocksBothWays) {
  TStandinEnv env;
  TEnds ends(env);
  TValidataConnection client(ends.client.get(), true);
  TValidataConnection server(ends.server.get(), false);
  // Parsed through the client's provider, because it is the client that passes it to its first
  // step.
  TValidataCertificate serverCert(ends.client.get(), Block(ends.serverCert.CertDer()));
  Handshake(ends, client, server, &serverCert);

  const std::string order = "ORDER SELL EUR/RUB 250000";
  TOut sealed(*ends.client);
  client.Encrypt(Block(order), sealed.block);
  EXPECT_EQ(Bytes(sealed.block).find(order), std::string::npos);
  TOut opened(*ends.server);
  server.Decrypt(sealed.block, opened.block);
  EXPECT_EQ(Bytes(opened.block), order);

  TOut reply(*ends.server);
  server.Encrypt(Block("OK"), reply.block);
  std::string tampered = Bytes(reply.block);
  // Flipping one bit in the first byte is enough for the receiver to refuse the block.
  tampered[0] ^= 1;
  TOut refused(*ends.client);
  EXPECT_EQ(Raised([&] { client.Decrypt(Block(tampered), refused.block); }).SourceName(),
            "VCERT_ConnectionDecrypt");

  TOut state(*ends.client);
  client.Ctrl(Block(""), state.block);
  EXPECT_EQ(Bytes(state.block), "1");
}

TEST(ValidataConnection, WithoutServerCertificateAZeroedRecordIsSent) {
  TStandinEnv env;
  TEnds ends(env);
  TValidataConnection client(ends.client.get(), true);
  TValidataConnection server(ends.server.get(), false);
  Handshake(ends, client, server, nullptr);
  TOut sealed(*ends.client);
  client.Encrypt(Block("x"), sealed.block);
  TOut opened(*ends.server);
  server.Decrypt(sealed.block, opened.block);
  EXPECT_EQ(Bytes(opened.block), "x");
}

TEST(ValidataConnection, WrongSideFailsBeforeTheProvider) {
  TStandinEnv env;
  TEnds ends(env);
  TValidataConnection client(ends.client.get(), true);
  TValidataConnection server(ends.server.get(), false);
  // A plain block without a releasing wrapper: no step gets far enough to fill it, which the last
  // line of the test confirms.
  TMemBlk out{};
  const TMemBlk in = Block("m");
  struct Case {
    std::function<void()> step;
    const char* text;
    const char* source;
  };
  const Case cases[] = {
      {[&] { client.ServerStep2(in, out); }, rsServerSide, "VCERT_ServerStep2"},
      {[&] { client.ServerStep4(in, out); }, rsServerSide, "VCERT_ServerStep4"},
      {[&] { server.ClientStep1(nullptr, out); }, rsClientSide, "VCERT_ClientStep1"},
      {[&] { server.ClientStep3(in, out); }, rsClientSide, "VCERT_ClientStep3"},
      {[&] { server.ClientStep5(in); }, rsClientSide, "VCERT_ClientStep5"}};
  for (const auto& c : cases) {
    const EValidataError error = Raised(c.step);
    EXPECT_STREQ(error.what(), c.text);
    // The side is checked before any call. The error still names the provider function that would
    // have run, but its code is "not supported" and its stack is empty.
    EXPECT_EQ(error.ErrorCode(), VCERT_E_NOT_SUPPORTED);
    EXPECT_EQ(error.SourceName(), c.source);
    EXPECT_EQ(error.StackTrace(), "") << "no provider call was made";
  }
  EXPECT_EQ(out.buf, nullptr);
}

TEST(ValidataConnection, ProviderRefusesAStranger) {
  TStandinEnv env;
  TEnds ends(env);
  StandinPki::TTestCa stranger("CN=Stranger CA");
  StandinPki::TIssueOptions options;
  options.Subject = "CN=Impostor";
  const std::string folder = env.Home.MakeFolder("impostor");
  // The impostor's store trusts both authorities, so its own step accepts the client. The refusal
  // can then come only from the client, which knows just the first authority.
  StandinPki::WriteStore(folder, {stranger.Issue(options)}, stranger.CertPem() + env.Ca.CertPem());
  auto impostor = env.Open(folder);
  TValidataConnection client(ends.client.get(), true);
  TValidataConnection fake(impostor.get(), false);
  TOut m1(*ends.client), m2(*impostor), m3(*ends.client);
  // With no certificate given, the client cannot object yet; it meets the impostor's certificate
  // in step 3.
  client.ClientStep1(nullptr, m1.block);
  fake.ServerStep2(m1.block, m2.block);
  const EValidataError error = Raised([&] { client.ClientStep3(m2.block, m3.block); });
  EXPECT_EQ(error.SourceName(), "VCERT_ClientStep3");
  EXPECT_NE(error.StackTrace().find("server is not authenticated"), std::string::npos);
}

TEST(ValidataConnection, LibraryWithoutTheChannelGroup) {
  // The provider opens normally on this build. The channel functions are looked up when the
  // connection is constructed, and their absence is an EOSError, not an EValidataError.
  TStandinEnv env("v6only");
  auto provider = env.Open(env.Store("user", {env.Issue("CN=User")}));
  try {
    TValidataConnection connection(provider.get(), true);
    FAIL();
  } catch (const EOSError& error) {
    EXPECT_NE(std::string(error.what()).find("Failed to load"), std::string::npos) << error.what();
  }
}
