#pragma once
// The bridge between the connection engine and the channel-security providers: the engine
// drives an IChannelProvider, the providers implement ISigningProvider and IEncryptProvider
// and are chosen by the factories of TCipherManager. InstallChannelSecurity registers the
// library's factories and makes the manager the engine's provider factory.

#include "jxtsrl/Cipher.ClientFactory.h"
#include "jxtsrl/Cipher.Provider.h"
#include "jxtsrl/jxtEngine.h"

#include <memory>
#include <string>

namespace jxtsrl {

// One provider in one role (signing or encryption) as the engine sees it. Every buffer a
// provider returns is copied out and handed back to it, also when a step fails.
class TCipherChannelProvider : public IChannelProvider {
 public:
  explicit TCipherChannelProvider(std::shared_ptr<ISigningProvider> signing);
  explicit TCipherChannelProvider(std::shared_ptr<IEncryptProvider> encryption);

  std::string Name() const override;
  std::string Algorithm() const override;
  uint32_t Revision() const override;
  bool IsDefault() const override;
  std::string Subject() const override;
  void CreateConnection(bool client) override;
  int ClientStepCount() const override;
  std::string Step(int step, const std::string& input) override;
  std::string Sign(const std::string& body, bool& keepOriginal) override;
  std::string Encrypt(const std::string& body) override;
  std::string Decrypt(const std::string& body) override;
  // Every signature found must be valid, else the reply is refused.
  std::string Verify(const std::string& signedBody) override;
  bool Established() const override;
  void SetPeerHost(const std::string& host) override;
  void GetSelfCert(TConnCertInfo& target) override;
  void GetPeerCert(TConnCertInfo& target) override;
  void DropConnection() override;
  void Logon(const std::string& userId, const std::string& iface,
             const std::string& logonText) override;

  ICipherProvider& Provider() const { return *fBase; }

 private:
  IEncryptProvider& Encryption() const;
  ISigningProvider& Signing() const;

  std::shared_ptr<ICipherProvider> fBase;
  std::shared_ptr<ISigningProvider> fSigning;
  std::shared_ptr<IEncryptProvider> fEncryption;
};

// The engine's provider factory over TCipherManager: the connection's parameter lines and
// the server's cipher list go to the registered factories, whose providers come back
// wrapped.
void CipherManagerChannelFactory(TChannelProviderRequest& request,
                                 std::unique_ptr<IChannelProvider>& signing,
                                 std::unique_ptr<IChannelProvider>& encryption);
// The engine's error handler over TCipherManager::HandleCipherError.
bool CipherManagerErrorHandler(const std::exception& reason, std::string& message,
                               std::string& details);

// Library start-up: registers the GOST and TLS factories (once) and installs the two
// functions above in the engine. Library end: removes them and frees the factories.
void InstallChannelSecurity();
void RemoveChannelSecurity();

} // namespace jxtsrl
