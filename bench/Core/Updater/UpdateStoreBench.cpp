// Storing one downloaded 50 MB update entry (raw inflate into the file, CRC-32 and SHA-256 of
// what is written, the modification time set) beside the baseline of zlib's uncompress and
// crc32 over the same data in memory.

#include "Core/Updater/zoUpdateApp.h"
#include "Core/Updater/zoUpdateDownload.h"

#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QCryptographicHash>
#include <QTemporaryDir>
#include <zlib.h>

namespace {

constexpr int kSize = 50 * 1024 * 1024;

// Text-like content that deflates about as well as the terminal's files do.
const QByteArray& Content() {
  static const QByteArray kContent = [] {
    QByteArray data(kSize, '\0');
    uint32_t state = 12345;
    for (int i = 0; i < kSize; ++i) {
      state = state * 1103515245 + 12345;
      data[i] = char(" etaoinshrdlu\n0123456789"[(state >> 16) % 24]);
    }
    return data;
  }();
  return kContent;
}

QByteArray Compress(int windowBits) {
  const QByteArray& data = Content();
  z_stream stream{};
  deflateInit2(&stream, 6, Z_DEFLATED, windowBits, 8, Z_DEFAULT_STRATEGY);
  QByteArray out(int(deflateBound(&stream, uLong(data.size()))), '\0');
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.constData()));
  stream.avail_in = uInt(data.size());
  stream.next_out = reinterpret_cast<Bytef*>(out.data());
  stream.avail_out = uInt(out.size());
  deflate(&stream, Z_FINISH);
  out.resize(int(stream.total_out));
  deflateEnd(&stream);
  return out;
}

void BM_UncompressAndCrcInMemory(benchmark::State& state) {
  const QByteArray packed = Compress(MAX_WBITS);
  std::vector<Bytef> out(kSize);
  for (auto _ : state) {
    uLongf length = kSize;
    uncompress(out.data(), &length, reinterpret_cast<const Bytef*>(packed.constData()),
               uLong(packed.size()));
    benchmark::DoNotOptimize(crc32(0, out.data(), uInt(length)));
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * kSize);
}
BENCHMARK(BM_UncompressAndCrcInMemory)->Unit(benchmark::kMillisecond);

void BM_StoreEntry(benchmark::State& state) {
  QTemporaryDir folder;
  TUpdatedFile file(nullptr, uoUpdate, QStringLiteral("data/big.bin"));
  const QByteArray packed = Compress(-15);
  file.Size = kSize;
  file.Compression = 8;
  file.CRC = uint32_t(crc32(0, reinterpret_cast<const Bytef*>(Content().constData()), kSize));
  file.SHA256 = QCryptographicHash::hash(Content(), QCryptographicHash::Sha256);
  file.DateTime = QDateTime::currentDateTimeUtc();
  for (auto _ : state) {
    file.Data = packed; // shared, not copied
    TUpdateDownload::StoreEntry(folder.path() + "/", file);
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * kSize);
}
BENCHMARK(BM_StoreEntry)->Unit(benchmark::kMillisecond);

} // namespace
