#pragma once
// The commands of three tables of the main window: the trading-time events ("TRADETIME"),
// the operator's local schedule ("SYS_SCHEDULE") and the local order validation rules
// ("SYS_VALIDATION").
//
// The enabling rules are predicates over a snapshot of the active table window, taken once
// per update pass; the commands work on the window's view and reach the dialogs, the
// schedule's signal manager and the session facade through ITableCommandsHost, so that they
// run headless with a recording host. GUI thread only.

#include "Platform/Rtl/DateTime.h"
#include "Platform/Rtl/Variant.h"

#include <QString>

#include <vector>

class IRvsBrowser;
class IRvsContext;
class TRvsColumn;
class TRvsParams;
class TRvsRecord;
class TRvsView;

// What an update handler of these commands sets on its action.
struct TTableCommandView {
  bool Visible = true;
  bool Enabled = false;
  bool operator==(const TTableCommandView&) const = default;
};

struct TTableCommandSnapshot {
  bool BrowserActive = false;
  // The code of the action that opened the active browser, and those of the windows these
  // commands belong to.
  QString BrowserCode;
  QString TradeTimeCode;
  QString ScheduleCode;
  QString ValidationViewCode;
  // The selected records: the bookmarked rows when there are any, else the current record.
  int SelectedCount = 0;
  bool HasCurrent = false;
  // The records of the browser's view.
  int RecordCount = 0;
  // "STATUS" of the selected record when exactly one is selected.
  QString SelectedStatus;
  // The browser shows exactly one security, and it is one of the local store.
  bool SingleLocalSecurity = false;
  // The market's trading-time events need the operator's confirmation.
  bool EventsNeedConfirmation = false;
  // The profile option TransValidationFileReadOnly.
  bool ValidationReadOnly = false;
};

// The selected records of a browser: the bookmarked ones in view order, else the current
// record; empty without a browser or a view.
std::vector<TRvsRecord*> SelectedRecords(const IRvsBrowser* browser);
// The number of bookmarked rows (0 without a multi-row selection).
int BookmarkedCount(const IRvsBrowser* browser);
// The browser's part of a snapshot: its code, selection, current record, record count and
// the selected record's "STATUS".
void TakeBrowserSnapshot(const IRvsBrowser* browser, TTableCommandSnapshot& s);

// ---- trading-time events
TTableCommandView AdminTimeSetRule(const TTableCommandSnapshot& s);
// AdminTimeSecNormal and AdminTimeSecClose.
TTableCommandView AdminSecOperationRule(const TTableCommandSnapshot& s);
TTableCommandView AdminTimeEditRule(const TTableCommandSnapshot& s);
TTableCommandView AdminTimeConfirmRule(const TTableCommandSnapshot& s);
TTableCommandView AdminTimeResetRule(const TTableCommandSnapshot& s);
TTableCommandView AdminTimeChangeTimeRule(const TTableCommandSnapshot& s);
// ---- schedule: ScheduleAppend needs no current record, ScheduleModify and ScheduleRemove do.
TTableCommandView ScheduleModifyRule(const TTableCommandSnapshot& s, bool append);
// ---- validation rules
// ValidationSetup and ValidationAdd.
TTableCommandView ValidationSetupRule(const TTableCommandSnapshot& s);
TTableCommandView ValidationEditRule(const TTableCommandSnapshot& s);
TTableCommandView ValidationDeleteRule(const TTableCommandSnapshot& s);
TTableCommandView ValidationDeleteAllRule(const TTableCommandSnapshot& s);

// Whether every record holds the same time of day (to the millisecond) in `column`; the
// date part does not count. True for fewer than two records.
bool SameEventTimes(const std::vector<TRvsRecord*>& records, const QString& column);

// The remaining life time of an unconfirmed event as the time column shows it; empty for an
// event without time. `lifeTime` in days.
QString TradeTimeKeyText(bool withoutTime, bool unconfirmed, double lifeTime,
                         const QString& longTimeFormat, const QString& text);
// The text of a trading-time cell: `column` is the table column the cell shows; only the
// key time column ("TIME") changes, by TradeTimeKeyText with the life time left at `now`.
QString TradeTimeCellText(TRvsColumn* column, TRvsRecord* record, TDateTime now,
                          const QString& longTimeFormat, const QString& text);
