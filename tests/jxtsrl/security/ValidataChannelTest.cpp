// The GOST providers over the binding and the stand-in provider library: the two-step
// certificate exchange, signed and encrypted bodies both ways, and what must be refused.

#include "jxtsrl/Cipher.ClientFactory.h"
#include "jxtsrl/Cipher.Provider.Validata.h"
#include "jxtsrl/jxtLibUtils.h"

#include "libraries/Validata/Source/Vcerterr.h"
#include "tests/libraries/Validata/Source/ValidataTestEnv.h"

#include <gtest/gtest.h>

using namespace jxtsrl;

namespace {

std::string Take(ICipherProvider& provider, TJxtBuffer& buffer) {
  std::string bytes(buffer.View());
  provider.FreeBuffer(buffer);
  return bytes;
}

std::string Signed(ISigningProvider& signer, const std::string& body) {
  TJxtBuffer out;
  bool detached = false;
  signer.Sign(TJxtBuffer::CreateFrom(body), out, detached);
  EXPECT_FALSE(detached);
  return Take(signer, out);
}

std::string Verified(ISigningProvider& verifier, const std::string& message,
                     TCipherSignatures* signatures = nullptr) {
  TCipherSignatures found;
  TJxtBuffer out;
  verifier.Verify(found, TJxtBuffer::CreateFrom(message), out);
  if (signatures)
    *signatures = found;
  return Take(verifier, out);
}

std::string Encrypted(IEncryptProvider& provider, const std::string& body) {
  TJxtBuffer out;
  provider.Encrypt(TJxtBuffer::CreateFrom(body), out);
  return Take(provider, out);
}

std::string Decrypted(IEncryptProvider& provider, const std::string& body) {
  TJxtBuffer out;
  provider.Decrypt(TJxtBuffer::CreateFrom(body), out);
  return Take(provider, out);
}

// The error text the engine would show for a provider failure.
template <class F> std::string Refusal(F&& action) {
  try {
    action();
  } catch (const std::exception& e) {
    std::string msg, details;
    if (!TValidataProvider::HandleError(e, msg, details))
      return std::string("unhandled: ") + e.what();
    return msg;
  }
  return "no error";
}

class ValidataChannel : public ::testing::Test {
 protected:
  void SetUp() override {
    TCipherManager::Clear();
    TCipherManager::RegisterDefaultCipherFactories();
    clientCert = env.Issue("CN=Trader,O=Firm");
    serverCert = env.Issue("CN=Exchange,O=TEST Exchange");
    // Each end knows the other's certificate, as the exchange knows its users': only the
    // first signature of a session carries the signer's certificate.
    clientStore = env.Store("client", {*clientCert}, serverCert->CertPem());
    serverStore = env.Store("server", {*serverCert}, clientCert->CertPem());
  }
  void TearDown() override { TCipherManager::Clear(); }

  // The client's providers as the engine gets them from its parameters.
  void ClientFromParameters(const std::string& extra = std::string()) {
    TParamList params("Signing.BasePath=" + clientStore + extra);
    TCipherManager::InitiateCipherProviders(params, {"GOST"}, {}, 0, clientSign, clientFrame);
    ASSERT_TRUE(clientSign);
    ASSERT_TRUE(clientFrame);
    ASSERT_EQ(clientFrame->Name(), "Validata.FrameEncrypt");
  }

  // The exchange's end: a frame-encrypt provider in server mode and a signer, sharing one
  // crypto provider.
  void ServerFrom(const std::string& store) {
    TValidataParams keys;
    keys.BasePath = store;
    keys.Capabilities = Validata::TValidataCapabilities{Validata::vcpEncryption};
    serverFrame = std::make_shared<TValidataFrameEncryptProvider>(keys, TCipherLogger());
    serverSign = std::make_shared<TValidataSigningProvider>(serverFrame->Wrapper());
    serverFrame->CreateConnection(false);
  }

  void Handshake() {
    ASSERT_EQ(clientFrame->ClientStepCount(), 2);
    clientFrame->CreateConnection(true);
    TJxtBuffer c0, s0, c1;
    clientFrame->ClientStep(0, {}, c0);
    serverFrame->ServerStep(0, c0, s0);
    clientFrame->FreeBuffer(c0);
    clientFrame->ClientStep(1, s0, c1);
    serverFrame->FreeBuffer(s0);
    EXPECT_TRUE(c1.IsEmpty()); // no third message
  }

  ValidataTest::TStandinEnv env;
  std::optional<StandinPki::TTestCert> clientCert, serverCert;
  std::string clientStore, serverStore;
  std::shared_ptr<ISigningProvider> clientSign;
  std::shared_ptr<IEncryptProvider> clientFrame;
  std::shared_ptr<TValidataSigningProvider> serverSign;
  std::shared_ptr<TValidataFrameEncryptProvider> serverFrame;
};

} // namespace

