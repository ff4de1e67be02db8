/*
 * Implements the value-set commands of the main window as free functions over the form, bound into
 * its handler tables by name in AddValueSetHandlers. A command changes the session's sets or the
 * profile's flag, then reports it through Changed() or NotifyValueSetsChanged, which passes the
 * new state to the observing windows. Record filters read the same sets as they test rows. Loading
 * the file sets is a separate path: linked tables are requested first, counted down in
 * LinkedTableCount as they arrive, and the files are read when the count reaches zero.
 */
#include "Core/MainForm/zoBaseMainFormValueSetCommands.h"

#include "Base/TaskDialogs.h"
#include "Base/zoAccessManager.h"
#include "Base/zoKQSettings.h"
#include "Base/zoSettings.h"
#include "Base/zoUtils.h"
#include "Core/Browse/zoBaseBrowseRules.h"
#include "Core/Connection/zoTarvoJobs.h"
#include "Core/Desktop/zoBaseChildFrame.h"
#include "Core/Desktop/zoMDI.h"
#include "Core/MainForm/zoBaseMainForm.h"
#include "Core/MainForm/zoBaseMainFormActions.h"
#include "Core/MainForm/zoBaseMainFormSecsLocate.h"
#include "Core/Session/zoUlso.h"
#include "Core/ValueSets/zoBaseMainFormValueSets.h"
#include "Core/ValueSets/zoValueSetsDialog.h"
#include "Core/ValueSets/zoValueSetsEditorClass.h"
#include "Platform/Rtl/Cursors.h"
#include "Platform/Rtl/Exception.h"
#include "libraries/Rvs/Source/Action/RvsActions.h"
#include "libraries/Rvs/Source/Action/RvsDisplay.h"
#include "libraries/Rvs/Source/Data/RvsBookmarks.h"
#include "libraries/Rvs/Source/Data/RvsColumns.h"
#include "libraries/Rvs/Source/Data/RvsCustomTable.h"
#include "libraries/Rvs/Source/Data/RvsParams.h"
#include "libraries/Rvs/Source/Data/RvsRecords.h"
#include "libraries/Rvs/Source/Data/RvsViews.h"
#include "libraries/TarvoLocale/Source/zoConsts.h"

#include <QPointer>

#include <algorithm>
#include <memory>
#include <optional>

