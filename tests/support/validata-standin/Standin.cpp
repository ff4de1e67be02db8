// A stand-in Validata provider for tests. It keeps the user's own certificates and keys (PEM,
// the keys optionally encrypted with the PIN) in the personal store file and other certificates
// and revocation lists (PEM) in the local store file, and does its work with OpenSSL CMS:
// attached and detached signatures, encryption to recipient certificates, message information,
// certificate policy checks, and a five-message secure channel over ECDH and AES-GCM.
//
// Algorithm names follow the provider's: an EC key on P-256 is reported as
// "GOST R 34.10-2012 (256 bit)", one on P-384 or P-521 as "GOST R 34.10-2012", RSA as "RSA".

#include "libraries/Validata/Source/vcert1.h"

#include <openssl/bio.h>
#include <openssl/bn.h>
#include <openssl/cms.h>
#include <openssl/core_names.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/sha.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <deque>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

// C linkage keeps the exported names unmangled, so a lookup by plain name such as "VCERT_FindCert"
// finds them. Default visibility keeps them exported even when the library is built with hidden
// symbols.
#define STANDIN_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

// ---- statuses and their texts

constexpr uint32_t kOk = 0;
// These codes cross the C boundary as plain return values. A code without a row in kTexts appears
// as "Unknown error 0x..." from VCERT_GetErrorText and as "Error" in the error stack, so a new
// constant needs a row there too.
constexpr uint32_t kInternal = 0xE0700001;
constexpr uint32_t kNotSupported = 0xE0700004;
constexpr uint32_t kBufferTooSmall = 0xE0700007;
// Ends a caller's loop over VCERT_GetErrorLineEx, where it means that the stack is used up.
// VCERT_CmsFreeMsgInf also returns it when there is nothing to release.
constexpr uint32_t kNoData = 0xE070000F;
constexpr uint32_t kBadParameter = 0xE0700010;
constexpr uint32_t kKeyUsage = 0xE0700014;
constexpr uint32_t kExtKeyUsage = 0xE0700015;
// Used on two levels. In one signer's status it means that the signature does not match; as the
// result of VerifyBytes it means that at least one signer failed for some reason, and that
// signer's own status tells which. Entry points that return content still return it with this
// code.
constexpr uint32_t kBadSignature = 0xE0700019;
constexpr uint32_t kNotSigned = 0xE070001A;
constexpr uint32_t kChain = 0xE0700021;
constexpr uint32_t kBadFormat = 0xE0700022;
constexpr uint32_t kExpired = 0xE0700024;
constexpr uint32_t kRevoked = 0xE0700025;
constexpr uint32_t kNoPrivateKey = 0xE0700026;
constexpr uint32_t kFileError = 0xE0700027;
constexpr uint32_t kNoKeyStore = 0xE0700030;
constexpr uint32_t kSignerNotFound = 0xE0700036;
constexpr uint32_t kNotFound = 0xE0700046;
constexpr uint32_t kNoRecipientKey = 0xE0700050;
constexpr uint32_t kHandshake = 0xE0700060;
constexpr uint32_t kNotEncrypted = 0xE0700083;
constexpr uint32_t kNoProfile = 0xE071002A;
constexpr uint32_t kCancelled = 0xE072008A;

struct StatusText {
  uint32_t status;
  const char* text;
};
const StatusText kTexts[] = {
    {kOk, "Success"},
    {kInternal, "Internal provider error"},
    {kNotSupported, "Function is not supported"},
    {kBufferTooSmall, "Output buffer is too small"},
    {kNoData, "No data"},
    {kBadParameter, "Invalid parameter"},
    {kKeyUsage, "Certificate key usage does not allow the operation"},
    {kExtKeyUsage, "Certificate does not confirm the extended key usage"},
    {kBadSignature, "Signature is not valid"},
    {kNotSigned, "Data are not signed"},
    {kChain, "Certificate chain cannot be verified"},
    {kBadFormat, "Invalid data format"},
    {kExpired, "Certificate is expired or not yet valid"},
    {kRevoked, "Certificate is revoked"},
    {kNoPrivateKey, "Private key is not available (wrong PIN?)"},
    {kFileError, "File cannot be read or written"},
    {kNoKeyStore, "Personal key store cannot be opened"},
    {kSignerNotFound, "Signer certificate is not found"},
    {kNotFound, "Certificate is not found"},
    {kNoRecipientKey, "No private key for any recipient of the message"},
    {kHandshake, "Secure channel handshake failed"},
    {kNotEncrypted, "Data are not encrypted"},
    {kNoProfile, "Key store profile is not given"},
    {kCancelled, "Operation cancelled by the user"},
};

// ---- the error stack of the calling thread

struct ErrorLine {
  std::string text;
  std::string file;
  std::string data;
  uint32_t line;
  uint32_t code;
};
// One queue per thread, oldest line first. The lines can only be read on the thread whose call
// failed.
thread_local std::deque<ErrorLine> t_errors;

// Run at the start of the entry points that do real work, so the stack describes the latest call
// alone. Functions that read the stack or free result records leave it out; otherwise tidying up
// after a failure would erase its reasons before the caller has read them.
void Begin() {
  t_errors.clear();
  ERR_clear_error();
}

// Returns null for a code that is not in the table; both callers then use wording of their own.
const char* TextOf(uint32_t status) {
  for (const auto& entry : kTexts)
    if (entry.status == status)
      return entry.text;
  return nullptr;
}

// Records a failure with the OpenSSL reasons behind it and returns the status.
uint32_t FailAt(uint32_t status, const char* file, int line, const std::string& data) {
  // Empties OpenSSL's queue first, so the low-level causes stand ahead of the provider's own line
  // and cannot turn up under a later, unrelated failure. A wrong PIN, for example, gives the
  // decoding errors first and then the line for kNoPrivateKey.
  unsigned long error;
  while ((error = ERR_get_error()) != 0) {
    char buffer[256];
    ERR_error_string_n(error, buffer, sizeof(buffer));
    t_errors.push_back({buffer, "openssl", std::string(), 0, static_cast<uint32_t>(error)});
  }
  const char* text = TextOf(status);
  // Only the file name is kept, so the reported text does not depend on the folder the library was
  // built in.
  const char* slash = std::strrchr(file, '/');
  t_errors.push_back(
      {text ? text : "Error", slash ? slash + 1 : file, data, static_cast<uint32_t>(line), status});
  return status;
}
// A macro, so that file and line are those of the failing place and not of a helper. Its value is
// the status, which lets callers write `return FAIL(...)`.
#define FAIL(status, data) FailAt((status), __FILE__, __LINE__, (data))

// ---- OpenSSL ownership

struct Free {
  void operator()(X509* p) const { X509_free(p); }
  void operator()(X509_CRL* p) const { X509_CRL_free(p); }
  void operator()(EVP_PKEY* p) const { EVP_PKEY_free(p); }
  // Frees a whole chain of linked BIOs, not just the one held. That is why VerifyBytes takes its
  // chain apart by hand: the last link there can belong to another owner.
  void operator()(BIO* p) const { BIO_free_all(p); }
  void operator()(CMS_ContentInfo* p) const { CMS_ContentInfo_free(p); }
  void operator()(X509_STORE* p) const { X509_STORE_free(p); }
  void operator()(X509_STORE_CTX* p) const { X509_STORE_CTX_free(p); }
  void operator()(EVP_CIPHER_CTX* p) const { EVP_CIPHER_CTX_free(p); }
  void operator()(EVP_PKEY_CTX* p) const { EVP_PKEY_CTX_free(p); }
  // Frees the stack but not the certificates in it. Stacks held this way only borrow, so the real
  // owners, such as the context or `keep` in EncryptBytes, have to outlive them.
  void operator()(STACK_OF(X509) * p) const { sk_X509_free(p); }
  void operator()(BIGNUM* p) const { BN_free(p); }
};
template <class T> using Own = std::unique_ptr<T, Free>;

using Bytes = std::string;

// Adds a reference instead of copying the certificate, so the old and the new owner can each free
// theirs in any order.
Own<X509> Share(X509* x) {
  X509_up_ref(x);
  return Own<X509>(x);
}

// An absent block and a block without a buffer both become empty bytes. Callers need no null check
// of their own: the parsers reject empty input, which then surfaces as a format or parameter
// error.
Bytes BlockBytes(const TMemBlk* block) {
  if (!block || !block->buf)
    return Bytes();
  return Bytes(reinterpret_cast<const char*>(block->buf), block->len);
}

// Allocated with malloc because the releasing side, FreeCertContents and the other free functions
// here, uses std::free. Memory from `new` must not be put into these records.
char* Dup(const std::string& text) {
  char* copy = static_cast<char*>(std::malloc(text.size() + 1));
  std::memcpy(copy, text.c_str(), text.size() + 1);
  return copy;
}

// Overwrites the block without freeing what it held. At least one byte is allocated, so an empty
// result still has a non-null buffer that can be told from "nothing returned".
void SetBlock(TMemBlk& block, const Bytes& bytes) {
  block.len = static_cast<uint32_t>(bytes.size());
  block.buf = static_cast<unsigned char*>(std::malloc(bytes.size() ? bytes.size() : 1));
  std::memcpy(block.buf, bytes.data(), bytes.size());
}

// Fills an output block: a caller's block when it is large enough, else a new one.
uint32_t PutOut(TMemBlk* out, const Bytes& bytes) {
  if (!out)
    return FAIL(kBadParameter, "output block");
  // A caller's buffer is recognised by a pointer and a length that are both set. A caller who
  // wants the memory allocated has to clear the block first, and releases the result with
  // VCERT_FreeMem.
  if (out->buf && out->len) {
    // The block stays untouched in this case, and the needed size is only in the error stack: a
    // 16-byte buffer for a 32-byte hash gives "32 bytes needed".
    if (out->len < bytes.size())
      return FAIL(kBufferTooSmall, std::to_string(bytes.size()) + " bytes needed");
    std::memcpy(out->buf, bytes.data(), bytes.size());
    out->len = static_cast<uint32_t>(bytes.size());
    return kOk;
  }
  SetBlock(*out, bytes);
  return kOk;
}

// An empty file counts as success with no bytes; a null name or a file that cannot be opened
// fails.
bool ReadFile(const char* name, Bytes& bytes) {
  if (!name)
    return false;
  std::ifstream file(name, std::ios::binary);
  if (!file)
    return false;
  bytes.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  return true;
}

bool WriteFile(const char* name, const Bytes& bytes) {
  if (!name)
    return false;
  std::ofstream file(name, std::ios::binary | std::ios::trunc);
  return file && file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// The BIO reads the bytes in place and does not copy them. The string has to outlive the BIO and
// stay unchanged, so a temporary must not be passed here.
Own<BIO> MemBio(const Bytes& bytes) {
  return Own<BIO>(BIO_new_mem_buf(bytes.data(), static_cast<int>(bytes.size())));
}

// The pointer obtained belongs to the BIO, so the bytes are copied out before the BIO goes away.
Bytes BioBytes(BIO* bio) {
  char* data = nullptr;
  const long length = BIO_get_mem_data(bio, &data);
  return Bytes(data, static_cast<std::size_t>(length > 0 ? length : 0));
}

// With a null target pointer OpenSSL allocates the output itself, hence the OPENSSL_free. A failed
// encoding has a negative length and yields empty bytes.
Bytes Der(X509* x) {
  unsigned char* der = nullptr;
  const int length = i2d_X509(x, &der);
  Bytes bytes(reinterpret_cast<char*>(der), length > 0 ? static_cast<std::size_t>(length) : 0);
  OPENSSL_free(der);
  return bytes;
}

// d2i_X509 moves the pointer it is given past what it has read, so it gets a local copy. The
// result is null when the bytes do not begin with a readable certificate.
Own<X509> ParseDer(const Bytes& der) {
  const unsigned char* p = reinterpret_cast<const unsigned char*>(der.data());
  return Own<X509>(d2i_X509(nullptr, &p, static_cast<long>(der.size())));
}

Own<CMS_ContentInfo> ParseCms(const Bytes& der) {
  auto bio = MemBio(der);
  return Own<CMS_ContentInfo>(d2i_CMS_bio(bio.get(), nullptr));
}

Bytes CmsDer(CMS_ContentInfo* cms) {
  Own<BIO> out(BIO_new(BIO_s_mem()));
  i2d_CMS_bio(out.get(), cms);
  return BioBytes(out.get());
}

// The byte 0xAF gives "AF". Upper case matters, because key identifiers are later compared as
// plain text.
std::string Hex(const unsigned char* data, std::size_t length) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string text;
  for (std::size_t i = 0; i < length; ++i) {
    text += kDigits[data[i] >> 4];
    text += kDigits[data[i] & 15];
  }
  return text;
}

// Upper-case hexadecimal in whole bytes: serial 10 becomes "0A" and 4096 becomes "1000". Lookups
// compare this text exactly, so a caller has to use the same form, without separators or a prefix.
std::string SerialText(const ASN1_INTEGER* serial) {
  Own<BIGNUM> bn(ASN1_INTEGER_to_BN(serial, nullptr));
  char* hex = BN_bn2hex(bn.get());
  std::string text = hex ? hex : "";
  OPENSSL_free(hex);
  return text;
}

// "NAME=value" items joined by ",", in the order of the name.
std::string NameText(const X509_NAME* name) {
  std::string text;
  // A name with common name Test and organisation Unit becomes "CN=Test,O=Unit" when it is encoded
  // in that order. CertMatchesId compares the full text, so order and spelling count there;
  // SubjectMatches compares item by item. An attribute type that OpenSSL does not know gets the
  // key "OID".
  for (int i = 0; i < X509_NAME_entry_count(name); ++i) {
    const X509_NAME_ENTRY* entry = X509_NAME_get_entry(name, i);
    const int nid = OBJ_obj2nid(X509_NAME_ENTRY_get_object(entry));
    unsigned char* utf8 = nullptr;
    const int length = ASN1_STRING_to_UTF8(&utf8, X509_NAME_ENTRY_get_data(entry));
    const char* key = nid != NID_undef ? OBJ_nid2sn(nid) : "OID";
    if (!text.empty())
      text += ",";
    text += std::string(key) + "=" +
            std::string(reinterpret_cast<char*>(utf8), length > 0 ? length : 0);
    OPENSSL_free(utf8);
  }
  return text;
}

// Certificate times are in UTC, so timegm is used; mktime would shift them by the local time zone.
// An absent time, one that cannot be read and one before 1970 all give 0.
uint32_t UnixTime(const ASN1_TIME* time) {
  tm value{};
  if (!time || ASN1_TIME_to_tm(time, &value) != 1)
    return 0;
  const time_t seconds = timegm(&value);
  return seconds < 0 ? 0 : static_cast<uint32_t>(seconds);
}

