// The schedule manager on a real schedule table with a hand-set clock.

#include "Core/Signals/zoSchedule.h"
#include "Platform/Rtl/Variant.h"
#include "libraries/Rvs/Source/Data/RvsColumns.h"
#include "libraries/Rvs/Source/Data/RvsRecordList.h"
#include "libraries/Rvs/Source/Data/RvsRecords.h"
#include "libraries/Rvs/Source/Data/RvsTables.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

// The table is a member and is attached by each test itself, so a test can choose which rows and
// which clock value are in place before SetTable. Firing is seen through fFired, which keeps the
// rows in the order they were announced.
class ScheduleTest : public ::testing::Test {
 protected:
  ScheduleTest() : fTable(QStringLiteral("SYS_SCHEDULE")) {
    fTable.Columns()->Add(QStringLiteral("ID"), dtInteger);
    fTable.Columns()->Add(QStringLiteral("FireTime"), dtDateTime);
    fTable.Columns()->Add(QStringLiteral("Status"), dtString);
    fTable.Columns()->Add(QStringLiteral("LastDate"), dtDateTime);
    fTable.Columns()->Add(QStringLiteral("LastTime"), dtDateTime);
    fTable.Columns()->Add(QStringLiteral("Urgent"), dtString);
    fTable.Columns()->Add(QStringLiteral("Message"), dtString);
    fTable.SetPrimaryKey(QStringLiteral("ID"));
    fSchedule.OnFired = [this](TRvsRecord* row) { fFired.push_back(row); };
  }

  // The fire time is a time of day without a date. A lastDate left at its default has the value 0
  // and is stored as Null in both LastDate and LastTime, which is how a row that has not fired yet
  // looks.
  TRvsRecord* Row(int id, int hour, int minute, const char* status, TDateTime lastDate = {}) {
    return fTable.Insert({id, Variant(EncodeTime(hour, minute, 0, 0)),
                          Variant(QLatin1String(status)),
                          lastDate.Value == 0 ? Variant::Null() : Variant(lastDate),
                          lastDate.Value == 0 ? Variant::Null() : Variant(lastDate),
                          Variant(QStringLiteral("Y")), Variant(QStringLiteral("Call"))});
  }

  // A TDateTime counts days, with the time as a fraction of one, so adding the two values gives a
  // moment: At(2, 12, 0) is 2 March plus 0.5.
  static TDateTime At(int day, int hour, int minute, int second = 0) {
    return TDateTime(EncodeDate(2026, 3, day).Value + EncodeTime(hour, minute, second, 0).Value);
  }

  TRvsTable fTable;
  TScheduleManager fSchedule;
  std::vector<TRvsRecord*> fFired;
};

TEST_F(ScheduleTest, AnArmedRowFiresOnceWhenItsTimeHasCome) {
  fSchedule.SetClock(At(2, 14, 0));
  TRvsRecord* due = Row(1, 14, 30, "A");
  TRvsRecord* later = Row(2, 18, 0, "A");
  fSchedule.SetTable(&fTable);

  // One second before 14:30 nothing may fire; at 14:30:00 exactly the row is due, so the
  // comparison includes the fire time itself.
  fSchedule.SetClock(At(2, 14, 29, 59));
  EXPECT_TRUE(fFired.empty());
  fSchedule.SetClock(At(2, 14, 30));
  EXPECT_EQ(fFired, std::vector<TRvsRecord*>{due});
  EXPECT_EQ(VarToStr(due->GetDataN(QStringLiteral("Status"))), QStringLiteral("L"));
  // Both columns receive the whole clock value, date and time together, not just the half their
  // names suggest.
  EXPECT_EQ(due->GetDataN(QStringLiteral("LastDate")).AsDateTime(), At(2, 14, 30));
  EXPECT_EQ(due->GetDataN(QStringLiteral("LastTime")).AsDateTime(), At(2, 14, 30));
  // The row now has status L, so later clock values on the same day pass it by. The 18:00 row is
  // still one minute short at 17:59.
  fSchedule.SetClock(At(2, 14, 31));
  fSchedule.SetClock(At(2, 17, 59));
  EXPECT_EQ(fFired.size(), 1u);
  EXPECT_EQ(VarToStr(later->GetDataN(QStringLiteral("Status"))), QStringLiteral("A"));
}

