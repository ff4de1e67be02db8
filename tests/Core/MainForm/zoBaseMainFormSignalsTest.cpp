// The main window's signals and schedule logged on to the local exchange: the schedule's
// entry, a schedule row firing on the server's clock and raising its signal, an urgent row
// opening at once, and the counts cleared when the session goes.

#include "Core/MainForm/zoBaseMainForm.h"
#include "Core/Session/zoUlso.h"
#include "Core/Signals/zoSchedule.h"
#include "Core/Signals/zoSignals.h"
#include "Platform/Rtl/Variant.h"
#include "libraries/Rvs/Source/Data/RvsColumns.h"
#include "libraries/Rvs/Source/Data/RvsRecords.h"
#include "libraries/Rvs/Source/Data/RvsTables.h"
#include "tests/support/FakeMainWindowUi.h"
#include "tests/support/JxtWorkerFixture.h"
#include "tests/support/MainFormExchangeTest.h"

#include <gtest/gtest.h>
#include <vector>

using namespace core_test;

namespace {

// The constant exists for its initialiser, which registers the Qt environment before main() runs
// the tests. GoogleTest takes ownership of the object.
const auto* const kQt = ::testing::AddGlobalTestEnvironment(new TQtEnvironment);

// Keeps the records handed over as urgent schedule events, in order of arrival. They are pointers
// to rows of the test's own table, not copies.
class TScheduleUi : public tt_test::FakeMainWindowUi {
 public:
  std::vector<TRvsRecord*> urgent;
  void ShowScheduleEvent(TRvsRecord* event) override { urgent.push_back(event); }
};

class BaseMainFormSignalsTest : public tt_test::MainFormExchangeTest {
 protected:
  BaseMainFormSignalsTest() : MainFormExchangeTest("base-main-form-signals") {}
  TScheduleUi fUi;
};

TEST_F(BaseMainFormSignalsTest, AScheduleRowFiresOnTheServersClockAndSignals) {
  tt_test::ExchangeSimOptions options = tt_test::FxMarketOptions();
  // The two literals join into one configuration line, which adds an administrator to the
  // exchange's users for the logon below.
  options.extraConfig = {"user MA0001 demoa firm=MB0001 name=\"Exchange Admin\" lang=E "
                         "type=32768 firmtype=8 role=TechAdmin"};
  tt_test::ExchangeSim sim{options};
  UseExchange(sim);
  TfmBaseMain main(fUi, fEdition, fEnv, LibraryFolder());
  main.SetConnection(&fProfile);
  main.Settings().ConfirmQuit = false;
  main.initialize();
  TSignalManager* signalMenu = main.SignalManager();
  ASSERT_NE(signalMenu, nullptr);
  EXPECT_EQ(main.GetSignalManager(), signalMenu);
  // The schedule's entry comes first, with its separator after it.
  ASSERT_EQ(signalMenu->Entries().size(), 2u);
  EXPECT_EQ(signalMenu->Entries()[0].Code, QStringLiteral("Schedule"));
  EXPECT_TRUE(signalMenu->Entries()[1].Separator);
  TSignalItem* schedule = signalMenu->ItemByCode(QStringLiteral("Schedule"));
  ASSERT_NE(schedule, nullptr);
  EXPECT_EQ(schedule->Position, 20);

  // Shown by the user's rights: none before the logon, the administrator's after it.
  EXPECT_FALSE(signalMenu->Entries()[0].Visible);
  QueueLogon(fUi, QStringLiteral("MA0001"), QStringLiteral("demoa"));
  ASSERT_TRUE(main.Connect(fProfile));
  // The wait also ends on an error, so a refused logon fails at the next assertion with its text
  // instead of running into the timeout.
  ASSERT_TRUE(PumpUntil([&] { return fUi.sessionsOpened > 0 || !fUi.errors.isEmpty(); }));
  ASSERT_EQ(fUi.sessionsOpened, 1) << fUi.errors.join(u'\n').toStdString();
  EXPECT_TRUE(signalMenu->Entries()[0].Visible);
  // A value of 0 means that no server time has arrived yet, and the fire times below are computed
  // from it.
  ASSERT_TRUE(PumpUntil([&] { return main.Ulso()->SystemDateTime().Value != 0; }));
  const TDateTime server = main.Ulso()->SystemDateTime();
  // Row 3 is due at 23:59:59 and must still lie ahead when it is checked. A server time of
  // 23:58:00 or earlier leaves at least 119 seconds for that.
  if (TimeOf(server).Value > EncodeTime(23, 58, 0, 0).Value)
    GTEST_SKIP() << "the server's day ends before a row could come due";

  TRvsTable table(QStringLiteral("SYS_SCHEDULE"));
  for (const char* name : {"FireTime", "LastDate", "LastTime"})
    table.Columns()->Add(QLatin1String(name), dtDateTime);
  for (const char* name : {"Status", "Urgent", "Message"})
    table.Columns()->Add(QLatin1String(name), dtString);
  table.Columns()->Add(QStringLiteral("ID"), dtInteger);
  table.SetPrimaryKey(QStringLiteral("ID"));
  // The values follow the order in which the columns were added, with ID last. TimeOf drops the
  // date, so a row carries just a time of day.
  const auto row = [&](int id, TDateTime fireTime, const char* urgent) {
    return table.Insert({Variant(TimeOf(fireTime)), Variant::Null(), Variant::Null(),
                         Variant(QStringLiteral("A")), Variant(QLatin1String(urgent)),
                         Variant(QStringLiteral("Call")), id});
  };
  // TDateTime counts in days, so one minute is 1/1440.
  const TDateTime aMinuteAgo(server.Value - 1.0 / kMinsPerDay);
  TRvsRecord* due = row(1, aMinuteAgo, "N");
  TRvsRecord* urgent = row(2, aMinuteAgo, "Y");
  TRvsRecord* later = row(3, EncodeTime(23, 59, 59, 0), "N");
  main.ScheduleManager()->SetTable(&table);

  // The session timer sets the schedule's clock; the signal shows with the next tick.
  ASSERT_TRUE(PumpUntil([&] { return schedule->Caption.endsWith(QStringLiteral("\t1/1")); }))
      << schedule->Caption.toStdString();
  // Three outcomes are told apart: row 1 goes from "A" to "L" and is highlighted, row 2 goes to
  // the UI without a highlight, and row 3 keeps its "A".
  EXPECT_EQ(VarToStr(due->GetDataN(QStringLiteral("Status"))), QStringLiteral("L"));
  EXPECT_TRUE(due->RowFlags().Contains(rfHighlight));
  EXPECT_EQ(fUi.urgent, std::vector<TRvsRecord*>{urgent});
  EXPECT_FALSE(urgent->RowFlags().Contains(rfHighlight));
  EXPECT_EQ(VarToStr(later->GetDataN(QStringLiteral("Status"))), QStringLiteral("A"));
  // Row 1 alone counts as signalled; the urgent row adds nothing to either count.
  EXPECT_EQ(schedule->EverSignalled.Count(), 1);
  EXPECT_EQ(signalMenu->TotalActivated(), 1);

  // The session's end forgets the signalled rows.
  main.Disconnect();
  ASSERT_TRUE(PumpUntil([&] { return main.ConnectionState() == mcsDisconnected; }));
  EXPECT_EQ(schedule->EverSignalled.Count(), 0);
  EXPECT_EQ(signalMenu->TotalActivated(), 0);
  // The table is declared after the main window and so is destroyed before it. Detaching it here
  // keeps the schedule manager from holding a pointer to a dead table.
  main.ScheduleManager()->SetTable(nullptr);
}

} // namespace
