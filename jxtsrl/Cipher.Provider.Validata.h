#pragma once
// The GOST providers over the Validata crypto-provider binding: a signing provider that
// signs outgoing packets with the user's key and checks signed replies, and a frame-encrypt
// provider that exchanges certificates with the server in two steps and then encrypts every
// body to the server's certificate and decrypts the replies with the user's key.

#include "jxtsrl/Cipher.Provider.h"
#include "libraries/Validata/Source/Validata.h"

#include <atomic>
#include <memory>
#include <string>
#include <vector>

namespace jxtsrl {

class TParamList;

// One key set read from the connection parameters.
struct TValidataParams {
  bool WantMe = false;         // the provider was asked for by name
  bool SpecificWantMe = false; // the kind's own parameter names "Validata"
  std::string BasePath;
  std::string LdapPath;
  std::string PkiType;
  std::string ProfileName;
  uint32_t InitFlags = 0;
  Validata::TValidataCapabilities Capabilities;
  int32_t LogLevel = 0; // at 2 or more the provider logs its loading

  // `Provider` is "Signing", "Encrypt" or empty (the older keys "Validata.*", "PROFILENAME").
  void Init(const TParamList& s, const std::string& provider);
  void Clear();
  bool Enabled() const { return WantMe || !BasePath.empty() || !ProfileName.empty(); }
};

// Offers a crypto provider: held without owning it, owned, or as the first of a list.
class IValidataCryptoProviderWrapper {
 public:
  virtual ~IValidataCryptoProviderWrapper() = default;
  virtual Validata::TValidataCryptoProvider* GetInstance() = 0;
};

class TValidataCryptoProviderWrapper : public IValidataCryptoProviderWrapper {
 public:
  explicit TValidataCryptoProviderWrapper(Validata::TValidataCryptoProvider* provider)
      : fProvider(provider) {}
  Validata::TValidataCryptoProvider* GetInstance() override { return fProvider; }

 private:
  Validata::TValidataCryptoProvider* fProvider;
};

class TValidataCryptoProviderOwnedWrapper : public IValidataCryptoProviderWrapper {
 public:
  explicit TValidataCryptoProviderOwnedWrapper(
      std::unique_ptr<Validata::TValidataCryptoProvider> provider)
      : fProvider(std::move(provider)) {}
  Validata::TValidataCryptoProvider* GetInstance() override { return fProvider.get(); }

 private:
  std::unique_ptr<Validata::TValidataCryptoProvider> fProvider;
};

class TValidataCryptoProviderListWrapper : public IValidataCryptoProviderWrapper {
 public:
  Validata::TValidataCryptoProvider* GetInstance() override { return GetDefault(); }
  int GetCount() const { return int(fList.size()); }
  Validata::TValidataCryptoProvider* GetCryptoProvider(int index) const;
  Validata::TValidataCryptoProvider* GetDefault() const;
  // Refuses a newcomer whose provider version and session-certificate algorithm match an
  // entry's while their capabilities overlap.
  void AddCryptoProvider(std::shared_ptr<IValidataCryptoProviderWrapper> provider);

 private:
  std::vector<std::shared_ptr<IValidataCryptoProviderWrapper>> fList;
};

// The base of both GOST providers: the crypto provider they share.
class TValidataProvider : public virtual ICipherProvider {
 public:
  // Creates the crypto provider the key set names (raises EValidataError).
  TValidataProvider(const TValidataParams& params, const TCipherLogger& logger);
  explicit TValidataProvider(std::shared_ptr<IValidataCryptoProviderWrapper> cryptoProvider);

  Validata::TValidataCryptoProvider& CryptoProvider() const;
  std::shared_ptr<IValidataCryptoProviderWrapper> Wrapper() const { return fCryptoProvider; }
  Validata::TValidataCapabilities Capabilities() const;
  Validata::TValidataExtensions Extensions() const;
  Validata::TValidataLibType LibType() const;

  std::string Name() override { return ProviderName(); }
  std::string Algorithm() override;
  int32_t Revision() override { return 0; }
  std::string Subject() override;
  void FreeBuffer(TJxtBuffer& target) override;
  void TakeBuffer(TJxtBuffer& providerMem, TJxtBuffer& applicationMem) override;
  void GetSelfCert(TConnCertInfo& target) override;

  static bool HandleError(const std::exception& reason, std::string& errorMsg,
                          std::string& details);
  // Fills a record from a certificate of the binding.
  static void FillCertInfo(const Validata::TValidataCertificate& cert, TConnCertInfo& target);

 protected:
  virtual std::string ProviderName() const = 0;
  // A copy of `bytes` in memory of the outside library, released with FreeBuffer.
  TJxtBuffer ProviderCopy(std::string_view bytes) const;
  Validata::TValidataCertificate& SessionCertificate() const;

 private:
  std::shared_ptr<IValidataCryptoProviderWrapper> fCryptoProvider;
};

class TValidataSigningProvider : public TValidataProvider, public ISigningProvider {
 public:
  using TValidataProvider::TValidataProvider;

  bool IsDefault() override { return true; }
  void DropConnection() override { fSignCounter.exchange(0); }
  void Logon(const std::string& userID, const std::string& interface,
             const std::string& logonText) override;
  void Sign(const TJxtBuffer& source, TJxtBuffer& target, bool& detachedSign) override;
  // Raises EValidataError when the message carries no signature or one that does not
  // verify; Target then stays empty.
  void Verify(TCipherSignatures& signatures, const TJxtBuffer& source, TJxtBuffer& target) override;

 protected:
  std::string ProviderName() const override { return "Validata.Signing"; }

 private:
  std::atomic<int32_t> fSignCounter{0};
};

class TValidataFrameEncryptProvider : public TValidataProvider, public IEncryptProvider {
 public:
  using TValidataProvider::TValidataProvider;
  ~TValidataFrameEncryptProvider() override;

  bool IsDefault() override { return false; }
  void DropConnection() override;
  void CreateConnection(bool clientMode) override { fClientMode = clientMode; }
  int32_t ClientStepCount() override { return 2; }
  int32_t ServerStepCount() override { return 1; }
  void ClientStep(int32_t stepNumber, const TJxtBuffer& source, TJxtBuffer& target) override;
  void ServerStep(int32_t stepNumber, const TJxtBuffer& source, TJxtBuffer& target) override;
  bool ConnectionEstablished() override { return fConnectionEstablished; }
  void Encrypt(const TJxtBuffer& source, TJxtBuffer& target) override;
  void Decrypt(const TJxtBuffer& source, TJxtBuffer& target) override;
  void GetPeerCert(TConnCertInfo& target) override;

 protected:
  std::string ProviderName() const override { return "Validata.FrameEncrypt"; }

 private:
  // Reads the peer's certificate and checks it through the crypto provider before it may
  // become the encryption target.
  void AcceptPeerCertificate(const TJxtBuffer& source);

  bool fClientMode = true;
  std::unique_ptr<Validata::TValidataCertificate> fPeerCertificate;
  bool fConnectionEstablished = false;
};

} // namespace jxtsrl