std::string AlgorithmName(X509* x) {
  EVP_PKEY* key = X509_get0_pubkey(x);
  if (!key)
    return "unknown";
  if (EVP_PKEY_is_a(key, "RSA"))
    return "RSA";
  if (EVP_PKEY_is_a(key, "EC")) {
    // OpenSSL's own name for the P-256 curve is "prime256v1", so that is the name to compare with.
    char curve[64] = {};
    std::size_t length = 0;
    EVP_PKEY_get_utf8_string_param(key, OSSL_PKEY_PARAM_GROUP_NAME, curve, sizeof(curve), &length);
    if (std::strcmp(curve, "prime256v1") == 0)
      return "GOST R 34.10-2012 (256 bit)";
    return "GOST R 34.10-2012";
  }
  return EVP_PKEY_get0_type_name(key) ? EVP_PKEY_get0_type_name(key) : "unknown";
}

// OpenSSL reports key usage as a mask with its own layout, while the provider's constants are bit
// numbers, so each usage is mapped separately. A certificate without the extension makes OpenSSL
// answer UINT32_MAX, meaning unrestricted; here that becomes 0, so the checks in SignBytes and
// EncryptBytes refuse such a certificate.
uint32_t KeyUsageBits(X509* x) {
  const uint32_t ku = X509_get_key_usage(x);
  if (ku == UINT32_MAX)
    return 0;
  struct Map {
    uint32_t openssl;
    int bit;
  };
  const Map map[] = {{KU_DIGITAL_SIGNATURE, KEYUSAGE_DIGITAL_SIGNATURE},
                     {KU_NON_REPUDIATION, KEYUSAGE_NON_REPUDATION},
                     {KU_KEY_ENCIPHERMENT, KEYUSAGE_KEY_ENCIPHERMENT},
                     {KU_DATA_ENCIPHERMENT, KEYUSAGE_DATA_ENCIPHERMENT},
                     {KU_KEY_AGREEMENT, KEYUSAGE_KEY_AGREEMENT},
                     {KU_KEY_CERT_SIGN, KEYUSAGE_KEY_CERT_SIGN},
                     {KU_CRL_SIGN, KEYUSAGE_CRL_SIGN},
                     {KU_ENCIPHER_ONLY, KEYUSAGE_ENCIPHER_ONLY},
                     {KU_DECIPHER_ONLY, KEYUSAGE_DECIPHER_ONLY}};
  uint32_t bits = 0;
  for (const auto& m : map)
    if (ku & m.openssl)
      bits |= 1u << m.bit;
  return bits;
}

std::vector<std::string> ExtKeyUsages(X509* x) {
  std::vector<std::string> oids;
  auto* eku =
      static_cast<EXTENDED_KEY_USAGE*>(X509_get_ext_d2i(x, NID_ext_key_usage, nullptr, nullptr));
  // The list is null when the certificate has no such extension. The loop condition covers that,
  // and the free function accepts null.
  for (int i = 0; eku && i < sk_ASN1_OBJECT_num(eku); ++i) {
    char text[128];
    // The last argument asks for the dotted number even where OpenSSL knows a name, since callers
    // give the wanted usages as numbers.
    OBJ_obj2txt(text, sizeof(text), sk_ASN1_OBJECT_value(eku, i), 1);
    oids.push_back(text);
  }
  EXTENDED_KEY_USAGE_free(eku);
  return oids;
}

// Gives empty text when the certificate carries no subject key identifier; FillCert then leaves
// the field out.
std::string KeyIdText(X509* x) {
  const ASN1_OCTET_STRING* id = X509_get0_subject_key_id(x);
  return id ? Hex(ASN1_STRING_get0_data(id), static_cast<std::size_t>(ASN1_STRING_length(id)))
            : std::string();
}

// A field's constant is its bit number in the mask, so field 3 is asked for with the value 8. The
// same numbering is used for TCertificate::Fields.
bool Wanted(uint32_t mask, TCertField field) {
  return (mask >> field) & 1u;
}

// A subject pattern matches when each of its "NAME=value" items is an item of the subject.
bool SubjectMatches(const std::string& subject, const std::string& pattern) {
  // The pattern "O=Unit" or "O=Unit,CN=Test" matches the subject "CN=Test,O=Unit", as order does
  // not matter, but "CN=Te" does not, because items are compared whole and with case. An empty
  // pattern yields one empty item, which matches only a subject that has an empty item too.
  const auto items = [](const std::string& text) {
    std::vector<std::string> list;
    std::size_t start = 0;
    for (std::size_t at; (at = text.find(',', start)) != std::string::npos; start = at + 1)
      list.push_back(text.substr(start, at - start));
    list.push_back(text.substr(start));
    return list;
  };
  const auto own = items(subject);
  for (const auto& wanted : items(pattern)) {
    bool found = false;
    for (const auto& item : own)
      found = found || item == wanted;
    if (!found)
      return false;
  }
  return true;
}

// Fills a provider record from a certificate; every pointer is malloc'd (VCERT_FreeCert).
void FillCert(X509* x, uint32_t mask, TCertificate& cert) {
  // Clears the record without freeing it, so it also works on uninitialised memory; a record that
  // still holds strings has to go through VCERT_FreeCert first.
  std::memset(static_cast<void*>(&cert), 0, sizeof(cert));
  // Sets the bit in Fields only when the value was asked for and exists. A reader can thus tell a
  // field that the certificate lacks from one that is present, and the pointer of an unset field
  // stays null.
  auto put = [&](TCertField field, char*& target, const std::string& value) {
    if (Wanted(mask, field) && !value.empty()) {
      target = Dup(value);
      cert.Fields |= 1u << field;
    }
  };
  put(FIELD_SERIAL, cert.SerialNumber, SerialText(X509_get0_serialNumber(x)));
  put(FIELD_ISSUER, cert.Issuer, NameText(X509_get_issuer_name(x)));
  put(FIELD_SUBJECT, cert.Subject, NameText(X509_get_subject_name(x)));
  put(FIELD_ALGORITHM, cert.Algorithm, AlgorithmName(x));
  put(FIELD_KEYID, cert.KeyId, KeyIdText(x));
  if (Wanted(mask, FIELD_NOTBEFORE)) {
    cert.NotBefore = UnixTime(X509_get0_notBefore(x));
    cert.Fields |= 1u << FIELD_NOTBEFORE;
  }
  if (Wanted(mask, FIELD_NOTAFTER)) {
    cert.NotAfter = UnixTime(X509_get0_notAfter(x));
    cert.Fields |= 1u << FIELD_NOTAFTER;
  }
  // Asks OpenSSL again because KeyUsageBits gives 0 for a certificate without the extension. The
  // field is marked as present only when the extension really exists.
  if (Wanted(mask, FIELD_KEYUSAGE) && X509_get_key_usage(x) != UINT32_MAX) {
    cert.KeyUsage = KeyUsageBits(x);
    cert.Fields |= 1u << FIELD_KEYUSAGE;
  }
  auto* period = static_cast<PKEY_USAGE_PERIOD*>(
      X509_get_ext_d2i(x, NID_private_key_usage_period, nullptr, nullptr));
  // The extension is optional, and so is each of its two ends, so both are tested separately.
  if (period) {
    if (Wanted(mask, FIELD_NOTBEFOREPRIVATE) && period->notBefore) {
      cert.NotBeforePrivate = UnixTime(period->notBefore);
      cert.Fields |= 1u << FIELD_NOTBEFOREPRIVATE;
    }
    if (Wanted(mask, FIELD_NOTAFTERPRIVATE) && period->notAfter) {
      cert.NotAfterPrivate = UnixTime(period->notAfter);
      cert.Fields |= 1u << FIELD_NOTAFTERPRIVATE;
    }
    PKEY_USAGE_PERIOD_free(period);
  }
  if (Wanted(mask, FIELD_EXTKEYUSAGE)) {
    const auto oids = ExtKeyUsages(x);
    if (!oids.empty()) {
      cert.ExtKeyUsageNum = static_cast<uint32_t>(oids.size());
      cert.ExtKeyUsage = static_cast<TExtKeyUsage*>(std::calloc(oids.size(), sizeof(TExtKeyUsage)));
      for (std::size_t i = 0; i < oids.size(); ++i)
        cert.ExtKeyUsage[i].OID = Dup(oids[i]);
      cert.Fields |= 1u << FIELD_EXTKEYUSAGE;
    }
  }
  // The hash is SHA-256 over the complete DER form. CertMatchesId computes the same value for
  // ID_CERTHASH, so the hash of a returned record can be used to look the certificate up again.
  const Bytes der = Der(x);
  if (Wanted(mask, FIELD_CERTENCODED)) {
    SetBlock(cert.CertEncoded, der);
    cert.Fields |= 1u << FIELD_CERTENCODED;
  }
  if (Wanted(mask, FIELD_CERTHASH)) {
    unsigned char digest[32];
    SHA256(reinterpret_cast<const unsigned char*>(der.data()), der.size(), digest);
    SetBlock(cert.CertHash, Bytes(reinterpret_cast<char*>(digest), sizeof(digest)));
    cert.Fields |= 1u << FIELD_CERTHASH;
  }
}

// Relies on std::free accepting null, since a record usually has only some fields filled. The
// final clearing makes a second call on the same record harmless.
void FreeCertContents(TCertificate& cert) {
  std::free(cert.Issuer);
  std::free(cert.SerialNumber);
  std::free(cert.Subject);
  std::free(cert.Algorithm);
  std::free(cert.IssuerUID);
  std::free(cert.SubjectUID);
  std::free(cert.KeyId);
  for (uint32_t i = 0; i < cert.ExtKeyUsageNum && cert.ExtKeyUsage; ++i)
    std::free(cert.ExtKeyUsage[i].OID);
  std::free(cert.ExtKeyUsage);
  std::free(cert.CertEncoded.buf);
  std::free(cert.CertHash.buf);
  std::memset(static_cast<void*>(&cert), 0, sizeof(cert));
}

// ---- the context

struct OwnEntry {
  // An own certificate with its key. The key stays in PEM text, still encrypted if it was so in
  // the file, and is decoded by LoadKey for each operation; a wrong PIN therefore shows up when a
  // key is used, not when the store is read. The text is empty when the file had no key for this
  // certificate.
  Own<X509> cert;
  std::string keyPem; // PEM of the private key, possibly encrypted with the PIN
};

struct Context {
  // The order is that of the file and it matters: the first entry is the default signer, the one
  // whose key VCERT_SetAuthData tries, and the identity used in the secure channel.
  std::vector<OwnEntry> own;
  // Certificates of others. The self-signed ones among them act as trust anchors in VerifyChain,
  // the rest as possible intermediates.
  std::vector<Own<X509>> store;
  std::vector<Own<X509_CRL>> crls;
  // Passed to OpenSSL when a key is opened. WipeString overwrites the old value when it is
  // replaced and when the context is closed.
  std::string pin;
  bool remote = false;
};

// OPENSSL_cleanse is not optimised away as a plain memset before a release can be. It has to come
// before clear(), which sets the size to 0.
void WipeString(std::string& secret) {
  OPENSSL_cleanse(secret.data(), secret.size());
  secret.clear();
}

// Reads the PEM blocks in file order and sorts them by kind. A personal store that cannot be read
// is an error, while an unreadable local store just means that there are no further certificates.
// A block that does not decode, or whose kind is not used here, is passed over silently.
uint32_t LoadPem(const std::string& fileName, Context& ctx, bool personal) {
  Bytes text;
  if (!ReadFile(fileName.c_str(), text))
    return personal ? FAIL(kNoKeyStore, fileName) : kOk;
  auto bio = MemBio(text);
  for (;;) {
    char* name = nullptr;
    char* header = nullptr;
    unsigned char* data = nullptr;
    long length = 0;
    if (PEM_read_bio(bio.get(), &name, &header, &data, &length) != 1)
      break;
    const std::string kind = name;
    const unsigned char* p = data;
    if (kind == "CERTIFICATE") {
      Own<X509> cert(d2i_X509(nullptr, &p, length));
      if (cert && personal)
        ctx.own.push_back({std::move(cert), std::string()});
      else if (cert)
        ctx.store.push_back(std::move(cert));
    } else if (kind == "X509 CRL") {
      Own<X509_CRL> crl(d2i_X509_CRL(nullptr, &p, length));
      if (crl)
        ctx.crls.push_back(std::move(crl));
    } else if (personal && (kind == "PRIVATE KEY" || kind == "ENCRYPTED PRIVATE KEY")) {
      // A key belongs to the certificate read just before it.
      Own<BIO> out(BIO_new(BIO_s_mem()));
      // Writes the block out again as it was read, without decoding the key. An encrypted key thus
      // needs no PIN at this point.
      PEM_write_bio(out.get(), name, header, data, length);
      // A key that comes before any certificate has no owner and is dropped. If two keys follow
      // one certificate, the later one replaces the earlier.
      if (!ctx.own.empty())
        ctx.own.back().keyPem = BioBytes(out.get());
    }
    OPENSSL_free(name);
    OPENSSL_free(header);
    OPENSSL_free(data);
  }
  // The loop ends through a failed read, which leaves an end-of-data error in OpenSSL's queue.
  // Without this line the next failure would report it as one of its causes.
  ERR_clear_error();
  return kOk;
}

std::string StripScheme(const char* path, std::initializer_list<const char*> schemes) {
  std::string text = path ? path : "";
  for (const char* scheme : schemes)
    if (text.rfind(scheme, 0) == 0)
      return text.substr(std::strlen(scheme));
  return text;
}

// OpenSSL calls this only for an encrypted key. Returning -1 makes the decoding fail, so an absent
// PIN, or one longer than OpenSSL's buffer, ends as "no key" and does not lead to a prompt on the
// terminal.
int PinCallback(char* buffer, int size, int, void* user) {
  const std::string* pin = static_cast<const std::string*>(user);
  if (!pin || pin->empty() || static_cast<int>(pin->size()) > size)
    return -1;
  std::copy(pin->begin(), pin->end(), buffer); // OpenSSL takes the length, not a terminator
  return static_cast<int>(pin->size());
}

// Returns null when there is no key, when the PIN does not open it, or when the key does not
// belong to the certificate. Callers turn all three into one status, so the causes differ only in
// the OpenSSL lines of the error stack.
Own<EVP_PKEY> LoadKey(Context& ctx, const OwnEntry& entry) {
  if (entry.keyPem.empty())
    return nullptr;
  auto bio = MemBio(entry.keyPem);
  Own<EVP_PKEY> key(PEM_read_bio_PrivateKey(bio.get(), nullptr, PinCallback, &ctx.pin));
  if (key && X509_check_private_key(entry.cert.get(), key.get()) != 1)
    return nullptr;
  return key;
}

