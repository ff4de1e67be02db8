// Which providers a connection gets from "Encrypt", "Signing" (with their key sets) and the
// server's cipher list, with both of the library's factories registered in their order and
// the GOST key sets in real stand-in key stores.

#include "jxtsrl/Cipher.ClientFactory.h"
#include "jxtsrl/Cipher.Provider.OpenSsl.h"
#include "jxtsrl/Cipher.Provider.Validata.h"
#include "jxtsrl/jxtLibUtils.h"

#include "tests/libraries/Validata/Source/ValidataTestEnv.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace jxtsrl;

namespace {

std::string Replace(std::string text, const std::string& from, const std::string& to) {
  for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

class CipherDecisionTable : public ::testing::Test {
 protected:
  void SetUp() override {
    TCipherManager::Clear();
    TCipherManager::RegisterDefaultCipherFactories();
    // Both stores hold a certificate of the test authority: one for signing and
    // encryption, one for signing only.
    fBoth = fEnv.Store("both", {fEnv.Issue("CN=Trader,O=Firm")});
    fSignOnly =
        fEnv.Store("signonly", {fEnv.Issue("CN=Signer,O=Firm", StandinPki::kuDigitalSignature)});
  }
  void TearDown() override { TCipherManager::Clear(); }

  ValidataTest::TStandinEnv fEnv;
  std::string fBoth, fSignOnly;
};

} // namespace

TEST_F(CipherDecisionTable, ProvidersChosenFromParametersAndServerCiphers) {
  struct Case {
    const char* params; // "<both>" and "<sign>" stand for the two key stores
    std::vector<std::string> serverCiphers;
    const char* signing; // provider names, "" for none
    const char* encrypt;
    bool addsEncryptAny;
  };
  const char* const tls = "OpenSsl.SessionEncrypt";
  const char* const gostSign = "Validata.Signing";
  const char* const gostFrame = "Validata.FrameEncrypt";
  const Case cases[] = {
      // No security asked for.
      {"", {}, "", "", false},
      {"", {"OpenSSL"}, "", "", false},
      // TLS by name, whatever the server lists.
      {"Encrypt=OpenSSL", {}, "", tls, false},
      {"Encrypt=openssl", {"OpenSSL"}, "", tls, false},
      // "Any" takes TLS only when the server offers it; otherwise the channel stays plain.
      {"Encrypt=Any", {}, "", "", false},
      {"Encrypt=ANY", {"GOST", "openssl"}, "", tls, false},
      // A GOST key set that signs and encrypts: frame encryption unless the server offers TLS.
      {"Signing.BasePath=<both>", {}, gostSign, gostFrame, false},
      {"Signing.BasePath=<both>", {"OpenSSL"}, gostSign, tls, true},
      {"Signing.BasePath=<both>\nEncrypt=Any", {}, gostSign, gostFrame, false},
      {"Signing.BasePath=<both>\nEncrypt=Any", {"OpenSSL"}, gostSign, tls, true},
      {"Signing.BasePath=<both>\nEncrypt=OpenSSL", {}, gostSign, tls, false},
      // An empty "Encrypt" counts as absent.
      {"Signing.BasePath=<both>\nEncrypt=", {}, gostSign, gostFrame, false},
      {"Signing.BasePath=<both>\nEncrypt=", {"OpenSSL"}, gostSign, tls, true},
      // A key set for signing only never encrypts by itself.
      {"Signing.BasePath=<sign>", {}, gostSign, "", false},
      {"Signing.BasePath=<sign>", {"OpenSSL"}, gostSign, tls, true},
      // An encryption asked for by another name: no provider (the engine then refuses).
      {"Signing.BasePath=<both>\nEncrypt=RSA", {}, gostSign, "", false},
      // Another signing product: no GOST signing, whatever keys are present.
      {"Signing=RSA\nSigning.BasePath=<both>", {}, "", "", false},
      {"Signing=RSA\nValidata.BasePath=<both>", {}, "", "", false},
      // The older keys, with or without "Signing=Validata".
      {"Validata.BasePath=<both>", {}, gostSign, gostFrame, false},
      {"Signing=Validata\nValidata.BasePath=<both>", {}, gostSign, gostFrame, false},
      // GOST frame encryption of its own key set.
      {"Encrypt=Validata\nEncrypt.BasePath=<both>", {"OpenSSL"}, "", gostFrame, false},
      {"Encrypt.BasePath=<both>", {}, "", gostFrame, false},
      {"Signing.BasePath=<sign>\nEncrypt.BasePath=<both>", {"OpenSSL"}, gostSign, gostFrame, false},
  };
  for (const Case& c : cases) {
    const std::string text = Replace(Replace(c.params, "<both>", fBoth), "<sign>", fSignOnly);
    SCOPED_TRACE(text + " | server: " + std::to_string(c.serverCiphers.size()) + " cipher(s)");
    TParamList params(text);
    std::shared_ptr<ISigningProvider> signing;
    std::shared_ptr<IEncryptProvider> encrypt;
    TCipherManager::InitiateCipherProviders(params, c.serverCiphers, {}, 0, signing, encrypt);
    EXPECT_EQ(signing ? signing->Name() : "", c.signing);
    EXPECT_EQ(encrypt ? encrypt->Name() : "", c.encrypt);
    auto encryptAnyLines = [](const TParamList& list) {
      return std::count(list.Lines().begin(), list.Lines().end(), "Encrypt=Any");
    };
    EXPECT_EQ(encryptAnyLines(params),
              encryptAnyLines(TParamList(text)) + (c.addsEncryptAny ? 1 : 0));
  }
}

TEST_F(CipherDecisionTable, TlsProviderTakesCaFileAndHostFromParameters) {
  struct Case {
    const char* params;
    const char* caFile;
    const char* host;
  };
  const Case cases[] = {
      {"Encrypt=OpenSSL\nHOST=exchange.example:15005", "", "exchange.example"},
      {"Encrypt=OpenSSL\nEncrypt.CAFile=/etc/tt/ca.pem\nHOST=a.example, a.example:15006",
       "/etc/tt/ca.pem", "a.example"},
      // Several hosts: the engine must name the one it connected to.
      {"Encrypt=OpenSSL\nHOST=a.example,b.example", "", ""},
      {"Encrypt=OpenSSL\nHOST=[::1]:15005", "", "::1"},
      // A direct connection's addresses name the host; HOST wins when both are given.
      {"Encrypt=OpenSSL\nEncrypt.CAFile=/run/ca.pem\nBroadcast=localhost\nService=15100",
       "/run/ca.pem", "localhost"},
      {"Encrypt=OpenSSL\nEncrypt.CAFile=/run/ca.pem\nHOST=a.example\nBroadcast=b.example",
       "/run/ca.pem", "a.example"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.params);
    TParamList params(c.params);
    std::shared_ptr<ISigningProvider> signing;
    std::shared_ptr<IEncryptProvider> encrypt;
    TCipherManager::InitiateCipherProviders(params, {}, {}, 0, signing, encrypt);
    auto* tlsProvider = dynamic_cast<TOpenSslSessionEncryptProvider*>(encrypt.get());
    ASSERT_NE(tlsProvider, nullptr);
    EXPECT_EQ(tlsProvider->CAFile(), c.caFile);
    EXPECT_EQ(tlsProvider->PeerHost(), c.host);
  }
}

TEST(ValidataParams, KeySetsReadFromParameters) {
  struct Case {
    const char* params;
    const char* provider; // "Signing", "Encrypt" or "" (the older keys)
    bool enabled;
    bool wantMe;
    const char* profile;
    const char* basePath;
    uint32_t initFlags;
  };
  const Case cases[] = {
      {"", "Signing", false, false, "", "", 0x860},
      {"Signing.ProfileName=\"My key\"", "Signing", true, false, "My key", "", 0x860},
      {"Signing.BasePath=/keys\nSigning.InitFlags=1", "Signing", true, false, "", "/keys", 0x861},
      // Another product named: nothing, whatever keys are present.
      {"Signing=RSA\nSigning.ProfileName=p", "Signing", false, false, "", "", 0},
      {"Signing=RSA\nValidata.ProfileName=p", "", false, false, "", "", 0},
      // The older keys: "Validata." first, then PROFILENAME and FLAG_INIT_NOLDAP.
      {"Validata.ProfileName=old", "", true, false, "old", "", 0x860},
      {"PROFILENAME=\"legacy\"\nFLAG_INIT_NOLDAP=1", "", true, false, "legacy", "", 0x864},
      {"PROFILENAME=legacy\nValidata.InitFlags=2\nFLAG_INIT_NOLDAP=1", "", true, false, "legacy",
       "", 0x862},
      // Encryption by name asks for the provider even without keys.
      {"Encrypt=validata", "Encrypt", true, true, "", "", 0x860},
      {"Encrypt=OpenSSL\nEncrypt.ProfileName=p", "Encrypt", false, false, "", "", 0},
      {"Encrypt.ProfileName=p", "Encrypt", true, false, "p", "", 0x860},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.provider) + ": " + c.params);
    TValidataParams keys;
    keys.Init(TParamList(c.params), c.provider);
    EXPECT_EQ(keys.Enabled(), c.enabled);
    EXPECT_EQ(keys.WantMe, c.wantMe);
    EXPECT_EQ(keys.ProfileName, c.profile);
    EXPECT_EQ(keys.BasePath, c.basePath);
    EXPECT_EQ(keys.InitFlags, c.initFlags);
  }

  // "Signing=Validata" alone: the older-key pass inherits the explicit request.
  TParamList params("Signing=Validata\nValidata.ProfileName=p");
  TValidataParams keys;
  keys.Init(params, "Signing");
  EXPECT_TRUE(keys.SpecificWantMe);
  EXPECT_FALSE(keys.Enabled());
  keys.Init(params, "");
  EXPECT_TRUE(keys.WantMe);
  EXPECT_EQ(keys.ProfileName, "p");
  TValidataParams fresh;
  fresh.Init(TParamList("Signing=Validata"), "");
  EXPECT_FALSE(fresh.Enabled()) << "without the explicit request nothing asks for the provider";
}
