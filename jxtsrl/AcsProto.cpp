/*
 * Turns requests into wire bytes and received bytes into checked values. A received header goes
 * through UnpackPacketHdr and then DecodeReplyHeader, which needs host order; ParseReplyExtensions
 * cuts the trailer off the body, and the TUlsoBuffer readers walk what is left with a shared
 * cursor and remaining size. Outgoing data is built by TOutStream or by the Build functions, which
 * lay out fixed blocks. Headers, extensions and balance records are big-endian, while request
 * arguments are little-endian unless networkFormat is set. Malformed bodies raise EInputError;
 * headers, times and balance records report failure by returning false.
 */
#include "jxtsrl/AcsProto.h"

#include "jxtsrl/jxtUtils.h"

#include <cstring>

namespace jxtsrl {

namespace {

void PutBE(char* out, uint32_t v) {
  out[0] = char(v >> 24);
  out[1] = char(v >> 16);
  out[2] = char(v >> 8);
  out[3] = char(v);
}

// Goes through unsigned char because a plain char may be signed, and a byte such as 0xFF would
// then spread ones over the higher bytes.
uint32_t GetBE(const char* in) {
  const auto* b = reinterpret_cast<const unsigned char*>(in);
  return (uint32_t(b[0]) << 24) | (uint32_t(b[1]) << 16) | (uint32_t(b[2]) << 8) | b[3];
}

uint64_t GetBE64(const char* in) {
  return (uint64_t(GetBE(in)) << 32) | GetBE(in + 4);
}

// Copies instead of casting the pointer, since the cursor can stand at an address not aligned for
// a 32-bit read.
uint32_t GetLE(const char* in) {
  uint32_t v;
  std::memcpy(&v, in, 4);
  return v;
}

uint16_t GetLE16(const char* in) {
  uint16_t v;
  std::memcpy(&v, in, 2);
  return v;
}

[[noreturn]] void Short(const char* format, std::initializer_list<TFormatArg> args) {
  throw EInputError(FormatText(format, args));
}

// Copies at most `width` bytes of text into the block at `offset`; a field that does not fit
// a shorter block is cut at the block's end.
void PutField(std::string& block, std::size_t offset, std::size_t width, std::string_view text) {
  // Has to come before the subtraction below, which would wrap around for an offset past the
  // block's end.
  if (offset >= block.size())
    return;
  width = std::min(width, block.size() - offset);
  std::memcpy(block.data() + offset, text.data(), std::min(width, text.size()));
}

} // namespace

void HtonPacketHdr(TPacketHdr& header) {
  header.MsgType = EBSwap(header.MsgType);
  header.MsgLen = EBSwap(header.MsgLen);
  header.UncLen = EBSwap(header.UncLen);
}

// Swapping bytes twice restores them, so one function serves both directions.
void NtohPacketHdr(TPacketHdr& header) {
  HtonPacketHdr(header);
}

// Expects host-order fields and 12 writable bytes. A header already passed through HtonPacketHdr
// would be swapped a second time on a little-endian host.
void PackPacketHdr(const TPacketHdr& header, char* out) {
  PutBE(out, header.MsgType);
  PutBE(out + 4, header.MsgLen);
  PutBE(out + 8, header.UncLen);
}

TPacketHdr UnpackPacketHdr(const char* in) {
  return TPacketHdr{GetBE(in), GetBE(in + 4), GetBE(in + 8)};
}

uint32_t EncodeTripTime(int64_t microValue, bool asMicroseconds) {
  uint32_t code;
  if (microValue < 0) {
    code = 0;
  } else if (!asMicroseconds) {
    // Units of 4000 microseconds, rounded up and capped at 1023: 4001 gives (4001 + 3999) / 4000 =
    // 2.
    code = microValue < 4092001 ? uint32_t((microValue + 3999) / 4000) : 1023;
  } else if (microValue > 0x7F0000) {
    // Marks a time too long to encode. It reads as exponent 7 with mantissa 0, a pair the loop
    // below never yields, because a mantissa divided again from 128 or more stays at 32 or above.
    code = 896;
  } else {
    // Mantissa and base-4 exponent: divided (rounding up) at least once, until it fits
    // in seven bits.
    uint64_t mantissa = uint64_t(microValue);
    uint32_t exponent = 0;
    bool first = true;
    // For 1000 the mantissa goes to 250, then to 63 with exponent 1, so the code is 63 + 128 =
    // 191. DecodeTripTime gives back 63 << 4 = 1008, never less than the input.
    do {
      mantissa = (mantissa + 3) / 4;
      if (!first)
        ++exponent;
      first = false;
    } while (mantissa >= 128);
    code = uint32_t(mantissa) + 128 * exponent;
  }
  return code << 16;
}

uint32_t DecodeTripTime(uint32_t encodedValue, bool asMicroseconds) {
  const uint32_t code = (encodedValue & kTripTimeMask) >> 16;
  if (!asMicroseconds)
    return code * 4000;
  if (code == 896)
    return 0x800000;
  // The extra 2 in the shift undoes the first division by 4, which the encoder does not count in
  // the exponent.
  return (code & 127) << (2 * (code >> 7) + 2);
}

bool DecodeReplyHeader(TPacketHdr& header, bool newMode, uint32_t& flags) {
  // Must be read before the next line clears the upper half of MsgType. The trip-time bits are
  // lost there too and are not in flags, so a caller that wants them has to decode them first.
  flags = header.MsgType & kFlagMask;
  header.MsgType &= 0xFFFF;
  // An old-mode length of 0x80000010 becomes the encrypted flag and a length of 16. In the new
  // mode the bit stays in MsgLen and fails the length limit below.
  if (!newMode && (header.MsgLen & kFlagEncrypted)) {
    flags |= kFlagEncrypted;
    header.MsgLen &= ~kFlagEncrypted;
  }
  return header.MsgType <= 255 && header.MsgLen <= kMaxPacketLen && header.UncLen <= kMaxPacketLen;
}

void TBridgeTimings::Normalize() {
  // The order matters, as each line uses the result of the one before. Router 50, server 30, trip
  // 40 and full 0 all end up as 50.
  KQAPExecTime = std::max(KQAPExecTime, LoktExecTime);
  LastTripTime = std::max(LastTripTime, KQAPExecTime);
  FullExecTime = std::max(FullExecTime, LastTripTime);
}

void TBridgeTimings::EndRequest(const timeval& start) {
  FullExecTime = TicksDifference(PreciseGetTickCount(), start);
  Normalize();
}

void TOutStream::WriteInt(int32_t value) {
  WriteBuffer(&value, 4);
}

// Only the length prefix follows networkFormat; the text goes out unchanged. "AB" is sent as 02 00
// 00 00 or 00 00 00 02, then its two bytes.
void TOutStream::WriteStr(std::string_view s, bool networkFormat) {
  const uint32_t len = uint32_t(s.size());
  WriteInt(int32_t(networkFormat ? EBSwap(len) : len));
  if (!s.empty())
    WriteBuffer(s.data(), int64_t(s.size()));
}

void TOutStream::WriteStr(const char* s, bool networkFormat) {
  // A null pointer is written as an empty string, since a string_view must not be built from null.
  WriteStr(s ? std::string_view(s) : std::string_view(), networkFormat);
}

void TOutStream::WriteShortStr(std::string_view s) {
  WriteByte(uint8_t(s.size()));
  if (!s.empty())
    WriteBuffer(s.data(), int64_t(s.size()));
}

void TOutStream::WriteByte(uint8_t value) {
  WriteBuffer(&value, 1);
}

void TOutStream::WriteBytes(const void* data, std::size_t len) {
  if (len > 0)
    WriteBuffer(data, int64_t(len));
}

void TOutStream::Truncate(int64_t position) {
  if (position < fSize)
    fSize = position;
  // Written() measures by the position, so it has to come back along with the size.
  fPosition = std::min(fPosition, position);
}

int32_t TUlsoBuffer::ReadInt(const char*& p, int64_t& size) {
  if (size < 4)
    Short("Cannot read INTEGER value from input arguments: only %d bytes left", {size});
  const int32_t v = int32_t(GetLE(p));
  p += 4;
  size -= 4;
  return v;
}

int32_t TUlsoBuffer::ReadHostInt(const char*& p, int64_t& size) {
  if (size < 4)
    Short("Cannot read host INTEGER value from input arguments: only %d bytes left", {size});
  const int32_t v = int32_t(GetLE(p));
  p += 4;
  size -= 4;
  return v;
}

uint8_t TUlsoBuffer::ReadByte(const char*& p, int64_t& size) {
  if (size < 1)
    Short("Cannot read BYTE value from input arguments: only %d bytes left", {size});
  const uint8_t v = uint8_t(*p);
  ++p;
  --size;
  return v;
}

std::string TUlsoBuffer::ReadShortStr(const char*& p, int64_t& size) {
  if (size < 1)
    Short("Cannot read BYTE value from input arguments: only %d bytes left", {size});
  const int64_t len = uint8_t(*p);
  // Checked before the cursor moves, so after a failure it still stands at the length byte.
  if (size - 1 < len)
    Short("Cannot read SHORTSTRING value of length %d from input arguments: only %d bytes left",
          {len, size - 1});
  std::string s(p + 1, std::size_t(len));
  p += 1 + len;
  size -= 1 + len;
  return s;
}

// With raiseError off, a bad string comes back as a placeholder text and the cursor does not move,
// so the caller cannot simply read on to the next field.
std::string TUlsoBuffer::ReadStr(const char*& p, int64_t& size, bool raiseError,
                                 bool networkFormat) {
  if (size < 4) {
    if (!raiseError)
      return "<invalid string>";
    Short("Cannot read INTEGER value from input arguments: only %d bytes left", {size});
  }
  uint32_t raw = GetLE(p);
  if (networkFormat)
    raw = EBSwap(raw);
  // Widened from unsigned, so a prefix of 0xFFFFFFFF is a huge length that the limit catches, not
  // -1.
  const int64_t len = raw;
  if (len > kMaxStrLen) {
    if (!raiseError)
      return "<invalid string>";
    Short("Too long STRING parameter: %d bytes, max allowed %d bytes", {len, int64_t(kMaxStrLen)});
  }
  if (len > size - 4) {
    if (!raiseError)
      return "<invalid string>";
    Short("Cannot read STRING value of length %d from input arguments: only %d bytes left",
          {len, size - 4});
  }
  std::string s(p + 4, std::size_t(len));
  p += 4 + len;
  size -= 4 + len;
  return s;
}

void TUlsoBuffer::SkipBytes(const char*& p, int64_t& size, int64_t n) {
  // Refusing a negative count keeps the cursor from moving backwards.
  if (n < 0 || n > size)
    Short("Cannot skip %d bytes from input arguments: only %d bytes left", {n, size});
  p += n;
  size -= n;
}

void TUlsoBuffer::CopyBuffer(const char*& p, int64_t& size, void* dest, int64_t len) {
  if (len < 0 || len > size)
    Short("Cannot read %d bytes from input arguments: only %d bytes left", {len, size});
  if (len > 0)
    std::memcpy(dest, p, std::size_t(len));
  p += len;
  size -= len;
}

std::size_t InitBlockSize(uint32_t msgType) {
  switch (msgType) {
  case rqInit:
    return kInitStructSize;
  case rqInit2:
    return kInitStruct2Size;
  case rqInit3:
    return kInitStruct3Size;
  case rqInit4:
    return kInitStruct4Size;
  default:
    return 0;
  }
}

std::string BuildInitBlock(std::size_t size, const TInitFields& fields) {
  std::string block(size, '\0');
  PutField(block, 0, 32, fields.ServerId);
  PutField(block, 32, 12, fields.UserId);
  // Each larger block extends the smaller layout, hence the >= tests. PutBE has no bounds check of
  // its own and relies on this one.
  if (size >= kInitStruct2Size) {
    PutBE(block.data() + 44, fields.ProtoVer);
    PutField(block, 48, 80, fields.Feedback);
  }
  if (size >= kInitStruct3Size)
    PutField(block, 128, 32, fields.Language);
  if (size >= kInitStruct4Size) {
    PutField(block, 160, 32, fields.SigningProvider);
    PutField(block, 192, 64, fields.SigningAlgorithm);
    PutField(block, 256, 32, fields.EncryptProvider);
    PutField(block, 288, 64, fields.EncryptAlgorithm);
  }
  return block;
}

bool ReadServerTime(const char* p, bool compatibility, TServerTime& time) {
  if (compatibility) {
    TSystemTime& s = time.Calendar;
    s.wYear = GetLE16(p);
    s.wMonth = GetLE16(p + 2);
    s.wDayOfWeek = GetLE16(p + 4);
    s.wDay = GetLE16(p + 6);
    s.wHour = GetLE16(p + 8);
    s.wMinute = GetLE16(p + 10);
    s.wSecond = GetLE16(p + 12);
    s.wMilliseconds = GetLE16(p + 14);
    return SystemTimeToPreciseTime(s, time.Precise);
  }
  const uint64_t seconds = GetBE64(p);
  const uint64_t micros = GetBE64(p + 8);
  // Compared while still unsigned, before narrowing to the timeval types; on this refusal time is
  // left untouched.
  if (micros >= 1000000 || seconds > uint64_t(253402300799))
    return false;
  time.Precise.tv_sec = time_t(seconds);
  time.Precise.tv_usec = suseconds_t(micros);
  return PreciseTimeToSystemTime(time.Precise, time.Calendar);
}

std::string ClientTimeBytes(const timeval& time) {
  std::string out(16, '\0');
  const uint64_t seconds = uint64_t(time.tv_sec);
  PutBE(out.data(), uint32_t(seconds >> 32));
  PutBE(out.data() + 4, uint32_t(seconds));
  // Bytes 8 to 11 stay zero as the upper half of the 64-bit microseconds, which are below a
  // million.
  PutBE(out.data() + 12, uint32_t(time.tv_usec));
  return out;
}

TReplyExtensions ParseReplyExtensions(const char* body, uint32_t& len) {
  static const char* const kBad = "Bad server extensions in reply packet";
  if (len < 5)
    throw EInputError(kBad);
  // The trailer is found from its end: the last four bytes count the extension bytes before them.
  // With 100 data bytes and one 8-byte extension, len is 116, count is 12, the list starts at 100,
  // and len ends as 100.
  const uint32_t count = GetBE(body + len - 4);
  if (count > len - 4)
    throw EInputError(kBad);
  TReplyExtensions result;
  const char* p = body + (len - 4 - count);
  uint32_t left = count;
  while (left > 0) {
    if (left < 4)
      throw EInputError(kBad);
    const uint32_t word = GetBE(p);
    const uint32_t type = word >> 16;
    const uint32_t size = word & 0xFFFF;
    p += 4;
    left -= 4;
    if (size > left)
      throw EInputError(kBad);
    // Unknown types and known ones that are too short are skipped by their size, not refused. An
    // invalid time only leaves HasServerTime false.
    if (type == 1 && size >= kServerTimeSize) {
      result.HasServerTime = ReadServerTime(p, false, result.ServerTime);
    } else if (type == 2 && size >= 8) {
      if (std::memcmp(p, "LOKT", 4) == 0) {
        result.HasLoktTime = true;
        result.LoktTime = GetBE(p + 4);
      }
    }
    p += size;
    left -= size;
  }
  // Changed last, so a malformed trailer leaves the caller's length as it was.
  len -= count + 4;
  return result;
}

bool IsErrorText(const char* text, std::size_t len) {
  static const char* const kPrefixes[] = {"ERROR", "\xCE\xD8\xC8\xC1\xCA\xC0",
                                          "\xCF\xCE\xCC\xC8\xCB\xCA\xC0"};
  for (const char* prefix : kPrefixes) {
    const std::size_t n = std::strlen(prefix);
    if (len >= n && std::memcmp(text, prefix, n) == 0)
      return true;
  }
  return false;
}

std::vector<std::string> TCipherList::ToStrings() const {
  std::vector<std::string> names;
  for (const auto& name : Names) {
    // The reference keeps the array type, so sizeof is 12 and a name that fills its slot without a
    // terminator is still bounded.
    const std::size_t n = EStrLLen(name, sizeof name);
    if (n > 0)
      names.emplace_back(name, n);
  }
  return names;
}

std::string TCipherList::ToString() const {
  std::string text;
  for (const std::string& name : ToStrings()) {
    if (!text.empty())
      text += ',';
    text += name;
  }
  return text;
}

bool TCipherList::Supports(std::string_view name) const {
  for (const std::string& n : ToStrings())
    if (SameText(n, name))
      return true;
  return false;
}

bool ParseBalanceInfo(const char* p, std::size_t len, TBalanceInfo& info) {
  // Cleared even when the reply is too short, so no values of an earlier server remain.
  info = TBalanceInfo{};
  if (len < 16)
    return false;
  info.TarvoKQUp = GetBE(p);
  info.ClientNum = GetBE(p + 4);
  info.MinRequestTime = GetBE(p + 8);
  info.MsPerClient = GetBE(p + 12);
  if (len >= 20)
    info.ServerVer = GetBE(p + 16);
  if (len >= 28)
    info.KQAccessTime = GetBE64(p + 20);
  if (len >= 124) {
    info.HasCipherList = true;
    std::memcpy(info.CipherList.Names, p + 28, sizeof info.CipherList.Names);
  }
  return true;
}

std::string BuildBalanceRequest(const std::string& serverId, const std::string& userId) {
  std::string packet(kPacketHdrSize, '\0');
  PackPacketHdr(TPacketHdr{rqBalance, uint32_t(kInitStructSize), uint32_t(kInitStructSize)},
                packet.data());
  TInitFields fields;
  fields.ServerId = serverId;
  fields.UserId = userId;
  packet += BuildInitBlock(kInitStructSize, fields);
  return packet;
}

std::string BuildWinnerRequest(uint32_t ipNetworkOrder) {
  std::string packet(kPacketHdrSize + 4, '\0');
  PackPacketHdr(TPacketHdr{rqBalance, 4, 4}, packet.data());
  // Copied as it stands because the address is already in network order; PutBE would reverse it on
  // a little-endian host. The type is the same as the probe's, and the body length of 4 instead of
  // 44 tells them apart.
  std::memcpy(packet.data() + kPacketHdrSize, &ipNetworkOrder, 4);
  return packet;
}

} // namespace jxtsrl
