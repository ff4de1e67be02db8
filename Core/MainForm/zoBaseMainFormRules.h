#pragma once
// The main window's enabling rules for its general commands, as predicates over a snapshot
// of the window's state taken once per update pass; and the small rules of its handlers
// (the session timer's next interval, the transaction log's status codes, the check marks).

#include "Core/Connection/zoJxtThread.h"
#include "Core/MainForm/zoBaseMainFormInitState.h"
#include "Platform/Rtl/Variant.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

class TRvsParams;
class TRvsStore;

// What an update handler sets on its action.
struct TActionView {
  bool Visible = true;
  bool Enabled = true;
  bool Checked = false;
  bool operator==(const TActionView&) const = default;
};

struct TMainCommandSnapshot {
  TTarvoClientState State = mcsDisconnected;
  TInitializationState InitState = isNone;
  bool OfflineMode = false;
  bool WantOffline = false;
  bool FullScreenMode = false;
  bool LoggingTurnedOn = false;
  bool SetupClassAssigned = false;
  bool AboutClassAssigned = false;
  // The command line held "allowsnapshot".
  bool AllowSnapshot = false;
  // The trading client has the information of its connection.
  bool ClientHasConnectionInfo = false;
  // The trading client reports that the application is not up to date.
  bool ApplicationOutdated = false;
  // The desktop.
  bool SingleWindowMode = false;
  int ActiveLayerWindows = 0;
  // The active child window: a display, perhaps a table browser with a view and a record.
  bool DisplayActive = false;
  bool DisplayIsBrowser = false;
  bool BrowserHasView = false;
  bool BrowserHasRecord = false;
  // The code of the action that opened the active browser, and that of the transaction log.
  QString BrowserCode;
  QString TransLogCode;
  // The current record's "BOARDID", or else "SECBOARD", holds a non-empty value.
  bool RecordHasBoard = false;
  // The active context is a browse context whose store the session facade knows, with its
  // browse options.
  bool ContextIsBrowse = false;
  bool ContextStoreKnown = false;
  bool ContextRefreshable = false;
  bool ContextNoLoadTable = false;
  // The trading client has started a connection since its last disconnect.
  bool ConnectAttempted = false;
};

// Connected with the start-up finished.
bool IsOnline(const TMainCommandSnapshot& s);
// Online, or working on saved data.
bool IsAvailable(const TMainCommandSnapshot& s);

// Logging on while no session is up and no saved data is shown; logging off from a session
// whose start-up has finished, or from the saved data.
TActionView ConnectUpdate(const TMainCommandSnapshot& s);
TActionView DisconnectUpdate(const TMainCommandSnapshot& s);
TActionView PreferencesUpdate(const TMainCommandSnapshot& s);
TActionView SetupSheetsUpdate(const TMainCommandSnapshot& s);
TActionView RearrangeWindowsUpdate(const TMainCommandSnapshot& s);
TActionView ExportToFileUpdate(const TMainCommandSnapshot& s);
TActionView CopyObjectUpdate(const TMainCommandSnapshot& s);
TActionView CopyCellUpdate(const TMainCommandSnapshot& s);
TActionView TableFindUpdate(const TMainCommandSnapshot& s);
TActionView SetupStylesUpdate(const TMainCommandSnapshot& s);
TActionView ViewTransParamsUpdate(const TMainCommandSnapshot& s);
TActionView RefreshTableUpdate(const TMainCommandSnapshot& s);
TActionView ServerInfoUpdate(const TMainCommandSnapshot& s);
TActionView HelpAboutUpdate(const TMainCommandSnapshot& s);
TActionView FullScreenUpdate(const TMainCommandSnapshot& s);
TActionView UpdateReminderUpdate(const TMainCommandSnapshot& s);
TActionView SaveSessionSnapshotUpdate(const TMainCommandSnapshot& s);
TActionView SecTotalsUpdate(const TMainCommandSnapshot& s);

// The session timer's next interval in milliseconds from the server clock's millisecond
// position, so that the ticks fall near its whole and half seconds.
int SessionTimerInterval(int milliseconds);

// The state of a transaction-log row from its "STATUS": "N" failed, "Y" succeeded, anything
// else pending.
enum TTransLogStatus : uint8_t { tlsFailed = 0, tlsSucceeded = 1, tlsPending = 2 };
TTransLogStatus TransLogStatus(const Variant& status);

// The tag of the "Mark With" entry that clears the mark.
constexpr int kClearCheckMarkTag = -100;
// The mark value of a "Mark With" entry: "A" for the tag 0, "B" for 1 and so on; null for
// the clearing entry (and for any other negative tag).
Variant CheckMarkValue(int tag);

// The window and filter commands follow the active child window; a property left empty is
// not changed by this rule.
struct TActionState {
  std::optional<bool> Visible;
  std::optional<bool> Enabled;
  std::optional<bool> Checked;
};

struct TWindowStateSnapshot {
  bool Online = false; // connected with the start-up finished
  bool OfflineMode = false;
  bool ChartActive = false;
  // The active browser and its view.
  bool BrowserActive = false;
  bool FilterFilled = false;
  bool FilterActive = false;
  bool HasFilterObject = false;
  // The view permits column filters and its current column (index 0 or more) takes one.
  bool ColumnFilterPossible = false;
  bool ShowsSecurities = false;
  bool HasSelection = false;
  // The active MDI frame (only while the main window is the active form) and child window.
  bool FrameActive = false;
  bool FrameClosable = false;
  bool FrameOnTopSheet = false;
  bool ChildActive = false;
  bool ChildDuplicatable = false;
};

struct TWindowActionStates {
  TActionState FilterActive, FilterBuilder, FilterColumn, CopyWindow, CloseWindow, MoveToSheet,
      DesktopLoad, CheckMark, Rearrange, AlwaysOnTop;
  // Not online: the "Move to sheet" and "Mark with" items and the window menu's window items
  // are freed.
  bool FreeWindowItems = false;
};
TWindowActionStates WindowActionStates(const TWindowStateSnapshot& s);

// The user types that may withdraw other traders' orders.
constexpr uint32_t kWithdrawOthersUserTypes = 0x08080002;
// Removes `name` from `params` unless the user is an administrator or of a user type that
// may withdraw other traders' orders.
void PrepareTraderWithdrawParams(TRvsParams& params, const QString& name, bool isAdministrator,
                                 uint32_t userType);

// An action that needs fields is accessible when the store has its table with every one of
// them.
bool TableHasFields(const TRvsStore* store, const QString& table, const QStringList& fields);
