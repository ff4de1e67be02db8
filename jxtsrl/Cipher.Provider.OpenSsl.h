#pragma once
// The TLS encrypt provider: a TLS session (SslEngine) whose handshake flights travel in the
// channel set-up messages and whose records are the encrypted packet bodies.
//
// As a client the provider always checks the server: the chain must lead to an authority
// of the system's trust store, or of the CA file given with SetCAFile (connection parameter
// "Encrypt.CAFile"), and the certificate must name the host the connection was opened to
// (SetPeerHost). Anything else fails the handshake with EOpenSslVerifyError.

#include "jxtsrl/Cipher.Provider.h"
#include "jxtsrl/SslEngine.h"

#include <memory>
#include <string>

namespace jxtsrl {

class TOpenSslSessionEncryptProvider : public IEncryptProvider {
 public:
  // The certificate and key files are used in the server role only.
  TOpenSslSessionEncryptProvider(const std::string& certFile, const std::string& keyFile);
  ~TOpenSslSessionEncryptProvider() override;

  static constexpr const char* kProviderName = "OpenSsl.SessionEncrypt";

  // PEM file of the authorities the server's chain must lead to; empty: the system's store.
  void SetCAFile(const std::string& caFile) { fCAFile = caFile; }
  const std::string& CAFile() const { return fCAFile; }
  void SetPeerHost(const std::string& host) override { fPeerHost = host; }
  const std::string& PeerHost() const { return fPeerHost; }

  // ICipherProvider
  std::string Name() override { return kProviderName; }
  // The negotiated protocol once established, "TLSv1.2" (the protocol every server of the
  // exchange speaks) before.
  std::string Algorithm() override;
  bool IsDefault() override { return false; }
  int32_t Revision() override { return 0; }
  std::string Subject() override;
  void FreeBuffer(TJxtBuffer& target) override { target.Free(); }
  void TakeBuffer(TJxtBuffer& providerMem, TJxtBuffer& applicationMem) override;
  void GetSelfCert(TConnCertInfo& target) override;
  void DropConnection() override;

  // IEncryptProvider
  void CreateConnection(bool clientMode) override;
  int32_t ClientStepCount() override { return 3; }
  int32_t ServerStepCount() override { return 2; }
  void ClientStep(int32_t stepNumber, const TJxtBuffer& source, TJxtBuffer& target) override;
  void ServerStep(int32_t stepNumber, const TJxtBuffer& source, TJxtBuffer& target) override;
  bool ConnectionEstablished() override { return fConnectionEstablished; }
  void Encrypt(const TJxtBuffer& source, TJxtBuffer& target) override;
  void Decrypt(const TJxtBuffer& source, TJxtBuffer& target) override;
  void GetPeerCert(TConnCertInfo& target) override;

  bool ServerSupports(const std::string& version);
  static bool HandleError(const std::exception& reason, std::string& errorMsg,
                          std::string& details);
  TSslSession* Session() const { return fSSL.get(); }

 private:
  // Ends the session and frees both buffers.
  void Release();
  void FillCertInfo(TSslCertificate* cert, TConnCertInfo& target);
  void FillAnonymous(TConnCertInfo& target);
  void HandOver(TJxtBuffer& buffer, uint32_t& capacity, TJxtBuffer& target);
  void Reserve(TJxtBuffer& buffer, uint32_t& capacity, uint32_t size);
  static uint32_t Append(TJxtBuffer& buffer, uint32_t& capacity, const char* buf, uint32_t len);

  std::string fCertFile;
  std::string fKeyFile;
  std::string fCAFile;
  std::string fPeerHost;
  std::unique_ptr<TSslSession> fSSL;
  TJxtBuffer fEncrypted;
  TJxtBuffer fDecrypted;
  uint32_t fEncryptedCapacity = 0;
  uint32_t fDecryptedCapacity = 0;
  bool fClientMode = true;
  bool fConnectionEstablished = false;
};

} // namespace jxtsrl
