#pragma once
// The client library's own reading of the Validata signing keys of a connection parameter
// block, for tests of the terminal's side that writes them. Kept out of the terminal's
// headers: the library's declarations do not mix with them.

#include <cstdint>
#include <string>

namespace tt_test {

struct TJxtValidataKeys {
  bool Wanted = false; // "Signing" names Validata
  std::string ProfileName;
  uint32_t InitFlags = 0;
};

// `block`: name=value lines (CR LF or LF) in windows-1251, as the terminal passes them.
TJxtValidataKeys ReadJxtSigningKeys(const std::string& block);

} // namespace tt_test
