#include "TestTable.h"

#include <gtest/gtest.h>

namespace {

class RvsRecordListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    key = table.Columns()->Add(QStringLiteral("Key"), dtInteger);
    table.Columns()->Add(QStringLiteral("Text"), dtString);
  }
  TTestTable table{QStringLiteral("Quotes")};
  TRvsColumn* key;
};

TEST_F(RvsRecordListTest, CapacityLimit) {
  table.SetMaxRecords(3);
  for (int i = 0; i < 3; ++i)
    table.Records()->Add({i});
  EXPECT_EQ(ErrorText([&] { table.Records()->Add({3}); }), "List size limit exceeded");
  EXPECT_EQ(table.Records()->Count(), 3);
  EXPECT_EQ(table.OrphanRows(), 0); // the refused record was freed
  EXPECT_EQ(ErrorText([&] { table.SetMaxRecords(2); }), "Current capacity exceeds Maximum");
  EXPECT_EQ(table.MaxRecords(), 3);
  // A record the caller made stays the caller's when it is refused.
  std::unique_ptr<TRvsRecord> own = table.NewRow();
  EXPECT_EQ(ErrorText([&] { table.Records()->Add(own.get()); }), "List size limit exceeded");
  EXPECT_EQ(own->RowState(), rsDetached);
}

TEST_F(RvsRecordListTest, RowIdsAscendAndAreFoundByBisection) {
  std::vector<TRvsRecord*> rows;
  rows.reserve(3000);
  for (int i = 0; i < 3000; ++i)
    rows.push_back(table.Records()->Add({i}));
  EXPECT_EQ(table.Records()->Order(), rloRowID);
  for (size_t i = 1; i < rows.size(); ++i)
    ASSERT_LT(rows[i - 1]->RowID(), rows[i]->RowID());
  EXPECT_EQ(table.LastRowID(), 3000u);
  EXPECT_EQ(table.Records()->FindRowID(rows[1234]->RowID()), rows[1234]);
  EXPECT_EQ(table.Records()->FindRowID(0xFFFFFFFFu), nullptr);
  EXPECT_EQ(table.Records()->FindRowID(999999), nullptr);
  EXPECT_EQ(table.Records()->IndexOf(rows[2999]), 2999);

  // Deleting keeps the order; a new record gets the next id.
  rows[10]->Delete();
  EXPECT_EQ(table.Records()->FindRowID(11), nullptr);
  TRvsRecord* fresh = table.Records()->Add({-1});
  EXPECT_EQ(fresh->RowID(), 3001u);
  EXPECT_EQ(table.Records()->Records(table.Records()->Count() - 1), fresh);
  EXPECT_EQ(table.Records()->FindRowID(3001), fresh);

  // Freeing a record directly takes it out of the list.
  delete rows[500];
  EXPECT_EQ(table.Records()->Count(), 2999);
  EXPECT_EQ(table.Records()->FindRowID(501), nullptr);
}

TEST_F(RvsRecordListTest, MixedOrderAndBack) {
  TRvsRecord* first = table.Records()->Add({1});
  table.Records()->Add({2});
  auto middle = table.NewRow(std::vector<Variant>{3});
  table.Records()->InsertAt(1, middle.release());
  EXPECT_EQ(table.Records()->Order(), rloMixed);
  EXPECT_EQ(ErrorText([&] { table.Records()->FindRowID(1); }),
            "How could we fall into rloMixed mode?");
  EXPECT_EQ(table.Records()->IndexOf(first), 0);
  table.Records()->DeleteAt(2);
  EXPECT_EQ(table.Records()->Order(), rloMixed);
  table.Records()->DeleteAt(1);
  EXPECT_EQ(table.Records()->Order(), rloRowID);
  EXPECT_EQ(table.Records()->FindRowID(first->RowID()), first);
  EXPECT_EQ(ErrorText([&] { table.Records()->MoveItem(0, 0); }), "Wow! Should never happen!");
}

TEST_F(RvsRecordListTest, InsertAndDeleteChecks) {
  TRvsRecord* row = table.Records()->Add({1});
  EXPECT_EQ(ErrorText([&] { table.Records()->Add(row); }), "Record cannot be inserted");
  TTestTable other(QStringLiteral("Other"));
  auto alien = other.NewRow();
  EXPECT_EQ(ErrorText([&] { table.Records()->Add(alien.get()); }), "Record cannot be inserted");

  table.events.clear();
  table.Records()->Add({2});
  EXPECT_EQ(table.Actions(), "prepareInsert confirmInsert");
  EXPECT_EQ(table.events[1].index, 1);

  // A listener that refuses an insert leaves the list as it was and frees the new record.
  table.refuseAction = acPrepareInsert;
  EXPECT_EQ(ErrorText([&] { table.Records()->Add({3}); }), "refused by a listener");
  table.refuseAction = -1;
  EXPECT_EQ(table.Records()->Count(), 2);
  EXPECT_EQ(table.OrphanRows(), 0);
}

TEST_F(RvsRecordListTest, FindByKeyAndEnumerate) {
  EXPECT_EQ(ErrorText([&] { table.Records()->Find({1}); }), "Quotes has no primary key");
  table.keyColumn = key;
  for (int i = 0; i < 5; ++i)
    table.Records()->Add({i * 10, QStringLiteral("t%1").arg(i)});
  TRvsRecord* found = table.Records()->Find({30});
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found->GetDataI(1).AsString(), QStringLiteral("t3"));
  EXPECT_EQ(table.Records()->Find({31}), nullptr);

  std::vector<int> keys;
  for (auto e = table.Records()->GetRecordEnumerator(ledReverse); e->MoveNext();)
    keys.push_back(static_cast<TRvsRecord*>(e->Current())->GetDataC(key).AsInteger());
  EXPECT_EQ(keys, (std::vector<int>{40, 30, 20, 10, 0}));
}

TEST_F(RvsRecordListTest, StatusNesting) {
  table.events.clear();
  table.EnterStatus(mtsUploads);
  table.EnterStatus(mtsMassive);
  EXPECT_EQ(table.Status(), mtsUploads);
  table.LeaveStatus();
  EXPECT_EQ(table.Status(), mtsUploads);
  table.LeaveStatus();
  EXPECT_EQ(table.Status(), mtsRegular);
  table.LeaveStatus(); // unbalanced: nothing
  EXPECT_EQ(table.LoadLocks(), 0);
}

} // namespace
