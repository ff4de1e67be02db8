// The currency main window's bank-account filter: the filter over the bank-account master,
// the tool window's state, the master's links with a session and the lower-level button
// that takes the firm filter's along.
#include "Currency/fqMainForm.h"

#include "Core/MainForm/zoBaseMainFormActions.h"
#include "Core/MainForm/zoFirmFilter.h"
#include "Core/Shell/zoRelationsManager.h"
#include "Platform/Rtl/Exception.h"
#include "libraries/Rvs/Source/Action/RvsActions.h"
#include "libraries/Rvs/Source/Data/RvsParams.h"
#include "libraries/Rvs/Source/Data/RvsTables.h"
#include "libraries/Rvs/Source/Data/RvsViews.h"

#include <QScopeGuard>

namespace {

// Serves both as the action's name and as the master's code in the relations manager.
const QString kBankAccAction = QStringLiteral("BankAcc");
// One name for three uses: the key column, the filter's parameter and, with a leading "%", the
// macro.
const QString kBankAccId = QStringLiteral("BANKACCID");

} // namespace

// Created on first use. The callbacks look up the master and the table each time they run instead
// of keeping pointers, so the filter can stay while sessions come and go.
TMasterBankAccFilter& TfmMain::GetBankAccFilter() {
  if (!fBankAccGlobalFilter) {
    fBankAccGlobalFilter = std::make_unique<TMasterBankAccFilter>(
        [this] { return BankAccMaster(); },
        [this]() -> TRvsCustomTable* { return ActionTable(kBankAccAction); });
    fBankAccGlobalFilter->OnChange = [this] { BankAccFilterChanged(); };
  }
  return *fBankAccGlobalFilter;
}

TBankAccFilter& TfmMain::BankAccFilter() {
  if (!fBankAccFilter) {
    // The caption as the form gives it: the update handler adds the applied account to it.
    TBaseMainFormActions* catalogue = ActionCatalogue();
    TCustomAction* action =
        catalogue ? catalogue->FindAction(QStringLiteral("FilterByBankAcc")) : nullptr;
    // Read once, when the state is created. A first call after the caption had been extended would
    // save the extended text as the original.
    fSavedFilterByBankAccCaption = action ? action->Caption() : QString();
    fBankAccFilter =
        std::make_unique<TBankAccFilter>(GetBankAccFilter(), fSavedFilterByBankAccCaption);
    fBankAccFilter->Apply.Enabled = false;
    fBankAccFilter->LowerLevel.Enabled = false;
  }
  return *fBankAccFilter;
}

TMasterPeer* TfmMain::BankAccMaster() const {
  TRelationsManager* relations = RelationsManager();
  // The test for a missing relations manager sits in the loop condition, so without one the result
  // is null.
  for (int i = 0; relations && i < relations->MasterCount(); ++i)
    if (relations->Masters(i)->Code().compare(kBankAccAction, Qt::CaseInsensitive) == 0)
      return relations->Masters(i);
  return nullptr;
}

void TfmMain::CreateBankAccFilter() {
  TRvsBrowseAction* bankAcc = BrowseAction(kBankAccAction);
  if (RelationsManager() && bankAcc) {
    TMasterPeer* master = RelationsManager()->RegisterMaster(bankAcc, kBankAccId);
    LinkBankAccMaster(*master, [this](const QString& code) { return FindContextAction(code); });
  }
  // Called for its effect: it creates the tool window's state, and with it the filter that is
  // reset next.
  BankAccFilter();
  GetBankAccFilter().Reset();
  UpdateBankAccFilter();
  TRvsTable* accounts = ActionTable(kBankAccAction);
  fBankAccListTable = accounts;
  // The view may call its row test after the form has let go of these holders, so the test keeps
  // weak pointers and drops a condition whose holder is gone. The holders themselves stay the same
  // while their content changes, which lets UpdateBankAccFilter and FirmFilterChanged narrow the
  // list with a Refresh instead of a new Select.
  const std::weak_ptr<std::unique_ptr<TParamsFilter>> listFilter = fBankAccFilterParams;
  const std::weak_ptr<QString> listFirm = fBankAccListFirm;
  *fBankAccListFirm = FilteredFirm();
  fBankAccList =
      accounts ? accounts->Select(kBankAccId, QString(),
                                  [listFilter, listFirm](TRvsView*, TRvsRecord* row, bool& accept) {
                                    const auto filter = listFilter.lock();
                                    const auto firm = listFirm.lock();
                                    accept = (!firm || AcceptBankAccFirm(*firm, row)) &&
                                             (!filter || AcceptBankAcc(filter->get(), row));
                                  })
               : nullptr;
  if (OnBankAccounts)
    OnBankAccounts(fBankAccList, BankAccLookupFields(accounts));
}

