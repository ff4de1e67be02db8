#include "tests/support/JxtValidataReader.h"

#include "jxtsrl/Cipher.Provider.Validata.h"
#include "jxtsrl/jxtLibUtils.h"

namespace tt_test {

TJxtValidataKeys ReadJxtSigningKeys(const std::string& block) {
  jxtsrl::TValidataParams keys;
  keys.Init(jxtsrl::TParamList(block), "Signing");
  return {keys.SpecificWantMe, keys.ProfileName, keys.InitFlags};
}

} // namespace tt_test
