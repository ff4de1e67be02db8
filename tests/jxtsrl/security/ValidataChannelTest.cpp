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
    fClientCert = fEnv.Issue("CN=Trader,O=Firm");
    fServerCert = fEnv.Issue("CN=Exchange,O=TEST Exchange");
    // Each end knows the other's certificate, as the exchange knows its users': only the
    // first signature of a session carries the signer's certificate.
    fClientStore = fEnv.Store("client", {*fClientCert}, fServerCert->CertPem());
    fServerStore = fEnv.Store("server", {*fServerCert}, fClientCert->CertPem());
  }
  void TearDown() override { TCipherManager::Clear(); }

  // The client's providers as the engine gets them from its parameters.
  void ClientFromParameters(const std::string& extra = std::string()) {
    TParamList params("Signing.BasePath=" + fClientStore + extra);
    TCipherManager::InitiateCipherProviders(params, {"GOST"}, {}, 0, fClientSign, fClientFrame);
    ASSERT_TRUE(fClientSign);
    ASSERT_TRUE(fClientFrame);
    ASSERT_EQ(fClientFrame->Name(), "Validata.FrameEncrypt");
  }

  // The exchange's end: a frame-encrypt provider in server mode and a signer, sharing one
  // crypto provider.
  void ServerFrom(const std::string& store) {
    TValidataParams keys;
    keys.BasePath = store;
    keys.Capabilities = Validata::TValidataCapabilities{Validata::vcpEncryption};
    fServerFrame = std::make_shared<TValidataFrameEncryptProvider>(keys, TCipherLogger());
    fServerSign = std::make_shared<TValidataSigningProvider>(fServerFrame->Wrapper());
    fServerFrame->CreateConnection(false);
  }

  void Handshake() {
    ASSERT_EQ(fClientFrame->ClientStepCount(), 2);
    fClientFrame->CreateConnection(true);
    TJxtBuffer c0, s0, c1;
    fClientFrame->ClientStep(0, {}, c0);
    fServerFrame->ServerStep(0, c0, s0);
    fClientFrame->FreeBuffer(c0);
    fClientFrame->ClientStep(1, s0, c1);
    fServerFrame->FreeBuffer(s0);
    EXPECT_TRUE(c1.IsEmpty()); // no third message
  }

  ValidataTest::TStandinEnv fEnv;
  std::optional<StandinPki::TTestCert> fClientCert, fServerCert;
  std::string fClientStore, fServerStore;
  std::shared_ptr<ISigningProvider> fClientSign;
  std::shared_ptr<IEncryptProvider> fClientFrame;
  std::shared_ptr<TValidataSigningProvider> fServerSign;
  std::shared_ptr<TValidataFrameEncryptProvider> fServerFrame;
};

} // namespace

TEST_F(ValidataChannel, SignedAndEncryptedRoundTrip) {
  ClientFromParameters();
  ServerFrom(fServerStore);
  Handshake();
  ASSERT_TRUE(fClientFrame->ConnectionEstablished());
  ASSERT_TRUE(fServerFrame->ConnectionEstablished());
  EXPECT_TRUE(fClientSign->IsDefault());
  EXPECT_FALSE(fClientFrame->IsDefault());
  EXPECT_NE(fClientSign->Subject().find("CN=Trader"), std::string::npos);

  // Logon and a transaction: signed, then encrypted to the server's certificate.
  for (const std::string body : {"LOGON USER=TRADER01", "ORDER BUY USD000UTSTOM 10 @ 92.5"}) {
    SCOPED_TRACE(body);
    const std::string wire = Encrypted(*fClientFrame, Signed(*fClientSign, body));
    EXPECT_EQ(wire.find("USD000"), std::string::npos);
    TCipherSignatures signatures;
    EXPECT_EQ(Verified(*fServerSign, Decrypted(*fServerFrame, wire), &signatures), body);
    ASSERT_EQ(signatures.size(), 1u);
    EXPECT_EQ(signatures[0].Status, 0u);
    EXPECT_NE(signatures[0].Subject.find("CN=Trader"), std::string::npos);
  }
  // The reply: signed by the exchange, encrypted to the client.
  const std::string reply = "DONE (123)";
  const std::string wire = Encrypted(*fServerFrame, Signed(*fServerSign, reply));
  TCipherSignatures signatures;
  EXPECT_EQ(Verified(*fClientSign, Decrypted(*fClientFrame, wire), &signatures), reply);
  ASSERT_EQ(signatures.size(), 1u);
  EXPECT_NE(signatures[0].Subject.find("CN=Exchange"), std::string::npos);
  EXPECT_EQ(signatures[0].CertID.rfind("key: \"", 0), 0u) << signatures[0].CertID;

  // Only the recipient's key opens a body: the client cannot read its own output.
  EXPECT_NE(Refusal([&] { Decrypted(*fClientFrame, Encrypted(*fClientFrame, "x")); }), "no error");
}

