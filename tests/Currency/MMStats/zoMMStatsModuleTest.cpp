// The market makers' statistics module over hand-made MM_STATS and EXT_MMSTATS tables: the
// breach flags and signals row by row, the replayed rows, the breach time, the colouring of
// both helpers, the actions the edition does not use, and the helpers of a new store.

#include "Currency/zoMMStatsModule.h"

#include "Base/zoSettings.h"
#include "Core/Signals/zoInterfaces.h"
#include "libraries/Rvs/Source/Data/RvsColumns.h"
#include "libraries/Rvs/Source/Data/RvsRecordList.h"
#include "libraries/Rvs/Source/Data/RvsRecords.h"
#include "libraries/Rvs/Source/Data/RvsStore.h"
#include "libraries/Rvs/Source/Data/RvsTables.h"
#include "libraries/Rvs/Source/Evaluator/Fixed.h"
#include "libraries/TarvoDraw/Source/TarvoStyle.h"
#include "tests/Currency/support/EditionSettings.h"
#include "tests/support/TempFolder.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Reads the bytes as Latin-1, one character each, so it suits the ASCII names and values in these
// tests; Cyrillic text would come out garbled.
QString Q(const char* text) {
  return QString::fromLatin1(text);
}

// The result is a fraction of a day with no date part, so one helper serves both clock times and
// durations: At(10, 0) is 36000 / 86400 for ten o'clock, and At(0, 5) is 300 / 86400 for five
// minutes.
TDateTime At(int hours, int minutes, int seconds = 0) {
  return TDateTime((hours * 3600 + minutes * 60 + seconds) / 86400.0);
}

// The signal manager's calls, one text each.
class TRecordingSignals : public ISignalManager {
 public:
  // Like the delete and clear calls, this leaves no entry in Calls, so the lists the tests compare
  // hold nothing but signals and removals.
  bool AppendEvent(TRvsContextAction*, TCaptionStyle, const TSignalItemSettings*, int,
                   TSignalSeparator, bool) override {
    return true;
  }
  void DeleteEvent(TRvsContextAction*) override {}
  // The entry is the action's name plus the kind of call, for example "MMStats signal silent". The
  // record is left out, so a test that needs to tell rows apart has to do it by the order of the
  // calls.
  void SignalEvent(TRvsContextAction* action, const TRvsRecord*, bool silent) override {
    Calls << action->Name() + (silent ? Q(" signal silent") : Q(" signal"));
  }
  void RemoveEvent(TRvsContextAction* action, const TRvsRecord*, bool forget) override {
    Calls << action->Name() + (forget ? Q(" remove forget") : Q(" remove"));
  }
  void ClearEvents(TRvsContextAction*) override {}
  void ClearEvents() override {}
  QStringList Calls;
};

// One object plays the module's owner argument, its host and its source of signal settings, so a
// test can steer all three through `form`.
class TFakeMainForm : public TComponent, public IActionsModuleHost, public IMarketMakerSettings {
 public:
  void ActionsUpdate(TBasicAction*, const TActionEnabledFunc&, bool&) override {}
  bool IsAdministrator() override { return false; }
  void RvsExecuteActionUpdate(TBasicAction*) override {}
  // Every action is accessible, so a missing signal in a test cannot come from access rights.
  bool ActionAccessible(TRvsContextAction*) override { return true; }
  IRvsBrowser* GetActiveBrowser() override { return nullptr; }
  ISignalManager* GetSignalManager() override { return &Signals; }
  IShaderManager* GetShaderManager() override { return nullptr; }
  // With no broadcast manager, nothing reaches the module by itself: the fixture and the tests
  // pass each broadcast to HandleBroadcast directly.
  IBroadcastManager* GetBroadcastManager() override { return nullptr; }
  // There is no main store to fall back on; the tests give the store to CreateHelpers themselves.
  TRvsStore* GetMainStore() override { return nullptr; }
  void UpdateStatusText(const QString&) override {}
  // Counts the batches the module opens. The tests ask merely that it is above zero, so the module
  // may group its signals as it likes.
  void SignalManagerBeginUpdate() override { ++Batches; }
  void NotifySettingsChanged() override {}

