// The opened-table list: refresh order, look-ups by name and parameters and by handle,
// due refreshes, and parameter values read from a table's parameter string.

#include "Core/Session/zoOpenedTables.h"
#include "Core/Session/zoTarvoIface.h"
#include "tests/support/ErrorText.h"
#include "tests/support/StructureBuilder.h"

#include <gtest/gtest.h>

namespace {

std::unique_ptr<TTarvoIface> Iface() {
  tt_test::StructIface sample;
  sample.tables.push_back({"BOOK",
                           4,
                           {{"SECCODE", tt_test::kChar, 12}, {"FULL", tt_test::kChar, 4}},
                           {{"PRICE", tt_test::kInt, 9}}});
  const std::string buffer = tt_test::StructureWriter(2).Build(sample);
  auto iface = std::make_unique<TTarvoIface>();
  iface->LoadFromBuf(QByteArray(buffer.data(), qsizetype(buffer.size())), 2);
  return iface;
}

std::unique_ptr<TOpenedTable> Table(TTarvoMessage* message, const char* params, uint32_t interval,
                                    uint32_t priority) {
  auto table =
      std::make_unique<TOpenedTable>(message, message->Name(), QString::fromLatin1(params));
  table->RefreshInterval = interval;
  table->Priority = priority;
  return table;
}

} // namespace

TEST(OpenedTablesTest, KeepsRefreshOrderAndMaps) {
  const auto iface = Iface();
  TTarvoMessage* book = iface->Tables.GetMessage(0);
  TTableList list;
  struct Step {
    const char* params;
    uint32_t interval, priority;
    int index;
  };
  // Descending interval, then descending priority; an equal one goes first.
  const Step steps[] = {
      {"A", 1000, 1, 0}, {"B", 5000, 1, 0}, {"C", 1000, 3, 1}, {"D", 1000, 3, 1}, {"E", 100, 9, 4}};
  for (const Step& s : steps)
    EXPECT_EQ(list.AddTable(Table(book, s.params, s.interval, s.priority)), s.index) << s.params;
  std::string order;
  for (int i = 0; i < list.Count(); ++i)
    order += list.GetTable(i)->Params.toStdString();
  EXPECT_EQ(order, "BDCAE");
  EXPECT_EQ(tt_test::ErrorText([&] { list.AddTable(Table(book, "C", 1, 1)); }),
            "TTableList.AddTable: table listed already");

  TOpenedTable* c = list.Find(QStringLiteral("book"), QStringLiteral("C"));
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(list.Find(QStringLiteral("BOOK"), QStringLiteral("Z")), nullptr);
  list.SetID(c, 17);
  EXPECT_EQ(list.FindByID(17), c);
  std::unique_ptr<TOpenedTable> removed = list.Remove(c);
  EXPECT_EQ(removed.get(), c);
  EXPECT_EQ(list.FindByID(17), nullptr);
  EXPECT_EQ(list.Find(QStringLiteral("BOOK"), QStringLiteral("C")), nullptr);
  EXPECT_EQ(list.Count(), 4);
  EXPECT_FALSE(list.Closed());
  list.Close();
  EXPECT_TRUE(list.Closed());
}

// Each session gives out its own handles: the same handle in two sessions names two tables,
// and taking one out or renumbering it leaves the other's entry alone.
TEST(OpenedTablesTest, HandlesAreLookedUpWithinTheirSession) {
  const auto iface = Iface();
  TTarvoMessage* book = iface->Tables.GetMessage(0);
  TTableList list;
  auto clearing = Table(book, "C", 1000, 1);
  clearing->Session = 1;
  clearing->ID = 5;
  TOpenedTable* other = clearing.get();
  list.AddTable(std::move(clearing));
  TOpenedTable* trading = list.GetTable(list.AddTable(Table(book, "T", 1000, 1)));
  list.SetID(trading, 5);
  EXPECT_EQ(list.FindByID(5, 0), trading);
  EXPECT_EQ(list.FindByID(5, 1), other);
  EXPECT_EQ(list.FindByID(5, 2), nullptr);
  list.SetID(trading, 6);
  EXPECT_EQ(list.FindByID(5, 1), other);
  EXPECT_EQ(list.FindByID(5, 0), nullptr);
  list.SetID(trading, 5);
  list.Remove(other);
  EXPECT_EQ(list.FindByID(5, 0), trading);
  EXPECT_EQ(list.FindByID(5, 1), nullptr);
}

