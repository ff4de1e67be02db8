/*
 * Keeps the process-wide list of cipher factories and asks them, in order of registration, for a
 * connection's providers or for the texts of an error. The parameter list and both provider
 * pointers go through the factories by reference, so what one adds or sets is seen by the next.
 * Changing the order of registration can therefore change which provider a connection gets.
 */
#include "jxtsrl/Cipher.ClientFactory.h"

#include "jxtsrl/Cipher.ClientFactory.OpenSsl.h"
#include "jxtsrl/Cipher.ClientFactory.Validata.h"
#include "jxtsrl/ExtUtils.h"

namespace jxtsrl {

namespace {

// The list is built on the first call, so it exists however early a factory is registered. Access
// to it is not locked: it must not be changed while another thread walks it.
std::vector<std::unique_ptr<TCipherFactory>>& Factories() {
  static std::vector<std::unique_ptr<TCipherFactory>> list;
  return list;
}

} // namespace

void TCipherManager::RegisterCipherFactory(std::unique_ptr<TCipherFactory> cipherFactory) {
  if (cipherFactory)
    Factories().push_back(std::move(cipherFactory));
}

void TCipherManager::RegisterDefaultCipherFactories() {
  RegisterCipherFactory(std::make_unique<TValidataCipherFactory>());
  RegisterCipherFactory(std::make_unique<TOpenSslCipherFactory>());
}

void TCipherManager::Clear() {
  Factories().clear();
}

std::size_t TCipherManager::Count() {
  return Factories().size();
}

void TCipherManager::InitiateCipherProviders(TParamList& params,
                                             const std::vector<std::string>& serverCiphers,
                                             const TCipherLogger& logger, int32_t logLevel,
                                             std::shared_ptr<ISigningProvider>& signingProvider,
                                             std::shared_ptr<IEncryptProvider>& encryptProvider) {
  // Factories leave a provider that is already set alone, so one kept from an earlier connection
  // would block the new choice.
  signingProvider.reset();
  encryptProvider.reset();
  for (const auto& factory : Factories()) {
    factory->Initiate(params, serverCiphers, logger, logLevel, signingProvider, encryptProvider);
    // One provider alone does not end the loop. If the factories run out, the other pointer stays
    // null and no error is raised.
    if (signingProvider && encryptProvider)
      break;
  }
}

bool TCipherManager::HandleCipherError(const std::exception& reason, std::string& errorMsg,
                                       std::string& details) {
  for (const auto& factory : Factories())
    if (factory->HandleError(reason, errorMsg, details))
      return true;
  return false;
}

bool CipherListSupports(const std::vector<std::string>& serverCiphers, const std::string& name) {
  for (const std::string& cipher : serverCiphers)
    if (SameText(cipher, name))
      return true;
  return false;
}

} // namespace jxtsrl
