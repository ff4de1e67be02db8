// A refresh cycle of 10,000 changed ORDERS rows (30 fields, 302 bytes each) in packets of
// about 32 KiB, buffered and applied to a keyed table with three views as the session client
// applies them, beside the same 10,000 keyed updates through the table API from values
// decoded beforehand.

#include "Core/zoOpenedTables.h"
#include "Core/zoRefreshPacket.h"
#include "Core/zoTarvoBuffer.h"
#include "Core/zoTarvoIface.h"
#include "bench/support/OrdersRows.h"
#include "libraries/Rvs/Source/Data/RvsRecordList.h"
#include "libraries/Rvs/Source/Data/RvsStore.h"
#include "libraries/Rvs/Source/Data/RvsTables.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

namespace {

constexpr int kRows = 10000;
// Rows per refresh packet: about 32 KiB, the library's page.
constexpr int kRowsPerPacket = 100;

void PutInt(QByteArray& out, int32_t value) {
  out.append(reinterpret_cast<const char*>(&value), 4);
}

// One refresh packet: length, one table, the block of `count` rows from `firstKey` on.
QByteArray Packet(int32_t ref, int firstKey, int count) {
  QByteArray packet;
  PutInt(packet, 0);
  PutInt(packet, 1);
  PutInt(packet, ref);
  PutInt(packet, count);
  for (int r = 0; r < count; ++r) {
    const std::string texts = bench_rows::RowTexts(firstKey + r);
    packet += '\0';
    PutInt(packet, int32_t(texts.size()));
    packet.append(texts.data(), qsizetype(texts.size()));
  }
  const int32_t length = int32_t(packet.size() - 4);
  std::memcpy(packet.data(), &length, 4);
  return packet;
}

struct TFixture {
  TTarvoIface iface;
  TRvsStore store{QStringLiteral("KQ")};
  TTableList tables;
  TTarvoMessage* orders = nullptr;
  std::vector<QByteArray> packets;
  TFixture() {
    const std::string buffer = tt_test::StructureWriter(2).Build(bench_rows::OrdersIface());
    iface.LoadFromBuf(QByteArray(buffer.data(), qsizetype(buffer.size())), 2);
    iface.CreateRvsStore(&store);
    orders = iface.Tables.GetMessage(0);
    orders->RvsTable->Select(QStringLiteral("TEXT0,INT1"));
    orders->RvsTable->Select(QStringLiteral("FIXED0"));
    orders->RvsTable->Select(QStringLiteral("TIME0"));
    auto opened = std::make_unique<TOpenedTable>(orders, orders->Name(), QString());
    TOpenedTable* table = opened.get();
    tables.AddTable(std::move(opened));
    tables.SetID(table, 7);
    table->Status = tosOpened;
    for (int first = 1; first <= kRows; first += kRowsPerPacket)
      packets.push_back(Packet(7, first, kRowsPerPacket));
    Cycle(); // every key exists: the cycles below update
  }
  // Buffers the packets as they come back and applies the batch.
  void Cycle() {
    TRefreshPacketList list;
    for (size_t i = 0; i < packets.size(); ++i)
      list.Add(std::make_unique<TRefreshPacket>(packets[i], i + 1 == packets.size()));
    while (std::unique_ptr<TRefreshPacket> packet = list.TakeFirst())
      ApplyRefreshPacket(
          *packet, tables, [](TOpenedTable& table) { return table.Message; }, QStringLiteral("KQ"));
  }
};

void RefreshCycle(benchmark::State& state) {
  TFixture f;
  for (auto _ : state)
    f.Cycle();
  state.SetItemsProcessed(int64_t(state.iterations()) * kRows);
}

void KeyedUpdatesBaseline(benchmark::State& state) {
  TFixture f;
  std::vector<std::vector<Variant>> rows;
  rows.reserve(kRows);
  const int columns = f.orders->RvsTable->Columns()->Count();
  for (int r = 0; r < kRows; ++r) {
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

BENCHMARK(RefreshCycle)->Unit(benchmark::kMillisecond);
BENCHMARK(KeyedUpdatesBaseline)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
