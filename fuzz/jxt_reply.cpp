// The client library's readers of server replies: the 12-byte packet header in both
// protocol modes with its trip-time code, the extension trailer (server time, router time),
// the two server time forms, the balance record of a probed server, the logon reply's
// strings, the refreshed-cookie trailer, transaction replies cut into lines and
// parameters, the error-text prefixes, and the library's message formatting.
//
// Input: one selector byte (low three bits: which reader), then the reply bytes.

#include "fuzz/FuzzSupport.h"

#include "jxtsrl/AcsProto.h"
#include "jxtsrl/jxtEngine.h"
#include "jxtsrl/jxtUtils.h"

#include <cstring>
#include <string>
#include <vector>

using namespace jxtsrl;

namespace {

// The reply in a buffer of its own, so that a read past its end is seen.
std::vector<char> Copy(const fuzz::TInput& input) {
  return std::vector<char>(input.Data, input.Data + input.Size);
}

void Header(const std::vector<char>& bytes, bool newMode) {
  if (bytes.size() < kPacketHdrSize)
    return;
  TPacketHdr header = UnpackPacketHdr(bytes.data());
  (void)DecodeTripTime(header.MsgType, true);
  (void)DecodeTripTime(header.MsgType, false);
  uint32_t flags = 0;
  if (!DecodeReplyHeader(header, newMode, flags))
    return;
  fuzz::Expect(header.MsgType <= 255 && header.MsgLen <= kMaxPacketLen,
               "DecodeReplyHeader passed a header beyond the limits");
  // The body as the engine keeps it: exactly the announced length, when that much came.
  const std::size_t available = bytes.size() - kPacketHdrSize;
  if ((flags & kFlagExtensions) && header.MsgLen <= available) {
    std::vector<char> body(bytes.begin() + kPacketHdrSize,
                           bytes.begin() + kPacketHdrSize + header.MsgLen);
    uint32_t len = uint32_t(body.size());
    try {
      (void)ParseReplyExtensions(body.data(), len);
      fuzz::Expect(len <= body.size(), "ParseReplyExtensions grew the data part");
    } catch (const EInputError&) {
    }
  }
}

void Extensions(std::vector<char>& bytes) {
  uint32_t len = uint32_t(bytes.size());
  try {
    const TReplyExtensions ext = ParseReplyExtensions(bytes.data(), len);
    fuzz::Expect(len + 4 <= bytes.size(), "ParseReplyExtensions left more than it read");
    if (ext.HasServerTime)
      fuzz::Expect(ext.ServerTime.Precise.tv_usec >= 0 && ext.ServerTime.Precise.tv_usec < 1000000,
                   "a server time with more than a second of microseconds");
  } catch (const EInputError&) {
  }
}

void ServerTimes(const std::vector<char>& bytes) {
  if (bytes.size() < kServerTimeSize)
    return;
  for (const bool compatibility : {true, false}) {
    TServerTime time;
    if (ReadServerTime(bytes.data(), compatibility, time))
      fuzz::Expect(time.Precise.tv_usec >= 0 && time.Precise.tv_usec < 1000000,
                   "a server time with more than a second of microseconds");
  }
}

void Balance(const std::vector<char>& bytes) {
  TBalanceInfo info;
  if (!ParseBalanceInfo(bytes.data(), bytes.size(), info))
    return;
  (void)info.CipherList.ToString();
  (void)info.CipherList.Supports("OpenSSL");
}

// The logon reply after its server time: GUID, server name and logon text, then the
// session id; and the refresh reply's trailer: a count, then a handle and a short-string
// cookie per table.
void LogonAndCookies(const std::vector<char>& bytes) {
  const char* p = bytes.data();
  int64_t left = int64_t(bytes.size());
  try {
    if (left >= int64_t(kServerTimeSize)) {
      TServerTime time;
      (void)ReadServerTime(p, true, time);
      p += kServerTimeSize;
      left -= int64_t(kServerTimeSize);
    }
    (void)TUlsoBuffer::ReadStr(p, left);
    (void)TUlsoBuffer::ReadStr(p, left, false, true);
    (void)TUlsoBuffer::ReadStr(p, left);
    (void)TUlsoBuffer::ReadInt(p, left);
    const int32_t count = TUlsoBuffer::ReadInt(p, left);
    for (int32_t i = 0; i < count; ++i) {
      (void)TUlsoBuffer::ReadInt(p, left);
      (void)TUlsoBuffer::ReadShortStr(p, left);
    }
    TUlsoBuffer::SkipBytes(p, left, TUlsoBuffer::ReadByte(p, left));
  } catch (const EInputError&) {
  }
  fuzz::Expect(left >= 0 && p + left == bytes.data() + bytes.size(),
               "the reply reader lost its place");
}

void Transaction(const std::vector<char>& bytes, uint8_t selector) {
  TTransactionResult result;
  const int32_t codes[] = {0, -18, -33, 254};
  result.Setup(codes[(selector >> 3) & 3], bytes.data(), bytes.size(), selector & 0x20);
  TJxtExecTransResult records{};
  result.Fill(&records);
  fuzz::Expect(records.ReplyCount == uint32_t(result.Count()), "Fill counts other replies");
  for (uint32_t i = 0; i < records.ReplyCount; ++i) {
    const TJxtTransReply& reply = records.Replies[i];
    fuzz::Expect(reply.ParamCount >= 0 && reply.ParamCount <= TTransactionResult::kMaxParams,
                 "a reply with too many parameters");
    (void)std::strlen(reply.MsgText);
    for (int32_t k = 0; k < reply.ParamCount; ++k)
      (void)(std::strlen(reply.Params[k].Name) + std::strlen(reply.Params[k].Value));
  }
  (void)result.ParseTransactionResult();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const fuzz::TInput input(data, size);
  std::vector<char> bytes = Copy(input);
  switch (input.Selector & 7) {
  case 0:
    Header(bytes, true);
    break;
  case 1:
    Header(bytes, false);
    break;
  case 2:
    Extensions(bytes);
    break;
  case 3:
    ServerTimes(bytes);
    break;
  case 4:
    Balance(bytes);
    break;
  case 5:
    LogonAndCookies(bytes);
    break;
  case 6:
    Transaction(bytes, input.Selector);
    break;
  case 7: {
    (void)IsErrorText(bytes.data(), bytes.size());
    (void)FormatText(input.View(), {int64_t(-42), std::string("text"), int64_t(7)});
    break;
  }
  }
  return 0;
}
