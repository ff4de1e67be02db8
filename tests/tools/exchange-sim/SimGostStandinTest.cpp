// The GOST channel of the local exchange against the stand-in provider library that the
// client library's tests load: the client's signatures, encryption and decryption and the
// checks of the server's signatures are the stand-in's, so the two sides are seen to agree
// on the certificate, signature and encryption formats.

#include "libraries/Validata/Source/vcert1.h"
#include "tests/support/ExchangeSim.h"
#include "tests/support/TempFolder.h"
#include "tests/support/validata-standin/StandinPki.h"
#include "tests/tools/exchange-sim/SimTestClient.h"

#include <gtest/gtest.h>

#include <openssl/pem.h>
#include <openssl/x509.h>

#include <dlfcn.h>

#include <cstdio>
#include <ctime>

using namespace simtest;
using tt_test::ExchangeSim;
using tt_test::ExchangeSimOptions;

namespace {

// The stand-in loaded at run time, with a context on the client's key store.
class StandinClient {
 public:
  // Each failed step throws, so a constructed object has its library loaded, every entry point
  // bound and a context open.
  explicit StandinClient(const std::string& store) {
    const std::string path = std::string(VALIDATA_STANDIN_DIR) + "/full/lib/amd64/libzpki1.so";
    // RTLD_NOW resolves the library's symbols here, so an unresolved one fails the load and not a
    // later call; RTLD_LOCAL keeps its symbols out of the lookup for libraries loaded afterwards.
    fLib = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!fLib)
      throw std::runtime_error("cannot load " + path);
    Bind(fInit, "VCERT_InitializeEx");
    Bind(fUninit, "VCERT_Uninitialize");
    Bind(fFreeMem, "VCERT_FreeMem");
    Bind(fSign, "VCERT_CmsBlkAttSignMem");
    Bind(fVerify, "VCERT_CmsBlkAttVerifyMem");
    Bind(fFreeVerify, "VCERT_FreeVerifyResult");
    Bind(fEncrypt, "VCERT_CmsBlkEncryptMem");
    Bind(fDecrypt, "VCERT_CmsBlkDecryptMem");
    Bind(fFreeDecrypt, "VCERT_FreeDecryptResult");
    // Named strings, because the parameters below hold only their c_str() pointers, which must
    // stay valid through the call.
    const std::string pse = "pse://signed/" + store + "/local.pse";
    const std::string local = "file://" + store + "/local.gdbm";
    TInitLocalParams params{
        sizeof(TInitLocalParams), 0x860, pse.c_str(), local.c_str(), nullptr, nullptr};
    if (fInit(CRYPT_LOCAL, &params, &fCtx) != 0)
      throw std::runtime_error("the stand-in does not open " + store);
  }
  ~StandinClient() {
    // The context goes first: fUninit points into the library, so it cannot be called once dlclose
    // has unloaded it.
    if (fCtx)
      fUninit(fCtx);
    dlclose(fLib);
  }
  // A copy would release the same context and library handle a second time.
  StandinClient(const StandinClient&) = delete;
  StandinClient& operator=(const StandinClient&) = delete;

  // Attached; the first signature carries the certificate, as the client's provider does.
  std::string Sign(const std::string& body) {
    // The count runs over the object's whole life, so one object serves one connection: the first
    // call passes 8, the second and later ones 0.
    TSignParams params{fSignatures++ == 0 ? 8u : 0u, nullptr};
    TMemBlk in = Block(body), out{0, nullptr};
    return Take(fSign(fCtx, &params, &in, &out), out, "sign");
  }
  // A bad signature is a result here, not an exception: the status becomes the return value.
  // `content` is overwritten either way, with whatever the library put out, or empty when it gave
  // no buffer.
  bool Verify(const std::string& message, std::string& content) {
    TVerifyParams params{};
    TVerifyResult result{};
    TMemBlk in = Block(message), out{0, nullptr};
    const uint32_t status = fVerify(fCtx, &params, &in, &out, &result);
    fFreeVerify(fCtx, &result);
    // Copied by length, so zero bytes inside the content survive.
    content = out.buf ? std::string(reinterpret_cast<char*>(out.buf), out.len) : std::string();
    if (out.buf)
      fFreeMem(out.buf);
    return status == 0;
  }
  // Takes the DER certificate from the exchange; needed before the first Encrypt, which names it
  // as the only receiver.
  void SetServer(const std::string& der) { fServer = der; }
  std::string Encrypt(const std::string& plain) {
    TCertificate receiver{};
    // A bit mask of the filled members: only the encoded certificate is given, the rest stays
    // zero.
    receiver.Fields = 1u << FIELD_CERTENCODED;
    receiver.CertEncoded = Block(fServer);
    TEncryptParams params{0, nullptr, 1, &receiver};
    TMemBlk in = Block(plain), out{0, nullptr};
    return Take(fEncrypt(fCtx, &params, &in, &out), out, "encrypt");
  }
  std::string Decrypt(const std::string& message) {
    TDecryptParams params{0, nullptr, 0};
    TDecryptResult result{};
    TMemBlk in = Block(message), out{0, nullptr};
    const uint32_t status = fDecrypt(fCtx, &params, &in, &out, &result);
    // Freed before the status is looked at, since Take throws on a failure.
    fFreeDecrypt(fCtx, &result);
    return Take(status, out, "decrypt");
  }

