#include "libraries/Validata/Source/Validata.h"

#include "libraries/Validata/Source/Validata5.h"
#include "libraries/Validata/Source/Validata6.h"
#include "libraries/Validata/Source/Vcerterr.h"
#include "tests/libraries/Validata/Source/ValidataTestEnv.h"

#include <cmath>
#include <gtest/gtest.h>
#include <openssl/sha.h>

using namespace Validata;
using ValidataTest::Block;
using ValidataTest::Bytes;
using ValidataTest::Raised;
using ValidataTest::TStandinEnv;

namespace {

// Has to contain "USD/RUB", which the tampering tests look for inside the signed block.
const std::string kPayload = "ORDER BUY USD/RUB 1000000 @ 92.5000";

// Two users of one authority, each trusting the other's certificate.
struct TPair {
  // Both certificates are issued before either provider opens, because each store also receives
  // the other user's certificate.
  explicit TPair(TStandinEnv& env, TValidataProviderClass providerClass = vpcDefault)
      : alice(env.Issue("INN=7701,CN=Alice,O=Bank")), bob(env.Issue("CN=Bob,O=Broker")) {
    aliceCp = env.Open(env.Store("alice", {alice}, bob.CertPem()), {}, providerClass);
    bobCp = env.Open(env.Store("bob", {bob}, alice.CertPem()), {}, providerClass);
  }
  StandinPki::TTestCert alice;
  StandinPki::TTestCert bob;
  std::unique_ptr<TValidataCryptoProvider> aliceCp;
  std::unique_ptr<TValidataCryptoProvider> bobCp;
};

// A provider block released through its provider.
struct TOut {
  explicit TOut(TValidataCryptoProvider& cp) : provider(cp) {}
  // The block must return to the provider that allocated it, so a TOut is declared after its
  // provider and must not be copied.
  ~TOut() { provider.FreeMemBlk(block); }
  std::string Text() const { return Bytes(block); }
  TValidataCryptoProvider& provider;
  TMemBlk block{};
};

// Changes the lowest bit of the first matching byte, so "USD/RUB" becomes "TSD/RUB". The length
// stays the same, so the message still parses and only its signature fails. The text must occur in
// the bytes, since its position is used as an index straight away.
std::string Flip(std::string bytes, const std::string& inside) {
  const auto at = bytes.find(inside);
  EXPECT_NE(at, std::string::npos);
  bytes[at] ^= 0x01;
  return bytes;
}

} // namespace

TEST(ValidataProvider, LocalProviderOnTheFullLibrary) {
  TStandinEnv env;
  const std::string store = env.Store("user", {env.Issue("CN=Me")});
  auto provider = env.Open(store);
  EXPECT_TRUE(provider->LocalMode());
  EXPECT_FALSE(provider->CryptoServerMode());
  EXPECT_TRUE(provider->IsVersion6());
  // The full library offers both versions, and the default request picks the version 6 class.
  EXPECT_NE(dynamic_cast<TValidataCryptoProviderV6*>(provider.get()), nullptr);
  EXPECT_TRUE(provider->Extensions().Contains(vexApiVersion5));
  EXPECT_TRUE(provider->Extensions().Contains(vexApiVersion6));
  EXPECT_FALSE(provider->Extensions().Contains(vexSecureChannel));
  EXPECT_EQ(provider->LibType(), dllZPKI);
  EXPECT_EQ(provider->PSEPath(), "pse://signed/" + store + "/local.pse");
  EXPECT_EQ(provider->LocalPath(), "file://" + store + "/local.gdbm");
  EXPECT_EQ(provider->SessionCertificates().Count(), 1);
  EXPECT_EQ(provider->SessionCertificate()->Subject(), "CN=Me");
  EXPECT_EQ(provider->GetSessionCertId("x"), nullptr) << "local providers name no session";

  auto v5 = env.Open(store, {}, vpcVersion5);
  EXPECT_NE(dynamic_cast<TValidataCryptoProviderV5*>(v5.get()), nullptr);
  // Applies to providers opened from here on; the two already open stay in use beside the new
  // ones.
  env.UseVariant("v5only");
  auto only5 = env.Open(store);
  EXPECT_NE(dynamic_cast<TValidataCryptoProviderV5*>(only5.get()), nullptr);
  EXPECT_TRUE(only5->Extensions().Contains(vexSecureChannel));
  EXPECT_FALSE(only5->Extensions().Contains(vexApiVersion6));
  env.UseVariant("v6only");
  auto only6 = env.Open(store, {}, vpcVersion5);
  EXPECT_NE(dynamic_cast<TValidataCryptoProviderV6*>(only6.get()), nullptr)
      << "a library without version 5 overrules the request";
}

