/*
 * Connects the main window's firm filter with the active browser's current record, the firm master
 * that narrows the bound windows, and the profile's list of firms. CreateFirmFilter installs the
 * callbacks: a changed filter is written to the master as a FIRMID parameter, and a changed level
 * renames the field under which the details take the firm. LoadFilterFirms fills the lookup by way
 * of FilterFirmsLoaded and does nothing until both the filter and the session's FIRMS table are
 * there. The command handlers fetch the filter from the form on each call, so they can be
 * registered before it exists.
 */
#include "Core/MainForm/zoBaseMainFormFirmFilter.h"

#include "Base/zoKQSettings.h"
#include "Base/zoSettings.h"
#include "Core/Connection/zoTarvoJobs.h"
#include "Core/MainForm/zoBaseMainForm.h"
#include "Core/MainForm/zoBaseMainFormActions.h"
#include "Core/MainForm/zoFirmFilter.h"
#include "Core/Session/zoUlso.h"
#include "Core/Shell/zoRelationsManager.h"
#include "Core/ValueSets/zoBaseMainFormValueSets.h"
#include "Platform/Rtl/StringList.h"
#include "libraries/Rvs/Source/Action/RvsActions.h"
#include "libraries/Rvs/Source/Action/RvsDisplay.h"
#include "libraries/Rvs/Source/Action/RvsFilter.h"
#include "libraries/Rvs/Source/Data/RvsColumns.h"
#include "libraries/Rvs/Source/Data/RvsCustomTable.h"
#include "libraries/Rvs/Source/Data/RvsParams.h"
#include "libraries/Rvs/Source/Data/RvsRecords.h"
#include "libraries/Rvs/Source/Data/RvsStore.h"
#include "libraries/Rvs/Source/Data/RvsTables.h"
#include "libraries/Rvs/Source/Data/RvsViews.h"

namespace {

const QString kFirmId = QStringLiteral("FIRMID");
const QString kFirms = QStringLiteral("FIRMS");

// Asked on every update of the firm-filter commands: without a settings manager there is no
// list, and nothing is raised.
TKQProfile* KQProfile() {
  // The cast gives null both when no manager is installed and when the installed one is of another
  // class.
  auto* settings = dynamic_cast<TKQSettingsManager*>(InstalledSettingsManager());
  return settings ? settings->Profile() : nullptr;
}

// The result points into the profile itself, so it must not be kept beyond the profile's life;
// AcceptFirm asks for it anew on each call.
TEnabledStringList* ProfileFirmList() {
  TKQProfile* profile = KQProfile();
  return profile ? &profile->FirmFilterList : nullptr;
}

QString FirmOf(TRvsRecord* record) {
  TRvsColumn* column =
      record && record->Table() ? record->Table()->Columns()->FindColumn(kFirmId) : nullptr;
  // A missing record, table or column and a null value all end as an empty firm, which AcceptFirm
  // then looks up in the list like any other.
  if (!column || record->GetIsNullC(column))
    return QString();
  return VarToStr(record->GetDataC(column)).trimmed();
}

// The firm master's selection is the filter: the firm while the filter is on, nothing (the
// bound windows lose the firm) while it is off.
void WriteFirmMaster(TMasterPeer* master, bool enabled, const QString& firm) {
  if (!master)
    return;
  TRvsFilter* filter = master->Filter();
  // An enabled filter without a firm counts as off: enabled = true with firm "" leaves the
  // parameters empty and the filter inactive.
  const bool active = enabled && !firm.isEmpty();
  // Parameters and active flag are set within one pair of EnterChanges and LeaveChanges, so that
  // they belong to a single change. Clearing comes first, also when switching off, so the previous
  // firm does not stay behind.
  filter->EnterChanges();
  TRvsParams* params = filter->Params();
  params->Clear();
  if (active)
    params->Add(kFirmId, Variant(firm));
  filter->SetActive(active);
  filter->LeaveChanges();
}

} // namespace

TRvsRecord* FirmRecordOf(const IRvsBrowser* browser, QString& firm) {
  firm.clear();
  TRvsRecord* current = browser ? browser->GetCurrent() : nullptr;
  TRvsView* view = browser ? browser->GetDataSet() : nullptr;
  TRvsCustomTable* table = view ? view->Table() : nullptr;
  TRvsColumn* column = table ? table->Columns()->FindColumn(kFirmId) : nullptr;
  // The column was looked up in the view's table, so a current record of another table must not be
  // read through it.
  if (!current || !column || current->Table() != table)
    return nullptr;
  // A record with a null firm is still returned, with `firm` empty. Callers that need a firm have
  // to test the string as well as the pointer.
  firm = current->GetIsNullC(column) ? QString() : VarToStr(current->GetDataC(column)).trimmed();
  return current;
}

