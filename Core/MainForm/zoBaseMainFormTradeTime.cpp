/*
 * Decides when the trading-time, schedule and validation commands are visible and enabled, and
 * carries them out through ITableCommandsHost. TakeBrowserSnapshot fills the browser's part of a
 * snapshot; the window codes and the option flags come from the caller, and the rules then read
 * nothing but that snapshot. The execute functions do not consult the rules again: they work on
 * the browser or record they are given. Both sides share SelectedRecords, so a command acts on the
 * same rows its rule counted. The cell helpers look only at a record, its table and the column
 * shown.
 */
#include "Core/MainForm/zoBaseMainFormTradeTime.h"

#include "Base/TaskDialogs.h"
#include "Core/Connection/zoJxtTables.h"
#include "Platform/Rtl/Format.h"
#include "libraries/Rvs/Source/Action/RvsActions.h"
#include "libraries/Rvs/Source/Action/RvsDisplay.h"
#include "libraries/Rvs/Source/Data/RvsBookmarks.h"
#include "libraries/Rvs/Source/Data/RvsColumns.h"
#include "libraries/Rvs/Source/Data/RvsParams.h"
#include "libraries/Rvs/Source/Data/RvsRecords.h"
#include "libraries/Rvs/Source/Data/RvsTables.h"
#include "libraries/Rvs/Source/Data/RvsViews.h"
#include "libraries/TarvoLocale/Source/zoConsts.h"

#include <algorithm>

namespace {

const QString kTimeReset = QStringLiteral("OPR_TIME_RESET");
const QString kTimeSet = QStringLiteral("OPR_TIME_SET");

// The translation of `key`, or `fallback` when the key has no text.
QString ConstText(const QString& key, const QString& fallback) {
  const QString value = ConstValue(key);
  return value.isEmpty() ? fallback : value;
}

// The test for an empty code matters: a browser without a context has an empty code too, and would
// otherwise match a window whose code was not found.
bool InWindow(const TTableCommandSnapshot& s, const QString& code) {
  return s.BrowserActive && !code.isEmpty() && s.BrowserCode == code;
}

// Visible stays true, so a command under such a rule is shown disabled, not hidden.
TTableCommandView EnabledIf(bool enabled) {
  return TTableCommandView{true, enabled};
}

// Thaws the table's controls however the walk ends.
class TControlsFreeze {
 public:
  // A null table is accepted; both ends then do nothing.
  explicit TControlsFreeze(TRvsTable* table) : fTable(table) {
    if (fTable)
      fTable->FreezeControls();
  }
  ~TControlsFreeze() {
    if (fTable)
      fTable->UnlockControls();
  }
  // A copy would unlock the controls a second time for a single freeze.
  TControlsFreeze(const TControlsFreeze&) = delete;
  TControlsFreeze& operator=(const TControlsFreeze&) = delete;

 private:
  TRvsTable* fTable;
};

} // namespace

int BookmarkedCount(const IRvsBrowser* browser) {
  TRvsGridBookmarks* selection = browser ? browser->GetSelection() : nullptr;
  return selection ? selection->Count() : 0;
}

// The view is walked, not the bookmark list, so a bookmarked row that the view does not hold is
// left out. The result can therefore be shorter than BookmarkedCount, even empty; the current
// record does not stand in for it.
std::vector<TRvsRecord*> SelectedRecords(const IRvsBrowser* browser) {
  std::vector<TRvsRecord*> records;
  TRvsView* view = browser ? browser->GetDataSet() : nullptr;
  if (!view)
    return records;
  if (BookmarkedCount(browser) > 0) {
    TRvsGridBookmarks* selection = browser->GetSelection();
    for (int i = 0; i < view->Count(); ++i)
      if (TRvsRecord* record = view->Records()->GetItem(i); selection->Contains(record))
        records.push_back(record);
  } else if (TRvsRecord* current = browser->GetCurrent()) {
    records.push_back(current);
  }
  return records;
}

