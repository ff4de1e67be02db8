// Order books in refresh packets: a book has no key and every block that brings it holds the
// whole book, so a block replaces the rows of its own book (board and security from the
// opened table's inputs) and leaves the other books of the same data-table alone.

#include "Core/Session/zoRefreshPacket.h"

#include "Core/Session/zoOpenedTables.h"
#include "Core/Session/zoTarvoIface.h"
#include "libraries/Rvs/Source/Data/RvsRecordList.h"
#include "libraries/Rvs/Source/Data/RvsRecords.h"
#include "libraries/Rvs/Source/Data/RvsStore.h"
#include "libraries/Rvs/Source/Data/RvsTables.h"
#include "tests/support/StructureBuilder.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

void PutInt(std::string& out, int32_t value) {
  for (int i = 0; i < 4; ++i)
    out += char(uint32_t(value) >> (8 * i) & 0xFF);
}

// One full row of the book: board, code, side, price (4 decimals), lots.
std::string BookRow(const std::string& code, char side, const char* price9, const char* lots10) {
  const std::string texts = "CETS" + code + side + price9 + lots10;
  std::string row(1, '\0');
  PutInt(row, int32_t(texts.size()));
  return row + texts;
}

QByteArray Packet(const std::vector<std::pair<int32_t, std::vector<std::string>>>& blocks) {
  std::string body;
  PutInt(body, int32_t(blocks.size()));
  for (const auto& [ref, rows] : blocks) {
    PutInt(body, ref);
    PutInt(body, int32_t(rows.size()));
    for (const std::string& row : rows)
      body += row;
  }
  std::string packet;
  PutInt(packet, int32_t(body.size()));
  packet += body;
  return QByteArray(packet.data(), qsizetype(packet.size()));
}

tt_test::StructIface BookIface() {
  using namespace tt_test;
  StructIface iface = SampleIface();
  // Updateable, cleared on every update, an order book.
  StructMessage book{"EXT_ORDERBOOK", 1 | 2 | 4, {}, {}, "Order book"};
  book.input = {{"SECBOARD", kChar, 4}, {"SECCODE", kChar, 12}, {"DEPTH", kInt, 3}};
  book.output = {{"SECBOARD", kChar, 4},
                 {"SECCODE", kChar, 12, 0, 2},
                 {"BUYSELL", kChar, 1, 0, 0, "BUYSELL"},
                 {"PRICE", kFixed, 9, 4, 0x30},
                 {"QUANTITY", kInt, 10}};
  iface.tables = {iface.tables[0], iface.tables[1], book};
  return iface;
}

const std::string kUsd = "USD000UTSTOM";
const std::string kEur = "EUR_RUB__TOM";

struct OrderBookPacketTest : ::testing::Test {
  TTarvoIface iface;
  TRvsStore store{QStringLiteral("KQ")};
  TTableList tables;
  TTarvoMessage* book = nullptr;

  void SetUp() override {
    const std::string buffer = tt_test::StructureWriter(2).Build(BookIface());
    iface.LoadFromBuf(QByteArray(buffer.data(), qsizetype(buffer.size())), 2);
    iface.CreateRvsStore(&store);
    book = iface.Tables.FindMessage(QStringLiteral("EXT_ORDERBOOK"));
    ASSERT_NE(book, nullptr);
    Open(kUsd, 0x31);
    Open(kEur, 0x32);
  }
  void Open(const std::string& code, int32_t id) {
    const QString params = QStringLiteral("CETS") + QString::fromStdString(code) + "010";
    auto table = std::make_unique<TOpenedTable>(book, book->Name(), params);
    TOpenedTable* opened = table.get();
    tables.AddTable(std::move(table));
    tables.SetID(opened, id);
    opened->Status = tosOpened;
  }
  void Apply(const QByteArray& bytes) {
    ApplyRefreshPacket(
        TRefreshPacket(bytes, true), tables, [](TOpenedTable& table) { return table.Message; },
        QStringLiteral("KQ"));
  }
  // "SIDE PRICE x LOTS" per row, by security, in table order.
  std::map<std::string, std::vector<std::string>> Books() const {
    std::map<std::string, std::vector<std::string>> books;
    TRvsRecordList* rows = book->RvsTable->Records();
    for (int i = 0; i < rows->Count(); ++i) {
      TRvsRecord* row = rows->Records(i);
      const auto cell = [&](const char* name) {
        return VarToStr(row->GetDataN(QString::fromLatin1(name))).trimmed().toStdString();
      };
      books[cell("SECCODE")].push_back(cell("BUYSELL") + " " + cell("PRICE") + " x " +
                                       cell("QUANTITY"));
    }
    return books;
  }
};

} // namespace

TEST_F(OrderBookPacketTest, ABlockReplacesItsOwnBookOnly) {
  Apply(Packet({{0x31,
                 {BookRow(kUsd, 'S', "000926000", "0000000010"),
                  BookRow(kUsd, 'B', "000924000", "0000000015")}},
                {0x32, {BookRow(kEur, 'S', "001002000", "0000000005")}}}));
  using Rows = std::vector<std::string>;
  EXPECT_EQ(Books()[kUsd], (Rows{"S 92.6 x 10", "B 92.4 x 15"}));
  EXPECT_EQ(Books()[kEur], (Rows{"S 100.2 x 5"}));

  // The bid at 92.40 went and a better one came: the block is the whole book.
  Apply(Packet({{0x31,
                 {BookRow(kUsd, 'S', "000926000", "0000000008"),
                  BookRow(kUsd, 'B', "000924500", "0000000003")}}}));
  EXPECT_EQ(Books()[kUsd], (Rows{"S 92.6 x 8", "B 92.45 x 3"}));
  EXPECT_EQ(Books()[kEur], (Rows{"S 100.2 x 5"}));

  // An emptied book comes as a block of no rows.
  Apply(Packet({{0x32, {}}}));
  EXPECT_EQ(Books().count(kEur), 0u);
  EXPECT_EQ(Books()[kUsd], (Rows{"S 92.6 x 8", "B 92.45 x 3"}));
}