  // Hands out the address of the member, not a copy, so a test that clears Enabled halfway through
  // changes what the module sees at its next row.
  TSignalItemSettings* GetSignalMMStats() override { return &Basic; }
  TSignalItemSettings* GetSignalMMStatsExt() override { return &Extended; }
  bool GetAlwaysLoad() override { return false; }

  TRecordingSignals Signals;
  int Batches = 0;
  // The row tests expect signals without touching Enabled first, so both items have to be enabled
  // as constructed.
  TSignalItemSettings Basic{Q("SignalMMStats"), Q("Basic"), QString()};
  TSignalItemSettings Extended{Q("SignalMMStatsExt"), Q("Extended"), QString()};
};

void Chars(TRvsTable* table, const char* name, int length) {
  table->Columns()->Add(Q(name), dtChars)->SetLength(length);
}

// MM_STATS in the layout that keeps the breach in SECBREACHED (`full`) or in the breach-time
// layout without PROCESSED, UPDATETIME and LEFTKEEPTIME.
TRvsTable* AddMMStats(TRvsStore& store, bool full) {
  // The module tells the layouts apart by the columns it finds, so adding or dropping one here can
  // switch the rule that a whole test runs under.
  TRvsTable* table = store.Tables()->Add(Q("MM_STATS"));
  Chars(table, "FIRMID", 12);
  Chars(table, "SECCODE", 12);
  Chars(table, "QUOTETYPE", 1);
  table->Columns()->Add(Q("SPREAD"), dtFixed);
  table->Columns()->Add(Q("SPREADLIMIT"), dtFixed);
  table->Columns()->Add(Q("MINBUY"), dtInteger);
  table->Columns()->Add(Q("VOLUME"), dtInteger);
  Chars(table, "BREACHFLAG", 1);
  table->Columns()->Add(Q("TOTALBREACHTIME"), dtTime);
  table->Columns()->Add(Q("ALLOWDBREACHTIME"), dtTime);
  // The start of the running breach, which the module writes itself; no test passes a value for
  // it.
  table->Columns()->Add(Q("BREACHTIME0"), dtDateTime);
  // Present in both layouts, so this column alone does not say which of them a table has.
  table->Columns()->Add(Q("SECBREACHED"), dtBoolean);
  if (full) {
    Chars(table, "PROCESSED", 1);
    table->Columns()->Add(Q("UPDATETIME"), dtTime);
    table->Columns()->Add(Q("LEFTKEEPTIME"), dtInteger);
    table->Columns()->Add(Q("FACTKEEPPERCENT"), dtDouble);
  }
  return table;
}

// This table has one layout, with PROCESSED, UPDATETIME and LEFTKEEPTIME always there, which lets
// it go through the same breach steps as the full MM_STATS.
TRvsTable* AddExtMMStats(TRvsStore& store) {
  TRvsTable* table = store.Tables()->Add(Q("EXT_MMSTATS"));
  Chars(table, "FIRMID", 12);
  Chars(table, "SCHEMANAME", 8);
  for (const char* name :
       {"CURRENTSPREADPERC", "MAXSPREADPERC", "MAXSPREADPERC1", "MAXSPREADPERC2"})
    table->Columns()->Add(Q(name), dtFixed);
  for (const char* name : {"TOTALBUYVOLUME", "MINSPREADVOLUMEBUY", "TOTALSELLVOLUME",
                           "MINSPREADVOLUMESELL", "LEFTKEEPTIME"})
    table->Columns()->Add(Q(name), dtInteger);
  table->Columns()->Add(Q("SECBREACHED"), dtBoolean);
  Chars(table, "PROCESSED", 1);
  table->Columns()->Add(Q("UPDATETIME"), dtTime);
  return table;
}

using TValues = std::vector<std::pair<const char*, Variant>>;

// The module bound to a fake main window, its helpers over a store of both tables; rows go
// in and change as the session's table observer hands them over: before the change (the new
// values in the row) and after it.
struct TModuleFixture {
  // Declared ahead of `form`, so it is destroyed after it and the tables outlive the fake window.
  TRvsStore store{Q("KQ")};
  TRvsTable* mmStats = nullptr;
  TRvsTable* extStats = nullptr;
  TFakeMainForm form;
  TmdlMMStats* module = nullptr;

