/* The 28 exported functions of the client library, listed once. JXT_EXPORTS(X) expands
 * X(Name, ResultType, (Parameters)) for each of them, in the order of the interface; the
 * public header declares the functions from it, and whoever loads the library by path binds
 * one pointer per entry, e.g.
 *
 *   #define JXT_POINTER(name, result, parameters) result(*name) parameters;
 *   struct TJxtFunctions { JXT_EXPORTS(JXT_POINTER) };
 *
 * The records named here are declared in jxtsrl.h, which includes this file. */
#ifndef JXTSRL_EXPORTS_H
#define JXTSRL_EXPORTS_H

/* clang-format off */
#define JXT_EXPORTS(X)                                                                             \
  X(JxtConnect, TJxtResult, (const char* Params, char* ErrorMsg))                                  \
  X(JxtConnectEx, TJxtResult, (const char* Params, TJxtExecTransResult* Reply))                    \
  X(JxtDisconnect, TJxtResult, (int32_t Idx))                                                      \
  X(JxtStructure, TJxtResult, (int32_t Idx, TJxtMsg** Msg))                                        \
  X(JxtStructure2, TJxtResult, (int32_t Idx, TJxtMsg** Msg))                                       \
  X(JxtStructureEx, TJxtResult, (int32_t Idx, int32_t Version, TJxtMsg** Msg))                     \
  X(JxtExecTrans, TJxtResult,                                                                      \
    (int32_t Idx, const char* TransName, const char* Params, char* ErrorMsg))                      \
  X(JxtExecTransIP, TJxtResult,                                                                    \
    (int32_t Idx, const char* TransName, const char* Params, char* ErrorMsg, int32_t ClientIp))    \
  X(JxtExecTransEx, TJxtResult,                                                                    \
    (int32_t Idx, const char* TransName, const char* Params, int32_t ClientIp,                     \
     TJxtExecTransResult* Reply))                                                                  \
  X(JxtOpenTable, TJxtResult,                                                                      \
    (int32_t Idx, const char* TableName, const char* Params, int32_t Complete, TJxtMsg** Msg))     \
  X(JxtOpenTableAtSnapshot, TJxtResult,                                                            \
    (int32_t Idx, const char* TableName, const char* Params, const void* Snapshot,                 \
     int32_t SnapshotLen, TJxtMsg** Msg))                                                          \
  X(JxtAddTable, TJxtResult, (int32_t Idx, int32_t HTable, int32_t Ref))                           \
  X(JxtRefresh, TJxtResult, (int32_t Idx, TJxtMsg** Msg))                                          \
  X(JxtCloseTable, TJxtResult, (int32_t Idx, int32_t HTable))                                      \
  X(JxtGetSnapshot, TJxtResult, (int32_t Idx, void** Snapshot, int32_t* Len))                      \
  X(JxtSetSnapshot, TJxtResult,                                                                    \
    (int32_t Idx, const void* Snapshot, int32_t SnapshotLen, char* ErrorMsg))                      \
  X(JxtGetTablesFromSnapshot, TJxtResult,                                                          \
    (int32_t Idx, const void* Snapshot, int32_t Len, TJxtSnapTable** SnapTables))                  \
  X(JxtGetExtData, TJxtResult,                                                                     \
    (int32_t Idx, const char* DataSetName, const char* ExtFileName, TJxtMsg** Msg))                \
  X(JxtGetExtDataRange, TJxtResult,                                                                \
    (int32_t Idx, const char* DataSetName, const char* ExtFileName, uint32_t DataOffset,           \
     uint32_t DataSize, TJxtMsg** Msg))                                                            \
  X(JxtSelectBoards, TJxtResult, (int32_t Idx, const char* BoardList, char* ResultMsg))            \
  X(JxtConnectionStats, TJxtResult, (int32_t Idx, TJxtConnStats* Stats))                           \
  X(JxtConnectionCerts, TJxtResult,                                                                \
    (int32_t Idx, TJxtConnCertificate* AMyCert, TJxtConnCertificate* AServerCert))                 \
  X(JxtConnectionStatus, TJxtResult, (int32_t Idx))                                                \
  X(JxtGetServInfo, TJxtResult, (int32_t Idx, void** ServInfo, int32_t* Len))                      \
  X(JxtFreeBuffer, TJxtResult, (int32_t Idx))                                                      \
  X(JxtGetVersion, const char*, (void))                                                            \
  X(JxtErrorMsg, const char*, (int32_t ErrCode))                                                   \
  X(JxtErrorMsgEx, const char*, (int32_t ErrCode, const char* Language))
/* clang-format on */

#endif /* JXTSRL_EXPORTS_H */