TEST_F(ValidataChannel, SignedAndEncryptedRoundTrip) {
  ClientFromParameters();
  ServerFrom(serverStore);
  Handshake();
  ASSERT_TRUE(clientFrame->ConnectionEstablished());
  ASSERT_TRUE(serverFrame->ConnectionEstablished());
  EXPECT_TRUE(clientSign->IsDefault());
  EXPECT_FALSE(clientFrame->IsDefault());
  EXPECT_NE(clientSign->Subject().find("CN=Trader"), std::string::npos);

  // Logon and a transaction: signed, then encrypted to the server's certificate.
  for (const std::string body : {"LOGON USER=TRADER01", "ORDER BUY USD000UTSTOM 10 @ 92.5"}) {
    SCOPED_TRACE(body);
    const std::string wire = Encrypted(*clientFrame, Signed(*clientSign, body));
    EXPECT_EQ(wire.find("USD000"), std::string::npos);
    TCipherSignatures signatures;
    EXPECT_EQ(Verified(*serverSign, Decrypted(*serverFrame, wire), &signatures), body);
    ASSERT_EQ(signatures.size(), 1u);
    EXPECT_EQ(signatures[0].Status, 0u);
    EXPECT_NE(signatures[0].Subject.find("CN=Trader"), std::string::npos);
  }
  // The reply: signed by the exchange, encrypted to the client.
  const std::string reply = "DONE (123)";
  const std::string wire = Encrypted(*serverFrame, Signed(*serverSign, reply));
  TCipherSignatures signatures;
  EXPECT_EQ(Verified(*clientSign, Decrypted(*clientFrame, wire), &signatures), reply);
  ASSERT_EQ(signatures.size(), 1u);
  EXPECT_NE(signatures[0].Subject.find("CN=Exchange"), std::string::npos);
  EXPECT_EQ(signatures[0].CertID.rfind("key: \"", 0), 0u) << signatures[0].CertID;

  // Only the recipient's key opens a body: the client cannot read its own output.
  EXPECT_NE(Refusal([&] { Decrypted(*clientFrame, Encrypted(*clientFrame, "x")); }), "no error");
}

TEST_F(ValidataChannel, CertificateInformationForBothEnds) {
  ClientFromParameters();
  ServerFrom(serverStore);
  Handshake();
  TConnCertInfo peer, self;
  clientFrame->GetPeerCert(peer);
  clientSign->GetSelfCert(self);
  ASSERT_TRUE(peer.Initialized);
  EXPECT_EQ(peer.Owner.SurName, "Exchange");
  EXPECT_EQ(peer.Owner.OrganizationName, "TEST Exchange");
  EXPECT_EQ(peer.Issuer.SurName, "Test CA");
  EXPECT_EQ(peer.CertType, cctValidata);
  EXPECT_EQ(peer.CertExpired, 0);
  EXPECT_EQ(peer.CertEncoded.View(), serverCert->CertDer());
  EXPECT_LT(peer.ValidFrom, peer.ValidTo);
  EXPECT_EQ(self.Owner.SurName, "Trader");
  EXPECT_EQ(self.CertEncoded.View(), clientCert->CertDer());

  TConnCertInfo filled;
  filled.Initialized = true;
  clientFrame->GetPeerCert(filled);
  clientSign->GetSelfCert(filled);
  EXPECT_TRUE(filled.Owner.Subject.empty());

  clientFrame->DropConnection();
  EXPECT_FALSE(clientFrame->ConnectionEstablished());
  EXPECT_NE(Refusal([&] { Encrypted(*clientFrame, "after drop"); }), "no error");
}

TEST_F(ValidataChannel, TamperedOrForeignSignaturesAreRefused) {
  ClientFromParameters();
  ServerFrom(serverStore);
  const std::string body = "ORDER SELL EUR_RUB__TOM 5 @ 100.25";
  std::string message = Signed(*serverSign, body);
  const auto at = message.find("EUR_RUB");
  ASSERT_NE(at, std::string::npos) << "an attached signature carries the content";
  message[at] = 'X';
  TCipherSignatures signatures;
  const std::string refusal = Refusal([&] { Verified(*clientSign, message, &signatures); });
  EXPECT_NE(refusal.find("[TValidataSigningProvider.Verify: 0x"), std::string::npos) << refusal;
  EXPECT_TRUE(signatures.empty());

  // Signed by a key the client's authorities never issued.
  StandinPki::TTestCa stranger("CN=Stranger CA,O=Elsewhere");
  StandinPki::TIssueOptions options;
  options.Subject = "CN=Exchange,O=TEST Exchange";
  const std::string impostorStore = env.Home.MakeFolder("impostor");
  StandinPki::WriteStore(impostorStore, {stranger.Issue(options)}, stranger.CertPem());
  auto impostor = std::make_shared<TValidataSigningProvider>(
      [&] {
        TValidataParams keys;
        keys.BasePath = impostorStore;
        return keys;
      }(),
      TCipherLogger());
  EXPECT_NE(Refusal([&] { Verified(*clientSign, Signed(*impostor, body)); }), "no error");
  // Unsigned bytes flagged as signed.
  EXPECT_NE(Refusal([&] { Verified(*clientSign, body); }), "no error");
}