TEST(ValidataProvider, CreationFailures) {
  TStandinEnv env;
  // The folder exists but holds no local.pse, so initialisation itself fails and the stack names
  // the file.
  const EValidataError noStore = Raised([&] { env.Open(env.Home.MakeFolder("empty")); });
  EXPECT_EQ(noStore.ErrorCode(), 0xE0700030u);
  EXPECT_EQ(noStore.SourceName(), "VCERT_InitializeEx");
  EXPECT_NE(noStore.StackTrace().find("local.pse"), std::string::npos) << noStore.StackTrace();

  const std::string signOnly =
      env.Store("signer", {env.Issue("CN=S", StandinPki::kuDigitalSignature)});
  // Passes by not throwing. The same store is refused on the next line, where encryption is
  // requested of a key that can only sign.
  env.Open(signOnly, {vcpSigning});
  EXPECT_EQ(Raised([&] { env.Open(signOnly, {vcpEncryption}); }).ErrorCode(), VCERT_E_NO_KEY_USAGE);

  // Here initialisation succeeds, but the search for the user's own certificate finds nothing, so
  // the source is the search function.
  const EValidataError noOwn = Raised([&] { env.Open(env.Store("nobody", {})); });
  EXPECT_EQ(noOwn.ErrorCode(), VCERT_E_NOT_FOUND);
  EXPECT_EQ(noOwn.SourceName(), "VCERT_FindCert");

  // A library without a required function is rejected when the provider is opened, with an
  // EOSError that names the function.
  env.UseVariant("nofind");
  try {
    env.Open(signOnly);
    FAIL();
  } catch (const EOSError& error) {
    EXPECT_NE(std::string(error.what()).find("VCERT_FindCert"), std::string::npos);
  }
}

TEST(ValidataProvider, AttachedSignatureRoundTrip) {
  TStandinEnv env;
  TPair pair(env);
  TOut signedData(*pair.aliceCp);
  // The arguments that matter here: the leading true asks for PKCS7, the false after the output
  // block keeps the data inside the signature, and the last true includes the signer's
  // certificate.
  pair.aliceCp->SignMem(true, Block(kPayload), signedData.block, false, nullptr, true);
  EXPECT_TRUE(pair.bobCp->IsSignedMem(signedData.block));
  EXPECT_FALSE(pair.bobCp->IsEncryptedMem(signedData.block));

  std::unique_ptr<TValidataSignatures> signatures;
  TOut content(*pair.bobCp);
  // The signature list and the content are both optional outputs; other calls pass null for one or
  // both.
  EXPECT_TRUE(pair.bobCp->VerifyMem(&signatures, signedData.block, &content.block, false));
  EXPECT_EQ(content.Text(), kPayload);
  ASSERT_EQ(signatures->Count(), 1);
  const TValidataSignature* signature = (*signatures)[0];
  EXPECT_EQ(signature->Status(), 0u);
  EXPECT_EQ(signature->StatusStr(), "Success");
  ASSERT_NE(signature->Certificate(), nullptr);
  EXPECT_EQ(signature->Certificate()->Subject(), "INN=7701,CN=Alice,O=Bank");
  // Times are in days, so 5.0 / 86400 allows five seconds between signing and this check.
  EXPECT_LT(std::fabs(signature->SignTime() - LocalNow()), 5.0 / 86400);
  EXPECT_THROW(signatures->GetSignature(1), std::out_of_range);
}

TEST(ValidataProvider, TamperedOrUntrustedSignaturesAreAnswersNotErrors) {
  TStandinEnv env;
  TPair pair(env);
  TOut signedData(*pair.aliceCp);
  pair.aliceCp->SignMem(true, Block(kPayload), signedData.block, false, nullptr, true);
  // Works because an attached signature carries the data in clear.
  const std::string tampered = Flip(signedData.Text(), "USD/RUB");
  std::unique_ptr<TValidataSignatures> signatures;
  // The call returns false instead of throwing, and still fills the list so that the caller can
  // see which signature failed and why.
  EXPECT_FALSE(pair.bobCp->VerifyMem(&signatures, Block(tampered), nullptr, false));
  ASSERT_EQ(signatures->Count(), 1);
  EXPECT_EQ((*signatures)[0]->Status(), VCERT_E_BAD_SIGNATURE);
  EXPECT_EQ((*signatures)[0]->StatusStr(), "Signature is not valid");

  // A signer from another authority: the signature is sound, its certificate is not trusted.
  StandinPki::TTestCa stranger("CN=Stranger CA");
  StandinPki::TIssueOptions options;
  options.Subject = "CN=Mallory";
  const auto mallory = stranger.Issue(options);
  TStandinEnv otherEnv;
  auto malloryCp = Validata::TValidataCryptoProvider::CreateLocalEx(
      pkiValidata,
      [&] {
        // The folder is written by hand so that it trusts the stranger's authority, letting the
        // signer open its own store and sign normally.
        std::string folder = otherEnv.Home.MakeFolder("mallory");
        StandinPki::WriteStore(folder, {mallory}, stranger.CertPem());
        return folder;
      }(),
      "", 0);
  TOut forged(*malloryCp);
  malloryCp->SignMem(true, Block(kPayload), forged.block, false, nullptr, true);
  // The same pointer is passed again, and the list from the earlier call is replaced.
  EXPECT_FALSE(pair.bobCp->VerifyMem(&signatures, forged.block, nullptr, false));
  EXPECT_EQ((*signatures)[0]->Status(), 0xE0700021u);
  // The signer's certificate is reported even when it is not trusted, so its presence alone proves
  // nothing; the status has to be read.
  EXPECT_EQ((*signatures)[0]->Certificate()->Subject(), "CN=Mallory");

  // Not a signature at all: a provider error.
  const EValidataError garbage =
      Raised([&] { pair.bobCp->VerifyMem(&signatures, Block("plain text"), nullptr, false); });
  EXPECT_EQ(garbage.ErrorCode(), VCERT_E_BAD_FORMAT);
  EXPECT_EQ(garbage.SourceName(), "VCERT_CmsBlkAttVerifyMem");
}

