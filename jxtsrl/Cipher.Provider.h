#pragma once
// The channel-security provider contracts: the buffer record that crosses them, the
// certificate information a provider reports, and the signing and encrypt provider
// interfaces. The library signs and encrypts its packets through these without knowing any
// cryptographic product; the factories that make providers are in Cipher.ClientFactory.

#include "jxtsrl/ExtUtils.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace jxtsrl {

// Misuse of an object: an operation in the wrong state or order.
class EInvalidOperation : public Exception {
 public:
  using Exception::Exception;
};

// A block of bytes passed by value: a plain record, so copying it copies the pointer only.
// A buffer a provider returns stays the provider's until it is handed back with the
// provider's FreeBuffer or taken over with TakeBuffer; a buffer the caller allocated with
// Alloc or AllocFrom is released with Free.
struct TJxtBuffer {
  uint32_t len = 0;
  char* buf = nullptr;

  // Allocates `Len` bytes (uninitialised); the buffer must not hold memory already.
  void Alloc(uint32_t lenValue);
  void AllocFrom(const void* bufValue, uint32_t lenValue);
  void AllocFrom(const TJxtBuffer& other) { AllocFrom(other.buf, other.len); }
  void AllocFrom(std::string_view bytes);
  // Points at the caller's bytes without copying.
  static TJxtBuffer CreateFrom(const void* bufValue, uint32_t lenValue);
  static TJxtBuffer CreateFrom(std::string_view bytes);
  static TJxtBuffer CreateEmpty() { return {}; }
  bool IsEmpty() const { return len == 0 || buf == nullptr; }
  // Reallocates when `len` is below `NeededSize`; `len` becomes `NeededSize` in every case
  // (a smaller size keeps the memory).
  void Grow(uint32_t neededSize);
  // Forgets the bytes without freeing them.
  void Clear() { *this = {}; }
  void Free();
  // The first four bytes in the machine's byte order; raises for a shorter buffer.
  uint32_t AsInteger() const;
  // The same memory, not the same bytes.
  bool Equals(const TJxtBuffer& other) const { return buf == other.buf && len == other.len; }
  std::string_view View() const {
    return IsEmpty() ? std::string_view() : std::string_view(buf, len);
  }
};

// One side of a certificate. Texts are 8-bit.
struct TConnCertPersonInfo {
  std::string Subject;          // the whole distinguished name
  std::string OrganizationName; // O
  std::string SurName;          // CN
  std::string Description;      // a line that describes the party
};

enum TConnCertType : int32_t {
  cctUnknown = 0,
  cctValidata = 1,
  cctOpenSSL = 2,
  cctPFTS = 3,
  cctRSA = 4,
  cctTUMAR = 5,
};

// What a provider reports about the local or the peer certificate. Dates are days since
// 1899-12-30 (the fraction the time of day), in UTC for TLS certificates and in local time
// for those of the crypto provider. The record owns CertEncoded.
struct TConnCertInfo {
  TConnCertInfo() = default;
  ~TConnCertInfo() { CertEncoded.Free(); }
  TConnCertInfo(const TConnCertInfo&) = delete;
  TConnCertInfo& operator=(const TConnCertInfo&) = delete;

  // Providers fill a record only while this is false, and then set it.
  bool Initialized = false;
  TConnCertPersonInfo Owner;
  TConnCertPersonInfo Issuer;
  std::string Algorithm;
  std::string CertID;
  double ValidFrom = 0;
  double ValidTo = 0;
  double PrivateValidFrom = 0;
  double PrivateValidTo = 0;
  int32_t CertType = cctUnknown;
  int32_t CertExpired = 0;
  int32_t CertRevoked = 0;
  TJxtBuffer CertEncoded;

  // Empties the texts, frees CertEncoded and zeroes everything else.
  void Free();
  std::string CertTypeAsString() const { return CertTypeAsString(CertType); }
  static std::string CertTypeAsString(int32_t certType);
};

