// The exported C functions. Each one runs its routine and turns anything the routine
// raises into a result code; nothing thrown ever crosses this boundary.

#include "jxtsrl/jxtsrl.h"

#include "jxtsrl/jxtClientLib.h"

#define JXT_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

// Started when the library is loaded; ended (before the units it uses) when it is unloaded.
struct TLibraryLifetime {
  TLibraryLifetime() { jxtsrl::LibraryStart(); }
  ~TLibraryLifetime() { jxtsrl::LibraryEnd(); }
};

__attribute__((constructor)) void LibraryLoad() {
  try {
    static TLibraryLifetime lifetime;
  } catch (...) {
    // The handle table is then created by the first call.
  }
}

template <typename F> TJxtResult Guarded(const char* function, F&& body) noexcept {
  try {
    return body();
  } catch (...) {
    return jxtsrl::ExceptionResult(function);
  }
}

} // namespace

JXT_EXPORT TJxtResult JxtConnect(const char* Params, char* ErrorMsg) {
  return Guarded("JxtConnect", [&] { return jxtsrl::DoJxtConnect(Params, ErrorMsg); });
}

JXT_EXPORT TJxtResult JxtConnectEx(const char* Params, TJxtExecTransResult* Reply) {
  return Guarded("JxtConnectEx", [&] { return jxtsrl::DoJxtConnectEx(Params, Reply); });
}

JXT_EXPORT TJxtResult JxtDisconnect(int32_t Idx) {
  return Guarded("JxtDisconnect", [&] { return jxtsrl::DoJxtDisconnect(Idx); });
}

JXT_EXPORT TJxtResult JxtStructure(int32_t Idx, TJxtMsg** Msg) {
  return Guarded("JxtStructure", [&] { return jxtsrl::DoJxtStructure(Idx, 0, Msg); });
}

JXT_EXPORT TJxtResult JxtStructure2(int32_t Idx, TJxtMsg** Msg) {
  return Guarded("JxtStructure2", [&] { return jxtsrl::DoJxtStructure(Idx, 2, Msg); });
}

JXT_EXPORT TJxtResult JxtStructureEx(int32_t Idx, int32_t Version, TJxtMsg** Msg) {
  return Guarded("JxtStructureEx", [&] { return jxtsrl::DoJxtStructure(Idx, Version, Msg); });
}

JXT_EXPORT TJxtResult JxtExecTrans(int32_t Idx, const char* TransName, const char* Params,
                                   char* ErrorMsg) {
  return Guarded("JxtExecTrans", [&] {
    return jxtsrl::DoJxtExecTrans("JxtExecTrans", Idx, TransName, Params, ErrorMsg, 0, nullptr);
  });
}

JXT_EXPORT TJxtResult JxtExecTransIP(int32_t Idx, const char* TransName, const char* Params,
                                     char* ErrorMsg, int32_t ClientIp) {
  return Guarded("JxtExecTransIP", [&] {
    return jxtsrl::DoJxtExecTrans("JxtExecTransIP", Idx, TransName, Params, ErrorMsg, ClientIp,
                                  nullptr);
  });
}

JXT_EXPORT TJxtResult JxtExecTransEx(int32_t Idx, const char* TransName, const char* Params,
                                     int32_t ClientIp, TJxtExecTransResult* Reply) {
  return Guarded("JxtExecTransEx", [&] {
    return jxtsrl::DoJxtExecTrans("JxtExecTransEx", Idx, TransName, Params, nullptr, ClientIp,
                                  Reply);
  });
}

JXT_EXPORT TJxtResult JxtOpenTable(int32_t Idx, const char* TableName, const char* Params,
                                   int32_t Complete, TJxtMsg** Msg) {
  return Guarded("JxtOpenTable",
                 [&] { return jxtsrl::DoJxtOpenTable(Idx, TableName, Params, Complete, Msg); });
}

JXT_EXPORT TJxtResult JxtOpenTableAtSnapshot(int32_t Idx, const char* TableName, const char* Params,
                                             const void* Snapshot, int32_t SnapshotLen,
                                             TJxtMsg** Msg) {
  return Guarded("JxtOpenTableAtSnapshot", [&] {
    return jxtsrl::DoJxtOpenTableAtSnapshot(Idx, TableName, Params, Snapshot, SnapshotLen, Msg);
  });
}

JXT_EXPORT TJxtResult JxtAddTable(int32_t Idx, int32_t HTable, int32_t Ref) {
  return Guarded("JxtAddTable", [&] { return jxtsrl::DoJxtAddTable(Idx, HTable, Ref); });
}

