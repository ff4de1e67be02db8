// Decompression of reply bodies in the client library: the connection's raw-deflate
// stream (new mode), bzip2 bodies, old-mode zlib bodies, and the zlib, gzip and bzip2
// streams behind files and external data.
//
// Input: one selector byte (low three bits: which decoder), then for the packet decoders
// a sequence of packets, each a big-endian 32-bit announced length, a big-endian 32-bit
// body length and the body; for the streams the compressed bytes.

#include "fuzz/FuzzSupport.h"

#include "jxtsrl/TarvoZLib.h"
#include "jxtsrl/bzip2lib.h"
#include "jxtsrl/jxtConnection.h"

#include <string_view>
#include <vector>

using namespace jxtsrl;

namespace {

// Far below the engine's limit, so that each input stays quick; the decoders take the
// limit as a parameter and refuse beyond it the same way.
constexpr std::size_t kMaxOut = std::size_t(1) << 20;

bool TakeU32(std::string_view& data, uint32_t& value) {
  if (data.size() < 4)
    return false;
  const auto* b = reinterpret_cast<const unsigned char*>(data.data());
  value = (uint32_t(b[0]) << 24) | (uint32_t(b[1]) << 16) | (uint32_t(b[2]) << 8) | b[3];
  data.remove_prefix(4);
  return true;
}

// Packets of one connection in turn: the deflate stream carries over from one to the next.
void Packets(std::string_view data, uint8_t mode) {
  TConnectionCompression compression;
  compression.InitCompression(2);
  uint32_t uncLen = 0, len = 0;
  while (TakeU32(data, uncLen) && TakeU32(data, len) && len <= data.size()) {
    const std::vector<char> body(data.begin(), data.begin() + len);
    data.remove_prefix(len);
    std::vector<char> out;
    try {
      if (mode == 0)
        compression.DecompressStream(body.data(), body.size(), TConnectionCompression::kDeflateFlag,
                                     uncLen, out, kMaxOut);
      else if (mode == 1)
        compression.DecompressStream(body.data(), body.size(), TConnectionCompression::kBZip2Flag,
                                     uncLen, out, kMaxOut);
      else
        TConnectionCompression::DecompressWhole(body.data(), body.size(), uncLen, out, kMaxOut);
      fuzz::Expect(out.size() <= kMaxOut, "a body decompressed beyond the limit");
      if (mode == 0)
        fuzz::Expect(out.size() <= uncLen, "a deflate body beyond its announced length");
    } catch (const EZlibError&) {
      // The engine drops the connection after a body it cannot decompress.
      if (mode == 0)
        return;
    }
  }
}

template <class Stream> void ReadAll(Stream& stream) {
  std::vector<char> chunk(4096);
  std::size_t total = 0;
  for (;;) {
    const int64_t got = stream.Read(chunk.data(), int64_t(chunk.size()));
    if (got <= 0)
      return;
    fuzz::Expect(std::size_t(got) <= chunk.size(), "a stream read more than asked");
    total += std::size_t(got);
    if (total > kMaxOut)
      return;
  }
}

void Streams(std::string_view data, uint8_t mode) {
  TMemoryStream source;
  source.WriteBuffer(data.data(), int64_t(data.size()));
  source.SetPosition(0);
  try {
    if (mode == 3) {
      TDecompressionStream stream(source, true, true);
      ReadAll(stream);
    } else if (mode == 4) {
      TDecompressionStream stream(source, false, false);
      ReadAll(stream);
    } else if (mode == 5) {
      TungzStream stream(source);
      ReadAll(stream);
    } else if (mode == 6) {
      if (!LoadBZip2())
        return;
      TBzip2DecompressStream stream(source);
      ReadAll(stream);
    } else {
      std::vector<char> out;
      DecompressBuf(data.data(), data.size(), data.size() * 4, out, kMaxOut);
      fuzz::Expect(out.size() <= kMaxOut, "DecompressBuf beyond the limit");
    }
  } catch (const Exception&) {
  }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const fuzz::TInput input(data, size);
  const uint8_t mode = input.Selector & 7;
  if (mode <= 2)
    Packets(input.View(), mode);
  else
    Streams(input.View(), mode);
  return 0;
}
