// The GOST channel of the local exchange: a client of its own (OpenSSL CMS with the client
// certificate generated for the run) exchanges certificates in the set-up step, then runs
// signed and encrypted sessions; signatures and certificates the server must not accept,
// and the fault that tampers with a signed reply.

#include "tools/exchange-sim/SimGost.h"
#include "tests/support/ExchangeSim.h"
#include "tests/support/TempFolder.h"
#include "tests/tools/exchange-sim/SimTestClient.h"
#include "tests/tools/exchange-sim/SimTlsClient.h"
#include "tools/exchange-sim/SimMarket.h"

#include <gtest/gtest.h>

#include <openssl/cms.h>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

#include <cstdio>
#include <map>
#include <memory>

using namespace simtest;
using tt_test::ExchangeSim;
using tt_test::ExchangeSimOptions;

namespace {

std::string BioBytes(BIO* bio) {
  char* data = nullptr;
  const long length = BIO_get_mem_data(bio, &data);
  return std::string(data, length > 0 ? static_cast<size_t>(length) : 0);
}

// The client's side of the channel, written here with OpenSSL: its certificate and key,
// the CA it trusts for the server, and the server's certificate once exchanged.
class GostClient {
 public:
  GostClient(const std::string& certFile, const std::string& keyFile, const std::string& caFile) {
    fCert = ReadCert(certFile);
    FILE* file = std::fopen(keyFile.c_str(), "r");
    if (!file)
      throw std::runtime_error("cannot read " + keyFile);
    fKey = PEM_read_PrivateKey(file, nullptr, nullptr, nullptr);
    std::fclose(file);
    fStore = X509_STORE_new();
    X509* ca = ReadCert(caFile);
    X509_STORE_add_cert(fStore, ca);
    X509_free(ca);
    X509_STORE_set_purpose(fStore, X509_PURPOSE_ANY);
    if (!fCert || !fKey)
      throw std::runtime_error("client credentials");
  }
  ~GostClient() {
    X509_free(fCert);
    X509_free(fServer);
    EVP_PKEY_free(fKey);
    X509_STORE_free(fStore);
  }
  GostClient(const GostClient&) = delete;
  GostClient& operator=(const GostClient&) = delete;

  std::string CertDer() const { return Der(fCert); }

  // Takes the server's certificate of the exchange when it chains to the trusted CA.
  bool AcceptServer(const std::string& der) {
    const unsigned char* p = reinterpret_cast<const unsigned char*>(der.data());
    X509* cert = d2i_X509(nullptr, &p, static_cast<long>(der.size()));
    if (!cert)
      return false;
    X509_STORE_CTX* ctx = X509_STORE_CTX_new();
    X509_STORE_CTX_init(ctx, fStore, cert, nullptr);
    const bool ok = X509_verify_cert(ctx) == 1;
    X509_STORE_CTX_free(ctx);
    if (!ok) {
      X509_free(cert);
      return false;
    }
    X509_free(fServer);
    fServer = cert;
    return true;
  }
  X509* Server() const { return fServer; }

  // An enveloped message for `recipient` (the server's certificate by default).
  std::string Encrypt(const std::string& plain, X509* recipient = nullptr) {
    STACK_OF(X509)* to = sk_X509_new_null();
    sk_X509_push(to, recipient ? recipient : fServer);
    BIO* in = BIO_new_mem_buf(plain.data(), static_cast<int>(plain.size()));
    CMS_ContentInfo* cms = CMS_encrypt(to, in, EVP_aes_256_cbc(), CMS_BINARY);
    sk_X509_free(to);
    BIO_free(in);
    if (!cms)
      throw std::runtime_error("CMS_encrypt");
    return Der(cms);
  }
  std::string Decrypt(const std::string& enveloped) {
    CMS_ContentInfo* cms = ParseCms(enveloped);
    BIO* out = BIO_new(BIO_s_mem());
    const bool ok = cms && CMS_decrypt(cms, fKey, fCert, nullptr, out, CMS_BINARY) == 1;
    CMS_ContentInfo_free(cms);
    std::string plain = BioBytes(out);
    BIO_free(out);
    if (!ok)
      throw std::runtime_error("the reply is not for this client");
    return plain;
  }
  // An attached signature; the first of a connection carries the certificate.
  std::string Sign(const std::string& body) {
    const unsigned flags = CMS_BINARY | (fSignatures++ == 0 ? 0u : unsigned(CMS_NOCERTS));
    BIO* in = BIO_new_mem_buf(body.data(), static_cast<int>(body.size()));
    CMS_ContentInfo* cms = CMS_sign(fCert, fKey, nullptr, in, flags);
    BIO_free(in);
    if (!cms)
      throw std::runtime_error("CMS_sign");
    return Der(cms);
  }
  // A reply's signature must verify and its signer be the server of the exchange (or, with
  // no exchange, chain to the CA).
  bool Verify(const std::string& message, std::string& content) {
    CMS_ContentInfo* cms = ParseCms(message);
    BIO* out = BIO_new(BIO_s_mem());
    bool ok = cms && CMS_verify(cms, nullptr, fStore, nullptr, out, CMS_BINARY) == 1;
    if (ok && fServer) {
      STACK_OF(X509)* signers = CMS_get0_signers(cms);
      ok = sk_X509_num(signers) == 1 && X509_cmp(sk_X509_value(signers, 0), fServer) == 0;
      sk_X509_free(signers);
    }
    content = BioBytes(out);
    BIO_free(out);
    CMS_ContentInfo_free(cms);
    ERR_clear_error();
    return ok;
  }