namespace {

const QString kDialogClass = QStringLiteral("TdlgValueSets");
constexpr int kActivationHelpContext = 20500;

// Null both when no settings manager is installed and when the installed one is not a
// TKQSettingsManager, so callers must handle a missing profile.
TKQProfile* Profile() {
  auto* settings = dynamic_cast<TKQSettingsManager*>(InstalledSettingsManager());
  return settings ? settings->Profile() : nullptr;
}

// The profile's "UseValueSets"; true without a profile, as the session's flags take it.
bool UsesValueSets() {
  const TKQProfile* profile = Profile();
  return !profile || profile->UseValueSets;
}

// Online, the connection and the initialization must both be complete; offline mode is enough by
// itself.
bool Available(const TfmBaseMain& form) {
  return (form.ConnectionState() == mcsConnected && form.InitState() == isInitialized) ||
         form.OfflineMode();
}

TCustomAction* AsAction(TBasicAction* sender) {
  return dynamic_cast<TCustomAction*>(sender);
}

// The hide and show commands take the set at index 0 as the securities set, so they depend on the
// order of the sets. Null when there are no sets.
TValueSet* SecuritiesSet(const TfmBaseMain& form) {
  TValueSets* sets = form.ValueSets();
  return sets && sets->Count() > 0 ? sets->GetByIndex(0) : nullptr;
}

// The "SECBOARD" and "SECCODE" of a record; false when its table lacks either column.
bool SecurityKey(TRvsRecord* record, TSecurityKey& key) {
  // A null record gives a null table and then null columns, so one test below covers every missing
  // piece. On false the key is left as it was.
  TRvsCustomTable* table = record ? record->Table() : nullptr;
  TRvsColumn* board = table ? table->Columns()->FindColumn(QStringLiteral("SECBOARD")) : nullptr;
  TRvsColumn* code = table ? table->Columns()->FindColumn(QStringLiteral("SECCODE")) : nullptr;
  if (!board || !code)
    return false;
  // Trimming makes padded column values comparable: "AB  " becomes "AB".
  key.Board = VarToStr(record->GetDataC(board)).trimmed();
  key.Code = VarToStr(record->GetDataC(code)).trimmed();
  return true;
}

// The records a command works on: the marked ones, else the current one.
std::vector<TSecurityKey> SelectedSecurities(const IRvsBrowser* browser) {
  std::vector<TSecurityKey> keys;
  TSecurityKey key;
  TRvsGridBookmarks* marks = browser->GetSelection();
  // As soon as anything is marked, the current record is out of play, even if no marked record
  // yields a key. With three marked records of which one lacks the columns, the result holds two
  // keys.
  if (marks && marks->Count() > 0) {
    for (int i = 0; i < marks->Count(); ++i)
      if (SecurityKey(marks->Items(i), key))
        keys.push_back(key);
  } else if (SecurityKey(browser->GetCurrent(), key)) {
    keys.push_back(key);
  }
  return keys;
}

// The flag is flipped before the windows are told, because NotifyValueSetsChanged reads it again
// to tell them the new state. Without a profile nothing flips, yet the windows still hear, with
// the sets reported as used.
void SwitchValueSets(TfmBaseMain& form) {
  if (TKQProfile* profile = Profile())
    profile->UseValueSets = !profile->UseValueSets;
  NotifyValueSetsChanged(form, AllValueSetTypes());
}

// The state the commands keep between their calls.
struct TValueSetCommands {
  // The user asked not to be told again that hiding a security switched the sets on.
  bool DontWarnActivation = false;
};

void EditValueSets(TfmBaseMain& form, const InterfacePtr<IRvsContext>& context) {
  TValueSets* sets = form.ValueSets();
  if (!sets)
    return;
  QString valueSet;
  QString boardId;
  const IRvsBrowser* browser = form.GetActiveBrowser();
  // Only a securities or boards window preselects its board.
  if (TRvsParams* params = context ? context->GetParams() : nullptr) {
    if (BrowserShowsActionTable(form, browser, QStringLiteral("Secs")) ||
        BrowserShowsActionTable(form, browser, QStringLiteral("Boards"))) {
      // A parameter that is absent leaves its string empty, and the dialog then gets no
      // preselection for it.
      if (TRvsParam* param = params->Find(QStringLiteral("VALUESET")))
        valueSet = VarToStr(param->Value());
      if (TRvsParam* param = params->Find(QStringLiteral("BOARDID")))
        boardId = VarToStr(param->Value()).trimmed();
    } else {
      // For any other window the context's parameters are emptied, and both strings stay empty.
      params->Clear();
    }
  }
  // The dialog is found by its registered class name, so this code needs only the editor
  // interface. An unregistered name and a class of the wrong type both end in a null cast and the
  // exception below.
  const std::shared_ptr<TRegisteredClass> found = FindClass(kDialogClass);
  const auto dialog = std::dynamic_pointer_cast<TValueSetsEditorClass>(found);
  if (!dialog)
    throw EAssertionFailed(QStringLiteral("%1 is no value sets dialog").arg(kDialogClass));
  TUlsoManager* ulso = form.Ulso();
  TRvsStore* store = form.MainStore();
  QObject* owner = form.DialogParent();
  // The callback captures locals of this function by reference, so it may be called only while
  // this call is still running. It receives the dialog's working sets and whether the user
  // accepted them.
  dialog->Edit(*sets, store, valueSet, boardId, ulso, ulso && ulso->SingleBoardMarket(), owner,
               [&](TValueSets& working, bool accepted) {
                 // Unmodified working sets need neither copying nor refreshing, whether the dialog
                 // was accepted or cancelled.
                 if (!working.Modified())
                   return;
                 // Checked for a cancelled dialog too, since modified working sets are not
                 // expected at all while the data sets are read-only.
                 if (DataSetsReadOnly())
                   throw EAssertionFailed(
                       QStringLiteral("Value sets changed while the data sets are read-only"));
                 if (accepted) {
                   // Copy first, then Changed(), so that whatever reacts to the change finds the
                   // accepted contents.
                   sets->CopyFrom(working);
                   sets->Changed();
                 } else {
                   // A file set's table is shared: what the dialog loaded into it is read
                   // again by the session's own sets.
                   sets->Refresh(owner, store, working);
                 }
               });
}

// Hides the selected securities, and turns the value sets on if they were off, so that the hiding
// takes effect. The explanatory message appears only in that second case.
void ExcludeSecurities(TfmBaseMain& form, TValueSetCommands& state) {
  TValueSet* securities = SecuritiesSet(form);
  const IRvsBrowser* browser = form.GetActiveBrowser();
  if (!browser || !securities)
    return;
  {
    // Marked rows may be many: the hourglass shows while they are taken out.
    const TRvsGridBookmarks* marks = browser->GetSelection();
    // Optional, so that a single current record shows no hourglass. The enclosing block ends its
    // life before the change is announced and before the message dialog can open.
    std::optional<TScreenCursorScope> hourglass;
    if (marks && marks->Count() > 0)
      hourglass.emplace();
    ExcludeSecurities(*securities, SelectedSecurities(browser));
  }
  // ValueSets() cannot be null here, because SecuritiesSet found a set in it.
  form.ValueSets()->Changed();
  if (UsesValueSets())
    return;
  // This always switches on: UsesValueSets() returns false only when a profile exists and its flag
  // is off.
  SwitchValueSets(form);
  if (state.DontWarnActivation)
    return;
  bool dontWarn = false;
  ShowTaskDialogEx(form.DialogParent(), QString(), ConstValue(u"ValueSetsInfo"), {mrClose}, {},
                   ConstValue(u"ValueSetsActivated"), QString(), zoInformation, &dontWarn,
                   kActivationHelpContext, mrClose);
  // Kept in the state shared with the bound handler and not written to the settings here, so the
  // choice lasts as long as that handler.
  state.DontWarnActivation = dontWarn;
}

// Puts the current found security back into the set, then opens the securities window. The window
// is opened even when no key could be read; only the change and its announcement are skipped.
void IncludeSecurity(TfmBaseMain& form) {
  TValueSet* securities = SecuritiesSet(form);
  const IRvsBrowser* browser = form.GetActiveBrowser();
  TSecurityKey key;
  if (browser && securities && SecurityKey(browser->GetCurrent(), key)) {
    IncludeSecurity(*securities, key);
    form.ValueSets()->Changed();
  }
  // The securities window of the current market when there are several, else the common one.
  TBaseMainFormActions* catalogue = form.ActionCatalogue();
  if (!catalogue)
    return;
  // With two or more markets the action name is "Secs" plus the current market's suffix. With one
  // market, or when that name has no browse action, secs stays null and plain "Secs" is tried.
  TCustomAction* secs = nullptr;
  if (SupportedMarketCount() >= 2)
    secs = dynamic_cast<TRvsBrowseAction*>(
        catalogue->FindAction(QStringLiteral("Secs") + MarketSuffix(form.CurrentMarket())));
  if (!secs)
    secs = catalogue->FindAction(QStringLiteral("Secs"));
  if (!secs)
    return;
  // The securities window reports a security it cannot show.
  const TSecMustBeShown insist(form);
  // Execute must run while `insist` is in scope; a temporary would be gone before the window
  // opens.
  secs->Execute();
}

// A column of the filtered records' table, found by name once per table.
class TColumnOf {
 public:
  explicit TColumnOf(QString name) : fName(std::move(name)) {}
  TRvsColumn* operator()(TRvsRecord* row) {
    TRvsCustomTable* table = row ? row->Table() : nullptr;
    // Table and column are replaced together, so the column belongs to the table last seen. A
    // column that was not found is remembered as null and not searched again for each row; a null
    // row gives null.
    if (table != fTable) {
      fTable = table;
      fColumn = table ? table->Columns()->FindColumn(fName) : nullptr;
    }
    return fColumn;
  }

