// Packet compression. The per-connection inflate stream is measured beside plain zlib
// inflate of the same packets in the same run, so its own overhead shows; both report the
// uncompressed MB/s. The packets are 1 MiB of table-row text cut into pieces of the
// argument's size, compressed in order on one raw-deflate stream with a sync flush each.

#include "jxtsrl/TarvoZLib.h"
#include "jxtsrl/bzip2lib.h"
#include "jxtsrl/jxtConnection.h"

#include <benchmark/benchmark.h>

#include <zlib.h>

#include <random>
#include <string>
#include <vector>

namespace {

using jxtsrl::TConnectionCompression;

// Built once on first use from the fixed seed 7, so every benchmark here works on the same bytes
// and their rates can be compared.
const std::string& Rows() {
  static const std::string kRows = [] {
    std::mt19937 random(7);
    const char* fields[] = {
        "USD000UTSTOM", "CETS", "EUR_RUB__TOM", "92.4350", "92.4375", "1000000", "B", "S",
        "13:05:07",     "\x01"};
    std::string text;
    while (text.size() < (1u << 20)) {
      text += fields[random() % 10];
      // On average one separator in four is a random byte instead of a tab, which keeps the text
      // from being a mere repetition of ten fields.
      text += char(random() % 4 == 0 ? random() : '\t');
    }
    // The last append can run past 1 MiB; the cut makes the length exact, since the byte rates are
    // computed from it.
    text.resize(1u << 20);
    return text;
  }();
  return kRows;
}

// Entries with the same index belong together: the receiver needs the uncompressed length of a
// packet beside its packed bytes.
struct Packets {
  std::vector<std::vector<char>> packed;
  std::vector<uint32_t> sizes;
};

// Packets are made once per piece size and kept. A call with a new size may move the cached
// entries, so a returned reference holds only until then; each benchmark makes one call and uses
// the result within its own run.
const Packets& StreamPackets(std::size_t piece) {
  static std::vector<std::pair<std::size_t, Packets>> cache;
  for (auto& [size, packets] : cache)
    if (size == piece)
      return packets;
  Packets packets;
  // One sender packs all pieces, so a packet may refer back to text of earlier ones. They can only
  // be inflated in order, starting with the first.
  TConnectionCompression sender;
  sender.InitCompression(2);
  const std::string& rows = Rows();
  for (std::size_t at = 0; at < rows.size(); at += piece) {
    // Matters only for a piece size that does not divide 1 MiB. The sizes used here do: 4096 gives
    // 256 packets, 65536 gives 16.
    const std::size_t len = std::min(piece, rows.size() - at);
    std::vector<char> out;
    sender.CompressStream(rows.data() + at, len, out);
    packets.packed.push_back(std::move(out));
    packets.sizes.push_back(uint32_t(len));
  }
  cache.emplace_back(piece, std::move(packets));
  return cache.back().second;
}

void BM_StreamInflate(benchmark::State& state) {
  const Packets& packets = StreamPackets(std::size_t(state.range(0)));
  std::vector<char> plain;
  for (auto _ : state) {
    // Each pass starts again at the first packet, so it needs a receiver with no history. Its
    // set-up is therefore timed, as inflateInit2 is in the baseline.
    TConnectionCompression receiver;
    receiver.InitCompression(2);
    for (std::size_t i = 0; i < packets.packed.size(); ++i) {
      receiver.DecompressStream(packets.packed[i].data(), packets.packed[i].size(),
                                TConnectionCompression::kDeflateFlag, packets.sizes[i], plain);
      benchmark::DoNotOptimize(plain.data());
    }
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(Rows().size()));
}
BENCHMARK(BM_StreamInflate)->Arg(4096)->Arg(65536);

void BM_PlainZlibInflate(benchmark::State& state) {
  const Packets& packets = StreamPackets(std::size_t(state.range(0)));
  // The spare byte keeps avail_out above zero after a full piece, which tells zlib's caller that
  // no output is pending.
  std::vector<char> plain(std::size_t(state.range(0)) + 1);
  for (auto _ : state) {
    z_stream z{};
    // Negative window bits select raw deflate without header or checksum; 15 stands for a window
    // of 32 KiB.
    inflateInit2(&z, -15);
    for (std::size_t i = 0; i < packets.packed.size(); ++i) {
      z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(packets.packed[i].data()));
      z.avail_in = uInt(packets.packed[i].size());
      // Each packet overwrites the one before. Back references still resolve, because zlib keeps
      // its own copy of the window between calls.
      z.next_out = reinterpret_cast<Bytef*>(plain.data());
      z.avail_out = uInt(plain.size());
      inflate(&z, Z_SYNC_FLUSH);
      benchmark::DoNotOptimize(plain.data());
    }
    inflateEnd(&z);
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(Rows().size()));
}
BENCHMARK(BM_PlainZlibInflate)->Arg(4096)->Arg(65536);

