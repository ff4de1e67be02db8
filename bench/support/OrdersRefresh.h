#pragma once
// A keyed ORDERS table of the OrdersRows shape with three views, opened as the session client
// opens it (reference 7), and the refresh packets (about 32 KiB each) that change every row:
// the common set-up of the refresh benchmarks.
//
//   bench_rows::TOrdersRefresh refresh(1000); // 1,000 rows, every key already stored
//   refresh.Apply();                           // one refresh cycle

#include "Core/Session/zoOpenedTables.h"
#include "Core/Session/zoRefreshPacket.h"
#include "Core/Session/zoTarvoBuffer.h"
#include "Core/Session/zoTarvoIface.h"
#include "bench/support/OrdersRows.h"
#include "libraries/Rvs/Source/Data/RvsStore.h"
#include "libraries/Rvs/Source/Data/RvsTables.h"

#include <cstring>
#include <memory>
#include <vector>

namespace bench_rows {

// Rows per refresh packet: about 32 KiB, the library's page.
constexpr int kRowsPerPacket = 100;
// The reference under which the ORDERS table is opened.
constexpr int32_t kOrdersRef = 7;

inline void PutInt(QByteArray& out, int32_t value) {
  out.append(reinterpret_cast<const char*>(&value), 4);
}

// One refresh packet: length, one table, the block of `count` rows from `firstKey` on.
inline QByteArray RefreshPacket(int32_t ref, int firstKey, int count) {
  QByteArray packet;
  PutInt(packet, 0);
  PutInt(packet, 1);
  PutInt(packet, ref);
  PutInt(packet, count);
  for (int r = 0; r < count; ++r) {
    const std::string texts = RowTexts(firstKey + r);
    packet += '\0';
    PutInt(packet, int32_t(texts.size()));
    packet.append(texts.data(), qsizetype(texts.size()));
  }
  const int32_t length = int32_t(packet.size() - 4);
  std::memcpy(packet.data(), &length, 4);
  return packet;
}

struct TOrdersRefresh {
  TTarvoIface iface;
  TRvsStore store{QStringLiteral("KQ")};
  TTableList tables;
  TTarvoMessage* orders = nullptr;
  std::vector<QByteArray> packets;

  // Builds the packets of `rows` rows; the caller applies a first cycle to store every key.
  explicit TOrdersRefresh(int rows) {
    const std::string buffer = tt_test::StructureWriter(2).Build(OrdersIface());
    iface.LoadFromBuf(QByteArray(buffer.data(), qsizetype(buffer.size())), 2);
    iface.CreateRvsStore(&store);
    orders = iface.Tables.GetMessage(0);
    orders->RvsTable->Select(QStringLiteral("TEXT0,INT1"));
    orders->RvsTable->Select(QStringLiteral("FIXED0"));
    orders->RvsTable->Select(QStringLiteral("TIME0"));
    auto opened = std::make_unique<TOpenedTable>(orders, orders->Name(), QString());
    TOpenedTable* table = opened.get();
    tables.AddTable(std::move(opened));
    tables.SetID(table, kOrdersRef);
    table->Status = tosOpened;
    for (int first = 1; first <= rows; first += kRowsPerPacket)
      packets.push_back(RefreshPacket(kOrdersRef, first, kRowsPerPacket));
  }

  // Buffers the packets as they come back and applies the batch.
  void Apply() {
    TRefreshPacketList list;
    for (size_t i = 0; i < packets.size(); ++i)
      list.Add(std::make_unique<TRefreshPacket>(packets[i], i + 1 == packets.size()));
    while (std::unique_ptr<TRefreshPacket> packet = list.TakeFirst())
      ApplyRefreshPacket(
          *packet, tables, [](TOpenedTable& table) { return table.Message; }, QStringLiteral("KQ"));
  }
};

} // namespace bench_rows