  explicit TModuleFixture(bool full = true) {
    // Runs before any test makes a fixed-point Variant: the colouring tests create the fixture
    // first and their Fx values afterwards, and that order has to stay.
    RegisterFixedVariantType();
    mmStats = AddMMStats(store, full);
    extStats = AddExtMMStats(store);
    module = new TmdlMMStats(&form);
    module->initialize();
    module->Configure(&form, 110);
    module->SetBrowsers({module->MMStats(), module->MMStatsExt()});
    // The constructor replays by hand the messages a running program would send: the window's
    // creation, then the preparation for drawing. The helpers follow once both tables exist.
    TFormCreateBroadcast created(&form);
    module->HandleBroadcast(created);
    TBroadcast drawing(irPrepareDrawing);
    module->HandleBroadcast(drawing);
    module->CreateHelpers(nullptr, &store);
    // Must follow CreateHelpers, since there is no helper to set it on before. The lambda reads
    // Now at each call, so a test moves time by assigning Now. It captures this fixture, which
    // therefore must not be copied or moved, and helpers made by a later CreateHelpers call do not
    // get this clock from here.
    module->MMStatsTable()->Clock = [this] { return Now; };
  }

  // Every table other than mmStats is taken for the extended one, so rows of a second store must
  // not be sent through here.
  void Changed(TRvsTable* table, TRvsRecord* row, TUpdateReason reason, TUpdateMoment moment) {
    if (table == mmStats)
      module->MMStatsUpdate(row, reason, moment);
    else
      module->MMStatsExtUpdate(row, reason, moment);
  }
  // Columns missing from `values` stay null, which several cases use to mean "no limit" or "no
  // value".
  TRvsRecord* Insert(TRvsTable* table, const TValues& values) {
    std::unique_ptr<TRvsRecord> row = table->NewRow();
    for (const auto& [name, value] : values)
      row->SetDataN(Q(name), value);
    // The handler gets its first call while the row is filled but not yet in the table, and its
    // second once the row has been added.
    Changed(table, row.get(), urInsert, umBefore);
    table->Records()->Add(row.get());
    Changed(table, row.get(), urInsert, umAfter);
    // The table's list now holds the row. Without release() the unique_ptr would delete it on
    // return and leave the list with a dangling pointer.
    return row.release();
  }
  // Columns not named keep their earlier values, so successive updates build on each other. The
  // first handler call falls between Edit and Post, while the edit is still open, and the second
  // after Post has closed it; swapping these would take the comparison of old and new values away
  // from the module.
  void Update(TRvsTable* table, TRvsRecord* row, const TValues& values) {
    row->Edit();
    for (const auto& [name, value] : values)
      row->SetDataN(Q(name), value);
    Changed(table, row, urUpdate, umBefore);
    row->Post();
    Changed(table, row, urUpdate, umAfter);
  }
  // Empties the list as it returns it, so each expectation covers just the calls made since the
  // previous one.
  QStringList TakeCalls() { return std::exchange(form.Signals.Calls, QStringList()); }

  // Member initialisers run before the constructor's body, so the clock already stands at ten when
  // the helpers are bound.
  TDateTime Now = At(10, 0);
};

// A null flag counts as not breached, so a row whose flag was never written reads as kept.
bool Breached(TRvsRecord* row) {
  const Variant value = row->GetDataN(Q("SECBREACHED"));
  return !value.IsNull() && value.AsBoolean();
}