 private:
  QString fName;
  TRvsCustomTable* fTable = nullptr;
  TRvsColumn* fColumn = nullptr;
};

QString TextOf(TRvsRecord* row, TRvsColumn* column) {
  // The row is not tested itself: a column obtained from TColumnOf for the same row is non-null
  // only if the row is.
  return column && !row->GetIsNullC(column) ? VarToStr(row->GetDataC(column)).trimmed() : QString();
}

// True exactly when the record's status column holds True.
TRvsAcceptRecordEvent UserStatusAccept() {
  // Each call builds a handler with its own column cache, so two filters over different tables do
  // not displace each other's column. The lambda is mutable because a lookup updates that cache.
  return [column = TColumnOf(QStringLiteral("SYS_USERSTATUS"))](TRvsView*, TRvsRecord* row,
                                                                bool& accept) mutable {
    TRvsColumn* status = column(row);
    // A missing column or a null value rejects the record.
    accept = status && !row->GetIsNullC(status) && row->GetDataC(status).AsBoolean();
  };
}

// Hears the linked tables' loads of the file sets; owned by the main window, so that a load
// that ends after the window has gone finds no handler.
class TLinkedTablesWaiter : public TComponent {
 public:
  static constexpr const char* kName = "ValueSetLinkedTables";
  explicit TLinkedTablesWaiter(TfmBaseMain& form) : TComponent(&form), fForm(form) {
    // The name is how LoadLinkedValueSetTables finds this waiter again on a later call instead of
    // adding another.
    SetName(QString::fromLatin1(kName));
  }
  // The job is not examined, so a finished load counts whatever its result.
  void Done(TTarvoJob*) {
    TValueSets* sets = fForm.ValueSets();
    // A load asked for before the count was started again is not counted.
    if (!sets || sets->LinkedTableCount <= 0)
      return;
    // With three requested tables the count goes 3, 2, 1, 0, and only the third arrival loads the
    // file sets.
    if (--sets->LinkedTableCount == 0)
      LoadExternalValueSets(fForm);
  }

