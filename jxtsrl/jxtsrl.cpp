// The exported C functions. Each one runs its routine and turns anything the routine
// raises into a result code; nothing thrown ever crosses this boundary.

#include "jxtsrl/jxtsrl.h"

#include "jxtsrl/jxtClientLib.h"

// Thin exported layer over the `DoJxt...` routines declared in jxtClientLib.h. A call passes its
// arguments on as given, sometimes with a fixed value added for a simpler variant, and the
// routine's result goes back unchanged. Functions returning a result code run inside Guarded; the
// three returning text have their own catch. Loading the library constructs one static object
// whose lifetime brackets LibraryStart and LibraryEnd. The macro gives each function an unmangled
// C name and keeps it visible even when the build hides symbols by default, so a loader can bind
// it by name.
#define JXT_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

// Started when the library is loaded; ended (before the units it uses) when it is unloaded.
struct TLibraryLifetime {
  TLibraryLifetime() { jxtsrl::LibraryStart(); }
  ~TLibraryLifetime() { jxtsrl::LibraryEnd(); }
};

__attribute__((constructor)) void LibraryLoad() {
  try {
    // A function-local static registers its destructor only once its constructor has finished. If
    // LibraryStart throws, LibraryEnd is therefore not run at unload.
    static TLibraryLifetime lifetime;
  } catch (...) {
    // The handle table is then created by the first call.
  }
}

// The body runs before this returns, so the callers' lambdas can capture their parameters by
// reference. Because of noexcept, an exception escaping ExceptionResult itself would end the
// process.
template <typename F> TJxtResult Guarded(const char* function, F&& body) noexcept {
  try {
    return body();
  } catch (...) {
    // Only the function's name is passed, so the exception can be reached only as the one
    // currently being handled; keep this call inside the catch block.
    return jxtsrl::ExceptionResult(function);
  }
}

} // namespace

// A successful result may be a new handle rather than 0, so callers test for a value below 0, not
// for a nonzero one.
JXT_EXPORT TJxtResult JxtConnect(const char* params, char* errorMsg) {
  return Guarded("JxtConnect", [&] { return jxtsrl::DoJxtConnect(params, errorMsg); });
}

JXT_EXPORT TJxtResult JxtConnectEx(const char* params, TJxtExecTransResult* reply) {
  return Guarded("JxtConnectEx", [&] { return jxtsrl::DoJxtConnectEx(params, reply); });
}

JXT_EXPORT TJxtResult JxtDisconnect(int32_t idx) {
  return Guarded("JxtDisconnect", [&] { return jxtsrl::DoJxtDisconnect(idx); });
}

// Fixes the version at 0, as JxtStructure2 fixes it at 2; JxtStructureEx(idx, 2, msg) reaches the
// routine with the same arguments as JxtStructure2(idx, msg).
JXT_EXPORT TJxtResult JxtStructure(int32_t idx, TJxtMsg** msg) {
  return Guarded("JxtStructure", [&] { return jxtsrl::DoJxtStructure(idx, 0, msg); });
}

JXT_EXPORT TJxtResult JxtStructure2(int32_t idx, TJxtMsg** msg) {
  return Guarded("JxtStructure2", [&] { return jxtsrl::DoJxtStructure(idx, 2, msg); });
}

JXT_EXPORT TJxtResult JxtStructureEx(int32_t idx, int32_t version, TJxtMsg** msg) {
  return Guarded("JxtStructureEx", [&] { return jxtsrl::DoJxtStructure(idx, version, msg); });
}

// The three transaction calls share one routine, which is why the name is given twice: to Guarded
// for exceptions and to the routine to tell its callers apart. This one sends client address 0 and
// no reply record.
JXT_EXPORT TJxtResult JxtExecTrans(int32_t idx, const char* transName, const char* params,
                                   char* errorMsg) {
  return Guarded("JxtExecTrans", [&] {
    return jxtsrl::DoJxtExecTrans("JxtExecTrans", idx, transName, params, errorMsg, 0, nullptr);
  });
}

JXT_EXPORT TJxtResult JxtExecTransIP(int32_t idx, const char* transName, const char* params,
                                     char* errorMsg, int32_t clientIp) {
  return Guarded("JxtExecTransIP", [&] {
    return jxtsrl::DoJxtExecTrans("JxtExecTransIP", idx, transName, params, errorMsg, clientIp,
                                  nullptr);
  });
}

// Passes a null errorMsg because the outcome goes into the reply record; the other two variants do
// the reverse.
JXT_EXPORT TJxtResult JxtExecTransEx(int32_t idx, const char* transName, const char* params,
                                     int32_t clientIp, TJxtExecTransResult* reply) {
  return Guarded("JxtExecTransEx", [&] {
    return jxtsrl::DoJxtExecTrans("JxtExecTransEx", idx, transName, params, nullptr, clientIp,
                                  reply);
  });
}

JXT_EXPORT TJxtResult JxtOpenTable(int32_t idx, const char* tableName, const char* params,
                                   int32_t complete, TJxtMsg** msg) {
  return Guarded("JxtOpenTable",
                 [&] { return jxtsrl::DoJxtOpenTable(idx, tableName, params, complete, msg); });
}

JXT_EXPORT TJxtResult JxtOpenTableAtSnapshot(int32_t idx, const char* tableName, const char* params,
                                             const void* snapshot, int32_t snapshotLen,
                                             TJxtMsg** msg) {
  return Guarded("JxtOpenTableAtSnapshot", [&] {
    return jxtsrl::DoJxtOpenTableAtSnapshot(idx, tableName, params, snapshot, snapshotLen, msg);
  });
}

