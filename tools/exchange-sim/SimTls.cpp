/*
 * Moves TLS traffic through memory: packet bytes are written to a session's input BIO, OpenSSL is
 * advanced, and Drain returns what it left in the output BIO for the caller to send. A context
 * holding the certificate and key is built first, and sessions are created from it. Handshake is
 * called for each client flight until Established turns true; Decrypt and Encrypt throw before
 * that. Apart from the sessions, one helper issues both a self-signed CA and the server
 * certificate that the CA signs.
 */
#include "tools/exchange-sim/SimTls.h"
#include "tools/exchange-sim/SimOpenSsl.h"

#include "tools/exchange-sim/SimWire.h"

#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <cstdio>
#include <sys/stat.h>

namespace exsim {

namespace {

struct KeyFree {
  void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct CertFree {
  void operator()(X509* cert) const { X509_free(cert); }
};
using Key = std::unique_ptr<EVP_PKEY, KeyFree>;
using Cert = std::unique_ptr<X509, CertFree>;

Key NewKey() {
  Key key(EVP_EC_gen("P-256"));
  if (!key)
    FailOpenSsl("EC key generation failed");
  return key;
}

// A certificate for `key` named O=`org`, CN=`cn`, signed by `issuerKey` (the issuer's
// name from `issuer`, or its own name when `issuer` is null).
Cert NewCert(EVP_PKEY* key, const char* org, const char* cn, long serial, X509* issuer,
             EVP_PKEY* issuerKey, bool ca) {
  Cert cert(X509_new());
  if (!cert)
    FailOpenSsl("X509_new");
  // The X.509 version field counts from zero, so 2 means version 3, which the extensions below
  // require.
  X509_set_version(cert.get(), 2);
  ASN1_INTEGER_set(X509_get_serialNumber(cert.get()), serial);
  X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600);
  X509_gmtime_adj(X509_getm_notAfter(cert.get()), 30L * 86400);
  X509_set_pubkey(cert.get(), key);
  X509_NAME* name = X509_get_subject_name(cert.get());
  // Length -1 makes OpenSSL measure the text itself; location -1 with set 0 appends each entry as
  // a new name component, so the call order is the order in the name.
  X509_NAME_add_entry_by_txt(name, "C", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("RU"),
                             -1, -1, 0);
  X509_NAME_add_entry_by_txt(name, "O", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(org),
                             -1, -1, 0);
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(cn),
                             -1, -1, 0);
  // With a null issuer the certificate is its own signer. The subject name must be complete by
  // now, because the next line copies it into the issuer field.
  X509* signer = issuer ? issuer : cert.get();
  X509_set_issuer_name(cert.get(), X509_get_subject_name(signer));
  // The subject key identifier is a hash of the public key, so the key has to be set already. It
  // also has to come before the authority identifier, which is taken from the signer's subject key
  // identifier; for the CA that signer is this same certificate.
  AddCertExtension(cert.get(), signer, NID_subject_key_identifier, "hash");
  AddCertExtension(cert.get(), signer, NID_authority_key_identifier, "keyid:always");
  if (ca) {
    AddCertExtension(cert.get(), signer, NID_basic_constraints, "critical,CA:TRUE");
    AddCertExtension(cert.get(), signer, NID_key_usage, "critical,keyCertSign,cRLSign");
  } else {
    AddCertExtension(cert.get(), signer, NID_basic_constraints, "critical,CA:FALSE");
    AddCertExtension(cert.get(), signer, NID_key_usage, "critical,digitalSignature");
    AddCertExtension(cert.get(), signer, NID_ext_key_usage, "serverAuth");
    AddCertExtension(cert.get(), signer, NID_subject_alt_name,
                     "DNS:localhost,IP:127.0.0.1,IP:127.0.0.2,IP:127.0.0.3");
  }
  // Signing comes last because the signature covers every field and extension set above. X509_sign
  // returns the signature length, so zero or less is a failure.
  if (X509_sign(cert.get(), issuerKey, EVP_sha256()) <= 0)
    FailOpenSsl("certificate signing failed");
  return cert;
}

} // namespace

void GenerateTestCertificates(const std::string& dir) {
  const Key caKey = NewKey();
  const Cert ca = NewCert(caKey.get(), "TEST Exchange simulator", "Exchange simulator test CA", 1,
                          nullptr, caKey.get(), true);
  // The CA's private key is used once more for the server certificate and is then freed on return
  // without being written, so no later certificate can be issued under this CA. The serials 1 and
  // 2 differ because both certificates carry the same issuer name.
  const Key serverKey = NewKey();
  const Cert server =
      NewCert(serverKey.get(), "TEST Local exchange", "localhost", 2, ca.get(), caKey.get(), false);
  WritePem(dir + "/ca.pem", ca.get(), nullptr);
  WritePem(dir + "/server.pem", server.get(), nullptr);
  WritePem(dir + "/server.key", nullptr, serverKey.get());
}

