#pragma once
// Files the secure-session tests read: whole files, and PEM certificates as DER bytes.

#include <openssl/pem.h>
#include <openssl/x509.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

namespace jxt_test {

inline std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream all;
  all << in.rdbuf();
  return all.str();
}

// The DER encoding of the first certificate of a PEM file; empty when there is none.
inline std::string PemToDer(const std::string& path) {
  FILE* file = std::fopen(path.c_str(), "r");
  if (!file)
    return {};
  X509* cert = PEM_read_X509(file, nullptr, nullptr, nullptr);
  std::fclose(file);
  if (!cert)
    return {};
  unsigned char* der = nullptr;
  const int len = i2d_X509(cert, &der);
  std::string bytes(reinterpret_cast<char*>(der), std::size_t(len > 0 ? len : 0));
  OPENSSL_free(der);
  X509_free(cert);
  return bytes;
}

} // namespace jxt_test
