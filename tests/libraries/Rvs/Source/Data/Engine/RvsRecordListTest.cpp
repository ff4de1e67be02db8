/*
 * Checks the list that holds a table's records: its capacity, row ids, look-ups and reaction to
 * refused changes. Records get ascending ids, and while the list keeps them in that order an id is
 * found by bisection; an insertion in the middle ends this until the order is restored. The
 * fixture gives each test a fresh two-column table, which also logs events and can play a listener
 * that refuses them.
 */
#include "TestTable.h"

#include <gtest/gtest.h>

namespace {

class RvsRecordListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fKey = fTable.Columns()->Add(QStringLiteral("Key"), dtInteger);
    fTable.Columns()->Add(QStringLiteral("Text"), dtString);
  }
  TTestTable fTable{QStringLiteral("Quotes")};
  TRvsColumn* fKey;
};

TEST_F(RvsRecordListTest, CapacityLimit) {
  fTable.SetMaxRecords(3);
  for (int i = 0; i < 3; ++i)
    fTable.Records()->Add({i});
  EXPECT_EQ(ErrorText([&] { fTable.Records()->Add({3}); }), "List size limit exceeded");
  EXPECT_EQ(fTable.Records()->Count(), 3);
  // Orphans are records that exist outside the list. Add built this one from values, so nobody
  // else could have freed it.
  EXPECT_EQ(fTable.OrphanRows(), 0); // the refused record was freed
  EXPECT_EQ(ErrorText([&] { fTable.SetMaxRecords(2); }), "Current capacity exceeds Maximum");
  EXPECT_EQ(fTable.MaxRecords(), 3);
  // A record the caller made stays the caller's when it is refused.
  std::unique_ptr<TRvsRecord> own = fTable.NewRow();
  // Passes the bare pointer and keeps the unique_ptr, which stays the owner when the insert fails.
  EXPECT_EQ(ErrorText([&] { fTable.Records()->Add(own.get()); }), "List size limit exceeded");
  EXPECT_EQ(own->RowState(), rsDetached);
}

// Ids start at 1, so rows[i] has the id i + 1.
TEST_F(RvsRecordListTest, RowIdsAscendAndAreFoundByBisection) {
  std::vector<TRvsRecord*> rows;
  rows.reserve(3000);
  for (int i = 0; i < 3000; ++i)
    rows.push_back(fTable.Records()->Add({i}));
  EXPECT_EQ(fTable.Records()->Order(), rloRowID);
  for (size_t i = 1; i < rows.size(); ++i)
    ASSERT_LT(rows[i - 1]->RowID(), rows[i]->RowID());
  EXPECT_EQ(fTable.LastRowID(), 3000u);
  EXPECT_EQ(fTable.Records()->FindRowID(rows[1234]->RowID()), rows[1234]);
  // Ids beyond the last one must end the search with null, not with the nearest record.
  EXPECT_EQ(fTable.Records()->FindRowID(0xFFFFFFFFu), nullptr);
  EXPECT_EQ(fTable.Records()->FindRowID(999999), nullptr);
  EXPECT_EQ(fTable.Records()->IndexOf(rows[2999]), 2999);

  // Deleting keeps the order; a new record gets the next id.
  rows[10]->Delete();
  EXPECT_EQ(fTable.Records()->FindRowID(11), nullptr);
  TRvsRecord* fresh = fTable.Records()->Add({-1});
  // The id 11 freed above is not used again; ids go on from the highest one.
  EXPECT_EQ(fresh->RowID(), 3001u);
  EXPECT_EQ(fTable.Records()->Records(fTable.Records()->Count() - 1), fresh);
  EXPECT_EQ(fTable.Records()->FindRowID(3001), fresh);

  // Freeing a record directly takes it out of the list.
  delete rows[500];
  // 3000 records, one deleted, one added, one freed.
  EXPECT_EQ(fTable.Records()->Count(), 2999);
  EXPECT_EQ(fTable.Records()->FindRowID(501), nullptr);
}

