#include "jxtsrl/Cipher.ClientFactory.OpenSsl.h"

#include "jxtsrl/Cipher.Provider.OpenSsl.h"
#include "jxtsrl/jxtLibUtils.h"

namespace jxtsrl {

namespace {

std::string Trim(std::string_view text) {
  const auto first = text.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos)
    return {};
  const auto last = text.find_last_not_of(" \t\r\n");
  return std::string(text.substr(first, last - first + 1));
}

} // namespace

void TOpenSslParams::Init(const TParamList& Params) {
  const std::string encrypt = Params.GetStrParam("Encrypt");
  WantMe = SameText(encrypt, "OpenSSL") || SameText(encrypt, "Any");
}

std::string SingleHostOf(const std::string& hostList) {
  std::string host;
  std::string_view rest = hostList;
  while (!rest.empty()) {
    const auto comma = rest.find(',');
    std::string entry = Trim(rest.substr(0, comma));
    rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
    if (entry.empty())
      continue;
    // "[v6]:port", "v4:port" or a bare name.
    if (entry.front() == '[') {
      const auto close = entry.find(']');
      entry = close == std::string::npos ? std::string() : entry.substr(1, close - 1);
    } else if (const auto colon = entry.find(':');
               colon != std::string::npos && colon == entry.rfind(':')) {
      entry.resize(colon);
    }
    if (entry.empty())
      return {};
    if (host.empty())
      host = entry;
    else if (!SameText(host, entry))
      return {};
  }
  return host;
}

void TOpenSslCipherFactory::Initiate(TParamList& Params,
                                     const std::vector<std::string>& ServerCiphers,
                                     const TCipherLogger& Logger, int32_t LogLevel,
                                     std::shared_ptr<ISigningProvider>& SigningProvider,
                                     std::shared_ptr<IEncryptProvider>& EncryptProvider) {
  (void)SigningProvider;
  if (EncryptProvider)
    return;
  TOpenSslParams settings;
  settings.Init(Params);
  if (!settings.WantMe)
    return;
  if (SameText(Params.GetStrParam("Encrypt"), "Any") &&
      !CipherListSupports(ServerCiphers, "OpenSSL"))
    return;
  auto provider = std::make_shared<TOpenSslSessionEncryptProvider>(std::string(), std::string());
  provider->SetCAFile(Params.GetStrParam("Encrypt.CAFile"));
  provider->SetPeerHost(SingleHostOf(Params.GetStrParam("HOST")));
  if (Logger && LogLevel >= 2)
    Logger("\t--> OpenSSL channel: trust " + (provider->CAFile().empty()
                                                  ? std::string("system store")
                                                  : "'" + provider->CAFile() + "'"));
  EncryptProvider = std::move(provider);
}

bool TOpenSslCipherFactory::HandleError(const std::exception& Reason, std::string& ErrorMsg,
                                        std::string& Details) {
  return TOpenSslSessionEncryptProvider::HandleError(Reason, ErrorMsg, Details);
}

} // namespace jxtsrl