TEST(ValidataProvider, SignatureWithoutCertificateNeedsItInTheStore) {
  TStandinEnv env;
  TPair pair(env);
  TOut signedData(*pair.aliceCp);
  // The last argument is now false, so the verifier has to find the signer's certificate in its
  // own store. Bob's store has it.
  pair.aliceCp->SignMem(true, Block(kPayload), signedData.block, false, nullptr, false);
  std::unique_ptr<TValidataSignatures> signatures;
  EXPECT_TRUE(pair.bobCp->VerifyMem(&signatures, signedData.block, nullptr, false));
  auto stranger = env.Open(env.Store("carol", {env.Issue("CN=Carol")}));
  EXPECT_FALSE(stranger->VerifyMem(&signatures, signedData.block, nullptr, false));
  EXPECT_EQ((*signatures)[0]->Status(), VCERT_E_CERT_NOT_FOUND);
  // Certificate() can therefore be null in a filled list, and callers must test it before use.
  EXPECT_EQ((*signatures)[0]->Certificate(), nullptr);
}

TEST(ValidataProvider, DetachedSignature) {
  TStandinEnv env;
  TPair pair(env);
  TOut signature(*pair.aliceCp);
  pair.aliceCp->SignMem(true, Block(kPayload), signature.block, true, nullptr, true);
  EXPECT_EQ(signature.Text().find(kPayload), std::string::npos) << "the data stay outside";
  // Named because VerifyMem takes the detached data by address.
  const TMemBlk data = Block(kPayload);
  EXPECT_TRUE(pair.bobCp->VerifyMem(nullptr, signature.block, nullptr, false, &data));
  const std::string otherData = kPayload + "0";
  const TMemBlk other = Block(otherData);
  std::unique_ptr<TValidataSignatures> signatures;
  EXPECT_FALSE(pair.bobCp->VerifyMem(&signatures, signature.block, nullptr, false, &other));
  EXPECT_EQ((*signatures)[0]->Status(), VCERT_E_BAD_SIGNATURE);
}

TEST(ValidataProvider, OutputBlocks) {
  TStandinEnv env;
  TPair pair(env);
  // As long as the payload alone, so it cannot also hold the signature and certificate around it.
  std::string sameSize(kPayload.size(), '\0');
  TMemBlk tooShort{};
  CreateFrom(tooShort, sameSize.data(), static_cast<uint32_t>(sameSize.size()));
  const EValidataError error =
      Raised([&] { pair.aliceCp->SignMem(true, Block(kPayload), tooShort, false, nullptr, true); });
  EXPECT_EQ(error.ErrorCode(), 7u);
  EXPECT_EQ(error.SourceName(), "TValidataCryptoProvider.SignMem");
  EXPECT_STREQ(error.what(), rsBadOutPtr);
  // A buffer with length zero is refused too. An output block is either wholly empty, and then the
  // provider allocates, or it gives both an address and its size.
  TMemBlk halfEmpty{0, reinterpret_cast<unsigned char*>(sameSize.data())};
  EXPECT_EQ(Raised([&] {
              pair.aliceCp->EncryptMem(true, Block(kPayload), halfEmpty,
                                       pair.aliceCp->SessionCertificates());
            }).ErrorCode(),
            7u);

  // A caller's block that is large enough is written in place.
  std::string room(8192, '\0');
  // Not a TOut: this memory belongs to the string and must never go to FreeMemBlk.
  TMemBlk callers{};
  CreateFrom(callers, room.data(), static_cast<uint32_t>(room.size()));
  pair.aliceCp->SignMem(true, Block(kPayload), callers, false, nullptr, true);
  EXPECT_EQ(callers.buf, reinterpret_cast<unsigned char*>(room.data()));
  // On input the length is the capacity, 8192; on return it is the number of bytes written.
  EXPECT_LT(callers.len, room.size());
  EXPECT_TRUE(pair.bobCp->VerifyMem(nullptr, callers, nullptr, false));

  try {
    TMemBlk out{};
    // The leading false selects the older format, which is stopped by an assertion before any
    // signing.
    pair.aliceCp->SignMem(false, Block(kPayload), out, false, nullptr, true);
    FAIL();
  } catch (const EAssertionFailed& failed) {
    EXPECT_STREQ(failed.what(), "Modern software should use PKCS7 format instead of SIMPLE one");
  }
}

