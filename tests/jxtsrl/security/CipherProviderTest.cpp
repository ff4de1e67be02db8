/*
 * Checks the parts around the ciphers without doing any cryptography: the buffer that carries
 * bytes, the certificate record, and the manager that asks registered factories for providers. The
 * manager tests register fake factories that write their names to a list owned by the test, so the
 * order of calls can be read back afterwards. The manager is used through static calls and keeps
 * its factories between them, so a guard object clears it at both ends of a manager test.
 */
#include "jxtsrl/Cipher.ClientFactory.h"
#include "jxtsrl/Cipher.Provider.h"

#include "jxtsrl/jxtLibUtils.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace jxtsrl;

TEST(JxtBuffer, AllocCopyGrowAndFree) {
  TJxtBuffer buffer;
  EXPECT_TRUE(buffer.IsEmpty());
  buffer.AllocFrom(std::string_view("ABCDEFGH"));
  EXPECT_EQ(buffer.View(), "ABCDEFGH");
  // The expected number is read from the same four bytes with memcpy, so the check holds in either
  // byte order: 0x44434241 on a little-endian machine, 0x41424344 on a big-endian one.
  const uint32_t expected = [] {
    uint32_t v;
    std::memcpy(&v, "ABCD", 4);
    return v;
  }();
  EXPECT_EQ(buffer.AsInteger(), expected);

  // A smaller size keeps the memory and lowers len; a larger one keeps the bytes.
  char* const memory = buffer.buf;
  buffer.Grow(3);
  EXPECT_EQ(buffer.buf, memory);
  EXPECT_EQ(buffer.View(), "ABC");
  buffer.Grow(4096);
  EXPECT_EQ(buffer.len, 4096u);
  // Just three bytes are compared, because the length was 3 when the buffer grew to 4096.
  EXPECT_EQ(std::string_view(buffer.buf, 3), "ABC");

  // Equals compares the memory a buffer refers to, not its contents: alias points at the same
  // address and matches, while copy holds the same 4096 bytes elsewhere and does not. The alias
  // borrows the memory, so it is not freed.
  TJxtBuffer alias = TJxtBuffer::CreateFrom(buffer.buf, buffer.len);
  EXPECT_TRUE(alias.Equals(buffer));
  TJxtBuffer copy;
  copy.AllocFrom(buffer);
  EXPECT_FALSE(copy.Equals(buffer));
  copy.Free();
  EXPECT_TRUE(copy.IsEmpty());
  buffer.Free();
  EXPECT_EQ(buffer.buf, nullptr);
  EXPECT_EQ(buffer.len, 0u);
}

TEST(JxtBuffer, AsIntegerRefusesShortBuffers) {
  TJxtBuffer empty;
  EXPECT_THROW(empty.AsInteger(), Exception);
  TJxtBuffer three = TJxtBuffer::CreateFrom("abc", 3);
  EXPECT_THROW(three.AsInteger(), Exception);
}

TEST(ConnCertInfo, CertTypeNamesAndFree) {
  const char* const names[] = {"Unknown", "Validata", "OpenSSL", "PFTS", "RSA", "TUMAR"};
  for (int32_t type = 0; type <= 5; ++type)
    EXPECT_EQ(TConnCertInfo::CertTypeAsString(type), names[type]);
  // Codes on either side of the table fall back to the name of code 0 instead of reading past it.
  EXPECT_EQ(TConnCertInfo::CertTypeAsString(7), "Unknown");
  EXPECT_EQ(TConnCertInfo::CertTypeAsString(-1), "Unknown");

  // Fields of different kinds are set, a flag, a nested string, an enum, a date and a buffer, so
  // Free has to reset the whole record and not just release the encoded certificate.
  TConnCertInfo info;
  info.Initialized = true;
  info.Owner.SurName = "x";
  info.CertType = cctRSA;
  info.ValidTo = 45000;
  info.CertEncoded.AllocFrom(std::string_view("DER"));
  info.Free();
  EXPECT_FALSE(info.Initialized);
  EXPECT_TRUE(info.Owner.SurName.empty());
  EXPECT_EQ(info.CertType, cctUnknown);
  EXPECT_EQ(info.ValidTo, 0);
  EXPECT_TRUE(info.CertEncoded.IsEmpty());
}

