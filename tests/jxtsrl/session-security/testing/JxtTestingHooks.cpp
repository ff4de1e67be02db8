// Compiled into the test variant of the shared library only (target jxtsrl_testing): lets a
// test load the stand-in provider library instead of the installed one.

#include "libraries/Validata/Source/VcertApi.h"

#include <cstdint>
#include <string>

extern "C" __attribute__((visibility("default"))) int32_t
JxtTestingSetProviderFolder(const char* folder) noexcept {
  try {
    Validata::SetVcertInstallFolderForTesting(folder ? std::string(folder) : std::string());
    return 0;
  } catch (...) {
    return -13;
  }
}
