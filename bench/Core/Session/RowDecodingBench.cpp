// Decoding full ORDERS rows (30 fields, 302 bytes) into a keyed table with three views, as
// inserts and as updates of existing keys, beside two baselines in the same run: parsing the
// same bytes into a plain struct, and the engine's keyed update of the decoded values.

#include "Core/Session/zoTarvoBuffer.h"
#include "Core/Session/zoTarvoIface.h"
#include "Core/Session/zoTarvoRows.h"
#include "bench/support/OrdersRows.h"
#include "libraries/Rvs/Source/Data/RvsRecordList.h"
#include "libraries/Rvs/Source/Data/RvsStore.h"
#include "libraries/Rvs/Source/Data/RvsTables.h"
#include "libraries/Rvs/Source/Evaluator/Fixed.h"

#include <benchmark/benchmark.h>

#include <cstring>

namespace {

constexpr int kRows = 1000;

// Builds eight header bytes with the row count at offset 4, then for each row a zero byte, a
// four-byte length and the field texts. Numbers are copied in the machine's own byte order. With
// 302-byte texts a row takes 307 bytes, so 1,000 rows make 8 + 307,000 = 307,008 bytes.
std::string Block(int firstKey) {
  std::string block(8, '\0');
  const int32_t rows = kRows;
  std::memcpy(&block[4], &rows, 4);
  for (int r = 0; r < kRows; ++r) {
    const std::string texts = bench_rows::RowTexts(firstKey + r);
    const int32_t length = int32_t(texts.size());
    block += '\0';
    block.append(reinterpret_cast<const char*>(&length), 4);
    block += texts;
  }
  return block;
}

// The steps in the constructor depend on each other: the interface is loaded from the built
// structure, the store is created from it, and only then is the message's RvsTable used.
struct TFixture {
  TTarvoIface iface;
  TRvsStore store{QStringLiteral("KQ")};
  TTarvoMessage* orders = nullptr;
  TFixture() {
    const std::string buffer = tt_test::StructureWriter(2).Build(bench_rows::OrdersIface());
    iface.LoadFromBuf(QByteArray(buffer.data(), qsizetype(buffer.size())), 2);
    iface.CreateRvsStore(&store);
    orders = iface.Tables.GetMessage(0);
    // These three selections are the views of the table. They are made before any row arrives, so
    // every insert and update in the benchmarks runs with them present.
    orders->RvsTable->Select(QStringLiteral("TEXT0,INT1"));
    orders->RvsTable->Select(QStringLiteral("FIXED0"));
    orders->RvsTable->Select(QStringLiteral("TIME0"));
  }
  // A new cursor starts at the first byte on every call, so one block can be applied any number of
  // times.
  void Apply(const std::string& block) {
    TJxtBufferCursor cursor(block.data(), int64_t(block.size()), "bench");
    orders->ParseData(cursor);
  }
};

// Holds the 30 fields of a row: 10 integers, 10 texts, 6 fixed values, 2 dates and 2 times. A text
// of the full 12 characters fills its array with no terminator.
struct TPlainOrder {
  int64_t ints[10];
  char texts[10][12];
  int64_t fixed[6];
  Variant dates[2], times[2];
};

void PlainStructBaseline(benchmark::State& state) {
  const std::string block = Block(1);
  TPlainOrder order{};
  for (auto _ : state) {
    const char* p = block.data() + 8;
    for (int r = 0; r < kRows; ++r) {
      // Skips the zero byte and the length. The offsets below follow the field widths: integers
      // from 0 (10 x 10), texts from 100 (10 x 12), fixed values from 220 (6 x 9), dates from 274
      // (2 x 8) and times from 290 (2 x 6), ending at 302. A change of the row layout must be
      // repeated here, as the stored length is not read.
      const char* row = p + 5;
      for (int i = 0; i < 10; ++i)
        order.ints[i] = ParseIntText(row + 10 * i, 10);
      for (int i = 0; i < 10; ++i)
        std::memcpy(order.texts[i], row + 100 + 12 * i,
                    size_t(TrimRightText(row + 100 + 12 * i, 12)));
      for (int i = 0; i < 6; ++i)
        order.fixed[i] = ParseIntText(row + 220 + 9 * i, 9);
      for (int i = 0; i < 2; ++i)
        order.dates[i] = ParseDateText(row + 274 + 8 * i, 8);
      for (int i = 0; i < 2; ++i)
        order.times[i] = ParseTimeText(row + 290 + 6 * i, 6);
      // Makes the compiler treat the struct as used, so the parsing of each row is not dropped.
      benchmark::DoNotOptimize(order);
      p += 5 + 302;
    }
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * kRows);
}

void DecodeInserts(benchmark::State& state) {
  TFixture f;
  const std::string block = Block(1);
  for (auto _ : state) {
    f.Apply(block);
    state.PauseTiming();
    // Emptied with the clock stopped, so every pass meets only new keys and the clearing is not
    // measured.
    f.orders->RvsTable->Clear();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * kRows);
}

void DecodeUpdates(benchmark::State& state) {
  TFixture f;
  const std::string block = Block(1);
  // Inserts all the keys before the timing starts, so each pass in the loop finds its rows and
  // updates them, with the same values every time.
  f.Apply(block);
  for (auto _ : state)
    f.Apply(block);
  state.SetItemsProcessed(int64_t(state.iterations()) * kRows);
}

// The same updates through the engine's keyed record API, from values decoded beforehand.
void EngineUpsertBaseline(benchmark::State& state) {
  TFixture f;
  const std::string block = Block(1);
  f.Apply(block);
  std::vector<std::vector<Variant>> rows;
  rows.reserve(kRows);
  const int columns = f.orders->RvsTable->Columns()->Count();
  for (int r = 0; r < kRows; ++r) {
    // Copies each row's values in column order, the form in which Upsert receives them, so no text
    // is parsed inside the timed loop.
    TRvsRecord* record = f.orders->RvsTable->Records()->Records(r);
    std::vector<Variant> values;
    values.reserve(size_t(columns));
    for (int c = 0; c < columns; ++c)
      values.push_back(record->GetDataI(c));
    rows.push_back(std::move(values));
  }
  for (auto _ : state)
    for (const std::vector<Variant>& values : rows)
      benchmark::DoNotOptimize(f.orders->RvsTable->Upsert(values));
  state.SetItemsProcessed(int64_t(state.iterations()) * kRows);
}

} // namespace

BENCHMARK(PlainStructBaseline);
BENCHMARK(DecodeInserts);
BENCHMARK(DecodeUpdates);
BENCHMARK(EngineUpsertBaseline);
BENCHMARK_MAIN();