TEST(ValidataProvider, EncryptionOnlyTheRecipientOpens) {
  TStandinEnv env;
  TPair pair(env);
  // Bob's certificate is parsed through Alice's provider, since she is the one who encrypts with
  // it.
  TValidataCertificate bobForAlice(pair.aliceCp.get(), Block(pair.bob.CertDer()));
  TOut sealed(*pair.aliceCp);
  pair.aliceCp->EncryptMem(true, Block(kPayload), sealed.block, {&bobForAlice});
  EXPECT_EQ(sealed.Text().find(kPayload), std::string::npos);

  TValidataCertificates receivers;
  // Besides the yes or no, the call can list the receivers without decrypting anything.
  EXPECT_TRUE(pair.bobCp->IsEncryptedMem(sealed.block, &receivers));
  EXPECT_FALSE(pair.bobCp->IsSignedMem(sealed.block));
  ASSERT_EQ(receivers.Count(), 1);
  EXPECT_EQ(receivers[0]->Subject(), "CN=Bob,O=Broker");

  TOut plain(*pair.bobCp);
  std::unique_ptr<TValidataCertificate> sender;
  pair.bobCp->DecryptMem(sealed.block, plain.block, &sender);
  EXPECT_EQ(plain.Text(), kPayload);
  EXPECT_EQ(sender, nullptr) << "plain enveloped data name no sender";

  TOut refused(*pair.aliceCp);
  const EValidataError error =
      Raised([&] { pair.aliceCp->DecryptMem(sealed.block, refused.block); });
  EXPECT_EQ(error.ErrorCode(), 0xE0700050u);
  EXPECT_EQ(error.SourceName(), "VCERT_CmsBlkDecryptMem");

  // Data that are no message at all give false here, whereas VerifyMem raises an error for them.
  EXPECT_FALSE(pair.bobCp->IsEncryptedMem(Block("plain")));
  EXPECT_FALSE(pair.bobCp->IsSignedMem(Block("plain")));
}

TEST(ValidataProvider, ReceiverListChecks) {
  TStandinEnv env;
  TPair pair(env);
  struct Case {
    std::vector<const TValidataCertificate*> receivers;
    const char* text;
    uint32_t code;
  };
  TValidataCertificate* me = pair.aliceCp->SessionCertificate();
  // An empty list, a null entry and one entry more than the limit of 100. The third repeats a
  // single certificate 101 times, so duplicates are counted and not merged.
  const Case cases[] = {{{}, rsNoReceivers, 4},
                        {{me, nullptr}, rsNoReceiver, 4},
                        {std::vector<const TValidataCertificate*>(101, me),
                         "Число криптосерверов не может превышать 100", 5}};
  for (const auto& c : cases) {
    // Needs no release, because the list is checked before the provider allocates anything.
    TMemBlk out{};
    const EValidataError error =
        Raised([&] { pair.aliceCp->EncryptMem(true, Block(kPayload), out, c.receivers); });
    EXPECT_STREQ(error.what(), c.text);
    EXPECT_EQ(error.ErrorCode(), c.code);
    EXPECT_EQ(error.SourceName(), "TValidataCryptoProvider.PrepareEncrypt");
  }
}

TEST(ValidataProvider, SignAndEncryptThenDecryptAndVerify) {
  TStandinEnv env;
  TPair pair(env);
  TValidataCertificate bob(pair.aliceCp.get(), Block(pair.bob.CertDer()));
  TOut sealed(*pair.aliceCp);
  pair.aliceCp->SignAndEncryptMem(true, Block(kPayload), sealed.block, {&bob});
  TOut plain(*pair.bobCp);
  std::unique_ptr<TValidataSignatures> signatures;
  // The sender is not asked for, hence the null. The result tells whether the signatures hold,
  // while the content comes back in the block.
  EXPECT_TRUE(pair.bobCp->DecryptAndVerifyMem(sealed.block, plain.block, nullptr, &signatures));
  EXPECT_EQ(plain.Text(), kPayload);
  ASSERT_EQ(signatures->Count(), 1);
  EXPECT_EQ((*signatures)[0]->Certificate()->Subject(), "INN=7701,CN=Alice,O=Bank");
}

