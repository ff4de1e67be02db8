/*
 * Works out from snapshots which main window commands are visible, enabled or checked, without
 * asking the window or the session itself. The functions ending in Update turn one
 * TMainCommandSnapshot into a view, many of them through IsOnline or IsAvailable, while
 * WindowActionStates fills the states of the window commands in one go. The remaining functions
 * are small conversions and tests for the session timer, the transaction log, check marks,
 * withdrawal parameters and table fields.
 */
#include "Core/MainForm/zoBaseMainFormRules.h"

#include "libraries/Rvs/Source/Data/RvsColumns.h"
#include "libraries/Rvs/Source/Data/RvsParams.h"
#include "libraries/Rvs/Source/Data/RvsStore.h"
#include "libraries/Rvs/Source/Data/RvsTables.h"

namespace {

// Visible as given; enabled only where visible and `enabled`.
TActionView shownWhen(bool visible, bool enabled) {
  TActionView view;
  view.Visible = visible;
  // A hidden command is never left enabled: shownWhen(false, true) gives false for both.
  view.Enabled = visible && enabled;
  return view;
}

TActionView enabledWhen(bool enabled) {
  TActionView view;
  view.Enabled = enabled;
  return view;
}

} // namespace

// A connection alone is not enough; initialisation must have finished as well.
bool IsOnline(const TMainCommandSnapshot& s) {
  return s.State == mcsConnected && s.InitState == isInitialized;
}

bool IsAvailable(const TMainCommandSnapshot& s) {
  return IsOnline(s) || s.OfflineMode;
}

TActionView ConnectUpdate(const TMainCommandSnapshot& s) {
  // Offline mode blocks a new connection even though the state is disconnected.
  return enabledWhen(s.State == mcsDisconnected && !s.OfflineMode);
}

TActionView DisconnectUpdate(const TMainCommandSnapshot& s) {
  // Offline mode can be left whatever the connection state; otherwise an attempted, fully
  // initialised connection is needed.
  return enabledWhen(s.OfflineMode || (s.State == mcsConnected && s.ConnectAttempted &&
                                       s.InitState == isInitialized));
}

TActionView PreferencesUpdate(const TMainCommandSnapshot& s) {
  // Any connection or initialisation state other than those listed keeps the preferences disabled.
  return enabledWhen(s.SetupClassAssigned &&
                     (s.State == mcsDisconnected || s.State == mcsConnected) &&
                     (s.InitState == isNone || s.InitState == isInitialized));
}

TActionView SetupSheetsUpdate(const TMainCommandSnapshot& s) {
  return shownWhen(IsAvailable(s), true);
}

TActionView RearrangeWindowsUpdate(const TMainCommandSnapshot& s) {
  return enabledWhen(IsAvailable(s) && !s.SingleWindowMode && s.ActiveLayerWindows > 0);
}

TActionView ExportToFileUpdate(const TMainCommandSnapshot& s) {
  // A browser must have a view to export, while any other active display is enough by itself.
  return shownWhen(IsAvailable(s), s.DisplayActive && (!s.DisplayIsBrowser || s.BrowserHasView));
}

TActionView CopyObjectUpdate(const TMainCommandSnapshot& s) {
  // The browser test is the opposite of the one in CopyCellUpdate, so the two copy commands are
  // never enabled together.
  return shownWhen(IsAvailable(s), s.DisplayActive && !s.DisplayIsBrowser);
}

TActionView CopyCellUpdate(const TMainCommandSnapshot& s) {
  return shownWhen(IsAvailable(s), s.DisplayActive && s.DisplayIsBrowser && s.BrowserHasRecord);
}

TActionView TableFindUpdate(const TMainCommandSnapshot& s) {
  TActionView view;
  view.Visible = IsAvailable(s);
  // Set directly and not through shownWhen: Enabled follows the record alone, even while the
  // command is hidden.
  view.Enabled = s.BrowserHasRecord;
  return view;
}

TActionView SetupStylesUpdate(const TMainCommandSnapshot& s) {
  TActionView view;
  view.Visible = IsAvailable(s);
  view.Enabled = s.DisplayActive;
  return view;
}

TActionView ViewTransParamsUpdate(const TMainCommandSnapshot& s) {
  return enabledWhen(s.BrowserHasRecord && s.BrowserCode == s.TransLogCode);
}

TActionView RefreshTableUpdate(const TMainCommandSnapshot& s) {
  return enabledWhen(IsOnline(s) && s.ContextIsBrowse && s.ContextStoreKnown &&
                     s.ContextRefreshable && !s.ContextNoLoadTable);
}

