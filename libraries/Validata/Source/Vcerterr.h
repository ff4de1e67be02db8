#pragma once
// Status codes of the Validata provider that this program interprets. Statuses are unsigned
// 32-bit: 0 is success, anything else an error whose text only the provider knows.

#include <cstdint>

namespace Validata {

constexpr uint32_t VCERT_OK = 0;
constexpr uint32_t VCERT_E_INTERNAL = 0xE0700001;      // context copy failed
constexpr uint32_t VCERT_E_NOT_SUPPORTED = 0xE0700004; // function not available
constexpr uint32_t VCERT_E_NO_DATA = 0xE070000F;
constexpr uint32_t VCERT_E_NO_KEY_USAGE = 0xE0700014;
constexpr uint32_t VCERT_E_BAD_SIGNATURE = 0xE0700019;
constexpr uint32_t VCERT_E_NOT_SIGNED = 0xE070001A;
constexpr uint32_t VCERT_E_BAD_FORMAT = 0xE0700022;
constexpr uint32_t VCERT_E_NO_CSP = 0xE070002D;
constexpr uint32_t VCERT_E_CSP_INIT = 0xE0700034;
constexpr uint32_t VCERT_E_CERT_NOT_FOUND = 0xE0700036;
constexpr uint32_t VCERT_E_NOT_FOUND = 0xE0700046;
constexpr uint32_t VCERT_E_NOT_ENCRYPTED = 0xE0700083;
constexpr uint32_t VCERT_E_NO_PROFILE = 0xE071002A;
constexpr uint32_t VCERT_E_CANCELLED = 0xE072008A;

constexpr bool VCERT_SUCCEEDED(uint32_t status) {
  return status == VCERT_OK;
}
constexpr bool VCERT_FAILED(uint32_t status) {
  return status != VCERT_OK;
}

// The two answers of a certificate search that mean "nothing found".
constexpr bool VCERT_IS_NOT_FOUND(uint32_t status) {
  return status == VCERT_E_NOT_FOUND || status == VCERT_E_CERT_NOT_FOUND;
}

} // namespace Validata
