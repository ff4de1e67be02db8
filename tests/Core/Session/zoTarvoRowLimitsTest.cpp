// Table roles and row limits: roles and limits from names, switches and the memory probe,
// growth of the threshold, purging of finished orders with their log, overflow, and room
// made in the Orders table for another table, on a real store.

#include "Core/Session/zoTarvoRowLimits.h"
#include "Core/Session/zoTarvoBuffer.h"
#include "Core/Session/zoTarvoError.h"
#include "Core/Session/zoTarvoIface.h"
#include "libraries/Rvs/Source/Data/RvsRecords.h"
#include "libraries/Rvs/Source/Data/RvsStore.h"
#include "libraries/Rvs/Source/Data/RvsTables.h"
#include "libraries/Rvs/Source/Data/RvsViews.h"
#include "tests/support/StructureBuilder.h"
#include "tests/support/TempFolder.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

using tt_test::kChar;
using tt_test::kInt;

QStringList Args(std::initializer_list<const char*> items) {
  QStringList list{QStringLiteral("tradeterm")};
  for (const char* item : items)
    list << QString::fromLatin1(item);
  return list;
}

struct TModel {
  TRvsStore store{QStringLiteral("KQ")};
  TTarvoIface iface;
  TTarvoMessage* orders = nullptr;
  TTarvoMessage* trades = nullptr;
  std::vector<TTarvoMessage*> overflowed;

  explicit TModel(const QStringList& arguments = Args({}), uint64_t memory = 0, uint64_t load = 0) {
    tt_test::StructIface sample;
    tt_test::StructMessage orderTable{"ORDERS", 1, {}, {}, "Orders"};
    orderTable.output = {{"ORDERNO", kInt, 10, 0, 1},
                         {"STATUS", kChar, 1},
                         {"QUANTITY", kInt, 10},
                         {"BALANCE", kInt, 10},
                         {"HIDDEN", kInt, 10}};
    tt_test::StructMessage tradeTable{"TRADES", 1, {}, {}, "Trades"};
    tradeTable.output = {{"TRADENO", kInt, 10, 0, 1}};
    sample.tables = {orderTable, tradeTable};
    iface.Arguments = arguments;
    iface.MemoryStatus = [memory, this](int kind) { return kind == 2 ? memory : Load; };
    Load = load;
    const std::string bytes = tt_test::StructureWriter(2).Build(sample);
    iface.LoadFromBuf(QByteArray(bytes.data(), qsizetype(bytes.size())), 2);
    iface.CreateRvsStore(&store);
    orders = iface.Tables.FindMessage(QStringLiteral("ORDERS"));
    trades = iface.Tables.FindMessage(QStringLiteral("TRADES"));
    iface.OnTableOverflow = [this](TTarvoMessage* m) { overflowed.push_back(m); };
  }
  // An order; finished ones with nothing executed are purge candidates.
  TRvsRecord* Order(int number, const char* status, int quantity, int balance) {
    return orders->AddRow({Variant(number), Variant(QString::fromLatin1(status)), Variant(quantity),
                           Variant(balance), Variant()});
  }
  TRvsRecord* Trade(int number) { return trades->AddRow({Variant(number)}); }
  int Orders() const { return orders->RvsTable->Records()->Count(); }
  uint64_t Load = 0;
};

TEST(TableRoles, RolesAndLimitsFromNamesSwitchesAndMemory) {
  for (const char* name : {"orders", "ORDERS", "Orders", "EXT_ORDERS"})
    EXPECT_EQ(TableTypeOfName(QString::fromLatin1(name)), tttOrders) << name;
  EXPECT_EQ(TableTypeOfName(QStringLiteral("QuoteBook")), tttOrderbook);
  EXPECT_EQ(TableTypeOfName(QStringLiteral("SYS_ALERTS")), tttNone);

  struct TCase {
    QStringList arguments;
    uint64_t memory;
    int32_t maxRows;
    bool logReused;
  };
  const uint64_t gigabyte = uint64_t(1) << 30;
  const std::vector<TCase> cases = {
      {Args({}), 0, 0, false},
      {Args({"-maxorders", "300000"}), 0, 300000, false},
      {Args({"/MaxOrders", "300000", "-logreused"}), 0, 300000, true},
      {Args({"-logreused", "-maxorders"}), 0, 0, true}, // the last argument has no value
      {Args({"-maxorders", "many"}), 0, 0, false},
      {Args({}), 3 * gigabyte + gigabyte / 2, 8000000, false}, // 4 GB rounded up
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.arguments.join(QLatin1Char(' ')).toStdString());
    TModel model(c.arguments, c.memory);
    EXPECT_EQ(model.orders->TableType, tttOrders);
    EXPECT_EQ(model.orders->MaxRows, c.maxRows);
    EXPECT_EQ(model.orders->RowStep, 50000);
    EXPECT_EQ(model.orders->RowThreshold, 50000);
    EXPECT_EQ(model.orders->MemoryLoadLimit, 90);
    EXPECT_EQ(model.orders->LogReused, c.logReused);
    EXPECT_EQ(model.trades->RowStep, 25000);
    EXPECT_EQ(model.trades->MaxRows, 0);
  }
}

