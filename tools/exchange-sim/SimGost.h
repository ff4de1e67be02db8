#pragma once
// The GOST channel in server mode: the certificate exchange of the channel set-up, and the
// packet bodies that follow it, encrypted to the other side's certificate and signed with
// the sender's key. The messages are CMS structures in DER: an encrypted body is an
// enveloped message (AES-256-CBC content key, one recipient), a signed body an attached
// signed message over the body's bytes; certificates travel in DER. This is the form the
// stand-in provider of the tests produces, made here with OpenSSL on its own.

#include "tools/exchange-sim/SimWire.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace exsim {

// A signature that does not verify, or a signed request the server cannot check: the
// request is refused, the connection stays.
class SignatureError : public ProtocolError {
 public:
  using ProtocolError::ProtocolError;
};

// Writes a CA ("gost-ca.pem"), a server certificate and key signed by it
// ("gost-server.pem", "gost-server.key") and a client certificate and key signed by it
// ("gost-client.pem", "gost-client.key") into `dir`. Keys are EC P-256, key usage digital
// signature and key agreement; valid from a day ago for 30 days; organisations begin
// with "TEST".
void GenerateGostCertificates(const std::string& dir);

// The server's certificate and key, and the CAs that client certificates must chain to.
class GostContext {
 public:
  // `caFiles`: PEM files, each with one or more CA certificates; at least one is needed.
  GostContext(const std::string& certFile, const std::string& keyFile,
              const std::vector<std::string>& caFiles);
  ~GostContext();
  GostContext(const GostContext&) = delete;
  GostContext& operator=(const GostContext&) = delete;

  const std::string& CertificateDer() const { return fCertDer; }
  // Text of the server certificate's subject ("C=RU, O=..., CN=...").
  std::string Subject() const;

 private:
  friend class GostSession;
  struct State;
  std::unique_ptr<State> fState;
  std::string fCertDer;
};

// One connection's side of the channel.
class GostSession {
 public:
  explicit GostSession(const GostContext& context);
  ~GostSession();
  GostSession(const GostSession&) = delete;
  GostSession& operator=(const GostSession&) = delete;

  // The server's step of the certificate exchange: takes the client's certificate (DER),
  // checks it against the trusted CAs now and returns the server's own (DER). Throws
  // ProtocolError when the certificate is unreadable or not trusted.
  std::string Handshake(std::string_view clientCertDer);
  bool Established() const;
  std::string PeerSubject() const;

  // An enveloped message for the server in, the content out; ProtocolError when it is not
  // one or the server's key does not open it.
  std::string Decrypt(std::string_view enveloped);
  // The content enveloped for the client's certificate of the handshake.
  std::string Encrypt(std::string_view plain);

  // Checks an attached signed message and returns its content. The signer certificate is
  // taken from the message or from the certificates the connection has seen (the
  // handshake's, and those carried by earlier signed requests), and must chain to a
  // trusted CA. Throws SignatureError otherwise.
  std::string Verify(std::string_view signedMessage);
  // An attached signed message over `content`, made with the server's key; it carries the
  // server's certificate.
  std::string Sign(std::string_view content);

 private:
  struct State;
  std::unique_ptr<State> fState;
};

// Changes one byte of the content inside an attached signed message, so that the message
// still reads but its signature no longer matches (a tampered reply, for fault tests).
std::string TamperSignedContent(std::string signedMessage, std::string_view content);

} // namespace exsim
