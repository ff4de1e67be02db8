/*
 * Answers what table windows and their commands ask of the main form: which browser is active, how
 * many rows count as selected, whether an execute action fits, and how a transaction runs over
 * several records. The free functions hold the rules for selection and parameters, and the
 * TMainFormWindowServices methods reach the form's desktop, store, connections and Ui through
 * fForm. A run over records builds one parameter list per record with MultipleRunParams, then
 * gives all lists to an installed window or starts the transactions one by one. Where a
 * collaborator may be absent, its null check turns the call into a neutral answer: false, 0, an
 * empty list or no action.
 */
#include "Core/MainForm/zoBaseMainFormWindowServices.h"

#include "Core/Connection/zoJxtTables.h"
#include "Core/Desktop/zoMDI.h"
#include "Core/MainForm/zoBaseMainForm.h"
#include "Core/MainForm/zoBaseMainFormActions.h"
#include "Core/MainForm/zoBaseMainFormServices.h"
#include "Core/Session/zoJxt.h"
#include "Core/Session/zoTarvoIface.h"
#include "Core/Session/zoUlso.h"
#include "libraries/Rvs/Source/Action/RvsActions.h"
#include "libraries/Rvs/Source/Action/RvsDisplay.h"
#include "libraries/Rvs/Source/Data/RvsColumns.h"
#include "libraries/Rvs/Source/Data/RvsParams.h"
#include "libraries/Rvs/Source/Data/RvsRecords.h"
#include "libraries/Rvs/Source/Data/RvsTables.h"
#include "libraries/Rvs/Source/Data/RvsViews.h"

#include <utility>

namespace {

// The slot is a function-local static, so it is constructed on first use and can be filled even
// during another file's static initialization.
TMultipleExecuteWindow& MultipleExecuteWindow() {
  static TMultipleExecuteWindow window;
  return window;
}

} // namespace

// Returns the handler it replaces, so that a caller can put it back later. Installing an empty one
// sends ExecuteMultiple back to its direct runs.
TMultipleExecuteWindow SetMultipleExecuteWindow(TMultipleExecuteWindow window) {
  return std::exchange(MultipleExecuteWindow(), std::move(window));
}

// Null without a desktop manager, without an active child, or when the child's display is not a
// browser; the cast also passes a null display through as null.
IRvsBrowser* TfmBaseMain::GetActiveBrowser() {
  TBaseChild* child = fMDIManager ? fMDIManager->ActiveChild() : nullptr;
  return child ? dynamic_cast<IRvsBrowser*>(child->DisplayInterface()) : nullptr;
}

// Bookmarked rows take precedence over the current one: 3 marks give 3 wherever the cursor is, no
// marks with a current record give 1, and no marks without one give 0.
int SelectedRowCount(const IRvsBrowser* browser) {
  if (!browser)
    return 0;
  const int marked = BookmarkedCount(browser);
  return marked > 0 ? marked : int(browser->GetCurrent() != nullptr);
}

// The action applies when one of its browser items names the active code, compared without case.
// An item with aoRequireRecord also needs exactly one selected row: with 3 selected it is passed
// over, but a later item with the same code and without that option can still match.
bool ExecuteActionApplies(const TRvsExecuteAction* action, const QString& activeCode,
                          int selected) {
  const TRvsActionItems* items = action ? action->Browsers() : nullptr;
  if (!items || activeCode.isEmpty())
    return false;
  for (int i = 0; i < items->Count(); ++i) {
    const TRvsActionItem* item = items->Items(i);
    const auto* browse = item ? dynamic_cast<const TRvsContextAction*>(item->Action()) : nullptr;
    if (browse && browse->Code().compare(activeCode, Qt::CaseInsensitive) == 0 &&
        (!item->Options().Contains(aoRequireRecord) || selected == 1))
      return true;
  }
  return false;
}

// Three layers, the later winning: the context's parameters, the record's values, then `extra`.
// With context A=1, B=2, a record whose only column is A holding 7, and extra B=5, C=9, the result
// is A=7, B=5, C=9.
void MultipleRunParams(const TRvsParams* contextParams, TRvsRecord* record, const TRvsParams* extra,
                       TRvsParams& params) {
  // Needed for a null context, where no Assign follows and old entries would otherwise remain.
  params.Clear();
  if (contextParams)
    params.Assign(*contextParams);
  if (record)
    for (int i = 0; i < params.Count(); ++i) {
      TRvsParam* param = params.Items(i);
      // The record only refreshes parameters the context already has; its other columns are not
      // added. A parameter without a matching column keeps the context's value.
      if (record->Table() && record->Table()->Columns()->FindColumn(param->Name()))
        param->SetValue(record->GetDataN(param->Name()));
    }
  if (!extra)
    return;
  for (int i = 0; i < extra->Count(); ++i) {
    const TRvsParam* source = extra->Items(i);
    // Unlike the record, `extra` may add names the context lacks.
    if (TRvsParam* target = params.Find(source->Name()))
      target->SetValue(source->Value());
    else
      params.Add(source->Name(), source->Value());
  }
}

