#pragma once
// The packet layer of the access-server protocol: the 12-byte header and its flags in the
// two protocol modes, trip-time codes, the request writer, the bounds-checked reply
// reader, init blocks, the server time forms, reply extensions and the balance records.

#include "Libs/PreciseTime.h"
#include "jxtsrl/ExtUtils.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace jxtsrl {

constexpr uint32_t kProtocolVersion = 0x60054;
constexpr std::size_t kPacketHdrSize = 12;

// Flag bits. In the new mode they travel in MsgType; in the old mode the encrypted bit is
// bit 31 of MsgLen and only the extensions bit is in MsgType.
constexpr uint32_t kFlagEncrypted = 0x80000000;
constexpr uint32_t kFlagSigned = 0x40000000;
constexpr uint32_t kFlagDeflate = 0x20000000;
constexpr uint32_t kFlagBZip2 = 0x10000000;
constexpr uint32_t kFlagExtensions = 0x08000000;
constexpr uint32_t kFlagMask = 0xFC000000;
constexpr uint32_t kTripTimeMask = 0x03FF0000;
constexpr uint32_t kMaxPacketLen = 0x7D000000;

// Request message types (the low 8 bits of a request's type word). The first set-up step
// carries an init block whose size its type gives (InitBlockSize).
enum TRequestType : uint32_t {
  rqLogon = 1,
  rqStructure = 2, // the interface description, versions 0 and 1
  rqTransaction = 3,
  rqOpenTable = 4,
  rqCloseTable = 5,
  rqRefresh = 6,
  rqGetSnapshot = 7,
  rqSetSnapshot = 8,
  rqLogonLike = 9, // never sent here; read and retried like the logon
  rqLogoff = 10,
  rqExtData = 11,
  rqTransactionIp = 12,     // a transaction on behalf of a client address
  rqSignedTransaction = 13, // old mode: a transaction under a signing provider
  rqInit = 14,              // the first set-up step, with TInitStruct
  rqInitStep = 15,          // a further set-up step: the step data alone
  rqServInfo = 16,
  rqInit2 = 17,   // the first set-up step with TInitStruct2 (never sent here)
  rqBalance = 18, // the load probe of server discovery
  rqSelectBoards = 19,
  rqExtDataRange = 20,
  rqInit3 = 21, // the first set-up step with TInitStruct3
  rqStructureEx = 23,
  rqOpenTableAtSnapshot = 24,
  rqInit4 = 25, // the first set-up step with TInitStruct4
};

// Reply message types (the low 8 bits of a reply's type word). Keep-alive, the engine's
// two marks and the positive set-up answer mean the same everywhere; for the others each
// export decides which result code a type gives.
enum TReplyType : uint32_t {
  rtOk = 0,              // done (logon, transactions, snapshots, server information)
  rtIfaceRefused = 244,  // logon refused: the interface cannot be loaded
  rtBadDataSize = 245,   // the engine's mark: the declared data size exceeds the packet
  rtKeepAlive = 247,     // a header-only packet, skipped while waiting for the reply
  rtNotSupported = 248,  // the server does not offer the function
  rtBadRequest = 249,    // logon: client version refused; snapshot: not accepted
  rtDisconnected = 250,  // the server dropped the session
  rtConfigError = 251,   // logon: the connection is misconfigured
  rtTsUnavailable = 252, // the trading system is unavailable
  rtLogonRefused = 253,  // logon or set-up step refused
  rtPositive = 254,      // data and set-up answers; for a transaction its refusal
  rtSynthesised = 255,   // the engine's mark of a reply it made up itself
};

struct TPacketHdr {
  uint32_t MsgType = 0;
  uint32_t MsgLen = 0;
  uint32_t UncLen = 0;
};

void HtonPacketHdr(TPacketHdr& header);
void NtohPacketHdr(TPacketHdr& header);
// The header as its 12 wire bytes and back (the fields in host order).
void PackPacketHdr(const TPacketHdr& header, char* out);
TPacketHdr UnpackPacketHdr(const char* in);

// The code shifted to bits 16..25, and the microseconds a code (read from bits 16..25)
// stands for. The microsecond encoding is used by servers above version 0x6004F.
uint32_t EncodeTripTime(int64_t microValue, bool asMicroseconds);
uint32_t DecodeTripTime(uint32_t encodedValue, bool asMicroseconds);

// Splits a received header (host order) into its flag word and plain fields. False when
// the header breaks the limits: type above 255 or a length above 0x7D000000.
bool DecodeReplyHeader(TPacketHdr& header, bool newMode, uint32_t& flags);

enum TDataHandlingOption { dhoSigning = 1, dhoCompression = 2, dhoEncryption = 4 };
using TDataHandlingOptions = unsigned;
constexpr TDataHandlingOptions kDataRequestOptions = dhoCompression | dhoEncryption;

// Per-exchange timings in microseconds.
struct TBridgeTimings {
  int64_t LastTripTime = 0; // request written to reply read, measured here
  int64_t LoktExecTime = 0; // router time from the reply's extension
  int64_t KQAPExecTime = 0; // server time from the reply header (+ router time)
  int64_t FullExecTime = 0;
  void Clear() { *this = TBridgeTimings{}; }
  void Normalize();
  void EndRequest(const timeval& start);
};