int RenameFirmMasterField(TMasterPeer* master, TRvsStore* store, const QString& previous,
                          const QString& key) {
  if (!master)
    return 0;
  int renamed = 0;
  for (int i = 0; i < master->Count(); ++i) {
    TDetailPeer* detail = master->GetDetail(i);
    auto* browse = dynamic_cast<TRvsBrowseAction*>(detail->Action());
    // Details without a browse action, without a table in the store or without the `key` column
    // keep the field they have.
    TRvsTable* table = browse && store ? store->FindTable(browse->Table()) : nullptr;
    if (!table || !table->Columns()->FindColumn(key))
      continue;
    // The detail's field names as one list, each name a whole item.
    QStringList names;
    for (int field = 0; field < detail->Fields()->Count(); ++field)
      names << detail->Fields()->Strings(field);
    // With fields SECCODE and FIRMID, previous FIRMID and key CLEARINGFIRMID, the list
    // "SECCODE;FIRMID" becomes "SECCODE;CLEARINGFIRMID". It is handed back separated by commas,
    // the form SetFields is given here.
    const QString fields = names.join(u';');
    const QString replaced = ReplaceFirmItem(fields, previous, key);
    // An unchanged list means the detail did not use `previous`; it is neither set again nor
    // counted.
    if (replaced == fields)
      continue;
    detail->SetFields(replaced.split(u';').join(u','));
    ++renamed;
  }
  return renamed;
}

void BindBoardAndMarketFilters(TfmBaseMain& form) {
  const QString status = QStringLiteral("SYS_USERSTATUS");
  TUlsoManager* ulso = form.Ulso();
  auto bind = [&](TRvsAccept* filter, const QString& name) {
    if (!filter)
      return;
    // No session, an unknown table and a table without the status column all come down to a null
    // table, which also disables the filter.
    TRvsTable* table = ulso ? ulso->FindRvsTable(name) : nullptr;
    // A table without the user's status has nothing to narrow by: the rule would hide every
    // record of it.
    if (table && !table->Columns()->FindColumn(status))
      table = nullptr;
    filter->SetTable(table);
    filter->SetEnabled(table != nullptr);
  };
  bind(form.BoardsFilter(), QStringLiteral("BOARDS"));
  bind(form.MarketFilter(), QStringLiteral("MARKETS"));
}

// ---- the main window's part

bool TfmBaseMain::FirmAcceptedForFilter(TRvsRecord* record) {
  if (!record || !fFirmFilter)
    return false;
  TRvsColumn* column = record->Table() ? record->Table()->Columns()->FindColumn(kFirmId) : nullptr;
  if (!column || record->GetIsNullC(column))
    return false;
  return fFirmFilter->AcceptedByLowerLevel(VarToStr(record->GetDataC(column)).trimmed());
}

// Two tests in turn: an enabled profile list must contain the firm, then the lower-level rule must
// accept it. With A and B in the list, firm C is refused at once, while A still depends on
// FirmAcceptedForFilter.
bool TfmBaseMain::AcceptFirm(TRvsRecord* record) {
  const TEnabledStringList* list = ProfileFirmList();
  if (list && list->Enabled() && list->IndexOf(FirmOf(record)) < 0)
    return false;
  return FirmAcceptedForFilter(record);
}

// Without a profile both naming options count as off, and without a session the lookup fields are
// chosen with a null table.
TFirmLookupFields TfmBaseMain::GetFirmLookupFields() {
  const TKQProfile* profile = KQProfile();
  return FirmLookupFields(profile && profile->NamesInsteadOfIds, profile && profile->ShortFirmID,
                          fUlso ? fUlso->FindRvsTable(kFirms) : nullptr);
}

// The two names swap roles with the level, so switching back undoes the renaming. A detail whose
// table lacks CLEARINGFIRMID stays on FIRMID in both directions.
void TfmBaseMain::SetFirmLowerLevel(bool lowerLevel) {
  const QString key = lowerLevel ? QStringLiteral("CLEARINGFIRMID") : kFirmId;
  const QString previous = lowerLevel ? kFirmId : QStringLiteral("CLEARINGFIRMID");
  RenameFirmMasterField(fFirmMaster, fStore.get(), previous, key);
}

