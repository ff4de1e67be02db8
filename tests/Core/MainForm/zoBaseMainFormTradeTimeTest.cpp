// The commands of the trading-time, schedule and validation-rule windows: their enabling
// rules as tables of window, selection and options, and the commands over small real
// tables with a recording host and scripted questions.

#include "Core/MainForm/zoBaseMainFormTradeTime.h"

#include "TableCommandFakes.h"
#include "tests/support/ScriptedTaskDialogs.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace table_commands_test;

namespace {

// These strings serve twice: as the BrowserCode of a test window and as the reference codes in
// every snapshot from Window(), so being "in" a window here means that the two are equal.
const QString kTradeTime = QStringLiteral("TradeTime");
const QString kSchedule = QStringLiteral("Schedule");
const QString kValidation = QStringLiteral("ValidationView");

// Builds a snapshot with a browser open, deriving HasCurrent and RecordCount from `selected`: 0
// gives an empty window without a current record, 2 gives two records, both selected. Option flags
// such as EventsNeedConfirmation keep their defaults, so a case that needs one, or more records
// than are selected, sets it afterwards.
TTableCommandSnapshot Window(const QString& code, int selected, const QString& status = {}) {
  TTableCommandSnapshot s;
  s.BrowserActive = true;
  s.BrowserCode = code;
  s.TradeTimeCode = kTradeTime;
  s.ScheduleCode = kSchedule;
  s.ValidationViewCode = kValidation;
  s.SelectedCount = selected;
  s.HasCurrent = selected > 0;
  s.RecordCount = selected;
  s.SelectedStatus = status;
  return s;
}

// Stands in for the main window: each logging method appends its arguments to a vector, and the
// answers come from the public fields, which a test may change between calls. Order is kept within
// one vector but not between different ones. The record pointers are not owned and stay valid only
// as long as the table keeps the record, so after a deletion they may be counted but not read.
struct THostLog : ITableCommandsHost {
  struct TRun {
    QString Transaction;
    std::vector<TRvsRecord*> Records;
    QString Time; // "TIME" of the extra parameters, as text
    bool FinalReport;
  };
  bool ConfirmTransaction(const QString& text, const QString& transaction,
                          bool forceConfirm) override {
    // Question, transaction and force flag are joined so that one string comparison checks all
    // three, e.g. "delete 2 time events / OPR_TIME_RESET", with " / forced" at the end if forced.
    // The question is logged before the answer is given, so refused ones are counted too.
    Confirmations.push_back(text + " / " + transaction + (forceConfirm ? " / forced" : ""));
    return ConfirmAnswer;
  }
  void ExecuteMultiple(const QString& transaction, const InterfacePtr<IRvsContext>&,
                       const std::vector<TRvsRecord*>& records, const TRvsParams* extra,
                       bool finalReport) override {
    // `extra` may be null, which leaves Time empty; a run with a "TIME" parameter is told apart by
    // a non-empty text.
    Runs.push_back({transaction, records,
                    extra ? VarToStr(extra->Get(QStringLiteral("TIME"))) : QString(), finalReport});
    // The connection drops after the run has been logged, so a command that checks Connected()
    // between two runs sees the first succeed and then finds the session gone.
    if (DisconnectAfterFirstRun)
      IsConnected = false;
  }
  void ExecuteContext(const InterfacePtr<IRvsContext>& context) override {
    ContextRuns.push_back(context->GetCode());
  }
  bool Connected() override { return IsConnected; }
  bool ChangeEventTime(const QString& caption, const std::vector<TRvsRecord*>& records,
                       std::vector<TRvsRecord*>& ordered, TDateTime& time) override {
    ChangeCaptions.push_back(caption);
    // The order is reversed on purpose, so that a test can tell the dialog's order from the view's
    // order: rows 0, 1 come back as 1, 0. Both outputs are filled even when the answer is false,
    // so a command that ignored the refusal would have everything it needs to send and would show
    // up in Runs.
    ordered.assign(records.rbegin(), records.rend());
    time = NewTime;
    return ChangeAnswer;
  }
  bool HasScheduleTable() override { return ScheduleTable; }
  void EditScheduleEvent(TRvsRecord* record) override { Edited.push_back(record); }
  void RemoveScheduleSignal(TRvsRecord* record) override { Signals.push_back(record); }
  void ShowValidationSetup(const TRvsParams& params) override {
    SetupParameter.push_back(VarToStr(params.Get(QStringLiteral("PARAMETER"))));
  }
  void UpdateSecsValidationFlag(TRvsRecord* rule) override {
    // The ID is copied out during the call, since the deleting commands remove the rule from the
    // table and a stored pointer could outlive its record.
    Flagged.push_back(VarToStr(rule->GetDataN(QStringLiteral("ID"))).toInt());
  }
  void FocusRow(int row) override { Focus.push_back(row); }