class EInputError : public Exception {
 public:
  using Exception::Exception;
};

// The request writer, reused for every request of a connection. Integers little-endian.
class TOutStream : public TFastMemoryStream {
 public:
  void WriteInt(int32_t value);
  void WriteStr(std::string_view s, bool networkFormat = false);
  void WriteStr(const char* s, bool networkFormat = false);
  void WriteShortStr(std::string_view s); // at most 255 bytes: the caller checks
  void WriteByte(uint8_t value);
  void WriteBool(bool value) { WriteByte(value ? 1 : 0); }
  void WriteBytes(const void* data, std::size_t len);
  // Cuts the stream back to `position` bytes (the position too).
  void Truncate(int64_t position);
  std::string_view Written() const { return {Memory(), std::size_t(fPosition)}; }
};

// Reads a reply body through a cursor and a remaining-size count, both advanced on success.
class TUlsoBuffer {
 public:
  static constexpr int32_t kMaxStrLen = 65535;
  static int32_t ReadInt(const char*& p, int64_t& size);
  static int32_t ReadHostInt(const char*& p, int64_t& size);
  static uint8_t ReadByte(const char*& p, int64_t& size);
  static std::string ReadShortStr(const char*& p, int64_t& size);
  static std::string ReadStr(const char*& p, int64_t& size, bool raiseError = true,
                             bool networkFormat = false);
  static void SkipBytes(const char*& p, int64_t& size, int64_t n);
  static void CopyBuffer(const char*& p, int64_t& size, void* dest, int64_t len);
  static uint32_t LongSwap(uint32_t v) { return EBSwap(v); }
};

// Init blocks that prefix the channel set-up steps: 44, 128, 160 or 352 bytes. Character
// fields are zero-filled and not terminated when full; ProtoVer is big-endian.
struct TInitFields {
  std::string ServerId, UserId;
  uint32_t ProtoVer = kProtocolVersion;
  std::string Feedback, Language;
  std::string SigningProvider, SigningAlgorithm, EncryptProvider, EncryptAlgorithm;
};
constexpr std::size_t kInitStructSize = 44;
constexpr std::size_t kInitStruct2Size = 128;
constexpr std::size_t kInitStruct3Size = 160;
constexpr std::size_t kInitStruct4Size = 352;
// The prefix size of a set-up message type (0 for rqInitStep).
std::size_t InitBlockSize(uint32_t msgType);
std::string BuildInitBlock(std::size_t size, const TInitFields& fields);

// The server's time: 16 bytes. Compatibility form: eight little-endian 16-bit fields of
// local calendar time. Extension form: seconds and microseconds, 64-bit big-endian each.
struct TServerTime {
  TSystemTime Calendar{};
  timeval Precise{};
};
constexpr std::size_t kServerTimeSize = 16;
// False when the bytes do not make a valid time.
bool ReadServerTime(const char* p, bool compatibility, TServerTime& time);
// The client's time in the extension form.
std::string ClientTimeBytes(const timeval& time);

// The trailer of a reply with the extensions flag. `len` shrinks to the data part.
// Raises EInputError("Bad server extensions in reply packet") for a malformed trailer.
struct TReplyExtensions {
  bool HasServerTime = false;
  TServerTime ServerTime;
  bool HasLoktTime = false;
  int64_t LoktTime = 0;
};
TReplyExtensions ParseReplyExtensions(const char* body, uint32_t& len);

// A reply text that starts with "ERROR", "ОШИБКА" or "ПОМИЛКА" (Windows-1251).
bool IsErrorText(const char* text, std::size_t len);

// Eight cipher names of 12 characters.
struct TCipherList {
  char Names[8][12]{};
  std::string ToString() const;
  std::vector<std::string> ToStrings() const;
  bool Supports(std::string_view name) const;
};

// Balance information of a probed server (all fields big-endian on the wire). The reply
// may stop after 16, 20, 28 or 124 bytes; what it leaves out stays zero.
struct TBalanceInfo {
  uint32_t TarvoKQUp = 0;
  uint32_t ClientNum = 0;
  uint32_t MinRequestTime = 0;
  uint32_t MsPerClient = 0;
  uint32_t ServerVer = 0;
  uint64_t KQAccessTime = 0;
  bool HasCipherList = false;
  TCipherList CipherList;
};
constexpr std::size_t kBalanceRequestSize = kPacketHdrSize + kInitStructSize;
constexpr std::size_t kBalanceReplyMax = 1053;
// False when fewer than 16 bytes came.
bool ParseBalanceInfo(const char* p, std::size_t len, TBalanceInfo& info);
std::string BuildBalanceRequest(const std::string& serverId, const std::string& userId);
// The notice that tells the chosen server it won: header and its IPv4 address.
std::string BuildWinnerRequest(uint32_t ipNetworkOrder);

} // namespace jxtsrl
