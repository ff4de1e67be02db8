#pragma once
// The factory of the TLS encrypt provider. It makes one when "Encrypt" is "OpenSSL", or
// "Any" while the server's cipher list offers "OpenSSL"; never a signing provider.
//
// Connection parameters read:
//   "Encrypt"         "OpenSSL" or "Any" (case ignored).
//   "Encrypt.CAFile"  PEM file of the authorities the server's certificate must lead to,
//                     in place of the system's trust store (a self-signed or private CA).
//   "HOST"            when every entry names the same host, that host is the name the
//                     server's certificate is checked against; otherwise the engine names
//                     the host it connected to with IEncryptProvider::SetPeerHost.
//   "BROADCAST"       the same, when "HOST" is empty (a direct connection's addresses).

#include "jxtsrl/Cipher.ClientFactory.h"

#include <string>

namespace jxtsrl {

struct TOpenSslParams {
  bool WantMe = false;
  void Init(const TParamList& params);
};

class TOpenSslCipherFactory : public TCipherFactory {
 public:
  void Initiate(TParamList& params, const std::vector<std::string>& serverCiphers,
                const TCipherLogger& logger, int32_t logLevel,
                std::shared_ptr<ISigningProvider>& signingProvider,
                std::shared_ptr<IEncryptProvider>& encryptProvider) override;
  bool HandleError(const std::exception& reason, std::string& errorMsg,
                   std::string& details) override;
};

// The host of the "HOST" list ("a[:p],b[:p]") when all entries name the same one, else "".
std::string SingleHostOf(const std::string& hostList);

} // namespace jxtsrl