// A null id matches any certificate, which is how FindOwn falls back to the first own entry. The
// texts are compared exactly with what NameText, SerialText and KeyIdText produce, so ids taken
// from records filled here fit without conversion.
bool CertMatchesId(X509* x, const TCertId* id) {
  if (!id)
    return true;
  switch (id->ChoiceType) {
  case ID_ISSUER_AND_SERIAL:
    return id->ias.Issuer && id->ias.SerialNumber &&
           NameText(X509_get_issuer_name(x)) == id->ias.Issuer &&
           SerialText(X509_get0_serialNumber(x)) == id->ias.SerialNumber;
  case ID_KEYID:
    return id->KeyId && KeyIdText(x) == id->KeyId;
  case ID_CERTHASH: {
    const Bytes der = Der(x);
    unsigned char digest[32];
    SHA256(reinterpret_cast<const unsigned char*>(der.data()), der.size(), digest);
    // The length is tested first, because the comparison reads 32 bytes from the caller's buffer.
    return id->CertHash.len == 32 && std::memcmp(digest, id->CertHash.buf, 32) == 0;
  }
  // An alias is the subject's common name, compared whole and with case.
  case ID_ALIAS: {
    const X509_NAME* name = X509_get_subject_name(x);
    char cn[256] = {};
    X509_NAME_get_text_by_NID(const_cast<X509_NAME*>(name), NID_commonName, cn, sizeof(cn));
    return id->alias && std::strcmp(cn, id->alias) == 0;
  }
  default:
    return false;
  }
}

// The own certificate named by `id` (the first when none is named).
OwnEntry* FindOwn(Context& ctx, const TCertId* id) {
  // The pointer leads into ctx.own and is valid only while that vector is not changed. A null
  // result means that no entry matched or that there are no own certificates.
  for (auto& entry : ctx.own)
    if (CertMatchesId(entry.cert.get(), id))
      return &entry;
  return nullptr;
}

// Only borrows the certificates, so the stack must be dropped before the context changes or goes
// away. Own certificates come first and are found first in a search.
Own<STACK_OF(X509)> AllCerts(Context& ctx) {
  Own<STACK_OF(X509)> stack(sk_X509_new_null());
  for (auto& entry : ctx.own)
    sk_X509_push(stack.get(), entry.cert.get());
  for (auto& cert : ctx.store)
    sk_X509_push(stack.get(), cert.get());
  return stack;
}

// Decides a certificate's role in VerifyChain: trust anchor when it names itself as issuer,
// intermediate otherwise.
bool SelfSigned(X509* x) {
  return X509_check_issued(x, x) == X509_V_OK;
}

// Looks through the lists whose issuer is the certificate's issuer, and goes on to the next list
// when one does not contain it. A certificate with no matching list counts as not revoked.
bool IsRevoked(Context& ctx, X509* x) {
  for (auto& crl : ctx.crls) {
    if (X509_NAME_cmp(X509_CRL_get_issuer(crl.get()), X509_get_issuer_name(x)) != 0)
      continue;
    X509_REVOKED* entry = nullptr;
    // OpenSSL answers 2 for an entry that says the certificate was removed from the list, so only
    // the value 1 means revoked.
    if (X509_CRL_get0_by_cert(crl.get(), &entry, x) == 1)
      return true;
  }
  return false;
}

// Checks the chain of a certificate against the self-signed certificates of the stores.
uint32_t VerifyChain(Context& ctx, X509* x, time_t at) {
  Own<X509_STORE> store(X509_STORE_new());
  // Intermediates go here: OpenSSL may use them to build the path, but a path has to end at a
  // certificate in `store`.
  Own<STACK_OF(X509)> untrusted(sk_X509_new_null());
  for (auto* list : {&ctx.store}) {
    for (auto& cert : *list)
      if (SelfSigned(cert.get()))
        X509_STORE_add_cert(store.get(), cert.get());
      else
        sk_X509_push(untrusted.get(), cert.get());
  }
  // Own certificates serve only as anchors, and only when self-signed. An own intermediate is not
  // offered for building the path.
  for (auto& entry : ctx.own)
    if (SelfSigned(entry.cert.get()))
      X509_STORE_add_cert(store.get(), entry.cert.get());
  Own<X509_STORE_CTX> verify(X509_STORE_CTX_new());
  X509_STORE_CTX_init(verify.get(), store.get(), x, untrusted.get());
  // Validity is judged at the given moment and not at the current one, so
  // VCERT_VerifyCertificatePolicy can ask about another time. The revocation lookup below does not
  // depend on that moment.
  X509_STORE_CTX_set_time(verify.get(), 0, at);
  X509_STORE_CTX_set_purpose(verify.get(), X509_PURPOSE_ANY);
  const int ok = X509_verify_cert(verify.get());
  // Revocation is looked up only after the chain has been accepted, and for the certificate
  // itself, not for its issuers. An expired certificate that is also revoked is therefore reported
  // as expired.
  if (ok == 1)
    return IsRevoked(ctx, x) ? FAIL(kRevoked, NameText(X509_get_subject_name(x))) : kOk;
  const int error = X509_STORE_CTX_get_error(verify.get());
  const std::string why = X509_verify_cert_error_string(error);
  // Both time errors share one status; the text from OpenSSL, added as data, tells them apart.
  if (error == X509_V_ERR_CERT_HAS_EXPIRED || error == X509_V_ERR_CERT_NOT_YET_VALID)
    return FAIL(kExpired, why);
  return FAIL(kChain, why);
}

// The opaque handle given to callers is a Context pointer, released to them by VCERT_InitializeEx
// or VCERT_DuplicateContext.
Context* Ctx(void* ctx) {
  return static_cast<Context*>(ctx);
}

// ---- CMS work

uint32_t SignBytes(Context& ctx, const TSignParams* params, const Bytes& input, bool detached,
                   const Bytes& existing, Bytes& output) {
  // Common path of all the signing entry points. It checks in the order existing signature,
  // certificate, key usage, private key, and the first obstacle decides the status; `output` is
  // written only on success.
  if (!existing.empty())
    return FAIL(kNotSupported, "adding to an existing signature");
  // Without parameters, or without a certificate named in them, the first own certificate signs.
  OwnEntry* entry = FindOwn(ctx, params ? params->MyCert : nullptr);
  if (!entry)
    return FAIL(kNotFound, "own certificate");
  // A certificate without the key usage extension has no bits set and is refused here too.
  if (!(KeyUsageBits(entry->cert.get()) & (1u << KEYUSAGE_DIGITAL_SIGNATURE)))
    return FAIL(kKeyUsage, "digital signature");
  Own<EVP_PKEY> key = LoadKey(ctx, *entry);
  if (!key)
    return FAIL(kNoPrivateKey, NameText(X509_get_subject_name(entry->cert.get())));
  // CMS_BINARY keeps OpenSSL from rewriting line ends, so the signature covers exactly the bytes
  // given. With CMS_DETACHED the content is left out of the output and has to be supplied again
  // for verification.
  unsigned flags = CMS_BINARY | (detached ? CMS_DETACHED : 0u);
  // Unless the caller sets this flag, the signer's certificate is not embedded. A verifier must
  // then have it in its own stores, or the signer ends as kSignerNotFound.
  if (!params || !(params->Flag & 8))
    flags |= CMS_NOCERTS;
  auto in = MemBio(input);
  Own<CMS_ContentInfo> cms(CMS_sign(entry->cert.get(), key.get(), nullptr, in.get(), flags));
  if (!cms)
    return FAIL(kInternal, "CMS_sign");
  output = CmsDer(cms.get());
  return kOk;
}

// Verifies every signer of a signed message; `content` receives the signed content.
uint32_t VerifyBytes(Context& ctx, const TVerifyParams* params, const Bytes& input,
                     const Bytes* detachedData, Bytes* content, TVerifyResult* result) {
  // Cleared before the first check, so the caller can pass the result to VCERT_FreeVerifyResult
  // after an early failure as well.
  if (result)
    std::memset(static_cast<void*>(result), 0, sizeof(*result));
  Own<CMS_ContentInfo> cms = ParseCms(input);
  if (!cms)
    return FAIL(kBadFormat, "not a CMS message");
  if (OBJ_obj2nid(CMS_get0_type(cms.get())) != NID_pkcs7_signed)
    return FAIL(kNotSigned, "not signed data");
  Own<BIO> data;
  if (detachedData)
    data = MemBio(*detachedData);
  // Returns a chain that computes the digests while data are read through it. Its source is the
  // detached data when given, otherwise the content inside the message.
  BIO* chain = CMS_dataInit(cms.get(), data.get());
  if (!chain)
    return FAIL(kBadFormat, "no content");
  Bytes signedContent;
  char buffer[4096];
  // The chain must be read to its end before any signer is checked: the digests compared below
  // exist only after all the content has passed through it.
  for (int n; (n = BIO_read(chain, buffer, sizeof(buffer))) > 0;)
    signedContent.append(buffer, static_cast<std::size_t>(n));

  STACK_OF(CMS_SignerInfo)* signers = CMS_get0_SignerInfos(cms.get());
  const int count = sk_CMS_SignerInfo_num(signers);
  // These come with references of their own and are released by sk_X509_pop_free, unlike `known`,
  // whose certificates belong to the context.
  STACK_OF(X509)* embedded = CMS_get1_certs(cms.get());
  Own<STACK_OF(X509)> known = AllCerts(ctx);
  const uint32_t info = params ? params->Info : 0;
  std::vector<TSignStatus> statuses;
  // A message without signers starts as not valid; it ends as kNotSigned further down.
  bool allValid = count > 0;
  for (int i = 0; i < count; ++i) {
    CMS_SignerInfo* si = sk_CMS_SignerInfo_value(signers, i);
    X509* signer = nullptr;
    // Certificates embedded in the message are tried before those of the stores, and `!signer`
    // stops at the first match. An embedded certificate only identifies the signer: VerifyChain
    // still decides on it with the context's own anchors.
    for (STACK_OF(X509) * list : {embedded, known.get()})
      for (int j = 0; !signer && list && j < sk_X509_num(list); ++j)
        if (CMS_SignerInfo_cert_cmp(si, sk_X509_value(list, j)) == 0)
          signer = sk_X509_value(list, j);
    TSignStatus status{};
    if (!signer) {
      status.Status = FAIL(kSignerNotFound, "signer " + std::to_string(i));
    } else {
      CMS_SignerInfo_set1_signer_cert(si, signer);
      // With signed attributes the signature covers the attributes, and these carry the digest of
      // the content, so both steps are needed. Without attributes there is nothing to check here,
      // and the next call verifies the signature over the content directly.
      const bool attrsOk = CMS_signed_get_attr_count(si) <= 0 || CMS_SignerInfo_verify(si) == 1;
      const bool contentOk = attrsOk && CMS_SignerInfo_verify_content(si, chain) == 1;
      if (!contentOk)
        status.Status = FAIL(kBadSignature, "signer " + std::to_string(i));
      else
        status.Status = VerifyChain(ctx, signer, std::time(nullptr));
      const int at = CMS_signed_get_attr_by_NID(si, NID_pkcs9_signingTime, -1);
      // The signing time is optional and is stated by the signer. The status keeps 0 when it is
      // absent or has another type. The chain is checked for the current time, not for this one.
      if (at >= 0) {
        X509_ATTRIBUTE* attribute = CMS_signed_get_attr(si, at);
        ASN1_TYPE* value = X509_ATTRIBUTE_get0_type(attribute, 0);
        if (value && (value->type == V_ASN1_UTCTIME || value->type == V_ASN1_GENERALIZEDTIME))
          status.Time = UnixTime(reinterpret_cast<ASN1_TIME*>(value->value.ptr));
      }
      // A certificate record is made only when the caller asked for some fields; otherwise Cert
      // stays null.
      if (info) {
        status.Cert = static_cast<TCertificate*>(std::malloc(sizeof(TCertificate)));
        FillCert(signer, info, *status.Cert);
      }
    }
    if (status.Status != kOk)
      allValid = false;
    statuses.push_back(status);
  }
  sk_X509_pop_free(embedded, X509_free);
  // The detached data belong to `data`: free the chain only up to them.
  while (chain && chain != data.get()) {
    BIO* next = BIO_pop(chain);
    BIO_free(chain);
    chain = next;
  }
  // Ownership of the certificate records passes to the caller with this plain copy, so they must
  // not be freed here. Without a result nobody else would release them, which the other branch
  // does.
  if (result && !statuses.empty()) {
    result->SignNum = static_cast<uint32_t>(statuses.size());
    result->Signs = static_cast<TSignStatus*>(std::malloc(statuses.size() * sizeof(TSignStatus)));
    std::memcpy(static_cast<void*>(result->Signs), statuses.data(),
                statuses.size() * sizeof(TSignStatus));
  } else {
    for (auto& status : statuses)
      if (status.Cert) {
        FreeCertContents(*status.Cert);
        std::free(status.Cert);
      }
  }
  if (content)
    *content = signedContent;
  if (count == 0)
    return FAIL(kNotSigned, "no signers");
  // No FAIL here, because each failed signer has already added its own line. With two signers, one
  // valid and one unknown, the call returns kBadSignature while the statuses read kOk and
  // kSignerNotFound.
  return allValid ? kOk : kBadSignature;
}

uint32_t EncryptBytes(Context&, const TEncryptParams* params, const Bytes& input, Bytes& output) {
  // Common path of the encrypting entry points. One unusable receiver fails the whole call, so a
  // message is not produced for only some of them.
  if (!params || params->ReceiverNum == 0 || !params->Receivers)
    return FAIL(kBadParameter, "no receivers");
  Own<STACK_OF(X509)> receivers(sk_X509_new_null());
  // Owns the parsed certificates while `receivers` only borrows them; they have to stay alive
  // until CMS_encrypt is done.
  std::vector<Own<X509>> keep;
  for (uint32_t i = 0; i < params->ReceiverNum; ++i) {
    const TCertificate& receiver = params->Receivers[i];
    // Only the DER form of a receiver is used. A record obtained without FIELD_CERTENCODED in its
    // mask therefore fails here, even if its other fields are filled.
    Own<X509> cert = ParseDer(BlockBytes(&receiver.CertEncoded));
    if (!cert)
      return FAIL(kBadParameter, "receiver " + std::to_string(i) + " has no DER form");
    // The mask covers bits 2, 3 and 4 of the key usage, and one of them is enough.
    if (!(KeyUsageBits(cert.get()) & 0x1C))
      return FAIL(kKeyUsage, "receiver " + std::to_string(i));
    sk_X509_push(receivers.get(), cert.get());
    keep.push_back(std::move(cert));
  }
  auto in = MemBio(input);
  Own<CMS_ContentInfo> cms(CMS_encrypt(receivers.get(), in.get(), EVP_aes_256_cbc(), CMS_BINARY));
  if (!cms)
    return FAIL(kInternal, "CMS_encrypt");
  output = CmsDer(cms.get());
  return kOk;
}