  // The defaults let a command run through to its end; a test switches off the one condition it is
  // about.
  bool ConfirmAnswer = true;
  bool ChangeAnswer = true;
  bool IsConnected = true;
  bool DisconnectAfterFirstRun = false;
  bool ScheduleTable = true;
  TDateTime NewTime = EncodeTime(11, 15, 0, 0);
  std::vector<QString> Confirmations, ContextRuns, ChangeCaptions, SetupParameter;
  std::vector<TRun> Runs;
  std::vector<TRvsRecord*> Edited, Signals;
  std::vector<int> Flagged, Focus;
};

// ID, TIME and STATUS; the events at the given times of 2024-03-01 and later days.
std::unique_ptr<TRvsTable> Events(const std::vector<TDateTime>& times) {
  // IDs count from 1, so the row at index i has ID i + 1. The key is the ID alone, which lets
  // several events share a time, and each event starts with status "A".
  auto table = std::make_unique<TRvsTable>(QStringLiteral("TRADETIME"));
  table->Columns()->Add(QStringLiteral("ID"), dtInteger);
  table->Columns()->Add(QStringLiteral("TIME"), dtDateTime);
  table->Columns()->Add(QStringLiteral("STATUS"), dtString)->SetLength(1);
  table->SetPrimaryKey(QStringLiteral("ID"));
  int id = 1;
  for (TDateTime time : times)
    table->Insert({id++, Variant(time), QStringLiteral("A")});
  return table;
}

// Rules carry nothing but their ID, numbered 1 to `count`, so row index 3 is the rule with ID 4.
std::unique_ptr<TRvsTable> Rules(int count) {
  auto table = std::make_unique<TRvsTable>(QStringLiteral("SYS_VALIDATION"));
  table->Columns()->Add(QStringLiteral("ID"), dtInteger);
  table->SetPrimaryKey(QStringLiteral("ID"));
  for (int id = 1; id <= count; ++id)
    table->Insert({id});
  return table;
}

} // namespace

