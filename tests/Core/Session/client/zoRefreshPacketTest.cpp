// Refresh packets applied to the opened tables of a model built from a test structure: the
// counts and references a server sends are checked before anything is read, blocks must fill
// the stated length exactly, and every cut of a packet is refused.

#include "Core/Session/zoRefreshPacket.h"

#include "Core/Session/zoOpenedTables.h"
#include "Core/Session/zoTarvoIface.h"
#include "libraries/Rvs/Source/Data/RvsRecordList.h"
#include "libraries/Rvs/Source/Data/RvsStore.h"
#include "libraries/Rvs/Source/Data/RvsTables.h"
#include "tests/support/ErrorText.h"
#include "tests/support/StructureBuilder.h"

#include <gtest/gtest.h>

#include <cstring>

using tt_test::ErrorText;

namespace {

void PutInt(std::string& out, int32_t value) {
  for (int i = 0; i < 4; ++i)
    out += char(uint32_t(value) >> (8 * i) & 0xFF);
}

std::string FullRow(const std::string& texts) {
  std::string row(1, '\0');
  PutInt(row, int32_t(texts.size()));
  return row + texts;
}

// A table block: the reference, the row count, the rows.
std::string Block(int32_t ref, const std::vector<std::string>& rows) {
  std::string block;
  PutInt(block, ref);
  PutInt(block, int32_t(rows.size()));
  for (const std::string& row : rows)
    block += row;
  return block;
}

// The packet: its length, the table count, the blocks (plus `extraLength` in the length).
QByteArray Packet(int32_t count, const std::vector<std::string>& blocks, int32_t extraLength = 0) {
  std::string body;
  PutInt(body, count);
  for (const std::string& block : blocks)
    body += block;
  std::string packet;
  PutInt(packet, int32_t(body.size()) + extraLength);
  packet += body;
  return QByteArray(packet.data(), qsizetype(packet.size()));
}

std::string OrderRow(const char* number) {
  // ORDERNO, ORDERTIME, BUYSELL, SECCODE, PRICE, QUANTITY, SETTLEDATE, FLAGS, ACTIVE, STATUS
  return FullRow(std::string(number) + "120000" + "B" + "USD000UTSTOM" + "000926000" +
                 "0000000002" + "20261231" + "0000" + "Y" + " ");
}

struct RefreshPacketTest : ::testing::Test {
  TTarvoIface iface;
  TRvsStore store{QStringLiteral("KQ")};
  TTableList tables;
  TOpenedTable* orders = nullptr;
  TOpenedTable* securities = nullptr;

  void SetUp() override {
    const std::string buffer = tt_test::StructureWriter(2).Build(tt_test::SampleIface());
    iface.LoadFromBuf(QByteArray(buffer.data(), qsizetype(buffer.size())), 2);
    iface.CreateRvsStore(&store);
    orders = Open(iface.OrdersTable, 0x21);
    securities = Open(iface.SecTable, 0x7f);
  }
  TOpenedTable* Open(TTarvoMessage* message, int32_t id) {
    auto table = std::make_unique<TOpenedTable>(message, message->Name(), QString());
    TOpenedTable* opened = table.get();
    tables.AddTable(std::move(table));
    tables.SetID(opened, id);
    opened->Status = tosOpened;
    return opened;
  }
  TRefreshPacketResult Apply(const QByteArray& bytes, bool allDataGot = true) {
    const TRefreshPacket packet(bytes, allDataGot);
    return ApplyRefreshPacket(
        packet, tables, [](TOpenedTable& table) { return table.Message; }, QStringLiteral("KQ"));
  }
  int OrderCount() const { return iface.OrdersTable->RvsTable->Records()->Count(); }
};

} // namespace

TEST_F(RefreshPacketTest, AppliesEveryBlockToItsOpenedTable) {
  const TRefreshPacketResult result = Apply(
      Packet(2, {Block(0x21, {OrderRow("0000000042"), OrderRow("0000000043")}), Block(0x7f, {})}),
      false);
  EXPECT_EQ(result.Rows, 2);
  EXPECT_EQ(result.Tables, 2);
  EXPECT_EQ(result.LargestTable, iface.OrdersTable);
  EXPECT_EQ(OrderCount(), 2);
  // Not the last packet of its refresh: the tables wait for more.
  EXPECT_TRUE(orders->LoadingInProgress);
  Apply(Packet(1, {Block(0x21, {OrderRow("0000000042")})}), true);
  EXPECT_FALSE(orders->LoadingInProgress);
  EXPECT_EQ(OrderCount(), 2); // the same key updates its row

  // Negative row counts apply nothing, and their sum does not overflow the result.
  std::string negative;
  PutInt(negative, 0x21);
  PutInt(negative, -2000000000);
  EXPECT_EQ(Apply(Packet(2, {negative, negative})).Rows, 0);

  // No tables: nothing read, and a length of 4 passes the end check.
  const TRefreshPacketResult empty = Apply(Packet(0, {}));
  EXPECT_EQ(empty.Rows, 0);
  EXPECT_EQ(empty.LargestTable, nullptr);
}

