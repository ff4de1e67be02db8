/*
 * Checks a store as the owner of its tables: finding them by name, clearing and resetting them,
 * and linking them by foreign keys. Names are matched without regard to case, and a clash must
 * leave both the list and the table as they were. Destruction is followed through callbacks that
 * write to a shared log, and column changes through links that record the events of their views.
 */
#include "TablesFixture.h"

#include <gtest/gtest.h>

namespace {

// The returned table belongs to the store; the ORDERNO key and the SECCODE text column are what
// the tests build on.
TRvsTable* AddOrders(TRvsStore& store) {
  TRvsTable* table = store.Tables()->Add(QStringLiteral("ORDERS"));
  table->Columns()->Add(QStringLiteral("ORDERNO"), dtInteger);
  table->Columns()->Add(QStringLiteral("SECCODE"), dtChars)->SetLength(12);
  table->SetPrimaryKey(QStringLiteral("ORDERNO"));
  return table;
}

// Writes its own name and the table's to a log shared by several instances, so the order of the
// calls can be compared. Both fields must be set before a table is destroyed, since log has no
// initial value.
class TSextonLog : public IRvsSexton {
 public:
  std::vector<QString>* log;
  QString name;
  void TableDestroying(TRvsTable* table) override {
    log->push_back(name + QLatin1Char(':') + table->Name());
  }
};

} // namespace

TEST(RvsStoreTest, TablesByNameIgnoringCase) {
  TRvsStore store(QStringLiteral("Main"));
  TRvsTable* orders = AddOrders(store);
  store.Tables()->Add(QStringLiteral("ALPHA"));
  EXPECT_EQ(store.GetTable(QStringLiteral("orders")), orders);
  EXPECT_EQ(store.FindTable(QStringLiteral("Orders")), orders);
  EXPECT_EQ(orders->Store(), &store);
  EXPECT_EQ(orders->FullName().toStdString(), "Main:ORDERS");
  EXPECT_EQ(store.FindTable(QStringLiteral("missing")), nullptr);
  EXPECT_EQ(ErrorText([&] { store.GetTable(QStringLiteral("missing")); }),
            "Item named \"missing\" not found");
  // The list is kept sorted by name.
  EXPECT_EQ(store.Tables()->Items(0)->Name().toStdString(), "ALPHA");

  // The unique_ptr keeps ownership, as the list is expected to refuse the table. The count of 2
  // and the null store show that the refusal left nothing behind.
  auto twin = std::make_unique<TRvsTable>(QStringLiteral("Orders"));
  EXPECT_EQ(ErrorText([&] { store.Tables()->Add(twin.get()); }), "Duplicate item name \"Orders\"");
  EXPECT_EQ(store.Tables()->Count(), 2);
  EXPECT_EQ(twin->Store(), nullptr);

  // Renaming must also update the store's list: the old name stops matching and the new one is
  // found. A rename refused as a duplicate keeps the current name.
  orders->SetName(QStringLiteral("DEALS"));
  EXPECT_EQ(store.FindTable(QStringLiteral("orders")), nullptr);
  EXPECT_EQ(store.GetTable(QStringLiteral("deals")), orders);
  EXPECT_EQ(ErrorText([&] { orders->SetName(QStringLiteral("alpha")); }),
            "Duplicate item name \"alpha\"");
  EXPECT_EQ(orders->Name().toStdString(), "DEALS");

  // Deleting a table directly takes it out of its store, so only ALPHA remains.
  delete orders;
  EXPECT_EQ(store.Tables()->Count(), 1);
  EXPECT_EQ(store.FindTable(QStringLiteral("deals")), nullptr);

  // Cyrillic names match in either case, in the table list and in a table's column list.
  TRvsTable* bids = store.Tables()->Add(QStringLiteral("Заявки"));
  TRvsColumn* price = bids->Columns()->Add(QStringLiteral("Цена"), dtInteger);
  bids->Columns()->Add(QStringLiteral("Объём"), dtInteger);
  EXPECT_EQ(store.FindTable(QStringLiteral("ЗАЯВКИ")), bids);
  EXPECT_EQ(bids->Columns()->Find(QStringLiteral("ЦЕНА")), price);
  // Columns keep the order in which they were added, so the second one has index 1. The mixed case
  // covers the letter Ё as well.
  EXPECT_EQ(bids->Columns()->IndexOfName(QStringLiteral("объЁм")), 1);
  EXPECT_EQ(ErrorText([&] { bids->Columns()->Add(QStringLiteral("цена"), dtInteger); }),
            "Duplicate item name \"цена\"");
  bids->Insert({5, 7});
  EXPECT_EQ(bids->Records()->Records(0)->GetDataN(QStringLiteral("ЦЕНА")).AsInt64(), 5);
}