// Each row pairs a snapshot with a rule function and the view it must return. The rules are plain
// functions of the snapshot, so no browser, table or host is needed here.
TEST(BaseMainFormTradeTimeTest, RulesFollowWindowSelectionAndOptions) {
  struct Case {
    const char* name;
    TTableCommandSnapshot s;
    TTableCommandView (*rule)(const TTableCommandSnapshot&);
    TTableCommandView expected;
  };
  TTableCommandSnapshot none;
  TTableCommandSnapshot security = Window(QStringLiteral("Secs"), 1);
  security.SingleLocalSecurity = true;
  // The confirm rule is tested in steps: without EventsNeedConfirmation the command is hidden
  // whatever the status, and with it the command is shown, enabled for "U" and disabled for "A".
  TTableCommandSnapshot confirming = Window(kTradeTime, 1, QStringLiteral("U"));
  confirming.EventsNeedConfirmation = true;
  TTableCommandSnapshot confirmingActive = Window(kTradeTime, 1, QStringLiteral("A"));
  confirmingActive.EventsNeedConfirmation = true;
  // One rule is selected here, so a disabled result comes from the read-only option and not from
  // an empty selection.
  TTableCommandSnapshot readOnly = Window(kValidation, 1);
  readOnly.ValidationReadOnly = true;
  TTableCommandSnapshot emptyRules = Window(kValidation, 0);
  TTableCommandSnapshot oneOfThree = Window(kValidation, 1);
  // RecordCount is raised above the selection, to resemble a window in which one record of three
  // is selected.
  oneOfThree.RecordCount = 3;
  // The first flag is visibility and the second is Enabled: `off` is shown but cannot be used,
  // `hidden` is not shown at all.
  const TTableCommandView on{true, true}, off{true, false}, hidden{false, false};
  const Case cases[] = {
      {"set without a browser", none, AdminTimeSetRule, off},
      {"set in the trading-time window", Window(kTradeTime, 0), AdminTimeSetRule, on},
      {"set on one local security", security, AdminTimeSetRule, on},
      {"set on the securities without one", Window(QStringLiteral("Secs"), 2), AdminTimeSetRule,
       off},
      {"security operation on one security", security, AdminSecOperationRule, on},
      {"security operation in trading time", Window(kTradeTime, 1), AdminSecOperationRule, off},
      {"edit one event", Window(kTradeTime, 1, QStringLiteral("A")), AdminTimeEditRule, on},
      {"edit a locked event", Window(kTradeTime, 1, QStringLiteral("L")), AdminTimeEditRule, off},
      {"edit two events", Window(kTradeTime, 2), AdminTimeEditRule, off},
      {"edit elsewhere", Window(kSchedule, 1), AdminTimeEditRule, off},
      {"confirm hidden without confirmations", Window(kTradeTime, 1, QStringLiteral("U")),
       AdminTimeConfirmRule, hidden},
      {"confirm an unconfirmed event", confirming, AdminTimeConfirmRule, on},
      {"confirm a confirmed event", confirmingActive, AdminTimeConfirmRule, off},
      {"reset one event", Window(kTradeTime, 1, QStringLiteral("A")), AdminTimeResetRule, on},
      {"reset a locked event", Window(kTradeTime, 1, QStringLiteral("L")), AdminTimeResetRule, off},
      {"reset two events", Window(kTradeTime, 2), AdminTimeResetRule, on},
      {"reset nothing", Window(kTradeTime, 0), AdminTimeResetRule, off},
      {"change time with a record", Window(kTradeTime, 1), AdminTimeChangeTimeRule, on},
      {"change time without one", Window(kTradeTime, 0), AdminTimeChangeTimeRule, off},
      {"validation setup", Window(QStringLiteral("Secs"), 0), ValidationSetupRule, on},
      {"validation setup read-only", readOnly, ValidationSetupRule, off},
      {"validation edit one", oneOfThree, ValidationEditRule, on},
      {"validation edit read-only", readOnly, ValidationEditRule, off},
      {"validation edit two", Window(kValidation, 2), ValidationEditRule, off},
      {"validation edit elsewhere", Window(kTradeTime, 1), ValidationEditRule, off},
      {"validation delete two", Window(kValidation, 2), ValidationDeleteRule, on},
      {"validation delete none", emptyRules, ValidationDeleteRule, off},
      {"validation delete read-only", readOnly, ValidationDeleteRule, off},
      {"validation delete all", oneOfThree, ValidationDeleteAllRule, on},
      {"validation delete all of nothing", emptyRules, ValidationDeleteAllRule, off},
  };
  for (const Case& c : cases) {
    // All cases share one EXPECT_EQ, so the trace is what names the failing row; the expectation
    // does not stop the loop, and the remaining cases are still checked.
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.rule(c.s), c.expected);
  }
  // Appending needs the schedule window only; modifying and removing a current record.
  EXPECT_TRUE(ScheduleModifyRule(Window(kSchedule, 0), true).Enabled);
  // The second argument is true for appending. With no record the same window gives enabled for
  // true and disabled for false, and in another window even true together with a selected record
  // is not enough.
  EXPECT_FALSE(ScheduleModifyRule(Window(kSchedule, 0), false).Enabled);
  EXPECT_TRUE(ScheduleModifyRule(Window(kSchedule, 1), false).Enabled);
  EXPECT_FALSE(ScheduleModifyRule(Window(kTradeTime, 1), true).Enabled);
}

