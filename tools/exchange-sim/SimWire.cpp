/*
 * Translates packet headers, typed fields, fixed-size init blocks and timestamps to and from
 * bytes. A header passes through two stages: JoinHeader and SplitHeader place the flags as the
 * protocol mode demands, while PackRaw and UnpackRaw handle byte order alone. Header words are
 * big-endian, whereas the plain Writer and Reader integers are little-endian, with separate BE
 * variants. Writer appends to one buffer; Reader moves a position through its input and checks the
 * remaining length before each read, throwing ProtocolError when it is too short.
 */
#include "tools/exchange-sim/SimWire.h"

#include <chrono>
#include <cstring>

namespace exsim {

namespace {

void PutBE(uint8_t* out, uint32_t v) {
  out[0] = static_cast<uint8_t>(v >> 24);
  out[1] = static_cast<uint8_t>(v >> 16);
  out[2] = static_cast<uint8_t>(v >> 8);
  out[3] = static_cast<uint8_t>(v);
}

// Widening each byte before the shift matters: a promoted int with a top byte of 0x80 or more
// would not fit after shifting by 24.
uint32_t GetBE(const uint8_t* in) {
  return (uint32_t(in[0]) << 24) | (uint32_t(in[1]) << 16) | (uint32_t(in[2]) << 8) | in[3];
}

void AppendBE64(std::string& out, uint64_t v) {
  for (int shift = 56; shift >= 0; shift -= 8)
    out.push_back(static_cast<char>(v >> shift));
}

// Text longer than `width` is cut. Shorter text gets no padding here, so the block must already be
// zero-filled. Text that fills the field exactly has no terminating zero.
void PutField(std::string& block, size_t offset, size_t width, std::string_view text) {
  std::memcpy(block.data() + offset, text.data(), std::min(width, text.size()));
}

std::string GetField(std::string_view block, size_t offset, size_t width) {
  std::string_view field = block.substr(offset, width);
  // Without a zero byte, find returns npos and the minimum selects the whole field.
  return std::string(field.substr(0, std::min(field.find('\0'), field.size())));
}

} // namespace

std::array<uint8_t, kHeaderSize> PackRaw(const RawHeader& raw) {
  std::array<uint8_t, kHeaderSize> out{};
  PutBE(out.data(), raw.msgType);
  PutBE(out.data() + 4, raw.msgLen);
  PutBE(out.data() + 8, raw.uncLen);
  return out;
}

RawHeader UnpackRaw(const uint8_t* bytes) {
  return RawHeader{GetBE(bytes), GetBE(bytes + 4), GetBE(bytes + 8)};
}

RawHeader JoinHeader(Mode mode, const Header& header) {
  RawHeader raw;
  raw.uncLen = header.uncLen;
  if (mode == Mode::New) {
    raw.msgType = (header.type & 0xFFFFu) | (header.flags & kFlagMask) |
                  ((header.tripCode << kTripShift) & kTripMask);
    raw.msgLen = header.msgLen;
  } else {
    // In this mode the encrypted flag travels in the length word, only the extensions flag stays
    // in the type word, and the trip code is not sent.
    raw.msgType = (header.type & 0xFFFFu) | (header.flags & kFlagExtensions);
    raw.msgLen = header.msgLen | (header.flags & kFlagEncrypted);
  }
  return raw;
}

Header SplitHeader(Mode mode, const RawHeader& raw) {
  Header header;
  header.type = raw.msgType & 0xFFFFu;
  header.flags = raw.msgType & kFlagMask;
  header.uncLen = raw.uncLen;
  header.msgLen = raw.msgLen;
  if (mode == Mode::New) {
    header.tripCode = (raw.msgType & kTripMask) >> kTripShift;
  } else if (raw.msgLen & kFlagEncrypted) {
    // The flag is moved back out of the length word, leaving msgLen a plain byte count that can be
    // compared with the body limit.
    header.flags |= kFlagEncrypted;
    header.msgLen = raw.msgLen & ~kFlagEncrypted;
  }
  return header;
}

std::array<uint8_t, kHeaderSize> EncodeHeader(Mode mode, const Header& header) {
  return PackRaw(JoinHeader(mode, header));
}

Header DecodeHeader(Mode mode, const uint8_t* bytes) {
  return SplitHeader(mode, UnpackRaw(bytes));
}

bool IsValidHeader(const Header& header) {
  // SplitHeader keeps 16 bits of type, so values 256 to 65535 can reach this check and are refused
  // here.
  return header.type <= 255 && header.msgLen <= kMaxBodyLen && header.uncLen <= kMaxBodyLen;
}

// Packs a duration into a 10-bit code, rounding up, and returns it already shifted into its header
// position, unlike Header::tripCode, which holds the unshifted code. Negative durations become 0.
uint32_t EncodeTripTime(int64_t micros, bool asMicroseconds) {
  uint32_t code;
  if (micros < 0) {
    code = 0;
  } else if (!asMicroseconds) {
    // Units of 4000 microseconds: 1 to 4000 give 1, 4001 gives 2, and anything from 4092001 up
    // stays at 1023.
    code = micros < 4092001 ? static_cast<uint32_t>((micros + 3999) / 4000) : 1023;
  } else if (micros > 0x7F0000) {
    // 896 is exponent 7 with mantissa 0, which the loop below cannot produce, so it is free to
    // mark durations too long to encode.
    code = 896;
  } else {
    // The mantissa is divided by four (rounding up) at least once and until it fits
    // in seven bits; each division adds one to the exponent, which starts at -1.
    uint64_t mantissa = static_cast<uint64_t>(micros);
    int exponent = -1;
    // For 1000 microseconds the first pass gives 250 and exponent 0, the second 63 and exponent 1,
    // so the code is 63 + 128 = 191. The limit 0x7F0000 ends at 127 and exponent 7, code 1023.
    do {
      mantissa = (mantissa + 3) / 4;
      ++exponent;
    } while (mantissa >= 128);
    code = static_cast<uint32_t>(mantissa) + 128u * static_cast<uint32_t>(exponent);
  }
  return code << kTripShift;
}

uint32_t DecodeTripTime(uint32_t encoded, bool asMicroseconds) {
  const uint32_t code = (encoded & kTripMask) >> kTripShift;
  if (!asMicroseconds)
    return code * 4000;
  // The general formula would turn this overflow mark into 0; it is reported as a value just above
  // the largest encodable one.
  if (code == 896)
    return 0x800000;
  // Reverses the divisions by four: code 191 gives 63 << 4 = 1008, the rounded-up form of 1000.
  return (code & 127u) << (2 * (code >> 7) + 2);
}

void Writer::U32(uint32_t v) {
  // Lowest byte first: 0x01020304 is stored as 04 03 02 01.
  for (int i = 0; i < 4; ++i)
    fBuf.push_back(static_cast<char>(v >> (8 * i)));
}

void Writer::U32BE(uint32_t v) {
  uint8_t b[4];
  PutBE(b, v);
  fBuf.append(reinterpret_cast<const char*>(b), 4);
}

void Writer::U16(uint16_t v) {
  fBuf.push_back(static_cast<char>(v));
  fBuf.push_back(static_cast<char>(v >> 8));
}

void Writer::Str(std::string_view s) {
  U32(static_cast<uint32_t>(s.size()));
  fBuf.append(s);
}

void Writer::ShortStr(std::string_view s) {
  if (s.size() > 255)
    throw ProtocolError("short string longer than 255 bytes");
  U8(static_cast<uint8_t>(s.size()));
  fBuf.append(s);
}

// Overwrites four bytes already written, for a value known only later. There is no bounds check,
// so offset + 4 must not exceed the buffer size.
void Writer::PatchU32(size_t offset, uint32_t v) {
  for (int i = 0; i < 4; ++i)
    fBuf[offset + i] = static_cast<char>(v >> (8 * i));
}

void Reader::Need(size_t n, const char* what) const {
  if (Left() < n)
    throw ProtocolError(std::string("cannot read ") + what + ": only " + std::to_string(Left()) +
                        " bytes left");
}

uint8_t Reader::U8() {
  Need(1, "byte");
  return static_cast<uint8_t>(fData[fPos++]);
}

uint32_t Reader::U32() {
  Need(4, "integer");
  uint32_t v = 0;
  // The cast to uint8_t stops a negative char from being sign-extended over the higher bytes.
  for (int i = 0; i < 4; ++i)
    v |= uint32_t(static_cast<uint8_t>(fData[fPos + i])) << (8 * i);
  fPos += 4;
  return v;
}

uint32_t Reader::U32BE() {
  Need(4, "integer");
  const uint32_t v = GetBE(reinterpret_cast<const uint8_t*>(fData.data() + fPos));
  fPos += 4;
  return v;
}

std::string Reader::Str() {
  const uint32_t len = U32();
  // The length comes from the input, so it is limited before Bytes checks it against what is left.
  if (len > 65535)
    throw ProtocolError("string of " + std::to_string(len) + " bytes is too long");
  return Bytes(len);
}

std::string Reader::ShortStr() {
  return Bytes(U8());
}

std::string Reader::Bytes(size_t n) {
  Need(n, "bytes");
  std::string out(fData.substr(fPos, n));
  fPos += n;
  return out;
}

// Each larger size extends the smaller layout without moving its fields, which lets the builder
// and parser work with size thresholds. Other message types give 0, which callers must rule out
// before building or parsing a block.
size_t InitBlockSize(uint32_t msgType) {
  switch (msgType) {
  case 14:
    return 44;
  case 17:
    return 128;
  case 21:
    return 160;
  case 25:
    return 352;
  default:
    return 0;
  }
}

// `size` must be at least 44, since the first two fields are written unconditionally. The zero
// fill supplies the padding that PutField leaves out.
std::string BuildInitBlock(size_t size, const InitBlock& block) {
  std::string out(size, '\0');
  PutField(out, 0, 32, block.serverId);
  PutField(out, 32, 12, block.userId);
  if (size >= 128) {
    PutBE(reinterpret_cast<uint8_t*>(out.data()) + 44, block.protoVer);
    PutField(out, 48, 80, block.feedback);
  }
  if (size >= 160)
    PutField(out, 128, 32, block.language);
  if (size >= 352) {
    PutField(out, 160, 32, block.signingProvider);
    PutField(out, 192, 64, block.signingAlgorithm);
    PutField(out, 256, 32, block.encryptProvider);
    PutField(out, 288, 64, block.encryptAlgorithm);
  }
  return out;
}

InitBlock ParseInitBlock(std::string_view bytes, size_t size) {
  // Only a shortage is an error; bytes after `size` are ignored. Fields that a smaller layout
  // lacks keep their InitBlock defaults.
  if (bytes.size() < size)
    throw ProtocolError("init block of " + std::to_string(size) + " bytes expected");
  InitBlock block;
  block.serverId = GetField(bytes, 0, 32);
  block.userId = GetField(bytes, 32, 12);
  if (size >= 128) {
    block.protoVer = GetBE(reinterpret_cast<const uint8_t*>(bytes.data()) + 44);
    block.feedback = GetField(bytes, 48, 80);
  }
  if (size >= 160)
    block.language = GetField(bytes, 128, 32);
  if (size >= 352) {
    block.signingProvider = GetField(bytes, 160, 32);
    block.signingAlgorithm = GetField(bytes, 192, 64);
    block.encryptProvider = GetField(bytes, 256, 32);
    block.encryptAlgorithm = GetField(bytes, 288, 64);
  }
  return block;
}

// Produces eight little-endian 16-bit numbers, 16 bytes in all, in the local time zone. The
// weekday, with Sunday as 0, sits between month and day.
std::string CalendarTime(int64_t unixMicros) {
  const std::time_t seconds = static_cast<std::time_t>(unixMicros / 1000000);
  std::tm local{};
  localtime_r(&seconds, &local);
  Writer w;
  w.U16(static_cast<uint16_t>(local.tm_year + 1900));
  w.U16(static_cast<uint16_t>(local.tm_mon + 1));
  w.U16(static_cast<uint16_t>(local.tm_wday));
  w.U16(static_cast<uint16_t>(local.tm_mday));
  w.U16(static_cast<uint16_t>(local.tm_hour));
  w.U16(static_cast<uint16_t>(local.tm_min));
  w.U16(static_cast<uint16_t>(local.tm_sec));
  // Whole milliseconds within the second: 1700000000123456 gives 123.
  w.U16(static_cast<uint16_t>(unixMicros / 1000 % 1000));
  return w.Data();
}

// Two big-endian 64-bit numbers, seconds and then the remaining microseconds: 1700000000123456
// becomes 1700000000 and 123456.
std::string PreciseTime(int64_t unixMicros) {
  std::string out;
  AppendBE64(out, static_cast<uint64_t>(unixMicros / 1000000));
  AppendBE64(out, static_cast<uint64_t>(unixMicros % 1000000));
  return out;
}

int64_t NowMicros() {
  using namespace std::chrono;
  return duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
}

std::string BuildExtensions(int64_t unixMicros, uint32_t loktMicros) {
  Writer w;
  // Each extension starts with a word holding its number in the upper 16 bits and its data length
  // in the lower 16; the 16 here is the size of PreciseTime's result.
  w.U32BE((1u << 16) | 16u);
  w.Bytes(PreciseTime(unixMicros));
  w.U32BE((2u << 16) | 8u);
  w.Bytes("LOKT");
  w.U32BE(loktMicros);
  // The total is taken before it is appended, so it leaves itself out: 4 + 16 + 4 + 8 = 32, in a
  // result of 36 bytes. Being last, it lets a reader find the start of the extensions from the
  // end.
  const uint32_t count = static_cast<uint32_t>(w.Size());
  w.U32BE(count);
  return w.Data();
}

} // namespace exsim