TlsContext::TlsContext(const std::string& certFile, const std::string& keyFile) {
  SSL_CTX* ctx = SSL_CTX_new(TLS_server_method());
  if (!ctx)
    FailOpenSsl("SSL_CTX_new");
  fCtx = ctx;
  // Equal minimum and maximum pin the protocol to a single version.
  SSL_CTX_set_min_proto_version(ctx, TLS1_2_VERSION);
  SSL_CTX_set_max_proto_version(ctx, TLS1_2_VERSION);
  if (SSL_CTX_use_certificate_chain_file(ctx, certFile.c_str()) != 1)
    FailOpenSsl("cannot use the certificate " + certFile);
  // The key is compared with the certificate already loaded into the context, so the certificate
  // has to be loaded first.
  if (SSL_CTX_use_PrivateKey_file(ctx, keyFile.c_str(), SSL_FILETYPE_PEM) != 1 ||
      SSL_CTX_check_private_key(ctx) != 1)
    FailOpenSsl("cannot use the key " + keyFile);
}

TlsContext::~TlsContext() {
  SSL_CTX_free(static_cast<SSL_CTX*>(fCtx));
}

// The SSL object is the sole owner once the BIOs are attached; `in` and `out` are then borrowed
// pointers, valid until SSL_free.
struct TlsSession::State {
  SSL* ssl = nullptr;
  BIO* in = nullptr;  // the client's bytes
  BIO* out = nullptr; // bytes for the client
};

TlsSession::TlsSession(const TlsContext& context) : fState(std::make_unique<State>()) {
  ERR_clear_error();
  fState->ssl = SSL_new(static_cast<SSL_CTX*>(context.Handle()));
  if (!fState->ssl)
    FailOpenSsl("SSL_new");
  // An empty memory BIO reports "retry" rather than end of file, which is why running out of input
  // appears as SSL_ERROR_WANT_READ in the methods below.
  fState->in = BIO_new(BIO_s_mem());
  fState->out = BIO_new(BIO_s_mem());
  SSL_set_bio(fState->ssl, fState->in, fState->out); // the session owns both now
  SSL_set_accept_state(fState->ssl);
}

TlsSession::~TlsSession() {
  // This also frees both BIOs, so freeing them separately would be a double free.
  SSL_free(fState->ssl);
}

// Empties the output BIO in chunks of up to 32768 bytes. Each byte is handed out once, so the
// caller must send the result, in order.
std::string TlsSession::Drain() {
  std::string out;
  char chunk[32768];
  while (BIO_ctrl_pending(fState->out) > 0) {
    const int got = BIO_read(fState->out, chunk, sizeof chunk);
    if (got <= 0)
      break;
    out.append(chunk, static_cast<size_t>(got));
  }
  return out;
}

std::string TlsSession::Handshake(std::string_view clientBytes) {
  // SSL_get_error also looks at the thread's error queue, so an entry left by an earlier failure,
  // even in another session, could turn a plain "need more input" into an error.
  ERR_clear_error();
  if (!clientBytes.empty() &&
      BIO_write(fState->in, clientBytes.data(), static_cast<int>(clientBytes.size())) <= 0)
    FailOpenSsl("BIO_write");
  const int rc = SSL_do_handshake(fState->ssl);
  // WANT_READ only means that the client's next flight is needed. Output is drained in that case
  // too, and also after success, when the server's last flight may still be waiting.
  if (rc <= 0 && SSL_get_error(fState->ssl, rc) != SSL_ERROR_WANT_READ)
    FailOpenSsl("TLS handshake failed");
  return Drain();
}

bool TlsSession::Established() const {
  return SSL_is_init_finished(fState->ssl) == 1;
}

std::string TlsSession::Decrypt(std::string_view records) {
  ERR_clear_error();
  if (!Established())
    throw ProtocolError("an encrypted body before the TLS handshake has finished");
  if (!records.empty() &&
      BIO_write(fState->in, records.data(), static_cast<int>(records.size())) <= 0)
    FailOpenSsl("BIO_write");
  std::string plain;
  char chunk[32768];
  // SSL_read yields data from at most one record per call, so a body with several records takes
  // several turns. WANT_READ means the input is used up; ZERO_RETURN means the client sent a close
  // notification. Either ends the loop with the plaintext gathered so far.
  while (true) {
    const int got = SSL_read(fState->ssl, chunk, sizeof chunk);
    if (got > 0) {
      plain.append(chunk, static_cast<size_t>(got));
      continue;
    }
    const int error = SSL_get_error(fState->ssl, got);
    if (error == SSL_ERROR_WANT_READ || error == SSL_ERROR_ZERO_RETURN)
      break;
    FailOpenSsl("TLS decryption failed");
  }
  if (BIO_ctrl_pending(fState->in) > 0)
    throw ProtocolError("an encrypted body that ends inside a TLS record");
  return plain;
}

std::string TlsSession::Encrypt(std::string_view plain) {
  ERR_clear_error();
  if (!Established())
    throw ProtocolError("encryption before the TLS handshake has finished");
  // Empty input skips SSL_write, whose behaviour for zero bytes is undefined. Long input is split
  // into records of at most 16384 bytes: 40000 bytes become records of 16384, 16384 and 7232, all
  // returned together.
  if (!plain.empty() && SSL_write(fState->ssl, plain.data(), static_cast<int>(plain.size())) <= 0)
    FailOpenSsl("TLS encryption failed");
  return Drain();
}

std::string TlsSession::Version() const {
  return SSL_get_version(fState->ssl);
}

std::string TlsSession::Cipher() const {
  const char* name = SSL_get_cipher_name(fState->ssl);
  return name ? name : "";
}

} // namespace exsim
