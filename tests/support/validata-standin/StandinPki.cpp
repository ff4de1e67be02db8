#include "tests/support/validata-standin/StandinPki.h"

#include <openssl/bio.h>
#include <openssl/bn.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>

namespace StandinPki {

struct TTestCert::TState {
  X509* cert = nullptr;
  EVP_PKEY* key = nullptr;
  ~TState() {
    X509_free(cert);
    EVP_PKEY_free(key);
  }
};

namespace {

void Require(bool ok, const char* what) {
  if (!ok)
    throw std::runtime_error(std::string("StandinPki: ") + what);
}

EVP_PKEY* NewKey(TKeyKind kind) {
  switch (kind) {
  case kP256:
    return EVP_EC_gen("P-256");
  case kP384:
    return EVP_EC_gen("P-384");
  case kRsa:
    return EVP_RSA_gen(2048);
  }
  return nullptr;
}

X509_NAME* MakeName(const std::string& subject) {
  X509_NAME* name = X509_NAME_new();
  std::stringstream items(subject);
  for (std::string item; std::getline(items, item, ',');) {
    const auto equals = item.find('=');
    Require(equals != std::string::npos, "subject item without '='");
    const std::string key = item.substr(0, equals);
    const std::string value = item.substr(equals + 1);
    Require(X509_NAME_add_entry_by_txt(name, key.c_str(), MBSTRING_UTF8,
                                       reinterpret_cast<const unsigned char*>(value.c_str()), -1,
                                       -1, 0) == 1,
            "subject item");
  }
  return name;
}

void AddExtension(X509* cert, X509* issuer, int nid, const std::string& value) {
  X509V3_CTX ctx;
  X509V3_set_ctx_nodb(&ctx);
  X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
  X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value.c_str());
  Require(ext != nullptr, "extension");
  X509_add_ext(cert, ext, -1);
  X509_EXTENSION_free(ext);
}

std::string KeyUsageText(uint32_t bits) {
  static const char* const kNames[] = {"digitalSignature", "nonRepudiation", "keyEncipherment",
                                       "dataEncipherment", "keyAgreement",   "keyCertSign",
                                       "cRLSign",          "encipherOnly",   "decipherOnly"};
  std::string text;
  for (int i = 0; i < 9; ++i)
    if (bits & (1u << i))
      text += (text.empty() ? "" : ",") + std::string(kNames[i]);
  return text;
}

std::string BioText(BIO* bio) {
  char* data = nullptr;
  const long length = BIO_get_mem_data(bio, &data);
  return std::string(data, static_cast<std::size_t>(length > 0 ? length : 0));
}

std::shared_ptr<TTestCert::TState> Build(const TIssueOptions& options, X509* issuerCert,
                                         EVP_PKEY* issuerKey, bool authority) {
  auto state = std::make_shared<TTestCert::TState>();
  state->key = NewKey(options.Key);
  Require(state->key != nullptr, "key");
  state->cert = X509_new();
  X509* cert = state->cert;
  X509_set_version(cert, 2);
  ASN1_INTEGER_set(X509_get_serialNumber(cert), options.Serial);
  X509_NAME* subject = MakeName(options.Subject);
  X509_set_subject_name(cert, subject);
  X509_NAME_free(subject);
  X509_set_issuer_name(cert, issuerCert ? X509_get_subject_name(issuerCert)
                                        : X509_get_subject_name(cert));
  const time_t now = std::time(nullptr);
  ASN1_TIME_set(X509_getm_notBefore(cert), options.NotBefore ? options.NotBefore : now - 86400);
  ASN1_TIME_set(X509_getm_notAfter(cert),
                options.NotAfter ? options.NotAfter : now + 10LL * 365 * 86400);
  X509_set_pubkey(cert, state->key);
  X509* signerCert = issuerCert ? issuerCert : cert;
  AddExtension(cert, signerCert, NID_subject_key_identifier, "hash");
  if (authority) {
    AddExtension(cert, signerCert, NID_basic_constraints, "critical,CA:TRUE");
    AddExtension(cert, signerCert, NID_key_usage, "critical,keyCertSign,cRLSign,digitalSignature");
  } else {
    if (options.KeyUsage)
      AddExtension(cert, signerCert, NID_key_usage, KeyUsageText(options.KeyUsage));
    if (!options.ExtKeyUsages.empty()) {
      std::string list;
      for (const auto& oid : options.ExtKeyUsages)
        list += (list.empty() ? "" : ",") + oid;
      AddExtension(cert, signerCert, NID_ext_key_usage, list);
    }
    if (options.PrivateNotBefore || options.PrivateNotAfter) {
      PKEY_USAGE_PERIOD* period = PKEY_USAGE_PERIOD_new();
      if (options.PrivateNotBefore)
        period->notBefore = ASN1_GENERALIZEDTIME_set(nullptr, options.PrivateNotBefore);
      if (options.PrivateNotAfter)
        period->notAfter = ASN1_GENERALIZEDTIME_set(nullptr, options.PrivateNotAfter);
      X509_add1_ext_i2d(cert, NID_private_key_usage_period, period, 0, 0);
      PKEY_USAGE_PERIOD_free(period);
    }
  }
  Require(X509_sign(cert, issuerKey ? issuerKey : state->key, EVP_sha256()) > 0, "sign");
  return state;
}

} // namespace

