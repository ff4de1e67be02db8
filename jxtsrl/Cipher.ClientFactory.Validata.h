#pragma once
// The factory of the GOST providers. It reads the "Signing" and "Encrypt" key sets (and the
// older "Validata." keys) and decides which of the two GOST providers to make; when the
// server offers TLS it leaves encryption to the TLS factory by adding "Encrypt=Any".

#include "jxtsrl/Cipher.ClientFactory.h"
#include "jxtsrl/Cipher.Provider.Validata.h"

namespace jxtsrl {

class TValidataCipherFactory : public TCipherFactory {
 public:
  void Initiate(TParamList& params, const std::vector<std::string>& serverCiphers,
                const TCipherLogger& logger, int32_t logLevel,
                std::shared_ptr<ISigningProvider>& signingProvider,
                std::shared_ptr<IEncryptProvider>& encryptProvider) override;
  bool HandleError(const std::exception& reason, std::string& errorMsg,
                   std::string& details) override;
};

} // namespace jxtsrl
