/*
 * Wraps a signing or an encryption provider so that the engine can use either through one
 * interface. The wrapper keeps the provider as fBase, for identity and buffer release, and again
 * under its role; the other role pointer stays null and decides whether a call throws, does
 * nothing or falls back to a fixed answer. The channel factory obtains providers from
 * TCipherManager and wraps what comes back, while install and remove switch that factory on and
 * off under one lock.
 */
#include "jxtsrl/jxtSecurity.h"

#include "jxtsrl/jxtLibUtils.h"

#include <mutex>

namespace jxtsrl {

namespace {

std::mutex gInstallGuard;
bool gInstalled = false;

// Hands a provider buffer back when the scope ends, whatever happened in it.
class TProviderBuffer {
 public:
  explicit TProviderBuffer(ICipherProvider& provider) : fProvider(provider) {}
  // Runs also while an exception unwinds, so nothing may leave the destructor: an exception
  // escaping from it would end the process. A null buf means there is nothing to hand back.
  ~TProviderBuffer() {
    if (Buffer.buf) {
      try {
        fProvider.FreeBuffer(Buffer);
      } catch (...) {
        // Nothing more can be done for the memory of a provider that fails to free it.
      }
    }
  }
  TProviderBuffer(const TProviderBuffer&) = delete;
  TProviderBuffer& operator=(const TProviderBuffer&) = delete;
  TJxtBuffer Buffer;

