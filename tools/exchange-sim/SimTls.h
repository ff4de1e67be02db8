#pragma once
// TLS 1.2 in server mode inside the packets of the channel set-up and of the encrypted
// bodies that follow it: OpenSSL driven through two memory BIOs, so that the handshake
// flights and the records travel as packet bodies instead of on the socket. Also makes the
// certificates a test run uses: a CA and a server certificate signed by it.

#include <memory>
#include <string>
#include <string_view>

namespace exsim {

// Writes "ca.pem" (the CA certificate a client verifies against), "server.pem" and
// "server.key" (the server's certificate and key) into `dir`. The server certificate names
// localhost, 127.0.0.1, 127.0.0.2 and 127.0.0.3; the organisations begin with "TEST".
// Keys are EC P-256; certificates are valid from an hour ago for 30 days.
void GenerateTestCertificates(const std::string& dir);

// The server context: TLS 1.2 only, with the server's certificate and key.
class TlsContext {
 public:
  TlsContext(const std::string& certFile, const std::string& keyFile);
  ~TlsContext();
  TlsContext(const TlsContext&) = delete;
  TlsContext& operator=(const TlsContext&) = delete;
  void* Handle() const { return fCtx; }

 private:
  void* fCtx = nullptr;
};

// One connection's TLS session. Every operation throws ProtocolError with OpenSSL's reason
// when the session fails.
class TlsSession {
 public:
  explicit TlsSession(const TlsContext& context);
  ~TlsSession();
  TlsSession(const TlsSession&) = delete;
  TlsSession& operator=(const TlsSession&) = delete;

  // Takes one handshake flight of the client; returns the server's answer (may be empty).
  std::string Handshake(std::string_view clientBytes);
  bool Established() const;
  // Records in, plaintext out; a body must hold whole records.
  std::string Decrypt(std::string_view records);
  std::string Encrypt(std::string_view plain);
  std::string Version() const;
  std::string Cipher() const;

 private:
  std::string Drain();
  struct State;
  std::unique_ptr<State> fState;
};

} // namespace exsim