// An update whose UPDATETIME moved while LEFTKEEPTIME stood (not processed) breaches; the
// next with LEFTKEEPTIME moved keeps; a processed row never breaches; a row whose UPDATETIME
// goes is forgotten. Both tables follow the same steps, each with its own signal.
TEST(MMStatsModule, RowChangesFlagTheBreachAndSignalIt) {
  struct Step {
    const char* what;
    TValues values;
    bool breached;
    // The part of the recorded text after the action's name, so that one list of steps serves both
    // tables.
    const char* call;
  };
  // The steps add up on one row that starts at 10:00 with keep time 1800. At 10:01 and 10:02 the
  // keep time still stands, so both breach; at 10:03 it drops to 1799 and the row is kept. At
  // 10:04 it stands again, but PROCESSED is Y. Then 1798 comes with the time unmoved, which is no
  // breach, and last the time turns null while 1798 stands. Reordering the steps changes their
  // results.
  const std::vector<Step> steps = {
      {"update time moved, keep time stood", {{"UPDATETIME", At(10, 1)}}, true, "signal"},
      {"the same again", {{"UPDATETIME", At(10, 2)}}, true, "signal"},
      {"keep time moved too",
       {{"UPDATETIME", At(10, 3)}, {"LEFTKEEPTIME", Variant(1799)}},
       false,
       "remove forget"},
      {"processed", {{"UPDATETIME", At(10, 4)}, {"PROCESSED", Q("Y")}}, false, "remove forget"},
      {"not processed, only the keep time moved",
       {{"PROCESSED", Q("N")}, {"LEFTKEEPTIME", Variant(1798)}},
       false,
       "remove forget"},
      // Gone is a change: the flag follows the rule, the signal forgets the row all the same.
      {"update time gone", {{"UPDATETIME", Variant::Null()}}, true, "remove forget"},
  };
  for (const bool extended : {false, true}) {
    SCOPED_TRACE(extended ? "EXT_MMSTATS" : "MM_STATS");
    TModuleFixture f;
    TRvsTable* table = extended ? f.extStats : f.mmStats;
    const QString action = extended ? Q("MMStatsExt") : Q("MMStats");
    TRvsRecord* row = f.Insert(table, {{"FIRMID", Q("MB0002")},
                                       {"PROCESSED", Q("N")},
                                       {"UPDATETIME", At(10, 0)},
                                       {"LEFTKEEPTIME", Variant(1800)}});
    // The insert calls the handler twice, before and after, yet one entry is expected: the signal
    // manager hears of each change once, and for a row that is not breached that is a removal.
    EXPECT_EQ(f.TakeCalls(), QStringList{action + Q(" remove forget")});
    for (const Step& step : steps) {
      SCOPED_TRACE(step.what);
      f.Update(table, row, step.values);
      EXPECT_EQ(Breached(row), step.breached);
      // Exactly one call per step. A row that stays breached signals again at each update, and a
      // kept row sends its removal again too.
      EXPECT_EQ(f.TakeCalls(), QStringList{action + u' ' + Q(step.call)});
    }
    EXPECT_GT(f.form.Batches, 0);
    // A signal that is off hears nothing.
    (extended ? f.form.Extended : f.form.Basic).Enabled = false;
    // Each update above made one call, whether breached or kept, so an empty list here can come
    // only from the disabled item.
    f.Update(table, row, {{"UPDATETIME", At(10, 9)}});
    EXPECT_TRUE(f.TakeCalls().isEmpty());
  }
}

// Rows handed over again when a signal is set up anew are counted silently, unless the
// profile replays them.
TEST(MMStatsModule, CachedRowsAreSilentUnlessReplayed) {
  // Declared before the settings that live in it, so the folder is removed after they are gone.
  tt_test::TempFolder temp;
  tt_test::EditionSettings settings(temp.Path());
  for (const bool replay : {false, true}) {
    SCOPED_TRACE(replay ? "replay" : "no replay");
    // SettingsManager() is used here while the EditionSettings object above is alive. The flag is
    // set before the fixture is built, so the module works under it from the start.
    SettingsManager()->Profile()->Signals().Replay = replay;
    TModuleFixture f;
    TRvsRecord* row = f.Insert(f.mmStats, {{"PROCESSED", Q("N")},
                                           {"UPDATETIME", At(10, 0)},
                                           {"LEFTKEEPTIME", Variant(1800)},
                                           {"SECBREACHED", true}});
    // Drops what the insert itself signalled; the check below is about the cached call alone.
    f.TakeCalls();
    // A cached row has not changed, so the handler is called directly and once, without the before
    // and after pair. The row signals because its SECBREACHED is already true.
    f.module->MMStatsUpdate(row, urInsert, umCache);
    EXPECT_EQ(f.TakeCalls(),
              QStringList{replay ? Q("MMStats signal") : Q("MMStats signal silent")});
    TRvsRecord* extRow = f.Insert(f.extStats, {{"UPDATETIME", At(10, 0)}, {"SECBREACHED", true}});
    f.TakeCalls();
    f.module->MMStatsExtUpdate(extRow, urInsert, umCache);
    EXPECT_EQ(f.TakeCalls(),
              QStringList{replay ? Q("MMStatsExt signal") : Q("MMStatsExt signal silent")});
  }
}

