/*
 * Handles the server end of a certificate-based message channel with OpenSSL's CMS functions, and
 * makes the test certificates it can run on. GostContext loads the server's certificate, key and
 * trusted CAs once; each GostSession refers to that state and adds what it learns about one
 * client. A session begins with Handshake, which checks and keeps the client's certificate;
 * Decrypt and Encrypt refuse to work before it. Verify draws on the certificates collected in
 * known and adds the signers it accepts, so later messages may leave their certificate out.
 * Failures leave as exceptions.
 */
#include "tools/exchange-sim/SimGost.h"
#include "tools/exchange-sim/SimOpenSsl.h"

#include <openssl/bio.h>
#include <openssl/cms.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <cstdio>
#include <sys/stat.h>

namespace exsim {

namespace {

// The overload is picked by pointer type. The one for stacks also releases the certificates
// inside, so whatever is pushed onto an owned stack must be a reference that the stack may give
// up.
struct Free {
  void operator()(X509* p) const { X509_free(p); }
  void operator()(EVP_PKEY* p) const { EVP_PKEY_free(p); }
  void operator()(BIO* p) const { BIO_free_all(p); }
  void operator()(CMS_ContentInfo* p) const { CMS_ContentInfo_free(p); }
  void operator()(X509_STORE* p) const { X509_STORE_free(p); }
  void operator()(X509_STORE_CTX* p) const { X509_STORE_CTX_free(p); }
  void operator()(STACK_OF(X509) * p) const { sk_X509_pop_free(p, X509_free); }
};
template <class T> using Own = std::unique_ptr<T, Free>;

// Takes an extra reference, so the result can be freed without ending the caller's own hold on the
// certificate.
Own<X509> Shared(X509* cert) {
  X509_up_ref(cert);
  return Own<X509>(cert);
}

Own<BIO> ReadBio(std::string_view bytes) {
  // The BIO reads straight from the caller's memory and makes no copy, so the bytes must stay
  // alive until the BIO is gone.
  Own<BIO> bio(BIO_new_mem_buf(bytes.data(), static_cast<int>(bytes.size())));
  if (!bio)
    FailOpenSsl("BIO_new_mem_buf");
  return bio;
}

// Copies the bytes out, because the pointer OpenSSL hands back leads into the BIO's own buffer and
// dies with it.
std::string BioText(BIO* bio) {
  char* data = nullptr;
  const long length = BIO_get_mem_data(bio, &data);
  return std::string(data, length > 0 ? static_cast<size_t>(length) : 0);
}

std::string CertDer(X509* cert) {
  // Starting from a null pointer makes i2d_X509 allocate the output itself; that is why it is
  // released with OPENSSL_free after the copy.
  unsigned char* der = nullptr;
  const int length = i2d_X509(cert, &der);
  if (length <= 0)
    FailOpenSsl("i2d_X509");
  std::string bytes(reinterpret_cast<const char*>(der), static_cast<size_t>(length));
  OPENSSL_free(der);
  return bytes;
}

std::string CmsDer(CMS_ContentInfo* cms) {
  Own<BIO> out(BIO_new(BIO_s_mem()));
  if (!out || i2d_CMS_bio(out.get(), cms) != 1)
    FailOpenSsl("i2d_CMS_bio");
  return BioText(out.get());
}

Own<CMS_ContentInfo> ParseCms(std::string_view der, int wantedType, const char* what) {
  // Errors left in the thread's queue by earlier calls could otherwise be mistaken for the reason
  // of this one.
  ERR_clear_error();
  const unsigned char* p = reinterpret_cast<const unsigned char*>(der.data());
  Own<CMS_ContentInfo> cms(d2i_CMS_ContentInfo(nullptr, &p, static_cast<long>(der.size())));
  if (!cms)
    FailOpenSsl(std::string("not a CMS message (") + what + ")");
  // Parsing accepts every CMS content type, so the type is compared as well: a signed message
  // given to Decrypt, or an enveloped one given to Verify, stops here.
  if (OBJ_obj2nid(CMS_get0_type(cms.get())) != wantedType)
    throw ProtocolError(std::string("a CMS message of another kind than ") + what);
  return cms;
}

std::string NameText(const X509_NAME* name) {
  Own<BIO> text(BIO_new(BIO_s_mem()));
  // The client certificate made below prints as "C=RU, O=TEST Broker MB0001, CN=MU0001".
  X509_NAME_print_ex(text.get(), name, 0, XN_FLAG_SEP_CPLUS_SPC | ASN1_STRFLGS_UTF8_CONVERT);
  return BioText(text.get());
}

std::vector<Own<X509>> ReadCertificates(const std::string& path) {
  FILE* file = std::fopen(path.c_str(), "r");
  if (!file)
    throw ProtocolError("cannot read " + path);
  std::vector<Own<X509>> certs;
  // Reads block after block until the call returns null. That normal end also queues an OpenSSL
  // error, which must be cleared so that it does not turn up as the reason of a later failure.
  while (X509* cert = PEM_read_X509(file, nullptr, nullptr, nullptr))
    certs.emplace_back(cert);
  std::fclose(file);
  ERR_clear_error(); // the end of the file
  if (certs.empty())
    throw ProtocolError("no certificate in " + path);
  return certs;
}

Own<EVP_PKEY> ReadKey(const std::string& path) {
  FILE* file = std::fopen(path.c_str(), "r");
  if (!file)
    throw ProtocolError("cannot read " + path);
  Own<EVP_PKEY> key(PEM_read_PrivateKey(file, nullptr, nullptr, nullptr));
  std::fclose(file);
  if (!key)
    FailOpenSsl("no private key in " + path);
  return key;
}

// ---- test certificates

Own<EVP_PKEY> NewKey() {
  Own<EVP_PKEY> key(EVP_EC_gen("P-256"));
  if (!key)
    FailOpenSsl("EC key generation failed");
  return key;
}

// A null issuer makes a self-signed CA, and issuerKey must then be the certificate's own key. With
// an issuer the result is an end certificate that cannot sign others.
Own<X509> NewCert(EVP_PKEY* key, const char* org, const char* cn, long serial, X509* issuer,
                  EVP_PKEY* issuerKey) {
  Own<X509> cert(X509_new());
  if (!cert)
    FailOpenSsl("X509_new");
  // Versions count from zero: 2 stands for X.509 v3, which the extensions need.
  X509_set_version(cert.get(), 2);
  ASN1_INTEGER_set(X509_get_serialNumber(cert.get()), serial);
  X509_gmtime_adj(X509_getm_notBefore(cert.get()), -86400);
  // The end lies 30 * 86400 = 2592000 seconds from now. The start is a day back, so a clock
  // running somewhat behind still accepts the certificate.
  X509_gmtime_adj(X509_getm_notAfter(cert.get()), 30L * 86400);
  X509_set_pubkey(cert.get(), key);
  // This is the certificate's own name object, so the entries go straight into it. They must be
  // complete before the issuer name is copied, since a CA's issuer is its own subject.
  X509_NAME* name = X509_get_subject_name(cert.get());
  const auto add = [name](const char* field, const char* value) {
    X509_NAME_add_entry_by_txt(name, field, MBSTRING_ASC,
                               reinterpret_cast<const unsigned char*>(value), -1, -1, 0);
  };
  add("C", "RU");
  add("O", org);
  add("CN", cn);
  X509* signer = issuer ? issuer : cert.get();
  X509_set_issuer_name(cert.get(), X509_get_subject_name(signer));
  // The subject key identifier is hashed from the public key set above, and must come before the
  // authority key identifier, which for a CA is read from this same certificate.
  AddCertExtension(cert.get(), signer, NID_subject_key_identifier, "hash");
  AddCertExtension(cert.get(), signer, NID_authority_key_identifier, "keyid:always");
  if (!issuer) {
    AddCertExtension(cert.get(), signer, NID_basic_constraints, "critical,CA:TRUE");
    AddCertExtension(cert.get(), signer, NID_key_usage, "critical,keyCertSign,cRLSign");
  } else {
    AddCertExtension(cert.get(), signer, NID_basic_constraints, "critical,CA:FALSE");
    // For an EC recipient CMS derives the key that wraps the content key by key agreement; the
    // signature usage serves signed messages.
    AddCertExtension(cert.get(), signer, NID_key_usage, "critical,digitalSignature,keyAgreement");
  }
  // The signature covers all that was set above, so a later change would invalidate it.
  if (X509_sign(cert.get(), issuerKey, EVP_sha256()) <= 0)
    FailOpenSsl("certificate signing failed");
  return cert;
}

} // namespace

void GenerateGostCertificates(const std::string& dir) {
  const Own<EVP_PKEY> caKey = NewKey();
  // The serials 1, 2 and 3 must differ: CMS names signers and recipients by issuer and serial
  // number, and these certificates share one issuer name.
  const Own<X509> ca = NewCert(caKey.get(), "TEST Exchange simulator", "Exchange simulator GOST CA",
                               1, nullptr, caKey.get());
  const Own<EVP_PKEY> serverKey = NewKey();
  const Own<X509> server = NewCert(serverKey.get(), "TEST Local exchange", "EXSIM GOST server", 2,
                                   ca.get(), caKey.get());
  const Own<EVP_PKEY> clientKey = NewKey();
  const Own<X509> client =
      NewCert(clientKey.get(), "TEST Broker MB0001", "MU0001", 3, ca.get(), caKey.get());
  // The CA's key is not written, so the set cannot be extended later; a new call makes a new CA
  // and new keys.
  WritePem(dir + "/gost-ca.pem", ca.get(), nullptr);
  WritePem(dir + "/gost-server.pem", server.get(), nullptr);
  WritePem(dir + "/gost-server.key", nullptr, serverKey.get());
  WritePem(dir + "/gost-client.pem", client.get(), nullptr);
  WritePem(dir + "/gost-client.key", nullptr, clientKey.get());
}

// ---- the server's credentials

struct GostContext::State {
  Own<X509> cert;
  Own<EVP_PKEY> key;
  Own<X509_STORE> trust;
};

GostContext::GostContext(const std::string& certFile, const std::string& keyFile,
                         const std::vector<std::string>& caFiles)
    : fState(std::make_unique<State>()) {
  ERR_clear_error();
  std::vector<Own<X509>> own = ReadCertificates(certFile);
  // Only the first certificate of the file is used as the server's own.
  fState->cert = std::move(own.front());
  fState->key = ReadKey(keyFile);
  // A mismatched pair is caught at start-up instead of at the first message to be decrypted or
  // signed.
  if (X509_check_private_key(fState->cert.get(), fState->key.get()) != 1)
    FailOpenSsl("the key " + keyFile + " does not belong to the certificate " + certFile);
  if (caFiles.empty())
    throw ProtocolError("the GOST mode needs the CA of the client certificates (gost-ca)");
  fState->trust.reset(X509_STORE_new());
  if (!fState->trust)
    FailOpenSsl("X509_STORE_new");
  // The store takes its own references, so the lists read from the files may be freed after each
  // round.
  for (const std::string& file : caFiles)
    for (const Own<X509>& ca : ReadCertificates(file))
      if (X509_STORE_add_cert(fState->trust.get(), ca.get()) != 1)
        FailOpenSsl("cannot trust the certificates of " + file);
  fCertDer = CertDer(fState->cert.get());
}

// Defined here, where State is complete, because unique_ptr cannot delete an incomplete type.
GostContext::~GostContext() = default;

std::string GostContext::Subject() const {
  return NameText(X509_get_subject_name(fState->cert.get()));
}

// ---- one connection

struct GostSession::State {
  // A plain reference: the GostContext must outlive the sessions made from it.
  const GostContext::State& server;
  Own<X509> peer; // the client's certificate of the handshake
  // Client certificates that have verified: the handshake's and those that signed requests.
  std::vector<Own<X509>> known;
  std::string peerSubject;