uint32_t DecryptBytes(Context& ctx, const Bytes& input, Bytes& output) {
  // Tries the own keys one after another and ignores which recipient the message names. Entries
  // whose key cannot be opened are passed over, so a wrong PIN ends as kNoRecipientKey, with
  // OpenSSL's reasons in the error stack.
  Own<CMS_ContentInfo> cms = ParseCms(input);
  if (!cms)
    return FAIL(kBadFormat, "not a CMS message");
  if (OBJ_obj2nid(CMS_get0_type(cms.get())) != NID_pkcs7_enveloped)
    return FAIL(kNotEncrypted, "not enveloped data");
  for (auto& entry : ctx.own) {
    Own<EVP_PKEY> key = LoadKey(ctx, entry);
    if (!key)
      continue;
    // A new output for each attempt, so that bytes written during a failed attempt cannot end up
    // in the result.
    Own<BIO> out(BIO_new(BIO_s_mem()));
    if (CMS_decrypt(cms.get(), key.get(), entry.cert.get(), nullptr, out.get(), CMS_BINARY) == 1) {
      output = BioBytes(out.get());
      // Keys that did not fit have left errors behind; after a success they must not linger.
      ERR_clear_error();
      return kOk;
    }
  }
  return FAIL(kNoRecipientKey, "no own key opens the message");
}

void FillCmsId(TCmsCertID& id, const ASN1_OCTET_STRING* keyId, const X509_NAME* issuer,
               const ASN1_INTEGER* serial) {
  // A signer or recipient is named either by key identifier or by issuer and serial number. A
  // non-null keyId selects the first form. The strings are allocated here and released by
  // FreeCmsId.
  std::memset(static_cast<void*>(&id), 0, sizeof(id));
  if (keyId) {
    id._type = CMS_CERTID_SUBJKEYID;
    id.SubjKeyId =
        Dup(Hex(ASN1_STRING_get0_data(keyId), static_cast<std::size_t>(ASN1_STRING_length(keyId))));
  } else {
    id._type = CMS_CERTID_ISSUER_SERIAL;
    id.Issuer = Dup(issuer ? NameText(issuer) : std::string());
    id.SerialNumber = Dup(serial ? SerialText(serial) : std::string());
  }
}

void FreeCmsId(TCmsCertID& id) {
  // Must choose by _type just as FillCmsId did, so that only members belonging to the stored form
  // are freed.
  if (id._type == CMS_CERTID_SUBJKEYID) {
    std::free(id.SubjKeyId);
  } else {
    std::free(id.Issuer);
    std::free(id.SerialNumber);
    std::free(id.CertHash);
  }
}

void ToCertId(const TCmsCertID& from, TCertId& to) {
  // Converts to the version 5 form of the id. The strings are duplicated, because the caller frees
  // the source with VCERT_CmsFreeMsgInf right afterwards.
  std::memset(static_cast<void*>(&to), 0, sizeof(to));
  if (from._type == CMS_CERTID_SUBJKEYID) {
    to.ChoiceType = ID_KEYID;
    to.KeyId = Dup(from.SubjKeyId ? from.SubjKeyId : "");
  } else {
    to.ChoiceType = ID_ISSUER_AND_SERIAL;
    to.ias.Issuer = Dup(from.Issuer ? from.Issuer : "");
    to.ias.SerialNumber = Dup(from.SerialNumber ? from.SerialNumber : "");
  }
}

void FreeCertIdContents(TCertId& id) {
  // Releases what ToCertId allocated for the two forms it creates; other kinds of id are left
  // alone.
  if (id.ChoiceType == ID_KEYID) {
    std::free(id.KeyId);
  } else if (id.ChoiceType == ID_ISSUER_AND_SERIAL) {
    std::free(id.ias.Issuer);
    std::free(id.ias.SerialNumber);
  }
}

uint32_t MessageInfo(const Bytes& input, TCmsMsgInf& info) {
  // Cleared first, so that after a parse failure the counts are 0 and the pointers null, and
  // releasing the record touches nothing.
  std::memset(static_cast<void*>(&info), 0, sizeof(info));
  Own<CMS_ContentInfo> cms = ParseCms(input);
  if (!cms)
    return FAIL(kBadFormat, "not a CMS message");
  const int type = OBJ_obj2nid(CMS_get0_type(cms.get()));
  if (type == NID_pkcs7_signed) {
    info._type = CMS_MSG_SIGNED;
    STACK_OF(CMS_SignerInfo)* signers = CMS_get0_SignerInfos(cms.get());
    const int count = sk_CMS_SignerInfo_num(signers);
    info.SignerNum = static_cast<uint32_t>(count > 0 ? count : 0);
    // One element more than needed is allocated, so the array is a real allocation even when there
    // are no signers.
    info.Signers = static_cast<TCmsSigInf*>(std::calloc(info.SignerNum + 1, sizeof(TCmsSigInf)));
    for (int i = 0; i < count; ++i) {
      ASN1_OCTET_STRING* keyId = nullptr;
      X509_NAME* issuer = nullptr;
      ASN1_INTEGER* serial = nullptr;
      // Fills either keyId or the pair of issuer and serial number. The pointers belong to the
      // message, so FillCmsId has to copy the texts before `cms` is freed.
      CMS_SignerInfo_get0_signer_id(sk_CMS_SignerInfo_value(signers, i), &keyId, &issuer, &serial);
      FillCmsId(info.Signers[i].SignerId, keyId, issuer, serial);
    }
  } else if (type == NID_pkcs7_enveloped) {
    info._type = CMS_MSG_ENVELOPED;
    std::vector<TCmsRecInf> recipients;
    STACK_OF(CMS_RecipientInfo)* infos = CMS_get0_RecipientInfos(cms.get());
    for (int i = 0; i < sk_CMS_RecipientInfo_num(infos); ++i) {
      CMS_RecipientInfo* ri = sk_CMS_RecipientInfo_value(infos, i);
      ASN1_OCTET_STRING* keyId = nullptr;
      X509_NAME* issuer = nullptr;
      ASN1_INTEGER* serial = nullptr;
      if (CMS_RecipientInfo_type(ri) == CMS_RECIPINFO_TRANS) {
        CMS_RecipientInfo_ktri_get0_signer_id(ri, &keyId, &issuer, &serial);
        TCmsRecInf rec{};
        rec.Index = static_cast<uint32_t>(i);
        FillCmsId(rec.RecipientId, keyId, issuer, serial);
        recipients.push_back(rec);
      } else if (CMS_RecipientInfo_type(ri) == CMS_RECIPINFO_AGREE) {
        // One key agreement entry can serve several recipients. They all get the Index of that
        // entry: a message with one key transport entry and one agreement entry for two keys
        // yields three records with Index 0, 1 and 1.
        STACK_OF(CMS_RecipientEncryptedKey)* keys = CMS_RecipientInfo_kari_get0_reks(ri);
        for (int k = 0; k < sk_CMS_RecipientEncryptedKey_num(keys); ++k) {
          ASN1_GENERALIZEDTIME* date = nullptr;
          CMS_OtherKeyAttribute* other = nullptr;
          CMS_RecipientEncryptedKey_get0_id(sk_CMS_RecipientEncryptedKey_value(keys, k), &keyId,
                                            &date, &other, &issuer, &serial);
          TCmsRecInf rec{};
          rec.Index = static_cast<uint32_t>(i);
          FillCmsId(rec.RecipientId, keyId, issuer, serial);
          recipients.push_back(rec);
        }
      }
    }
    info.RecipientNum = static_cast<uint32_t>(recipients.size());
    info.Recipients =
        static_cast<TCmsRecInf*>(std::calloc(recipients.size() + 1, sizeof(TCmsRecInf)));
    // Copies the records as plain bytes, which also hands over their strings; the vector's
    // elements free nothing themselves.
    std::memcpy(static_cast<void*>(info.Recipients), recipients.data(),
                recipients.size() * sizeof(TCmsRecInf));
    info.CipherAlg = Dup("aes-256-cbc");
  } else {
    info._type = CMS_MSG_OTHER;
  }
  return kOk;
}

uint32_t HashBytes(const char* alg, const Bytes& input, TMemBlk* out) {
  // A null or empty name means SHA-256; otherwise OpenSSL looks the digest up by its name, and an
  // unknown one is a parameter error.
  const EVP_MD* md = alg && *alg ? EVP_get_digestbyname(alg) : EVP_sha256();
  if (!md)
    return FAIL(kBadParameter, std::string("hash ") + alg);
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned length = 0;
  EVP_Digest(input.data(), input.size(), digest, &length, md, nullptr);
  return PutOut(out, Bytes(reinterpret_cast<char*>(digest), length));
}

// A version of ReadFile that records the failure along with the file name.
uint32_t FileIn(const char* name, Bytes& bytes) {
  return ReadFile(name, bytes) ? kOk : FAIL(kFileError, name ? name : "(no name)");
}

uint32_t FileOut(const char* name, const Bytes& bytes) {
  return WriteFile(name, bytes) ? kOk : FAIL(kFileError, name ? name : "(no name)");
}

void FillSender(Context& ctx, const TDecryptParams* params, const Bytes& signedData,
                TDecryptResult* result) {
  if (!result)
    return;
  // Names the sender of a decrypted message from its first signer. It checks no signature and
  // records no failure: each caller runs VerifyBytes on the same data next, and that call reports
  // what is wrong.
  std::memset(static_cast<void*>(result), 0, sizeof(*result));
  if (!params || !params->Info)
    return;
  Own<CMS_ContentInfo> cms = ParseCms(signedData);
  if (!cms || OBJ_obj2nid(CMS_get0_type(cms.get())) != NID_pkcs7_signed)
    return;
  STACK_OF(CMS_SignerInfo)* signers = CMS_get0_SignerInfos(cms.get());
  if (sk_CMS_SignerInfo_num(signers) < 1)
    return;
  STACK_OF(X509)* embedded = CMS_get1_certs(cms.get());
  Own<STACK_OF(X509)> known = AllCerts(ctx);
  CMS_SignerInfo* si = sk_CMS_SignerInfo_value(signers, 0);
  X509* signer = nullptr;
  for (STACK_OF(X509) * list : {embedded, known.get()})
    for (int j = 0; !signer && list && j < sk_X509_num(list); ++j)
      if (CMS_SignerInfo_cert_cmp(si, sk_X509_value(list, j)) == 0)
        signer = sk_X509_value(list, j);
  // The record is filled before the embedded certificates are released, since `signer` may be one
  // of them.
  if (signer)
    FillCert(signer, params->Info, result->Sender);
  sk_X509_pop_free(embedded, X509_free);
}

// ---- the secure channel: ECDH on P-256, keys from SHA-256, AES-256-GCM per block.

struct Connection {
  // State of one end of the channel, carried from step to step. This flag fixes the role: each
  // step refuses the wrong side, and Seal derives the direction of a block from it.
  bool client;
  // The own half of the key agreement, made new for each connection in step 1 or step 2. The later
  // steps test it to make sure that the earlier one has run.
  Own<EVP_PKEY> ephemeral;
  // The handshake messages exchanged so far, byte for byte. Signatures, session key and final MAC
  // all depend on it, so both ends must append the same bytes in the same order.
  Bytes transcript;
  unsigned char key[32];
  // Set once the peer has been verified: on the server in step 4, on the client in step 5. Blocks
  // are refused before that.
  bool ready = false;
  // Number of blocks processed in this direction, which goes into the nonce. It must not be reset
  // or repeated while the key stays the same, because AES-GCM does not tolerate a reused nonce.
  uint64_t sent = 0;
  uint64_t received = 0;
  Bytes peerCert;
};

Own<EVP_PKEY> NewEphemeral() {
  return Own<EVP_PKEY>(EVP_EC_gen("P-256"));
}

Bytes PublicDer(EVP_PKEY* key) {
  unsigned char* der = nullptr;
  const int length = i2d_PUBKEY(key, &der);
  Bytes bytes(reinterpret_cast<char*>(der), length > 0 ? static_cast<std::size_t>(length) : 0);
  OPENSSL_free(der);
  return bytes;
}

// Computes the session key as SHA-256 over the shared secret followed by the transcript. Both ends
// call it when the transcript holds exactly messages 1 and 2; calling it a step earlier or later
// on one side would give two different keys.
bool DeriveKey(Connection& c, const Bytes& peerPublic) {
  const unsigned char* p = reinterpret_cast<const unsigned char*>(peerPublic.data());
  Own<EVP_PKEY> peer(d2i_PUBKEY(nullptr, &p, static_cast<long>(peerPublic.size())));
  if (!peer)
    return false;
  Own<EVP_PKEY_CTX> derive(EVP_PKEY_CTX_new(c.ephemeral.get(), nullptr));
  std::size_t length = 0;
  if (EVP_PKEY_derive_init(derive.get()) != 1 ||
      EVP_PKEY_derive_set_peer(derive.get(), peer.get()) != 1 ||
      EVP_PKEY_derive(derive.get(), nullptr, &length) != 1)
    return false;
  Bytes secret(length, '\0');
  if (EVP_PKEY_derive(derive.get(), reinterpret_cast<unsigned char*>(secret.data()), &length) != 1)
    return false;
  secret.resize(length);
  secret += c.transcript;
  SHA256(reinterpret_cast<const unsigned char*>(secret.data()), secret.size(), c.key);
  // The buffer holds the raw shared secret, so it is wiped before it is released.
  OPENSSL_cleanse(secret.data(), secret.size());
  return true;
}

// Length-prefixed fields of the handshake messages.
void PutField(Bytes& message, const Bytes& field) {
  // Four length bytes, highest first, and then the field: 300 bytes are announced as 00 00 01 2C.
  // An empty field is just four zero bytes and still takes its place in the message.
  const uint32_t length = static_cast<uint32_t>(field.size());
  for (int shift = 24; shift >= 0; shift -= 8)
    message += static_cast<char>((length >> shift) & 0xFF);
  message += field;
}

bool TakeField(const Bytes& message, std::size_t& at, Bytes& field) {
  // Keeps `at` within the message, so the subtraction cannot wrap around. The announced length is
  // compared with what is left before anything is copied; a message cut short gives false.
  if (message.size() - at < 4)
    return false;
  uint32_t length = 0;
  for (int i = 0; i < 4; ++i)
    length = (length << 8) | static_cast<unsigned char>(message[at + i]);
  at += 4;
  if (message.size() - at < length)
    return false;
  field = message.substr(at, length);
  at += length;
  return true;
}