  static bool IsSignedMessage(const std::string& der) {
    CMS_ContentInfo* cms = ParseCms(der);
    const bool ok = cms && OBJ_obj2nid(CMS_get0_type(cms)) == NID_pkcs7_signed;
    CMS_ContentInfo_free(cms);
    return ok;
  }

  static X509* ReadCert(const std::string& path) {
    FILE* file = std::fopen(path.c_str(), "r");
    if (!file)
      throw std::runtime_error("cannot read " + path);
    X509* cert = PEM_read_X509(file, nullptr, nullptr, nullptr);
    std::fclose(file);
    return cert;
  }
  static std::string Der(X509* cert) {
    unsigned char* der = nullptr;
    const int length = i2d_X509(cert, &der);
    std::string bytes(reinterpret_cast<const char*>(der), static_cast<size_t>(length));
    OPENSSL_free(der);
    return bytes;
  }

 private:
  static std::string Der(CMS_ContentInfo* cms) {
    BIO* out = BIO_new(BIO_s_mem());
    i2d_CMS_bio(out, cms);
    CMS_ContentInfo_free(cms);
    std::string bytes = BioBytes(out);
    BIO_free(out);
    return bytes;
  }
  static CMS_ContentInfo* ParseCms(const std::string& der) {
    const unsigned char* p = reinterpret_cast<const unsigned char*>(der.data());
    return d2i_CMS_ContentInfo(nullptr, &p, static_cast<long>(der.size()));
  }

  X509* fCert = nullptr;
  X509* fServer = nullptr;
  EVP_PKEY* fKey = nullptr;
  X509_STORE* fStore = nullptr;
  int fSignatures = 0;
};

std::string SetupBlock(bool encrypt) {
  exsim::InitBlock b;
  b.serverId = "EXSIM";
  b.userId = "MU0001";
  b.protoVer = 0x60054;
  b.language = "English";
  b.signingProvider = "Validata.Signing";
  b.signingAlgorithm = "GOST R 34.10-2012 (256 bit)";
  if (encrypt) {
    b.encryptProvider = "Validata.FrameEncrypt";
    b.encryptAlgorithm = "GOST R 34.10-2012 (256 bit)";
  }
  return exsim::BuildInitBlock(352, b);
}

ExchangeSimOptions WithGost(std::vector<std::string> extra = {}) {
  ExchangeSimOptions options;
  options.gost = true;
  options.extraConfig = std::move(extra);
  return options;
}

GostClient ClientOf(const ExchangeSim& sim) {
  return GostClient(sim.GostClientCertPath(), sim.GostClientKeyPath(), sim.GostCaCertPath());
}

// Sets up the encrypted channel and hooks the client's cipher and signature into `c`.
void SetUpChannel(RawClient& c, GostClient& gost, bool sign = true) {
  const Packet p = c.Call(25, SetupBlock(true) + gost.CertDer());
  ASSERT_EQ(p.header.type, 254u) << p.body;
  ASSERT_GT(p.body.size(), 16u);
  ASSERT_TRUE(gost.AcceptServer(p.body.substr(0, p.body.size() - 16)));
  c.SetCipher([&gost](const std::string& s) { return gost.Encrypt(s); },
              [&gost](const std::string& s) { return gost.Decrypt(s); });
  if (sign)
    c.SetSigner(
        [&gost](const std::string& s) { return gost.Sign(s); },
        [&gost](const std::string& m, std::string& content) { return gost.Verify(m, content); });
}

// A second CA with its server and client certificates, made in a folder of its own.
struct OtherCa {
  OtherCa() { exsim::GenerateGostCertificates(dir.Path()); }
  std::string File(const char* name) const { return dir.File(name); }
  tt_test::TempFolder dir{"sim-gost"};
};

// A request with a body (an empty body goes unsigned): the structure, version 2.
std::string Structure() {
  exsim::Writer w;
  w.U32(2);
  return w.Data();
}

constexpr uint32_t kSignedEncrypted = exsim::kFlagSigned | exsim::kFlagEncrypted;

} // namespace