TEST(ValidataProvider, VerifyAndSignAddsOwnSignature) {
  TStandinEnv env;
  TPair pair(env);
  TOut first(*pair.aliceCp);
  pair.aliceCp->SignMem(true, Block(kPayload), first.block, false, nullptr, true);
  TOut second(*pair.bobCp);
  std::unique_ptr<TValidataSignatures> checked;
  // One call checks Alice's signature and produces Bob's. The returned list describes what was
  // checked, not the new signature.
  EXPECT_TRUE(pair.bobCp->VerifyAndSignMem(&checked, true, first.block, second.block, false));
  EXPECT_EQ((*checked)[0]->Certificate()->Subject(), "INN=7701,CN=Alice,O=Bank");
  std::unique_ptr<TValidataSignatures> signatures;
  TOut content(*pair.aliceCp);
  EXPECT_TRUE(pair.aliceCp->VerifyMem(&signatures, second.block, &content.block, false));
  // In the new message the first signature is Bob's, and the content is still the original payload
  // without another layer around it.
  EXPECT_EQ((*signatures)[0]->Certificate()->Subject(), "CN=Bob,O=Broker");
  EXPECT_EQ(content.Text(), kPayload);
}

TEST(ValidataProvider, FileOperations) {
  TStandinEnv env;
  TPair pair(env);
  const std::string dir = env.Home.MakeFolder("files");
  StandinPki::WriteText(dir + "/data.txt", kPayload);
  // The two outputs differ in the fourth argument: true writes a detached signature, false one
  // with the data inside.
  pair.aliceCp->SignFile(true, dir + "/data.txt", dir + "/data.p7s", true, "", true);
  pair.aliceCp->SignFile(true, dir + "/data.txt", dir + "/data.p7m", false, "", true);
  EXPECT_TRUE(pair.bobCp->IsSignedFile(dir + "/data.p7m"));
  // A detached signature needs the data file as the last argument and yields no content, so the
  // output path is empty.
  EXPECT_TRUE(pair.bobCp->VerifyFile(nullptr, dir + "/data.p7s", "", false, dir + "/data.txt"));
  EXPECT_TRUE(pair.bobCp->VerifyFile(nullptr, dir + "/data.p7m", dir + "/out.txt", false));
  EXPECT_EQ(StandinPki::ReadText(dir + "/out.txt"), kPayload);

  TValidataCertificates receivers;
  // The list takes ownership of the new certificate; the braces in the next call only borrow it.
  receivers.Add(new TValidataCertificate(pair.aliceCp.get(), Block(pair.bob.CertDer())));
  pair.aliceCp->SignAndEncryptFile(true, dir + "/data.txt", dir + "/data.enc", {receivers[0]});
  EXPECT_TRUE(pair.bobCp->IsEncryptedFile(dir + "/data.enc"));
  std::unique_ptr<TValidataSignatures> signatures;
  EXPECT_TRUE(pair.bobCp->DecryptAndVerifyFile(dir + "/data.enc", dir + "/plain.txt", nullptr,
                                               &signatures));
  EXPECT_EQ(StandinPki::ReadText(dir + "/plain.txt"), kPayload);
  pair.aliceCp->EncryptFile(true, dir + "/data.txt", dir + "/only.enc", receivers);
  pair.bobCp->DecryptFile(dir + "/only.enc", dir + "/only.txt");
  EXPECT_EQ(StandinPki::ReadText(dir + "/only.txt"), kPayload);

  const EValidataError missing =
      Raised([&] { pair.aliceCp->SignFile(true, dir + "/absent", dir + "/x", false, "", true); });
  EXPECT_EQ(missing.SourceName(), "VCERT_CmsBlkAttSignFile");
  // The stack must name the file, since the error text alone would not say which path was wrong.
  EXPECT_NE(missing.StackTrace().find(dir + "/absent"), std::string::npos);
}

TEST(ValidataProvider, PinOpensTheKeyAndIsNotKept) {
  TStandinEnv env;
  const auto user = env.Issue("CN=Pinned");
  auto provider = env.Open(env.Store("pinned", {user}, "", "1234"));
  TOut out(*provider);
  // A store protected by a PIN opens without it; the PIN is missed only when the private key is
  // used.
  EXPECT_EQ(Raised([&] {
              provider->SignMem(true, Block(kPayload), out.block, false, nullptr, true);
            }).ErrorCode(),
            0xE0700026u);
  const EValidataError wrong = Raised([&] { provider->SetAuthData("4321"); });
  EXPECT_EQ(wrong.SourceName(), "VCERT_SetAuthData");
  // A rejected PIN must show up neither in the message nor in the stack, as both may end up in
  // logs.
  EXPECT_EQ((std::string(wrong.what()) + wrong.StackTrace()).find("4321"), std::string::npos);
  provider->SetAuthData("1234");
  provider->SignMem(true, Block(kPayload), out.block, false, nullptr, true);
  EXPECT_TRUE(provider->VerifyMem(nullptr, out.block, nullptr, false));

  // Unlike the search function, this one is optional: the provider opens without it, and only the
  // call that needs it fails.
  env.UseVariant("noauth");
  auto noAuth = env.Open(env.Store("pinned2", {user}, "", "1234"));
  EXPECT_EQ(Raised([&] { noAuth->SetAuthData("1234"); }).ErrorCode(), VCERT_E_NOT_SUPPORTED);
}

