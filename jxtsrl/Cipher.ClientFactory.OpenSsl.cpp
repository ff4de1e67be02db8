/*
 * Decides whether a connection gets the TLS encrypt provider, and gives that provider its trust
 * file and the host name to expect. Initiate reads its settings from the parameter list, looks at
 * the server's ciphers when the choice was left open, and sets the out-pointer only after the
 * provider is configured. No handshake starts here. Errors thrown later come back through
 * HandleError, which passes them to the provider class.
 */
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

void TOpenSslParams::Init(const TParamList& params) {
  const std::string encrypt = params.GetStrParam("Encrypt");
  WantMe = SameText(encrypt, "OpenSSL") || SameText(encrypt, "Any");
}

std::string SingleHostOf(const std::string& hostList) {
  std::string host;
  std::string_view rest = hostList;
  while (!rest.empty()) {
    const auto comma = rest.find(',');
    // On the last entry comma is npos, and substr then takes all that is left.
    std::string entry = Trim(rest.substr(0, comma));
    rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
    if (entry.empty())
      continue;
    // "[v6]:port", "v4:port" or a bare name.
    if (entry.front() == '[') {
      const auto close = entry.find(']');
      // Drops the brackets and the port: in "[::1]:80" the bracket closes at 4, so three
      // characters from 1 give "::1". An unclosed bracket leaves the entry empty, and the whole
      // list then yields no name.
      entry = close == std::string::npos ? std::string() : entry.substr(1, close - 1);
    } else if (const auto colon = entry.find(':');
               colon != std::string::npos && colon == entry.rfind(':')) {
      // Only a lone colon marks a port: "db:4001" becomes "db", while a bare "::1" has two and
      // stays whole.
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

void TOpenSslCipherFactory::Initiate(TParamList& params,
                                     const std::vector<std::string>& serverCiphers,
                                     const TCipherLogger& logger, int32_t logLevel,
                                     std::shared_ptr<ISigningProvider>& signingProvider,
                                     std::shared_ptr<IEncryptProvider>& encryptProvider) {
  (void)signingProvider;
  if (encryptProvider)
    return;
  TOpenSslParams settings;
  settings.Init(params);
  if (!settings.WantMe)
    return;
  // Only "Any" depends on the server's list; an explicit "OpenSSL" makes the provider even if the
  // list does not offer it.
  if (SameText(params.GetStrParam("Encrypt"), "Any") &&
      !CipherListSupports(serverCiphers, "OpenSSL"))
    return;
  auto provider = std::make_shared<TOpenSslSessionEncryptProvider>(std::string(), std::string());
  provider->SetCAFile(params.GetStrParam("Encrypt.CAFile"));
  std::string hosts = params.GetStrParam("HOST");
  if (hosts.empty())
    hosts = params.GetStrParam("BROADCAST");
  provider->SetPeerHost(SingleHostOf(hosts));
  if (logger && logLevel >= 2)
    logger("\t--> OpenSSL channel: trust " + (provider->CAFile().empty()
                                                  ? std::string("system store")
                                                  : "'" + provider->CAFile() + "'"));
  encryptProvider = std::move(provider);
}

bool TOpenSslCipherFactory::HandleError(const std::exception& reason, std::string& errorMsg,
                                        std::string& details) {
  return TOpenSslSessionEncryptProvider::HandleError(reason, errorMsg, details);
}

} // namespace jxtsrl
