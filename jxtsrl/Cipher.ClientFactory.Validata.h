#pragma once
// The factory of the GOST providers. It reads the "Signing" and "Encrypt" key sets (and the
// older "Validata." keys) and decides which of the two GOST providers to make; when the
// server offers TLS it leaves encryption to the TLS factory by adding "Encrypt=Any".

#include "jxtsrl/Cipher.ClientFactory.h"
#include "jxtsrl/Cipher.Provider.Validata.h"

namespace jxtsrl {

class TValidataCipherFactory : public TCipherFactory {
 public:
  void Initiate(TParamList& Params, const std::vector<std::string>& ServerCiphers,
                const TCipherLogger& Logger, int32_t LogLevel,
                std::shared_ptr<ISigningProvider>& SigningProvider,
                std::shared_ptr<IEncryptProvider>& EncryptProvider) override;
  bool HandleError(const std::exception& Reason, std::string& ErrorMsg,
                   std::string& Details) override;
};

} // namespace jxtsrl