TEST(ValidataProvider, HashRandomAndImport) {
  TStandinEnv env;
  TPair pair(env);
  TOut hash(*pair.aliceCp);
  pair.aliceCp->HashMem(Block(kPayload), hash.block);
  unsigned char expected[SHA256_DIGEST_LENGTH];
  SHA256(reinterpret_cast<const unsigned char*>(kPayload.data()), kPayload.size(), expected);
  // The block holds the raw 32-byte SHA-256 digest, not hexadecimal text, and must equal what
  // OpenSSL computes.
  EXPECT_EQ(hash.Text(), std::string(reinterpret_cast<char*>(expected), sizeof(expected)));
  TOut random(*pair.aliceCp);
  pair.aliceCp->GenRandom(16, random.block);
  EXPECT_EQ(random.block.len, 16u);
  pair.aliceCp->UpdateCRLs();

  auto carol = env.Issue("CN=Carol");
  std::unique_ptr<TValidataCertificates> found;
  // Issued but not stored yet, so the search finds nothing. After AddCertificate the same search
  // returns one.
  EXPECT_EQ(pair.aliceCp->FindAllCertificates(found, "CN=Carol", true, "", false, false, false), 0);
  pair.aliceCp->AddCertificate(Block(carol.CertDer()));
  EXPECT_EQ(pair.aliceCp->FindAllCertificates(found, "CN=Carol", true, "", false, false, false), 1);
  EXPECT_EQ((*found)[0]->Subject(), "CN=Carol");
}

TEST(ValidataProvider, FindAllCertificates) {
  TStandinEnv env;
  StandinPki::TIssueOptions tls;
  tls.Subject = "CN=Server,O=Exchange";
  tls.NotBefore = 1590969600; // June 2020: usages count
  tls.ExtKeyUsages = {"1.3.6.1.5.5.7.3.1"};
  StandinPki::TIssueOptions expired;
  expired.Subject = "CN=Expired";
  expired.NotBefore = 1500000000;
  expired.NotAfter = 1510000000;
  const std::string others = env.Ca.Issue(tls).CertPem() + env.Ca.Issue(expired).CertPem() +
                             env.Issue("CN=Bob,O=Broker").CertPem();
  auto provider = env.Open(env.Store("me", {env.Issue("CN=Me")}, others));
  std::unique_ptr<TValidataCertificates> found;
  // The list is cut at semicolons and commas, giving four searches. Each of the two certificates
  // is hit twice, by CN and by O, and still counted once.
  EXPECT_EQ(provider->FindAllCertificates(found, "CN=Server,O=Exchange;CN=Bob,O=Broker", true, "",
                                          false, true, false),
            2);
  EXPECT_EQ(found->Count(), 2);
  std::unique_ptr<TValidataCertificates> servers;
  EXPECT_EQ(provider->FindAllCertificates(servers, "CN=Server,O=Exchange", true,
                                          "1.3.6.1.5.5.7.3.1", false, true, false),
            1);
  std::unique_ptr<TValidataCertificates> none;
  // The certificate is found, but its usage ends in 1 and not 2, so it is filtered out.
  EXPECT_EQ(provider->FindAllCertificates(none, "CN=Server,O=Exchange", true, "1.3.6.1.5.5.7.3.2",
                                          false, true, false),
            0);
  EXPECT_EQ(provider->FindAllCertificates(none, "CN=Expired", true, "", false, true, false), 0)
      << "expired certificates are left out";
  // The sixth argument decides what an empty search does: false returns 0, true raises the
  // provider's error. Certificates that were found and then filtered out, by usage or expiry, give
  // 0 even with true.
  EXPECT_EQ(provider->FindAllCertificates(none, "CN=Nobody", true, "", false, false, false), 0);
  const EValidataError error = Raised(
      [&] { provider->FindAllCertificates(none, "CN=Nobody", true, "", false, true, false); });
  EXPECT_EQ(error.ErrorCode(), VCERT_E_NOT_FOUND);
  EXPECT_EQ(error.SourceName(), "VCERT_FindCert");
  // rfind with position 0 tests the beginning of the text, so the file name must open the stack.
  EXPECT_EQ(error.StackTrace().rfind("Standin.cpp(", 0), 0u) << error.StackTrace();
  EXPECT_NE(error.StackTrace().find("): Certificate is not found CN=Nobody"), std::string::npos);
  std::unique_ptr<TValidataCertificates> byField;
  // The other overload takes a list of fields and a list of values for them.
  EXPECT_EQ(provider->FindAllCertificates(byField, {FIELD_SUBJECT}, {"CN=Bob,O=Broker"}, false,
                                          true, false),
            1);
  // The subject list is split at commas too: each item is searched on its own.
  std::unique_ptr<TValidataCertificates> anyOrg;
  EXPECT_EQ(
      provider->FindAllCertificates(anyOrg, "O=Broker,O=Exchange", true, "", false, true, false),
      2);
}