TActionView ServerInfoUpdate(const TMainCommandSnapshot& s) {
  // Each mode has its own source: a connection needs the client's connection info, offline mode
  // needs logging turned on.
  const bool connected = s.State == mcsConnected;
  return shownWhen(connected || s.OfflineMode, (connected && s.ClientHasConnectionInfo) ||
                                                   (s.OfflineMode && s.LoggingTurnedOn));
}

TActionView HelpAboutUpdate(const TMainCommandSnapshot& s) {
  return enabledWhen(s.AboutClassAssigned);
}

TActionView FullScreenUpdate(const TMainCommandSnapshot& s) {
  TActionView view;
  view.Checked = s.FullScreenMode;
  return view;
}

TActionView UpdateReminderUpdate(const TMainCommandSnapshot& s) {
  const bool shown = IsOnline(s) && s.ApplicationOutdated;
  return shownWhen(shown, shown);
}

TActionView SaveSessionSnapshotUpdate(const TMainCommandSnapshot& s) {
  const bool shown =
      s.AllowSnapshot && !s.WantOffline && (s.State == mcsConnected || s.OfflineMode);
  return shownWhen(shown, shown);
}

TActionView SecTotalsUpdate(const TMainCommandSnapshot& s) {
  return enabledWhen(s.BrowserHasRecord && s.RecordHasBoard);
}

// Gives the wait that brings the timer back to a half-second boundary: 100 gives 400, 300 gives
// 700, and 700 is first reduced to 200 and gives 300. Within about 50 ms of a boundary the plain
// 500 is used, so the result stays between 251 and 750.
int SessionTimerInterval(int milliseconds) {
  int ms = milliseconds;
  if (ms >= 500)
    ms -= 500;
  if (ms < 51 || ms >= 450)
    return 500;
  return ms < 250 ? 500 - ms : 1000 - ms;
}

TTransLogStatus TransLogStatus(const Variant& status) {
  // A value that is no string becomes empty text and so counts as pending, as does any text other
  // than "N" or "Y".
  const QString text = VarIsStr(status) ? VarToStr(status) : QString();
  if (text == QStringLiteral("N"))
    return tlsFailed;
  if (text == QStringLiteral("Y"))
    return tlsSucceeded;
  return tlsPending;
}

Variant CheckMarkValue(int tag) {
  // Tags 0 to 25 become "A" to "Z"; any other tag gives Null.
  if (tag < 0 || tag >= 26)
    return Variant::Null();
  return Variant(QString(QChar(u'A' + tag)));
}

TWindowActionStates WindowActionStates(const TWindowStateSnapshot& s) {
  // Here online includes offline mode, whereas s.Online below means a real session; CopyWindow and
  // DesktopLoad are enabled only with the latter.
  const bool online = s.Online || s.OfflineMode;
  const bool filters = online && !s.ChartActive;
  TWindowActionStates r;
  r.FilterActive = {filters, s.BrowserActive && s.FilterFilled, s.BrowserActive && s.FilterActive};
  r.FilterBuilder = {filters, s.BrowserActive && s.HasFilterObject, std::nullopt};
  r.FilterColumn = {filters, s.BrowserActive && s.ColumnFilterPossible, std::nullopt};
  r.CopyWindow = {online, s.Online && s.ChildActive && s.ChildDuplicatable, std::nullopt};
  r.CloseWindow = {online, s.FrameActive && s.FrameClosable, std::nullopt};
  r.MoveToSheet = {online, s.FrameActive, std::nullopt};
  r.DesktopLoad = {std::nullopt, s.Online, std::nullopt};
  const bool marks = online && s.BrowserActive && s.ShowsSecurities;
  r.CheckMark = {marks, marks && s.HasSelection, std::nullopt};
  r.Rearrange = {online, std::nullopt, std::nullopt};
  r.AlwaysOnTop = {online, std::nullopt, s.FrameActive && s.FrameOnTopSheet};
  r.FreeWindowItems = !online;
  return r;
}

void PrepareTraderWithdrawParams(TRvsParams& params, const QString& name, bool isAdministrator,
                                 uint32_t userType) {
  // One bit shared with the mask is enough to keep the parameter; for everyone else it is removed
  // from params.
  if (isAdministrator || (userType & kWithdrawOthersUserTypes) != 0)
    return;
  params.Delete(name);
}

bool TableHasFields(const TRvsStore* store, const QString& table, const QStringList& fields) {
  const TRvsTable* found = store ? store->FindTable(table) : nullptr;
  // A missing store or table gives false, but an empty field list gives true once the table is
  // found.
  if (!found)
    return false;
  for (const QString& field : fields)
    if (!found->Columns()->FindColumn(field))
      return false;
  return true;
}