// The plain form of the Ui's confirmation: no parameters shown, no double confirmation and no
// detail text.
bool TMainFormWindowServices::ConfirmTransaction(const QString& text, const QString& transaction,
                                                 bool forceConfirm) {
  return fForm.Ui().ConfirmTransaction(text, transaction, nullptr, forceConfirm, false, QString());
}

void TMainFormWindowServices::ExecuteMultiple(const QString& transaction,
                                              const InterfacePtr<IRvsContext>& context,
                                              const std::vector<TRvsRecord*>& records,
                                              const TRvsParams* extra, bool finalReport) {
  const TRvsParams* contextParams = context ? context->GetParams() : nullptr;
  // The installed window takes over the whole run, and it is called even when `records` is empty;
  // the direct path below then does nothing.
  if (const TMultipleExecuteWindow& window = MultipleExecuteWindow()) {
    std::vector<std::unique_ptr<TRvsParams>> lists;
    lists.reserve(records.size());
    for (TRvsRecord* record : records) {
      lists.push_back(std::make_unique<TRvsParams>());
      MultipleRunParams(contextParams, record, extra, *lists.back());
    }
    // Ownership of the lists passes to the window, in the order of `records`.
    window(fForm, transaction, std::move(lists), finalReport);
    return;
  }
  // Without the window each run's failure is reported by the main window as its job ends.
  (void)finalReport;
  // Each record gets a fresh list, so nothing carries over from the previous run. The list lives
  // for one pass only, so its pointer must not be kept beyond the ExecuteNoUI call.
  for (TRvsRecord* record : records) {
    TRvsParams params;
    MultipleRunParams(contextParams, record, extra, params);
    fForm.ExecuteNoUI(transaction, &params);
  }
}

void TMainFormWindowServices::ExecuteContext(const InterfacePtr<IRvsContext>& context) {
  if (TBaseMainFormActions* catalogue = fForm.ActionCatalogue())
    catalogue->ExecuteContext(context);
}

bool TMainFormWindowServices::Connected() {
  return fForm.ConnectionState() == mcsConnected;
}

bool TMainFormWindowServices::ChangeEventTime(const QString& caption,
                                              const std::vector<TRvsRecord*>& records,
                                              std::vector<TRvsRecord*>& ordered, TDateTime& time) {
  (void)caption;
  (void)records;
  (void)ordered;
  (void)time;
  return false;
}

// A negative row is ignored, as is a request while no browser is active.
void TMainFormWindowServices::FocusRow(int row) {
  if (OnFocusRow && row >= 0 && fForm.GetActiveBrowser())
    OnFocusRow(row);
}

// The dialogs are looked up again on each call here and in the packet methods below, so they may
// be installed or removed between calls.
std::vector<TOrderPacketInfo> TMainFormWindowServices::GetOrderPackets() {
  IOrderPacketDialogs* dialogs = OrderPacketDialogs();
  return dialogs ? dialogs->GetOrderPackets(fForm) : std::vector<TOrderPacketInfo>();
}

QStringList TMainFormWindowServices::EnumOrderTypes(TRvsRecord* record,
                                                    const IRvsBrowser* browser) {
  IOrderPacketDialogs* dialogs = OrderPacketDialogs();
  return dialogs ? dialogs->EnumOrderTypes(fForm, record, browser) : QStringList();
}

// The leading :: is required: without it the name would resolve to this member and not to the free
// function.
bool TMainFormWindowServices::ExecuteHostAction(const QString& action, TRvsRecord* record) {
  return ::ExecuteHostAction(fForm, action, record);
}

// 0 also stands for a missing manager, principal client or market, so a caller cannot tell these
// from a board for which the market reports 0.
uint32_t TMainFormWindowServices::BoardOrderMethods(const QString& board) {
  TUlsoManager* ulso = fForm.Ulso();
  TJxtClient* client = ulso ? ulso->Principal() : nullptr;
  TTarvoIface* market = client ? client->Market() : nullptr;
  return market ? market->GetBoardOrderMethods(board, 0) : 0;
}