TEST(TableRoles, ThresholdGrowsByItsStep) {
  TModel model;
  model.trades->RowStep = 3;
  model.trades->RowThreshold = 3;
  for (int i = 1; i <= 4; ++i)
    ASSERT_NE(model.Trade(i), nullptr);
  EXPECT_EQ(model.trades->RowThreshold, 6);
  EXPECT_EQ(model.trades->RvsTable->MaxRecords(), 0);
  EXPECT_TRUE(model.overflowed.empty());
}

TEST(TableRoles, FullOrdersPurgeFinishedOrdersThenOverflow) {
  tt_test::TempFolder folder;
  TModel model(Args({"-logreused"}));
  model.iface.PurgedOrdersFolder = QString::fromStdString(folder.Path());
  model.orders->RowStep = 2;
  model.orders->RowThreshold = 2;
  model.orders->MaxRows = 4;
  ASSERT_NE(model.Order(1, "W", 10, 10), nullptr); // withdrawn untouched: a candidate
  ASSERT_NE(model.Order(2, "O", 10, 10), nullptr); // active
  ASSERT_NE(model.Order(3, "M", 10, 0), nullptr);  // matched
  ASSERT_NE(model.Order(4, "C", 10, 5), nullptr);  // cancelled after a partial fill
  EXPECT_EQ(model.orders->RowThreshold, 4);
  // At the maximum: the table is capped and the one candidate makes room.
  ASSERT_NE(model.Order(5, "O", 10, 10), nullptr);
  EXPECT_EQ(model.orders->RvsTable->MaxRecords(), 4);
  EXPECT_EQ(model.Orders(), 4);
  EXPECT_EQ(model.orders->RvsTable->Find({Variant(1)}), nullptr);
  EXPECT_TRUE(model.orders->Flags.Has(tmfLowMemory));
  ASSERT_EQ(model.overflowed.size(), 1U); // told once, when the flags changed
  // No candidate is left: the table overflows and drops new orders, updates still apply.
  EXPECT_EQ(model.Order(6, "O", 10, 10), nullptr);
  EXPECT_TRUE(model.orders->Flags.Has(tmfOverflow));
  EXPECT_EQ(model.overflowed.size(), 2U);
  EXPECT_EQ(model.Order(7, "W", 10, 10), nullptr);
  EXPECT_EQ(model.overflowed.size(), 2U);
  EXPECT_EQ(model.Orders(), 4);

  // The purged order went to the log first, with one header line.
  QFile log(QString::fromStdString(folder.Path()) + QStringLiteral("/PurgedOrders.csv"));
  ASSERT_TRUE(log.open(QIODevice::ReadOnly));
  const QList<QByteArray> lines = log.readAll().split('\n');
  ASSERT_GE(lines.size(), 2);
  EXPECT_TRUE(lines[0].startsWith("ORDERNO,STATUS,QUANTITY")) << lines[0].toStdString();
  EXPECT_TRUE(lines[1].startsWith("1,W,10,10")) << lines[1].toStdString();
}

TEST(TableRoles, PurgeLogAppendsWithoutASecondHeader) {
  tt_test::TempFolder folder;
  TModel model(Args({"-logreused"}));
  model.iface.PurgedOrdersFolder = QString::fromStdString(folder.Path());
  for (int i = 1; i <= 3; ++i)
    model.Order(i, "W", 5, 5);
  EXPECT_EQ(model.orders->PurgeRows(1), 1);
  EXPECT_EQ(model.orders->PurgeRows(5), 2);
  EXPECT_EQ(model.orders->PurgeRows(1), 0); // an empty candidate view removes nothing
  EXPECT_EQ(model.Orders(), 0);
  QFile log(QString::fromStdString(folder.Path()) + QStringLiteral("/PurgedOrders.csv"));
  ASSERT_TRUE(log.open(QIODevice::ReadOnly));
  const QByteArray text = log.readAll();
  EXPECT_EQ(text.count("ORDERNO"), 1);
  EXPECT_EQ(text.count("\r\n"), 3);
  // Other roles never purge.
  model.Trade(1);
  EXPECT_EQ(model.trades->PurgeRows(1), 0);
}