// Takes three snapshots of one browser: with neither bookmark nor current record, with a current
// record only, and with two bookmarks beside it. RecordCount comes from the table, so it is 3 even
// while nothing is selected.
TEST(BaseMainFormTradeTimeTest, TheSnapshotCountsBookmarksElseTheCurrentRecord) {
  auto table = Events({EncodeTime(10, 0, 0, 0), EncodeTime(10, 0, 0, 0), EncodeTime(11, 0, 0, 0)});
  TFakeBrowser browser(table.get(), kTradeTime);
  TTableCommandSnapshot s;
  TakeBrowserSnapshot(&browser, s);
  EXPECT_EQ(s.BrowserCode, kTradeTime);
  EXPECT_EQ(s.SelectedCount, 0);
  EXPECT_EQ(s.RecordCount, 3);
  browser.Current = browser.Row(2);
  browser.Row(2)->Edit();
  browser.Row(2)->SetDataN(QStringLiteral("STATUS"), QStringLiteral("L"));
  browser.Row(2)->Post();
  // A fresh snapshot is used for each call, so that values left by the previous one cannot satisfy
  // the checks; the empty status expected below would otherwise be mixed up with the earlier "L".
  s = TTableCommandSnapshot{};
  TakeBrowserSnapshot(&browser, s);
  EXPECT_EQ(s.SelectedCount, 1);
  EXPECT_EQ(s.SelectedStatus, QStringLiteral("L"));
  // Row 2 stays current while rows 0 and 1 are bookmarked. A count of 2 and not 3 shows that
  // bookmarks replace the current record, and the empty status shows that its "L" is not taken
  // over either.
  browser.Select({0, 1});
  s = TTableCommandSnapshot{};
  TakeBrowserSnapshot(&browser, s);
  EXPECT_EQ(s.SelectedCount, 2);
  EXPECT_TRUE(s.SelectedStatus.isEmpty());
}

TEST(BaseMainFormTradeTimeTest, EventTimesCompareAsTimesOfDay) {
  // Row 1 is exactly one day after row 0, and row 2 is one millisecond after row 0 on the same
  // day. Comparing full date-times would reject the first pair, and comparing to the second would
  // accept the other.
  auto table =
      Events({EncodeDateTime(2024, 3, 1, 10, 0, 0, 0), EncodeDateTime(2024, 3, 2, 10, 0, 0, 0),
              EncodeDateTime(2024, 3, 1, 10, 0, 0, 1)});
  TFakeBrowser browser(table.get(), kTradeTime);
  // The same clock time on two days is the same event time; a millisecond apart is not.
  EXPECT_TRUE(SameEventTimes({browser.Row(0), browser.Row(1)}, QStringLiteral("TIME")));
  EXPECT_FALSE(SameEventTimes({browser.Row(0), browser.Row(2)}, QStringLiteral("TIME")));
  // A single event has nothing to differ from, so the check passes.
  EXPECT_TRUE(SameEventTimes({browser.Row(2)}, QStringLiteral("TIME")));
}

