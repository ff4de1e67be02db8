/*
 * Runs the client side of a TLS session with no socket of its own: the caller carries every byte.
 * Bytes given to Step or Decrypt are written to fIn, OpenSSL works on them, and what it wants to
 * send collects in fOut until Drain takes it. Step comes first, with an empty string to start, and
 * repeats until Done; after that Encrypt and Decrypt use the same SSL object. Records must be fed
 * in the order the server made them.
 */
#pragma once
// A TLS 1.2 client for the local exchange's tests: OpenSSL over memory BIOs, verifying the
// server against a CA file and an IP address, so that its flights travel as packet bodies.

#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>

#include <stdexcept>
#include <string>

namespace simtest {

class TlsClient {
 public:
  TlsClient(const std::string& caFile, const char* ip) {
    fCtx = SSL_CTX_new(TLS_client_method());
    SSL_CTX_set_min_proto_version(fCtx, TLS1_2_VERSION);
    SSL_CTX_set_max_proto_version(fCtx, TLS1_2_VERSION);
    SSL_CTX_set_verify(fCtx, SSL_VERIFY_PEER, nullptr);
    if (SSL_CTX_load_verify_locations(fCtx, caFile.c_str(), nullptr) != 1)
      throw std::runtime_error("cannot load " + caFile);
    fSsl = SSL_new(fCtx);
    fIn = BIO_new(BIO_s_mem());
    fOut = BIO_new(BIO_s_mem());
    // Hands both BIOs to fSsl, which is why the destructor frees only fSsl and fCtx.
    SSL_set_bio(fSsl, fIn, fOut);
    SSL_set_connect_state(fSsl);
    // The certificate must also name this address; a chain that leads to the CA is not enough.
    X509_VERIFY_PARAM_set1_ip_asc(SSL_get0_param(fSsl), ip);
  }
  ~TlsClient() {
    SSL_free(fSsl);
    SSL_CTX_free(fCtx);
  }
  TlsClient(const TlsClient&) = delete;
  TlsClient& operator=(const TlsClient&) = delete;

  // Feeds the server's flight and returns the client's next one; throws when the
  // handshake fails.
  std::string Step(const std::string& fromServer) {
    Feed(fromServer);
    const int rc = SSL_do_handshake(fSsl);
    // WANT_READ is the normal pause between flights: the input is used up and the handshake waits
    // for the server.
    if (rc <= 0 && SSL_get_error(fSsl, rc) != SSL_ERROR_WANT_READ)
      throw std::runtime_error("client handshake failed");
    return Drain();
  }
  bool Done() const { return SSL_is_init_finished(fSsl) == 1; }
  long VerifyResult() const { return SSL_get_verify_result(fSsl); }
  std::string PeerSubject() const {
    X509* peer = SSL_get1_peer_certificate(fSsl);
    if (!peer)
      return {};
    BIO* text = BIO_new(BIO_s_mem());
    X509_NAME_print_ex(text, X509_get_subject_name(peer), 0,
                       XN_FLAG_ONELINE & ~ASN1_STRFLGS_ESC_MSB);
    char buffer[256] = {};
    const int got = BIO_read(text, buffer, sizeof buffer - 1);
    BIO_free(text);
    X509_free(peer);
    return got > 0 ? std::string(buffer, static_cast<size_t>(got)) : std::string();
  }

  std::string Encrypt(const std::string& plain) {
    if (!plain.empty() && SSL_write(fSsl, plain.data(), static_cast<int>(plain.size())) <= 0)
      throw std::runtime_error("SSL_write failed");
    return Drain();
  }
  std::string Decrypt(const std::string& records) {
    Feed(records);
    std::string plain;
    char chunk[16384];
    int got;
    // Reads until no whole record is left; the start of an incomplete one stays buffered for the
    // next call.
    while ((got = SSL_read(fSsl, chunk, sizeof chunk)) > 0)
      plain.append(chunk, static_cast<size_t>(got));
    return plain;
  }

 private:
  void Feed(const std::string& bytes) {
    if (!bytes.empty())
      BIO_write(fIn, bytes.data(), static_cast<int>(bytes.size()));
  }
  std::string Drain() {
    std::string out;
    char chunk[16384];
    int got;
    while (BIO_ctrl_pending(fOut) > 0 && (got = BIO_read(fOut, chunk, sizeof chunk)) > 0)
      out.append(chunk, static_cast<size_t>(got));
    return out;
  }

  SSL_CTX* fCtx = nullptr;
  SSL* fSsl = nullptr;
  BIO* fIn = nullptr;
  BIO* fOut = nullptr;
};

} // namespace simtest
