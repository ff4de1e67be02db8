/*
 * Checks the decision functions behind the main window's commands on plain values, with no window,
 * session or exchange. A command case starts from a blank snapshot, edits it, passes it to one
 * rule and compares the three flags of the view that comes back. Window actions are checked in a
 * similar way, but their flags are optional, so leaving a flag unset is a result of its own. The
 * rest covers small value mappings and two helpers that work on a parameter set and an in-memory
 * table store. The tests share no changing state, so they can run in any order.
 */
#include "Core/MainForm/zoBaseMainFormRules.h"

#include "libraries/Rvs/Source/Data/RvsColumns.h"
#include "libraries/Rvs/Source/Data/RvsParams.h"
#include "libraries/Rvs/Source/Data/RvsStore.h"
#include "libraries/Rvs/Source/Data/RvsTables.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// A fully logged-on client needs both fields, since a rule may look past the connection to the
// start-up. SetupSheets, for one, is still hidden when State is mcsConnected and InitState keeps
// its default.
TMainCommandSnapshot online() {
  TMainCommandSnapshot s;
  s.State = mcsConnected;
  s.InitState = isInitialized;
  return s;
}

// State and InitState keep their defaults, so whatever differs from a logged-off client comes from
// OfflineMode alone. ConnectUpdate shows it: enabled for the blank snapshot, disabled for this
// one.
TMainCommandSnapshot offline() {
  TMainCommandSnapshot s;
  s.OfflineMode = true;
  return s;
}

// The flags stand in the order Visible, Enabled, Checked. The TableFind and full-screen cases
// spell out their own views because none of these three fits them.
constexpr TActionView kShown{true, true, false};
constexpr TActionView kDisabled{true, false, false};
constexpr TActionView kHidden{false, false, false};

// Prepare edits a default-built snapshot in place, and Rule then reads it. Title is the only thing
// that names a failing row, because the loop streams it into each expectation.
struct TRuleCase {
  const char* Title;
  std::function<TActionView(const TMainCommandSnapshot&)> Rule;
  std::function<void(TMainCommandSnapshot&)> Prepare;
  TActionView Expected;
};

