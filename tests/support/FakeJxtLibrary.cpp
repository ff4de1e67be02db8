// A stand-in for the client library that only answers the binding's look-ups: every one of
// the thirty names the terminal looks up is exported unless the build defines
// FAKE_JXT_OMIT_<name>, so that variants missing some names can be built from this one
// file. The text functions answer texts that tell which of them was called.

#include <cstdint>
#include <string>

#define FAKE_JXT_EXPORT extern "C" __attribute__((visibility("default")))

namespace {
thread_local std::string gText;
}

#ifndef FAKE_JXT_OMIT_JxtConnect
FAKE_JXT_EXPORT int32_t JxtConnect(const char*, char*) {
  return -5;
}
#endif
#ifndef FAKE_JXT_OMIT_JxtDisconnect
FAKE_JXT_EXPORT int32_t JxtDisconnect(int32_t) {
  return -4;
}
#endif
#ifndef FAKE_JXT_OMIT_JxtStructure
FAKE_JXT_EXPORT int32_t JxtStructure(int32_t, void**) {
  return -4;
}
#endif
#ifndef FAKE_JXT_OMIT_JxtExecTrans
FAKE_JXT_EXPORT int32_t JxtExecTrans(int32_t, const char*, const char*, char*) {
  return -4;
}
#endif
#ifndef FAKE_JXT_OMIT_JxtOpenTable
FAKE_JXT_EXPORT int32_t JxtOpenTable(int32_t, const char*, const char*, int32_t, void**) {
  return -4;
}
#endif
#ifndef FAKE_JXT_OMIT_JxtCloseTable
FAKE_JXT_EXPORT int32_t JxtCloseTable(int32_t, int32_t) {
  return -4;
}
#endif
#ifndef FAKE_JXT_OMIT_JxtAddTable
FAKE_JXT_EXPORT int32_t JxtAddTable(int32_t, int32_t, int32_t) {
  return -4;
}
#endif
#ifndef FAKE_JXT_OMIT_JxtRefresh
FAKE_JXT_EXPORT int32_t JxtRefresh(int32_t, void**) {
  return -4;
}
#endif
#ifndef FAKE_JXT_OMIT_JxtErrorMsg
FAKE_JXT_EXPORT const char* JxtErrorMsg(int32_t code) {
  gText = "plain " + std::to_string(code);
  return gText.c_str();
}
#endif
#ifndef FAKE_JXT_OMIT_JxtFreeBuffer
FAKE_JXT_EXPORT int32_t JxtFreeBuffer(int32_t) {
  return 0;
}
#endif
#ifndef FAKE_JXT_OMIT_JxtGetSnapshot
FAKE_JXT_EXPORT int32_t JxtGetSnapshot(int32_t, void**, int32_t*) {
  return -4;
}
#endif
#ifndef FAKE_JXT_OMIT_JxtSetSnapshot
FAKE_JXT_EXPORT int32_t JxtSetSnapshot(int32_t, const void*, int32_t, char*) {
  return -4;
}
#endif
#ifndef FAKE_JXT_OMIT_JxtExecTransIP
FAKE_JXT_EXPORT int32_t JxtExecTransIP(int32_t, const char*, const char*, char*, int32_t) {
  return -4;
}
#endif
#ifndef FAKE_JXT_OMIT_JxtGetExtData
FAKE_JXT_EXPORT int32_t JxtGetExtData(int32_t, const char*, const char*, void**) {
  return -4;
}
#endif
#ifndef FAKE_JXT_OMIT_JxtConnectionStats
FAKE_JXT_EXPORT int32_t JxtConnectionStats(int32_t, void*) {
  return -4;
}
#endif
#ifndef FAKE_JXT_OMIT_JxtConnectionStatus
FAKE_JXT_EXPORT int32_t JxtConnectionStatus(int32_t) {
  return -4;
}
#endif
#ifndef FAKE_JXT_OMIT_JxtGetVersion
FAKE_JXT_EXPORT const char* JxtGetVersion() {
  return "fake";
}
#endif
#ifndef FAKE_JXT_OMIT_JxtConnectionCerts
FAKE_JXT_EXPORT int32_t JxtConnectionCerts(int32_t, void*, void*) {
  return -4;
}
#endif
#ifndef FAKE_JXT_OMIT_JxtGetServInfo
FAKE_JXT_EXPORT int32_t JxtGetServInfo(int32_t, void**, int32_t*) {
  return -4;
}
#endif
#ifndef FAKE_JXT_OMIT_JxtSoftConnect
FAKE_JXT_EXPORT int32_t JxtSoftConnect() {
  return -34;
}
#endif
#ifndef FAKE_JXT_OMIT_JxtLogon
FAKE_JXT_EXPORT int32_t JxtLogon() {
  return -34;
}
#endif
#ifndef FAKE_JXT_OMIT_JxtSelectBoards
FAKE_JXT_EXPORT int32_t JxtSelectBoards(int32_t, const char*, char*) {
  return -4;
}
#endif
#ifndef FAKE_JXT_OMIT_JxtGetExtDataRange
FAKE_JXT_EXPORT int32_t JxtGetExtDataRange(int32_t, const char*, const char*, uint32_t, uint32_t,
                                           void**) {
  return -4;
}
#endif
#ifndef FAKE_JXT_OMIT_JxtErrorMsgEx
FAKE_JXT_EXPORT const char* JxtErrorMsgEx(int32_t code, const char* language) {
  gText = std::string("ex ") + (language ? language : "") + " " + std::to_string(code);
  return gText.c_str();
}
#endif
#ifndef FAKE_JXT_OMIT_JxtStructure2
FAKE_JXT_EXPORT int32_t JxtStructure2(int32_t, void**) {
  return -4;
}
#endif
#ifndef FAKE_JXT_OMIT_JxtExecTransEx
FAKE_JXT_EXPORT int32_t JxtExecTransEx(int32_t, const char*, const char*, int32_t, void*) {
  return -4;
}
#endif
#ifndef FAKE_JXT_OMIT_JxtGetTablesFromSnapshot
FAKE_JXT_EXPORT int32_t JxtGetTablesFromSnapshot(int32_t, const void*, int32_t, void**) {
  return -4;
}
#endif
#ifndef FAKE_JXT_OMIT_JxtOpenTableAtSnapshot
FAKE_JXT_EXPORT int32_t JxtOpenTableAtSnapshot(int32_t, const char*, const char*, const void*,
                                               int32_t, void**) {
  return -4;
}
#endif
#ifndef FAKE_JXT_OMIT_JxtStructureEx
FAKE_JXT_EXPORT int32_t JxtStructureEx(int32_t, int32_t, void**) {
  return -4;
}
#endif
#ifndef FAKE_JXT_OMIT_JxtConnectEx
FAKE_JXT_EXPORT int32_t JxtConnectEx(const char*, void*) {
  return -5;
}
#endif
