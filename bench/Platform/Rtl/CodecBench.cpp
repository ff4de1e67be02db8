// Windows-1251 decoding and encoding against memcpy of the same bytes in the same run.
// Each case runs over 1 MiB of text of one kind; the argument picks the kind:
// 0 ASCII only, 1 mixed trading text, 2 Cyrillic letters only.

#include "Libs/Win1251.h"
#include "Platform/Rtl/Win1251Text.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <string>

namespace {

// Measures how fast text is turned from Windows-1251 into UTF-16 and back, through the standard
// string types and through the Qt ones, with memcpy as the yardstick. All cases draw on the same
// cached buffers, and the encoding cases decode their input from them before the timed loop. Rates
// are given in Windows-1251 bytes for both directions.
constexpr std::size_t kSize = 1 << 20;

// Builds the buffer of a kind on first use and returns a reference that stays good for the rest of
// the program. The kind indexes both arrays unchecked, so it must be 0, 1 or 2. The fill takes no
// lock, so benchmarks run on several threads would need one.
const std::string& Bytes(int kind) {
  static const std::string kSamples[] = {
      // "SBER 1:1 buy 250.5 RUB; "
      "SBER 1:1 buy 250.5 RUB; ",
      // "Сбербанк SBER покупка 250.5 руб.; "
      "\xD1\xE1\xE5\xF0\xE1\xE0\xED\xEA SBER \xEF\xEE\xEA\xF3\xEF\xEA\xE0 250.5 "
      "\xF0\xF3\xE1.; ",
      // "СбербанкПокупкаРубли"
      "\xD1\xE1\xE5\xF0\xE1\xE0\xED\xEA\xCF\xEE\xEA\xF3\xEF\xEA\xE0\xD0\xF3\xE1\xEB\xE8",
  };
  static std::string buffers[3];
  std::string& buffer = buffers[kind];
  if (buffer.empty()) {
    while (buffer.size() < kSize)
      buffer += kSamples[kind];
    // Cuts the last sample short: 43,691 copies of the 24-byte ASCII sample make 1,048,584 bytes,
    // 8 too many. A cut never splits a character, since each is one byte.
    buffer.resize(kSize);
  }
  return buffer;
}

void Report(benchmark::State& state) {
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kSize));
}

void BM_Memcpy(benchmark::State& state) {
  const std::string& in = Bytes(int(state.range(0)));
  std::string out(in.size(), '\0');
  for (auto _ : state) {
    std::memcpy(out.data(), in.data(), in.size());
    benchmark::DoNotOptimize(out.data());
    // Makes the compiler treat the copied bytes as read; without it the repeated copy could be
    // dropped.
    benchmark::ClobberMemory();
  }
  Report(state);
}

void BM_Decode(benchmark::State& state) {
  const std::string& in = Bytes(int(state.range(0)));
  for (auto _ : state) {
    // A new string on each pass, so its allocation is timed, unlike in the memcpy case.
    std::u16string text = Win1251::Decode(in);
    benchmark::DoNotOptimize(text.data());
  }
  Report(state);
}

void BM_Encode(benchmark::State& state) {
  const std::u16string text = Win1251::Decode(Bytes(int(state.range(0))));
  // Kept across passes, so later ones can reuse its storage.
  std::string out;
  std::size_t bad = 0;
  for (auto _ : state) {
    const bool ok = Win1251::TryEncode(text, out, bad);
    benchmark::DoNotOptimize(ok);
    benchmark::DoNotOptimize(out.data());
  }
  Report(state);
}

void BM_DecodeQString(benchmark::State& state) {
  const std::string& in = Bytes(int(state.range(0)));
  // A view owns nothing; it relies on the static buffer behind it.
  const QByteArrayView bytes(in.data(), qsizetype(in.size()));
  for (auto _ : state) {
    QString text = Win1251ToString(bytes);
    benchmark::DoNotOptimize(text.data());
  }
  Report(state);
}

void BM_EncodeQString(benchmark::State& state) {
  const std::string& in = Bytes(int(state.range(0)));
  const QString text = Win1251ToString(QByteArrayView(in.data(), qsizetype(in.size())));
  QByteArray out;
  for (auto _ : state) {
    const bool ok = TryStringToWin1251(text, out);
    benchmark::DoNotOptimize(ok);
    benchmark::DoNotOptimize(out.data());
  }
  Report(state);
}

void BM_EncodeQStringLossy(benchmark::State& state) {
  const std::string& in = Bytes(int(state.range(0)));
  const QString text = Win1251ToString(QByteArrayView(in.data(), qsizetype(in.size())));
  for (auto _ : state) {
    // Returns a new array each time, while the case above writes into one that is reused.
    QByteArray out = StringToWin1251Lossy(text);
    benchmark::DoNotOptimize(out.data());
  }
  Report(state);
}

} // namespace

// The arguments 0 to 2 are the kinds that Bytes accepts.
BENCHMARK(BM_Memcpy)->DenseRange(0, 2);
BENCHMARK(BM_Decode)->DenseRange(0, 2);
BENCHMARK(BM_Encode)->DenseRange(0, 2);
BENCHMARK(BM_DecodeQString)->DenseRange(0, 2);
BENCHMARK(BM_EncodeQString)->DenseRange(0, 2);
BENCHMARK(BM_EncodeQStringLossy)->DenseRange(0, 2);