void BM_StreamDeflate(benchmark::State& state) {
  const std::size_t piece = std::size_t(state.range(0));
  const std::string& rows = Rows();
  std::vector<char> out;
  for (auto _ : state) {
    // A new sender per pass, so the first piece never profits from the text of the previous pass.
    TConnectionCompression sender;
    sender.InitCompression(2);
    for (std::size_t at = 0; at < rows.size(); at += piece) {
      sender.CompressStream(rows.data() + at, std::min(piece, rows.size() - at), out);
      benchmark::DoNotOptimize(out.data());
    }
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(rows.size()));
}
BENCHMARK(BM_StreamDeflate)->Arg(4096)->Arg(65536);

// The old protocol mode: each body on its own, zlib format at the default level.
void BM_WholeBufferRoundTrip(benchmark::State& state) {
  const std::string& rows = Rows();
  const std::size_t piece = std::size_t(state.range(0));
  std::vector<char> packed;
  std::vector<char> plain;
  for (auto _ : state) {
    for (std::size_t at = 0; at < rows.size(); at += piece) {
      const std::size_t len = std::min(piece, rows.size() - at);
      jxtsrl::CompressBuf(rows.data() + at, len, packed);
      jxtsrl::DecompressBuf(packed.data(), packed.size(), len, plain);
      benchmark::DoNotOptimize(plain.data());
    }
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(rows.size()));
}
BENCHMARK(BM_WholeBufferRoundTrip)->Arg(65536);

void BM_GzipStreamRead(benchmark::State& state) {
  const std::string& rows = Rows();
  jxtsrl::TMemoryStream file;
  {
    // The inner scope closes and destroys the writer before the timed loop, so the readers start
    // from a finished file.
    jxtsrl::TgzStream gz(jxtsrl::clDefault, file, "rows.txt");
    gz.Write(rows.data(), int64_t(rows.size()));
    gz.Close();
  }
  std::vector<char> buffer(65536);
  for (auto _ : state) {
    // Writing, and then every pass, leaves the position behind the data, so it must go back to the
    // start before a new reader is made.
    file.SetPosition(0);
    jxtsrl::TungzStream gz(file);
    while (gz.Read(buffer.data(), int64_t(buffer.size())) > 0)
      benchmark::DoNotOptimize(buffer.data());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(rows.size()));
}
BENCHMARK(BM_GzipStreamRead);

// A bzip2-packed reply: one buffer-to-buffer call through the run-time bound library.
void BM_Bzip2Reply(benchmark::State& state) {
  if (!jxtsrl::LoadBZip2()) {
    state.SkipWithError("libbz2 not found");
    return;
  }
  const std::string& rows = Rows();
  jxtsrl::TMemoryStream packed;
  {
    jxtsrl::TBzip2CompressStream bz(packed, 9);
    bz.Write(rows.data(), int64_t(rows.size()));
    bz.Flush();
  }
  // One connection serves all passes without InitCompression: the bzip2 reply is complete in
  // itself and needs no history from an earlier packet.
  TConnectionCompression connection;
  std::vector<char> plain;
  for (auto _ : state) {
    connection.DecompressStream(packed.Memory(), std::size_t(packed.Size()),
                                TConnectionCompression::kBZip2Flag, uint32_t(rows.size()), plain);
    benchmark::DoNotOptimize(plain.data());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(rows.size()));
}
BENCHMARK(BM_Bzip2Reply);

} // namespace