// The number of events picks the route. One event goes through ExecuteContext without a call to
// ConfirmTransaction; several go through ConfirmTransaction and, if it is accepted, a single
// ExecuteMultiple.
TEST(BaseMainFormTradeTimeTest, DeletingEventsAsksInSingularOrPlural) {
  auto table = Events({EncodeTime(10, 0, 0, 0), EncodeTime(10, 30, 0, 0), EncodeTime(11, 0, 0, 0)});
  TFakeBrowser browser(table.get(), kTradeTime);
  THostLog host;
  // One event: the action's own context with its single-event confirmation.
  browser.Current = browser.Row(1);
  AdminTimeResetExecute(host, &browser, browser.Context);
  // The fake host logs the context's code, which for this browser is the trading-time code.
  EXPECT_EQ(host.ContextRuns, std::vector<QString>{kTradeTime});
  EXPECT_TRUE(host.Runs.empty());
  // One bookmarked row is still a single event.
  browser.Select({2});
  AdminTimeResetExecute(host, &browser, browser.Context);
  EXPECT_EQ(host.ContextRuns.size(), 2u);
  // Two: the plural question and one run over both, with its final report.
  browser.Select({0});
  AdminTimeResetExecute(host, &browser, browser.Context);
  ASSERT_EQ(host.Confirmations.size(), 1u);
  EXPECT_EQ(host.Confirmations[0], QStringLiteral("delete 2 time events / OPR_TIME_RESET"));
  ASSERT_EQ(host.Runs.size(), 1u);
  EXPECT_EQ(host.Runs[0].Transaction, QStringLiteral("OPR_TIME_RESET"));
  // Row 2 was bookmarked before row 0, yet the run lists row 0 first: the records follow the view
  // and not the order of selection.
  EXPECT_EQ(host.Runs[0].Records, (std::vector<TRvsRecord*>{browser.Row(0), browser.Row(2)}));
  EXPECT_TRUE(host.Runs[0].FinalReport);
  // Refused: nothing runs.
  host.ConfirmAnswer = false;
  AdminTimeResetExecute(host, &browser, browser.Context);
  // The one entry is that of the accepted call above; a refused call must add none.
  EXPECT_EQ(host.Runs.size(), 1u);
}

