#pragma once
// The server's side of the packet layer: the 12-byte header in both protocol modes, the
// trip-time codes, body readers and writers, init blocks, server time forms and reply
// extensions. Written on its own, without the client library's code.

#include <array>
#include <cstdint>
#include <ctime>
#include <stdexcept>
#include <string>
#include <string_view>

namespace exsim {

enum class Mode { Unknown, Old, New };

// Flag bits of the header. In the new mode they live in MsgType; in the old mode only the
// extension flag does, and the encrypted bit is bit 31 of MsgLen.
constexpr uint32_t kFlagEncrypted = 0x80000000u;
constexpr uint32_t kFlagSigned = 0x40000000u;
constexpr uint32_t kFlagDeflate = 0x20000000u;
constexpr uint32_t kFlagBzip2 = 0x10000000u;
constexpr uint32_t kFlagExtensions = 0x08000000u;
constexpr uint32_t kFlagMask = 0xFC000000u;
constexpr uint32_t kTripShift = 16;
constexpr uint32_t kTripMask = 0x3FFu << kTripShift;
constexpr uint32_t kMaxBodyLen = 0x7D000000u;
constexpr size_t kHeaderSize = 12;

// Message types with a fixed meaning.
constexpr uint32_t kKeepAlive = 247;
constexpr uint32_t kPositive = 254;

class ProtocolError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The three words as they travel, in host order.
struct RawHeader {
  uint32_t msgType = 0;
  uint32_t msgLen = 0;
  uint32_t uncLen = 0;
};

// A header split into its parts.
struct Header {
  uint32_t type = 0;     // low 16 bits of MsgType
  uint32_t flags = 0;    // kFlag* bits
  uint32_t tripCode = 0; // 10-bit code, new mode only
  uint32_t msgLen = 0;   // body length on the wire, without the old-mode encrypted bit
  uint32_t uncLen = 0;
};

std::array<uint8_t, kHeaderSize> PackRaw(const RawHeader& raw);
RawHeader UnpackRaw(const uint8_t* bytes);

RawHeader JoinHeader(Mode mode, const Header& header);
Header SplitHeader(Mode mode, const RawHeader& raw);
std::array<uint8_t, kHeaderSize> EncodeHeader(Mode mode, const Header& header);
Header DecodeHeader(Mode mode, const uint8_t* bytes);
// The limits a receiver checks: type at most 255, both lengths at most 0x7D000000.
bool IsValidHeader(const Header& header);

// Trip-time codes, already shifted to bits 16..25 (encode) or read from them (decode).
uint32_t EncodeTripTime(int64_t micros, bool asMicroseconds);
uint32_t DecodeTripTime(uint32_t encoded, bool asMicroseconds);

// Little-endian body writer with 32-bit length-prefixed strings.
class Writer {
 public:
  void U8(uint8_t v) { fBuf.push_back(static_cast<char>(v)); }
  void U32(uint32_t v);
  void I32(int32_t v) { U32(static_cast<uint32_t>(v)); }
  void U32BE(uint32_t v);
  void U16(uint16_t v);
  void Str(std::string_view s);
  void ShortStr(std::string_view s);
  void Bytes(std::string_view s) { fBuf.append(s); }
  std::string& Data() { return fBuf; }
  size_t Size() const { return fBuf.size(); }
  // Overwrites a little-endian word written earlier.
  void PatchU32(size_t offset, uint32_t v);

 private:
  std::string fBuf;
};

// Bounds-checked reader of a request body; every short read throws ProtocolError.
class Reader {
 public:
  explicit Reader(std::string_view data) : fData(data) {}
  uint8_t U8();
  uint32_t U32();
  int32_t I32() { return static_cast<int32_t>(U32()); }
  uint32_t U32BE();
  std::string Str();
  std::string ShortStr();
  std::string Bytes(size_t n);
  size_t Left() const { return fData.size() - fPos; }
  std::string_view Rest() const { return fData.substr(fPos); }
  bool AtEnd() const { return fPos == fData.size(); }

 private:
  void Need(size_t n, const char* what) const;
  std::string_view fData;
  size_t fPos = 0;
};

// Init blocks prefixing the channel set-up steps (44, 128, 160 or 352 bytes). Character
// fields are zero-filled and not terminated when full; ProtoVer is big-endian.
struct InitBlock {
  std::string serverId, userId;
  uint32_t protoVer = 0;
  std::string feedback, language;
  std::string signingProvider, signingAlgorithm, encryptProvider, encryptAlgorithm;
};
size_t InitBlockSize(uint32_t msgType); // 0 for a type without a prefix
std::string BuildInitBlock(size_t size, const InitBlock& block);
InitBlock ParseInitBlock(std::string_view bytes, size_t size);

// Server time, compatibility form: eight little-endian 16-bit fields of local calendar
// time (year, month, day of week, day, hour, minute, second, millisecond).
std::string CalendarTime(int64_t unixMicros);
// Server time in the extension form: 64-bit seconds and 64-bit microseconds, big-endian.
std::string PreciseTime(int64_t unixMicros);
int64_t NowMicros();

// The extension trailer of a reply: the server time record (type 1), the "LOKT" elapsed
// time (type 2), then the big-endian count of extension bytes.
std::string BuildExtensions(int64_t unixMicros, uint32_t loktMicros);

} // namespace exsim