 private:
  // The pointer type comes from the target field, so one template binds all the functions; a
  // missing symbol throws, and no null pointer is left to be called.
  template <class F> void Bind(F& target, const char* name) {
    target = reinterpret_cast<F>(dlsym(fLib, name));
    if (!target)
      throw std::runtime_error(std::string("the stand-in lacks ") + name);
  }
  // A view, not a copy: the string must outlive the library call. The const_cast is there only
  // because TMemBlk holds a non-const pointer.
  static TMemBlk Block(const std::string& bytes) {
    return TMemBlk{static_cast<uint32_t>(bytes.size()),
                   reinterpret_cast<unsigned char*>(const_cast<char*>(bytes.data()))};
  }
  // Copies the output and hands the buffer back to the library before it may throw, so a failed
  // call leaks nothing. `out` is a reference, so callers can fill it in the same expression that
  // computes `status`.
  std::string Take(uint32_t status, TMemBlk& out, const char* what) {
    std::string bytes = out.buf ? std::string(reinterpret_cast<char*>(out.buf), out.len) : "";
    if (out.buf)
      fFreeMem(out.buf);
    if (status != 0)
      throw std::runtime_error(std::string("the stand-in cannot ") + what);
    return bytes;
  }

  void* fLib = nullptr;
  void* fCtx = nullptr;
  int fSignatures = 0;
  std::string fServer;
  // decltype reads each signature from the header without needing the function at link time, so
  // the calls are still type-checked.
  decltype(&VCERT_InitializeEx) fInit = nullptr;
  decltype(&VCERT_Uninitialize) fUninit = nullptr;
  decltype(&VCERT_FreeMem) fFreeMem = nullptr;
  decltype(&VCERT_CmsBlkAttSignMem) fSign = nullptr;
  decltype(&VCERT_CmsBlkAttVerifyMem) fVerify = nullptr;
  decltype(&VCERT_FreeVerifyResult) fFreeVerify = nullptr;
  decltype(&VCERT_CmsBlkEncryptMem) fEncrypt = nullptr;
  decltype(&VCERT_CmsBlkDecryptMem) fDecrypt = nullptr;
  decltype(&VCERT_FreeDecryptResult) fFreeDecrypt = nullptr;
};

// Turns a PEM file into the DER bytes that the exchange carries; a file that cannot be opened or
// parsed gives an empty string.
std::string CertDer(const std::string& pemFile) {
  FILE* file = std::fopen(pemFile.c_str(), "r");
  X509* cert = file ? PEM_read_X509(file, nullptr, nullptr, nullptr) : nullptr;
  if (file)
    std::fclose(file);
  unsigned char* der = nullptr;
  const int length = cert ? i2d_X509(cert, &der) : 0;
  std::string bytes(reinterpret_cast<const char*>(der), length > 0 ? size_t(length) : 0);
  OPENSSL_free(der);
  X509_free(cert);
  return bytes;
}

// Names both a signing and an encryption provider; the caller appends the client's DER certificate
// straight after the block.
std::string SetupBlock() {
  exsim::InitBlock b;
  b.serverId = "EXSIM";
  b.userId = "MU0001";
  b.protoVer = 0x60054;
  b.language = "English";
  b.signingProvider = "Validata.Signing";
  b.signingAlgorithm = "GOST R 34.10-2012 (256 bit)";
  b.encryptProvider = "Validata.FrameEncrypt";
  b.encryptAlgorithm = "GOST R 34.10-2012 (256 bit)";
  return exsim::BuildInitBlock(352, b);
}

} // namespace