// Two engines may both have a table of one bare name opened with the same parameters: each
// session keeps its own entry, found and taken out without touching the other's.
TEST(OpenedTablesTest, NameAndParametersAreLookedUpWithinTheirSession) {
  const auto iface = Iface();
  TTarvoMessage* book = iface->Tables.GetMessage(0);
  TTableList list;
  TOpenedTable* trading = list.GetTable(list.AddTable(Table(book, "P", 1000, 1)));
  auto second = Table(book, "P", 1000, 1);
  second->Session = 1;
  TOpenedTable* clearing = second.get();
  list.AddTable(std::move(second)); // refused while the key left the session out
  ASSERT_EQ(list.Count(), 2);
  EXPECT_EQ(list.Find(QStringLiteral("BOOK"), QStringLiteral("P")), trading);
  EXPECT_EQ(list.Find(QStringLiteral("BOOK"), QStringLiteral("P"), 1), clearing);
  EXPECT_EQ(list.Find(QStringLiteral("BOOK"), QStringLiteral("P"), 2), nullptr);
  EXPECT_EQ(tt_test::ErrorText([&] {
              auto again = Table(book, "P", 1, 1);
              again->Session = 1;
              list.AddTable(std::move(again));
            }),
            "TTableList.AddTable: table listed already");
  // The entry goes by the key it was listed under, even when the fields changed since.
  clearing->Params = QStringLiteral("Q");
  list.Remove(clearing);
  EXPECT_EQ(list.Find(QStringLiteral("BOOK"), QStringLiteral("P"), 1), nullptr);
  EXPECT_EQ(list.Find(QStringLiteral("BOOK"), QStringLiteral("P")), trading);
  auto back = Table(book, "P", 1000, 1);
  back->Session = 1;
  list.AddTable(std::move(back));
  EXPECT_NE(list.Find(QStringLiteral("BOOK"), QStringLiteral("P"), 1), nullptr);
}

TEST(OpenedTablesTest, DueRefreshesAndParameters) {
  const auto iface = Iface();
  TTarvoMessage* book = iface->Tables.GetMessage(0);
  TOpenedTable table(book, book->Name(), QStringLiteral("USD000UTSTOMtrue"));
  table.RefreshInterval = 1000;
  table.LastRefresh = 0xFFFFFF00U; // the tick wraps between the two refreshes
  EXPECT_FALSE(table.IsActive(0xFFFFFF00U + 950, nullptr, 0)); // not opened yet
  table.Status = tosOpened;
  EXPECT_FALSE(table.IsActive(0xFFFFFF00U + 949, nullptr, 0));
  EXPECT_TRUE(table.IsActive(0xFFFFFF00U + 950, nullptr, 0));
  EXPECT_FALSE(table.IsActive(0xFFFFFF00U + 950, nullptr, 1)); // another system
  table.State = -1;
  EXPECT_FALSE(table.IsActive(0xFFFFFF00U + 5000, nullptr, 0));
  table.State = 0;
  table.LoadingInProgress = true;
  EXPECT_TRUE(table.IsActive(0xFFFFFF00U, nullptr, 0));
  EXPECT_TRUE(table.IsActive(0, book, 0));
  const TTarvoMessage other(true);
  EXPECT_FALSE(table.IsActive(0, &other, 0)); // a packet of another table

  EXPECT_EQ(table.GetParamValue(QStringLiteral("SECCODE")).toStdString(), "USD000UTSTOM");
  EXPECT_TRUE(table.GetParamBool(QStringLiteral("FULL")));
  EXPECT_EQ(table.GetParamValue(QStringLiteral("NONE")).toStdString(), "");
  TOpenedTable shortParams(book, book->Name(), QStringLiteral("X"));
  EXPECT_EQ(shortParams.GetParamValue(QStringLiteral("FULL")).toStdString(), "");
  for (const char* yes : {"1", "Y", "t", "TRUE"}) {
    TOpenedTable flag(book, book->Name(), QStringLiteral("            ") + QLatin1String(yes));
    EXPECT_TRUE(flag.GetParamBool(QStringLiteral("FULL"))) << yes;
  }
  TOpenedTable no(book, book->Name(), QStringLiteral("            N"));
  EXPECT_FALSE(no.GetParamBool(QStringLiteral("FULL")));
}