// One signature found on a verified message.
struct TCipherSignature {
  uint32_t Status = 0; // the check's status code, 0 for a valid signature
  std::string StatusStr;
  double SignTime = 0;
  std::string Subject;
  std::string CertID;
  std::string Algorithm;
};
using TCipherSignatures = std::vector<TCipherSignature>;

// Takes one diagnostic line of a provider.
using TCipherLogger = std::function<void(const std::string&)>;

// The base of both provider kinds. Providers are shared (std::shared_ptr): the engine holds
// them for one connection and calls them from that connection's calls only, one at a time.
class ICipherProvider {
 public:
  virtual ~ICipherProvider() = default;
  virtual std::string Name() = 0;
  virtual std::string Algorithm() = 0;
  // True for the exchange's standard provider of its kind (chooses the set-up message kind).
  virtual bool IsDefault() = 0;
  virtual int32_t Revision() = 0;
  // The local certificate's subject, empty without one.
  virtual std::string Subject() = 0;
  // Releases a buffer the provider returned and clears it.
  virtual void FreeBuffer(TJxtBuffer& target) = 0;
  // Moves a provider buffer into one the caller owns (release it with TJxtBuffer::Free)
  // and clears ProviderMem.
  virtual void TakeBuffer(TJxtBuffer& providerMem, TJxtBuffer& applicationMem) = 0;
  // Fills the record about the local side unless it is already Initialized.
  virtual void GetSelfCert(TConnCertInfo& target) = 0;
  // Forgets the per-connection state (keys, session, peer certificate).
  virtual void DropConnection() = 0;
};

class ISigningProvider : public virtual ICipherProvider {
 public:
  // Reserved for a log-on to the key store.
  virtual void Logon(const std::string& userID, const std::string& interface,
                     const std::string& logonText) = 0;
  // Signs Source; Target gets the signed message, or the signature alone when
  // DetachedSign is true.
  virtual void Sign(const TJxtBuffer& source, TJxtBuffer& target, bool& detachedSign) = 0;
  // Checks a signed message: Target gets its content, Signatures one entry per signature.
  // Raises when the message does not verify.
  virtual void Verify(TCipherSignatures& signatures, const TJxtBuffer& source,
                      TJxtBuffer& target) = 0;
};

// A handshake of a fixed number of steps carried in the library's own packets, then the
// transform of packet bodies. Step numbers count from 0; a step out of order or out of
// range raises.
class IEncryptProvider : public virtual ICipherProvider {
 public:
  virtual void CreateConnection(bool clientMode) = 0;
  virtual int32_t ClientStepCount() = 0;
  virtual int32_t ServerStepCount() = 0;
  // Consumes the server's last answer (empty at step 0) and gives the next message to send
  // (possibly empty).
  virtual void ClientStep(int32_t stepNumber, const TJxtBuffer& source, TJxtBuffer& target) = 0;
  virtual void ServerStep(int32_t stepNumber, const TJxtBuffer& source, TJxtBuffer& target) = 0;
  virtual bool ConnectionEstablished() = 0;
  virtual void Encrypt(const TJxtBuffer& source, TJxtBuffer& target) = 0;
  virtual void Decrypt(const TJxtBuffer& source, TJxtBuffer& target) = 0;
  // Fills the record about the peer unless it is already Initialized.
  virtual void GetPeerCert(TConnCertInfo& target) = 0;
  // The host name or address the connection was opened to, for providers that check the
  // server's certificate against it. Called before CreateConnection; others ignore it.
  virtual void SetPeerHost(const std::string& host) { (void)host; }
};

// A certificate text as the library hands it out: the UTF-8 of the crypto libraries in
// Windows-1251; a text the code page cannot hold stays as it came.
std::string CertText(std::string_view utf8);

// Days since 1899-12-30 of a Unix time (UTC).
inline double UnixToDateTime(int64_t unixSeconds) {
  return unixSeconds / 86400.0 + 25569.0;
}

} // namespace jxtsrl