void TfmBaseMain::CreateFirmFilter() {
  fFirmFilter = std::make_unique<TMainFirmFilter>(fEdition.Has(ibClearingFirmFilter));
  // The master is written before FirmFilterChanged, so whatever that call reads from the master
  // already reflects the new firm.
  fFirmFilter->OnFilterChanged = [this] {
    WriteFirmMaster(fFirmMaster, fFirmFilter->Enabled(), fFirmFilter->Firm());
    FirmFilterChanged();
  };
  fFirmFilter->OnLowerLevelChanged = [this] {
    SetFirmLowerLevel(fFirmFilter->LowerLevelView());
    UpdateBankAccFilter();
  };
  fFirmFilter->ProfileFirms = [] { return ProfileFirmList(); };
  fFirmFilter->AcceptFirm = [this](TRvsRecord* firm) { return AcceptFirm(firm); };
  if (TCustomAction* action = fActionCatalogue->FindAction(QStringLiteral("FilterByFirm")))
    fFirmFilter->SetCaption(action->Caption());
}

void TfmBaseMain::LoadFilterFirms() {
  if (!fFirmFilter || !fUlso || !fUlso->FindTable(kFirms))
    return;
  // Firms already present fill the list at once, with a null job; the load is requested all the
  // same, and its end calls FilterFirmsLoaded again.
  if (fUlso->FindRvsTable(kFirms))
    FilterFirmsLoaded(nullptr);
  fUlso->LoadTable(kFirms, nullptr, false,
                   TTarvoJobDoneEvent(this, &TfmBaseMain::FilterFirmsLoaded), tltLoad, 0);
}

void TfmBaseMain::FilterFirmsLoaded(TTarvoJob* job) {
  // A null job is the direct call from LoadFilterFirms. A failed job leaves the list as it was.
  if (!fFirmFilter || (job && !job->Success()))
    return;
  TRvsTable* firms = fUlso ? fUlso->FindRvsTable(kFirms) : nullptr;
  if (!firms)
    return;
  const TFirmLookupFields lookup = GetFirmLookupFields();
  // Fields and order are set ahead of BindFirms and RefreshFirmList, so both find them in place.
  // BindFirms may be unset; the list is refreshed even then.
  fFirmFilter->ListFields = lookup.List;
  fFirmFilter->ListOrder = lookup.Order;
  if (fFirmFilter->BindFirms)
    fFirmFilter->BindFirms(firms);
  fFirmFilter->RefreshFirmList();
}

// ---- the handlers

namespace {

void ApplyState(TBasicAction* sender, const TFilterByFirmState& state) {
  auto* action = dynamic_cast<TCustomAction*>(sender);
  if (!action)
    return;
  action->SetEnabled(state.Enabled);
  action->SetChecked(state.Checked);
  action->SetCaption(state.Caption);
}

} // namespace

// The handlers keep a reference to `form`, so they must not be called after the window is gone.
void AddFirmFilterHandlers(TfmBaseMain& form, TMainFormHandlers& handlers) {
  handlers.Update.insert(QStringLiteral("FilterByFirmUpdate"), [&form](TBasicAction* sender) {
    TMainFirmFilter* filter = form.FirmFilter();
    if (!filter)
      return;
    QString firm;
    TRvsRecord* record = FirmRecordOf(form.GetActiveBrowser(), firm);
    // A record with a null firm is reported as present but not accepted, because
    // FirmAcceptedForFilter refuses null.
    ApplyState(sender, filter->Update(record != nullptr,
                                      record != nullptr && form.FirmAcceptedForFilter(record)));
    if (TBaseMainFormActions* catalogue = form.ActionCatalogue())
      if (TCustomAction* list = catalogue->FindAction(QStringLiteral("FirmFilterList"))) {
        // Only ListChecked is read from this second state, so no record is passed for it.
        list->SetChecked(filter->Update(false, false).ListChecked);
        // Without the firm-filter dialog the command has nothing to show.
        list->SetEnabled(filter->ShowFirmFilterDialog != nullptr);
      }
  });
  handlers.Execute.insert(QStringLiteral("FilterByFirmExecute"),
                          [&form](TBasicAction*, const InterfacePtr<IRvsContext>&) {
                            TMainFirmFilter* filter = form.FirmFilter();
                            if (!filter)
                              return;
                            QString firm;
                            TRvsRecord* record = FirmRecordOf(form.GetActiveBrowser(), firm);
                            // A record whose firm is empty is treated as no selection.
                            filter->FilterByFirm(record != nullptr && !firm.isEmpty(), firm);
                          });
  handlers.Execute.insert(QStringLiteral("FirmFilterListExecute"),
                          [&form](TBasicAction*, const InterfacePtr<IRvsContext>&) {
                            if (TMainFirmFilter* filter = form.FirmFilter())
                              filter->FirmFilterList();
                          });
  // The tool bar's controls reach the filter through the window layer.
  for (const char* name : {"FirmApplyClick", "FirmLowerLevelClick", "lcFirmFilterChange",
                           "lcFirmFilterDblClick", "lcFirmFilterCloseUp", "lcFirmFilterDropDown"})
    handlers.Window.insert(QString::fromLatin1(name));
}