TEST_F(RvsRecordListTest, MixedOrderAndBack) {
  TRvsRecord* first = fTable.Records()->Add({1});
  fTable.Records()->Add({2});
  auto middle = fTable.NewRow(std::vector<Variant>{3});
  fTable.Records()->InsertAt(1, middle.release());
  // The newest record now stands before an older one, so ids no longer ascend.
  EXPECT_EQ(fTable.Records()->Order(), rloMixed);
  // Bisection over unordered ids could miss a record, so the look-up is refused; IndexOf still
  // works.
  EXPECT_EQ(ErrorText([&] { fTable.Records()->FindRowID(1); }),
            "How could we fall into rloMixed mode?");
  EXPECT_EQ(fTable.Records()->IndexOf(first), 0);
  fTable.Records()->DeleteAt(2);
  // The two records left do ascend, but the list doesn't notice that yet; it returns to id order
  // when a single record remains.
  EXPECT_EQ(fTable.Records()->Order(), rloMixed);
  fTable.Records()->DeleteAt(1);
  EXPECT_EQ(fTable.Records()->Order(), rloRowID);
  EXPECT_EQ(fTable.Records()->FindRowID(first->RowID()), first);
  // Even a move to the same place is refused, since moving could break the id order.
  EXPECT_EQ(ErrorText([&] { fTable.Records()->MoveItem(0, 0); }), "Wow! Should never happen!");
}

TEST_F(RvsRecordListTest, InsertAndDeleteChecks) {
  TRvsRecord* row = fTable.Records()->Add({1});
  // A record already in the list can't be inserted twice.
  EXPECT_EQ(ErrorText([&] { fTable.Records()->Add(row); }), "Record cannot be inserted");
  TTestTable other(QStringLiteral("Other"));
  auto alien = other.NewRow();
  EXPECT_EQ(ErrorText([&] { fTable.Records()->Add(alien.get()); }), "Record cannot be inserted");

  fTable.events.clear();
  fTable.Records()->Add({2});
  EXPECT_EQ(fTable.Actions(), "prepareInsert confirmInsert");
  EXPECT_EQ(fTable.events[1].index, 1);

  // A listener that refuses an insert leaves the list as it was and frees the new record.
  fTable.refuseAction = acPrepareInsert;
  EXPECT_EQ(ErrorText([&] { fTable.Records()->Add({3}); }), "refused by a listener");
  // -1 matches no action and turns the refusal off.
  fTable.refuseAction = -1;
  EXPECT_EQ(fTable.Records()->Count(), 2);
  EXPECT_EQ(fTable.OrphanRows(), 0);
}

TEST_F(RvsRecordListTest, FindByKeyAndEnumerate) {
  // The table has no key column yet, and a look-up without one is an error, not a miss.
  EXPECT_EQ(ErrorText([&] { fTable.Records()->Find({1}); }), "Quotes has no primary key");
  fTable.keyColumn = fKey;
  for (int i = 0; i < 5; ++i)
    fTable.Records()->Add({i * 10, QStringLiteral("t%1").arg(i)});
  // The key 30 belongs to i = 3, hence the text t3.
  TRvsRecord* found = fTable.Records()->Find({30});
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found->GetDataI(1).AsString(), QStringLiteral("t3"));
  EXPECT_EQ(fTable.Records()->Find({31}), nullptr);

  std::vector<int> keys;
  for (auto e = fTable.Records()->GetRecordEnumerator(ledReverse); e->MoveNext();)
    keys.push_back(static_cast<TRvsRecord*>(e->Current())->GetDataC(fKey).AsInteger());
  EXPECT_EQ(keys, (std::vector<int>{40, 30, 20, 10, 0}));
}

// The outermost status wins: mtsMassive entered inside mtsUploads changes nothing but the nesting
// depth, and the table is regular again after the second leave.
TEST_F(RvsRecordListTest, StatusNesting) {
  fTable.events.clear();
  fTable.EnterStatus(mtsUploads);
  fTable.EnterStatus(mtsMassive);
  EXPECT_EQ(fTable.Status(), mtsUploads);
  fTable.LeaveStatus();
  EXPECT_EQ(fTable.Status(), mtsUploads);
  fTable.LeaveStatus();
  EXPECT_EQ(fTable.Status(), mtsRegular);
  fTable.LeaveStatus(); // unbalanced: nothing
  EXPECT_EQ(fTable.LoadLocks(), 0);
}

} // namespace