// A time change is sent as two runs, OPR_TIME_RESET and then OPR_TIME_SET, after a check that the
// times agree and after the dialog. The blocks stop the command at each of these points in turn.
TEST(BaseMainFormTradeTimeTest, ChangingTimeNeedsEventsOfOneTime) {
  auto table = Events({EncodeTime(10, 0, 0, 0), EncodeTime(10, 0, 0, 0), EncodeTime(11, 0, 0, 0)});
  TFakeBrowser browser(table.get(), kTradeTime);
  THostLog host;
  {
    // Two events of different times: the notice, and nothing is sent.
    tt_test::ScriptedTaskDialogs dialogs;
    // The reply is scripted before the command runs, together with the text the notice must show.
    dialogs.Answer(mrClose, QStringLiteral("All selected events must have the same time"));
    browser.Select({0, 2});
    EXPECT_FALSE(AdminTimeChangeTimeExecute(host, &browser, browser.Context, QStringLiteral("TIME"),
                                            QStringLiteral("Change")));
    EXPECT_EQ(dialogs.Questions().size(), 1u);
    EXPECT_TRUE(host.Runs.empty());
    // No caption was logged, so the check of the times comes before the dialog for the new time is
    // opened.
    EXPECT_TRUE(host.ChangeCaptions.empty());
  }
  // Because Select adds to the selection, keeping rows 0 and 2 would make it 10:00, 10:00 and
  // 11:00, and the command would stop at the notice again.
  browser.Selection->Clear();
  browser.Select({0, 1});
  // Cancelled in the dialog: nothing is sent.
  host.ChangeAnswer = false;
  EXPECT_FALSE(AdminTimeChangeTimeExecute(host, &browser, browser.Context, QStringLiteral("TIME"),
                                          QStringLiteral("Change")));
  // The host filled in the order and the new time before refusing, so the empty log shows that the
  // command obeys the answer itself.
  EXPECT_TRUE(host.Runs.empty());
  // Confirmed: removal in view order without a report, then creation in the dialog's order
  // at the new time.
  host.ChangeAnswer = true;
  EXPECT_TRUE(
      AdminTimeChangeTimeExecute(host, &browser, browser.Context, QStringLiteral("TIME"),
                                 QStringLiteral("change time/sequence for %d %[event;events]")));
  // The template is filled with the number of events: for 2, %d becomes "2" and %[event;events]
  // takes its second form.
  EXPECT_EQ(host.ChangeCaptions.back(), QStringLiteral("change time/sequence for 2 events"));
  ASSERT_EQ(host.Runs.size(), 2u);
  EXPECT_EQ(host.Runs[0].Transaction, QStringLiteral("OPR_TIME_RESET"));
  EXPECT_EQ(host.Runs[0].Records, (std::vector<TRvsRecord*>{browser.Row(0), browser.Row(1)}));
  EXPECT_FALSE(host.Runs[0].FinalReport);
  EXPECT_EQ(host.Runs[1].Transaction, QStringLiteral("OPR_TIME_SET"));
  // Rows 1, 0 is the reversed order returned by the fake dialog, which shows that the creation
  // uses that list and not the selection.
  EXPECT_EQ(host.Runs[1].Records, (std::vector<TRvsRecord*>{browser.Row(1), browser.Row(0)}));
  // Checks that a time was passed at all, without relying on how it is written as text; the field
  // would be empty if the run had come without extra parameters.
  EXPECT_FALSE(host.Runs[1].Time.isEmpty());
  EXPECT_TRUE(host.Runs[1].FinalReport);
  // The session went away during the removal: no creation.
  host.Runs.clear();
  host.DisconnectAfterFirstRun = true;
  // The result is true even though the second run is skipped, so true means that the change was
  // confirmed and begun, not that the events were created again.
  EXPECT_TRUE(AdminTimeChangeTimeExecute(host, &browser, browser.Context, QStringLiteral("TIME"),
                                         QStringLiteral("Change")));
  EXPECT_EQ(host.Runs.size(), 1u);
}

TEST(BaseMainFormTradeTimeTest, TradeTimeCellsAndScheduleRows) {
  // The first flag wins: the result is empty although the second flag is set too and both a
  // remaining time and a text are given.
  EXPECT_EQ(TradeTimeKeyText(true, true, 0.5, QStringLiteral("hh:nn:ss"), QStringLiteral("x")),
            QString());
  // 0.5 hours of life left.
  EXPECT_EQ(TradeTimeKeyText(false, true, 1.0 / 48, QStringLiteral("hh:nn:ss"),
                             QStringLiteral("10:00:00")),
            QStringLiteral("00:30:00"));
  // With both flags false the given text comes back unchanged, and the remaining time of 0 plays
  // no part.
  EXPECT_EQ(
      TradeTimeKeyText(false, false, 0, QStringLiteral("hh:nn:ss"), QStringLiteral("10:00:00")),
      QStringLiteral("10:00:00"));
  // Over a trading-time table: only the key time column of an unconfirmed event changes.
  auto table = Events({EncodeTime(10, 30, 0, 0), EncodeTime(10, 40, 0, 0), TDateTime()});
  TFakeBrowser browser(table.get(), kTradeTime);
  browser.Row(0)->Edit();
  browser.Row(0)->SetDataN(QStringLiteral("STATUS"), QStringLiteral("U"));
  browser.Row(0)->Post();
  TRvsColumn* time = table->Columns()->FindColumn(QStringLiteral("TIME"));
  TRvsColumn* status = table->Columns()->FindColumn(QStringLiteral("STATUS"));
  // The current time is passed in, so the countdown can be foretold: row 0 at 10:30 minus 10:00
  // leaves 00:30:00.
  const TDateTime now = EncodeTime(10, 0, 0, 0);
  const QString format = QStringLiteral("hh:nn:ss");
  EXPECT_EQ(TradeTimeCellText(time, browser.Row(0), now, format, QStringLiteral("10:30:00")),
            QStringLiteral("00:30:00"));
  EXPECT_EQ(TradeTimeCellText(status, browser.Row(0), now, format, QStringLiteral("U")),
            QStringLiteral("U"));
  EXPECT_EQ(TradeTimeCellText(time, browser.Row(1), now, format, QStringLiteral("10:40:00")),
            QStringLiteral("10:40:00"));
  // An event without a time gives an empty cell in place of the "00:00:00" it was handed.
  EXPECT_EQ(TradeTimeCellText(time, browser.Row(2), now, format, QStringLiteral("00:00:00")),
            QString());
  // The style needs both the key time column and an unconfirmed event. The next two checks each
  // take away one of these, and the overload with two flags states the same condition without a
  // table.
  EXPECT_EQ(TradeTimeCellStyle(time, browser.Row(0)), QStringLiteral("Confirm"));
  EXPECT_TRUE(TradeTimeCellStyle(status, browser.Row(0)).isEmpty());
  EXPECT_TRUE(TradeTimeCellStyle(time, browser.Row(1)).isEmpty());
  EXPECT_EQ(TradeTimeCellStyle(true, true), QStringLiteral("Confirm"));
  EXPECT_TRUE(TradeTimeCellStyle(false, true).isEmpty());
  EXPECT_TRUE(TradeTimeCellStyle(true, false).isEmpty());
}