TEST(SimGost, SignedAndEncryptedSessionAfterTheCertificateExchange) {
  ExchangeSim sim(WithGost());
  {
    RawClient probe(sim.Port(), Mode::New, false);
    probe.Send(18, std::string(44, '\0'));
    Header h;
    std::string body;
    int keepAlives = 0;
    ASSERT_TRUE(probe.ReadRaw(h, body, keepAlives));
    EXPECT_EQ(body.substr(28, 12), std::string("Validata") + std::string(4, '\0'));
  }
  GostClient gost = ClientOf(sim);
  RawClient c(sim.Port(), Mode::New, true);
  SetUpChannel(c, gost);
  // The certificate of the exchange is the server's own.
  X509* expected = GostClient::ReadCert(sim.GostServerCertPath());
  EXPECT_EQ(X509_cmp(gost.Server(), expected), 0);
  X509_free(expected);

  Packet p = c.Call(1, NewLogon("MU0001", "demo1", true));
  ASSERT_EQ(p.header.type, 0u) << p.body;
  EXPECT_EQ(p.header.flags & (kSignedEncrypted | exsim::kFlagDeflate),
            kSignedEncrypted | exsim::kFlagDeflate);
  EXPECT_TRUE(p.signatureOk);
  EXPECT_TRUE(p.hasServerTime); // the extensions were inside the signed content
  EXPECT_EQ(ParseLogon(p.body).sessionId, 20261231);
  // A secured channel without SYNCTIME: the logon's server time in the extension form.
  exsim::Reader time(p.body);
  const uint64_t seconds = (uint64_t(time.U32BE()) << 32) | time.U32BE();
  EXPECT_NEAR(double(seconds), double(exsim::NowMicros()) / 1e6, 600.0);

  p = c.Call(4, OpenTable("SECURITIES", "", true));
  ASSERT_EQ(p.header.type, 254u);
  EXPECT_TRUE(p.signatureOk);
  const std::string opened = DataOf(p.body);
  exsim::Reader r(opened);
  r.I32();
  EXPECT_EQ(r.I32(), 4);

  // An order: the transaction's reply text with the new order's number.
  const exsim::Interface iface = exsim::LoadInterface(ExchangeSim::DataDir() + "/currency.iface");
  std::string params;
  const std::map<std::string, std::string> order = {{"SECBOARD", "CETS"},
                                                    {"SECCODE", "USD000UTSTOM"},
                                                    {"BUYSELL", "B"},
                                                    {"PRICE", "90"},
                                                    {"QUANTITY", "2"}};
  for (const exsim::Field& f : iface.FindTransaction("ORDER")->input) {
    const auto it = order.find(f.name);
    params += exsim::FormatFieldText(f, it == order.end() ? f.defaultValue : it->second);
  }
  p = c.Call(3, Transaction(Mode::New, "ORDER", params, 1));
  EXPECT_EQ(p.header.type, 0u) << DataOf(p.body);
  EXPECT_EQ(p.header.flags & kSignedEncrypted, kSignedEncrypted);
  EXPECT_TRUE(p.signatureOk);
  EXPECT_NE(DataOf(p.body).find("ORDERNO="), std::string::npos) << DataOf(p.body);
  EXPECT_EQ(c.Call(10, "").header.type, 0u);
  EXPECT_EQ(sim.Stop(), 0);
}