TEST(MainCommandRules, SnapshotsGiveTheActionsView) {
  // Builds a Prepare step that starts from a given base instead of the blank snapshot. The inner
  // lambda must hold copies of base and f: the arguments are mostly temporaries such as online(),
  // gone by the time the loop calls it.
  const auto with = [](const TMainCommandSnapshot& base,
                       const std::function<void(TMainCommandSnapshot&)>& f) {
    return [base, f](TMainCommandSnapshot& s) {
      // The whole snapshot is replaced first and f runs after it; the other way round, the
      // assignment would wipe out what f had set.
      s = base;
      f(s);
    };
  };
  // Serves in two places: alone it leaves the blank, logged-off snapshot, and as the second
  // argument of with it leaves the base unchanged.
  const auto nothing = [](TMainCommandSnapshot&) {};
  const TRuleCase cases[] = {
      {"Connect while logged off", ConnectUpdate, nothing, kShown},
      {"Connect while connecting", ConnectUpdate,
       [](TMainCommandSnapshot& s) { s.State = mcsConnecting; }, kDisabled},
      {"Connect online", ConnectUpdate, with(online(), nothing), kDisabled},
      {"Connect over saved data", ConnectUpdate, with(offline(), nothing), kDisabled},
      {"Disconnect while logged off", DisconnectUpdate, nothing, kDisabled},
      {"Disconnect online", DisconnectUpdate,
       with(online(), [](TMainCommandSnapshot& s) { s.ConnectAttempted = true; }), kShown},
      {"Disconnect during the start-up", DisconnectUpdate,
       with(online(),
            [](TMainCommandSnapshot& s) {
              s.ConnectAttempted = true;
              // Overrides the isInitialized that online() has set. ConnectAttempted stays true as
              // in the case above, so the unfinished start-up is the only thing that can disable
              // the command.
              s.InitState = isInitializingStep2;
            }),
       kDisabled},
      {"Disconnect of a client that never connected", DisconnectUpdate, with(online(), nothing),
       kDisabled},
      {"Disconnect over saved data", DisconnectUpdate, with(offline(), nothing), kShown},
      {"Preferences while disconnected", PreferencesUpdate,
       [](TMainCommandSnapshot& s) { s.SetupClassAssigned = true; }, kShown},
      {"Preferences while connecting", PreferencesUpdate,
       [](TMainCommandSnapshot& s) {
         // The setup class is assigned in the disabled cases too; otherwise they would pass for
         // the reason tested by the case without a setup dialog.
         s.SetupClassAssigned = true;
         s.State = mcsLoadingMetadata;
       },
       kDisabled},
      {"Preferences during the start-up's second step", PreferencesUpdate,
       with(online(),
            [](TMainCommandSnapshot& s) {
              s.SetupClassAssigned = true;
              s.InitState = isInitializingStep2;
            }),
       kDisabled},
      {"Preferences without a setup dialog", PreferencesUpdate, with(online(), nothing), kDisabled},
      {"SetupSheets hidden before start-up ends", SetupSheetsUpdate,
       [](TMainCommandSnapshot& s) { s.State = mcsConnected; }, kHidden},
      {"SetupSheets offline", SetupSheetsUpdate, with(offline(), nothing), kShown},
      {"Rearrange with an empty layer", RearrangeWindowsUpdate, with(online(), nothing), kDisabled},
      {"Rearrange in single-window mode", RearrangeWindowsUpdate,
       with(online(),
            [](TMainCommandSnapshot& s) {
              // Two windows rule out the empty layer as the cause, so the disabled result must
              // come from single-window mode.
              s.ActiveLayerWindows = 2;
              s.SingleWindowMode = true;
            }),
       kDisabled},
      {"Rearrange with windows", RearrangeWindowsUpdate,
       with(online(), [](TMainCommandSnapshot& s) { s.ActiveLayerWindows = 1; }), kShown},
      {"Export of a chart display", ExportToFileUpdate,
       with(online(), [](TMainCommandSnapshot& s) { s.DisplayActive = true; }), kShown},
      {"Export of a browser without a view", ExportToFileUpdate,
       with(online(),
            [](TMainCommandSnapshot& s) {
              s.DisplayActive = true;
              // This flag is the only difference from the chart case above. A browser needs
              // something more than being active before its export is enabled.
              s.DisplayIsBrowser = true;
            }),
       kDisabled},
      {"Export hidden while connecting", ExportToFileUpdate,
       [](TMainCommandSnapshot& s) {
         s.State = mcsConnecting;
         // An active display would enable the export online. Here it shows that the connecting
         // state hides the command whatever is open.
         s.DisplayActive = true;
       },
       kHidden},
      {"CopyObject of a table browser", CopyObjectUpdate,
       with(online(),
            [](TMainCommandSnapshot& s) {
              s.DisplayActive = true;
              s.DisplayIsBrowser = true;
            }),
       kDisabled},
      {"CopyCell with a current record", CopyCellUpdate,
       with(online(),
            [](TMainCommandSnapshot& s) {
              s.DisplayActive = true;
              s.DisplayIsBrowser = true;
              // The record is what enables copying a cell: the table browser of the CopyObject
              // case has the same two display flags without it.
              s.BrowserHasRecord = true;
            }),
       kShown},
      {"TableFind hidden but enabled by a record", TableFindUpdate,
       [](TMainCommandSnapshot& s) { s.BrowserHasRecord = true; }, TActionView{false, true, false}},
      {"Transaction details only on the log", ViewTransParamsUpdate,
       [](TMainCommandSnapshot& s) {
         s.BrowserHasRecord = true;
         // A record is present in both cases for this command, so only the comparison of the two
         // codes decides: "Orders" against "TransLog" disables it, equal codes enable it.
         s.BrowserCode = QStringLiteral("Orders");
         s.TransLogCode = QStringLiteral("TransLog");
       },
       kDisabled},
      {"Transaction details on the log's record", ViewTransParamsUpdate,
       [](TMainCommandSnapshot& s) {
         s.BrowserHasRecord = true;
         s.BrowserCode = s.TransLogCode = QStringLiteral("TransLog");
       },
       kShown},
      {"Refresh of a refreshable context", RefreshTableUpdate,
       with(online(),
            [](TMainCommandSnapshot& s) {
              s.ContextIsBrowse = s.ContextStoreKnown = s.ContextRefreshable = true;
            }),
       kShown},
      {"Refresh of a context that loads no table", RefreshTableUpdate,
       with(online(),
            [](TMainCommandSnapshot& s) {
              s.ContextIsBrowse = s.ContextStoreKnown = s.ContextRefreshable = true;
              // All three enabling context flags are set as in the case above, so this one is
              // shown to overrule them together.
              s.ContextNoLoadTable = true;
            }),
       kDisabled},
      {"ServerInfo offline without logging", ServerInfoUpdate, with(offline(), nothing), kDisabled},
      {"ServerInfo offline with logging", ServerInfoUpdate,
       with(offline(), [](TMainCommandSnapshot& s) { s.LoggingTurnedOn = true; }), kShown},
      {"ServerInfo connected before start-up ends", ServerInfoUpdate,
       [](TMainCommandSnapshot& s) {
         s.State = mcsConnected;
         // InitState is left at its default, so connection details are enough to show the command
         // before the start-up has ended.
         s.ClientHasConnectionInfo = true;
       },
       kShown},
      {"ServerInfo disconnected", ServerInfoUpdate, nothing, kHidden},
      {"Full screen checked", FullScreenUpdate,
       [](TMainCommandSnapshot& s) { s.FullScreenMode = true; }, TActionView{true, true, true}},
      {"Update reminder when outdated", UpdateReminderUpdate,
       with(online(), [](TMainCommandSnapshot& s) { s.ApplicationOutdated = true; }), kShown},
      {"Update reminder offline", UpdateReminderUpdate,
       with(offline(), [](TMainCommandSnapshot& s) { s.ApplicationOutdated = true; }), kHidden},
      {"Snapshot needs the switch", SaveSessionSnapshotUpdate, with(online(), nothing), kHidden},
      {"Snapshot offline with the switch", SaveSessionSnapshotUpdate,
       with(offline(), [](TMainCommandSnapshot& s) { s.AllowSnapshot = true; }), kShown},
      {"Snapshot refused when offline work is wanted", SaveSessionSnapshotUpdate,
       with(online(),
            [](TMainCommandSnapshot& s) {
              s.AllowSnapshot = true;
              // The switch is on and the client is online, so the wish to work offline is what
              // hides the command. Work that is already offline does not hide it, as the case
              // before this one shows.
              s.WantOffline = true;
            }),
       kHidden},
      {"SecTotals needs a board", SecTotalsUpdate,
       [](TMainCommandSnapshot& s) { s.BrowserHasRecord = true; }, kDisabled},
  };
  for (const TRuleCase& c : cases) {
    // A new snapshot for each row keeps the flags set by one case from leaking into the next.
    TMainCommandSnapshot s;
    c.Prepare(s);
    const TActionView view = c.Rule(s);
    // The three flags are compared one by one, so a failure tells which of them is wrong.
    EXPECT_EQ(view.Visible, c.Expected.Visible) << c.Title;
    EXPECT_EQ(view.Enabled, c.Expected.Enabled) << c.Title;
    EXPECT_EQ(view.Checked, c.Expected.Checked) << c.Title;
  }
}