// Without a browser only BrowserActive is written, so callers should pass a fresh snapshot rather
// than reuse one with old counts in it.
void TakeBrowserSnapshot(const IRvsBrowser* browser, TTableCommandSnapshot& s) {
  s.BrowserActive = browser != nullptr;
  if (!browser)
    return;
  if (const InterfacePtr<IRvsContext> context = browser->GetContext())
    s.BrowserCode = context->GetCode();
  s.HasCurrent = browser->GetCurrent() != nullptr;
  TRvsView* view = browser->GetDataSet();
  s.RecordCount = view ? view->Count() : 0;
  const std::vector<TRvsRecord*> selected = SelectedRecords(browser);
  s.SelectedCount = int(selected.size());
  // With no selection, several records or no STATUS column, SelectedStatus keeps what it held,
  // which is empty in a fresh snapshot.
  if (selected.size() == 1 &&
      selected.front()->Table()->Columns()->FindColumn(QStringLiteral("STATUS")))
    s.SelectedStatus = VarToStr(selected.front()->GetDataN(QStringLiteral("STATUS")));
}

// Enabled from two places: a window showing a single local security, or the trading-time window
// itself whatever it shows.
TTableCommandView AdminTimeSetRule(const TTableCommandSnapshot& s) {
  return EnabledIf(s.BrowserActive && (s.SingleLocalSecurity || InWindow(s, s.TradeTimeCode)));
}

TTableCommandView AdminSecOperationRule(const TTableCommandSnapshot& s) {
  return EnabledIf(s.BrowserActive && s.SingleLocalSecurity);
}

// A status that is empty passes the test, so only an explicit "L" blocks the single selected
// event.
TTableCommandView AdminTimeEditRule(const TTableCommandSnapshot& s) {
  return EnabledIf(InWindow(s, s.TradeTimeCode) && s.SelectedCount == 1 &&
                   s.SelectedStatus != u"L");
}

// The one rule here that can hide its command: without the market's need for confirmation it is
// neither visible nor enabled.
TTableCommandView AdminTimeConfirmRule(const TTableCommandSnapshot& s) {
  TTableCommandView view;
  view.Visible = s.EventsNeedConfirmation;
  view.Enabled = view.Visible && InWindow(s, s.TradeTimeCode) && s.SelectedCount == 1 &&
                 s.SelectedStatus == u"U";
  return view;
}

// The status counts only for a single event. One selected event with "L" leaves the command
// disabled, while two selected events enable it whatever their statuses.
TTableCommandView AdminTimeResetRule(const TTableCommandSnapshot& s) {
  TTableCommandView view = AdminTimeEditRule(s);
  if (!view.Enabled)
    view.Enabled = InWindow(s, s.TradeTimeCode) && s.SelectedCount > 1;
  return view;
}

TTableCommandView AdminTimeChangeTimeRule(const TTableCommandSnapshot& s) {
  return EnabledIf(InWindow(s, s.TradeTimeCode) && s.HasCurrent);
}

TTableCommandView ScheduleModifyRule(const TTableCommandSnapshot& s, bool append) {
  return EnabledIf(InWindow(s, s.ScheduleCode) && (append || s.HasCurrent));
}

TTableCommandView ValidationSetupRule(const TTableCommandSnapshot& s) {
  return EnabledIf(!s.ValidationReadOnly);
}

TTableCommandView ValidationEditRule(const TTableCommandSnapshot& s) {
  return EnabledIf(!s.ValidationReadOnly && InWindow(s, s.ValidationViewCode) &&
                   s.SelectedCount == 1);
}

TTableCommandView ValidationDeleteRule(const TTableCommandSnapshot& s) {
  return EnabledIf(!s.ValidationReadOnly && InWindow(s, s.ValidationViewCode) &&
                   s.SelectedCount >= 1);
}

TTableCommandView ValidationDeleteAllRule(const TTableCommandSnapshot& s) {
  return EnabledIf(!s.ValidationReadOnly && InWindow(s, s.ValidationViewCode) &&
                   s.RecordCount >= 1);
}

// Equal means equal to the first record, which is enough because equality carries over between the
// others.
bool SameEventTimes(const std::vector<TRvsRecord*>& records, const QString& column) {
  // Milliseconds of the day: the fractions of two equal clock times may differ in their last
  // bits when their dates differ.
  const auto timeOfDay = [&column](TRvsRecord* record) {
    // A missing time becomes -1, a value no clock time gives, so it matches only another missing
    // time.
    const Variant value = record->GetDataN(column);
    if (value.IsNull() || value.IsEmpty())
      return -1;
    int hour = 0, minute = 0, second = 0, msec = 0;
    DecodeTime(VarToDateTime(value), hour, minute, second, msec);
    // For example 10:30:15.250 gives 37815250. The largest value, 86399999, fits an int.
    return ((hour * 60 + minute) * 60 + second) * 1000 + msec;
  };
  if (records.size() < 2)
    return true;
  const int first = timeOfDay(records.front());
  return std::all_of(records.begin() + 1, records.end(),
                     [&](TRvsRecord* record) { return timeOfDay(record) == first; });
}

