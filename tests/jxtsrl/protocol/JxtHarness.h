#pragma once
// The built libjxtsrl.so, loaded by absolute path as the terminal loads it, and helpers to
// run sessions against the local exchange.

#include "jxtsrl/jxtsrl.h"
#include "tests/jxtsrl/protocol/SimParams.h"
#include "tests/support/ExchangeSim.h"
#include "tests/support/JxtLibrary.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <unistd.h>
#include <vector>

namespace jxt_test {

using JxtApi = tt_test::JxtLibrary;

// The process's one binding of the library (loaded once, never unloaded by the tests).
inline JxtApi& Api() {
  return tt_test::JxtLibrary::Shared(JXTSRL_LIBRARY);
}

inline std::string Text(const TJxtMsg* msg) {
  return msg ? std::string(msg->Data, msg->DataLen) : std::string("<null>");
}

// An ORDER parameter string of the demo interface (fixed-width fields).
inline std::string OrderParams(const std::string& code, char side, const std::string& price9,
                               int lots) {
  char quantity[16];
  std::snprintf(quantity, sizeof quantity, "%010d", lots);
  std::string p = "CETS" + code + side + "L" + " " + " " + price9 + quantity + "0000000000";
  p += std::string(12, ' ') + std::string(12, ' ') + std::string(20, ' ');
  return p;
}

// The rows of one table block of an open-table reply: handle, row count, rows.
inline int32_t ReadInt(const char* p) {
  int32_t v;
  std::memcpy(&v, p, 4);
  return v;
}

} // namespace jxt_test