void TfmMain::FreeBankAccFilter() {
  if (fBankAccGlobalFilter)
    fBankAccGlobalFilter->Reset();
  // This empties the holder's content, not the shared holder, which the view's row test still
  // watches.
  fBankAccFilterParams->reset();
  fBankAccListFirm->clear();
  // The form only forgets the view and the table here; it does not delete them.
  fBankAccList = nullptr;
  fBankAccListTable = nullptr;
  if (fBankAccFilter) {
    fBankAccFilter->ComboKey.clear();
    fBankAccFilter->ComboText.clear();
    fBankAccFilter->Apply = {false, false};
    fBankAccFilter->FilterChanged();
  }
  // A null list tells the listener that there are no accounts to offer any more.
  if (OnBankAccounts)
    OnBankAccounts(nullptr, QString());
}

void TfmMain::BankAccFilterChanged() {
  // Comes before the early return, because the account list must follow the filter even when no
  // tool window state exists yet.
  UpdateBankAccFilter();
  if (!fBankAccFilter)
    return;
  TBankAccFilter& state = *fBankAccFilter;
  const QString value = fBankAccGlobalFilter->Value();
  // The lookup shows the applied account; the button is pressed while one is applied and
  // usable while the lookup has one.
  if (!value.isEmpty() && value != state.ComboKey) {
    state.ComboKey = value;
    state.ComboText = value;
  }
  // With "A1" applied, the button is down and enabled. When the filter is then cleared, the lookup
  // keeps "A1", so the button comes up but stays enabled and the account can be applied again.
  state.Apply.Down = !value.isEmpty();
  state.Apply.Enabled = !state.ComboKey.isEmpty();
  state.FilterChanged();
}

void TfmMain::BankAccLowerLevelClick() {
  TMainFirmFilter* firm = FirmFilter();
  // A copy of the firm button's state; the real button is changed only by the callback. That
  // callback uses `firm`, so it may run only when a state was passed.
  TToolButtonState firmButton;
  if (firm)
    firmButton = {firm->LowerLevel.Enabled, firm->LowerLevel.Down};
  BankAccFilter().LowerLevelClick(firm ? &firmButton : nullptr, [firm] {
    firm->LowerLevel.Down = true;
    firm->LowerLevelClick();
  });
  // The widening changes the accounts without telling OnChange.
  UpdateBankAccFilter();
}