TEST_F(ValidataChannel, CertificateInformationForBothEnds) {
  ClientFromParameters();
  ServerFrom(fServerStore);
  Handshake();
  TConnCertInfo peer, self;
  fClientFrame->GetPeerCert(peer);
  fClientSign->GetSelfCert(self);
  ASSERT_TRUE(peer.Initialized);
  EXPECT_EQ(peer.Owner.SurName, "Exchange");
  EXPECT_EQ(peer.Owner.OrganizationName, "TEST Exchange");
  EXPECT_EQ(peer.Issuer.SurName, "Test CA");
  EXPECT_EQ(peer.CertType, cctValidata);
  EXPECT_EQ(peer.CertExpired, 0);
  EXPECT_EQ(peer.CertEncoded.View(), fServerCert->CertDer());
  EXPECT_LT(peer.ValidFrom, peer.ValidTo);
  EXPECT_EQ(self.Owner.SurName, "Trader");
  EXPECT_EQ(self.CertEncoded.View(), fClientCert->CertDer());

  TConnCertInfo filled;
  filled.Initialized = true;
  fClientFrame->GetPeerCert(filled);
  fClientSign->GetSelfCert(filled);
  EXPECT_TRUE(filled.Owner.Subject.empty());

  fClientFrame->DropConnection();
  EXPECT_FALSE(fClientFrame->ConnectionEstablished());
  EXPECT_NE(Refusal([&] { Encrypted(*fClientFrame, "after drop"); }), "no error");
}

TEST_F(ValidataChannel, TamperedOrForeignSignaturesAreRefused) {
  ClientFromParameters();
  ServerFrom(fServerStore);
  const std::string body = "ORDER SELL EUR_RUB__TOM 5 @ 100.25";
  std::string message = Signed(*fServerSign, body);
  const auto at = message.find("EUR_RUB");
  ASSERT_NE(at, std::string::npos) << "an attached signature carries the content";
  message[at] = 'X';
  TCipherSignatures signatures;
  const std::string refusal = Refusal([&] { Verified(*fClientSign, message, &signatures); });
  EXPECT_NE(refusal.find("[TValidataSigningProvider.Verify: 0x"), std::string::npos) << refusal;
  EXPECT_TRUE(signatures.empty());

  // Signed by a key the client's authorities never issued.
  StandinPki::TTestCa stranger("CN=Stranger CA,O=Elsewhere");
  StandinPki::TIssueOptions options;
  options.Subject = "CN=Exchange,O=TEST Exchange";
  const std::string impostorStore = fEnv.Home.MakeFolder("impostor");
  StandinPki::WriteStore(impostorStore, {stranger.Issue(options)}, stranger.CertPem());
  auto impostor = std::make_shared<TValidataSigningProvider>(
      [&] {
        TValidataParams keys;
        keys.BasePath = impostorStore;
        return keys;
      }(),
      TCipherLogger());
  EXPECT_NE(Refusal([&] { Verified(*fClientSign, Signed(*impostor, body)); }), "no error");
  // Unsigned bytes flagged as signed.
  EXPECT_NE(Refusal([&] { Verified(*fClientSign, body); }), "no error");
}