TEST(ValidataProvider, DuplicateAndPrivateKeyExpiry) {
  TStandinEnv env;
  StandinPki::TIssueOptions options;
  options.Subject = "CN=Soon";
  options.PrivateNotBefore = std::time(nullptr) - 86400;
  // The extra hour keeps the remaining time above ten full days while the test runs, so the count
  // is 10 and does not slip to 9.
  options.PrivateNotAfter = std::time(nullptr) + 10 * 86400 + 3600;
  auto provider = env.Open(env.Store("soon", {env.Ca.Issue(options)}));
  // Warns from 14 days on. Ten days remain, so the answer is yes.
  env.Home.WriteZpkiIni("[Expirations]\nMyExpirationInDays=14\n");
  int days = -1;
  EXPECT_TRUE(provider->PrivateKeyExpires(&days));
  EXPECT_EQ(days, 10);
  // The same provider gives a new answer after the file is rewritten, so the threshold is not
  // fixed when the provider is opened. With 5 days, ten remaining are enough.
  env.Home.WriteZpkiIni("[Expirations]\nMyExpirationInDays=5\n");
  EXPECT_FALSE(provider->PrivateKeyExpires());

  auto copy = provider->Duplicate();
  // The copy must not lean on the original, which is gone before the copy signs.
  provider.reset();
  TOut out(*copy);
  copy->SignMem(true, Block(kPayload), out.block, false, nullptr, true);
  EXPECT_EQ(copy->SessionCertificate()->Subject(), "CN=Soon");
  EXPECT_EQ(copy->PSEPath().rfind("pse://signed/", 0), 0u);
}

TEST(ValidataProvider, CryptoServerMode) {
  TStandinEnv env("crsrv");
  const std::string server = env.Store("server", {env.Issue("CN=Alias One")});
  // One server more than the limit of 100; the count is checked before anything is opened, so the
  // source is CreateRemote.
  const EValidataError tooMany = Raised([&] {
    TValidataCryptoProvider::CreateRemote(pkiValidata, std::vector<std::string>(101, server), "",
                                          1000);
  });
  EXPECT_EQ(tooMany.ErrorCode(), 5u);
  EXPECT_EQ(tooMany.SourceName(), "TValidataCryptoProvider.CreateRemote");

  std::string loaded;
  // The servers come as a comma-separated list, and the callback receives the first of them.
  // Naming the same server twice counts as two.
  auto remote = TValidataCryptoProvider::CreateRemote(
      pkiValidata, server + "," + server, "Alias One", 1000, {},
      [&](TValidataCryptoProvider*, const std::string& first) { loaded = first; });
  EXPECT_EQ(loaded, server);
  EXPECT_TRUE(remote->CryptoServerMode());
  EXPECT_EQ(remote->CryptoServers().size(), 2u);
  EXPECT_EQ(remote->SessionCertificate()->Subject(), "CN=Alias One");
  // A remote session is named by its certificate, whereas the local provider returned null for the
  // same call.
  EXPECT_NE(remote->GetSessionCertId("x"), nullptr);
  TOut out(*remote);
  remote->SignMem(true, Block(kPayload), out.block, false, nullptr, true);
  remote->Authorize("secret");
  // No error stack in this library build.
  EXPECT_EQ(Raised([&] { remote->VerifyMem(nullptr, Block("x"), nullptr, false); }).StackTrace(),
            "");

  // The address belongs to no certificate of this provider, so it has to be compared with the
  // known ones before anything is read through it.
  EXPECT_EQ(Raised([&] {
              remote->SetSessionCertificate(reinterpret_cast<TValidataCertificate*>(&out));
            }).ErrorCode(),
            6u);
  // Null is accepted and clears the choice. GetSessionCertId then raises an error at the end of
  // this test, using its argument as the source.
  remote->SetSessionCertificate(nullptr);
  // An alias that names more than one certificate of the server.
  const std::string twice =
      env.Store("twice", {env.Issue("CN=Shared Alias"), env.Issue("CN=Shared Alias")});
  // Two certificates share the alias, and the provider refuses to pick one of them.
  const EValidataError ambiguous = Raised(
      [&] { TValidataCryptoProvider::CreateRemote(pkiValidata, twice, "Shared Alias", 1000); });
  EXPECT_EQ(ambiguous.ErrorCode(), 2u);
  EXPECT_EQ(ambiguous.SourceName(), "VCERT_FindCert(FLAG_FIND_MY)");
  EXPECT_STREQ(ambiguous.what(), "Указан недопустимый алиас 'Shared Alias' сессии криптосервера");
  EXPECT_EQ(
      Raised([&] { remote->GetSessionCertId("TValidataCryptoProvider.SignMem"); }).SourceName(),
      "TValidataCryptoProvider.SignMem");
}