 private:
  TfmBaseMain& fForm;
};

// Null unless the set is a file set, names a file and is marked for automatic loading. Both
// loading functions use this one test, so they agree on which sets take part.
TExternalValueSet* AutoLoadedSet(TValueSet* set) {
  auto* external = dynamic_cast<TExternalValueSet*>(set);
  return external && !external->FileName().isEmpty() && external->AutoLoad() ? external : nullptr;
}

} // namespace

void LoadLinkedValueSetTables(TfmBaseMain& form) {
  TValueSets* sets = form.ValueSets();
  TUlsoManager* ulso = form.Ulso();
  if (!sets)
    return;
  sets->LinkedTableCount = 0;
  auto* waiter = dynamic_cast<TLinkedTablesWaiter*>(
      form.FindComponent(QString::fromLatin1(TLinkedTablesWaiter::kName)));
  if (!waiter)
    waiter = new TLinkedTablesWaiter(form);
  int counted = 0;
  for (int i = 0; i < sets->Count(); ++i) {
    TExternalValueSet* external = AutoLoadedSet(sets->GetByIndex(i));
    if (!external)
      continue;
    // Counts the sets to load, not their tables, so sets without linked tables are still noticed
    // after the loop.
    ++counted;
    // Without a session manager no table can be requested; the table count stays zero and the sets
    // are loaded directly below.
    if (!ulso)
      continue;
    for (const QString& table : external->LinkedTables) {
      // Raised before the request, because Done ignores an arrival while the count is zero. A
      // table linked by two sets is requested twice and counted twice.
      ++sets->LinkedTableCount;
      ulso->LoadTable(table, nullptr, false, TTarvoJobDoneEvent(waiter, &TLinkedTablesWaiter::Done),
                      tltLoad, 0);
    }
  }
  // Two file sets without linked tables give counted 2 and a table count of 0, so they load now.
  // With no automatic file set, counted is 0 and nothing happens.
  if (counted > 0 && sets->LinkedTableCount == 0)
    LoadExternalValueSets(form);
}

void LoadExternalValueSets(TfmBaseMain& form) {
  TValueSets* sets = form.ValueSets();
  if (!sets)
    return;
  for (int i = 0; i < sets->Count(); ++i)
    if (TExternalValueSet* external = AutoLoadedSet(sets->GetByIndex(i)))
      LoadExternalValueSet(form.DialogParent(), external, external->FileName(), form.MainStore(),
                           false);
}