TEST(MainCommandRules, SessionTimerFallsNearWholeAndHalfSeconds) {
  // Phase plus Interval gives the moment of the next tick. From 51 the wait is 449 and ends at
  // 500; from 250 it is 750 and skips to 1000, as the nearer mark would leave too short a wait.
  // Within 50 of a mark the plain 500 is kept, so 40 leads to 540 and 470 to 970. The edges 50/51,
  // 249/250 and 449/450 are all listed because the rule changes there.
  const struct {
    int Phase;
    int Interval;
  } cases[] = {{260, 740}, {40, 500},  {470, 500}, {760, 740}, {0, 500},   {50, 500},
               {51, 449},  {249, 251}, {250, 750}, {449, 551}, {450, 500}, {999, 500}};
  for (const auto& c : cases)
    EXPECT_EQ(SessionTimerInterval(c.Phase), c.Interval) << c.Phase;
}

TEST(MainCommandRules, TransLogStatusAndCheckMarks) {
  EXPECT_EQ(TransLogStatus(Variant(QStringLiteral("N"))), tlsFailed);
  EXPECT_EQ(TransLogStatus(Variant(QStringLiteral("Y"))), tlsSucceeded);
  // A value that is neither "N" nor "Y" counts as pending here, and so does a null.
  EXPECT_EQ(TransLogStatus(Variant(QStringLiteral("W"))), tlsPending);
  EXPECT_EQ(TransLogStatus(Variant::Null()), tlsPending);
  // Tags count letters from "A", so tag 0 is a real mark and 8 gives "I". Clearing therefore needs
  // a tag of its own, which yields null.
  EXPECT_EQ(VarToStr(CheckMarkValue(0)), QStringLiteral("A"));
  EXPECT_EQ(VarToStr(CheckMarkValue(8)), QStringLiteral("I"));
  EXPECT_TRUE(CheckMarkValue(kClearCheckMarkTag).IsNull());
}

