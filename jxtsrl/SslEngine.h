#pragma once
// A TLS session that never touches a socket: OpenSSL is driven through two memory BIOs.
// The peer's bytes go in through Feed, plaintext to protect through Send; what OpenSSL
// produces leaves through two callbacks (decrypted plaintext to OnConsume, bytes for the
// peer to OnDeliver). The library carries those bytes in its own packets.

#include "jxtsrl/ExtUtils.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>

typedef struct ssl_st SSL;
typedef struct ssl_ctx_st SSL_CTX;
typedef struct bio_st BIO;
typedef struct x509_st X509;

namespace jxtsrl {

// Every failure of OpenSSL. ClassName names the kind in error details.
class EOpenSslError : public Exception {
 public:
  using Exception::Exception;
  virtual const char* ClassName() const { return "EOpenSslError"; }
};
class EOpenSslLoadError : public EOpenSslError {
 public:
  using EOpenSslError::EOpenSslError;
  const char* ClassName() const override { return "EOpenSslLoadError"; }
};
// A context could not be built (protocol versions, certificate, key or CA file).
class EOpenSslContextError : public EOpenSslError {
 public:
  using EOpenSslError::EOpenSslError;
  const char* ClassName() const override { return "EOpenSslContextError"; }
};
// The session failed: a protocol error, an alert of the peer.
class EOpenSslSessionError : public EOpenSslError {
 public:
  using EOpenSslError::EOpenSslError;
  const char* ClassName() const override { return "EOpenSslSessionError"; }
};
// The peer's certificate was refused: its chain does not lead to a trusted authority, or it
// does not name the host.
class EOpenSslVerifyError : public EOpenSslSessionError {
 public:
  using EOpenSslSessionError::EOpenSslSessionError;
  const char* ClassName() const override { return "EOpenSslVerifyError"; }
};

// The settings of one role's context. Versions are OpenSSL's (TLS1_2_VERSION ...), 0 for
// no bound.
struct TSslOptions {
  int MinVersion = 0;
  int MaxVersion = 0;
  // Client: check the server's chain and host name; the handshake fails closed otherwise.
  bool VerifyPeer = true;
  // PEM file of the authorities to trust; empty: the system's trust store.
  std::string CAFile;
  // The name (or IPv4/IPv6 address) the server's certificate must carry.
  std::string HostName;
  // Server: own certificate chain and key (PEM).
  std::string CertFile;
  std::string KeyFile;
};

// An X509 certificate held by reference.
class TSslCertificate {
 public:
  explicit TSslCertificate(X509* cert); // takes a reference of its own
  ~TSslCertificate();
  TSslCertificate(const TSslCertificate&) = delete;
  TSslCertificate& operator=(const TSslCertificate&) = delete;

  // One-line distinguished names: "C=RU, O=TEST Local exchange, CN=localhost".
  std::string Subject() const;
  std::string Issuer() const;
  // A part of the name by its short name ("O", "CN"); empty when absent.
  std::string SubjectPart(const char* shortName) const;
  std::string IssuerPart(const char* shortName) const;
  std::string SerialNumber() const; // hexadecimal
  int64_t NotBefore() const;        // Unix seconds, UTC
  int64_t NotAfter() const;
  std::string Der() const;
  X509* Handle() const { return fCert; }

 private:
  X509* fCert;
};

class TSslSession {
 public:
  // Returns how many bytes were taken.
  using TDataEvent = std::function<uint32_t(const char* buf, uint32_t len)>;

  explicit TSslSession(bool ownsBuffers);
  virtual ~TSslSession();
  TSslSession(const TSslSession&) = delete;
  TSslSession& operator=(const TSslSession&) = delete;

  TSslOptions& ClientOptions() { return fClientOptions; }
  TSslOptions& ServerOptions() { return fServerOptions; }

  void Connect() { Start(false); }
  void Accept() { Start(true); }
  // The peer's bytes; nothing for 0 bytes.
  void Feed(const void* buf, uint32_t len);
  // Plaintext to protect; 0 bytes only drives the handshake.
  void Send(const void* buf, uint32_t len);
  // Begins the close; true when the first shutdown call returned 0 (the peer's answer is
  // still to come).
  bool Shutdown();
  // Frees the session, the context, the certificates and every queued block.
  void Reset();

  bool Started() const { return fSession != nullptr; }
  bool HandshakeFinished() const;
  // The negotiated protocol ("TLSv1.2"); before the handshake the current role's maximum.
  std::string Algorithm() const;
  // The negotiated cipher suite; empty before the handshake.
  std::string CipherName() const;
  // The own and the peer's certificates, kept once asked for; null when there is none.
  TSslCertificate* GetSelfCert();
  TSslCertificate* GetPeerCert();

  TDataEvent OnConsume;
  TDataEvent OnDeliver;
  bool OwnsBuffers() const { return fOwnsBuffers; }
  void SetOwnsBuffers(bool value) { fOwnsBuffers = value; }
  bool ServerMode() const { return fServerMode; }

  static void LoadOpenSSLLibrary();
  static void UnLoadOpenSSLLibrary();
  static std::string VersionText(int version);

 protected:
  virtual uint32_t DoConsume(const char* buf, uint32_t len);
  virtual uint32_t DoDeliver(const char* buf, uint32_t len);

 private:
  // One queued block: a private copy or the caller's memory.
  struct TBuffer {
    std::unique_ptr<char[]> fCopy;
    const char* fBuffer = nullptr; // first byte not yet used
    uint32_t fLength = 0;          // bytes left
    uint32_t fOffset = 0;          // bytes used so far
    uint32_t Consume(int n);
  };

  void Start(bool serverMode);
  void Queue(std::deque<TBuffer>& list, const void* buf, uint32_t len);
  void Cycle();
  bool WriteFirstOutgoing();
  void ReadPlaintext();
  void DrainSendBio();
  // Looks at a result of 0 or less: tolerated codes are returned, others raise.
  int CheckResult(int result);
  [[noreturn]] void RaiseSessionError(int code);

  TSslOptions fClientOptions;
  TSslOptions fServerOptions;
  SSL_CTX* fContext = nullptr;
  SSL* fSession = nullptr;
  BIO* fReadBIO = nullptr; // the peer's bytes are written here
  BIO* fSendBIO = nullptr; // bytes for the peer are read from here
  bool fWannaRead = false;
  bool fShutdown = false;
  std::deque<TBuffer> fIncoming;
  std::deque<TBuffer> fOutgoing;
  bool fOwnsBuffers;
  bool fServerMode = false;
  std::unique_ptr<TSslCertificate> fSelfCert;
  std::unique_ptr<TSslCertificate> fPeerCert;
};

} // namespace jxtsrl
