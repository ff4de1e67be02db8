/*
 * Builds certificate extensions and writes PEM files with OpenSSL, turning a failure to do so into
 * a ProtocolError.
 */
#include "tools/exchange-sim/SimOpenSsl.h"

#include "tools/exchange-sim/SimWire.h"

#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/x509v3.h>

#include <sys/stat.h>

#include <cstdio>

namespace exsim {

std::string OpenSslReason(const std::string& what) {
  std::string text = what;
  // ERR_get_error takes the oldest entry off the thread's queue and gives 0 when none is left, so
  // a later failure does not report these reasons again.
  while (const unsigned long code = ERR_get_error()) {
    char reason[256];
    ERR_error_string_n(code, reason, sizeof reason);
    text += std::string(": ") + reason;
  }
  return text;
}

[[noreturn]] void FailOpenSsl(const std::string& what) {
  throw ProtocolError(OpenSslReason(what));
}

void AddCertExtension(X509* cert, X509* issuer, int nid, const char* value) {
  X509V3_CTX ctx;
  X509V3_set_ctx_nodb(&ctx);
  X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
  X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
  if (!ext)
    FailOpenSsl(std::string("certificate extension ") + value);
  X509_add_ext(cert, ext, -1);
  // X509_add_ext stores its own copy, so the one made here is still ours to free.
  X509_EXTENSION_free(ext);
}

void WritePem(const std::string& path, X509* cert, EVP_PKEY* key) {
  FILE* file = std::fopen(path.c_str(), "w");
  if (!file)
    throw ProtocolError("cannot write " + path);
  // The mode is narrowed before the key is written, so its bytes never lie in a file with the
  // wider default mode.
  if (key)
    fchmod(fileno(file), 0600);
  const bool ok = cert
                      ? PEM_write_X509(file, cert) == 1
                      : PEM_write_PrivateKey(file, key, nullptr, nullptr, 0, nullptr, nullptr) == 1;
  std::fclose(file);
  if (!ok)
    FailOpenSsl("cannot write " + path);
}

} // namespace exsim