// In the breach-time layout the terminal keeps the breach time running from when the breach
// began; with SECBREACHED, PROCESSED, UPDATETIME and LEFTKEEPTIME the flag is ignored and the
// exchange's time stands.
TEST(MMStatsModule, BreachTimeRunsOnlyInTheBreachTimeLayout) {
  {
    TModuleFixture f(false);
    // cBreach is set in the breach-time layout and null in the full one, so it shows which rule
    // the helper has picked.
    ASSERT_NE(f.module->MMStatsTable()->cBreach, nullptr);
    TRvsRecord* breached =
        f.Insert(f.mmStats, {{"BREACHFLAG", Q("Y")}, {"TOTALBREACHTIME", At(0, 5)}});
    TRvsRecord* kept = f.Insert(f.mmStats, {{"BREACHFLAG", Q("N")}, {"TOTALBREACHTIME", At(0, 2)}});
    // The start is the clock less the time already used up: 10:00 - 0:05 = 9:55. The tolerance of
    // 1e-9 of a day is under a tenth of a millisecond.
    EXPECT_NEAR(VarToDateTime(breached->GetDataN(Q("BREACHTIME0"))).Value, At(9, 55).Value, 1e-9);
    EXPECT_TRUE(kept->GetIsNullN(Q("BREACHTIME0")));
    EXPECT_EQ(f.TakeCalls(), (QStringList{Q("MMStats signal"), Q("MMStats remove forget")}));
    f.Now = At(10, 1);
    TTarvoSessionTimerBroadcast tick(true);
    f.module->HandleBroadcast(tick);
    // Recounted from the start, not added up tick by tick: 10:01 - 9:55 = 0:06. The tolerance of
    // 1e-6 of a day is just under 0.1 second.
    EXPECT_NEAR(VarToDateTime(breached->GetDataN(Q("TOTALBREACHTIME"))).Value, At(0, 6).Value,
                1e-6);
    // With no start in BREACHTIME0 there is nothing to count from, so the total given at insert
    // remains.
    EXPECT_NEAR(VarToDateTime(kept->GetDataN(Q("TOTALBREACHTIME"))).Value, At(0, 2).Value, 1e-6);
    // Offline the time stands.
    f.Now = At(10, 5);
    // At 10:05 a running count would give 0:10, so the 0:06 expected below shows that the offline
    // tick left the row alone.
    TTarvoSessionTimerBroadcast offline(false);
    f.module->HandleBroadcast(offline);
    EXPECT_NEAR(VarToDateTime(breached->GetDataN(Q("TOTALBREACHTIME"))).Value, At(0, 6).Value,
                1e-6);
  }
  {
    TModuleFixture f(true);
    EXPECT_EQ(f.module->MMStatsTable()->cBreach, nullptr);
    TRvsRecord* row = f.Insert(f.mmStats, {{"BREACHFLAG", Q("Y")},
                                           {"TOTALBREACHTIME", At(0, 5)},
                                           {"PROCESSED", Q("N")},
                                           {"UPDATETIME", At(10, 0)},
                                           {"LEFTKEEPTIME", Variant(1800)}});
    // BREACHFLAG is Y here as well, yet no start is stored, because this layout does not go by
    // that flag.
    EXPECT_TRUE(row->GetIsNullN(Q("BREACHTIME0")));
    // BREACHFLAG alone no longer signals.
    EXPECT_EQ(f.TakeCalls(), QStringList{Q("MMStats remove forget")});
    f.Now = At(10, 1);
    TTarvoSessionTimerBroadcast tick(true);
    f.module->HandleBroadcast(tick);
    // The clock moved on by a minute and the tick was an online one; a total counted by the
    // terminal would now be 0:06.
    EXPECT_NEAR(VarToDateTime(row->GetDataN(Q("TOTALBREACHTIME"))).Value, At(0, 5).Value, 1e-6);
  }
}

