// The local exchange's readers of client bytes outside a session: the 12-byte header in
// both modes, the body reader, the init blocks of the channel set-up, the request
// decompressors, and its interface and market files.
//
// Input: one selector byte (low three bits: which reader), then the bytes.

#include "fuzz/FuzzSupport.h"

#include "tools/exchange-sim/SimCompression.h"
#include "tools/exchange-sim/SimInterface.h"
#include "tools/exchange-sim/SimMarket.h"
#include "tools/exchange-sim/SimWire.h"

#include <stdexcept>
#include <string>

using namespace exsim;

namespace {

void Headers(const std::string& bytes) {
  if (bytes.size() < kHeaderSize)
    return;
  const auto* raw = reinterpret_cast<const uint8_t*>(bytes.data());
  for (const Mode mode : {Mode::Old, Mode::New}) {
    const Header header = DecodeHeader(mode, raw);
    (void)IsValidHeader(header);
    (void)DecodeTripTime(header.tripCode << kTripShift, true);
  }
  // In the new mode type, trip code and flags fill the type word: nothing is lost.
  const RawHeader words = UnpackRaw(raw);
  const RawHeader again = JoinHeader(Mode::New, SplitHeader(Mode::New, words));
  fuzz::Expect(again.msgType == words.msgType && again.msgLen == words.msgLen &&
                   again.uncLen == words.uncLen,
               "a new-mode header does not split and join back");
}

// A request body read field by field as the dispatch does, the selector bits choosing
// the field kinds.
void Fields(const std::string& bytes, uint8_t selector) {
  Reader r(bytes);
  try {
    for (int step = 0; step < 64 && !r.AtEnd(); ++step) {
      switch ((selector + step) % 5) {
      case 0:
        (void)r.U8();
        break;
      case 1:
        (void)r.U32();
        break;
      case 2:
        (void)r.Str();
        break;
      case 3:
        (void)r.ShortStr();
        break;
      case 4:
        (void)r.Bytes(r.U8());
        break;
      }
      fuzz::Expect(r.Left() <= bytes.size(), "the reader went past the body");
    }
  } catch (const ProtocolError&) {
  }
}

void InitBlocks(const std::string& bytes) {
  for (const uint32_t type : {14u, 17u, 21u, 25u}) {
    const size_t size = InitBlockSize(type);
    if (bytes.size() < size)
      continue;
    const InitBlock block = ParseInitBlock(bytes, size);
    fuzz::Expect(block.serverId.size() <= 32 && block.userId.size() <= 12,
                 "an init block field beyond its width");
  }
}

void Decompress(const std::string& bytes, uint8_t selector) {
  // The announced length: the first two bytes, so that the seeds can match their body.
  if (bytes.size() < 2)
    return;
  const size_t expected = (uint8_t(bytes[0]) << 8) | uint8_t(bytes[1]);
  const std::string body = bytes.substr(2);
  try {
    std::string out;
    switch (selector % 3) {
    case 0: {
      InflateStream inflate;
      out = inflate.Decompress(body, expected);
      break;
    }
    case 1:
      out = ZlibDecompress(body, expected);
      break;
    case 2:
      out = Bzip2Decompress(body, expected);
      break;
    }
    fuzz::Expect(out.size() == expected, "a request decompressed to another length");
  } catch (const std::runtime_error&) {
  }
}

void InterfaceFile(const std::string& bytes) {
  try {
    const Interface iface = ParseInterface(bytes);
    for (const uint32_t format : {0u, 1u, 2u})
      (void)BuildStructure(iface, format);
  } catch (const std::runtime_error&) {
  }
}

void MarketFile(const std::string& bytes) {
  static const Interface iface = LoadInterface(EXCHANGE_SIM_DATA_DIR "/currency.iface");
  try {
    Market market(iface);
    market.LoadText(bytes);
    (void)market.Version();
  } catch (const std::runtime_error&) {
  }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const fuzz::TInput input(data, size);
  const std::string bytes(input.View());
  switch (input.Selector & 7) {
  case 0:
    Headers(bytes);
    break;
  case 1:
    Fields(bytes, input.Selector >> 3);
    break;
  case 2:
    InitBlocks(bytes);
    break;
  case 3:
  case 4:
    Decompress(bytes, input.Selector >> 3);
    break;
  case 5:
    InterfaceFile(bytes);
    break;
  case 6:
    MarketFile(bytes);
    break;
  case 7:
    Fields(bytes, input.Selector);
    break;
  }
  return 0;
}