bool SignWith(Context& ctx, const Bytes& data, Bytes& signature) {
  // Signs as the first own certificate, the same one whose DER form the handshake steps send. The
  // peer can verify the signature only while the two stay in line.
  if (ctx.own.empty())
    return false;
  Own<EVP_PKEY> key = LoadKey(ctx, ctx.own.front());
  if (!key)
    return false;
  EVP_MD_CTX* md = EVP_MD_CTX_new();
  std::size_t length = 0;
  bool ok = EVP_DigestSignInit(md, nullptr, EVP_sha256(), nullptr, key.get()) == 1 &&
            EVP_DigestSign(md, nullptr, &length,
                           reinterpret_cast<const unsigned char*>(data.data()), data.size()) == 1;
  if (ok) {
    signature.assign(length, '\0');
    ok = EVP_DigestSign(md, reinterpret_cast<unsigned char*>(signature.data()), &length,
                        reinterpret_cast<const unsigned char*>(data.data()), data.size()) == 1;
    signature.resize(length);
  }
  EVP_MD_CTX_free(md);
  return ok;
}

// Verifies a peer's certificate against the stores and its signature over `data`.
bool VerifyPeer(Context& ctx, const Bytes& certDer, const Bytes& data, const Bytes& signature) {
  Own<X509> cert = ParseDer(certDer);
  // The certificate has to chain to an anchor of this side's own stores. The reason for a refusal
  // stays in the error stack, ahead of the handshake line that the caller adds.
  if (!cert || VerifyChain(ctx, cert.get(), std::time(nullptr)) != kOk)
    return false;
  EVP_MD_CTX* md = EVP_MD_CTX_new();
  const bool ok =
      EVP_DigestVerifyInit(md, nullptr, EVP_sha256(), nullptr, X509_get0_pubkey(cert.get())) == 1 &&
      EVP_DigestVerify(md, reinterpret_cast<const unsigned char*>(signature.data()),
                       signature.size(), reinterpret_cast<const unsigned char*>(data.data()),
                       data.size()) == 1;
  EVP_MD_CTX_free(md);
  return ok;
}

Bytes Mac(const Connection& c, const char* label) {
  // The label goes in front of the transcript, so this value cannot be mistaken for a MAC made for
  // another purpose. Both ends must have added message 3 before calling it.
  Bytes data = std::string(label) + c.transcript;
  unsigned char digest[32];
  unsigned length = 0;
  HMAC(EVP_sha256(), c.key, sizeof(c.key), reinterpret_cast<const unsigned char*>(data.data()),
       data.size(), digest, &length);
  return Bytes(reinterpret_cast<char*>(digest), length);
}

bool Seal(Connection& c, const Bytes& plain, Bytes& sealed, bool encrypt) {
  // Works in both directions. When encrypting, `sealed` becomes the ciphertext plus a 16-byte tag;
  // when decrypting, `plain` is that sealed block and `sealed` receives the text. Five bytes of
  // text give a block of 21 bytes.
  unsigned char iv[12] = {};
  // The counter moves on with each call and is not sent along, so blocks have to be opened in the
  // order in which they were sealed, without gaps.
  uint64_t counter = encrypt ? c.sent++ : c.received++;
  // The two directions use separate nonce spaces.
  iv[0] = (c.client == encrypt) ? 1 : 2;
  // Puts the counter, highest byte first, into bytes 4 to 11. The client's third block has counter
  // 2 and the nonce 01 00 00 00 00 00 00 00 00 00 00 02; the server uses the same one to open it,
  // since `client == encrypt` holds on both ends.
  for (int i = 0; i < 8; ++i)
    iv[4 + i] = static_cast<unsigned char>(counter >> (56 - 8 * i));
  Own<EVP_CIPHER_CTX> cipher(EVP_CIPHER_CTX_new());
  int length = 0;
  if (encrypt) {
    sealed.assign(plain.size() + 16, '\0');
    auto* out = reinterpret_cast<unsigned char*>(sealed.data());
    if (EVP_EncryptInit_ex(cipher.get(), EVP_aes_256_gcm(), nullptr, c.key, iv) != 1 ||
        EVP_EncryptUpdate(cipher.get(), out, &length,
                          reinterpret_cast<const unsigned char*>(plain.data()),
                          static_cast<int>(plain.size())) != 1 ||
        EVP_EncryptFinal_ex(cipher.get(), out + length, &length) != 1 ||
        EVP_CIPHER_CTX_ctrl(cipher.get(), EVP_CTRL_GCM_GET_TAG, 16, out + plain.size()) != 1)
      return false;
    return true;
  }
  // Anything shorter than the tag cannot be a sealed block, and the subtraction below would wrap
  // around.
  if (plain.size() < 16)
    return false;
  const std::size_t body = plain.size() - 16;
  sealed.assign(body, '\0');
  auto* out = reinterpret_cast<unsigned char*>(sealed.data());
  Bytes tag = plain.substr(body);
  return EVP_DecryptInit_ex(cipher.get(), EVP_aes_256_gcm(), nullptr, c.key, iv) == 1 &&
         EVP_DecryptUpdate(cipher.get(), out, &length,
                           reinterpret_cast<const unsigned char*>(plain.data()),
                           static_cast<int>(body)) == 1 &&
         EVP_CIPHER_CTX_ctrl(cipher.get(), EVP_CTRL_GCM_SET_TAG, 16, tag.data()) == 1 &&
         EVP_DecryptFinal_ex(cipher.get(), out + length, &length) == 1;
}

} // namespace

// ================= exported entry points =================

STANDIN_EXPORT uint32_t VCERT_AllocMem(uint32_t len, TMemBlk* blk) {
  if (!blk)
    return kBadParameter;
  // Allocates at least one byte, so a request for 0 bytes also gives a buffer that can be freed.
  // The memory is zeroed.
  blk->buf = static_cast<unsigned char*>(std::calloc(len ? len : 1, 1));
  blk->len = len;
  return kOk;
}

// The counterpart of all buffers allocated here, those from VCERT_AllocMem as well as those made
// by PutOut and the error functions.
STANDIN_EXPORT uint32_t VCERT_FreeMem(void* p) {
  std::free(p);
  return kOk;
}

// A form without parameters is enough for an unsupported function: with C linkage the exported
// symbol carries only the name, so it is found whatever arguments the caller declares.
STANDIN_EXPORT uint32_t VCERT_ReallocMem() {
  return kNotSupported;
}

STANDIN_EXPORT uint32_t VCERT_InitializeEx(uint32_t cryptProv, const void* params, void** ctx) {
  Begin();
  if (!params || !ctx)
    return FAIL(kBadParameter, "InitializeEx");
  // Held by a unique_ptr until the very end, so each early return frees what was loaded. The
  // caller's handle is written only on success.
  auto context = std::make_unique<Context>();
  std::string pse;
  std::string local;
  if (cryptProv == CRYPT_LOCAL) {
    const auto* p = static_cast<const TInitLocalParams*>(params);
    // The size field has to match this structure exactly, which catches a caller built against
    // another layout before the other fields are read.
    if (p->Size != sizeof(TInitLocalParams))
      return FAIL(kBadParameter, "Size");
    if (!p->Pse || !*p->Pse)
      return FAIL(kNoProfile, "no personal store");
    // The longer scheme comes first because StripScheme stops at the first match.
    pse = StripScheme(p->Pse, {"pse://signed/", "pse://"});
    local = StripScheme(p->LocalStore, {"file://"});
  } else if (cryptProv == CRYPT_CRSRV) {
    const auto* p = static_cast<const TInitRemoteParams*>(params);
    if (p->Size != sizeof(TInitRemoteParams) || p->ServerNum == 0 || !p->Servers)
      return FAIL(kBadParameter, "crypto servers");
    // A crypto server here is a folder holding the two stores.
    const std::string folder = StripScheme(p->Servers[0], {"ncacn_ip_tcp:"});
    pse = folder + "/local.pse";
    local = folder + "/local.gdbm";
    context->remote = true;
  } else {
    return FAIL(kBadParameter, "provider kind");
  }
  if (uint32_t status = LoadPem(pse, *context, true); status != kOk)
    return status;
  // The result is ignored on purpose: for a local store LoadPem reports kOk even when there is no
  // file.
  if (!local.empty())
    LoadPem(local, *context, false);
  *ctx = context.release();
  return kOk;
}

STANDIN_EXPORT uint32_t VCERT_Initialize() {
  return kNotSupported;
}

STANDIN_EXPORT uint32_t VCERT_Uninitialize(void* ctx) {
  Begin();
  if (!ctx)
    return FAIL(kBadParameter, "context");
  // Wipes the PIN before the memory goes back. Copies made by VCERT_DuplicateContext are not
  // affected and need a call of their own.
  Context* context = Ctx(ctx);
  WipeString(context->pin);
  delete context;
  return kOk;
}

STANDIN_EXPORT void* VCERT_DuplicateContext(void* ctx) {
  Begin();
  if (!ctx)
    return nullptr;
  // Certificates and revocation lists are shared by reference count, while the keys' PEM text and
  // the PIN are copied. Later imports or PIN changes in one context do not show in the other.
  const Context* from = Ctx(ctx);
  auto copy = std::make_unique<Context>();
  for (const auto& entry : from->own)
    copy->own.push_back({Share(entry.cert.get()), entry.keyPem});
  for (const auto& cert : from->store)
    copy->store.push_back(Share(cert.get()));
  for (const auto& crl : from->crls) {
    // The reference is taken before the new owner is created, because that owner will release one.
    X509_CRL_up_ref(crl.get());
    copy->crls.emplace_back(crl.get());
  }
  copy->pin = from->pin;
  copy->remote = from->remote;
  return copy.release();
}

STANDIN_EXPORT uint32_t VCERT_GetErrorText(uint32_t status, char* buf, uint32_t len) {
  // Does not touch the error stack. Text longer than the buffer is cut and still terminated, as
  // snprintf guarantees.
  if (!buf || len == 0)
    return kBadParameter;
  const char* text = TextOf(status);
  if (text)
    std::snprintf(buf, len, "%s", text);
  else
    std::snprintf(buf, len, "Unknown error 0x%08X", status);
  return kOk;
}

STANDIN_EXPORT uint32_t VCERT_GetErrorLineEx(void*, TMemBlk* text, TMemBlk* file, TMemBlk* data,
                                             uint32_t* line, uint32_t* code) {
  // Hands out the oldest line and removes it, so a caller loops until kNoData. There is no Begin
  // here, as it would clear the very stack being read.
  if (t_errors.empty())
    return kNoData;
  // Copied before the pop, which destroys the original. The blocks filled below are new
  // allocations that the caller frees; what they held before is overwritten.
  const ErrorLine entry = t_errors.front();
  t_errors.pop_front();
  if (text)
    SetBlock(*text, entry.text);
  if (file)
    SetBlock(*file, entry.file);
  if (data) {
    // A line without data gives a null buffer instead of the one-byte allocation SetBlock would
    // make, so there is nothing to free.
    if (entry.data.empty()) {
      data->len = 0;
      data->buf = nullptr;
    } else {
      SetBlock(*data, entry.data);
    }
  }
  if (line)
    *line = entry.line;
  if (code)
    *code = entry.code;
  return kOk;
}

STANDIN_EXPORT uint32_t VCERT_GetErrorLine() {
  return kNotSupported;
}

STANDIN_EXPORT uint32_t VCERT_FindCert(void* ctx, const TFindParams* params, TFindResult* result) {
  Begin();
  if (!ctx || !params || !result)
    return FAIL(kBadParameter, "FindCert");
  std::memset(static_cast<void*>(result), 0, sizeof(*result));
  Context& context = *Ctx(ctx);
  std::vector<X509*> candidates;
  // MyCert narrows only the own certificates; those of the store are added unless the flag below
  // excludes them. Own certificates come first in the result.
  for (auto& entry : context.own)
    if (!params->MyCert || CertMatchesId(entry.cert.get(), params->MyCert))
      candidates.push_back(entry.cert.get());
  if (!(params->Flag & 1))
    for (auto& cert : context.store)
      candidates.push_back(cert.get());
  const TCertificate& pattern = params->CertTemplate;
  std::vector<X509*> found;
  for (X509* x : candidates) {
    const auto same = [&](TCertField field, const char* wanted, const std::string& actual) {
      // A template field counts only when its bit in Fields is set, so a template without bits
      // matches all candidates. A set bit with a null text matches nothing.
      return !((pattern.Fields >> field) & 1u) || (wanted && actual == wanted);
    };
    if (same(FIELD_SERIAL, pattern.SerialNumber, SerialText(X509_get0_serialNumber(x))) &&
        same(FIELD_ISSUER, pattern.Issuer, NameText(X509_get_issuer_name(x))) &&
        (!((pattern.Fields >> FIELD_SUBJECT) & 1u) ||
         (pattern.Subject &&
          SubjectMatches(NameText(X509_get_subject_name(x)), pattern.Subject))) &&
        same(FIELD_KEYID, pattern.KeyId, KeyIdText(x)) &&
        same(FIELD_ALGORITHM, pattern.Algorithm, AlgorithmName(x)))
      found.push_back(x);
  }
  // No match is reported as an error and not as an empty result, so a successful call has at least
  // one record.
  if (found.empty())
    return FAIL(kNotFound, pattern.Subject ? pattern.Subject : "");
  result->Num = static_cast<uint32_t>(found.size());
  // All fields of a record are chosen by params->Info; the template has no influence on what is
  // filled in.
  result->Certs = static_cast<TCertificate*>(std::calloc(found.size(), sizeof(TCertificate)));
  for (std::size_t i = 0; i < found.size(); ++i)
    FillCert(found[i], params->Info, result->Certs[i]);
  return kOk;
}

STANDIN_EXPORT uint32_t VCERT_FreeFindResult(void*, TFindResult* result) {
  // Clearing the result makes a second call harmless.
  if (result) {
    std::free(result->Certs);
    std::memset(static_cast<void*>(result), 0, sizeof(*result));
  }
  return kOk;
}

STANDIN_EXPORT uint32_t VCERT_FreeCert(void*, TCertificate* cert) {
  if (cert)
    FreeCertContents(*cert);
  return kOk;
}

STANDIN_EXPORT uint32_t VCERT_FreeCertId() {
  return kNotSupported;
}
STANDIN_EXPORT uint32_t VCERT_CopyCert() {
  return kNotSupported;
}
STANDIN_EXPORT uint32_t VCERT_Match() {
  return kNotSupported;
}

