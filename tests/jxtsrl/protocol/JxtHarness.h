#pragma once
// Loads the built libjxtsrl.so by absolute path, as the terminal does, and binds its 28
// functions by name; helpers to run sessions against the local exchange.

#include "jxtsrl/jxtsrl.h"
#include "tests/jxtsrl/protocol/SimParams.h"
#include "tests/support/ExchangeSim.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <unistd.h>
#include <vector>

namespace jxt_test {

struct JxtApi {
  void* handle = nullptr;
#define JXT_FN(name) decltype(&::name) name = nullptr;
  JXT_FN(JxtConnect)
  JXT_FN(JxtConnectEx)
  JXT_FN(JxtDisconnect)
  JXT_FN(JxtStructure)
  JXT_FN(JxtStructure2)
  JXT_FN(JxtStructureEx)
  JXT_FN(JxtExecTrans)
  JXT_FN(JxtExecTransIP)
  JXT_FN(JxtExecTransEx)
  JXT_FN(JxtOpenTable)
  JXT_FN(JxtOpenTableAtSnapshot)
  JXT_FN(JxtAddTable)
  JXT_FN(JxtRefresh)
  JXT_FN(JxtCloseTable)
  JXT_FN(JxtGetSnapshot)
  JXT_FN(JxtSetSnapshot)
  JXT_FN(JxtGetTablesFromSnapshot)
  JXT_FN(JxtGetExtData)
  JXT_FN(JxtGetExtDataRange)
  JXT_FN(JxtSelectBoards)
  JXT_FN(JxtConnectionStats)
  JXT_FN(JxtConnectionCerts)
  JXT_FN(JxtConnectionStatus)
  JXT_FN(JxtGetServInfo)
  JXT_FN(JxtFreeBuffer)
  JXT_FN(JxtGetVersion)
  JXT_FN(JxtErrorMsg)
  JXT_FN(JxtErrorMsgEx)
#undef JXT_FN
};

// The process's one binding of the library (loaded once, never unloaded by the tests).
inline JxtApi& Api() {
  static JxtApi api = [] {
    JxtApi a;
    a.handle = dlopen(JXTSRL_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    if (!a.handle)
      throw std::runtime_error(std::string("dlopen: ") + dlerror());
#define JXT_BIND(name)                                                                             \
  a.name = reinterpret_cast<decltype(a.name)>(dlsym(a.handle, #name));                             \
  if (!a.name)                                                                                     \
    throw std::runtime_error("missing " #name);
    JXT_BIND(JxtConnect)
    JXT_BIND(JxtConnectEx)
    JXT_BIND(JxtDisconnect)
    JXT_BIND(JxtStructure)
    JXT_BIND(JxtStructure2)
    JXT_BIND(JxtStructureEx)
    JXT_BIND(JxtExecTrans)
    JXT_BIND(JxtExecTransIP)
    JXT_BIND(JxtExecTransEx)
    JXT_BIND(JxtOpenTable)
    JXT_BIND(JxtOpenTableAtSnapshot)
    JXT_BIND(JxtAddTable)
    JXT_BIND(JxtRefresh)
    JXT_BIND(JxtCloseTable)
    JXT_BIND(JxtGetSnapshot)
    JXT_BIND(JxtSetSnapshot)
    JXT_BIND(JxtGetTablesFromSnapshot)
    JXT_BIND(JxtGetExtData)
    JXT_BIND(JxtGetExtDataRange)
    JXT_BIND(JxtSelectBoards)
    JXT_BIND(JxtConnectionStats)
    JXT_BIND(JxtConnectionCerts)
    JXT_BIND(JxtConnectionStatus)
    JXT_BIND(JxtGetServInfo)
    JXT_BIND(JxtFreeBuffer)
    JXT_BIND(JxtGetVersion)
    JXT_BIND(JxtErrorMsg)
    JXT_BIND(JxtErrorMsgEx)
#undef JXT_BIND
    return a;
  }();
  return api;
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
