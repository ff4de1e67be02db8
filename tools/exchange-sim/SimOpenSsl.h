#pragma once
// Small OpenSSL helpers shared by the server's TLS and GOST modes.

#include <openssl/evp.h>
#include <openssl/x509.h>

#include <string>

namespace exsim {

// `what` followed by the reasons in OpenSSL's error queue (which it empties).
std::string OpenSslReason(const std::string& what);
// Raises ProtocolError with OpenSslReason(what).
[[noreturn]] void FailOpenSsl(const std::string& what);
// Adds the X509v3 extension `nid` with the configuration text `value` to `cert`.
void AddCertExtension(X509* cert, X509* issuer, int nid, const char* value);
// Writes the certificate, or else the private key (readable by the owner only), as PEM.
void WritePem(const std::string& path, X509* cert, EVP_PKEY* key);

} // namespace exsim