void TMainFormWindowServices::ShowPacketDialog(const std::vector<TOrderPacketInfo>& packets,
                                               int page) {
  if (IOrderPacketDialogs* dialogs = OrderPacketDialogs())
    dialogs->ShowPacketDialog(fForm, packets, page);
}

bool TMainFormWindowServices::ShowAcceptDialog(const TOrderPacketInfo& packet,
                                               const TPacketSelection& selection,
                                               const TRvsParams& params) {
  IOrderPacketDialogs* dialogs = OrderPacketDialogs();
  return dialogs && dialogs->ShowAcceptDialog(fForm, packet, selection, params);
}

bool TMainFormWindowServices::RunSaveDialog(const QString& title, const QString& filter,
                                            QString& fileName, int& filterIndex) {
  (void)title;
  (void)filter;
  (void)fileName;
  (void)filterIndex;
  return false;
}

bool TMainFormWindowServices::EventsNeedConfirmation() {
  return TTradeTimeTable::StoreEventsNeedConfirmation(fForm.MainStore());
}

// The table object is a temporary over the main store, used for this one call; without a store
// `params` stays as it was.
void TMainFormWindowServices::PrepareEventTime(TRvsParams& params) {
  if (TRvsStore* store = fForm.MainStore())
    TTradeTimeTable(store, nullptr, true).PrepareEventTime(params);
}

// True when at most one row is bookmarked and the current record is a row of the local SECURITIES
// table or leads to one through its board and code.
bool TMainFormWindowServices::SingleLocalSecurity(const IRvsBrowser* browser) {
  if (!browser || BookmarkedCount(browser) > 1)
    return false;
  TRvsRecord* current = browser->GetCurrent();
  TUlsoManager* ulso = fForm.Ulso();
  TRvsTable* securities = ulso ? ulso->FindRvsTable(QStringLiteral("SECURITIES")) : nullptr;
  if (!current || !securities)
    return false;
  // A record of the securities table itself needs no lookup.
  if (current->Table() == securities)
    return true;
  auto* columns = current->Table() ? current->Table()->Columns() : nullptr;
  // The key's text is checked because Find below receives its values by position: board first,
  // then code. A key of "SECCODE,SECBOARD" is refused, since the two values would be matched
  // against the wrong columns.
  if (!columns || !columns->FindColumn(QStringLiteral("SECBOARD")) ||
      !columns->FindColumn(QStringLiteral("SECCODE")) || !securities->HasPrimaryKey() ||
      securities->PrimaryKey().compare(u"SECBOARD,SECCODE", Qt::CaseInsensitive) != 0)
    return false;
  return securities->Find({current->GetDataN(QStringLiteral("SECBOARD")),
                           current->GetDataN(QStringLiteral("SECCODE"))}) != nullptr;
}

// Wider than GetActiveBrowser: a display of another kind than a browser counts too.
bool TMainFormWindowServices::DisplayActive() {
  TMDIManager* desktop = fForm.MDIManager();
  TBaseChild* child = desktop ? desktop->ActiveChild() : nullptr;
  return child && child->DisplayInterface();
}

// Compares the table's name, whereas SingleLocalSecurity compares the table object, so a table of
// that name counts here whichever store holds it.
bool TMainFormWindowServices::ShowsSecuritiesTable(const IRvsBrowser* browser) {
  TRvsView* view = browser ? browser->GetDataSet() : nullptr;
  return view && view->Table() &&
         view->Table()->Name().compare(u"SECURITIES", Qt::CaseInsensitive) == 0;
}

void TMainFormWindowServices::ShowTimeSetDialog(const TRvsParams& params,
                                                const QString& confirmation) {
  (void)params;
  (void)confirmation;
}

TDateTime TMainFormWindowServices::SystemTime() {
  return Now();
}

// Without a browser the source comes back as constructed; without a context only the view and the
// fallback caption are filled.
TExportSource TMainFormWindowServices::ExportSource(const IRvsBrowser* browser) {
  TExportSource source;
  if (!browser)
    return source;
  source.View = browser->GetDataSet();
  if (const InterfacePtr<IRvsContext> context = browser->GetContext()) {
    source.ActionCode = context->GetCode();
    source.Caption = context->GetCaption();
    // Only a browse context carries a field list; for other contexts Fields stays empty.
    if (const auto browse = context.As<IRvsBrowseContext>(); browse && browse->GetFields())
      for (int i = 0; i < browse->GetFields()->Count(); ++i)
        source.Fields << browse->GetFields()->Strings(i);
  }
  // The table's name stands in when the context gave no caption; without a view or table the
  // caption stays empty.
  if (source.Caption.isEmpty() && source.View && source.View->Table())
    source.Caption = source.View->Table()->Name();
  return source;
}
