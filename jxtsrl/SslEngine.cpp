/*
 * Runs the client or the server side of a TLS connection over two memory BIOs. Start builds the
 * context and session from one role's options and must come before Send or a non-empty Feed, which
 * throw without a session. Both queue a block and run Cycle, which moves input into OpenSSL, hands
 * decrypted data to DoConsume, writes queued plaintext and passes the resulting bytes to
 * DoDeliver. The handshake has no loop of its own: it advances inside these same reads and writes.
 * A failure while starting ends in Reset, after which Start may be called again.
 */
#include "jxtsrl/SslEngine.h"

#include "jxtsrl/Cipher.Provider.h"

#include <openssl/bio.h>
#include <openssl/bn.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <arpa/inet.h>

#include <cstring>
#include <ctime>
#include <mutex>

namespace jxtsrl {

namespace {

// Size of the stack buffers in ReadPlaintext and DrainSendBio. It exceeds the 16384 bytes of
// plaintext that one TLS record can carry; longer output takes further passes of their loops.
constexpr int kChunkSize = 32768;

// Protects gLoaded, which all sessions of the process share.
std::mutex gLoadGuard;
bool gLoaded = false;

// OpenSSL's queued errors as one line, and the queue emptied.
std::string ErrorQueueText() {
  std::string text;
  // ERR_get_error removes the oldest entry of this thread's queue, so nothing stays behind to be
  // mistaken for the cause of a later failure.
  while (const unsigned long code = ERR_get_error()) {
    char line[256];
    ERR_error_string_n(code, line, sizeof line);
    if (!text.empty())
      text += "; ";
    text += line;
  }
  return text;
}

std::string WithQueue(const std::string& message) {
  const std::string queue = ErrorQueueText();
  return queue.empty() ? message : message + ": " + queue;
}

std::string NameText(const X509_NAME* name) {
  if (!name)
    return {};
  BIO* bio = BIO_new(BIO_s_mem());
  if (!bio)
    return {};
  // Without SPC_EQ the parts read "C=RU" instead of "C = RU"; without ESC_MSB non-ASCII letters
  // stay as UTF-8 bytes instead of becoming backslash escapes.
  const unsigned long flags = (XN_FLAG_ONELINE & ~XN_FLAG_SPC_EQ & ~ASN1_STRFLGS_ESC_MSB);
  X509_NAME_print_ex(bio, name, 0, flags);
  char* data = nullptr;
  const long len = BIO_get_mem_data(bio, &data);
  // data points into the BIO's own memory, so the text must be built before BIO_free.
  std::string text = CertText(std::string_view(data, len > 0 ? std::size_t(len) : 0));
  BIO_free(bio);
  return text;
}

std::string NamePart(const X509_NAME* name, const char* shortName) {
  const int nid = OBJ_sn2nid(shortName);
  if (!name || nid == NID_undef)
    return {};
  // Starting at -1 finds the first entry of this kind; a name with two "OU" parts yields the first
  // one.
  const int index = X509_NAME_get_index_by_NID(name, nid, -1);
  if (index < 0)
    return {};
  const ASN1_STRING* value = X509_NAME_ENTRY_get_data(X509_NAME_get_entry(name, index));
  unsigned char* utf8 = nullptr;
  // Converts whatever string type the certificate uses and allocates utf8; a negative length means
  // failure.
  const int len = ASN1_STRING_to_UTF8(&utf8, value);
  if (len < 0)
    return {};
  std::string text = CertText(std::string_view(reinterpret_cast<char*>(utf8), std::size_t(len)));
  OPENSSL_free(utf8);
  return text;
}

int64_t TimeOf(const ASN1_TIME* time) {
  std::tm tm{};
  // The null check matters: ASN1_TIME_to_tm takes a null time as "now" and would succeed. 0 stands
  // for a missing or unreadable time.
  if (!time || ASN1_TIME_to_tm(time, &tm) != 1)
    return 0;
  return int64_t(timegm(&tm));
}

// Decides how Start sets the expected host, since addresses and DNS names are matched against
// different certificate entries.
bool IsIpAddress(const std::string& host) {
  unsigned char address[16];
  return inet_pton(AF_INET, host.c_str(), address) == 1 ||
         inet_pton(AF_INET6, host.c_str(), address) == 1;
}

} // namespace

// ---- TSslCertificate

TSslCertificate::TSslCertificate(X509* cert) : fCert(cert) {
  // The caller keeps its own reference and still has to release it. cert must not be null.
  X509_up_ref(fCert);
}

TSslCertificate::~TSslCertificate() {
  X509_free(fCert);
}

std::string TSslCertificate::Subject() const {
  return NameText(X509_get_subject_name(fCert));
}

std::string TSslCertificate::Issuer() const {
  return NameText(X509_get_issuer_name(fCert));
}

std::string TSslCertificate::SubjectPart(const char* shortName) const {
  return NamePart(X509_get_subject_name(fCert), shortName);
}

std::string TSslCertificate::IssuerPart(const char* shortName) const {
  return NamePart(X509_get_issuer_name(fCert), shortName);
}

std::string TSslCertificate::SerialNumber() const {
  // Goes through a BIGNUM because serial numbers can be far longer than 64 bits. A serial of 255
  // gives "FF".
  BIGNUM* number = ASN1_INTEGER_to_BN(X509_get0_serialNumber(fCert), nullptr);
  if (!number)
    return {};
  char* hex = BN_bn2hex(number);
  std::string text = hex ? hex : "";
  OPENSSL_free(hex);
  BN_free(number);
  return text;
}

int64_t TSslCertificate::NotBefore() const {
  return TimeOf(X509_get0_notBefore(fCert));
}

int64_t TSslCertificate::NotAfter() const {
  return TimeOf(X509_get0_notAfter(fCert));
}

std::string TSslCertificate::Der() const {
  unsigned char* der = nullptr;
  // With der null, i2d_X509 allocates the output itself, hence the OPENSSL_free after the copy.
  const int len = i2d_X509(fCert, &der);
  if (len <= 0)
    return {};
  std::string bytes(reinterpret_cast<char*>(der), std::size_t(len));
  OPENSSL_free(der);
  return bytes;
}

// ---- TSslSession

uint32_t TSslSession::TBuffer::Consume(int n) {
  // With 100 bytes left, Consume(60) moves the pointer on by 60 and returns 40. A result of 0
  // tells the caller to drop the block; n of 0 or less changes nothing.
  if (n > 0) {
    fBuffer += n;
    fOffset += uint32_t(n);
    fLength -= uint32_t(n);
  }
  return fLength;
}

TSslSession::TSslSession(bool ownsBuffers) : fOwnsBuffers(ownsBuffers) {}

TSslSession::~TSslSession() {
  Reset();
}

void TSslSession::LoadOpenSSLLibrary() {
  std::lock_guard<std::mutex> lock(gLoadGuard);
  if (gLoaded)
    return;
  // On failure gLoaded stays false, so the next Start tries again.
  if (OPENSSL_init_ssl(0, nullptr) != 1)
    throw EOpenSslLoadError(WithQueue("Failed to load OpenSSL"));
  gLoaded = true;
}

void TSslSession::UnLoadOpenSSLLibrary() {
  // OpenSSL 3 frees its global state at process exit; only the flag is dropped here.
  std::lock_guard<std::mutex> lock(gLoadGuard);
  gLoaded = false;
}

std::string TSslSession::VersionText(int version) {
  switch (version) {
  case SSL3_VERSION:
    return "SSLv3";
  case TLS1_VERSION:
    return "TLSv1";
  case TLS1_1_VERSION:
    return "TLSv1.1";
  case TLS1_2_VERSION:
    return "TLSv1.2";
  case TLS1_3_VERSION:
    return "TLSv1.3";
  default:
    return "unknown";
  }
}

void TSslSession::Start(bool serverMode) {
  if (fContext)
    throw EInvalidOperation("SSL session already started");
  LoadOpenSSLLibrary();
  fServerMode = serverMode;
  const TSslOptions& options = serverMode ? fServerOptions : fClientOptions;
  try {
    ERR_clear_error();
    fContext = SSL_CTX_new(serverMode ? TLS_server_method() : TLS_client_method());
    if (!fContext)
      throw EOpenSslContextError(WithQueue("Cannot create the TLS context"));
    // A bound of 0 is skipped, which leaves OpenSSL's own default in force.
    if ((options.MinVersion && SSL_CTX_set_min_proto_version(fContext, options.MinVersion) != 1) ||
        (options.MaxVersion && SSL_CTX_set_max_proto_version(fContext, options.MaxVersion) != 1))
      throw EOpenSslContextError(WithQueue("Cannot set the TLS protocol versions"));
    if (serverMode) {
      if (!options.CertFile.empty() &&
          SSL_CTX_use_certificate_chain_file(fContext, options.CertFile.c_str()) != 1)
        throw EOpenSslContextError(
            WithQueue("Cannot read the TLS certificate file '" + options.CertFile + "'"));
      // The certificate is loaded first because SSL_CTX_check_private_key compares the key with
      // the certificate already in the context.
      if (!options.KeyFile.empty() &&
          (SSL_CTX_use_PrivateKey_file(fContext, options.KeyFile.c_str(), SSL_FILETYPE_PEM) != 1 ||
           SSL_CTX_check_private_key(fContext) != 1))
        throw EOpenSslContextError(
            WithQueue("Cannot read the TLS key file '" + options.KeyFile + "'"));
    } else if (options.VerifyPeer) {
      // Without a name, any certificate with a trusted chain would pass, whichever host it was
      // issued for, so the start is refused.
      if (options.HostName.empty())
        throw EOpenSslVerifyError("No server host name to check the TLS certificate against");
      if (!options.CAFile.empty()) {
        if (SSL_CTX_load_verify_locations(fContext, options.CAFile.c_str(), nullptr) != 1)
          throw EOpenSslContextError(
              WithQueue("Cannot read the TLS CA file '" + options.CAFile + "'"));
      } else if (SSL_CTX_set_default_verify_paths(fContext) != 1) {
        throw EOpenSslContextError(WithQueue("Cannot open the system's trust store"));
      }
      SSL_CTX_set_verify(fContext, SSL_VERIFY_PEER, nullptr);
    }

    fSession = SSL_new(fContext);
    if (!fSession)
      throw EOpenSslSessionError(WithQueue("Cannot create the TLS session"));
    if (!serverMode && options.VerifyPeer) {
      X509_VERIFY_PARAM* param = SSL_get0_param(fSession);
      // A wildcard must fill a whole label: "*.a.test" can match a host, "w*.a.test" cannot.
      X509_VERIFY_PARAM_set_hostflags(param, X509_CHECK_FLAG_NO_PARTIAL_WILDCARDS);
      // An address is compared with the certificate's IP entries. A DNS name is also sent to the
      // server as SNI, which does not allow literal addresses.
      const bool hostSet =
          IsIpAddress(options.HostName)
              ? X509_VERIFY_PARAM_set1_ip_asc(param, options.HostName.c_str()) == 1
              : SSL_set1_host(fSession, options.HostName.c_str()) == 1 &&
                    SSL_set_tlsext_host_name(fSession, options.HostName.c_str()) == 1;
      if (!hostSet)
        throw EOpenSslVerifyError(WithQueue("Invalid server host name '" + options.HostName + "'"));
    }
    fShutdown = false;
    fWannaRead = false;
    fReadBIO = BIO_new(BIO_s_mem());
    fSendBIO = BIO_new(BIO_s_mem());
    if (!fReadBIO || !fSendBIO) {
      // The session does not own the BIOs yet, so the Reset in the handler below would not free
      // them. BIO_free accepts null.
      BIO_free(fReadBIO);
      BIO_free(fSendBIO);
      fReadBIO = fSendBIO = nullptr;
      throw EOpenSslSessionError(WithQueue("Cannot create the TLS memory buffers"));
    }
    // An empty input buffer means "more to come", never the end of the stream.
    BIO_set_mem_eof_return(fReadBIO, -1);
    SSL_set_bio(fSession, fReadBIO, fSendBIO); // the session owns both from here
    if (serverMode)
      SSL_set_accept_state(fSession);
    else
      SSL_set_connect_state(fSession);
  } catch (...) {
    // Reset also clears fContext; otherwise the check at the top would refuse each later start.
    Reset();
    throw;
  }
}

// Without fOwnsBuffers only the pointer is kept, so the caller's memory must stay valid until the
// block leaves the queue. For outgoing data that can be long after Send has returned, as a block
// waits there while the handshake needs input.
void TSslSession::Queue(std::deque<TBuffer>& list, const void* buf, uint32_t len) {
  TBuffer block;
  if (fOwnsBuffers && len > 0) {
    block.fCopy = std::make_unique<char[]>(len);
    std::memcpy(block.fCopy.get(), buf, len);
    block.fBuffer = block.fCopy.get();
  } else {
    block.fBuffer = static_cast<const char*>(buf);
  }
  block.fLength = len;
  list.push_back(std::move(block));
}

void TSslSession::Feed(const void* buf, uint32_t len) {
  if (len == 0)
    return;
  if (!fSession)
    throw EInvalidOperation("SSL session not started");
  Queue(fIncoming, buf, len);
  Cycle();
}

void TSslSession::Send(const void* buf, uint32_t len) {
  if (!fSession)
    throw EInvalidOperation("SSL session not started");
  Queue(fOutgoing, buf, len);
  Cycle();
}

// Alternates input and output until the input is used up and the output is empty or waiting for
// the peer. Example for a client: Send of 0 bytes queues an empty block, SSL_do_handshake writes
// the first message and wants input, fWannaRead is set, DrainSendBio delivers the message and the
// loop ends. The next Feed clears fWannaRead, and the waiting block is tried again.
void TSslSession::Cycle() {
  for (;;) {
    if (!fIncoming.empty()) {
      fWannaRead = false;
      TBuffer& block = fIncoming.front();
      int written = 0;
      if (block.fLength > 0) {
        written = BIO_write(fReadBIO, block.fBuffer, int(block.fLength));
        if (written <= 0)
          throw EOpenSslSessionError(WithQueue("Cannot pass data to the TLS session"));
      }
      // The used block is removed before ReadPlaintext runs the callback, so a Feed or Send made
      // from there does not meet it again. An empty block, as queued by Shutdown, goes straight to
      // ReadPlaintext.
      if (block.Consume(written) == 0)
        fIncoming.pop_front();
      ReadPlaintext();
    }
    if (!fOutgoing.empty() && !fWannaRead)
      WriteFirstOutgoing();
    // Runs even when nothing was written above, because SSL_read can produce handshake messages
    // and alerts too.
    DrainSendBio();
    if (fIncoming.empty() && (fOutgoing.empty() || fWannaRead))
      return;
  }
}

void TSslSession::ReadPlaintext() {
  char chunk[kChunkSize];
  for (;;) {
    // Also carries the handshake forward. Reading goes on until OpenSSL has no complete record
    // left, since one block of input may hold several.
    const int got = SSL_read(fSession, chunk, kChunkSize);
    if (got <= 0) {
      CheckResult(got);
      return;
    }
    DoConsume(chunk, uint32_t(got));
  }
}

bool TSslSession::WriteFirstOutgoing() {
  TBuffer& block = fOutgoing.front();
  int result;
  if (block.fLength == 0) {
    // An empty block only drives the handshake.
    if (SSL_is_init_finished(fSession)) {
      fOutgoing.pop_front();
      return true;
    }
    result = SSL_do_handshake(fSession);
    if (result == 1) {
      fOutgoing.pop_front();
      return true;
    }
  } else {
    // On "want read" the block stays in front with the same pointer and length, as OpenSSL by
    // default requires when an SSL_write is repeated.
    result = SSL_write(fSession, block.fBuffer, int(block.fLength));
  }
  // Waiting for input keeps the block. During a shutdown any other result drops it, so that Cycle
  // can come to an end.
  if (result <= 0) {
    const int code = CheckResult(result);
    if (code == SSL_ERROR_WANT_READ)
      fWannaRead = true;
    else if (fShutdown)
      fOutgoing.pop_front();
    else
      // The peer closed its side: nothing queued can go out any more.
      throw EOpenSslSessionError("TLS session closed by the peer");
    return false;
  }
  if (block.Consume(result) == 0)
    fOutgoing.pop_front();
  return true;
}

void TSslSession::DrainSendBio() {
  char chunk[kChunkSize];
  // Delivers until the BIO is empty, so bytes for the peer do not wait for a later call.
  while (BIO_ctrl_pending(fSendBIO) > 0) {
    const int got = BIO_read(fSendBIO, chunk, kChunkSize);
    if (got <= 0) {
      if (!BIO_should_retry(fSendBIO))
        CheckResult(got);
      return;
    }
    DoDeliver(chunk, uint32_t(got));
  }
}

int TSslSession::CheckResult(int result) {
  // SSL_get_error consults the thread's error queue, so it must come right after the failed call,
  // before anything else touches that queue.
  const int code = SSL_get_error(fSession, result);
  // Once a shutdown has begun no result raises, as reads and writes are then expected to fail.
  if (fShutdown)
    return code;
  if (code == SSL_ERROR_NONE || code == SSL_ERROR_WANT_READ || code == SSL_ERROR_ZERO_RETURN)
    return code;
  RaiseSessionError(code);
}

void TSslSession::RaiseSessionError(int code) {
  // A refused certificate is reported first, with its reason and the host, because OpenSSL's queue
  // would show only a general handshake failure.
  if (!fServerMode && fClientOptions.VerifyPeer) {
    const long verify = SSL_get_verify_result(fSession);
    if (verify != X509_V_OK) {
      ERR_clear_error();
      throw EOpenSslVerifyError(std::string("The server's TLS certificate was refused: ") +
                                X509_verify_cert_error_string(verify) + " (host '" +
                                fClientOptions.HostName + "')");
    }
  }
  const std::string queue = ErrorQueueText();
  std::string message = "TLS session error " + std::to_string(code);
  if (!queue.empty())
    message += ": " + queue;
  throw EOpenSslSessionError(message);
}

bool TSslSession::Shutdown() {
  if (!fSession)
    return false;
  // Set before SSL_shutdown so that CheckResult tolerates what follows. The empty incoming block
  // makes Cycle read once and deliver the close message to the peer.
  fShutdown = true;
  const int result = SSL_shutdown(fSession);
  if (result >= 0) {
    Queue(fIncoming, nullptr, 0);
    Cycle();
  }
  return result == 0;
}

// Options, callbacks and fServerMode survive, so the same object can be started again. Pointers
// handed out by GetSelfCert and GetPeerCert become invalid here.
void TSslSession::Reset() {
  fSelfCert.reset();
  fPeerCert.reset();
  if (fSession)
    SSL_free(fSession); // frees both BIOs
  fSession = nullptr;
  fReadBIO = fSendBIO = nullptr;
  SSL_CTX_free(fContext);
  fContext = nullptr;
  fIncoming.clear();
  fOutgoing.clear();
  fWannaRead = false;
  fShutdown = false;
}

bool TSslSession::HandshakeFinished() const {
  return fSession && SSL_is_init_finished(fSession);
}

std::string TSslSession::Algorithm() const {
  if (HandshakeFinished())
    return SSL_get_version(fSession);
  // With no maximum set (0) the text is "unknown".
  return VersionText((fServerMode ? fServerOptions : fClientOptions).MaxVersion);
}

std::string TSslSession::CipherName() const {
  if (!HandshakeFinished())
    return {};
  const SSL_CIPHER* cipher = SSL_get_current_cipher(fSession);
  return cipher ? SSL_CIPHER_get_name(cipher) : "";
}

// SSL_get_certificate lends its certificate without a new reference; the wrapper adds its own, so
// there is nothing to release here.
TSslCertificate* TSslSession::GetSelfCert() {
  if (!fSelfCert && fSession)
    if (X509* cert = SSL_get_certificate(fSession))
      fSelfCert = std::make_unique<TSslCertificate>(cert);
  return fSelfCert.get();
}

TSslCertificate* TSslSession::GetPeerCert() {
  if (!fPeerCert && fSession)
    if (X509* cert = SSL_get1_peer_certificate(fSession)) {
      fPeerCert = std::make_unique<TSslCertificate>(cert);
      // SSL_get1_peer_certificate returned a reference of its own and the wrapper took a second;
      // this gives back the first.
      X509_free(cert);
    }
  return fPeerCert.get();
}

// Without a handler the bytes are discarded and counted as taken; DoDeliver does the same.
uint32_t TSslSession::DoConsume(const char* buf, uint32_t len) {
  return OnConsume ? OnConsume(buf, len) : len;
}

uint32_t TSslSession::DoDeliver(const char* buf, uint32_t len) {
  return OnDeliver ? OnDeliver(buf, len) : len;
}

} // namespace jxtsrl