std::string VariantFolder(const std::string& variant) {
  return std::string(VALIDATA_STANDIN_DIR) + "/" + variant;
}

std::string TTestCert::CertPem() const {
  BIO* bio = BIO_new(BIO_s_mem());
  PEM_write_bio_X509(bio, fState->cert);
  std::string text = BioText(bio);
  BIO_free(bio);
  return text;
}

std::string TTestCert::CertDer() const {
  unsigned char* der = nullptr;
  const int length = i2d_X509(fState->cert, &der);
  std::string bytes(reinterpret_cast<char*>(der), static_cast<std::size_t>(length));
  OPENSSL_free(der);
  return bytes;
}

std::string TTestCert::KeyPem(const std::string& pin) const {
  BIO* bio = BIO_new(BIO_s_mem());
  if (pin.empty())
    PEM_write_bio_PrivateKey(bio, fState->key, nullptr, nullptr, 0, nullptr, nullptr);
  else
    PEM_write_bio_PrivateKey(bio, fState->key, EVP_aes_256_cbc(),
                             reinterpret_cast<const unsigned char*>(pin.data()),
                             static_cast<int>(pin.size()), nullptr, nullptr);
  std::string text = BioText(bio);
  BIO_free(bio);
  return text;
}

std::string TTestCert::SerialHex() const {
  BIGNUM* bn = ASN1_INTEGER_to_BN(X509_get0_serialNumber(fState->cert), nullptr);
  char* hex = BN_bn2hex(bn);
  std::string text = hex;
  OPENSSL_free(hex);
  BN_free(bn);
  return text;
}

TTestCa::TTestCa(const std::string& subject)
    : fCert([&] {
        TIssueOptions options;
        options.Subject = subject;
        options.Serial = 1;
        options.NotBefore = 946684800; // 2000-01-01
        return Build(options, nullptr, nullptr, true);
      }()) {}

TTestCert TTestCa::Issue(const TIssueOptions& options) const {
  TIssueOptions copy = options;
  if (!copy.Serial)
    copy.Serial = fNextSerial++;
  return TTestCert(Build(copy, fCert.State()->cert, fCert.State()->key, false));
}

std::string TTestCa::CrlPem(const std::vector<TTestCert>& revoked) const {
  X509_CRL* crl = X509_CRL_new();
  X509_CRL_set_version(crl, 1);
  X509_CRL_set_issuer_name(crl, X509_get_subject_name(fCert.State()->cert));
  const time_t now = std::time(nullptr);
  ASN1_TIME* last = ASN1_TIME_set(nullptr, now - 3600);
  ASN1_TIME* next = ASN1_TIME_set(nullptr, now + 30 * 86400);
  X509_CRL_set1_lastUpdate(crl, last);
  X509_CRL_set1_nextUpdate(crl, next);
  for (const auto& cert : revoked) {
    X509_REVOKED* entry = X509_REVOKED_new();
    X509_REVOKED_set_serialNumber(entry, X509_get_serialNumber(cert.State()->cert));
    X509_REVOKED_set_revocationDate(entry, last);
    X509_CRL_add0_revoked(crl, entry);
  }
  X509_CRL_sort(crl);
  X509_CRL_sign(crl, fCert.State()->key, EVP_sha256());
  BIO* bio = BIO_new(BIO_s_mem());
  PEM_write_bio_X509_CRL(bio, crl);
  std::string text = BioText(bio);
  BIO_free(bio);
  ASN1_TIME_free(last);
  ASN1_TIME_free(next);
  X509_CRL_free(crl);
  return text;
}

void WriteStore(const std::string& folder, const std::vector<TTestCert>& own,
                const std::string& localPem, const std::string& pin) {
  std::filesystem::create_directories(folder);
  std::string pse;
  for (const auto& cert : own)
    pse += cert.CertPem() + cert.KeyPem(pin);
  WriteText(folder + "/local.pse", pse);
  WriteText(folder + "/local.gdbm", localPem);
}

TTempHome::TTempHome() {
  if (const char* home = std::getenv("HOME")) {
    fOldHome = home;
    fHadHome = true;
  }
  std::string pattern = (std::filesystem::temp_directory_path() / "validata-home-XXXXXX").string();
  Require(mkdtemp(pattern.data()) != nullptr, "temporary HOME");
  fPath = pattern;
  setenv("HOME", fPath.c_str(), 1);
}

TTempHome::~TTempHome() {
  if (fHadHome)
    setenv("HOME", fOldHome.c_str(), 1);
  else
    unsetenv("HOME");
  std::error_code ignored;
  std::filesystem::remove_all(fPath, ignored);
}

void TTempHome::WriteZpkiIni(const std::string& text) const {
  std::filesystem::create_directories(fPath + "/.Validata");
  WriteText(ZpkiIni(), text);
}

std::string TTempHome::MakeFolder(const std::string& name) const {
  std::string folder = fPath + "/" + name;
  std::filesystem::create_directories(folder);
  return folder;
}

std::string ReadText(const std::string& fileName) {
  std::ifstream file(fileName, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

void WriteText(const std::string& fileName, const std::string& text) {
  std::ofstream file(fileName, std::ios::binary | std::ios::trunc);
  file << text;
}

} // namespace StandinPki