void TfmMain::UpdateBankAccFilter() {
  TfmBaseMain::UpdateBankAccFilter();
  // Emptied before any of the early returns, so no path leaves the list narrowed by the previous
  // accounts.
  fBankAccFilterParams->reset();
  TRvsTable* accounts = ActionTable(kBankAccAction);
  // The list shows the accounts the filter takes from now on.
  const auto refreshList = qScopeGuard([&] {
    // The guard runs on every way out, including the early returns, and after the new filter has
    // been stored. The table comparison leaves alone a list that was opened on another table.
    if (fBankAccList && accounts && fBankAccListTable == accounts)
      fBankAccList->Refresh();
  });
  if (!fBankAccGlobalFilter || !accounts || !accounts->Columns()->FindColumn(kBankAccId))
    return;
  const QStringList applied = fBankAccGlobalFilter->Accounts();
  if (applied.isEmpty())
    return;
  TRvsParams params;
  TRvsParam* param = params.Add();
  param->SetName(kBankAccId);
  // One account becomes the parameter's value; several, such as "A1" and "A2", become its items
  // and leave the value unset.
  if (applied.size() == 1)
    param->SetValue(Variant(applied.front()));
  else
    for (const QString& account : applied)
      param->Items()->Add()->SetValue(Variant(account));
  auto filter = std::make_unique<TParamsFilter>(accounts);
  try {
    filter->Setup(&params);
  } catch (const Exception&) {
    // An account the list's column cannot hold narrows nothing: every account stays listed.
    return;
  }
  // An inactive filter is dropped and the holder stays empty.
  if (filter->Active())
    *fBankAccFilterParams = std::move(filter);
}

TRvsView* TfmMain::BankAccList() const {
  return fBankAccList;
}

// Applies the same two conditions as the row test in CreateBankAccFilter, so a change to one
// belongs in the other.
bool TfmMain::BankAccListAccepts(TRvsRecord* row) const {
  return AcceptBankAccFirm(*fBankAccListFirm, row) &&
         AcceptBankAcc(fBankAccFilterParams->get(), row);
}

QString TfmMain::FilteredFirm() const {
  // An empty result stands for no firm, whether the filter is missing, switched off or blank.
  TMainFirmFilter* firm = FirmFilter();
  return firm && firm->Enabled() ? firm->Firm().trimmed() : QString();
}

void TfmMain::FirmFilterChanged() {
  TfmBaseMain::FirmFilterChanged();
  *fBankAccListFirm = FilteredFirm();
  // The list is refreshed only while it still belongs to the action's current table.
  if (fBankAccList && fBankAccListTable && fBankAccListTable == ActionTable(kBankAccAction))
    fBankAccList->Refresh();
  if (fSessionChrome.BankAccFilterToolbar)
    ResetBankAccLookup();
}

void TfmMain::ResetBankAccLookup() {
  if (!fBankAccFilter)
    return;
  TBankAccFilter& state = *fBankAccFilter;
  // An account chosen but not applied that the list no longer offers is no choice any more;
  // the applied account stays shown, as the windows still follow it.
  const QString key = state.ComboKey;
  if (!key.isEmpty() && key != GetBankAccFilter().Value()) {
    bool listed = false;
    // Without a list the loop does not run, so an account that was chosen but not applied is
    // cleared.
    for (int i = 0; fBankAccList && !listed && i < fBankAccList->Count(); ++i) {
      TRvsRecord* row = fBankAccList->Records()->GetItem(i);
      // Blanks around the stored value are ignored, so "A1  " in the column matches the key "A1".
      listed = VarToStr(row->GetDataN(kBankAccId)).trimmed() == key;
    }
    if (!listed) {
      state.ComboKey.clear();
      state.ComboText.clear();
      state.Apply.Enabled = false;
    }
  }
  if (OnBankAccounts)
    OnBankAccounts(fBankAccList, BankAccLookupFields(fBankAccListTable));
  if (state.OnStateChanged)
    state.OnStateChanged();
}

bool TfmMain::ResolveCustomMacro(TRvsParam* param) {
  // The base window's macros go first; this one is tried only for a parameter they leave
  // unresolved.
  if (TfmBaseMain::ResolveCustomMacro(param))
    return true;
  if (!param || !fBankAccGlobalFilter || !fBankAccGlobalFilter->Active())
    return false;
  // The whole value must be "%BANKACCID", in any case; a longer text that merely contains it is
  // not replaced.
  if (VarToStr(param->Value()).compare(u'%' + kBankAccId, Qt::CaseInsensitive) != 0)
    return false;
  param->SetValue(Variant(fBankAccGlobalFilter->Value()));
  return true;
}