void BindRecordFilters(TfmBaseMain& form) {
  for (TRvsAccept* filter : {form.BoardsFilter(), form.MarketFilter()})
    if (filter)
      filter->OnAccept = UserStatusAccept();
  // The handler keeps a reference to the form, so the form must outlive the filter's use of it. It
  // matches by security code alone, while the search filter below also passes the board.
  if (TRvsAccept* finder = form.FinderGlobalFilter())
    finder->OnAccept = [&form, code = TColumnOf(QStringLiteral("SECCODE"))](
                           TRvsView*, TRvsRecord* row, bool& accept) mutable {
      // The sets and the read-only state are fetched for each record instead of being captured, so
      // the filter follows later changes without being bound again.
      const TValueSets* sets = form.ValueSets();
      accept = AcceptFinderRecord(DataSetsReadOnly(), sets ? sets->GetSet(vstSecs) : nullptr,
                                  TextOf(row, code(row)));
    };
  if (TRvsAccept* search = form.SearchGlobalFilter())
    search->OnAccept = [&form, board = TColumnOf(QStringLiteral("SECBOARD")),
                        code = TColumnOf(QStringLiteral("SECCODE"))](TRvsView*, TRvsRecord* row,
                                                                     bool& accept) mutable {
      const TValueSets* sets = form.ValueSets();
      accept = AcceptSearchRecord(DataSetsReadOnly(), sets ? sets->GetSet(vstSecs) : nullptr,
                                  TextOf(row, board(row)), TextOf(row, code(row)));
    };
}

std::vector<TValueSetType> AllValueSetTypes() {
  std::vector<TValueSetType> kinds;
  // Relies on the enumerators from vstSecs to vstMinisessions being consecutive; a kind added
  // outside that range would not be announced.
  for (int kind = vstSecs; kind <= vstMinisessions; ++kind)
    kinds.push_back(TValueSetType(kind));
  return kinds;
}

void NotifyValueSetsChanged(TfmBaseMain& form, const std::vector<TValueSetType>& kinds) {
  // Read once, so that all observers of this round are given the same state.
  const bool enabled = UsesValueSets();
  // Each observer hears once, a desktop window that is also a top-level form included.
  std::vector<IValueSetObserver*> told;
  const auto tell = [&](IValueSetObserver* observer) {
    // Windows that do not observe the sets arrive here as null from the casts and are passed over.
    if (!observer || std::find(told.begin(), told.end(), observer) != told.end())
      return;
    told.push_back(observer);
    observer->ValueSetChanged(enabled, kinds);
  };
  // An observer may close windows as it hears: the frames are taken first and each one looked
  // up again before its window is told.
  if (TMDIManager* manager = form.MDIManager()) {
    // A copy, unlike `now` below, which refers to the manager's own list: a window closing in
    // response must not disturb this loop.
    const std::vector<TZOFrame*> frames = manager->Frames();
    for (TZOFrame* frame : frames) {
      const std::vector<TZOFrame*>& now = manager->Frames();
      if (std::find(now.begin(), now.end(), frame) == now.end())
        continue;
      tell(dynamic_cast<IValueSetObserver*>(frame->Window()));
    }
  }
  // Then the forms outside the desktop, each watched so that one closed meanwhile is passed.
  std::vector<QPointer<QObject>> forms;
  // Gathered after the desktop windows have been told, so the list reflects any forms they opened
  // or destroyed in response.
  for (QObject* window : form.TopLevelForms())
    forms.emplace_back(window);
  for (const QPointer<QObject>& window : forms)
    if (window)
      tell(dynamic_cast<IValueSetObserver*>(window.data()));
}

void AnnounceValueSetsChange(TfmBaseMain& form, const TValueSets& sets) {
  const TValueSetsChange change = ValueSetsChanged(sets, UsesValueSets());
  if (!change.NotifyWindows)
    return;
  std::vector<TValueSetType> kinds;
  for (int kind : change.Kinds)
    kinds.push_back(TValueSetType(kind));
  NotifyValueSetsChanged(form, kinds);
}