STANDIN_EXPORT uint32_t VCERT_ParseCert(void*, const TMemBlk* der, uint32_t fields,
                                        TCertificate* cert) {
  Begin();
  if (!cert)
    return FAIL(kBadParameter, "ParseCert");
  Own<X509> x = ParseDer(BlockBytes(der));
  if (!x)
    return FAIL(kBadFormat, "not a DER certificate");
  // Needs no context: the certificate is only decoded, and no chain, date or revocation is looked
  // at.
  FillCert(x.get(), fields, *cert);
  return kOk;
}

STANDIN_EXPORT uint32_t VCERT_ImportMem(void* ctx, const TImportParams*, const TMemBlk* der) {
  Begin();
  if (!ctx)
    return FAIL(kBadParameter, "ImportMem");
  Own<X509> x = ParseDer(BlockBytes(der));
  if (!x)
    return FAIL(kBadFormat, "not a DER certificate");
  // The certificate lives in this context's memory only, and no file is written. A self-signed one
  // acts as a trust anchor for VerifyChain from now on. Importing the same certificate twice
  // stores it twice, and VCERT_FindCert then returns it twice.
  Ctx(ctx)->store.push_back(std::move(x));
  return kOk;
}

STANDIN_EXPORT uint32_t VCERT_ImportFile() {
  return kNotSupported;
}
STANDIN_EXPORT uint32_t VCERT_ExportMem() {
  return kNotSupported;
}
STANDIN_EXPORT uint32_t VCERT_ExportFile() {
  return kNotSupported;
}

STANDIN_EXPORT uint32_t VCERT_SetAuthData(void* ctx, const TMemBlk* auth) {
  Begin();
  if (!ctx)
    return FAIL(kBadParameter, "SetAuthData");
  Context& context = *Ctx(ctx);
  // The old PIN is wiped before the new one is assigned, since assigning could release the old
  // buffer with its contents.
  WipeString(context.pin);
  context.pin = BlockBytes(auth);
  // Tries the PIN on the first own key only. If that key exists and does not open, the PIN is
  // dropped again, so the context is left without one. An unencrypted key opens with any PIN, and
  // without a key there is nothing to try.
  if (!context.own.empty() && !context.own.front().keyPem.empty() &&
      !LoadKey(context, context.own.front())) {
    WipeString(context.pin);
    return FAIL(kNoPrivateKey, "PIN does not open the key");
  }
  return kOk;
}

STANDIN_EXPORT uint32_t VCERT_Authorize(void* ctx, const TCertId*, uint32_t function,
                                        const TMemBlk* auth) {
  Begin();
  if (!ctx || function == CRSRV_FUNC_NO)
    return FAIL(kBadParameter, "Authorize");
  Context& context = *Ctx(ctx);
  // Unlike VCERT_SetAuthData this stores the PIN without trying it, so a wrong one is noticed at
  // the first operation that needs a key.
  WipeString(context.pin);
  context.pin = BlockBytes(auth);
  return kOk;
}

STANDIN_EXPORT uint32_t VCERT_ShowCertificate(void*, const TMemBlk* der) {
  Begin();
  // No window here: a readable certificate is shown and closed at once.
  if (!ParseDer(BlockBytes(der)))
    return FAIL(kBadFormat, "not a DER certificate");
  // For a readable certificate this is the normal outcome, although it is not kOk; callers must
  // not take it for a failure to decode.
  return kCancelled;
}

STANDIN_EXPORT uint32_t VCERT_ShowCertificateEx() {
  return kNotSupported;
}

STANDIN_EXPORT uint32_t VCERT_UpdateCRLs(void* ctx) {
  Begin();
  // Nothing is fetched: the revocation lists stay those read when the context was opened.
  return ctx ? kOk : FAIL(kBadParameter, "UpdateCRLs");
}

STANDIN_EXPORT uint32_t VCERT_VerifyCert(void* ctx, const TVerifyParams* params, const TMemBlk* der,
                                         TCertificate* cert) {
  Begin();
  if (!ctx || !params || !cert)
    return FAIL(kBadParameter, "VerifyCert");
  Own<X509> x = ParseDer(BlockBytes(der));
  if (!x)
    return FAIL(kBadFormat, "not a DER certificate");
  // Looks only at the revocation lists and then fills the record. The chain, the dates and the
  // allowed usages are checked by VCERT_VerifyCertificatePolicy.
  if (IsRevoked(*Ctx(ctx), x.get()))
    return FAIL(kRevoked, SerialText(X509_get0_serialNumber(x.get())));
  FillCert(x.get(), params->Info, *cert);
  return kOk;
}

STANDIN_EXPORT uint32_t VCERT_VerifyCertificatePolicy(void* ctx, const TVerifyPolicyParams* params,
                                                      const TMemBlk* der) {
  Begin();
  // A size of 0 is accepted as "not stated"; any other value has to match the structure.
  if (!ctx || !params || (params->size != 0 && params->size != sizeof(TVerifyPolicyParams)))
    return FAIL(kBadParameter, "VerifyCertificatePolicy");
  Own<X509> x = ParseDer(BlockBytes(der));
  if (!x)
    return FAIL(kBadFormat, "not a DER certificate");
  // A check_time of 0 means now.
  const time_t at =
      params->check_time ? static_cast<time_t>(params->check_time) : std::time(nullptr);
  if (uint32_t status = VerifyChain(*Ctx(ctx), x.get(), at); status != kOk)
    return status;
  // The digital signature bit of the requested usage is compared with the certificate. A
  // certificate without the key usage extension fails this test.
  if ((params->keyusage & (1u << KEYUSAGE_DIGITAL_SIGNATURE)) &&
      !(KeyUsageBits(x.get()) & (1u << KEYUSAGE_DIGITAL_SIGNATURE)))
    return FAIL(kKeyUsage, "digital signature");
  const auto usages = ExtKeyUsages(x.get());
  // Every usage asked for has to be present, and the first one that is not ends the check, with
  // its number as the error data. A null entry becomes empty text and fails too.
  for (uint32_t i = 0; i < params->eku_num && params->extkeyusages; ++i) {
    const std::string wanted = params->extkeyusages[i] ? params->extkeyusages[i] : "";
    bool present = false;
    for (const auto& usage : usages)
      present = present || usage == wanted;
    if (!present)
      return FAIL(kExtKeyUsage, wanted);
  }
  return kOk;
}

STANDIN_EXPORT uint32_t VCERT_GenRandom(void* ctx, uint32_t len, TMemBlk* out) {
  Begin();
  if (!ctx || !out)
    return FAIL(kBadParameter, "GenRandom");
  Bytes bytes(len, '\0');
  // A length of 0 skips the generator and gives an empty result.
  if (len && RAND_bytes(reinterpret_cast<unsigned char*>(bytes.data()), static_cast<int>(len)) != 1)
    return FAIL(kInternal, "RAND_bytes");
  return PutOut(out, bytes);
}

STANDIN_EXPORT uint32_t VCERT_FreeVerifyResult(void*, TVerifyResult* result) {
  if (!result)
    return kOk;
  // Walks the statuses before the array that holds them is freed, and clears the result at the
  // end, so it can be passed in again.
  for (uint32_t i = 0; i < result->SignNum && result->Signs; ++i)
    std::free(result->Signs[i].Cert);
  std::free(result->Signs);
  std::memset(static_cast<void*>(result), 0, sizeof(*result));
  return kOk;
}

STANDIN_EXPORT uint32_t VCERT_FreeDecryptResult(void*, TDecryptResult* result) {
  // FreeCertContents also clears the record, so a repeated call does nothing. The record itself
  // belongs to the caller.
  if (result)
    FreeCertContents(result->Sender);
  return kOk;
}

STANDIN_EXPORT uint32_t VCERT_SignHashMem() {
  return kNotSupported;
}
STANDIN_EXPORT uint32_t VCERT_VerifyHashMem() {
  return kNotSupported;
}
STANDIN_EXPORT uint32_t VCERT_EncodeMem() {
  return kNotSupported;
}
STANDIN_EXPORT uint32_t VCERT_DecodeMem() {
  return kNotSupported;
}
STANDIN_EXPORT uint32_t VCERT_ParseCrl() {
  return kNotSupported;
}
STANDIN_EXPORT uint32_t VCERT_FreeCrl() {
  return kNotSupported;
}
STANDIN_EXPORT uint32_t VCERT_VerifyCrlPolicy() {
  return kNotSupported;
}
STANDIN_EXPORT uint32_t VCERT_ShowCrl() {
  return kNotSupported;
}
STANDIN_EXPORT uint32_t VCERT_ShowCrlEx() {
  return kNotSupported;
}

// ---- version 6

STANDIN_EXPORT uint32_t VCERT_BlkHashMem(void* ctx, const char* alg, const TMemBlk* in,
                                         TMemBlk* out) {
  Begin();
  return ctx ? HashBytes(alg, BlockBytes(in), out) : FAIL(kBadParameter, "context");
}

STANDIN_EXPORT uint32_t VCERT_BlkHashFile(void* ctx, const char* alg, const char* in,
                                          TMemBlk* out) {
  Begin();
  Bytes data;
  if (!ctx)
    return FAIL(kBadParameter, "context");
  if (uint32_t status = FileIn(in, data); status != kOk)
    return status;
  return HashBytes(alg, data, out);
}

STANDIN_EXPORT uint32_t VCERT_CmsBlkAttSignMem(void* ctx, const TSignParams* params,
                                               const TMemBlk* in, TMemBlk* out) {
  Begin();
  Bytes signedData;
  // The inner steps do not call Begin themselves; one call at the entry keeps the reasons from all
  // the stages together.
  uint32_t status = SignBytes(*Ctx(ctx), params, BlockBytes(in), false, Bytes(), signedData);
  return status != kOk ? status : PutOut(out, signedData);
}

STANDIN_EXPORT uint32_t VCERT_CmsBlkAttSignFile(void* ctx, const TSignParams* params,
                                                const char* in, const char* out) {
  Begin();
  Bytes data;
  Bytes signedData;
  uint32_t status = FileIn(in, data);
  // The file forms chain their stages through `status`: after the first failure the rest is
  // skipped, so no output file is created or truncated for a failed operation.
  if (status == kOk)
    status = SignBytes(*Ctx(ctx), params, data, false, Bytes(), signedData);
  return status != kOk ? status : FileOut(out, signedData);
}

STANDIN_EXPORT uint32_t VCERT_CmsBlkDetSignMem(void* ctx, const TSignParams* params,
                                               const TMemBlk* in, TMemBlk* out,
                                               const TMemBlk* existing) {
  Begin();
  Bytes signature;
  uint32_t status =
      SignBytes(*Ctx(ctx), params, BlockBytes(in), true, BlockBytes(existing), signature);
  return status != kOk ? status : PutOut(out, signature);
}

STANDIN_EXPORT uint32_t VCERT_CmsBlkDetSignFile(void* ctx, const TSignParams* params,
                                                const char* in, const char* sig,
                                                const char* existing) {
  Begin();
  Bytes data;
  Bytes previous;
  Bytes signature;
  uint32_t status = FileIn(in, data);
  // A null or empty name means that there is no earlier signature. A named file with content leads
  // to kNotSupported in SignBytes.
  if (status == kOk && existing && *existing)
    status = FileIn(existing, previous);
  if (status == kOk)
    status = SignBytes(*Ctx(ctx), params, data, true, previous, signature);
  return status != kOk ? status : FileOut(sig, signature);
}

STANDIN_EXPORT uint32_t VCERT_CmsBlkAttVerifyMem(void* ctx, const TVerifyParams* params,
                                                 const TMemBlk* in, TMemBlk* out,
                                                 TVerifyResult* result) {
  Begin();
  Bytes content;
  const uint32_t status = VerifyBytes(*Ctx(ctx), params, BlockBytes(in), nullptr, &content, result);
  // The content is also returned with kBadSignature, so a caller can show what a doubtful message
  // says and must look at the status before relying on it. A failure to write the output replaces
  // the verification status; `result` is filled by then and still has to be freed.
  if ((status == kOk || status == kBadSignature) && out)
    if (uint32_t written = PutOut(out, content); written != kOk)
      return written;
  return status;
}

STANDIN_EXPORT uint32_t VCERT_CmsBlkAttVerifyFile(void* ctx, const TVerifyParams* params,
                                                  const char* in, const char* out,
                                                  TVerifyResult* result) {
  Begin();
  Bytes data;
  Bytes content;
  if (uint32_t status = FileIn(in, data); status != kOk)
    return status;
  const uint32_t status = VerifyBytes(*Ctx(ctx), params, data, nullptr, &content, result);
  // Without an output name the message is only verified and its content dropped.
  if ((status == kOk || status == kBadSignature) && out && *out)
    if (uint32_t written = FileOut(out, content); written != kOk)
      return written;
  return status;
}

STANDIN_EXPORT uint32_t VCERT_CmsBlkDetVerifyMem(void* ctx, const TVerifyParams* params,
                                                 const TMemBlk* data, const TMemBlk* sig,
                                                 TVerifyResult* result) {
  Begin();
  // Kept in a variable because VerifyBytes reads it in place. Passing its address, even for empty
  // data, is what selects detached verification; null would mean attached content.
  const Bytes detached = BlockBytes(data);
  return VerifyBytes(*Ctx(ctx), params, BlockBytes(sig), &detached, nullptr, result);
}

STANDIN_EXPORT uint32_t VCERT_CmsBlkDetVerifyFile(void* ctx, const TVerifyParams* params,
                                                  const char* data, const char* sig,
                                                  TVerifyResult* result) {
  Begin();
  Bytes detached;
  Bytes signature;
  uint32_t status = FileIn(data, detached);
  if (status == kOk)
    status = FileIn(sig, signature);
  return status != kOk ? status
                       : VerifyBytes(*Ctx(ctx), params, signature, &detached, nullptr, result);
}

STANDIN_EXPORT uint32_t VCERT_CmsBlkEncryptMem(void* ctx, const TEncryptParams* params,
                                               const TMemBlk* in, TMemBlk* out) {
  Begin();
  Bytes sealed;
  uint32_t status = EncryptBytes(*Ctx(ctx), params, BlockBytes(in), sealed);
  return status != kOk ? status : PutOut(out, sealed);
}

STANDIN_EXPORT uint32_t VCERT_CmsBlkEncryptFile(void* ctx, const TEncryptParams* params,
                                                const char* in, const char* out) {
  Begin();
  Bytes data;
  Bytes sealed;
  uint32_t status = FileIn(in, data);
  if (status == kOk)
    status = EncryptBytes(*Ctx(ctx), params, data, sealed);
  return status != kOk ? status : FileOut(out, sealed);
}