TEST(SimGostStandin, SessionWithTheStandinAsTheClientsProvider) {
  ExchangeSimOptions options;
  options.gost = true;
  ExchangeSim sim(options);
  StandinClient standin(sim.GostClientStore());
  // Declared after `standin`, so destroyed before it: the hooks set below hold a reference to that
  // object.
  RawClient c(sim.Port(), Mode::New, true);

  // Sent before any cipher is set, as the certificate to encrypt for arrives only in this reply.
  Packet p = c.Call(25, SetupBlock() + CertDer(sim.GostClientCertPath()));
  ASSERT_EQ(p.header.type, 254u) << p.body;
  // The certificate is everything but the last 16 bytes: a body of 516 would hold one of 500.
  const std::string serverCert = p.body.substr(0, p.body.size() - 16);
  EXPECT_EQ(serverCert, CertDer(sim.GostServerCertPath()));
  standin.SetServer(serverCert);
  c.SetCipher([&standin](const std::string& s) { return standin.Encrypt(s); },
              [&standin](const std::string& s) { return standin.Decrypt(s); });
  c.SetSigner([&standin](const std::string& s) { return standin.Sign(s); },
              [&standin](const std::string& m, std::string& content) {
                return standin.Verify(m, content);
              });

  p = c.Call(1, NewLogon("MU0001", "demo1", true));
  ASSERT_EQ(p.header.type, 0u) << p.body;
  EXPECT_TRUE(p.signatureOk);
  EXPECT_EQ(ParseLogon(p.body).sessionId, 20261231);
  // Later signatures carry no certificate: the server knows it from the exchange.
  exsim::Writer structure;
  // A request with a body, since an empty one goes unsigned.
  structure.U32(2);
  p = c.Call(23, structure.Data());
  EXPECT_EQ(p.header.type, 254u);
  EXPECT_TRUE(p.signatureOk);

  // The stand-in refuses a reply whose signed content was changed on the way.
  sim.Fault("23 1 tamper-signed");
  p = c.Call(23, structure.Data());
  // The reply still claims to be signed, so the false result below comes from the check and not
  // from a missing signature.
  EXPECT_EQ(p.header.flags & exsim::kFlagSigned, exsim::kFlagSigned);
  EXPECT_FALSE(p.signatureOk);
  // The fault was for one reply; the next one verifies again.
  p = c.Call(23, structure.Data());
  EXPECT_TRUE(p.signatureOk);
  EXPECT_EQ(c.Call(10, "").header.type, 0u);
}

// A test's own CA made with the stand-in's fixtures: the server serves with a certificate
// it issued and checks client certificates against it, dates included.
TEST(SimGostStandin, CertificatesOfTheTestsOwnCa) {
  const StandinPki::TTestCa ca("CN=Broker test CA,O=TEST Broker");
  StandinPki::TIssueOptions serverOptions;
  serverOptions.Subject = "CN=EXSIM,O=TEST Local exchange";
  const StandinPki::TTestCert server = ca.Issue(serverOptions);
  StandinPki::TIssueOptions clientOptions;
  clientOptions.Subject = "CN=MU0001,O=TEST Broker";
  const StandinPki::TTestCert client = ca.Issue(clientOptions);
  const int64_t now = std::time(nullptr);
  // Valid from 40 days ago until yesterday. The subject and issuer stay those of the good
  // certificate, so the dates alone set the two apart.
  clientOptions.NotBefore = now - 40 * 86400;
  clientOptions.NotAfter = now - 86400;
  const StandinPki::TTestCert expired = ca.Issue(clientOptions);

  // Declared before the server, so the folder outlives the process that is given its files.
  const tt_test::TempFolder dir("sim-gost-ca");
  StandinPki::WriteText(dir.File("server.pem"), server.CertPem());
  StandinPki::WriteText(dir.File("server.key"), server.KeyPem());
  StandinPki::WriteText(dir.File("ca.pem"), ca.CertPem());
  ExchangeSimOptions options;
  // The three settings turn the channel on by themselves; options.gost stays unset.
  options.extraConfig = {"gost-cert " + dir.File("server.pem"),
                         "gost-key " + dir.File("server.key"), "gost-ca " + dir.File("ca.pem")};
  ExchangeSim sim(options);
  // A new connection for each certificate, so the second answer does not depend on the first.
  const auto exchange = [&sim](const std::string& der) {
    RawClient c(sim.Port(), Mode::New, true);
    return c.Call(25, SetupBlock() + der);
  };
  const Packet accepted = exchange(client.CertDer());
  ASSERT_EQ(accepted.header.type, 254u) << accepted.body;
  EXPECT_EQ(accepted.body.substr(0, accepted.body.size() - 16), server.CertDer());
  // The accepted certificate above came from the same CA, which leaves the end date as the reason
  // for this refusal.
  const Packet refused = exchange(expired.CertDer());
  EXPECT_EQ(refused.header.type, 253u);
  EXPECT_EQ(refused.body, "ERROR: The secure channel cannot be established (903)");
}
