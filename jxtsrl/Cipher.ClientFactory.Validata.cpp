/*
 * Chooses GOST signing and encryption for one connection. Signing is settled first, because the
 * fallback for encryption depends on the signing provider made in the same call. Encryption then
 * comes from its own key set if that is enabled; otherwise it is left to TLS when the server
 * offers it, or shares the signing provider's wrapper.
 */
#include "jxtsrl/Cipher.ClientFactory.Validata.h"

#include "jxtsrl/jxtLibUtils.h"

namespace jxtsrl {

using namespace Validata;

void TValidataCipherFactory::Initiate(TParamList& params,
                                      const std::vector<std::string>& serverCiphers,
                                      const TCipherLogger& logger, int32_t logLevel,
                                      std::shared_ptr<ISigningProvider>& signingProvider,
                                      std::shared_ptr<IEncryptProvider>& encryptProvider) {
  // Stays null if signingProvider was already set on entry or no signing keys are enabled; both
  // encryption fallbacks below are then skipped.
  std::shared_ptr<TValidataSigningProvider> signing;
  if (!signingProvider) {
    TValidataParams keys;
    keys.Init(params, "Signing");
    if (!keys.Enabled())
      keys.Init(params, std::string());
    if (keys.Enabled()) {
      keys.Capabilities = TValidataCapabilities{vcpSigning};
      keys.LogLevel = logLevel;
      signing = std::make_shared<TValidataSigningProvider>(keys, logger);
      signingProvider = signing;
    }
  }
  if (encryptProvider)
    return;
  TValidataParams keys;
  keys.Init(params, "Encrypt");
  if (keys.Enabled()) {
    keys.Capabilities = TValidataCapabilities{vcpEncryption};
    keys.LogLevel = logLevel;
    encryptProvider = std::make_shared<TValidataFrameEncryptProvider>(keys, logger);
    return;
  }
  // An empty "Encrypt" asks for nothing, as if it were absent.
  const std::string encrypt = params.GetStrParam("Encrypt");
  const bool encryptOpen = encrypt.empty() || SameText(encrypt, "Any");
  // An "Encrypt" value other than "Any", such as "OpenSSL", is an explicit choice and must not be
  // overridden by the fallbacks.
  if (!signing || !encryptOpen)
    return;
  if (CipherListSupports(serverCiphers, "OpenSSL")) {
    // The TLS factory reads the first "Encrypt" line: an empty one must not hide the new.
    if (params.HasParam("Encrypt") && encrypt.empty())
      params.DeleteParam("Encrypt");
    // Returning with encryptProvider still null is what lets a factory asked later act on this
    // line.
    params.AddParam("Encrypt", "Any");
    return;
  }
  // Both capabilities are needed here, so a signing provider limited to vcpSigning leaves
  // encryptProvider null.
  const TValidataCapabilities capabilities = signing->Capabilities();
  if (capabilities.Contains(vcpSigning) && capabilities.Contains(vcpEncryption))
    // The signing key set serves encryption too: the same crypto provider, shared.
    encryptProvider = std::make_shared<TValidataFrameEncryptProvider>(signing->Wrapper());
}

bool TValidataCipherFactory::HandleError(const std::exception& reason, std::string& errorMsg,
                                         std::string& details) {
  return TValidataProvider::HandleError(reason, errorMsg, details);
}

} // namespace jxtsrl
