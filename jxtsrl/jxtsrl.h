/* The client library's C interface: 28 functions over a connection handle (declared from
 * the list in jxtsrlExports.h), their result codes and the records they exchange. Text is
 * 8-bit Windows-1251, NUL-terminated. Reply buffers belong to the library and stay valid
 * until the next data call on the same connection, JxtFreeBuffer or JxtDisconnect. */
#ifndef JXTSRL_H
#define JXTSRL_H

#include <stddef.h>
#include <stdint.h>

#include "jxtsrl/jxtsrlExports.h"

#ifdef __cplusplus
#define JXT_STATIC_ASSERT(cond, text) static_assert(cond, text)
extern "C" {
#else
#define JXT_STATIC_ASSERT(cond, text) _Static_assert(cond, text)
#endif

typedef int32_t TJxtResult;

/* The result codes of the exported functions: 0 (or a handle, where a function creates one)
 * for success, below 0 an error. Each code's text has the key "JXT_Error_" and the code's
 * absolute value; -22 to -29 have placeholder texts and no use. */
typedef enum TJxtError {
  jxtOk = 0,                  /* "No errors" */
  jxtErrConfig = -1,          /* "Error configuring connection" */
  jxtErrRejected = -2,        /* "Connection request rejected" */
  jxtErrLogFile = -3,         /* "Error opening log-file" */
  jxtErrBadHandle = -4,       /* "Invalid connection handle" */
  jxtErrNotConnected = -5,    /* "Connection is not established" */
  jxtErrWrite = -6,           /* "Write error" */
  jxtErrRead = -7,            /* "Read error" */
  jxtErrTradingSystem = -8,   /* "Trading System returned error condition" */
  jxtErrNoMemory = -9,        /* "Not enough memory" */
  jxtErrCompression = -10,    /* "Compression/decompression error" */
  jxtErrRequestPending = -11, /* "Constructing refresh packet" */
  jxtErrEmptyRefresh = -12,   /* "Empty refresh packet" */
  jxtErrCritical = -13,       /* "Critical error" */
  jxtErrBadTable = -14,       /* "Invalid table handle" */
  jxtErrTimeout = -15,        /* "Connection broken (timed out)" */
  jxtErrUnknown = -16,        /* "Unknown error" */
  jxtErrBadArgument = -17,    /* "Invalid value passed as argument to JXTSRL.DLL function" */
  jxtErrTsRejected = -18,     /* "Rejected by Trading System" */
  jxtErrTsUnavailable = -19,  /* "Trading System is temporarily unavailable" */
  jxtErrNotLoggedOn = -20,    /* "You are not logged into Trading System" */
  jxtErrVersion = -21,        /* "You version of JXTSRL.DLL client library is not supported" */
  jxtErrRegistration = -30,   /* "Error registering on the server" */
  jxtErrTooSlow = -31,        /* "Cannot handle request. Too slow connection" */
  jxtErrCrypto = -32,         /* "Cryptoprovider error" */
  jxtErrLocked = -33,         /* "Another JXT*() function call is in progress" */
  jxtErrNotSupported = -34,   /* "Function is not supported" */
  jxtErrInterrupted = -35,    /* "Function interrupted by asynchronous JxtDisconnect" */
  jxtErrInterface = -36,      /* "Error loading interface from the trading system" */
  jxtErrLowest = jxtErrInterface
} TJxtError;

/* A reply body: DataLen bytes follow the header. */
typedef struct TJxtMsg {
  uint32_t DataLen;
  char Data[1];
} TJxtMsg;

typedef struct TJxtTransParam {
  const char* Name;
  const char* Value;
} TJxtTransParam;

typedef struct TJxtTransReply {
  int32_t ErrCode;
  int32_t MsgCode;
  const char* MsgText;
  int32_t ParamCount; /* at most 10 */
  TJxtTransParam* Params;
} TJxtTransReply;

typedef struct TJxtExecTransResult {
  uint32_t ReplyCount;
  TJxtTransReply* Replies;
} TJxtExecTransResult;

#pragma pack(push, 1)
typedef struct TJxtConnStats {
  int32_t Size; /* set by the caller: bytes of the record it provides, at least 24 */
  uint32_t Properties;
  uint32_t SentPackets;
  uint32_t RecvPackets;
  uint32_t SentBytes;
  uint32_t RecvBytes;
  uint32_t ServerIpAddress;
  int32_t ReconnectCount;
  uint32_t SentUncompressed;
  uint32_t RecvUncompressed;
  char ServerName[64];
  uint32_t LoktPacketSize;
  uint32_t LoktSent;
  uint32_t LoktRecv;
} TJxtConnStats;

typedef struct TJxtCertAltName {
  const char* Subject;
  const char* OrganizationName;
  const char* Surname;
  const char* Description;
} TJxtCertAltName;
#pragma pack(pop)

typedef struct TJxtMemBlk {
  int32_t len;
  char* buf;
} TJxtMemBlk;

#pragma pack(push, 1)
typedef struct TJxtConnCertificate {
  TJxtCertAltName Owner;
  TJxtCertAltName Issuer;
  int64_t ValidFrom; /* Unix seconds, UTC */
  int64_t ValidTo;
  int64_t PrivateValidFrom;
  int64_t PrivateValidTo;
  int32_t CertType;
  int32_t CertExpired;
  int32_t CertRevoked;
  TJxtMemBlk CertEncoded;
} TJxtConnCertificate;

/* Walking a refresh reply: TJxtTables, then per table TJxtTable, then its rows. */
typedef struct TJxtRow {
  uint8_t FldCount;
  int32_t RowLen;
  char RowData[1];
} TJxtRow;

typedef struct TJxtTable {
  int32_t Ref;
  int32_t RowCount;
  char TblData[1];
} TJxtTable;

typedef struct TJxtTables {
  int32_t TblCount;
  char Tables[1];
} TJxtTables;
#pragma pack(pop)

typedef struct TJxtSnapTable {
  int32_t HTable;
  const char* TableName;
  const char* Params;
} TJxtSnapTable;

JXT_STATIC_ASSERT(sizeof(TJxtMsg) == 8 && offsetof(TJxtMsg, Data) == 4, "TJxtMsg");
JXT_STATIC_ASSERT(sizeof(TJxtTransParam) == 16 && offsetof(TJxtTransParam, Value) == 8,
                  "TJxtTransParam");
JXT_STATIC_ASSERT(sizeof(TJxtTransReply) == 32 && offsetof(TJxtTransReply, MsgCode) == 4 &&
                      offsetof(TJxtTransReply, MsgText) == 8 &&
                      offsetof(TJxtTransReply, ParamCount) == 16 &&
                      offsetof(TJxtTransReply, Params) == 24,
                  "TJxtTransReply");
JXT_STATIC_ASSERT(sizeof(TJxtExecTransResult) == 16 && offsetof(TJxtExecTransResult, Replies) == 8,
                  "TJxtExecTransResult");
JXT_STATIC_ASSERT(sizeof(TJxtConnStats) == 116 && offsetof(TJxtConnStats, Properties) == 4 &&
                      offsetof(TJxtConnStats, SentPackets) == 8 &&
                      offsetof(TJxtConnStats, RecvPackets) == 12 &&
                      offsetof(TJxtConnStats, SentBytes) == 16 &&
                      offsetof(TJxtConnStats, RecvBytes) == 20 &&
                      offsetof(TJxtConnStats, ServerIpAddress) == 24 &&
                      offsetof(TJxtConnStats, ReconnectCount) == 28 &&
                      offsetof(TJxtConnStats, SentUncompressed) == 32 &&
                      offsetof(TJxtConnStats, RecvUncompressed) == 36 &&
                      offsetof(TJxtConnStats, ServerName) == 40 &&
                      offsetof(TJxtConnStats, LoktPacketSize) == 104 &&
                      offsetof(TJxtConnStats, LoktSent) == 108 &&
                      offsetof(TJxtConnStats, LoktRecv) == 112,
                  "TJxtConnStats");
JXT_STATIC_ASSERT(sizeof(TJxtCertAltName) == 32 &&
                      offsetof(TJxtCertAltName, OrganizationName) == 8 &&
                      offsetof(TJxtCertAltName, Surname) == 16 &&
                      offsetof(TJxtCertAltName, Description) == 24,
                  "TJxtCertAltName");
JXT_STATIC_ASSERT(sizeof(TJxtMemBlk) == 16 && offsetof(TJxtMemBlk, buf) == 8, "TJxtMemBlk");
JXT_STATIC_ASSERT(sizeof(TJxtConnCertificate) == 124 &&
                      offsetof(TJxtConnCertificate, Issuer) == 32 &&
                      offsetof(TJxtConnCertificate, ValidFrom) == 64 &&
                      offsetof(TJxtConnCertificate, ValidTo) == 72 &&
                      offsetof(TJxtConnCertificate, PrivateValidFrom) == 80 &&
                      offsetof(TJxtConnCertificate, PrivateValidTo) == 88 &&
                      offsetof(TJxtConnCertificate, CertType) == 96 &&
                      offsetof(TJxtConnCertificate, CertExpired) == 100 &&
                      offsetof(TJxtConnCertificate, CertRevoked) == 104 &&
                      offsetof(TJxtConnCertificate, CertEncoded) == 108,
                  "TJxtConnCertificate");
JXT_STATIC_ASSERT(offsetof(TJxtRow, RowLen) == 1 && offsetof(TJxtRow, RowData) == 5, "TJxtRow");
JXT_STATIC_ASSERT(offsetof(TJxtTable, RowCount) == 4 && offsetof(TJxtTable, TblData) == 8,
                  "TJxtTable");
JXT_STATIC_ASSERT(offsetof(TJxtTables, Tables) == 4, "TJxtTables");
JXT_STATIC_ASSERT(sizeof(TJxtSnapTable) == 24 && offsetof(TJxtSnapTable, TableName) == 8 &&
                      offsetof(TJxtSnapTable, Params) == 16,
                  "TJxtSnapTable");

#define JXT_DECLARE_EXPORT(name, result, parameters) result name parameters;
JXT_EXPORTS(JXT_DECLARE_EXPORT)
#undef JXT_DECLARE_EXPORT

#ifdef __cplusplus
}
#endif

#endif /* JXTSRL_H */
