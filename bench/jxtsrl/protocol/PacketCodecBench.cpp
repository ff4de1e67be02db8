// The packet encode and decode hot path: request writing, headers, reply reading,
// extension trailers and the per-connection deflate streams.

#include "jxtsrl/AcsProto.h"
#include "jxtsrl/jxtConnection.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

using namespace jxtsrl;

namespace {

// Every row is 65 characters: n is padded to eight digits and n % 1000 always fits in three, so
// row 1000 has the price of row 0 but its own number. For 1024 bytes the loop writes 16 rows, 1040
// bytes, and the resize cuts the last one.
std::string RowText(std::size_t size) {
  std::string text;
  int n = 0;
  while (text.size() < size) {
    char row[128];
    std::snprintf(row, sizeof row, "CETS USD000UTSTOM %08d B 0000926%03d 0000000010 MB0001 MU0001 ",
                  n, n % 1000);
    text += row;
    ++n;
  }
  text.resize(size);
  return text;
}

} // namespace

static void BM_RefreshRequestEncode(benchmark::State& state) {
  TOutStream out;
  const std::string cookie(24, 'c');
  char header[kPacketHdrSize];
  for (auto _ : state) {
    // The stream is emptied and reused, so Position() below is the length of this request alone.
    out.Truncate(0);
    for (int32_t t = 0; t < state.range(0); ++t) {
      out.WriteInt(t);
      out.WriteInt(t * 3);
      out.WriteByte(uint8_t(t));
      out.WriteShortStr(cookie);
    }
    out.WriteInt(-1);
    // Type and trip time share the first word. Both lengths are equal because the request goes out
    // uncompressed.
    PackPacketHdr(TPacketHdr{6 | EncodeTripTime(250, true), uint32_t(out.Position()),
                             uint32_t(out.Position())},
                  header);
    benchmark::DoNotOptimize(header);
  }
  // After the loop Position() still holds the length of the last request, and all requests have
  // the same length.
  state.SetBytesProcessed(int64_t(state.iterations()) * out.Position());
}
BENCHMARK(BM_RefreshRequestEncode)->Arg(1)->Arg(16)->Arg(256);

static void BM_ReplyDecode(benchmark::State& state) {
  // A header, then a body of rows with the exchange's extension trailer.
  std::string body = RowText(std::size_t(state.range(0)));
  const char trailer[] = {0,   1,   0,   16,  0, 0, 0,          0,    0x65, 0x53, char(0xF1), 0,
                          0,   0,   0,   0,   0, 1, char(0xE2), 0x40, 0,    2,    0,          8,
                          'L', 'O', 'K', 'T', 1, 2, 3,          4,    0,    0,    0,          32};
  // The explicit size is needed because the trailer contains zero bytes, at which a C string would
  // end.
  body.append(trailer, sizeof trailer);
  char wire[kPacketHdrSize];
  PackPacketHdr(TPacketHdr{254 | kFlagExtensions, uint32_t(body.size()), uint32_t(body.size())},
                wire);
  for (auto _ : state) {
    TPacketHdr header = UnpackPacketHdr(wire);
    uint32_t flags;
    benchmark::DoNotOptimize(DecodeReplyHeader(header, true, flags));
    uint32_t len = header.MsgLen;
    const TReplyExtensions ext = ParseReplyExtensions(body.data(), len);
    benchmark::DoNotOptimize(ext.LoktTime);
    const char* p = body.data();
    int64_t left = len;
    int32_t sum = 0;
    // ReadInt has to advance p and lower left, as the loop has no other step. Fewer than four
    // bytes at the end stay unread.
    while (left >= 4)
      sum += TUlsoBuffer::ReadInt(p, left);
    benchmark::DoNotOptimize(sum);
  }
  // Counts the row bytes only, without the 36 bytes of the trailer.
  state.SetBytesProcessed(int64_t(state.iterations()) * state.range(0));
}
BENCHMARK(BM_ReplyDecode)->Arg(1 << 10)->Arg(64 << 10);

static void BM_DeflateStreamRoundTrip(benchmark::State& state) {
  // Both ends live through all iterations and must stay in step: each packet is inflated once, in
  // the order it was made. From the second round on, a 1 KiB body can be coded as a reference to
  // its previous copy, while a 64 KiB body is longer than deflate's 32 KiB window and cannot reach
  // back that far.
  TConnectionCompression sender, receiver;
  sender.InitCompression(2);
  receiver.InitCompression(2);
  const std::string body = RowText(std::size_t(state.range(0)));
  std::vector<char> packed, unpacked;
  for (auto _ : state) {
    sender.CompressStream(body.data(), body.size(), packed);
    receiver.DecompressStream(packed.data(), packed.size(), TConnectionCompression::kDeflateFlag,
                              uint32_t(body.size()), unpacked);
    benchmark::DoNotOptimize(unpacked.data());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * state.range(0));
}
BENCHMARK(BM_DeflateStreamRoundTrip)->Arg(1 << 10)->Arg(64 << 10)->Arg(1 << 20);