// The colour entry a trading-time cell is drawn with: "Confirm" for the key time column of
// an unconfirmed event, else none.
QString TradeTimeCellStyle(bool keyTimeColumn, bool unconfirmed);
// The same for a cell of the trading-time table showing `column` of `record`.
QString TradeTimeCellStyle(TRvsColumn* column, TRvsRecord* record);
// A schedule record that is new or changed (bit 0 of its row flags) is drawn bold.
bool ScheduleRowBold(const TRvsRecord* record);

// What the commands need of the main window, its dialogs and managers.
class ITableCommandsHost {
 public:
  virtual ~ITableCommandsHost() = default;
  // The transaction confirmation with `text`; true on yes.
  virtual bool ConfirmTransaction(const QString& text, const QString& transaction,
                                  bool forceConfirm) = 0;
  // The multiple execution: `transaction` once for every record, with the context's
  // parameters and `extra` (null: none); `finalReport` shows the summary at the end.
  virtual void ExecuteMultiple(const QString& transaction, const InterfacePtr<IRvsContext>& context,
                               const std::vector<TRvsRecord*>& records, const TRvsParams* extra,
                               bool finalReport) = 0;
  // The main window's context execution (with the action's own confirmation).
  virtual void ExecuteContext(const InterfacePtr<IRvsContext>& context) = 0;
  // The session is connected.
  virtual bool Connected() = 0;
  // The change-time dialog over `records`: false when not confirmed; else `ordered` holds
  // the records in the order the user left them and `time` the new time.
  virtual bool ChangeEventTime(const QString& caption, const std::vector<TRvsRecord*>& records,
                               std::vector<TRvsRecord*>& ordered, TDateTime& time) = 0;
  // The schedule manager has its table.
  virtual bool HasScheduleTable() = 0;
  // The event editor on `record` (null: a new event).
  virtual void EditScheduleEvent(TRvsRecord* record) = 0;
  // Takes the pending signal event of a schedule record off the signal manager.
  virtual void RemoveScheduleSignal(TRvsRecord* record) = 0;
  // The validation setup dialog, modal, restoring `params`.
  virtual void ShowValidationSetup(const TRvsParams& params) = 0;
  // The session facade marks the securities a rule concerns.
  virtual void UpdateSecsValidationFlag(TRvsRecord* rule) = 0;
  // The browse frame's grid focus moves to `row`; a browser that is no browse frame ignores it.
  virtual void FocusRow(int row) = 0;
};

// AdminTimeReset: two or more bookmarked events are deleted after the plural question through
// the multiple execution; otherwise the context runs once with its own confirmation.
void AdminTimeResetExecute(ITableCommandsHost& host, const IRvsBrowser* browser,
                           const InterfacePtr<IRvsContext>& context);
// AdminTimeChangeTime: the selected events, all of the same time in `timeColumn`, are removed
// and entered again at the new time in the order the dialog gives. False when nothing ran.
bool AdminTimeChangeTimeExecute(ITableCommandsHost& host, const IRvsBrowser* browser,
                                const InterfacePtr<IRvsContext>& context, const QString& timeColumn,
                                const QString& caption);
// ScheduleAppend and ScheduleModify.
void ScheduleAppendExecute(ITableCommandsHost& host);
void ScheduleModifyExecute(ITableCommandsHost& host, TRvsRecord* record);
// ScheduleRemove: asks, then deletes the current record. True when it was deleted.
bool ScheduleRemoveExecute(ITableCommandsHost& host, TRvsRecord* record,
                           const QString& longTimeFormat);
// ValidationSetup, ValidationEdit and ValidationAdd: `params` are the action's; with the
// securities window active "PARAMETER" = "PRICE" is put into them.
void ValidationSetupExecute(ITableCommandsHost& host, TRvsParams& params, bool showsSecurities);
// Deletes the selected rules, or every rule of the view, walking it from the last record to
// the first with the table's controls frozen; the focus then goes to the former row or to
// the new last row. Returns the number deleted.
int DeleteValidationRules(ITableCommandsHost& host, const IRvsBrowser* browser, bool selectedOnly);
// ValidationDeleteAll: the forced confirmation `text`, then every rule.
int ValidationDeleteAllExecute(ITableCommandsHost& host, const IRvsBrowser* browser,
                               const QString& text, const QString& transaction);