TEST(SimGost, SigningWithoutEncryption) {
  ExchangeSim sim(WithGost());
  GostClient gost = ClientOf(sim);
  RawClient c(sim.Port(), Mode::New, true);
  // A signing-only client confirms the set-up without step data.
  Packet p = c.Call(25, SetupBlock(false));
  ASSERT_EQ(p.header.type, 254u);
  EXPECT_EQ(p.body.size(), 16u);
  c.SetSigner(
      [&gost](const std::string& s) { return gost.Sign(s); },
      [&gost](const std::string& m, std::string& content) { return gost.Verify(m, content); });
  // The logon's signature carries the certificate; the later ones rely on it.
  p = c.Call(1, NewLogon("MU0001", "demo1", true));
  ASSERT_EQ(p.header.type, 0u) << p.body;
  EXPECT_EQ(p.header.flags & kSignedEncrypted, exsim::kFlagSigned);
  EXPECT_TRUE(p.signatureOk);
  // Signing alone secures the channel too: the logon's server time in the extension form.
  exsim::Reader time(p.body);
  const uint64_t seconds = (uint64_t(time.U32BE()) << 32) | time.U32BE();
  EXPECT_NEAR(double(seconds), double(exsim::NowMicros()) / 1e6, 600.0);
  p = c.Call(23, Structure());
  EXPECT_EQ(p.header.type, 254u);
  EXPECT_TRUE(p.signatureOk);
  // An unsigned request is answered unsigned.
  c.SetSigner(nullptr, nullptr);
  p = c.Call(23, Structure());
  EXPECT_EQ(p.header.flags & exsim::kFlagSigned, 0u);
  EXPECT_FALSE(DataOf(p.body).empty());
}

TEST(SimGost, SignedRequestsInsideATlsChannel) {
  ExchangeSimOptions options = WithGost();
  options.tls = true;
  ExchangeSim sim(options);
  {
    RawClient probe(sim.Port(), Mode::New, false);
    probe.Send(18, std::string(44, '\0'));
    Header h;
    std::string body;
    int keepAlives = 0;
    ASSERT_TRUE(probe.ReadRaw(h, body, keepAlives));
    EXPECT_EQ(body.substr(28, 24),
              std::string("OpenSSL") + std::string(5, '\0') + "Validata" + std::string(4, '\0'));
  }
  GostClient gost = ClientOf(sim);
  TlsClient tls(sim.CaCertPath(), "127.0.0.1");
  RawClient c(sim.Port(), Mode::New, true);
  exsim::InitBlock b;
  b.userId = "MU0001";
  b.signingProvider = "Validata.Signing";
  b.encryptProvider = "OpenSsl.SessionEncrypt";
  Packet p = c.Call(25, exsim::BuildInitBlock(352, b) + tls.Step(""));
  ASSERT_EQ(p.header.type, 254u);
  p = c.Call(15, tls.Step(p.body.substr(0, p.body.size() - 16)));
  ASSERT_EQ(p.header.type, 254u);
  tls.Step(p.body.substr(0, p.body.size() - 16));
  ASSERT_TRUE(tls.Done());
  c.SetCipher([&tls](const std::string& s) { return tls.Encrypt(s); },
              [&tls](const std::string& s) { return tls.Decrypt(s); });
  c.SetSigner(
      [&gost](const std::string& s) { return gost.Sign(s); },
      [&gost](const std::string& m, std::string& content) { return gost.Verify(m, content); });
  p = c.Call(1, NewLogon("MU0001", "demo1", true));
  ASSERT_EQ(p.header.type, 0u) << p.body;
  EXPECT_EQ(p.header.flags & kSignedEncrypted, kSignedEncrypted);
  EXPECT_TRUE(p.signatureOk);
  p = c.Call(23, Structure());
  EXPECT_EQ(p.header.type, 254u);
  EXPECT_TRUE(p.signatureOk);
}