  // Checks a client certificate against the trusted CAs at the current time.
  void CheckTrusted(X509* cert) const {
    // No extra certificates are passed in, so a chain can only be completed from the trusted
    // store; an intermediate CA has to be listed there too.
    Own<X509_STORE_CTX> ctx(X509_STORE_CTX_new());
    if (!ctx || X509_STORE_CTX_init(ctx.get(), server.trust.get(), cert, nullptr) != 1)
      FailOpenSsl("X509_STORE_CTX_init");
    // No particular key purpose is demanded of the client's certificate.
    X509_STORE_CTX_set_purpose(ctx.get(), X509_PURPOSE_ANY);
    if (X509_verify_cert(ctx.get()) != 1) {
      // The reason is kept in the context, not in the error queue, so the queue can be emptied
      // before the message is built.
      const int error = X509_STORE_CTX_get_error(ctx.get());
      ERR_clear_error();
      throw ProtocolError("client certificate \"" + NameText(X509_get_subject_name(cert)) +
                          "\" is not trusted: " + X509_verify_cert_error_string(error));
    }
  }

  // Keeps one reference per distinct certificate, so a client that sends its certificate with each
  // request does not make the list grow.
  void Remember(X509* cert) {
    for (const Own<X509>& k : known)
      if (X509_cmp(k.get(), cert) == 0)
        return;
    known.push_back(Shared(cert));
  }
};

GostSession::GostSession(const GostContext& context)
    : fState(std::make_unique<State>(State{*context.fState, nullptr, {}, {}})) {}

GostSession::~GostSession() = default;

// State changes only after the certificate has been read completely and found trusted, so a failed
// call leaves the session as it was. A repeated exchange replaces the peer, while the earlier
// certificate stays known.
std::string GostSession::Handshake(std::string_view clientCertDer) {
  ERR_clear_error();
  const unsigned char* p = reinterpret_cast<const unsigned char*>(clientCertDer.data());
  const unsigned char* end = p + clientCertDer.size();
  Own<X509> cert(d2i_X509(nullptr, &p, static_cast<long>(clientCertDer.size())));
  if (!cert)
    FailOpenSsl("the client's certificate cannot be read");
  // d2i_X509 moves p past what it has read, so any distance to the end means surplus bytes.
  if (p != end)
    throw ProtocolError("bytes after the client's certificate");
  fState->CheckTrusted(cert.get());
  fState->peerSubject = NameText(X509_get_subject_name(cert.get()));
  fState->Remember(cert.get());
  fState->peer = std::move(cert);
  return fState->server.cert ? CertDer(fState->server.cert.get()) : std::string();
}

bool GostSession::Established() const {
  return fState->peer != nullptr;
}

std::string GostSession::PeerSubject() const {
  return fState->peerSubject;
}

std::string GostSession::Decrypt(std::string_view enveloped) {
  if (!Established())
    throw ProtocolError("an encrypted body before the certificate exchange");
  Own<CMS_ContentInfo> cms = ParseCms(enveloped, NID_pkcs7_enveloped, "an enveloped message");
  Own<BIO> out(BIO_new(BIO_s_mem()));
  // The certificate serves to find the recipient entry that matches the server's key.
  if (!out || CMS_decrypt(cms.get(), fState->server.key.get(), fState->server.cert.get(), nullptr,
                          out.get(), CMS_BINARY) != 1)
    FailOpenSsl("the server's key does not open the encrypted body");
  return BioText(out.get());
}

std::string GostSession::Encrypt(std::string_view plain) {
  if (!Established())
    throw ProtocolError("encryption before the certificate exchange");
  ERR_clear_error();
  Own<STACK_OF(X509)> recipients(sk_X509_new_null());
  // The stack frees its certificates, so it gets a reference of its own and peer remains valid.
  if (!recipients || !sk_X509_push(recipients.get(), Shared(fState->peer.get()).release()))
    FailOpenSsl("sk_X509_push");
  Own<BIO> in = ReadBio(plain);
  // CMS_BINARY keeps the bytes as they are; without it line ends would be converted as for text.
  Own<CMS_ContentInfo> cms(CMS_encrypt(recipients.get(), in.get(), EVP_aes_256_cbc(), CMS_BINARY));
  if (!cms)
    FailOpenSsl("CMS_encrypt");
  return CmsDer(cms.get());
}

// Parsing and trust failures are rethrown as SignatureError, which refuses the request but keeps
// the connection. Since that class derives from ProtocolError, a caller telling them apart must
// catch it first.
std::string GostSession::Verify(std::string_view signedMessage) {
  Own<CMS_ContentInfo> cms;
  try {
    cms = ParseCms(signedMessage, NID_pkcs7_signed, "a signed message");
  } catch (const ProtocolError& e) {
    throw SignatureError(e.what());
  }
  // A detached signature carries no content, so there would be nothing to return.
  if (CMS_is_detached(cms.get()) == 1)
    throw SignatureError("a detached signature where the signed body was expected");
  Own<STACK_OF(X509)> candidates(sk_X509_new_null());
  for (const Own<X509>& k : fState->known)
    sk_X509_push(candidates.get(), Shared(k.get()).release());
  Own<BIO> out(BIO_new(BIO_s_mem()));
  // The signature over the content first; the signers' chains are checked below.
  if (CMS_verify(cms.get(), candidates.get(), nullptr, nullptr, out.get(),
                 CMS_BINARY | CMS_NO_SIGNER_CERT_VERIFY) != 1)
    throw SignatureError(OpenSslReason("the signature of the request does not verify"));
  // The stack must be freed but its certificates belong to cms, hence sk_X509_free by hand instead
  // of Own, whose deleter would release them too.
  STACK_OF(X509)* signers = CMS_get0_signers(cms.get());
  const int count = signers ? sk_X509_num(signers) : 0;
  if (count == 0) {
    sk_X509_free(signers);
    throw SignatureError("a signed request without a signer");
  }
  // One untrusted signer is enough to refuse the whole message.
  try {
    for (int i = 0; i < count; ++i)
      fState->CheckTrusted(sk_X509_value(signers, i));
  } catch (const ProtocolError& e) {
    sk_X509_free(signers);
    throw SignatureError(e.what());
  }
  // Runs only after the full check, so a refused message adds nothing to the known certificates.
  // Remember takes its own references, which outlive cms.
  for (int i = 0; i < count; ++i)
    fState->Remember(sk_X509_value(signers, i));
  sk_X509_free(signers);
  return BioText(out.get());
}

// Without the detached flag the content is embedded, and without CMS_NOCERTS the server's
// certificate goes along.
std::string GostSession::Sign(std::string_view content) {
  ERR_clear_error();
  Own<BIO> in = ReadBio(content);
  Own<CMS_ContentInfo> cms(
      CMS_sign(fState->server.cert.get(), fState->server.key.get(), nullptr, in.get(), CMS_BINARY));
  if (!cms)
    FailOpenSsl("CMS_sign");
  return CmsDer(cms.get());
}

// Flips the lowest bit of one byte. The length stays the same, so the DER lengths still fit. With
// the content "ABC" found at offset 60, byte 62 changes from C (0x43) to B (0x42).
std::string TamperSignedContent(std::string signedMessage, std::string_view content) {
  if (signedMessage.empty())
    return signedMessage;
  // An empty text would be found at offset 0 and has no last byte, so it is treated as not found.
  const size_t at = content.empty() ? std::string::npos : signedMessage.find(content);
  // Without the content in the message, the last byte (part of the signature value).
  const size_t byte = at == std::string::npos ? signedMessage.size() - 1 : at + content.size() - 1;
  signedMessage[byte] = static_cast<char>(signedMessage[byte] ^ 0x01);
  return signedMessage;
}

} // namespace exsim