JXT_EXPORT TJxtResult JxtRefresh(int32_t Idx, TJxtMsg** Msg) {
  return Guarded("JxtRefresh", [&] { return jxtsrl::DoJxtRefresh(Idx, Msg); });
}

JXT_EXPORT TJxtResult JxtCloseTable(int32_t Idx, int32_t HTable) {
  return Guarded("JxtCloseTable", [&] { return jxtsrl::DoJxtCloseTable(Idx, HTable); });
}

JXT_EXPORT TJxtResult JxtGetSnapshot(int32_t Idx, void** Snapshot, int32_t* Len) {
  return Guarded("JxtGetSnapshot", [&] { return jxtsrl::DoJxtGetSnapshot(Idx, Snapshot, Len); });
}

JXT_EXPORT TJxtResult JxtSetSnapshot(int32_t Idx, const void* Snapshot, int32_t SnapshotLen,
                                     char* ErrorMsg) {
  return Guarded("JxtSetSnapshot",
                 [&] { return jxtsrl::DoJxtSetSnapshot(Idx, Snapshot, SnapshotLen, ErrorMsg); });
}

JXT_EXPORT TJxtResult JxtGetTablesFromSnapshot(int32_t Idx, const void* Snapshot, int32_t Len,
                                               TJxtSnapTable** SnapTables) {
  return Guarded("JxtGetTablesFromSnapshot", [&] {
    return jxtsrl::DoJxtGetTablesFromSnapshot(Idx, Snapshot, Len, SnapTables);
  });
}

JXT_EXPORT TJxtResult JxtGetExtData(int32_t Idx, const char* DataSetName, const char* ExtFileName,
                                    TJxtMsg** Msg) {
  return Guarded("JxtGetExtData", [&] {
    return jxtsrl::DoJxtGetExtDataRange(Idx, DataSetName, ExtFileName, 0, 0, Msg);
  });
}

JXT_EXPORT TJxtResult JxtGetExtDataRange(int32_t Idx, const char* DataSetName,
                                         const char* ExtFileName, uint32_t DataOffset,
                                         uint32_t DataSize, TJxtMsg** Msg) {
  return Guarded("JxtGetExtDataRange", [&] {
    return jxtsrl::DoJxtGetExtDataRange(Idx, DataSetName, ExtFileName, DataOffset, DataSize, Msg);
  });
}

JXT_EXPORT TJxtResult JxtSelectBoards(int32_t Idx, const char* BoardList, char* ResultMsg) {
  return Guarded("JxtSelectBoards",
                 [&] { return jxtsrl::DoJxtSelectBoards(Idx, BoardList, ResultMsg); });
}

JXT_EXPORT TJxtResult JxtConnectionStats(int32_t Idx, TJxtConnStats* Stats) {
  return Guarded("JxtConnectionStats", [&] { return jxtsrl::DoJxtConnectionStats(Idx, Stats); });
}

JXT_EXPORT TJxtResult JxtConnectionCerts(int32_t Idx, TJxtConnCertificate* AMyCert,
                                         TJxtConnCertificate* AServerCert) {
  return Guarded("JxtConnectionCerts",
                 [&] { return jxtsrl::DoJxtConnectionCerts(Idx, AMyCert, AServerCert); });
}

JXT_EXPORT TJxtResult JxtConnectionStatus(int32_t Idx) {
  return Guarded("JxtConnectionStatus", [&] { return jxtsrl::DoJxtConnectionStatus(Idx); });
}

JXT_EXPORT TJxtResult JxtGetServInfo(int32_t Idx, void** ServInfo, int32_t* Len) {
  return Guarded("JxtGetServInfo", [&] { return jxtsrl::DoJxtGetServInfo(Idx, ServInfo, Len); });
}

JXT_EXPORT TJxtResult JxtFreeBuffer(int32_t Idx) {
  return Guarded("JxtFreeBuffer", [&] { return jxtsrl::DoJxtFreeBuffer(Idx); });
}

JXT_EXPORT const char* JxtGetVersion(void) {
  try {
    return jxtsrl::DoJxtGetVersion();
  } catch (...) {
    return "";
  }
}

JXT_EXPORT const char* JxtErrorMsg(int32_t ErrCode) {
  try {
    return jxtsrl::DoJxtErrorMsg(ErrCode, nullptr);
  } catch (...) {
    return "";
  }
}

JXT_EXPORT const char* JxtErrorMsgEx(int32_t ErrCode, const char* Language) {
  try {
    return jxtsrl::DoJxtErrorMsg(ErrCode, Language);
  } catch (...) {
    return "";
  }
}