TEST(TableRoles, AnotherTableAtItsMemoryLimitTakesRoomFromOrders) {
  TModel model;
  model.orders->RowStep = 2;
  model.orders->RowThreshold = 6;
  for (int i = 1; i <= 5; ++i)
    model.Order(i, i <= 2 ? "W" : "O", 1, 1);
  model.trades->RowStep = 2;
  model.trades->RowThreshold = 2;
  model.Trade(1);
  model.Trade(2);
  model.Load = 95; // above both limits
  ASSERT_NE(model.Trade(3), nullptr);
  EXPECT_EQ(model.trades->RowThreshold, 4);
  // Orders lose one step: 5 rows down to 4 by purging the oldest candidate.
  EXPECT_EQ(model.orders->RowThreshold, 4);
  EXPECT_EQ(model.orders->RvsTable->MaxRecords(), 4);
  EXPECT_EQ(model.Orders(), 4);
  EXPECT_EQ(model.orders->RvsTable->Find({Variant(1)}), nullptr);
  ASSERT_EQ(model.overflowed.size(), 1U);
  EXPECT_EQ(model.overflowed[0], model.orders);
  // When Orders cannot give a step any more, the other table is capped at its threshold
  // and, unable to purge, overflows.
  model.orders->RowThreshold = 2;
  ASSERT_NE(model.Trade(4), nullptr);
  EXPECT_EQ(model.Trade(5), nullptr);
  EXPECT_EQ(model.trades->RvsTable->MaxRecords(), 4);
  EXPECT_TRUE(model.trades->Flags.Has(tmfOverflow));
  EXPECT_EQ(model.trades->RvsTable->Records()->Count(), 4);
}

} // namespace

namespace {

// The decoder goes through the same limits: a new order in a packet purges a finished one,
// and once nothing can go, new orders of the packet are dropped while updates still apply.
TEST(TableRoles, DecodedRowsKeepTheLimits) {
  TModel model;
  model.orders->RowStep = 2;
  model.orders->RowThreshold = 2;
  model.orders->MaxRows = 2;
  auto block = [](std::initializer_list<std::string> rows) {
    std::string out(8, '\0');
    out[4] = char(rows.size());
    for (const std::string& row : rows) {
      out += '\0';
      const uint32_t length = uint32_t(row.size());
      out.append(reinterpret_cast<const char*>(&length), 4);
      out += row;
    }
    return out;
  };
  // ORDERNO(10) STATUS(1) QUANTITY(10) BALANCE(10) HIDDEN(10)
  auto order = [](const char* number, char status, const char* balance) {
    return std::string(number) + status + "0000000010" + balance + "0000000000";
  };
  auto apply = [&](const std::string& bytes) {
    TJxtBufferCursor cursor(bytes.data(), int64_t(bytes.size()), "test");
    return model.orders->ParseData(cursor);
  };
  EXPECT_EQ(
      apply(block({order("0000000001", 'W', "0000000010"), order("0000000002", 'O', "0000000010"),
                   order("0000000003", 'O', "0000000010")})),
      3);
  EXPECT_EQ(model.Orders(), 2);
  EXPECT_EQ(model.orders->RvsTable->Find({Variant(1)}), nullptr);
  EXPECT_NE(model.orders->RvsTable->Find({Variant(3)}), nullptr);
  EXPECT_EQ(apply(block(
                {order("0000000004", 'O', "0000000010"), order("0000000002", 'M', "0000000000")})),
            2);
  EXPECT_TRUE(model.orders->Flags.Has(tmfOverflow));
  EXPECT_EQ(model.orders->RvsTable->Find({Variant(4)}), nullptr);
  EXPECT_EQ(
      VarToStr(model.orders->RvsTable->Find({Variant(2)})->GetDataN(QStringLiteral("STATUS"))),
      QStringLiteral("M"));
}

} // namespace
