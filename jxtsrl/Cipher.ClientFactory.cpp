#include "jxtsrl/Cipher.ClientFactory.h"

#include "jxtsrl/Cipher.ClientFactory.OpenSsl.h"
#include "jxtsrl/Cipher.ClientFactory.Validata.h"
#include "jxtsrl/ExtUtils.h"

namespace jxtsrl {

namespace {

std::vector<std::unique_ptr<TCipherFactory>>& Factories() {
  static std::vector<std::unique_ptr<TCipherFactory>> list;
  return list;
}

} // namespace

void TCipherManager::RegisterCipherFactory(std::unique_ptr<TCipherFactory> CipherFactory) {
  if (CipherFactory)
    Factories().push_back(std::move(CipherFactory));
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

void TCipherManager::InitiateCipherProviders(TParamList& Params,
                                             const std::vector<std::string>& ServerCiphers,
                                             const TCipherLogger& Logger, int32_t LogLevel,
                                             std::shared_ptr<ISigningProvider>& SigningProvider,
                                             std::shared_ptr<IEncryptProvider>& EncryptProvider) {
  SigningProvider.reset();
  EncryptProvider.reset();
  for (const auto& factory : Factories()) {
    factory->Initiate(Params, ServerCiphers, Logger, LogLevel, SigningProvider, EncryptProvider);
    if (SigningProvider && EncryptProvider)
      break;
  }
}

bool TCipherManager::HandleCipherError(const std::exception& Reason, std::string& ErrorMsg,
                                       std::string& Details) {
  for (const auto& factory : Factories())
    if (factory->HandleError(Reason, ErrorMsg, Details))
      return true;
  return false;
}

bool CipherListSupports(const std::vector<std::string>& ServerCiphers, const std::string& Name) {
  for (const std::string& cipher : ServerCiphers)
    if (SameText(cipher, Name))
      return true;
  return false;
}

} // namespace jxtsrl
