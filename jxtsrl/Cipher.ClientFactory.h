#pragma once
// The factories that make channel-security providers from a connection's parameters, and
// the process-wide list that asks them in turn.

#include "jxtsrl/Cipher.Provider.h"

#include <exception>
#include <memory>
#include <string>
#include <vector>

namespace jxtsrl {

class TParamList;

class TCipherFactory {
 public:
  virtual ~TCipherFactory() = default;
  // `Params` is the connection's KEY=VALUE list, which a factory may extend for the
  // factories asked after it; `ServerCiphers` the cipher names the server offers. A
  // factory sets an out-provider only when it is still empty and its own rules choose it.
  virtual void Initiate(TParamList& params, const std::vector<std::string>& serverCiphers,
                        const TCipherLogger& logger, int32_t logLevel,
                        std::shared_ptr<ISigningProvider>& signingProvider,
                        std::shared_ptr<IEncryptProvider>& encryptProvider) = 0;
  // True when `Reason` comes from this factory's providers; then the texts are filled.
  virtual bool HandleError(const std::exception& reason, std::string& errorMsg,
                           std::string& details) = 0;
};

// One process-wide list of factories, filled at library start-up and only read after.
class TCipherManager {
 public:
  TCipherManager() = delete;

  // Appends the factory; null is ignored. The list owns its factories.
  static void RegisterCipherFactory(std::unique_ptr<TCipherFactory> cipherFactory);
  // Registers the library's own factories: GOST first, since it may add "Encrypt=Any" for
  // the TLS factory asked after it. Called once at library start-up.
  static void RegisterDefaultCipherFactories();
  // Frees every factory (library unload, tests).
  static void Clear();
  static std::size_t Count();

  // Clears both providers, then asks each factory in registration order until both are set.
  static void InitiateCipherProviders(TParamList& params,
                                      const std::vector<std::string>& serverCiphers,
                                      const TCipherLogger& logger, int32_t logLevel,
                                      std::shared_ptr<ISigningProvider>& signingProvider,
                                      std::shared_ptr<IEncryptProvider>& encryptProvider);
  // True at the first factory that handles the exception; false when none does (the
  // exception's own message is then the error text).
  static bool HandleCipherError(const std::exception& reason, std::string& errorMsg,
                                std::string& details);
};

// Case-insensitive membership of a cipher name in the server's list.
bool CipherListSupports(const std::vector<std::string>& serverCiphers, const std::string& name);

} // namespace jxtsrl