TEST_F(ValidataChannel, UntrustedServerCertificateFailsTheHandshake) {
  ClientFromParameters();
  StandinPki::TTestCa stranger("CN=Stranger CA,O=Elsewhere");
  StandinPki::TIssueOptions options;
  options.Subject = "CN=Exchange,O=TEST Exchange";
  const std::string store = fEnv.Home.MakeFolder("rogue");
  StandinPki::WriteStore(store, {stranger.Issue(options)}, stranger.CertPem());
  ServerFrom(store);
  fClientFrame->CreateConnection(true);
  TJxtBuffer c0, s0, c1;
  fClientFrame->ClientStep(0, {}, c0);
  // The rogue server does not know the client's authority either; take its certificate as
  // it would send it.
  const TMemBlk& own =
      fServerFrame->CryptoProvider().SessionCertificate()->Certificate().CertEncoded;
  const TJxtBuffer rogue{own.len, reinterpret_cast<char*>(own.buf)};
  EXPECT_NE(Refusal([&] { fClientFrame->ClientStep(1, rogue, c1); }), "no error");
  EXPECT_FALSE(fClientFrame->ConnectionEstablished());
  EXPECT_NE(Refusal([&] { Encrypted(*fClientFrame, "secret"); }), "no error");
  // Nothing readable is no certificate at all.
  EXPECT_NE(Refusal([&] { fClientFrame->ClientStep(1, TJxtBuffer::CreateFrom("junk", 4), c1); }),
            "no error");
  fClientFrame->FreeBuffer(c0);
}

TEST_F(ValidataChannel, StepsOutOfOrderRaise) {
  ClientFromParameters();
  ServerFrom(fServerStore);
  fClientFrame->CreateConnection(true);
  TJxtBuffer out;
  EXPECT_EQ(Refusal([&] { fClientFrame->ClientStep(2, {}, out); }),
            "Invalid handshake sequence: client step #2 is not expected "
            "[TValidataFrameEncryptProvider.ClientStep: 0x0]");
  EXPECT_NE(Refusal([&] {
              fClientFrame->ServerStep(0, {}, out);
            }).find("client step expected, not server"),
            std::string::npos);
  EXPECT_NE(Refusal([&] { fServerFrame->ServerStep(1, {}, out); }).find("server step #1"),
            std::string::npos);
  EXPECT_NE(Refusal([&] {
              fServerFrame->ClientStep(0, {}, out);
            }).find("server step expected, not client"),
            std::string::npos);
}

TEST_F(ValidataChannel, FirstSignatureAfterDropCarriesTheCertificate) {
  ClientFromParameters();
  const std::string body(200, 'b');
  // The certificate adds some hundred bytes; signature values vary by a byte or two.
  const std::size_t first = Signed(*fClientSign, body).size();
  const std::size_t second = Signed(*fClientSign, body).size();
  EXPECT_GT(first, second + 200);
  fClientSign->DropConnection();
  EXPECT_GT(Signed(*fClientSign, body).size(), second + 200);
}

TEST_F(ValidataChannel, CertificateTextsComeInWindows1251) {
  const std::string store = fEnv.Store("cyrillic", {fEnv.Issue("CN=Иван Петров,O=Фирма")});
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
    return std::make_shared<TValidataCryptoProviderOwnedWrapper>(fEnv.Open(store));
  };
  TValidataCryptoProviderListWrapper list;
  auto first = open(fClientStore);
  list.AddCryptoProvider(first);
  EXPECT_EQ(list.GetDefault(), first->GetInstance());
  const std::string algorithm = first->GetInstance()->SessionCertificate()->Algorithm();
  const Validata::EValidataError error =
      ValidataTest::Raised([&] { list.AddCryptoProvider(open(fServerStore)); });
  EXPECT_EQ(std::string(error.what()),
            "Duplicate crypto provider algorithm: \"" + algorithm + "\"");
  EXPECT_EQ(error.SourceName(), "TCryptoProviderList.AddCryptoProvider");
  EXPECT_EQ(list.GetCount(), 1);
  // Another algorithm is welcome.
  const std::string rsa = fEnv.Store(
      "rsa", {fEnv.Issue("CN=Rsa", StandinPki::kuDigitalSignature | StandinPki::kuKeyEncipherment,
                         StandinPki::kRsa)});
  list.AddCryptoProvider(open(rsa));
  EXPECT_EQ(list.GetCount(), 2);
  EXPECT_THROW(list.GetCryptoProvider(2), Exception);
}
