/*
 * Connects the firm filter with the main window in both directions. CreateFirmFilter builds the
 * filter and hooks its change events to the window, and LoadFilterFirms feeds it from the FIRMS
 * table, at once from a table already held and again when the load job ends. The command handlers
 * go the other way: they read the firm under the cursor through FirmRecordOf, pass it to the
 * filter and copy the state it returns onto the actions. CreateFirmFilter has to run first, since
 * until then the other steps find no filter and do nothing.
 */
#include "Core/zoBaseMainFormFirmFilter.h"

#include "Base/zoKQSettings.h"
#include "Base/zoSettings.h"
#include "Core/zoBaseMainForm.h"
#include "Core/zoBaseMainFormActions.h"
#include "Core/zoFirmFilter.h"
#include "Core/zoTarvoJobs.h"
#include "Core/zoUlso.h"
#include "libraries/Rvs/Source/Action/RvsDisplay.h"
#include "libraries/Rvs/Source/Data/RvsColumns.h"
#include "libraries/Rvs/Source/Data/RvsCustomTable.h"
#include "libraries/Rvs/Source/Data/RvsRecords.h"
#include "libraries/Rvs/Source/Data/RvsTables.h"
#include "libraries/Rvs/Source/Data/RvsViews.h"

namespace {

const QString kFirmId = QStringLiteral("FIRMID");
const QString kFirms = QStringLiteral("FIRMS");

// Asked on every update of the firm-filter commands: without a settings manager there is no
// list, and nothing is raised.
TEnabledStringList* ProfileFirmList() {
  auto* settings = dynamic_cast<TKQSettingsManager*>(InstalledSettingsManager());
  TKQProfile* profile = settings ? settings->Profile() : nullptr;
  return profile ? &profile->FirmFilterList : nullptr;
}

} // namespace

// Walks from browser to view to table to column, and a null at any step ends in a null result with
// firm already cleared.
TRvsRecord* FirmRecordOf(const IRvsBrowser* browser, QString& firm) {
  firm.clear();
  TRvsRecord* current = browser ? browser->GetCurrent() : nullptr;
  TRvsView* view = browser ? browser->GetDataSet() : nullptr;
  TRvsCustomTable* table = view ? view->Table() : nullptr;
  TRvsColumn* column = table ? table->Columns()->FindColumn(kFirmId) : nullptr;
  // The column object belongs to the view's table, so a current record of some other table must
  // not be read through it.
  if (!current || !column || current->Table() != table)
    return nullptr;
  // A null cell still returns the record but leaves firm empty, so callers that need a firm must
  // test both. A value such as " AB01 " comes back as "AB01".
  firm = current->GetIsNullC(column) ? QString() : VarToStr(current->GetDataC(column)).trimmed();
  return current;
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

void TfmBaseMain::CreateFirmFilter() {
  // Made before the callbacks are assigned, since they are members of the filter. The first two
  // capture this window, which owns the filter through fFirmFilter.
  fFirmFilter = std::make_unique<TMainFirmFilter>(fEdition.Has(ibClearingFirmFilter));
  fFirmFilter->OnFilterChanged = [this] { FirmFilterChanged(); };
  fFirmFilter->OnLowerLevelChanged = [this] { UpdateBankAccFilter(); };
  fFirmFilter->ProfileFirms = [] { return ProfileFirmList(); };
  // The filter gets the action's own caption here because ApplyState later writes the caption of
  // the filter's state back to the action.
  if (TCustomAction* action = fActionCatalogue->FindAction(QStringLiteral("FilterByFirm")))
    fFirmFilter->SetCaption(action->Caption());
}

void TfmBaseMain::LoadFilterFirms() {
  if (!fFirmFilter || !fUlso || !fUlso->FindTable(kFirms))
    return;
  // With the table already there the list is filled without waiting; the null job stands for "no
  // load to check". The load is requested in either case, so FilterFirmsLoaded can run twice.
  if (fUlso->FindRvsTable(kFirms))
    FilterFirmsLoaded(nullptr);
  fUlso->LoadTable(kFirms, nullptr, false,
                   TTarvoJobDoneEvent(this, &TfmBaseMain::FilterFirmsLoaded), tltLoad, 0);
}

void TfmBaseMain::FilterFirmsLoaded(TTarvoJob* job) {
  // A failed job leaves the present firm list as it was.
  if (!fFirmFilter || (job && !job->Success()))
    return;
  TRvsTable* firms = fUlso ? fUlso->FindRvsTable(kFirms) : nullptr;
  if (!firms)
    return;
  // The table is bound before the refresh so that the refreshed list can draw on it.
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

// The handlers keep a reference to the form, which must outlive them. Each one asks for the filter
// when it runs, so they may be registered before the filter exists.
void AddFirmFilterHandlers(TfmBaseMain& form, TMainFormHandlers& handlers) {
  handlers.Update.insert(QStringLiteral("FilterByFirmUpdate"), [&form](TBasicAction* sender) {
    TMainFirmFilter* filter = form.FirmFilter();
    if (!filter)
      return;
    QString firm;
    TRvsRecord* record = FirmRecordOf(form.GetActiveBrowser(), firm);
    ApplyState(sender, filter->Update(record != nullptr,
                                      record != nullptr && form.FirmAcceptedForFilter(record)));
    if (TBaseMainFormActions* catalogue = form.ActionCatalogue())
      if (TCustomAction* list = catalogue->FindAction(QStringLiteral("FirmFilterList"))) {
        // Only ListChecked is taken from this second call; the two false arguments describe a
        // state without a usable record, and the FilterByFirm action is not touched by it.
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
                            // A record whose firm is null or blank counts as no record here, so
                            // the filter gets false together with an empty firm.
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