 private:
  ICipherProvider& fProvider;
};

TJxtBuffer View(const std::string& bytes) {
  return TJxtBuffer::CreateFrom(std::string_view(bytes));
}

} // namespace

// fBase takes its copy before the move empties the argument, which holds because fBase is declared
// first in the class.
TCipherChannelProvider::TCipherChannelProvider(std::shared_ptr<ISigningProvider> signing)
    : fBase(signing), fSigning(std::move(signing)) {
  if (!fBase)
    throw EInvalidOperation("No signing provider");
}

TCipherChannelProvider::TCipherChannelProvider(std::shared_ptr<IEncryptProvider> encryption)
    : fBase(encryption), fEncryption(std::move(encryption)) {
  if (!fBase)
    throw EInvalidOperation("No encrypt provider");
}

IEncryptProvider& TCipherChannelProvider::Encryption() const {
  if (!fEncryption)
    throw EInvalidOperation("Provider \"" + fBase->Name() + "\" does not encrypt");
  return *fEncryption;
}

ISigningProvider& TCipherChannelProvider::Signing() const {
  if (!fSigning)
    throw EInvalidOperation("Provider \"" + fBase->Name() + "\" does not sign");
  return *fSigning;
}

std::string TCipherChannelProvider::Name() const {
  return fBase->Name();
}

std::string TCipherChannelProvider::Algorithm() const {
  return fBase->Algorithm();
}

// Keeps the low four bits, so a provider revision of 0x12 reaches the engine as 2.
uint32_t TCipherChannelProvider::Revision() const {
  return uint32_t(fBase->Revision()) & 0xF;
}

bool TCipherChannelProvider::IsDefault() const {
  return fBase->IsDefault();
}

std::string TCipherChannelProvider::Subject() const {
  return fBase->Subject();
}

void TCipherChannelProvider::CreateConnection(bool client) {
  Encryption().CreateConnection(client);
}

int TCipherChannelProvider::ClientStepCount() const {
  return Encryption().ClientStepCount();
}

std::string TCipherChannelProvider::Step(int step, const std::string& input) {
  TProviderBuffer out(*fBase);
  Encryption().ClientStep(step, View(input), out.Buffer);
  // The string is built before out is destroyed, so the bytes are copied while the provider's
  // buffer still exists.
  return std::string(out.Buffer.View());
}

std::string TCipherChannelProvider::Sign(const std::string& body, bool& keepOriginal) {
  TProviderBuffer out(*fBase);
  // Works on a copy, so keepOriginal keeps the caller's value when Sign throws.
  bool detached = keepOriginal;
  Signing().Sign(View(body), out.Buffer, detached);
  keepOriginal = detached;
  return std::string(out.Buffer.View());
}

std::string TCipherChannelProvider::Encrypt(const std::string& body) {
  TProviderBuffer out(*fBase);
  Encryption().Encrypt(View(body), out.Buffer);
  return std::string(out.Buffer.View());
}

std::string TCipherChannelProvider::Decrypt(const std::string& body) {
  TProviderBuffer out(*fBase);
  Encryption().Decrypt(View(body), out.Buffer);
  return std::string(out.Buffer.View());
}

std::string TCipherChannelProvider::Verify(const std::string& signedBody) {
  TProviderBuffer out(*fBase);
  TCipherSignatures signatures;
  Signing().Verify(signatures, View(signedBody), out.Buffer);
  // Without this check an empty list would pass the loop below and a body without signatures would
  // be accepted.
  if (signatures.empty())
    throw Exception("Signed reply carries no signature");
  for (const TCipherSignature& signature : signatures)
    if (signature.Status != 0)
      throw Exception(
          "Signature of the reply is not valid: " +
          (signature.StatusStr.empty() ? std::to_string(signature.Status) : signature.StatusStr) +
          (signature.Subject.empty() ? std::string() : " (" + signature.Subject + ")"));
  return std::string(out.Buffer.View());
}

// A signing wrapper has no handshake steps and therefore counts as established from the start.
bool TCipherChannelProvider::Established() const {
  return !fEncryption || fEncryption->ConnectionEstablished();
}

void TCipherChannelProvider::SetPeerHost(const std::string& host) {
  if (fEncryption)
    fEncryption->SetPeerHost(host);
}

void TCipherChannelProvider::GetSelfCert(TConnCertInfo& target) {
  fBase->GetSelfCert(target);
}

void TCipherChannelProvider::GetPeerCert(TConnCertInfo& target) {
  if (fEncryption)
    fEncryption->GetPeerCert(target);
}

void TCipherChannelProvider::DropConnection() {
  fBase->DropConnection();
}

void TCipherChannelProvider::Logon(const std::string& userId, const std::string& iface,
                                   const std::string& logonText) {
  if (fSigning)
    fSigning->Logon(userId, iface, logonText);
}

// Each output is assigned only when the manager delivered a provider for that role; otherwise it
// keeps what the caller put in.
void CipherManagerChannelFactory(TChannelProviderRequest& request,
                                 std::unique_ptr<IChannelProvider>& signing,
                                 std::unique_ptr<IChannelProvider>& encryption) {
  std::vector<std::string> ciphers;
  if (request.ServerCiphers)
    ciphers = request.ServerCiphers->ToStrings();
  std::shared_ptr<ISigningProvider> signer;
  std::shared_ptr<IEncryptProvider> encrypter;
  TCipherManager::InitiateCipherProviders(request.ParamList, ciphers, request.Logger,
                                          request.LogLevel, signer, encrypter);
  if (signer)
    signing = std::make_unique<TCipherChannelProvider>(std::move(signer));
  if (encrypter)
    encryption = std::make_unique<TCipherChannelProvider>(std::move(encrypter));
}

bool CipherManagerErrorHandler(const std::exception& reason, std::string& message,
                               std::string& details) {
  return TCipherManager::HandleCipherError(reason, message, details);
}

void InstallChannelSecurity() {
  std::lock_guard lock(gInstallGuard);
  // The flag is set after the registration, so a registration that throws is tried again by the
  // next call. The engine's factory is set on every call that gets past this block, also when the
  // cipher factories are already there.
  if (!gInstalled) {
    TCipherManager::RegisterDefaultCipherFactories();
    gInstalled = true;
  }
  SetChannelProviderFactory(CipherManagerChannelFactory, CipherManagerErrorHandler);
}

void RemoveChannelSecurity() {
  std::lock_guard lock(gInstallGuard);
  // The engine lets go of the factory before the manager is cleared, so that no new request is
  // sent to an emptied manager.
  SetChannelProviderFactory(nullptr);
  if (gInstalled) {
    TCipherManager::Clear();
    gInstalled = false;
  }
}

} // namespace jxtsrl