// An event without time wins over an unconfirmed one. The life time in days is read as a
// date-time, so 0.0625 is shown as one hour and thirty minutes.
QString TradeTimeKeyText(bool withoutTime, bool unconfirmed, double lifeTime,
                         const QString& longTimeFormat, const QString& text) {
  if (withoutTime)
    return QString();
  if (unconfirmed)
    return FormatDateTime(longTimeFormat, TDateTime(lifeTime));
  return text;
}

QString TradeTimeCellText(TRvsColumn* column, TRvsRecord* record, TDateTime now,
                          const QString& longTimeFormat, const QString& text) {
  auto* table = record ? dynamic_cast<TRvsTable*>(record->Table()) : nullptr;
  if (!column || !table)
    return text;
  const TTradeTimeTable events(nullptr, table);
  // Columns are compared by pointer, so `column` has to come from the record's own table; any
  // other column keeps its text.
  if (column != events.cTime)
    return text;
  return TradeTimeKeyText(events.IsEventWithoutTime(record), events.IsEventUnconfirmed(record),
                          events.GetEventLifeTime(record, now), longTimeFormat, text);
}

QString TradeTimeCellStyle(bool keyTimeColumn, bool unconfirmed) {
  return keyTimeColumn && unconfirmed ? QStringLiteral("Confirm") : QString();
}

QString TradeTimeCellStyle(TRvsColumn* column, TRvsRecord* record) {
  auto* table = record ? dynamic_cast<TRvsTable*>(record->Table()) : nullptr;
  if (!column || !table)
    return QString();
  const TTradeTimeTable events(nullptr, table);
  return TradeTimeCellStyle(column == events.cTime, events.IsEventUnconfirmed(record));
}

bool ScheduleRowBold(const TRvsRecord* record) {
  return record && record->RowFlags().Contains(rfHighlight);
}

void AdminTimeResetExecute(ITableCommandsHost& host, const IRvsBrowser* browser,
                           const InterfacePtr<IRvsContext>& context) {
  // Bookmarks decide here, not the selection: a single bookmarked row, or just the current record,
  // takes the context path below.
  if (BookmarkedCount(browser) > 1) {
    const std::vector<TRvsRecord*> records = SelectedRecords(browser);
    const int count = int(records.size());
    // FormatPlural chooses the word form first, then Format fills in the number: with the fallback
    // text and a count of 3 this reads "delete 3 time events".
    const QString text =
        Format(FormatPlural(ConstText(QStringLiteral("ConfirmTimeResetPkt"),
                                      QStringLiteral("delete %d time %[event;events]")),
                            count),
               count);
    if (host.ConfirmTransaction(text, kTimeReset, false))
      host.ExecuteMultiple(kTimeReset, context, records, nullptr, true);
    return;
  }
  host.ExecuteContext(context);
}

bool AdminTimeChangeTimeExecute(ITableCommandsHost& host, const IRvsBrowser* browser,
                                const InterfacePtr<IRvsContext>& context, const QString& timeColumn,
                                const QString& caption) {
  // The current record alone is not enough here, although SelectedRecords would return it.
  if (BookmarkedCount(browser) < 1)
    return false;
  const std::vector<TRvsRecord*> records = SelectedRecords(browser);
  if (records.empty())
    return false;
  // One new time will replace the time of every selected event, so a mixed selection is turned
  // away before the dialog opens.
  if (!SameEventTimes(records, timeColumn)) {
    ShowTaskDialog(nullptr,
                   ConstText(QStringLiteral("NeedSameEventTime"),
                             QStringLiteral("All selected events must have the same time")),
                   zoInformation, {mrClose});
    return false;
  }
  std::vector<TRvsRecord*> ordered;
  TDateTime time;
  // The caption names the count of events ("... for %d %[event;events]").
  const int count = int(records.size());
  const QString shown =
      caption.contains(u'%') ? Format(FormatPlural(caption, count), count) : caption;
  // Nothing has been sent up to this point, so cancelling the dialog leaves the events as they
  // were.
  if (!host.ChangeEventTime(shown, records, ordered, time))
    return false;
  TRvsParams creation;
  creation.Put(QStringLiteral("TIME"), Variant(time));
  // The old events are removed before the new ones are entered. This run shows no summary, which
  // leaves a single report at the end of the second run.
  host.ExecuteMultiple(kTimeReset, context, records, nullptr, false);
  // The connection is asked again because the first run may have outlasted it. The result is true
  // either way, since the removal has been run.
  if (host.Connected())
    host.ExecuteMultiple(kTimeSet, context, ordered, &creation, true);
  return true;
}