TEST(BaseMainFormTradeTimeTest, ScheduleEventsAreEditedAndRemovedAfterTheQuestion) {
  auto table = std::make_unique<TRvsTable>(QStringLiteral("SYS_SCHEDULE"));
  table->Columns()->Add(QStringLiteral("ID"), dtInteger);
  table->Columns()->Add(QStringLiteral("FireTime"), dtDateTime);
  table->SetPrimaryKey(QStringLiteral("ID"));
  TRvsRecord* first = table->Insert({1, Variant(TDateTime(EncodeTime(9, 45, 0, 0)))});
  table->Insert({2, Variant(TDateTime(EncodeTime(12, 0, 0, 0)))});
  // The highlight flag is what makes a schedule row bold; ScheduleModifyExecute clears it again
  // further down.
  first->SetRowFlags(TRvsRecordFlags{rfHighlight});
  EXPECT_TRUE(ScheduleRowBold(first));
  THostLog host;

  ScheduleAppendExecute(host);
  // The table stays switched off for the rest of the test. Appending then does nothing, so the two
  // calls leave a single null entry, null standing for a new event. Modifying and removing an
  // existing record still work.
  host.ScheduleTable = false;
  ScheduleAppendExecute(host);
  EXPECT_EQ(host.Edited, std::vector<TRvsRecord*>{nullptr});

  ScheduleModifyExecute(host, first);
  EXPECT_FALSE(ScheduleRowBold(first));
  EXPECT_EQ(host.Signals, std::vector<TRvsRecord*>{first});
  // Modifying removes the event's signal and opens that same record for editing, where appending
  // passed null.
  EXPECT_EQ(host.Edited.back(), first);

  tt_test::ScriptedTaskDialogs dialogs;
  // The question shows the record's FireTime in the format handed to the command, here 9:45 as
  // "09:45:00".
  dialogs.Answer(mrNo, QStringLiteral("Remove event scheduled at 09:45:00?"));
  EXPECT_FALSE(ScheduleRemoveExecute(host, first, QStringLiteral("hh:nn:ss")));
  EXPECT_EQ(table->Records()->Count(), 2);
  dialogs.Answer(mrYes);
  // This call takes the record out of the table, so `first` must not be read from here on.
  EXPECT_TRUE(ScheduleRemoveExecute(host, first, QStringLiteral("hh:nn:ss")));
  EXPECT_EQ(table->Records()->Count(), 1);
  // One signal was removed by the modification and one by this removal; the refused attempt added
  // none.
  EXPECT_EQ(host.Signals.size(), 2u);
}

