// The record viewer over a real table: position and buttons, stepping, the posted show, the
// records inserted or deleted around the current one and the timing of "looked at".

#include "Core/Browse/zoViewRecordDialog.h"

#include "libraries/Rvs/Source/Data/RvsColumns.h"
#include "libraries/Rvs/Source/Data/RvsRecords.h"
#include "libraries/Rvs/Source/Data/RvsTables.h"

#include <gtest/gtest.h>

#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace {

// Logs the viewer's hook calls so the tests can check them. DisplayRecord still runs the base
// version, so the window fills as usual, while RecordShown only logs the id and does not call the
// base.
class TRecordingViewer : public TdlgViewRecord {
 public:
  std::vector<int> Shown; // ids reported as looked at
  int Displays = 0;
  using TdlgViewRecord::TdlgViewRecord;

 protected:
  void DisplayRecord() override {
    ++Displays;
    TdlgViewRecord::DisplayRecord();
  }
  void RecordShown(TRvsRecord* row) override {
    // A null row is logged as -1, which no row in these tests has as its id.
    Shown.push_back(row != nullptr ? int(row->GetDataN(QStringLiteral("ID")).AsInt64()) : -1);
  }
};

// Three messages with ids 10, 20 and 30. The table is declared before the viewer, so it is
// destroyed after it.
struct ViewerFixture : ::testing::Test {
  std::unique_ptr<TRvsTable> table = std::make_unique<TRvsTable>(QStringLiteral("MESSAGES"));
  TRecordingViewer viewer;

  ViewerFixture() {
    table->Columns()->Add(QStringLiteral("ID"), dtInteger);
    table->Columns()->Add(QStringLiteral("TEXT"), dtWideString)->SetLength(40);
    table->SetPrimaryKey(QStringLiteral("ID"));
    for (int id : {10, 20, 30})
      table->Insert({id, QStringLiteral("m%1").arg(id)});
    // Positions are counted in this order: a new id 5 lands ahead of 10, a new id 40 after 30.
    viewer.ViewOrder = QStringLiteral("ID");
  }
  // Looks the row up through the table's view ordered by ID; an id that is not there gives null.
  TRvsRecord* Row(int id) {
    TRvsView* primary = table->Select(QStringLiteral("ID"));
    const int index = primary->Find({Variant(id)});
    return index >= 0 ? primary->Records()->GetItem(index) : nullptr;
  }
  // Gives -1 when the viewer has no current record, so a test can compare ids without a null
  // check.
  int CurrentId() {
    TRvsRecord* row = viewer.CurrentRow();
    return row != nullptr ? int(row->GetDataN(QStringLiteral("ID")).AsInt64()) : -1;
  }
};

TEST_F(ViewerFixture, PositionButtonsAndStepping) {
  EXPECT_EQ(viewer.windowTitle(), QStringLiteral("Record"));
  EXPECT_FALSE(viewer.Back()->isEnabled());
  viewer.Display(Row(10), false);
  EXPECT_EQ(viewer.windowTitle(), QStringLiteral("Record - 1/3"));
  EXPECT_FALSE(viewer.Back()->isEnabled());
  EXPECT_TRUE(viewer.Next()->isEnabled());

  viewer.Next()->click();
  EXPECT_EQ(CurrentId(), 20);
  EXPECT_EQ(viewer.windowTitle(), QStringLiteral("Record - 2/3"));
  viewer.Next()->click();
  EXPECT_EQ(viewer.windowTitle(), QStringLiteral("Record - 3/3"));
  EXPECT_FALSE(viewer.Next()->isEnabled());
  EXPECT_TRUE(viewer.Back()->isEnabled());
  viewer.Back()->click();
  EXPECT_EQ(CurrentId(), 20);
  // Without marking at once the first record counts when the user moves on.
  ASSERT_FALSE(viewer.Shown.empty());
  // Only the first entry is checked. The ASSERT before it is needed because front() on an empty
  // vector is undefined.
  EXPECT_EQ(viewer.Shown.front(), 10);
}

TEST_F(ViewerFixture, ARecordInsertedAheadMovesTheNumberUp) {
  viewer.Display(Row(20), false);
  EXPECT_EQ(viewer.windowTitle(), QStringLiteral("Record - 2/3"));
  // Id 5 sorts before 20, so the same record goes from 2/3 to 3/4. Id 40 below sorts after it and
  // changes only the total, to 3/5.
  table->Insert({5, QStringLiteral("early")});
  EXPECT_EQ(CurrentId(), 20);
  EXPECT_EQ(viewer.windowTitle(), QStringLiteral("Record - 3/4"));
  table->Insert({40, QStringLiteral("late")});
  EXPECT_EQ(viewer.windowTitle(), QStringLiteral("Record - 3/5"));
  EXPECT_TRUE(viewer.Next()->isEnabled());
}