bool DataSetsReadOnly() {
  TTarvoSettingsManager* settings = InstalledSettingsManager();
  // Without a user no data sets are asked for, and the answer is false.
  if (!settings || settings->UserID().isEmpty())
    return false;
  try {
    TTarvoDatasets* datasets = settings->Datasets();
    return datasets && datasets->ReadOnly();
  } catch (const Exception&) {
    // An Exception raised while obtaining the data sets or their state counts as not read-only, so
    // the update handlers and filters calling this carry on.
    return false;
  }
}

bool BrowserShowsActionTable(TfmBaseMain& form, const IRvsBrowser* browser, const QString& code) {
  TRvsView* view = browser ? browser->GetDataSet() : nullptr;
  TRvsCustomTable* table = view ? view->Table() : nullptr;
  TBaseMainFormActions* catalogue = form.ActionCatalogue();
  const auto* action =
      table && catalogue ? dynamic_cast<TRvsBrowseAction*>(catalogue->FindAction(code)) : nullptr;
  // The match is by table name, ignoring case: "SECS" matches "Secs". An action without a table
  // never matches, and neither does a missing browser, view or catalogue.
  return action && !action->Table().isEmpty() &&
         table->Name().compare(action->Table(), Qt::CaseInsensitive) == 0;
}

void AddValueSetHandlers(TfmBaseMain& form, TMainFormHandlers& handlers) {
  // Shared ownership keeps the state alive for as long as the handler that captures it; the other
  // handlers need none.
  const auto state = std::make_shared<TValueSetCommands>();
  handlers.Execute.insert(QStringLiteral("EditValueSetsExecute"),
                          [&form](TBasicAction*, const InterfacePtr<IRvsContext>& context) {
                            EditValueSets(form, context);
                          });
  handlers.Execute.insert(
      QStringLiteral("UseValueSetsExecute"),
      [&form](TBasicAction*, const InterfacePtr<IRvsContext>&) { SwitchValueSets(form); });
  handlers.Update.insert(QStringLiteral("UseValueSetsUpdate"), [&form](TBasicAction* sender) {
    TCustomAction* action = AsAction(sender);
    if (!action)
      return;
    const bool visible = Available(form);
    action->SetVisible(visible);
    // Shown as checked only while available, whatever the profile says. Read-only data sets leave
    // the command visible but disabled, whereas the hide and show commands disappear.
    action->SetChecked(visible && UsesValueSets());
    action->SetEnabled(visible && !DataSetsReadOnly());
  });
  handlers.Execute.insert(QStringLiteral("ExcludeSecsFromValueSetExecute"),
                          [&form, state](TBasicAction*, const InterfacePtr<IRvsContext>&) {
                            ExcludeSecurities(form, *state);
                          });
  handlers.Update.insert(
      QStringLiteral("ExcludeSecsFromValueSetUpdate"), [&form](TBasicAction* sender) {
        TCustomAction* action = AsAction(sender);
        if (!action)
          return;
        const TRvsMarketTypes markets = SupportedMarkets();
        const IRvsBrowser* browser = form.GetActiveBrowser();
        // Either of the two market bits among the supported markets is enough to hide the command,
        // even when other markets are supported too.
        const bool visible =
            Available(form) && (markets & (MarketBit(mktFO) | MarketBit(mktCommodity))) == 0 &&
            BrowserShowsActionTable(form, browser, QStringLiteral("Secs")) && !DataSetsReadOnly();
        action->SetVisible(visible);
        // The browser may be dereferenced here because `visible` is true only if
        // BrowserShowsActionTable found a table in it, which fails for a null browser.
        action->SetEnabled(visible && browser->GetCurrent() != nullptr);
      });
  handlers.Execute.insert(
      QStringLiteral("IncludeSecsInValueSetExecute"),
      [&form](TBasicAction*, const InterfacePtr<IRvsContext>&) { IncludeSecurity(form); });
  handlers.Update.insert(
      QStringLiteral("IncludeSecsInValueSetUpdate"), [&form](TBasicAction* sender) {
        // Only visibility is decided here; the enabled state is left alone, and IncludeSecurity
        // itself copes with a missing current record.
        if (TCustomAction* action = AsAction(sender))
          action->SetVisible(Available(form) &&
                             BrowserShowsActionTable(form, form.GetActiveBrowser(),
                                                     QStringLiteral("FoundSecurities")) &&
                             !DataSetsReadOnly());
      });
}
