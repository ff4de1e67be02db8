/*
 * Manages the malloc-based memory of the buffer record, resets certificate records and converts
 * certificate texts. Alloc, AllocFrom and Grow make memory that Free releases, while CreateFrom
 * only borrows the caller's bytes. The record has no destructor, so each owner must call Free
 * itself.
 */
#include "jxtsrl/Cipher.Provider.h"

#include "Libs/Win1251.h"
#include "jxtsrl/ExtUtils.h"

#include <cstdlib>
#include <cstring>
#include <new>

namespace jxtsrl {

void TJxtBuffer::Alloc(uint32_t lenValue) {
  buf = nullptr;
  len = 0;
  if (lenValue == 0)
    return;
  buf = static_cast<char*>(std::malloc(lenValue));
  if (!buf)
    throw std::bad_alloc();
  // Set only after malloc succeeded, so a throw leaves an empty buffer.
  len = lenValue;
}

void TJxtBuffer::AllocFrom(const void* bufValue, uint32_t lenValue) {
  Alloc(lenValue);
  if (lenValue > 0)
    std::memcpy(buf, bufValue, lenValue);
}

void TJxtBuffer::AllocFrom(std::string_view bytes) {
  if (bytes.size() > UINT32_MAX)
    throw Exception("Buffer too large");
  AllocFrom(bytes.data(), uint32_t(bytes.size()));
}

TJxtBuffer TJxtBuffer::CreateFrom(const void* bufValue, uint32_t lenValue) {
  // The const is cast away only to fit the record: the result must not go to Free or Grow.
  return {lenValue, static_cast<char*>(const_cast<void*>(bufValue))};
}

TJxtBuffer TJxtBuffer::CreateFrom(std::string_view bytes) {
  if (bytes.size() > UINT32_MAX)
    throw Exception("Buffer too large");
  return CreateFrom(bytes.data(), uint32_t(bytes.size()));
}

void TJxtBuffer::Grow(uint32_t neededSize) {
  if (len < neededSize) {
    // A separate pointer keeps the old block reachable in buf when realloc fails.
    char* grown = static_cast<char*>(std::realloc(buf, neededSize));
    if (!grown)
      throw std::bad_alloc();
    buf = grown;
  }
  len = neededSize;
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
  // The order follows the values of TConnCertType, which index this table; a new type needs its
  // name here and a new upper bound below.
  static const char* const kNames[] = {"Unknown", "Validata", "OpenSSL", "PFTS", "RSA", "TUMAR"};
  if (certType < 0 || certType > cctTUMAR)
    return kNames[0];
  return kNames[certType];
}

std::string CertText(std::string_view utf8) {
  std::string text;
  if (Win1251::TryFromUtf8(utf8, text))
    return text;
  return std::string(utf8);
}

} // namespace jxtsrl