void ScheduleAppendExecute(ITableCommandsHost& host) {
  if (host.HasScheduleTable())
    host.EditScheduleEvent(nullptr);
}

void ScheduleModifyExecute(ITableCommandsHost& host, TRvsRecord* record) {
  if (!record)
    return;
  // The flags are a local copy; without SetRowFlags the row would stay bold.
  TRvsRecordFlags flags = record->RowFlags();
  flags.Exclude(rfHighlight);
  record->SetRowFlags(flags);
  // Taken off before the editor opens, so the signal for the old time is no longer pending while
  // the event is changed.
  host.RemoveScheduleSignal(record);
  host.EditScheduleEvent(record);
}

bool ScheduleRemoveExecute(ITableCommandsHost& host, TRvsRecord* record,
                           const QString& longTimeFormat) {
  if (!record)
    return false;
  const Variant fireTime = record->GetDataN(QStringLiteral("FireTime"));
  // A record without a fire time is still asked about, with an empty time in the question.
  const QString when =
      fireTime.IsNull() ? QString() : FormatDateTime(longTimeFormat, VarToDateTime(fireTime));
  const QString question = Format(ConstText(QStringLiteral("ConfirmDeleteEvent"),
                                            QStringLiteral("Remove event scheduled at %s?")),
                                  when);
  if (ShowTaskDialog(nullptr, question, zoConfirmation, {mrYes, mrNo}) != mrYes)
    return false;
  TRvsRecordFlags flags = record->RowFlags();
  flags.Exclude(rfHighlight);
  record->SetRowFlags(flags);
  // The host needs the record to find its signal, so this comes before the deletion.
  host.RemoveScheduleSignal(record);
  record->Delete();
  return true;
}

// The caller's own `params` are changed, not a copy.
void ValidationSetupExecute(ITableCommandsHost& host, TRvsParams& params, bool showsSecurities) {
  if (showsSecurities)
    params.Put(QStringLiteral("PARAMETER"), Variant(QStringLiteral("PRICE")));
  host.ShowValidationSetup(params);
}

int DeleteValidationRules(ITableCommandsHost& host, const IRvsBrowser* browser, bool selectedOnly) {
  TRvsView* view = browser ? browser->GetDataSet() : nullptr;
  if (!view)
    return 0;
  TRvsGridBookmarks* selection = browser->GetSelection();
  const bool bookmarks = selection && selection->Count() > 0;
  TRvsRecord* current = browser->GetCurrent();
  // Taken before the walk, because the current record may be among those deleted.
  const int formerRow = current ? view->IndexOf(current) : -1;
  int deleted = 0;
  {
    const TControlsFreeze freeze(view->ViewTable());
    // From the last record to the first: a deletion moves only the rows behind it.
    for (int i = view->Count() - 1; i >= 0; --i) {
      TRvsRecord* record = view->Records()->GetItem(i);
      // Without bookmarks only the current record matches; if there is none either, nothing is
      // deleted.
      if (selectedOnly && (bookmarks ? !selection->Contains(record) : record != current))
        continue;
      // The host reads the rule to find its securities, so it must run while the record still
      // exists.
      host.UpdateSecsValidationFlag(record);
      record->Delete();
      ++deleted;
    }
  }
  // The block above has ended, so the controls are unlocked before the focus moves. With five
  // rows, the focus on row 4 and rows 3 and 4 deleted, three rows remain and row 2 gets the focus.
  // Without a former row it goes to row 0, and an emptied view gets no focus call.
  if (view->Count() > 0 && (formerRow >= 0 || deleted > 0))
    host.FocusRow(std::min(std::max(formerRow, 0), view->Count() - 1));
  return deleted;
}

int ValidationDeleteAllExecute(ITableCommandsHost& host, const IRvsBrowser* browser,
                               const QString& text, const QString& transaction) {
  // A refusal returns 0, the same as a view with no rules.
  if (!host.ConfirmTransaction(text, transaction, true))
    return 0;
  return DeleteValidationRules(host, browser, false);
}