// One row, the column whose cell is asked about, and whether that cell should get the breach
// colour.
struct FormatCase {
  const char* what;
  TValues values;
  const char* column;
  bool coloured;
};

// Runs the cases over one helper: each row made afresh, the cell's colour entry asked.
template <typename THelper>
void CheckFormat(TModuleFixture& f, TRvsTable* table, THelper* helper,
                 const std::vector<FormatCase>& cases) {
  // The single entry sits at position 0, the index that BreachesIndex and BreachesExtIndex return;
  // an entry put in front of it would shift it.
  TTarvoCustomStyles styles;
  styles.Items().Add().SetName(Q("Breaches"));
  for (const FormatCase& c : cases) {
    SCOPED_TRACE(c.what);
    // Insert also runs the module's handlers, so the keep-time cases rely on a SECBREACHED given
    // as true surviving the insert.
    TRvsRecord* row = f.Insert(table, c.values);
    TRvsColumn* column = table->Columns()->FindColumn(Q(c.column));
    // A failed assertion leaves this function alone, not the calling test, and skips the remaining
    // cases of the list.
    ASSERT_NE(column, nullptr);
    TTarvoCustomColors* entry = helper->Format(row, column, styles);
    EXPECT_EQ(entry != nullptr, c.coloured);
    if (entry)
      EXPECT_EQ(entry->Name(), Q("Breaches"));
    table->Records()->Remove(row);
  }
}

// Takes text so that a value such as 0.05 does not pass through a double here; a spread exactly at
// its limit has to compare as equal.
Variant Fx(const char* text) {
  return VarFixedCreate(StrToFixed(Q(text)));
}

// A limit is broken only by going past it: 0.08 over 0.05 and 31 minutes over 30 are coloured,
// 0.05 at 0.05 is not. A null limit and quote type N switch the spread check off. Other numeric
// columns are coloured below zero, with MINBUY exempt, while the keep-time columns follow
// SECBREACHED whatever their own value, even null.
TEST(MMStatsModule, ColoursTheBreachesOfMMStats) {
  TModuleFixture f;
  CheckFormat(f, f.mmStats, f.module->MMStatsTable(),
              {
                  {"spread above its limit",
                   {{"SPREAD", Fx("0.08")}, {"SPREADLIMIT", Fx("0.05")}},
                   "SPREAD",
                   true},
                  {"spread at its limit",
                   {{"SPREAD", Fx("0.05")}, {"SPREADLIMIT", Fx("0.05")}},
                   "SPREAD",
                   false},
                  {"spread without a limit", {{"SPREAD", Fx("0.08")}}, "SPREAD", false},
                  {"quote type N",
                   {{"QUOTETYPE", Q("N")}, {"SPREAD", Fx("0.08")}, {"SPREADLIMIT", Fx("0.05")}},
                   "SPREAD",
                   false},
                  {"breach time above the allowed",
                   {{"TOTALBREACHTIME", At(0, 31)}, {"ALLOWDBREACHTIME", At(0, 30)}},
                   "TOTALBREACHTIME",
                   true},
                  {"breach time within the allowed",
                   {{"TOTALBREACHTIME", At(0, 29)}, {"ALLOWDBREACHTIME", At(0, 30)}},
                   "TOTALBREACHTIME",
                   false},
                  {"another numeric column below zero", {{"VOLUME", Variant(-1)}}, "VOLUME", true},
                  {"zero", {{"VOLUME", Variant(0)}}, "VOLUME", false},
                  {"null", {}, "VOLUME", false},
                  {"MINBUY below zero", {{"MINBUY", Variant(-1)}}, "MINBUY", false},
                  {"keep time of a breached security",
                   {{"SECBREACHED", true}, {"LEFTKEEPTIME", Variant(10)}},
                   "LEFTKEEPTIME",
                   true},
                  {"kept percentage of a breached security",
                   {{"SECBREACHED", true}},
                   "FACTKEEPPERCENT",
                   true},
                  {"keep time of a kept security", {{"SECBREACHED", false}}, "LEFTKEEPTIME", false},
                  {"a text column", {{"SECBREACHED", true}}, "FIRMID", false},
              });
}