STANDIN_EXPORT uint32_t VCERT_CmsBlkDecryptMem(void* ctx, const TDecryptParams* params,
                                               const TMemBlk* in, TMemBlk* out,
                                               TDecryptResult* result) {
  Begin();
  // The result is only cleared here. The sender is filled in by the functions that decrypt and
  // verify in one call, as it comes from the signature inside.
  if (result)
    std::memset(static_cast<void*>(result), 0, sizeof(*result));
  (void)params;
  Bytes plain;
  uint32_t status = DecryptBytes(*Ctx(ctx), BlockBytes(in), plain);
  return status != kOk ? status : PutOut(out, plain);
}

STANDIN_EXPORT uint32_t VCERT_CmsBlkDecryptFile(void* ctx, const TDecryptParams* params,
                                                const char* in, const char* out,
                                                TDecryptResult* result) {
  Begin();
  if (result)
    std::memset(static_cast<void*>(result), 0, sizeof(*result));
  (void)params;
  Bytes data;
  Bytes plain;
  uint32_t status = FileIn(in, data);
  if (status == kOk)
    status = DecryptBytes(*Ctx(ctx), data, plain);
  return status != kOk ? status : FileOut(out, plain);
}

STANDIN_EXPORT uint32_t VCERT_CmsBlkMsgInfMem(void*, const TMemBlk* in, TCmsMsgInf* info) {
  Begin();
  return info ? MessageInfo(BlockBytes(in), *info) : FAIL(kBadParameter, "info");
}

STANDIN_EXPORT uint32_t VCERT_CmsBlkMsgInfFile(void*, const char* in, TCmsMsgInf* info) {
  Begin();
  Bytes data;
  if (!info)
    return FAIL(kBadParameter, "info");
  // Cleared before the file is read, so the record can be released after a read failure too.
  std::memset(static_cast<void*>(info), 0, sizeof(*info));
  if (uint32_t status = FileIn(in, data); status != kOk)
    return status;
  return MessageInfo(data, *info);
}

STANDIN_EXPORT uint32_t VCERT_CmsFreeMsgInf(void*, TCmsMsgInf* info) {
  // A record of another message type owns no memory, and neither does a null one, so there is
  // nothing to do.
  if (!info || info->_type == CMS_MSG_OTHER)
    return kNoData;
  if (info->_type == CMS_MSG_SIGNED) {
    for (uint32_t i = 0; i < info->SignerNum; ++i)
      FreeCmsId(info->Signers[i].SignerId);
    // The array goes last, after the strings of its elements.
    std::free(info->Signers);
  } else {
    for (uint32_t i = 0; i < info->RecipientNum; ++i)
      FreeCmsId(info->Recipients[i].RecipientId);
    std::free(info->Recipients);
    std::free(info->CipherAlg);
  }
  std::memset(static_cast<void*>(info), 0, sizeof(*info));
  return kOk;
}

// Streaming and re-signing forms of version 6 that this provider does not offer.
#define STANDIN_UNSUPPORTED(name)                                                                  \
  STANDIN_EXPORT uint32_t VCERT_##name() {                                                         \
    return kNotSupported;                                                                          \
  }
// Each line below exports one function that returns kNotSupported, so a loader that requires the
// full set of names still succeeds. Supporting one means removing its line here and writing the
// real function.
STANDIN_UNSUPPORTED(CmsStrAttSignInitMem)
STANDIN_UNSUPPORTED(CmsStrAttSignUpdateMem)
STANDIN_UNSUPPORTED(CmsStrAttSignFinalMem)
STANDIN_UNSUPPORTED(CmsStrAttSignFile)
STANDIN_UNSUPPORTED(CmsStrDetSignInitMem)
STANDIN_UNSUPPORTED(CmsStrDetSignUpdateMem)
STANDIN_UNSUPPORTED(CmsStrDetSignFinalMem)
STANDIN_UNSUPPORTED(CmsStrDetSignFile)
STANDIN_UNSUPPORTED(CmsStrAttVerifyInitMem)
STANDIN_UNSUPPORTED(CmsStrAttVerifyUpdateMem)
STANDIN_UNSUPPORTED(CmsStrAttVerifyFinalMem)
STANDIN_UNSUPPORTED(CmsStrAttVerifyFile)
STANDIN_UNSUPPORTED(CmsStrDetVerifyInitMem)
STANDIN_UNSUPPORTED(CmsStrDetVerifyUpdateMem)
STANDIN_UNSUPPORTED(CmsStrDetVerifyFinalMem)
STANDIN_UNSUPPORTED(CmsStrDetVerifyFile)
STANDIN_UNSUPPORTED(CmsStrEncryptInitMem)
STANDIN_UNSUPPORTED(CmsStrEncryptUpdateMem)
STANDIN_UNSUPPORTED(CmsStrEncryptFinalMem)
STANDIN_UNSUPPORTED(CmsStrEncryptFile)
STANDIN_UNSUPPORTED(CmsStrDecryptInitMem)
STANDIN_UNSUPPORTED(CmsStrDecryptUpdateMem)
STANDIN_UNSUPPORTED(CmsStrDecryptFinalMem)
STANDIN_UNSUPPORTED(CmsStrDecryptFile)
STANDIN_UNSUPPORTED(CmsBlkSignAttachMem)
STANDIN_UNSUPPORTED(CmsBlkSignAttachFile)
STANDIN_UNSUPPORTED(CmsBlkSignDetachMem)
STANDIN_UNSUPPORTED(CmsBlkSignDetachFile)
STANDIN_UNSUPPORTED(CmsStrSignDetachInitMem)
STANDIN_UNSUPPORTED(CmsStrSignDetachUpdateMem)
STANDIN_UNSUPPORTED(CmsStrSignDetachFinalMem)
STANDIN_UNSUPPORTED(CmsStrSignDetachFile)
STANDIN_UNSUPPORTED(CmsStrMsgInfInitMem)
STANDIN_UNSUPPORTED(CmsStrMsgInfUpdateMem)
STANDIN_UNSUPPORTED(CmsStrMsgInfFinalMem)
STANDIN_UNSUPPORTED(CmsStrMsgInfFile)

// ---- version 5

STANDIN_EXPORT uint32_t VCERT_SignMem(void* ctx, const TSignParams* params, const TMemBlk* in,
                                      TMemBlk* out, uint32_t detached, const TMemBlk* existing) {
  Begin();
  Bytes signature;
  uint32_t status =
      SignBytes(*Ctx(ctx), params, BlockBytes(in), detached != 0, BlockBytes(existing), signature);
  return status != kOk ? status : PutOut(out, signature);
}

STANDIN_EXPORT uint32_t VCERT_SignFile(void* ctx, const TSignParams* params, const char* in,
                                       const char* out, uint32_t detached, const char* existing) {
  Begin();
  Bytes data;
  Bytes previous;
  Bytes signature;
  uint32_t status = FileIn(in, data);
  if (status == kOk && existing && *existing)
    status = FileIn(existing, previous);
  if (status == kOk)
    status = SignBytes(*Ctx(ctx), params, data, detached != 0, previous, signature);
  return status != kOk ? status : FileOut(out, signature);
}

namespace {
uint32_t SignedInfo(const Bytes& data, TSignedInfoResult* result) {
  if (!result)
    return FAIL(kBadParameter, "result");
  std::memset(static_cast<void*>(result), 0, sizeof(*result));
  TCmsMsgInf info;
  // Anything that is not a signed message, including data that are no message at all, is reported
  // alike as kNotSigned. The stack is cleared so that the line about the format from MessageInfo
  // does not stand before it.
  if (MessageInfo(data, info) != kOk || info._type != CMS_MSG_SIGNED) {
    VCERT_CmsFreeMsgInf(nullptr, &info);
    t_errors.clear();
    return FAIL(kNotSigned, "not signed data");
  }
  result->Num = info.SignerNum;
  // The spare element keeps the pointer non-null for a message without signers.
  result->Signers = static_cast<TCertId*>(std::calloc(info.SignerNum + 1, sizeof(TCertId)));
  for (uint32_t i = 0; i < info.SignerNum; ++i)
    ToCertId(info.Signers[i].SignerId, result->Signers[i]);
  // ToCertId has made copies, so the intermediate record can go.
  VCERT_CmsFreeMsgInf(nullptr, &info);
  return kOk;
}

uint32_t EncryptedInfo(const Bytes& data, TEncryptedInfoResult* result) {
  if (!result)
    return FAIL(kBadParameter, "result");
  std::memset(static_cast<void*>(result), 0, sizeof(*result));
  TCmsMsgInf info;
  // Here a parse failure keeps its own status, kBadFormat, while a readable message of another
  // type gives kNotEncrypted.
  const uint32_t status = MessageInfo(data, info);
  if (status != kOk)
    return status;
  if (info._type != CMS_MSG_ENVELOPED) {
    VCERT_CmsFreeMsgInf(nullptr, &info);
    return FAIL(kNotEncrypted, "not enveloped data");
  }
  result->Num = info.RecipientNum;
  result->Receivers = static_cast<TCertId*>(std::calloc(info.RecipientNum + 1, sizeof(TCertId)));
  for (uint32_t i = 0; i < info.RecipientNum; ++i)
    ToCertId(info.Recipients[i].RecipientId, result->Receivers[i]);
  VCERT_CmsFreeMsgInf(nullptr, &info);
  return kOk;
}
} // namespace

STANDIN_EXPORT uint32_t VCERT_SignedInfoMem(void*, const TMemBlk* in, TSignedInfoResult* result) {
  Begin();
  return SignedInfo(BlockBytes(in), result);
}

STANDIN_EXPORT uint32_t VCERT_SignedInfoFile(void*, const char* in, TSignedInfoResult* result) {
  Begin();
  Bytes data;
  if (uint32_t status = FileIn(in, data); status != kOk)
    return status;
  return SignedInfo(data, result);
}

STANDIN_EXPORT uint32_t VCERT_FreeSignedInfoResult(void*, TSignedInfoResult* result) {
  if (!result)
    return kOk;
  // Frees the strings of each id first and then the array; the cleared result can be passed in
  // again.
  for (uint32_t i = 0; i < result->Num && result->Signers; ++i)
    FreeCertIdContents(result->Signers[i]);
  std::free(result->Signers);
  std::memset(static_cast<void*>(result), 0, sizeof(*result));
  return kOk;
}

STANDIN_EXPORT uint32_t VCERT_EncryptMem(void* ctx, const TEncryptParams* params, const TMemBlk* in,
                                         TMemBlk* out) {
  Begin();
  Bytes sealed;
  uint32_t status = EncryptBytes(*Ctx(ctx), params, BlockBytes(in), sealed);
  return status != kOk ? status : PutOut(out, sealed);
}

STANDIN_EXPORT uint32_t VCERT_EncryptFile(void* ctx, const TEncryptParams* params, const char* in,
                                          const char* out) {
  // No Begin is needed in the forms that only forward, as the function they call does it.
  return VCERT_CmsBlkEncryptFile(ctx, params, in, out);
}

STANDIN_EXPORT uint32_t VCERT_SignAndEncryptMem(void* ctx, const TSignParams* sign,
                                                const TEncryptParams* enc, const TMemBlk* in,
                                                TMemBlk* out) {
  Begin();
  Bytes signedData;
  Bytes sealed;
  // Signs first and encrypts the signed message, so the signature is hidden from anyone who cannot
  // decrypt. VCERT_DecryptAndVerifyMem undoes the two steps in reverse order.
  uint32_t status = SignBytes(*Ctx(ctx), sign, BlockBytes(in), false, Bytes(), signedData);
  if (status == kOk)
    status = EncryptBytes(*Ctx(ctx), enc, signedData, sealed);
  return status != kOk ? status : PutOut(out, sealed);
}

STANDIN_EXPORT uint32_t VCERT_SignAndEncryptFile(void* ctx, const TSignParams* sign,
                                                 const TEncryptParams* enc, const char* in,
                                                 const char* out) {
  Begin();
  Bytes data;
  Bytes signedData;
  Bytes sealed;
  uint32_t status = FileIn(in, data);
  if (status == kOk)
    status = SignBytes(*Ctx(ctx), sign, data, false, Bytes(), signedData);
  if (status == kOk)
    status = EncryptBytes(*Ctx(ctx), enc, signedData, sealed);
  return status != kOk ? status : FileOut(out, sealed);
}

STANDIN_EXPORT uint32_t VCERT_DecryptMem(void* ctx, const TDecryptParams* params, const TMemBlk* in,
                                         TMemBlk* out, TDecryptResult* result) {
  return VCERT_CmsBlkDecryptMem(ctx, params, in, out, result);
}

STANDIN_EXPORT uint32_t VCERT_DecryptFile(void* ctx, const TDecryptParams* params, const char* in,
                                          const char* out, TDecryptResult* result) {
  return VCERT_CmsBlkDecryptFile(ctx, params, in, out, result);
}

STANDIN_EXPORT uint32_t VCERT_VerifyMem(void* ctx, const TVerifyParams* params, const TMemBlk* in,
                                        const TMemBlk* data, TMemBlk* out, TVerifyResult* result) {
  // With `data` given, `in` is the detached signature and `out` is not written. Without it `in` is
  // the whole signed message, whose content goes to `out`.
  if (data)
    return VCERT_CmsBlkDetVerifyMem(ctx, params, data, in, result);
  return VCERT_CmsBlkAttVerifyMem(ctx, params, in, out, result);
}

STANDIN_EXPORT uint32_t VCERT_VerifyFile(void* ctx, const TVerifyParams* params, const char* in,
                                         const char* data, const char* out, TVerifyResult* result) {
  if (data && *data)
    return VCERT_CmsBlkDetVerifyFile(ctx, params, data, in, result);
  return VCERT_CmsBlkAttVerifyFile(ctx, params, in, out, result);
}

STANDIN_EXPORT uint32_t VCERT_DecryptAndVerifyMem(void* ctx, const TDecryptParams* dec,
                                                  const TVerifyParams* ver, const TMemBlk* in,
                                                  TMemBlk* out, TDecryptResult* sender,
                                                  TVerifyResult* result) {
  Begin();
  // Cleared before decryption, so the sender can be released even when the message does not open.
  if (sender)
    std::memset(static_cast<void*>(sender), 0, sizeof(*sender));
  Bytes signedData;
  Bytes content;
  uint32_t status = DecryptBytes(*Ctx(ctx), BlockBytes(in), signedData);
  if (status != kOk)
    return status;
  // Done before the verification, so the sender is known to the caller even if a signature turns
  // out bad.
  FillSender(*Ctx(ctx), dec, signedData, sender);
  status = VerifyBytes(*Ctx(ctx), ver, signedData, nullptr, &content, result);
  // As in the plain verification, the content is also handed out with kBadSignature, and a failed
  // write replaces the status.
  if (status == kOk || status == kBadSignature)
    if (uint32_t written = PutOut(out, content); written != kOk)
      return written;
  return status;
}