TEST_F(ViewerFixture, ADeletedCurrentRecordIsForgotten) {
  viewer.Display(Row(20), false);
  ASSERT_TRUE(table->Delete({Variant(20)}));
  EXPECT_EQ(viewer.CurrentRow(), nullptr);
  EXPECT_EQ(viewer.windowTitle(), QStringLiteral("Record"));
  EXPECT_FALSE(viewer.Back()->isEnabled());
  EXPECT_FALSE(viewer.Next()->isEnabled());
  // Nothing reads the gone record afterwards.
  viewer.Next()->click();
  // Waits 100 ms longer than the delay, so a report still pending for the deleted row would come
  // due within the test.
  QTest::qWait(TdlgViewRecord::kShownDelay + 100);
  EXPECT_EQ(CurrentId(), -1);
}

TEST_F(ViewerFixture, ARecordOutsideTheViewHasNoPosition) {
  viewer.Display(Row(10), false);
  TRvsTable other(QStringLiteral("OTHER"));
  other.Columns()->Add(QStringLiteral("ID"), dtInteger);
  TRvsRecord* stranger = other.Insert({1});
  viewer.Display(stranger, false);
  // The viewer stood at 1/3 just before, so the old number and buttons must go when the new row is
  // not in the view.
  EXPECT_EQ(viewer.CurrentIndex(), -1);
  EXPECT_EQ(viewer.windowTitle(), QStringLiteral("Record"));
  EXPECT_FALSE(viewer.Back()->isEnabled());
  EXPECT_FALSE(viewer.Next()->isEnabled());
}

TEST_F(ViewerFixture, DisplayTwiceShowsOnceOnTheLastRecord) {
  int shows = 0;
  struct TShowCounter : QObject {
    int& Count;
    explicit TShowCounter(int& count) : Count(count) {}
    bool eventFilter(QObject*, QEvent* event) override {
      if (event->type() == QEvent::Show)
        ++Count;
      // False lets the event go on to the viewer; true would swallow it and the window would miss
      // its own show event.
      return false;
    }
  } counter(shows);
  viewer.installEventFilter(&counter);
  viewer.Display(Row(10), true);
  // No event loop runs between the two calls, so the second record replaces the first before the
  // posted show is handled.
  viewer.Display(Row(30), true);
  EXPECT_FALSE(viewer.isVisible()); // shown by the posted message, not inline
  QTest::qWait(10);
  EXPECT_TRUE(viewer.isVisible());
  EXPECT_EQ(CurrentId(), 30);
  EXPECT_EQ(viewer.windowTitle(), QStringLiteral("Record - 3/3"));
  // A later Display while it shows posts nothing more.
  viewer.Display(Row(20), true);
  QTest::qWait(10);
  EXPECT_EQ(shows, 1);

  // Marked at once: each record counts 500 ms after it became current.
  viewer.Shown.clear();
  // About 260 of the 500 ms have passed by the end of this wait, counting the 10 ms above, so
  // nothing may be logged yet.
  QTest::qWait(TdlgViewRecord::kShownDelay / 2);
  EXPECT_TRUE(viewer.Shown.empty());
  QTRY_COMPARE_WITH_TIMEOUT(viewer.Shown.size(), std::size_t(1), 1000);
  EXPECT_EQ(viewer.Shown.front(), 20);
  viewer.CloseButton()->click();
  EXPECT_FALSE(viewer.isVisible());
  viewer.removeEventFilter(&counter);
}

TEST_F(ViewerFixture, ClosingMarksOnlyWithASession) {
  bool session = false;
  // The lambda reads the local by reference, so changing it later changes the answer without
  // setting the callback again.
  viewer.SessionActive = [&] { return session; };
  viewer.Display(Row(10), false);
  QTest::qWait(10);
  viewer.CloseButton()->click();
  EXPECT_TRUE(viewer.Shown.empty());

  viewer.Display(Row(30), false);
  QTest::qWait(10);
  session = true;
  viewer.CloseButton()->click();
  // Comparing the whole list also proves that 10 was not reported late, when the second record
  // replaced it. The session began after Display, so its state at closing is what counts.
  EXPECT_EQ(viewer.Shown, std::vector<int>{30});
}

} // namespace