TEST_F(ValidataChannel, UntrustedServerCertificateFailsTheHandshake) {
  ClientFromParameters();
  StandinPki::TTestCa stranger("CN=Stranger CA,O=Elsewhere");
  StandinPki::TIssueOptions options;
  options.Subject = "CN=Exchange,O=TEST Exchange";
  const std::string store = env.Home.MakeFolder("rogue");
  StandinPki::WriteStore(store, {stranger.Issue(options)}, stranger.CertPem());
  ServerFrom(store);
  clientFrame->CreateConnection(true);
  TJxtBuffer c0, s0, c1;
  clientFrame->ClientStep(0, {}, c0);
  // The rogue server does not know the client's authority either; take its certificate as
  // it would send it.
  const TMemBlk& own =
      serverFrame->CryptoProvider().SessionCertificate()->Certificate().CertEncoded;
  const TJxtBuffer rogue{own.len, reinterpret_cast<char*>(own.buf)};
  EXPECT_NE(Refusal([&] { clientFrame->ClientStep(1, rogue, c1); }), "no error");
  EXPECT_FALSE(clientFrame->ConnectionEstablished());
  EXPECT_NE(Refusal([&] { Encrypted(*clientFrame, "secret"); }), "no error");
  // Nothing readable is no certificate at all.
  EXPECT_NE(Refusal([&] { clientFrame->ClientStep(1, TJxtBuffer::CreateFrom("junk", 4), c1); }),
            "no error");
  clientFrame->FreeBuffer(c0);
}

TEST_F(ValidataChannel, StepsOutOfOrderRaise) {
  ClientFromParameters();
  ServerFrom(serverStore);
  clientFrame->CreateConnection(true);
  TJxtBuffer out;
  EXPECT_EQ(Refusal([&] { clientFrame->ClientStep(2, {}, out); }),
            "Invalid handshake sequence: client step #2 is not expected "
            "[TValidataFrameEncryptProvider.ClientStep: 0x0]");
  EXPECT_NE(Refusal([&] {
              clientFrame->ServerStep(0, {}, out);
            }).find("client step expected, not server"),
            std::string::npos);
  EXPECT_NE(Refusal([&] { serverFrame->ServerStep(1, {}, out); }).find("server step #1"),
            std::string::npos);
  EXPECT_NE(Refusal([&] {
              serverFrame->ClientStep(0, {}, out);
            }).find("server step expected, not client"),
            std::string::npos);
}

TEST_F(ValidataChannel, FirstSignatureAfterDropCarriesTheCertificate) {
  ClientFromParameters();
  const std::string body(200, 'b');
  // The certificate adds some hundred bytes; signature values vary by a byte or two.
  const std::size_t first = Signed(*clientSign, body).size();
  const std::size_t second = Signed(*clientSign, body).size();
  EXPECT_GT(first, second + 200);
  clientSign->DropConnection();
  EXPECT_GT(Signed(*clientSign, body).size(), second + 200);
}

TEST_F(ValidataChannel, CertificateTextsComeInWindows1251) {
  const std::string store = env.Store("cyrillic", {env.Issue("CN=Иван Петров,O=Фирма")});
  TParamList params("Signing.BasePath=" + store);
  std::shared_ptr<ISigningProvider> signing;
  std::shared_ptr<IEncryptProvider> encrypt;
  TCipherManager::InitiateCipherProviders(params, {}, {}, 0, signing, encrypt);
  ASSERT_TRUE(signing);
  TConnCertInfo self;
  signing->GetSelfCert(self);
  EXPECT_EQ(self.Owner.SurName, "\xC8\xE2\xE0\xED \xCF\xE5\xF2\xF0\xEE\xE2");
  EXPECT_EQ(self.Owner.OrganizationName, "\xD4\xE8\xF0\xEC\xE0");
}

TEST_F(ValidataChannel, ProviderListRefusesADuplicateAlgorithm) {
  auto open = [&](const std::string& store) {
    return std::make_shared<TValidataCryptoProviderOwnedWrapper>(env.Open(store));
  };
  TValidataCryptoProviderListWrapper list;
  auto first = open(clientStore);
  list.AddCryptoProvider(first);
  EXPECT_EQ(list.GetDefault(), first->GetInstance());
  const std::string algorithm = first->GetInstance()->SessionCertificate()->Algorithm();
  const Validata::EValidataError error =
      ValidataTest::Raised([&] { list.AddCryptoProvider(open(serverStore)); });
  EXPECT_EQ(std::string(error.what()),
            "Duplicate crypto provider algorithm: \"" + algorithm + "\"");
  EXPECT_EQ(error.SourceName(), "TCryptoProviderList.AddCryptoProvider");
  EXPECT_EQ(list.GetCount(), 1);
  // Another algorithm is welcome.
  const std::string rsa = env.Store(
      "rsa", {env.Issue("CN=Rsa", StandinPki::kuDigitalSignature | StandinPki::kuKeyEncipherment,
                        StandinPki::kRsa)});
  list.AddCryptoProvider(open(rsa));
  EXPECT_EQ(list.GetCount(), 2);
  EXPECT_THROW(list.GetCryptoProvider(2), Exception);
}
