#include "jxtsrl/Cipher.Provider.h"

#include "Libs/Win1251.h"
#include "jxtsrl/ExtUtils.h"

#include <cstdlib>
#include <cstring>
#include <new>

namespace jxtsrl {

void TJxtBuffer::Alloc(uint32_t Len) {
  buf = nullptr;
  len = 0;
  if (Len == 0)
    return;
  buf = static_cast<char*>(std::malloc(Len));
  if (!buf)
    throw std::bad_alloc();
  len = Len;
}

void TJxtBuffer::AllocFrom(const void* Buf, uint32_t Len) {
  Alloc(Len);
  if (Len > 0)
    std::memcpy(buf, Buf, Len);
}

void TJxtBuffer::AllocFrom(std::string_view bytes) {
  if (bytes.size() > UINT32_MAX)
    throw Exception("Buffer too large");
  AllocFrom(bytes.data(), uint32_t(bytes.size()));
}

TJxtBuffer TJxtBuffer::CreateFrom(const void* Buf, uint32_t Len) {
  return {Len, static_cast<char*>(const_cast<void*>(Buf))};
}

TJxtBuffer TJxtBuffer::CreateFrom(std::string_view bytes) {
  if (bytes.size() > UINT32_MAX)
    throw Exception("Buffer too large");
  return CreateFrom(bytes.data(), uint32_t(bytes.size()));
}

void TJxtBuffer::Grow(uint32_t NeededSize) {
  if (len < NeededSize) {
    char* grown = static_cast<char*>(std::realloc(buf, NeededSize));
    if (!grown)
      throw std::bad_alloc();
    buf = grown;
  }
  len = NeededSize;
}

void TJxtBuffer::Free() {
  std::free(buf);
  Clear();
}

uint32_t TJxtBuffer::AsInteger() const {
  if (IsEmpty() || len < sizeof(uint32_t))
    throw Exception("Buffer too short for an integer");
  uint32_t value;
  std::memcpy(&value, buf, sizeof value);
  return value;
}

void TConnCertInfo::Free() {
  CertEncoded.Free();
  Initialized = false;
  Owner = {};
  Issuer = {};
  Algorithm.clear();
  CertID.clear();
  ValidFrom = ValidTo = PrivateValidFrom = PrivateValidTo = 0;
  CertType = cctUnknown;
  CertExpired = CertRevoked = 0;
}

std::string TConnCertInfo::CertTypeAsString(int32_t certType) {
  static const char* const names[] = {"Unknown", "Validata", "OpenSSL", "PFTS", "RSA", "TUMAR"};
  if (certType < 0 || certType > cctTUMAR)
    return names[0];
  return names[certType];
}

std::string CertText(std::string_view utf8) {
  std::string text;
  if (Win1251::TryFromUtf8(utf8, text))
    return text;
  return std::string(utf8);
}

} // namespace jxtsrl