TEST(SimGost, SignedRequestsThatAreRefused) {
  ExchangeSim sim(WithGost());
  OtherCa other;
  GostClient gost = ClientOf(sim);
  GostClient stranger(other.File("gost-client.pem"), other.File("gost-client.key"),
                      other.File("gost-ca.pem"));
  RawClient c(sim.Port(), Mode::New, true);
  SetUpChannel(c, gost);
  ASSERT_EQ(c.Call(1, NewLogon("MU0001", "demo1", true)).header.type, 0u);

  const std::string refusal = "ERROR: The signature of the request is not valid (913)";
  struct Case {
    const char* what;
    std::function<std::string(const std::string&)> sign;
  };
  const Case cases[] = {
      {"a signer the server does not trust",
       [&stranger](const std::string& s) { return stranger.Sign(s); }},
      {"content changed after signing",
       [&gost](const std::string& s) { return exsim::TamperSignedContent(gost.Sign(s), s); }},
      {"signature value changed",
       [&gost](const std::string& s) { return exsim::TamperSignedContent(gost.Sign(s), ""); }},
      {"not a signed message", [](const std::string& s) { return s; }},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    c.SetSigner(k.sign, nullptr);
    const Packet p = c.Call(23, Structure());
    EXPECT_EQ(p.header.type, 253u);
    EXPECT_EQ(p.header.flags & kSignedEncrypted, exsim::kFlagEncrypted);
    EXPECT_EQ(DataOf(p.body), refusal);
  }
  // The connection goes on with proper signatures.
  c.SetSigner(
      [&gost](const std::string& s) { return gost.Sign(s); },
      [&gost](const std::string& m, std::string& content) { return gost.Verify(m, content); });
  const Packet p = c.Call(23, Structure());
  EXPECT_EQ(p.header.type, 254u);
  EXPECT_TRUE(p.signatureOk);

  // Without the GOST mode a signed logon is refused with the bare text.
  ExchangeSim plain;
  RawClient d(plain.Port(), Mode::New, true);
  GostClient signer = ClientOf(sim);
  d.SetSigner([&signer](const std::string& s) { return signer.Sign(s); }, nullptr);
  const Packet refused = d.Call(1, NewLogon("MU0001", "demo1", true));
  EXPECT_EQ(refused.header.type, 253u);
  EXPECT_EQ(refused.body, refusal);
}

// A session whose set-up names the GOST signing provider takes no logon and no transaction
// without a signature; requests the client does not sign are answered as usual.
TEST(SimGost, SigningSessionRefusesUnsignedLogonsAndTransactions) {
  ExchangeSim sim(WithGost());
  GostClient gost = ClientOf(sim);
  RawClient c(sim.Port(), Mode::New, true);
  SetUpChannel(c, gost, false);
  const std::string refusal = "ERROR: The signature of the request is not valid (913)";
  Packet p = c.Call(1, NewLogon("MU0001", "demo1", true));
  EXPECT_EQ(p.header.type, 253u);
  EXPECT_EQ(p.body, refusal);
  c.SetSigner(
      [&gost](const std::string& s) { return gost.Sign(s); },
      [&gost](const std::string& m, std::string& content) { return gost.Verify(m, content); });
  ASSERT_EQ(c.Call(1, NewLogon("MU0001", "demo1", true)).header.type, 0u);

  c.SetSigner(nullptr, nullptr);
  p = c.Call(3, Transaction(Mode::New, "CHANGE_LANGUAGE", "E", 1));
  EXPECT_EQ(p.header.type, 253u);
  EXPECT_EQ(DataOf(p.body), refusal);
  p = c.Call(23, Structure());
  EXPECT_EQ(p.header.type, 254u);
  EXPECT_FALSE(DataOf(p.body).empty());
  // Signed, the same transaction runs.
  c.SetSigner(
      [&gost](const std::string& s) { return gost.Sign(s); },
      [&gost](const std::string& m, std::string& content) { return gost.Verify(m, content); });
  p = c.Call(3, Transaction(Mode::New, "CHANGE_LANGUAGE", "E", 2));
  EXPECT_EQ(p.header.type, 0u) << DataOf(p.body);
  EXPECT_EQ(DataOf(p.body), "Language is changed (330)");
  EXPECT_TRUE(p.signatureOk);
}

TEST(SimGost, TamperedSignedReplyFault) {
  ExchangeSim sim(WithGost());
  GostClient gost = ClientOf(sim);
  RawClient c(sim.Port(), Mode::New, true);
  SetUpChannel(c, gost);
  ASSERT_EQ(c.Call(1, NewLogon("MU0001", "demo1", true)).header.type, 0u);
  sim.Fault("23 1 tamper-signed");
  Packet p = c.Call(23, Structure());
  EXPECT_EQ(p.header.type, 254u);
  EXPECT_EQ(p.header.flags & kSignedEncrypted, kSignedEncrypted);
  EXPECT_FALSE(p.signatureOk);
  // Still a signed message that reads: only its content no longer matches.
  EXPECT_TRUE(GostClient::IsSignedMessage(p.body));
  // The next reply is signed properly again.
  p = c.Call(23, Structure());
  EXPECT_TRUE(p.signatureOk);
  EXPECT_FALSE(DataOf(p.body).empty());
}