JXT_EXPORT TJxtResult JxtAddTable(int32_t idx, int32_t hTable, int32_t ref) {
  return Guarded("JxtAddTable", [&] { return jxtsrl::DoJxtAddTable(idx, hTable, ref); });
}

// The first row's RowData lies 17 bytes into the message's Data: 4 for the table count, 8 for the
// table header and 5 for the packed row header.
JXT_EXPORT TJxtResult JxtRefresh(int32_t idx, TJxtMsg** msg) {
  return Guarded("JxtRefresh", [&] { return jxtsrl::DoJxtRefresh(idx, msg); });
}

JXT_EXPORT TJxtResult JxtCloseTable(int32_t idx, int32_t hTable) {
  return Guarded("JxtCloseTable", [&] { return jxtsrl::DoJxtCloseTable(idx, hTable); });
}

// The bytes stay in the library's buffer, so a caller that wants to hand them to a later call must
// copy them first.
JXT_EXPORT TJxtResult JxtGetSnapshot(int32_t idx, void** snapshot, int32_t* len) {
  return Guarded("JxtGetSnapshot", [&] { return jxtsrl::DoJxtGetSnapshot(idx, snapshot, len); });
}

JXT_EXPORT TJxtResult JxtSetSnapshot(int32_t idx, const void* snapshot, int32_t snapshotLen,
                                     char* errorMsg) {
  return Guarded("JxtSetSnapshot",
                 [&] { return jxtsrl::DoJxtSetSnapshot(idx, snapshot, snapshotLen, errorMsg); });
}

JXT_EXPORT TJxtResult JxtGetTablesFromSnapshot(int32_t idx, const void* snapshot, int32_t len,
                                               TJxtSnapTable** snapTables) {
  return Guarded("JxtGetTablesFromSnapshot", [&] {
    return jxtsrl::DoJxtGetTablesFromSnapshot(idx, snapshot, len, snapTables);
  });
}

// Same path as JxtGetExtDataRange with offset 0 and size 0, so a change to how the routine treats
// that pair also changes this function.
JXT_EXPORT TJxtResult JxtGetExtData(int32_t idx, const char* dataSetName, const char* extFileName,
                                    TJxtMsg** msg) {
  return Guarded("JxtGetExtData", [&] {
    return jxtsrl::DoJxtGetExtDataRange(idx, dataSetName, extFileName, 0, 0, msg);
  });
}

JXT_EXPORT TJxtResult JxtGetExtDataRange(int32_t idx, const char* dataSetName,
                                         const char* extFileName, uint32_t dataOffset,
                                         uint32_t dataSize, TJxtMsg** msg) {
  return Guarded("JxtGetExtDataRange", [&] {
    return jxtsrl::DoJxtGetExtDataRange(idx, dataSetName, extFileName, dataOffset, dataSize, msg);
  });
}

JXT_EXPORT TJxtResult JxtSelectBoards(int32_t idx, const char* boardList, char* resultMsg) {
  return Guarded("JxtSelectBoards",
                 [&] { return jxtsrl::DoJxtSelectBoards(idx, boardList, resultMsg); });
}

// The caller must fill in Size first. The minimum of 24 covers the fields up to RecvBytes (offset
// 20 plus 4); the full record is 116 bytes.
JXT_EXPORT TJxtResult JxtConnectionStats(int32_t idx, TJxtConnStats* stats) {
  return Guarded("JxtConnectionStats", [&] { return jxtsrl::DoJxtConnectionStats(idx, stats); });
}

JXT_EXPORT TJxtResult JxtConnectionCerts(int32_t idx, TJxtConnCertificate* myCert,
                                         TJxtConnCertificate* serverCert) {
  return Guarded("JxtConnectionCerts",
                 [&] { return jxtsrl::DoJxtConnectionCerts(idx, myCert, serverCert); });
}

// There is no output parameter, so the result code is the whole answer.
JXT_EXPORT TJxtResult JxtConnectionStatus(int32_t idx) {
  return Guarded("JxtConnectionStatus", [&] { return jxtsrl::DoJxtConnectionStatus(idx); });
}

JXT_EXPORT TJxtResult JxtGetServInfo(int32_t idx, void** servInfo, int32_t* len) {
  return Guarded("JxtGetServInfo", [&] { return jxtsrl::DoJxtGetServInfo(idx, servInfo, len); });
}

JXT_EXPORT TJxtResult JxtFreeBuffer(int32_t idx) {
  return Guarded("JxtFreeBuffer", [&] { return jxtsrl::DoJxtFreeBuffer(idx); });
}

// Guarded returns a result code, so the text functions catch for themselves. On failure they
// return an empty literal, which is not null and needs no freeing.
JXT_EXPORT const char* JxtGetVersion(void) {
  try {
    return jxtsrl::DoJxtGetVersion();
  } catch (...) {
    return "";
  }
}

// A null language stands for no choice by the caller; JxtErrorMsgEx with a null language makes the
// same call.
JXT_EXPORT const char* JxtErrorMsg(int32_t errCode) {
  try {
    return jxtsrl::DoJxtErrorMsg(errCode, nullptr);
  } catch (...) {
    return "";
  }
}

JXT_EXPORT const char* JxtErrorMsgEx(int32_t errCode, const char* language) {
  try {
    return jxtsrl::DoJxtErrorMsg(errCode, language);
  } catch (...) {
    return "";
  }
}
