#include "TablesFixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// Reads the record of every update confirm through its accessors.
class TConfirmReader : public IRvsObserver {
 public:
  std::vector<int> values;
  std::vector<int> doubled;
  void RecordEvent(TRvsTable*, const TNotification& event) override {
    if (event.Action != acConfirmUpdate || event.Sender->Sphere() != spData)
      return;
    auto* row = static_cast<TRvsRecord*>(event.Sender);
    values.push_back(IntOf(row, "A"));
    doubled.push_back(IntOf(row, "TWICE"));
  }
};

} // namespace

TEST(RvsTablesTest, ConfirmedUpdatesReadThePostedValues) {
  TRvsTable table(QStringLiteral("T"));
  table.Columns()->Add(QStringLiteral("ID"), dtInteger);
  table.Columns()->Add(QStringLiteral("A"), dtInteger);
  TRvsColumn* twice = table.Columns()->Add(QStringLiteral("TWICE"), dtInteger);
  twice->SetAttributes(TRvsAttributes{caAllowNull, caDontStore});
  twice->SetExpression(QStringLiteral("A * 2"));
  table.SetPrimaryKey(QStringLiteral("ID"));
  auto reader = MakeInterface<TConfirmReader>();
  table.AppendObserver(reader);
  TRvsView* big = table.Select(QStringLiteral("A"), QStringLiteral("A > 5"));
  TRvsView* byTwice = table.Select(QStringLiteral("TWICE desc"));
  TEventLog log;
  log.SetView(big);

  TRvsRecord* row = table.Insert({1, 3});
  table.Insert({2, 4});
  EXPECT_EQ(big->Count(), 0);
  table.Upsert({1, 8});
  // The observer, the filter and the calculated column all saw the posted value.
  EXPECT_EQ(reader->values, std::vector<int>{8});
  EXPECT_EQ(reader->doubled, std::vector<int>{16});
  ASSERT_EQ(big->Count(), 1);
  EXPECT_EQ(big->Records()->GetItem(0), row);
  EXPECT_EQ(log.Texts(1), std::vector<std::string>{"3:-1:0"});
  EXPECT_EQ(byTwice->Records()->GetItem(0), row);
  // Back below the filter: the view drops it from its old place.
  table.Upsert({1, 2});
  EXPECT_EQ(reader->values, (std::vector<int>{8, 2}));
  EXPECT_EQ(big->Count(), 0);
  EXPECT_EQ(log.Texts(2), std::vector<std::string>{"4:0:-1"});
  EXPECT_EQ(byTwice->Records()->GetItem(1), row);
  EXPECT_EQ(IntOf(row, "A"), 2);
  EXPECT_EQ(row->Proposed(), nullptr);
  table.RemoveObserver(reader);
}

TEST(RvsTablesTest, ClearAndResetStartRowIdsAgain) {
  TRvsTable table(QStringLiteral("T"));
  table.Columns()->Add(QStringLiteral("ID"), dtInteger);
  table.SetPrimaryKey(QStringLiteral("ID"));
  for (int i = 1; i <= 3; ++i)
    table.Insert({i});
  EXPECT_EQ(table.LastRowID(), 3u);
  {
    std::unique_ptr<TRvsRecord> orphan = table.NewRow();
    EXPECT_EQ(table.OrphanRows(), 1);
  }
  EXPECT_EQ(table.OrphanRows(), 0);
  table.Clear();
  EXPECT_EQ(table.LastRowID(), 0u);
  EXPECT_EQ(table.OrphanRows(), 0);
  EXPECT_EQ(table.Insert({7})->RowID(), 1u);
  EXPECT_EQ(table.Find({7})->RowID(), 1u);
  table.Insert({8});
  table.Reset();
  EXPECT_EQ(table.LastRowID(), 0u);
  EXPECT_EQ(table.Columns()->Count(), 0);
}

TEST(RvsTablesTest, AnOrphanKeptAcrossClearStillBlocksALayoutChange) {
  TRvsTable table(QStringLiteral("T"));
  table.Columns()->Add(QStringLiteral("ID"), dtInteger);
  table.SetPrimaryKey(QStringLiteral("ID"));
  table.Insert({1});
  std::unique_ptr<TRvsRecord> orphan = table.NewRow();
  table.Clear();
  EXPECT_EQ(table.OrphanRows(), 1);
  // Its buffer still has the old layout: adding a column must be refused.
  EXPECT_THROW(table.Columns()->Add(QStringLiteral("NAME"), dtString), ERvsError);
  orphan.reset();
  EXPECT_EQ(table.OrphanRows(), 0);
  table.Columns()->Add(QStringLiteral("NAME"), dtString);
}
