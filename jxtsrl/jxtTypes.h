#pragma once
// The records that cross the library's C boundary. Layouts are exact: the packed records
// have no padding, the others follow the platform's natural alignment (pointers 64-bit).

#include <cstddef>
#include <cstdint>

extern "C" {

typedef int32_t TJxtResult;

typedef struct TJxtMsg {
  uint32_t DataLen; // data bytes that follow the header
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
  int32_t ParamCount; // at most 10
  TJxtTransParam* Params;
} TJxtTransReply;

typedef struct TJxtExecTransResult {
  uint32_t ReplyCount;
  TJxtTransReply* Replies;
} TJxtExecTransResult;

#pragma pack(push, 1)
typedef struct TJxtConnStats {
  int32_t Size; // bytes of the record the caller provides, at least 24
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
  int64_t ValidFrom; // Unix seconds, UTC
  int64_t ValidTo;
  int64_t PrivateValidFrom;
  int64_t PrivateValidTo;
  int32_t CertType;
  int32_t CertExpired;
  int32_t CertRevoked;
  TJxtMemBlk CertEncoded;
} TJxtConnCertificate;

typedef struct TJxtRow {
  uint8_t FldCount;
  int32_t RowLen;
  char RowData[1];
} TJxtRow;

typedef struct TJxtTable {
  int32_t Ref;
  int32_t RowCount;
  char TblData[1]; // the first row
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

} // extern "C"

static_assert(sizeof(TJxtExecTransResult) == 16);
static_assert(sizeof(TJxtTransReply) == 32 && offsetof(TJxtTransReply, Params) == 24);
static_assert(sizeof(TJxtTransParam) == 16);
static_assert(sizeof(TJxtConnStats) == 116 && offsetof(TJxtConnStats, ServerName) == 40);
static_assert(sizeof(TJxtCertAltName) == 32);
static_assert(sizeof(TJxtMemBlk) == 16);
static_assert(sizeof(TJxtConnCertificate) == 124 &&
              offsetof(TJxtConnCertificate, CertEncoded) == 108);
static_assert(sizeof(TJxtSnapTable) == 24);
static_assert(offsetof(TJxtTable, TblData) == 8 && offsetof(TJxtRow, RowData) == 5);