TEST_F(ScheduleTest, RowsFiredOnAnEarlierDayAreArmedAgainWhenTheTableIsAttached) {
  fSchedule.SetClock(At(3, 8, 0));
  // With the clock on 3 March, the row last fired on the 2nd is armed again by SetTable, and the
  // one fired at 7:00 on the 3rd keeps its L.
  TRvsRecord* yesterday = Row(1, 14, 30, "L", At(2, 14, 30));
  TRvsRecord* today = Row(2, 7, 0, "L", At(3, 7, 0));
  fSchedule.SetTable(&fTable);
  EXPECT_EQ(VarToStr(yesterday->GetDataN(QStringLiteral("Status"))), QStringLiteral("A"));
  EXPECT_EQ(VarToStr(yesterday->GetDataN(QStringLiteral("Urgent"))), QStringLiteral("N"));
  EXPECT_TRUE(yesterday->GetDataN(QStringLiteral("LastDate")).IsNull());
  EXPECT_TRUE(yesterday->GetDataN(QStringLiteral("LastTime")).IsNull());
  EXPECT_EQ(VarToStr(today->GetDataN(QStringLiteral("Status"))), QStringLiteral("L"));

  // The fire time 14:30 has passed by 14:45, and the row still fires: a clock that jumps over the
  // exact minute loses nothing. The 7:00 row is also past its time, but is not armed.
  fSchedule.SetClock(At(3, 14, 45));
  EXPECT_EQ(fFired, std::vector<TRvsRecord*>{yesterday});
}

TEST_F(ScheduleTest, TheSameClockTwiceChecksOnceAndNoTableChecksNothing) {
  fSchedule.SetClock(At(2, 9, 0));
  fSchedule.SetClock(At(2, 15, 0)); // no table: only stored
  EXPECT_EQ(fSchedule.Clock(), At(2, 15, 0));
  TRvsRecord* row = Row(1, 14, 30, "A");
  fSchedule.SetTable(&fTable);
  // The row is already due at 15:00, yet neither attaching the table nor repeating the stored
  // clock value runs a check. It takes a new value, 15:01 below, to fire it.
  fSchedule.SetClock(At(2, 15, 0));
  EXPECT_TRUE(fFired.empty());
  // Set back to armed by an edit: fires again the same day at the next new clock value.
  fSchedule.SetClock(At(2, 15, 1));
  ASSERT_EQ(fFired.size(), 1u);
  row->Edit();
  row->SetDataN(QStringLiteral("Status"), Variant(QStringLiteral("A")));
  row->SetDataN(QStringLiteral("LastDate"), Variant::Null());
  row->Post();
  // The edit armed the row again, but 15:01 is the value already stored, so the count stays at 1
  // until 15:02.
  fSchedule.SetClock(At(2, 15, 1));
  EXPECT_EQ(fFired.size(), 1u);
  fSchedule.SetClock(At(2, 15, 2));
  EXPECT_EQ(fFired.size(), 2u);
}

TEST_F(ScheduleTest, AHandlerThatDeletesRowsIsSafe) {
  fSchedule.SetClock(At(2, 9, 0));
  Row(1, 10, 0, "A");
  Row(2, 10, 0, "A");
  fSchedule.SetTable(&fTable);
  fSchedule.OnFired = [this](TRvsRecord* row) {
    fFired.push_back(row);
    // Two rows are due at the same moment and the handler removes the last record while the check
    // is still under way. The check must cope with the list shrinking under it: one row fires, and
    // the deleted one is not touched. Pointers kept in fFired may be stale after this, so only its
    // size is used.
    fTable.Records()->DeleteAt(fTable.Records()->Count() - 1);
  };
  fSchedule.SetClock(At(2, 10, 0));
  EXPECT_EQ(fFired.size(), 1u);
}

} // namespace