// ---- the version-5 provider

TEST(ValidataProviderV5, SameOperationsThroughTheVersion5Functions) {
  TStandinEnv env;
  TPair pair(env, vpcVersion5);
  // Guards the whole test: on the version 6 class the checks below would pass without touching the
  // version 5 functions.
  ASSERT_NE(dynamic_cast<TValidataCryptoProviderV5*>(pair.aliceCp.get()), nullptr);
  TOut signedData(*pair.aliceCp);
  pair.aliceCp->SignMem(true, Block(kPayload), signedData.block, false, nullptr, true);
  EXPECT_TRUE(pair.bobCp->IsSignedMem(signedData.block));
  EXPECT_FALSE(pair.bobCp->IsSignedMem(Block("plain"))) << "0xE070001A is an answer";
  EXPECT_FALSE(pair.bobCp->IsEncryptedMem(Block("plain"))) << "0xE0700022 is an answer";
  EXPECT_FALSE(pair.bobCp->IsEncryptedMem(signedData.block)) << "0xE0700083 is an answer";
  std::unique_ptr<TValidataSignatures> signatures;
  EXPECT_TRUE(pair.bobCp->VerifyMem(&signatures, signedData.block, nullptr, false));
  const std::string tampered = Flip(signedData.Text(), "USD/RUB");
  EXPECT_FALSE(pair.bobCp->VerifyMem(&signatures, Block(tampered), nullptr, false));
  EXPECT_EQ((*signatures)[0]->Status(), VCERT_E_BAD_SIGNATURE);

  TValidataCertificate bob(pair.aliceCp.get(), Block(pair.bob.CertDer()));
  TOut sealed(*pair.aliceCp);
  pair.aliceCp->SignAndEncryptMem(true, Block(kPayload), sealed.block, {&bob});
  TValidataCertificates receivers;
  EXPECT_TRUE(pair.bobCp->IsEncryptedMem(sealed.block, &receivers));
  ASSERT_EQ(receivers.Count(), 1);
  EXPECT_EQ(receivers[0]->Subject(), "CN=Bob,O=Broker");
  TOut plain(*pair.bobCp);
  std::unique_ptr<TValidataCertificate> sender;
  // The sender is filled in here, unlike for plain enveloped data, because the message was also
  // signed.
  EXPECT_TRUE(pair.bobCp->DecryptAndVerifyMem(sealed.block, plain.block, &sender, &signatures));
  EXPECT_EQ(plain.Text(), kPayload);
  ASSERT_NE(sender, nullptr);
  EXPECT_EQ(sender->Subject(), "INN=7701,CN=Alice,O=Bank");

  const std::string dir = env.Home.MakeFolder("v5files");
  StandinPki::WriteText(dir + "/plain.txt", kPayload);
  EXPECT_FALSE(pair.bobCp->IsEncryptedFile(dir + "/plain.txt"));
  EXPECT_FALSE(pair.bobCp->IsSignedFile(dir + "/plain.txt"));
  pair.aliceCp->SignFile(true, dir + "/plain.txt", dir + "/plain.p7s", true, "", true);
  EXPECT_TRUE(pair.bobCp->VerifyFile(nullptr, dir + "/plain.p7s", "", false, dir + "/plain.txt"));
  // One more character than the signed file, so the detached signature must fail with a status and
  // not an exception.
  StandinPki::WriteText(dir + "/other.txt", kPayload + "!");
  EXPECT_FALSE(
      pair.bobCp->VerifyFile(&signatures, dir + "/plain.p7s", "", false, dir + "/other.txt"));
  EXPECT_EQ((*signatures)[0]->Status(), VCERT_E_BAD_SIGNATURE);

  TOut hash(*pair.bobCp);
  pair.bobCp->HashMem(Block(kPayload), hash.block);
  EXPECT_EQ(hash.block.len, 32u);
  // Passes by not throwing.
  pair.bobCp->AddCertificate(Block(env.Issue("CN=Dave").CertDer()));
}