TEST(MMStatsModule, ColoursTheBreachesOfExtMMStats) {
  TModuleFixture f;
  // These cases must give the same answer in both markets. They leave MAXSPREADPERC2 null, so the
  // currency market falls back to MAXSPREADPERC here.
  const std::vector<FormatCase> both = {
      {"spread above its limit",
       {{"CURRENTSPREADPERC", Fx("0.6")}, {"MAXSPREADPERC", Fx("0.5")}},
       "CURRENTSPREADPERC",
       true},
      {"limit 0 is no limit",
       {{"CURRENTSPREADPERC", Fx("0.6")}, {"MAXSPREADPERC", Fx("0")}},
       "CURRENTSPREADPERC",
       false},
      {"null value", {{"MAXSPREADPERC", Fx("0.5")}}, "CURRENTSPREADPERC", false},
      {"keep time of a breached security", {{"SECBREACHED", true}}, "LEFTKEEPTIME", true},
  };
  TMMStatsExtTable* helper = f.module->MMStatsExtTable();
  {
    SCOPED_TRACE("currency market");
    // The market is asked through this callback, so one helper can be switched between the two
    // rule sets without being rebuilt.
    helper->CurrencyMarket = [] { return true; };
    std::vector<FormatCase> cases = both;
    // The opposite side's minimum comes first and the own side's counts when that is 0. With
    // volume 50, a sell minimum of 0 gives way to the buy minimum of 100 and the cell is coloured;
    // a sell minimum of 40 is used and met, so the 100 is not looked at. In the same way the
    // spread 0.35 breaks the second limit 0.3 although it is within 0.5.
    cases.insert(cases.end(), {
                                  {"buy volume below the buy minimum when the sell minimum is 0",
                                   {{"TOTALBUYVOLUME", Variant(50)},
                                    {"MINSPREADVOLUMESELL", Variant(0)},
                                    {"MINSPREADVOLUMEBUY", Variant(100)}},
                                   "TOTALBUYVOLUME",
                                   true},
                                  {"buy volume against the sell minimum first",
                                   {{"TOTALBUYVOLUME", Variant(50)},
                                    {"MINSPREADVOLUMESELL", Variant(40)},
                                    {"MINSPREADVOLUMEBUY", Variant(100)}},
                                   "TOTALBUYVOLUME",
                                   false},
                                  {"spread against the second limit first",
                                   {{"CURRENTSPREADPERC", Fx("0.35")},
                                    {"MAXSPREADPERC", Fx("0.5")},
                                    {"MAXSPREADPERC2", Fx("0.3")}},
                                   "CURRENTSPREADPERC",
                                   true},
                              });
    CheckFormat(f, f.extStats, helper, cases);
  }
  {
    SCOPED_TRACE("other markets");
    // The same spread of 0.35 is now held against 0.5 alone and passes. The sell minimum of 100
    // plays no part for the buy volume, and a buy minimum of 0 sets no bound.
    helper->CurrencyMarket = [] { return false; };
    std::vector<FormatCase> cases = both;
    cases.insert(cases.end(),
                 {
                     {"buy volume: only the buy minimum counts",
                      {{"TOTALBUYVOLUME", Variant(50)},
                       {"MINSPREADVOLUMESELL", Variant(100)},
                       {"MINSPREADVOLUMEBUY", Variant(0)}},
                      "TOTALBUYVOLUME",
                      false},
                     {"buy volume below the buy minimum",
                      {{"TOTALBUYVOLUME", Variant(50)}, {"MINSPREADVOLUMEBUY", Variant(100)}},
                      "TOTALBUYVOLUME",
                      true},
                     {"spread against its own limit only",
                      {{"CURRENTSPREADPERC", Fx("0.35")},
                       {"MAXSPREADPERC", Fx("0.5")},
                       {"MAXSPREADPERC2", Fx("0.3")}},
                      "CURRENTSPREADPERC",
                      false},
                 });
    CheckFormat(f, f.extStats, helper, cases);
  }
}

