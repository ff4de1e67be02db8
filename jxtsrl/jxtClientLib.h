#pragma once
// The library's exported functions as C++ routines: argument checks, call locks, the
// requests they make and how replies become result codes. The exported C symbols wrap
// these and catch what they raise. Only forward declarations of the boundary records
// here, so that the C header and this one can meet in one translation unit.

#include <cstdint>

struct TJxtMsg;
struct TJxtExecTransResult;
struct TJxtConnStats;
struct TJxtConnCertificate;
struct TJxtSnapTable;

namespace jxtsrl {

class TConnectionList;

// Library start and end: the vocabulary, the log manager, the version text, the handle
// table. Start is idempotent; End frees every connection.
void LibraryStart();
void LibraryEnd();
TConnectionList& Connections();

// What an exported call answers when the routine raised: -9 for out of memory, -32 for an
// error that a channel-security provider recognises, else -13; the text is kept as the
// calling thread's last error.
int32_t ExceptionResult(const char* function);
const char* ThreadLastError();

int32_t DoJxtConnect(const char* params, char* errorMsg);
int32_t DoJxtConnectEx(const char* params, TJxtExecTransResult* reply);
int32_t DoJxtDisconnect(int32_t idx);
int32_t DoJxtStructure(int32_t idx, int32_t version, TJxtMsg** msg);
int32_t DoJxtExecTrans(const char* function, int32_t idx, const char* transName, const char* params,
                       char* errorMsg, int32_t clientIp, TJxtExecTransResult* reply);
int32_t DoJxtOpenTable(int32_t idx, const char* tableName, const char* params, int32_t complete,
                       TJxtMsg** msg);
int32_t DoJxtOpenTableAtSnapshot(int32_t idx, const char* tableName, const char* params,
                                 const void* snapshot, int32_t snapshotLen, TJxtMsg** msg);
int32_t DoJxtAddTable(int32_t idx, int32_t hTable, int32_t ref);
int32_t DoJxtRefresh(int32_t idx, TJxtMsg** msg);
int32_t DoJxtCloseTable(int32_t idx, int32_t hTable);
int32_t DoJxtGetSnapshot(int32_t idx, void** snapshot, int32_t* len);
int32_t DoJxtSetSnapshot(int32_t idx, const void* snapshot, int32_t snapshotLen, char* errorMsg);
int32_t DoJxtGetTablesFromSnapshot(int32_t idx, const void* snapshot, int32_t len,
                                   TJxtSnapTable** snapTables);
int32_t DoJxtGetExtDataRange(int32_t idx, const char* dataSetName, const char* extFileName,
                             uint32_t dataOffset, uint32_t dataSize, TJxtMsg** msg);
int32_t DoJxtSelectBoards(int32_t idx, const char* boardList, char* resultMsg);
int32_t DoJxtConnectionStats(int32_t idx, TJxtConnStats* stats);
int32_t DoJxtConnectionCerts(int32_t idx, TJxtConnCertificate* myCert,
                             TJxtConnCertificate* serverCert);
int32_t DoJxtConnectionStatus(int32_t idx);
int32_t DoJxtGetServInfo(int32_t idx, void** servInfo, int32_t* len);
int32_t DoJxtFreeBuffer(int32_t idx);
const char* DoJxtGetVersion();
const char* DoJxtErrorMsg(int32_t errCode, const char* language);

} // namespace jxtsrl