// The tables of a packet stay frozen from their first block to the packet's end, also when
// a later block is refused, and are regular again afterwards.
TEST_F(RefreshPacketTest, TablesStayFrozenForTheWholePacket) {
  TRvsTable* table = iface.OrdersTable->RvsTable;
  std::vector<TRvsTableStatus> seen;
  auto apply = [&](const QByteArray& bytes) {
    const TRefreshPacket packet(bytes, true);
    return ApplyRefreshPacket(
        packet, tables,
        [&](TOpenedTable& opened) {
          seen.push_back(table->Status());
          return opened.Message;
        },
        QStringLiteral("KQ"));
  };
  apply(Packet(2, {Block(0x21, {OrderRow("0000000042")}), Block(0x21, {OrderRow("0000000043")})}));
  EXPECT_EQ(seen, (std::vector<TRvsTableStatus>{mtsRegular, mtsUploads}));
  EXPECT_EQ(table->Status(), mtsRegular);
  EXPECT_EQ(OrderCount(), 2);

  seen.clear();
  EXPECT_ANY_THROW(apply(Packet(2, {Block(0x21, {OrderRow("0000000044")}), Block(0x55, {})})));
  EXPECT_EQ(table->Status(), mtsRegular);
  // Nothing is left for a later unlock to release twice.
  iface.UnlockTables();
  EXPECT_EQ(table->Status(), mtsRegular);
  table->FreezeControls();
  iface.UnlockTables();
  EXPECT_EQ(table->Status(), mtsUploads);
  table->UnlockControls();
}

TEST_F(RefreshPacketTest, RefusesWhatTheServerCannotHaveSent) {
  struct Case {
    const char* what;
    QByteArray bytes;
    const char* error;
  };
  const Case cases[] = {
      {"one table more than are open", Packet(3, {}),
       "Invalid number of tables (3) returned by TS on market \"KQ\""},
      {"a negative count", Packet(-1, {}),
       "Invalid number of tables (-1) returned by TS on market \"KQ\""},
      {"a reference no table has", Packet(1, {Block(0xABC, {})}),
       "Unknown Ref = $abc on market \"KQ\""},
      {"blocks that end before the length", Packet(1, {Block(0x21, {}) + "xyz"}),
       "jxt buffer parsing error"},
      {"a length beyond the bytes", Packet(0, {}, 100), "Malformed server data"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_NE(ErrorText([&] { Apply(c.bytes); }).find(c.error), std::string::npos)
        << ErrorText([&] { Apply(c.bytes); });
  }
  EXPECT_EQ(OrderCount(), 0);
}

// Every cut of a valid packet is refused without reading past it (the copy is exact, so a
// read beyond is a sanitizer report).
TEST_F(RefreshPacketTest, EveryCutIsRefused) {
  const QByteArray whole = Packet(2, {Block(0x21, {OrderRow("0000000042")}), Block(0x7f, {})});
  for (qsizetype size = 0; size < whole.size(); ++size) {
    SCOPED_TRACE(size);
    QByteArray cut(whole.constData(), size);
    cut.squeeze();
    EXPECT_THROW(Apply(cut), EJxtError);
  }
  EXPECT_NO_THROW(Apply(whole));
}

TEST(RefreshPacketList, KeepsTheSizeOfWhatItHolds) {
  TRefreshPacketList list;
  EXPECT_EQ(list.TakeFirst(), nullptr);
  QByteArray big(8, '\0');
  const uint32_t length = kRefreshPacketApplySize;
  std::memcpy(big.data(), &length, 4);
  list.Add(std::make_unique<TRefreshPacket>(big, false));
  EXPECT_FALSE(list.Full()); // 1 MiB is not yet past it
  QByteArray small(8, '\0');
  const uint32_t one = 1;
  std::memcpy(small.data(), &one, 4);
  list.Add(std::make_unique<TRefreshPacket>(small, true));
  EXPECT_TRUE(list.Full());
  EXPECT_EQ(list.Size(), uint64_t(kRefreshPacketApplySize) + 1);
  EXPECT_FALSE(list.TakeFirst()->AllDataGot()); // oldest first
  EXPECT_EQ(list.Size(), 1u);
  EXPECT_TRUE(list.TakeFirst()->AllDataGot());
  EXPECT_TRUE(list.Empty());
}