TEST(BaseMainFormTradeTimeTest, ValidationSetupFromTheSecuritiesAsksForPrice) {
  THostLog host;
  TRvsParams params;
  ValidationSetupExecute(host, params, false);
  ValidationSetupExecute(host, params, true);
  // With false no "PARAMETER" is given, which reads as an empty text; with true it is "PRICE".
  EXPECT_EQ(host.SetupParameter, (std::vector<QString>{QString(), QStringLiteral("PRICE")}));
}

// Covers a partial selection, deletion of the last row, and deletion of everything. Rules are
// flagged and removed from the highest row down, because removing a row shifts those after it:
// taking row 1 first would move row 3 to index 2.
TEST(BaseMainFormTradeTimeTest, DeletingRulesWalksBackAndKeepsTheFocusInside) {
  {
    // Two of four selected: the others stay; flagged from the last to the first.
    auto table = Rules(4);
    TFakeBrowser browser(table.get(), kValidation);
    THostLog host;
    browser.Current = browser.Row(1);
    browser.Select({1, 3});
    EXPECT_EQ(DeleteValidationRules(host, &browser, true), 2);
    // Rows 1 and 3 hold the rules with IDs 2 and 4, and the later row comes first.
    EXPECT_EQ(host.Flagged, (std::vector<int>{4, 2}));
    ASSERT_EQ(table->Records()->Count(), 2);
    // Row 1 was current and two rules are left, so index 1 still exists and keeps the focus; it
    // now holds the rule with ID 3.
    EXPECT_EQ(host.Focus, std::vector<int>{1});
    // The browser's data set must shrink together with the table, or the view would still count
    // deleted rules.
    EXPECT_EQ(table->Records()->Count(), browser.GetDataSet()->Count());
  }
  {
    // The last rule deleted: the focus goes to the new last row.
    auto table = Rules(3);
    TFakeBrowser browser(table.get(), kValidation);
    THostLog host;
    // Nothing is bookmarked, so the current record is the one deleted. Its index 2 no longer
    // exists among the two rules left, and the focus moves back to 1.
    browser.Current = browser.Row(2);
    EXPECT_EQ(DeleteValidationRules(host, &browser, true), 1);
    EXPECT_EQ(host.Flagged, std::vector<int>{3});
    EXPECT_EQ(host.Focus, std::vector<int>{1});
  }
  {
    // All after the forced question; refused, nothing goes.
    auto table = Rules(3);
    TFakeBrowser browser(table.get(), kValidation);
    THostLog host;
    host.ConfirmAnswer = false;
    // Neither a bookmark nor a current record is set: this command works on the whole table,
    // whatever is selected. A refusal returns 0, the number of rules deleted.
    EXPECT_EQ(ValidationDeleteAllExecute(host, &browser, QStringLiteral("delete all records"),
                                         QStringLiteral("ValidationDeleteAll")),
              0);
    EXPECT_EQ(table->Records()->Count(), 3);
    host.ConfirmAnswer = true;
    EXPECT_EQ(ValidationDeleteAllExecute(host, &browser, QStringLiteral("delete all records"),
                                         QStringLiteral("ValidationDeleteAll")),
              3);
    EXPECT_EQ(host.Confirmations.back(),
              QStringLiteral("delete all records / ValidationDeleteAll / forced"));
    EXPECT_EQ(table->Records()->Count(), 0);
    // Exactly three flags, from the last rule to the first, also show that the refused call
    // flagged nothing.
    EXPECT_EQ(host.Flagged, (std::vector<int>{3, 2, 1}));
  }
}