namespace {

struct TFakeSigning : ISigningProvider {
  explicit TFakeSigning(std::string name) : fName(std::move(name)) {}
  std::string Name() override { return fName; }
  std::string Algorithm() override { return {}; }
  bool IsDefault() override { return false; }
  int32_t Revision() override { return 0; }
  std::string Subject() override { return {}; }
  void FreeBuffer(TJxtBuffer& target) override { target.Free(); }
  // The target gets the buffer before the source is cleared; in the other order it would receive
  // an empty one.
  void TakeBuffer(TJxtBuffer& p, TJxtBuffer& a) override { a = p, p.Clear(); }
  void GetSelfCert(TConnCertInfo&) override {}
  void DropConnection() override {}
  void Logon(const std::string&, const std::string&, const std::string&) override {}
  void Sign(const TJxtBuffer&, TJxtBuffer&, bool&) override {}
  void Verify(TCipherSignatures&, const TJxtBuffer&, TJxtBuffer&) override {}
  std::string fName;
};

struct TFakeError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Records its calls; makes a signing provider when `makes` is set.
struct TFakeFactory : TCipherFactory {
  // The list is held by reference, so it must be alive whenever the manager calls Initiate.
  TFakeFactory(std::string name, bool makes, std::vector<std::string>& calls)
      : fName(std::move(name)), fMakes(makes), fCalls(calls) {}
  void Initiate(TParamList& params, const std::vector<std::string>&, const TCipherLogger&, int32_t,
                std::shared_ptr<ISigningProvider>& signingProvider,
                std::shared_ptr<IEncryptProvider>&) override {
    fCalls.push_back(fName);
    params.AddParam("Seen", fName);
    // Leaving a provider that is already set is the factory's own duty: "third" could make one
    // too, but finds the one from "second" and keeps it.
    if (fMakes && !signingProvider)
      signingProvider = std::make_shared<TFakeSigning>(fName);
  }
  bool HandleError(const std::exception& reason, std::string& errorMsg,
                   std::string& details) override {
    // The cast gives null for a foreign exception, and returning false lets the manager try the
    // next factory.
    if (!dynamic_cast<const TFakeError*>(&reason))
      return false;
    errorMsg = fName + ": " + reason.what();
    details = "details";
    return true;
  }
  std::string fName;
  bool fMakes;
  std::vector<std::string>& fCalls;
};

// Clearing in the destructor also covers a test that a failed ASSERT leaves early.
struct TManagerReset {
  TManagerReset() { TCipherManager::Clear(); }
  ~TManagerReset() { TCipherManager::Clear(); }
};

} // namespace

TEST(CipherManager, WithoutFactoriesBothProvidersStayEmpty) {
  TManagerReset reset;
  TParamList params("Encrypt=OpenSSL");
  // Starts with a provider already set, to show that the manager empties both results even when no
  // factory is there to do it.
  std::shared_ptr<ISigningProvider> signing = std::make_shared<TFakeSigning>("stale");
  std::shared_ptr<IEncryptProvider> encrypt;
  TCipherManager::InitiateCipherProviders(params, {"OpenSSL"}, {}, 0, signing, encrypt);
  EXPECT_FALSE(signing);
  EXPECT_FALSE(encrypt);
  std::string msg, details;
  EXPECT_FALSE(TCipherManager::HandleCipherError(TFakeError("x"), msg, details));
}

TEST(CipherManager, AsksFactoriesInOrderAndTheFirstHandlerWins) {
  TManagerReset reset;
  std::vector<std::string> calls;
  TCipherManager::RegisterCipherFactory(nullptr);
  TCipherManager::RegisterCipherFactory(std::make_unique<TFakeFactory>("first", false, calls));
  TCipherManager::RegisterCipherFactory(std::make_unique<TFakeFactory>("second", true, calls));
  TCipherManager::RegisterCipherFactory(std::make_unique<TFakeFactory>("third", true, calls));
  EXPECT_EQ(TCipherManager::Count(), 3u);

  TParamList params;
  std::shared_ptr<ISigningProvider> signing;
  std::shared_ptr<IEncryptProvider> encrypt;
  TCipherManager::InitiateCipherProviders(params, {}, {}, 0, signing, encrypt);
  ASSERT_TRUE(signing);
  EXPECT_EQ(signing->Name(), "second"); // a later factory never replaces a set provider
  EXPECT_EQ(calls, (std::vector<std::string>{"first", "second", "third"}));
  // A factory sees what the earlier ones added to the parameters.
  EXPECT_EQ(params.Text(), TParamList("Seen=first\nSeen=second\nSeen=third").Text());

  std::string msg, details;
  EXPECT_TRUE(TCipherManager::HandleCipherError(TFakeError("boom"), msg, details));
  // All three fakes would accept this error, so the prefix shows that the manager stopped at the
  // first.
  EXPECT_EQ(msg, "first: boom");
  // A plain runtime_error is the base of TFakeError, not the type itself, so all three fakes turn
  // it down.
  EXPECT_FALSE(TCipherManager::HandleCipherError(std::runtime_error("other"), msg, details));
}
