#include "jxtsrl/Cipher.ClientFactory.Validata.h"

#include "jxtsrl/jxtLibUtils.h"

namespace jxtsrl {

using namespace Validata;

void TValidataCipherFactory::Initiate(TParamList& Params,
                                      const std::vector<std::string>& ServerCiphers,
                                      const TCipherLogger& Logger, int32_t LogLevel,
                                      std::shared_ptr<ISigningProvider>& SigningProvider,
                                      std::shared_ptr<IEncryptProvider>& EncryptProvider) {
  std::shared_ptr<TValidataSigningProvider> signing;
  if (!SigningProvider) {
    TValidataParams keys;
    keys.Init(Params, "Signing");
    if (!keys.Enabled())
      keys.Init(Params, std::string());
    if (keys.Enabled()) {
      keys.Capabilities = TValidataCapabilities{vcpSigning};
      keys.LogLevel = LogLevel;
      signing = std::make_shared<TValidataSigningProvider>(keys, Logger);
      SigningProvider = signing;
    }
  }
  if (EncryptProvider)
    return;
  TValidataParams keys;
  keys.Init(Params, "Encrypt");
  if (keys.Enabled()) {
    keys.Capabilities = TValidataCapabilities{vcpEncryption};
    keys.LogLevel = LogLevel;
    EncryptProvider = std::make_shared<TValidataFrameEncryptProvider>(keys, Logger);
    return;
  }
  // An empty "Encrypt" asks for nothing, as if it were absent.
  const std::string encrypt = Params.GetStrParam("Encrypt");
  const bool encryptOpen = encrypt.empty() || SameText(encrypt, "Any");
  if (!signing || !encryptOpen)
    return;
  if (CipherListSupports(ServerCiphers, "OpenSSL")) {
    // The TLS factory reads the first "Encrypt" line: an empty one must not hide the new.
    if (Params.HasParam("Encrypt") && encrypt.empty())
      Params.DeleteParam("Encrypt");
    Params.AddParam("Encrypt", "Any");
    return;
  }
  const TValidataCapabilities capabilities = signing->Capabilities();
  if (capabilities.Contains(vcpSigning) && capabilities.Contains(vcpEncryption))
    // The signing key set serves encryption too: the same crypto provider, shared.
    EncryptProvider = std::make_shared<TValidataFrameEncryptProvider>(signing->Wrapper());
}

bool TValidataCipherFactory::HandleError(const std::exception& Reason, std::string& ErrorMsg,
                                         std::string& Details) {
  return TValidataProvider::HandleError(Reason, ErrorMsg, Details);
}

} // namespace jxtsrl
