#pragma once
// Points the bzip2 loader at another library for one test and puts the usual one back at
// the end, even when a check stops the test early.

#include "jxtsrl/bzip2lib.h"

#include <string>
#include <utility>

namespace jxt_test {

class BZip2PathOverride {
 public:
  explicit BZip2PathOverride(std::string path) {
    jxtsrl::UnloadBZip2();
    jxtsrl::BZip2Path = std::move(path);
  }
  ~BZip2PathOverride() {
    jxtsrl::UnloadBZip2();
    jxtsrl::BZip2Path = fSaved;
  }
  BZip2PathOverride(const BZip2PathOverride&) = delete;
  BZip2PathOverride& operator=(const BZip2PathOverride&) = delete;

 private:
  std::string fSaved = jxtsrl::BZip2Path;
};

} // namespace jxt_test