TEST(SimGost, CertificateExchangeRefusals) {
  OtherCa other;
  ExchangeSim sim(WithGost());
  const auto exchange = [](uint16_t port, const std::string& step) {
    RawClient c(port, Mode::New, true);
    return c.Call(25, SetupBlock(true) + step);
  };
  const std::string cannot = "ERROR: The secure channel cannot be established (903)";
  const std::string otherClient =
      GostClient(other.File("gost-client.pem"), other.File("gost-client.key"),
                 other.File("gost-ca.pem"))
          .CertDer();
  struct Case {
    const char* what;
    std::string step;
  };
  const Case cases[] = {
      {"a client certificate of another CA", otherClient},
      {"not a certificate", std::string(300, 'x')},
      {"bytes after the certificate", ClientOf(sim).CertDer() + "x"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    const Packet p = exchange(sim.Port(), k.step);
    EXPECT_EQ(p.header.type, 253u);
    EXPECT_EQ(p.body, cannot);
  }
  // A type 15 after the exchange has no place in it.
  {
    GostClient gost = ClientOf(sim);
    RawClient c(sim.Port(), Mode::New, true);
    SetUpChannel(c, gost);
    EXPECT_EQ(c.Call(15, "more").header.type, 253u);
  }
  // A further CA of the configuration lets the other client in; its server certificate
  // serves as this server's.
  ExchangeSim trusting(WithGost({"gost-ca " + other.File("gost-ca.pem")}));
  EXPECT_EQ(exchange(trusting.Port(), otherClient).header.type, 254u);
  ExchangeSimOptions own;
  own.extraConfig = {"gost-cert " + other.File("gost-server.pem"),
                     "gost-key " + other.File("gost-server.key"),
                     "gost-ca " + other.File("gost-ca.pem")};
  ExchangeSim ownCert(own);
  GostClient client(other.File("gost-client.pem"), other.File("gost-client.key"),
                    other.File("gost-ca.pem"));
  const Packet p = exchange(ownCert.Port(), client.CertDer());
  ASSERT_EQ(p.header.type, 254u);
  EXPECT_TRUE(client.AcceptServer(p.body.substr(0, p.body.size() - 16)));
  // A server without the GOST mode has no certificate to offer.
  ExchangeSim plain;
  const Packet none = exchange(plain.Port(), client.CertDer());
  EXPECT_EQ(none.header.type, 253u);
  EXPECT_EQ(none.body, "ERROR: Channel encryption is not available on this server (903)");
}

TEST(SimGost, ConfigurationErrorsStopTheStart) {
  OtherCa other;
  // Client certificates must have a CA to be checked against.
  ExchangeSimOptions noCa;
  noCa.extraConfig = {"gost-cert " + other.File("gost-server.pem"),
                      "gost-key " + other.File("gost-server.key")};
  EXPECT_THROW(ExchangeSim{noCa}, std::runtime_error);
  // A key that is not the certificate's.
  ExchangeSimOptions wrongKey;
  wrongKey.extraConfig = {"gost-cert " + other.File("gost-server.pem"),
                          "gost-key " + other.File("gost-client.key"),
                          "gost-ca " + other.File("gost-ca.pem")};
  EXPECT_THROW(ExchangeSim{wrongKey}, std::runtime_error);
}

TEST(SimGost, BodyTheServerCannotOpenEndsTheConnection) {
  ExchangeSim sim(WithGost());
  GostClient gost = ClientOf(sim);
  RawClient c(sim.Port(), Mode::New, true);
  SetUpChannel(c, gost, false);
  X509* self = GostClient::ReadCert(sim.GostClientCertPath());
  // Encrypted for the client itself instead of the server.
  c.SetCipher([&gost, self](const std::string& s) { return gost.Encrypt(s, self); },
              [&gost](const std::string& s) { return gost.Decrypt(s); });
  c.Send(1, NewLogon("MU0001", "demo1", true));
  EXPECT_TRUE(c.Receive().closed);
  X509_free(self);
}