// Only the windows the edition uses get the default breach colours and can become
// available; the others stay without a market.
TEST(MMStatsModule, UnusedActionsStayUnavailableWithoutDefaultColours) {
  TModuleFixture f;
  for (TRvsBrowseAction* action : {f.module->MMStats(), f.module->MMStatsExt()}) {
    SCOPED_TRACE(action->Name().toStdString());
    const TTarvoCustomColors* breaches = action->Colors()->Find(Q("Breaches"));
    ASSERT_NE(breaches, nullptr);
    EXPECT_TRUE(breaches->HasBackColor());
    EXPECT_EQ(breaches->GetColor(tcvBackColor), 0xFFFF2B05u);
    EXPECT_EQ(breaches->GetColor(tcvForeColor), 0xFFFFFFFFu);
  }
  // Sent before the markets are checked, so mktNone below is what the unused actions still have
  // after the module has handled this broadcast.
  TInitializeDataHandlersBroadcast handlers(nullptr, nullptr, {});
  f.module->HandleBroadcast(handlers);
  for (TRvsBrowseAction* action : {f.module->MMStatsChamp(), f.module->MMStatsClassic(),
                                   f.module->MMStatsETF(), f.module->MMStatsCCP()}) {
    SCOPED_TRACE(action->Name().toStdString());
    const TTarvoCustomColors* breaches = action->Colors()->Find(Q("Breaches"));
    // The entry itself exists for the unused actions too; what they lack is a colour in it, so a
    // null check would not tell the two groups apart.
    ASSERT_NE(breaches, nullptr);
    EXPECT_FALSE(breaches->HasBackColor());
    EXPECT_FALSE(breaches->HasForeColor());
    EXPECT_EQ(action->Market(), mktNone);
    EXPECT_EQ(action->OrderMethods(), 3u);
  }
  EXPECT_EQ(f.module->MMStats()->OrderMethods(), 0u);
  EXPECT_EQ(TmdlMMStats::BreachesIndex(), 0);
  EXPECT_EQ(TmdlMMStats::BreachesExtIndex(), 0);
}

// A new store binds new helpers to its tables; a store without the extended table leaves the
// extended statistics unavailable; the session's end frees them.
TEST(MMStatsModule, ANewStoreRebindsTheHelpers) {
  TModuleFixture f;
  EXPECT_EQ(f.module->MMStatsTable()->Table(), f.mmStats);
  EXPECT_TRUE(f.module->MMStatsExtAvailable());

  // Destroyed before the fixture, as it is declared after it. The closing broadcast below frees
  // the helpers bound to this store while its tables still exist.
  TRvsStore next{Q("KQ")};
  TRvsTable* nextStats = AddMMStats(next, false);
  // Called while the first helpers are still in place, without a session end in between, so the
  // call has to replace them.
  f.module->CreateHelpers(nullptr, &next);
  // Fetched again after the rebind; a helper pointer taken before CreateHelpers must not be used
  // any more.
  TMMStatsTable* helper = f.module->MMStatsTable();
  EXPECT_EQ(helper->Table(), nextStats);
  // The helper keeps pointers to columns, and these have to be the new table's, not those of the
  // first store.
  EXPECT_EQ(helper->cSpreadColumn, nextStats->Columns()->FindColumn(Q("SPREAD")));
  EXPECT_NE(helper->cBreach, nullptr);
  // The layout is worked out anew for each store: the fixture's table had UPDATETIME, this one has
  // not.
  EXPECT_EQ(helper->cUpdateTime, nullptr);
  EXPECT_FALSE(f.module->MMStatsExtAvailable());

  TTarvoSessionClosedBroadcast closed(false);
  f.module->HandleBroadcast(closed);
  EXPECT_EQ(f.module->MMStatsTable(), nullptr);
  EXPECT_EQ(f.module->MMStatsExtTable(), nullptr);
  // Without helpers the handlers do nothing.
  f.module->MMStatsUpdate(nullptr, urInsert, umAfter);
  // An online tick, so it is the lack of helpers, not the offline case, that leaves nothing to do.
  TTarvoSessionTimerBroadcast tick(true);
  f.module->HandleBroadcast(tick);
}

} // namespace