TEST(WindowActionStates, FollowTheActiveWindow) {
  TWindowStateSnapshot s;
  s.OfflineMode = true;
  // The child can be duplicated and the frame closed, so the copy command disabled below is the
  // effect of offline work and not of the window.
  s.ChildActive = s.ChildDuplicatable = true;
  s.FrameActive = s.FrameClosable = true;
  TWindowActionStates r = WindowActionStates(s);
  // Offline work keeps the window commands but cannot copy windows or load desktops.
  EXPECT_EQ(r.CloseWindow.Visible, true);
  EXPECT_EQ(r.CloseWindow.Enabled, true);
  EXPECT_EQ(r.CopyWindow.Visible, true);
  EXPECT_EQ(r.CopyWindow.Enabled, false);
  EXPECT_EQ(r.DesktopLoad.Enabled, false);
  // An optional without a value is not the same as false: the rule gives no answer for that
  // property, and the caller can tell the two apart.
  EXPECT_FALSE(r.DesktopLoad.Visible.has_value());
  EXPECT_FALSE(r.Rearrange.Enabled.has_value());
  EXPECT_FALSE(r.FreeWindowItems);

  // Starts again from defaults, or the offline mode and window flags of the first part would still
  // count.
  s = {};
  s.Online = true;
  s.ChartActive = true;
  // Everything the filter commands could ask of a browser is set, which leaves the chart as the
  // only reason to hide them.
  s.BrowserActive = s.FilterFilled = s.FilterActive = s.HasFilterObject = true;
  r = WindowActionStates(s);
  // A chart hides the three filter commands.
  EXPECT_EQ(r.FilterActive.Visible, false);
  EXPECT_EQ(r.FilterBuilder.Visible, false);
  EXPECT_EQ(r.FilterColumn.Visible, false);
  s.ChartActive = false;
  // The result is a separate value that does not follow the snapshot, so it has to be computed
  // again after each change.
  r = WindowActionStates(s);
  EXPECT_EQ(r.FilterActive.Visible, true);
  EXPECT_EQ(r.FilterActive.Checked, true);
  // The filter commands do not share one condition: the same snapshot gives a checked FilterActive
  // and a disabled FilterColumn.
  EXPECT_EQ(r.FilterColumn.Enabled, false);

  s = {};
  s.Online = true;
  s.BrowserActive = s.ShowsSecurities = true;
  EXPECT_EQ(WindowActionStates(s).CheckMark.Enabled, false);
  // Showing securities is not enough for check marks; the selection is what turns the command on.
  s.HasSelection = true;
  EXPECT_EQ(WindowActionStates(s).CheckMark.Enabled, true);
  s.FrameActive = s.FrameOnTopSheet = true;
  EXPECT_EQ(WindowActionStates(s).AlwaysOnTop.Checked, true);

  r = WindowActionStates({});
  EXPECT_TRUE(r.FreeWindowItems);
  // Comparing with false also proves that a value was given, since an empty optional is not equal
  // to false. With no window the rule hides these commands outright.
  EXPECT_EQ(r.CloseWindow.Visible, false);
  EXPECT_EQ(r.CheckMark.Visible, false);
}

TEST(MainServices, WithdrawParametersAndFieldPresence) {
  // USERID is kept for an administrator whatever the user type, and for others when one of three
  // bits is set. The rows with 0x00000001 and 0 show that other types lose it.
  const struct {
    bool Administrator;
    uint32_t UserType;
    bool Kept;
  } cases[] = {{true, 0, true},           {false, 0x00000002, true},  {false, 0x08000000, true},
               {false, 0x00080000, true}, {false, 0x00000001, false}, {false, 0, false}};
  for (const auto& c : cases) {
    // The call edits the set it is given, so each row needs a new one.
    TRvsParams params;
    params.Add(QStringLiteral("USERID"), QStringLiteral("MU0001"));
    PrepareTraderWithdrawParams(params, QStringLiteral("USERID"), c.Administrator, c.UserType);
    EXPECT_EQ(params.Find(QStringLiteral("USERID")) != nullptr, c.Kept) << c.UserType;
  }

  TRvsStore store(QStringLiteral("KQ"));
  TRvsTable* orders = store.Tables()->Add(QStringLiteral("ORDERS"));
  orders->Columns()->Add(QStringLiteral("ORDERNO"), dtInt64);
  orders->Columns()->Add(QStringLiteral("BROKERREF"), dtChars)->SetLength(20);
  EXPECT_TRUE(TableHasFields(&store, QStringLiteral("ORDERS"), {"ORDERNO", "BROKERREF"}));
  // An empty field list asks only whether the table exists: true for ORDERS, false for TRADES
  // below.
  EXPECT_TRUE(TableHasFields(&store, QStringLiteral("ORDERS"), {}));
  // One column present and one missing gives false, so every listed column has to be there.
  EXPECT_FALSE(TableHasFields(&store, QStringLiteral("ORDERS"), {"ORDERNO", "MATCHREF"}));
  EXPECT_FALSE(TableHasFields(&store, QStringLiteral("TRADES"), {}));
  // A null store is accepted and answers false, so callers may ask before they have a store.
  EXPECT_FALSE(TableHasFields(nullptr, QStringLiteral("ORDERS"), {}));
}

} // namespace