TEST(RvsStoreTest, ClearKeepsStructureResetDropsTables) {
  TRvsStore store(QStringLiteral("S"));
  TRvsTable* orders = AddOrders(store);
  TRvsView* view = orders->Select(QStringLiteral("SECCODE"));
  orders->Insert({1, QStringLiteral("USD")});
  orders->Insert({2, QStringLiteral("EUR")});
  // Only the rows go. The columns and the view survive, and the insert below shows that the view
  // still follows the table.
  store.Clear();
  EXPECT_EQ(orders->Records()->Count(), 0);
  EXPECT_EQ(orders->Columns()->Count(), 2);
  EXPECT_EQ(view->Count(), 0);
  EXPECT_TRUE(view->Actual());
  orders->Insert({3, QStringLiteral("CNY")});
  EXPECT_EQ(view->Count(), 1);

  std::vector<QString> log;
  auto deacon = MakeInterface<TSextonLog>();
  deacon->log = &log;
  deacon->name = QStringLiteral("deacon");
  auto sexton = MakeInterface<TSextonLog>();
  sexton->log = &log;
  sexton->name = QStringLiteral("sexton");
  // The sexton is attached first, yet the log must start with the deacon: the order comes from the
  // role, not from the order of attaching.
  orders->AppendSexton(sexton);
  orders->AppendDeacon(deacon);
  // Destroys the tables, so orders and view must not be used from here on; the check below asks by
  // name instead.
  store.Reset();
  EXPECT_EQ(store.Tables()->Count(), 0);
  EXPECT_EQ(log, (std::vector<QString>{QStringLiteral("deacon:ORDERS"),
                                       QStringLiteral("sexton:ORDERS")}));
  EXPECT_EQ(ErrorText([&] { store.GetTable(QStringLiteral("ORDERS")); }),
            "Item named \"ORDERS\" not found");
}

TEST(RvsStoreTest, ForeignKeysAndColumnEventsGoThroughTheStore) {
  // Allocated with new because the test deletes it by hand to see it leave the global list.
  TRvsStore* store = new TRvsStore(QStringLiteral("FK"));
  RvsStores()->Add(store);
  EXPECT_EQ(RvsStores()->GetStore(QStringLiteral("fk")), store);
  TRvsTable* secs = store->Tables()->Add(QStringLiteral("SECURITIES"));
  secs->Columns()->Add(QStringLiteral("SECCODE"), dtPooledString);
  TRvsTable* orders = AddOrders(*store);
  TRvsColumn* code = orders->Columns()->GetName(QStringLiteral("SECCODE"));
  // The master table may be written with its store's name, as here, or without it, as in the
  // refused call below. A fixed-length text column may refer to a pooled string, but an integer
  // column may not.
  code->ForeignKey(QStringLiteral("FK:SECURITIES"), QStringLiteral("SECCODE"));
  EXPECT_EQ(code->MasterTable(), secs);
  EXPECT_TRUE(code->IsForeignKey());
  EXPECT_EQ(ErrorText([&] {
              orders->Columns()
                  ->GetName(QStringLiteral("ORDERNO"))
                  ->ForeignKey(QStringLiteral("SECURITIES"), QStringLiteral("SECCODE"));
            }),
            "ORDERS.ORDERNO datatype doesn`t match SECURITIES.SECCODE");
  // Belongs to no store, so there is nowhere to look up the master table.
  TRvsTable loose(QStringLiteral("LOOSE"));
  TRvsColumn* column = loose.Columns()->Add(QStringLiteral("X"), dtInteger);
  EXPECT_EQ(
      ErrorText([&] { column->ForeignKey(QStringLiteral("ORDERS"), QStringLiteral("ORDERNO")); }),
      "Table LOOSE should be a part of a Store");

  // A column change of a table in a store reaches that table's views, and only them.
  TEventLog log;
  log.SetView(orders->Select(QStringLiteral("ORDERNO")));
  TEventLog other;
  other.SetView(secs->Select(QStringLiteral("SECCODE")));
  // Counts are taken after the views are set, so events recorded until then do not matter.
  const size_t base = log.events.size();
  const size_t otherBase = other.events.size();
  code->SetDescription(QStringLiteral("Security"));
  ASSERT_EQ(log.events.size(), base + 1);
  EXPECT_EQ(log.events.back().Reason, evFieldsChange);
  EXPECT_EQ(other.events.size(), otherBase);
  // Both links still have their views set when the store goes, and the store must remove itself
  // from the global list.
  delete store;
  EXPECT_EQ(RvsStores()->FindStore(QStringLiteral("FK")), nullptr);
}