STANDIN_EXPORT uint32_t VCERT_DecryptAndVerifyFile(void* ctx, const TDecryptParams* dec,
                                                   const TVerifyParams* ver, const char* in,
                                                   const char* out, TDecryptResult* sender,
                                                   TVerifyResult* result) {
  Begin();
  if (sender)
    std::memset(static_cast<void*>(sender), 0, sizeof(*sender));
  Bytes data;
  Bytes signedData;
  Bytes content;
  uint32_t status = FileIn(in, data);
  if (status == kOk)
    status = DecryptBytes(*Ctx(ctx), data, signedData);
  // Stops before the sender and the verification: without decrypted data there is nothing to look
  // at. `result` is not touched in that case.
  if (status != kOk)
    return status;
  FillSender(*Ctx(ctx), dec, signedData, sender);
  status = VerifyBytes(*Ctx(ctx), ver, signedData, nullptr, &content, result);
  if (status == kOk || status == kBadSignature)
    if (uint32_t written = FileOut(out, content); written != kOk)
      return written;
  return status;
}

STANDIN_EXPORT uint32_t VCERT_VerifyAndSignMem(void* ctx, const TVerifyParams* ver,
                                               const TSignParams* sign, const TMemBlk* in,
                                               TMemBlk* out, uint32_t detached,
                                               TVerifyResult* result) {
  Begin();
  Bytes content;
  Bytes signature;
  const uint32_t verified = VerifyBytes(*Ctx(ctx), ver, BlockBytes(in), nullptr, &content, result);
  // A bad signature does not stop the work: the content is signed anew and written, and the caller
  // learns of the old signature's state from the return value. Other failures leave no content to
  // sign.
  if (verified != kOk && verified != kBadSignature)
    return verified;
  uint32_t status = SignBytes(*Ctx(ctx), sign, content, detached != 0, Bytes(), signature);
  if (status == kOk)
    status = PutOut(out, signature);
  // A failure to sign or write takes precedence; otherwise the outcome of the verification is
  // returned, so kBadSignature here still comes with an output.
  return status != kOk ? status : verified;
}

STANDIN_EXPORT uint32_t VCERT_VerifyAndSignFile(void* ctx, const TVerifyParams* ver,
                                                const TSignParams* sign, const char* in,
                                                const char* out, uint32_t detached,
                                                TVerifyResult* result) {
  Begin();
  Bytes data;
  Bytes content;
  Bytes signature;
  if (uint32_t status = FileIn(in, data); status != kOk)
    return status;
  const uint32_t verified = VerifyBytes(*Ctx(ctx), ver, data, nullptr, &content, result);
  if (verified != kOk && verified != kBadSignature)
    return verified;
  uint32_t status = SignBytes(*Ctx(ctx), sign, content, detached != 0, Bytes(), signature);
  if (status == kOk)
    status = FileOut(out, signature);
  return status != kOk ? status : verified;
}

STANDIN_EXPORT uint32_t VCERT_EncryptedInfoMem(void*, const TMemBlk* in,
                                               TEncryptedInfoResult* result) {
  Begin();
  return EncryptedInfo(BlockBytes(in), result);
}

STANDIN_EXPORT uint32_t VCERT_EncryptedInfoFile(void*, const char* in,
                                                TEncryptedInfoResult* result) {
  Begin();
  Bytes data;
  if (uint32_t status = FileIn(in, data); status != kOk)
    return status;
  return EncryptedInfo(data, result);
}

STANDIN_EXPORT uint32_t VCERT_FreeEncryptedInfoResult(void*, TEncryptedInfoResult* result) {
  if (!result)
    return kOk;
  // Uses the same id form as the signed info result, so the elements are freed in the same way.
  for (uint32_t i = 0; i < result->Num && result->Receivers; ++i)
    FreeCertIdContents(result->Receivers[i]);
  std::free(result->Receivers);
  std::memset(static_cast<void*>(result), 0, sizeof(*result));
  return kOk;
}

STANDIN_EXPORT uint32_t VCERT_HashMem(void* ctx, const TMemBlk* in, TMemBlk* out) {
  // The version 5 form has no parameter for the algorithm and leaves the choice to the function it
  // calls.
  return VCERT_BlkHashMem(ctx, "", in, out);
}

STANDIN_EXPORT uint32_t VCERT_HashFile(void* ctx, const char* in, TMemBlk* out) {
  return VCERT_BlkHashFile(ctx, "", in, out);
}

STANDIN_EXPORT uint32_t VCERT_AddCertificate(void* ctx, const TCertId*, const TMemBlk* der) {
  // The certificate id is ignored; the certificate goes into the store of the context just as with
  // VCERT_ImportMem.
  return VCERT_ImportMem(ctx, nullptr, der);
}

STANDIN_UNSUPPORTED(AddCRL)
STANDIN_UNSUPPORTED(DetachSignMem)
STANDIN_UNSUPPORTED(DetachSignFile)
STANDIN_UNSUPPORTED(AttachSignMem)
STANDIN_UNSUPPORTED(AttachSignFile)
STANDIN_UNSUPPORTED(Ctrl)
STANDIN_UNSUPPORTED(CheckExpiringCertKey)
STANDIN_UNSUPPORTED(GetPkcs7InfoMem)
STANDIN_UNSUPPORTED(GetPkcs7InfoFile)
STANDIN_UNSUPPORTED(FreePkcs7Info)
STANDIN_UNSUPPORTED(CreateSession)
STANDIN_UNSUPPORTED(FreeSession)
STANDIN_UNSUPPORTED(SessionExport)
STANDIN_UNSUPPORTED(SessionImport)
STANDIN_UNSUPPORTED(SessionDerive)
STANDIN_UNSUPPORTED(SessionEncrypt)
STANDIN_UNSUPPORTED(SessionDecrypt)

// ---- the secure channel
//
// 1 client -> server: client ephemeral key (server certificate's hash bound in when given)
// 2 server -> client: server ephemeral key, server certificate, signature over the transcript
// 3 client -> server: client certificate, signature over the transcript
// 4 server -> client: server's MAC of the transcript under the session key
// 5 client: checks that MAC. Blocks are then sealed with AES-256-GCM and per-direction counters.

STANDIN_EXPORT uint32_t VCERT_CreateConnection(void* ctx, uint32_t clientSide, void** connection) {
  Begin();
  if (!ctx || !connection)
    return FAIL(kBadParameter, "CreateConnection");
  // One object per end. The context is not kept in it, so each handshake step has to be given the
  // context again.
  auto c = std::make_unique<Connection>();
  c->client = clientSide != 0;
  *connection = c.release();
  return kOk;
}

STANDIN_EXPORT uint32_t VCERT_FreeConnection(void*, void* connection) {
  auto* c = static_cast<Connection*>(connection);
  // Wipes the session key before the memory is released; null is accepted.
  if (c)
    OPENSSL_cleanse(c->key, sizeof(c->key));
  delete c;
  return kOk;
}

STANDIN_EXPORT uint32_t VCERT_ClientStep1(void* ctx, void* connection, const TCertificate* server,
                                          TMemBlk* out) {
  Begin();
  auto* c = static_cast<Connection*>(connection);
  if (!ctx || !c || !c->client || !server)
    return FAIL(kHandshake, "client step 1");
  c->ephemeral = NewEphemeral();
  Bytes message;
  PutField(message, PublicDer(c->ephemeral.get()));
  // A record without a hash gives an empty field, so the message has two fields in either case and
  // the server can parse it alike.
  PutField(message, BlockBytes(&server->CertHash));
  // The first message starts the transcript, so calling this step again begins a new handshake.
  c->transcript = message;
  return PutOut(out, message);
}

STANDIN_EXPORT uint32_t VCERT_ServerStep2(void* ctx, void* connection, const TMemBlk* in,
                                          TMemBlk* out) {
  Begin();
  auto* c = static_cast<Connection*>(connection);
  if (!ctx || !c || c->client || Ctx(ctx)->own.empty())
    return FAIL(kHandshake, "server step 2");
  const Bytes first = BlockBytes(in);
  std::size_t at = 0;
  Bytes clientPublic;
  Bytes serverHash;
  // Both fields must be readable before the connection is changed, so a malformed message leaves
  // its state as it was.
  if (!TakeField(first, at, clientPublic) || !TakeField(first, at, serverHash))
    return FAIL(kHandshake, "malformed message 1");
  c->ephemeral = NewEphemeral();
  c->transcript = first;
  Bytes message;
  PutField(message, PublicDer(c->ephemeral.get()));
  PutField(message, Der(Ctx(ctx)->own.front().cert.get()));
  Bytes signature;
  // The signature covers message 1 and the first two fields of message 2, which ties the server's
  // new key to this client's request. It cannot cover itself, so it is appended afterwards, and
  // the client rebuilds exactly this range.
  if (!SignWith(*Ctx(ctx), c->transcript + message, signature))
    return FAIL(kNoPrivateKey, "server key");
  PutField(message, signature);
  // Must come before DeriveKey, because the key depends on the transcript with the complete second
  // message, signature included.
  c->transcript += message;
  if (!DeriveKey(*c, clientPublic))
    return FAIL(kHandshake, "key agreement");
  return PutOut(out, message);
}

STANDIN_EXPORT uint32_t VCERT_ClientStep3(void* ctx, void* connection, const TMemBlk* in,
                                          TMemBlk* out) {
  Begin();
  auto* c = static_cast<Connection*>(connection);
  // The test for the ephemeral key makes sure that step 1 has run on this connection.
  if (!ctx || !c || !c->client || !c->ephemeral || Ctx(ctx)->own.empty())
    return FAIL(kHandshake, "client step 3");
  const Bytes second = BlockBytes(in);
  std::size_t at = 0;
  Bytes serverPublic;
  Bytes serverCert;
  Bytes signature;
  if (!TakeField(second, at, serverPublic) || !TakeField(second, at, serverCert))
    return FAIL(kHandshake, "malformed message 2");
  // Taken while `at` stands right behind the second field. After the next TakeField it would
  // include the signature, and the check would fail.
  const Bytes signedPart = c->transcript + second.substr(0, at);
  if (!TakeField(second, at, signature) ||
      !VerifyPeer(*Ctx(ctx), serverCert, signedPart, signature))
    return FAIL(kHandshake, "server is not authenticated");
  c->peerCert = serverCert;
  // Message 2 joins the transcript only after the server has been verified, and before the key is
  // derived, as on the server's side.
  c->transcript += second;
  if (!DeriveKey(*c, serverPublic))
    return FAIL(kHandshake, "key agreement");
  Bytes message;
  PutField(message, Der(Ctx(ctx)->own.front().cert.get()));
  Bytes own;
  // Covers both earlier messages and the client's own certificate, so the signature cannot be used
  // in another handshake.
  if (!SignWith(*Ctx(ctx), c->transcript + message, own))
    return FAIL(kNoPrivateKey, "client key");
  PutField(message, own);
  c->transcript += message;
  return PutOut(out, message);
}

STANDIN_EXPORT uint32_t VCERT_ServerStep4(void* ctx, void* connection, const TMemBlk* in,
                                          TMemBlk* out) {
  Begin();
  auto* c = static_cast<Connection*>(connection);
  if (!ctx || !c || c->client || !c->ephemeral)
    return FAIL(kHandshake, "server step 4");
  const Bytes third = BlockBytes(in);
  std::size_t at = 0;
  Bytes clientCert;
  Bytes signature;
  if (!TakeField(third, at, clientCert))
    return FAIL(kHandshake, "malformed message 3");
  // As in step 3, the range ends before the signature field.
  const Bytes signedPart = c->transcript + third.substr(0, at);
  if (!TakeField(third, at, signature) || !VerifyPeer(*Ctx(ctx), clientCert, signedPart, signature))
    return FAIL(kHandshake, "client is not authenticated");
  c->peerCert = clientCert;
  // Added after the key was derived, so message 3 does not influence the session key, but the MAC
  // below covers it.
  c->transcript += third;
  // The server may use the channel from here on. The client waits until it has checked the MAC
  // sent back.
  c->ready = true;
  return PutOut(out, Mac(*c, "server finished"));
}

STANDIN_EXPORT uint32_t VCERT_ClientStep5(void* ctx, void* connection, const TMemBlk* in) {
  Begin();
  auto* c = static_cast<Connection*>(connection);
  if (!ctx || !c || !c->client || c->transcript.empty())
    return FAIL(kHandshake, "client step 5");
  // Matches only if both ends hold the same key and the same transcript, so a change to any of the
  // three messages shows here at the latest.
  const Bytes expected = Mac(*c, "server finished");
  const Bytes got = BlockBytes(in);
  // The sizes are compared first, because CRYPTO_memcmp reads that many bytes from both. Its
  // running time does not depend on where the values differ.
  if (got.size() != expected.size() || CRYPTO_memcmp(got.data(), expected.data(), got.size()) != 0)
    return FAIL(kHandshake, "server finished does not match");
  c->ready = true;
  return kOk;
}

STANDIN_EXPORT uint32_t VCERT_ConnectionEncrypt(void*, void* connection, const TMemBlk* in,
                                                TMemBlk* out) {
  Begin();
  auto* c = static_cast<Connection*>(connection);
  Bytes sealed;
  // Until the handshake is complete no block is sealed and no counter moves.
  if (!c || !c->ready)
    return FAIL(kHandshake, "connection not established");
  if (!Seal(*c, BlockBytes(in), sealed, true))
    return FAIL(kInternal, "encrypt");
  return PutOut(out, sealed);
}

STANDIN_EXPORT uint32_t VCERT_ConnectionDecrypt(void*, void* connection, const TMemBlk* in,
                                                TMemBlk* out) {
  Begin();
  auto* c = static_cast<Connection*>(connection);
  Bytes plain;
  if (!c || !c->ready)
    return FAIL(kHandshake, "connection not established");
  // On failure nothing is written to `out`, so text that did not pass the tag check does not reach
  // the caller. A block opened out of order fails in the same way, as its counter does not fit.
  if (!Seal(*c, BlockBytes(in), plain, false))
    return FAIL(kBadSignature, "block does not authenticate");
  return PutOut(out, plain);
}

STANDIN_EXPORT uint32_t VCERT_ConnectionCtrl(void*, void* connection, const TMemBlk*,
                                             TMemBlk* out) {
  Begin();
  auto* c = static_cast<Connection*>(connection);
  if (!c)
    return FAIL(kBadParameter, "connection");
  // The one control answer: whether the channel is established ("1" or "0").
  return PutOut(out, c->ready ? "1" : "0");
}
