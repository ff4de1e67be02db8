#include "TablesFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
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

// Emptying a table tells an observer of every record that goes; without one the records go
// at once (dropped with their blocks where nothing else needs them: no counted cells, no
// edit, no record made outside the list; one by one where any of them is there), and the
// table takes new ones as an empty table does.
TEST(RvsTablesTest, ClearTellsObserversOfEveryRecordAndOtherwiseEmptiesAtOnce) {
  for (const bool observed : {true, false})
    for (const bool pooled : {true, false})
      for (const bool orphan : {true, false})
        for (const bool edit : {true, false}) {
          SCOPED_TRACE(std::to_string(observed) + std::to_string(pooled) + std::to_string(orphan) +
                       std::to_string(edit));
          TRvsTable table(QStringLiteral("T"));
          table.Columns()->Add(QStringLiteral("ID"), dtInteger);
          table.Columns()
              ->Add(QStringLiteral("S"), pooled ? dtPooledString : dtString)
              ->SetLength(8);
          table.SetPrimaryKey(QStringLiteral("ID"));
          TRvsView* view = table.Select(QStringLiteral("S"));
          auto log = MakeInterface<TStatusLog>();
          if (observed)
            table.AppendObserver(log);
          for (int i = 1; i <= 3000; ++i)
            table.Insert({i, QStringLiteral("v%1").arg(i % 10)});
          if (edit) {
            TRvsRecord* edited = table.Find({5});
            edited->Edit();
            edited->SetDataN(QStringLiteral("S"), QStringLiteral("edited"));
          }
          std::unique_ptr<TRvsRecord> outside;
          if (orphan) {
            outside = table.NewRow();
            outside->SetDataN(QStringLiteral("S"), QStringLiteral("kept"));
          }
          log->actions.clear();
          table.Clear();
          EXPECT_EQ(std::count(log->actions.begin(), log->actions.end(), acConfirmDelete),
                    observed ? 3000 : 0);
          EXPECT_EQ(table.Records()->Count(), 0);
          EXPECT_EQ(view->Count(), 0);
          EXPECT_EQ(table.Find({5}), nullptr);
          if (orphan) {
            EXPECT_EQ(TextOf(outside.get(), "S"), "kept");
          }
          table.Insert({5, QStringLiteral("v")});
          EXPECT_EQ(table.Records()->Records(0)->RowID(), 1u);
          EXPECT_EQ(view->Count(), 1);
          EXPECT_NE(table.Find({5}), nullptr);
        }
}

// Records come from their table's record blocks: blocks given back are taken again, values
// never leak between records, and once the table is empty a new layout takes blocks of its
// own size.
TEST(RvsTablesTest, RecordBlocksServeInsertsDeletesAndANewLayout) {
  TRvsTable table(QStringLiteral("T"));
  table.Columns()->Add(QStringLiteral("ID"), dtInteger);
  table.Columns()->Add(QStringLiteral("S"), dtString)->SetLength(6);
  table.SetPrimaryKey(QStringLiteral("ID"));
  for (int i = 0; i < 5000; ++i)
    table.Insert({i, QStringLiteral("s%1").arg(i % 100)});
  for (int i = 0; i < 5000; i += 2)
    EXPECT_TRUE(table.Delete({i}));
  // Taken again from the given-back blocks: every fresh record reads null but for its key.
  for (int i = 0; i < 5000; i += 2) {
    TRvsRecord* row = table.Insert({i});
    ASSERT_TRUE(row->GetIsNullN(QStringLiteral("S")));
  }
  for (int i = 1; i < 5000; i += 2)
    ASSERT_EQ(TextOf(table.Find({i}), "S"), QStringLiteral("s%1").arg(i % 100).toStdString());
  {
    std::unique_ptr<TRvsRecord> orphan = table.NewRow();
    orphan->SetDataN(QStringLiteral("ID"), 9999);
  }
  table.Clear();
  // Empty again: a wider layout gets blocks of its size.
  table.Columns()->Add(QStringLiteral("WIDE"), dtString)->SetLength(200);
  for (int i = 0; i < 300; ++i)
    table.Insert({i, QStringLiteral("x"), QString(200, QLatin1Char('a' + i % 26))});
  for (int i = 0; i < 300; ++i)
    ASSERT_EQ(TextOf(table.Find({i}), "WIDE"), std::string(200, char('a' + i % 26)));
}
