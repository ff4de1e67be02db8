// The shader over real tables: the mark and its count-down tick by tick, marking again,
// the life time below the interval, records and tables that go away while marked, and the
// timer clearing a mark on its own.

#include "Core/MainForm/zoShader.h"

#include "libraries/Rvs/Source/Data/RvsRecords.h"
#include "libraries/Rvs/Source/Data/RvsTables.h"
#include "tests/support/PumpUntil.h"
#include "tests/support/QtEnvironment.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// The timer needs an application object and its event loop.
const auto* const kApp = ::testing::AddGlobalTestEnvironment(new tt_test::TQtEnvironment);

TRvsRecord* Row(TRvsTable* table, int index) {
  return static_cast<TRvsRecord*>(table->Records()->GetItem(index));
}

std::unique_ptr<TRvsTable> MakeTable(const QString& name, int rows) {
  auto table = std::make_unique<TRvsTable>(name);
  table->Columns()->Add(QStringLiteral("ID"), dtInteger);
  table->SetPrimaryKey(QStringLiteral("ID"));
  for (int id = 0; id < rows; ++id)
    table->Insert({id});
  return table;
}

bool Marked(const TRvsRecord* row) {
  return row->RowFlags().Contains(rfHighlight);
}

// Counts the status announcements of a table's records (the flags setter's).
class TStatusCounter : public IRvsObserver {
 public:
  void RecordEvent(TRvsTable*, const TNotification& event) override {
    if (event.Action == acStatusChanged)
      ++changes;
  }
  int changes = 0;
};

// Ticks are made by hand: no event loop runs, so the shader's own timer never fires.
TEST(Shader, MarksForFiveTicksAfterTheLastHighlight) {
  auto table = MakeTable(QStringLiteral("SECURITIES"), 3);
  auto counter = MakeInterface<TStatusCounter>();
  table->AppendObserver(counter);
  TShaderManager shader;
  EXPECT_TRUE(shader.Enabled());
  EXPECT_EQ(shader.Interval(), 1000);
  EXPECT_EQ(shader.LifeTime(), 5000u);
  TRvsRecord* row = Row(table.get(), 1);
  IShaderManager& service = shader;
  service.Highlight(row);
  EXPECT_TRUE(Marked(row));
  EXPECT_EQ(counter->changes, 1) << "the mark goes through the flags setter";
  EXPECT_EQ(shader.Remaining(row), 5000u);

  for (int tick = 1; tick <= 3; ++tick)
    shader.Tick();
  EXPECT_EQ(shader.Remaining(row), 2000u);
  // Marked again after three ticks: five more from now.
  shader.Highlight(row);
  EXPECT_EQ(shader.Count(), 1);
  for (int tick = 1; tick <= 4; ++tick) {
    shader.Tick();
    SCOPED_TRACE(tick);
    EXPECT_TRUE(Marked(row));
  }
  shader.Tick();
  EXPECT_FALSE(Marked(row));
  EXPECT_EQ(shader.Count(), 0);
  EXPECT_EQ(counter->changes, 2);
  // Other records were never touched.
  EXPECT_FALSE(Marked(Row(table.get(), 0)));
  table->RemoveObserver(counter);
}

TEST(Shader, LifeTimeBelowTheIntervalOrAStoppedTimerMarksNothing) {
  auto table = MakeTable(QStringLiteral("INDEXES"), 1);
  TRvsRecord* row = Row(table.get(), 0);
  TShaderManager shader;
  shader.SetLifeTime(500);
  shader.Highlight(row);
  EXPECT_FALSE(Marked(row));
  EXPECT_EQ(shader.Count(), 0);
  shader.SetLifeTime(1000);
  shader.SetEnabled(false);
  shader.Highlight(row);
  EXPECT_FALSE(Marked(row));
  shader.SetEnabled(true);
  shader.Highlight(row);
  EXPECT_TRUE(Marked(row));
  // A life time of one interval lasts one tick.
  shader.Tick();
  EXPECT_FALSE(Marked(row));
  // A changed life time counts for the next highlights.
  shader.SetLifeTime(2500);
  shader.Highlight(row);
  EXPECT_EQ(shader.Remaining(row), 2500u);
  shader.Tick();
  shader.Tick();
  EXPECT_TRUE(Marked(row));
  shader.Tick();
  EXPECT_FALSE(Marked(row));
}

// Under the address sanitizer a deleted record still in the lists fails the next tick.
TEST(Shader, ForgetsDeletedRecordsAndDestroyedTables) {
  auto secs = MakeTable(QStringLiteral("SECURITIES"), 3);
  auto other = MakeTable(QStringLiteral("INDEXES"), 2);
  TShaderManager shader;
  TRvsRecord* kept = Row(secs.get(), 0);
  shader.Highlight(kept);
  shader.Highlight(Row(secs.get(), 2));
  shader.Highlight(Row(other.get(), 0));
  shader.Highlight(Row(other.get(), 1));
  ASSERT_EQ(shader.Count(), 4);

  ASSERT_TRUE(secs->Delete({2}));
  EXPECT_EQ(shader.Count(), 3);
  EXPECT_TRUE(Marked(kept));
  other.reset();
  EXPECT_EQ(shader.Count(), 1);
  EXPECT_TRUE(shader.Contains(kept));
  for (int tick = 0; tick < 5; ++tick)
    EXPECT_NO_THROW(shader.Tick());
  EXPECT_FALSE(Marked(kept));
  EXPECT_EQ(shader.Count(), 0);
  EXPECT_EQ(secs->ObserverCount(), 0) << "the shader lets go of a table with no marked record";
}

// A table that outlives the shader keeps the flags and is no longer followed.
TEST(Shader, DestructionLeavesTheFlagsAndTheTables) {
  auto table = MakeTable(QStringLiteral("SECURITIES"), 2);
  TRvsRecord* row = Row(table.get(), 1);
  {
    TShaderManager shader;
    shader.Highlight(row);
    EXPECT_EQ(table->ObserverCount(), 1);
  }
  EXPECT_TRUE(Marked(row));
  EXPECT_EQ(table->ObserverCount(), 0);
  EXPECT_TRUE(table->Delete({1}));
  table.reset();
}

// The timer itself takes the mark out once the life time has run down.
TEST(Shader, TheTimerClearsTheMark) {
  auto table = MakeTable(QStringLiteral("SECURITIES"), 1);
  TRvsRecord* row = Row(table.get(), 0);
  TShaderManager shader;
  shader.SetInterval(10);
  shader.SetLifeTime(30);
  shader.Highlight(row);
  ASSERT_TRUE(Marked(row));
  EXPECT_TRUE(tt_test::PumpUntil([&] { return !Marked(row); }));
  EXPECT_EQ(shader.Count(), 0);
}

} // namespace
