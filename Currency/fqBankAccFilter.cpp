/*
 * Keeps one bank account as a filter parameter on the relation master, which passes it to the
 * linked table windows, and drives the tool window's button state without widgets. TBankAccFilter
 * turns clicks and the current record into calls on the abstract filter; TMasterBankAccFilter
 * carries them out on an inner global filter. Operations that change the parameter first go
 * through Current(), which moves the filter to another master when the session's master has
 * changed, while reads use the filter as it stands. Widening to lower-level or pool accounts
 * starts from the applied account, so an account has to be applied first. The free functions link
 * the windows and test the lookup's rows.
 */
#include "Currency/fqBankAccFilter.h"

#include "Core/Shell/zoGlobalFilter.h"
#include "Core/Shell/zoRelationsManager.h"
#include "Platform/Rtl/Exception.h"
#include "Platform/Rtl/StringList.h"
#include "Platform/Rtl/Variant.h"
#include "libraries/Rvs/Source/Action/RvsActions.h"
#include "libraries/Rvs/Source/Action/RvsFilter.h"
#include "libraries/Rvs/Source/Data/RvsColumns.h"
#include "libraries/Rvs/Source/Data/RvsCustomTable.h"
#include "libraries/Rvs/Source/Data/RvsParams.h"
#include "libraries/Rvs/Source/Data/RvsRecords.h"
#include "libraries/Rvs/Source/Data/RvsStore.h"
#include "libraries/Rvs/Source/Data/RvsTables.h"

#include <algorithm>
#include <utility>

namespace {

// Serves both as the column looked up in tables and as the field that ties the master to its
// windows, so the two stay in step.
const QString kBankAccId = QStringLiteral("BANKACCID");

const QString kClearingBankAccId = QStringLiteral("CLEARINGBANKACCID");

TRvsColumn* BankAccColumn(const TRvsCustomTable* table) {
  return table ? table->Columns()->FindColumn(kBankAccId) : nullptr;
}

// A null cell and a blank one both come back empty, and padding is trimmed, so identifiers from
// different tables compare equal. Row and column must not be null.
QString TextOf(TRvsRecord* row, TRvsColumn* column) {
  return row->GetIsNullC(column) ? QString() : VarToStr(row->GetDataC(column)).trimmed();
}

} // namespace

namespace {

// The lookup of the bank-account filter: one key value, no widgets.
class TBankAccValueList : public TGlobalFilterValueList {
 public:
  bool CheckBoxMode() const override { return false; }
  Variant KeyValue() const override { return fValue; }
  void SetKeyValue(const Variant& value) override { fValue = value; }
  // An unassigned variant, a null and an empty text all count as no choice.
  bool HasCurrentRow() const override {
    return !VarIsClear(fValue) && !VarIsNull(fValue) && !VarToStr(fValue).isEmpty();
  }
  std::vector<Variant> CheckedValues() const override { return {}; }
  void SetCheckedValues(const std::vector<Variant>& /*values*/) override {}
  void ClearValue() override { fValue = Variant(); }

 private:
  Variant fValue;
};

// Only the pressed state is kept; enabling is ignored because no widget stands behind it. This is
// separate from the Apply state in TBankAccFilter.
class TBankAccApplyButton : public TGlobalFilterButton {
 public:
  bool Down() const override { return fDown; }
  void SetDown(bool value) override { fDown = value; }
  void SetEnabled(bool /*value*/) override {}

 private:
  bool fDown = false;
};

// The lookup and the button come before the filter that holds them, and go after it.
struct TBankAccFilterParts {
  TBankAccValueList List;
  TBankAccApplyButton Button;
};

} // namespace

class TMasterBankAccFilter::TFilter : private TBankAccFilterParts, public TGlobalFilter {
 public:
  explicit TFilter(TMasterPeer* master) : TGlobalFilter(master, &List, &Button) {}
  using TGlobalFilter::Widen;
};

TMasterBankAccFilter::TMasterBankAccFilter(std::function<TMasterPeer*()> master,
                                           std::function<TRvsCustomTable*()> bankAccounts)
    : fMaster(std::move(master)), fBankAccounts(std::move(bankAccounts)),
      fStandIn(std::make_unique<TMasterPeer>(nullptr, kBankAccId)),
      fFilter(std::make_unique<TFilter>(fStandIn.get())), fFilterMaster(fStandIn.get()) {
  fFilter->OnChange = [this] { Notify(); };
}

TMasterBankAccFilter::~TMasterBankAccFilter() {
  // The owner is going: its handler is told nothing any more.
  fFilter->OnChange = nullptr;
}

// The returned reference holds only until a later call finds another master, since that call
// replaces the filter object.
TMasterBankAccFilter::TFilter& TMasterBankAccFilter::Current() {
  TMasterPeer* master = fMaster ? fMaster() : nullptr;
  if (!master)
    master = fStandIn.get();
  if (master == fFilterMaster)
    return *fFilter;
  // The new master takes the parameter as it stands; the old one may be gone already, and
  // the filter that served it touches it no more.
  auto next = std::make_unique<TFilter>(master);
  const QString name = next->Filter()->Name();
  // The copy reads the old filter, so it has to run before fFilter is replaced. The new filter's
  // own name is put back after Assign, and it has no OnChange yet, so moving the parameter is not
  // reported as a change.
  next->Widen([this, &name](TRvsParam& param) {
    param.Assign(*fFilter->Filter());
    param.SetName(name);
  });
  fFilter->OnChange = nullptr;
  fFilter = std::move(next);
  fFilterMaster = master;
  fFilter->OnChange = [this] { Notify(); };
  return *fFilter;
}

void TMasterBankAccFilter::Notify() {
  // Set before the handler runs, so FilterBy can tell that a notification has already gone out.
  fNotified = true;
  if (OnChange)
    OnChange();
}

void TMasterBankAccFilter::FilterBy(const QString& value) {
  TFilter& filter = Current();
  // Cleared just before the call so that only a notification from this very call counts; otherwise
  // an earlier one would suppress the answer below.
  fNotified = false;
  filter.FilterBy(Variant(value.trimmed()));
  // A command that changed nothing is answered as well: the tool window shows the state.
  if (!fNotified)
    Notify();
}

// A parameter that is switched off reads as empty even if it still holds an account.
QString TMasterBankAccFilter::Value() const {
  const TRvsParam* param = fFilter->Filter();
  return param->Enabled() ? VarToStr(param->Value()).trimmed() : QString();
}

void TMasterBankAccFilter::Widen(const QStringList& accounts) {
  Current().Widen([&accounts](TRvsParam& param) {
    for (const QString& id : accounts)
      param.Items()->Add()->SetValue(Variant(id));
  });
}

// Without `show` the list stays empty, which takes an earlier widening back. With `show` but no
// usable table or columns, the list is the applied account alone.
void TMasterBankAccFilter::ShowLowerLevelBankAccs(bool show) {
  const QString value = Value();
  if (value.isEmpty())
    return;
  QStringList lowerLevel;
  TRvsCustomTable* table = show && fBankAccounts ? fBankAccounts() : nullptr;
  TRvsColumn* account = BankAccColumn(table);
  TRvsColumn* clearing = table ? table->Columns()->FindColumn(kClearingBankAccId) : nullptr;
  if (account && clearing) {
    // Kept sorted at every insertion because the membership test is a binary search. It never
    // holds an empty text, so rows without a clearing account are not drawn in.
    QStringList taken{value};
    const auto has = [&taken](const QString& id) {
      return std::binary_search(taken.cbegin(), taken.cend(), id);
    };
    bool clearsForItself = false;
    for (int i = 0; i < table->Records()->Count(); ++i) {
      TRvsRecord* row = table->Records()->Records(i);
      if (TextOf(row, account) == value && TextOf(row, clearing) == value)
        clearsForItself = true;
    }
    // An account that clears for itself reaches its lower levels in the second pass.
    for (int pass = clearsForItself ? 2 : 1; pass > 0; --pass)
      for (int i = 0; i < table->Records()->Count(); ++i) {
        TRvsRecord* row = table->Records()->Records(i);
        const QString id = TextOf(row, account);
        // Accounts taken earlier in a pass count at once, so row order matters. For A with rows B
        // cleared by A, then C cleared by B, one pass takes both. With C listed before B, one pass
        // takes only B, and C comes in only if A clears for itself and a second pass runs.
        if (!id.isEmpty() && !has(id) && has(TextOf(row, clearing)))
          taken.insert(std::lower_bound(taken.begin(), taken.end(), id), id);
      }
    lowerLevel = taken;
  } else if (show) {
    lowerLevel = {value};
  }
  // A widening is no change of the chosen account: the tool window keeps its buttons.
  Widen(lowerLevel);
}

// Works in two steps: the account's own "U" trading accounts give the pool accounts they link to,
// then every trading account linked to one of those adds its bank account.
void TMasterBankAccFilter::ShowPoolBankAccs(bool show) {
  const QString value = Value();
  if (value.isEmpty())
    return;
  QStringList lowerLevel;
  TRvsCustomTable* accounts = show && fBankAccounts ? fBankAccounts() : nullptr;
  // The store is reached only through a TRvsTable; for another kind of table it stays null, the
  // column lookups below all give null, and the pool stays empty.
  auto* owned = dynamic_cast<TRvsTable*>(accounts);
  TRvsStore* store = owned ? owned->Store() : nullptr;
  TRvsCustomTable* trading = store ? store->Tables()->FindTable(QStringLiteral("TRDACC")) : nullptr;
  const auto column = [trading](const char* name) {
    return trading ? trading->Columns()->FindColumn(QLatin1String(name)) : nullptr;
  };
  TRvsColumn* trdAccId = column("TRDACCID");
  TRvsColumn* bankAccId = column("BANKACCID");
  TRvsColumn* firmId = column("FIRMID");
  TRvsColumn* firmUse = column("FIRMUSE");
  TRvsColumn* link = column("GCPLINKTRDACCID");
  if (trdAccId && bankAccId && firmId && firmUse && link) {
    // The firm of the applied account, when the bank accounts name it.
    QString firm;
    TRvsColumn* accountId = BankAccColumn(accounts);
    TRvsColumn* accountFirm = accounts->Columns()->FindColumn(QStringLiteral("FIRMID"));
    // Runs to the end, so the last row with the account decides the firm. If none is found, the
    // firm stays empty and the trading accounts are not restricted.
    for (int i = 0; accountId && accountFirm && i < accounts->Records()->Count(); ++i) {
      TRvsRecord* row = accounts->Records()->Records(i);
      if (TextOf(row, accountId) == value)
        firm = TextOf(row, accountFirm);
    }
    std::vector<TRvsRecord*> rows;
    for (int i = 0; i < trading->Records()->Count(); ++i) {
      TRvsRecord* row = trading->Records()->Records(i);
      if (firm.isEmpty() || TextOf(row, firmId) == firm)
        rows.push_back(row);
    }
    QStringList pool;
    QStringList linked;
    for (TRvsRecord* row : rows) {
      if (TextOf(row, bankAccId) != value || TextOf(row, firmUse) != u"U")
        continue;
      const QString target = TextOf(row, link);
      // A link counts only when its target is itself among the firm's rows. Empty links are
      // skipped, so the second step cannot match unlinked rows.
      for (TRvsRecord* other : rows)
        if (!target.isEmpty() && TextOf(other, trdAccId) == target) {
          linked << target;
          pool << TextOf(other, bankAccId);
        }
    }
    // Example for account A: T1 (bank A, use "U") links to P1 (bank P), and T2 (bank B) links to
    // P1 as well. The first step gives P, this one adds A and B, and the sorted result is A, B, P.
    // The applied account thus comes in through its own link.
    for (TRvsRecord* row : rows)
      if (linked.contains(TextOf(row, link)))
        pool << TextOf(row, bankAccId);
    pool.removeAll(QString());
    pool.sort(Qt::CaseSensitive);
    pool.removeDuplicates();
    lowerLevel = pool;
  }
  // No pool found still widens to the applied account itself; without `show` the list stays empty
  // and the widening ends.
  if (show && lowerLevel.isEmpty())
    lowerLevel = {value};
  Widen(lowerLevel);
}

QStringList TMasterBankAccFilter::Accounts() const {
  const QString value = Value();
  if (value.isEmpty())
    return {};
  const TRvsValues* items = fFilter->Filter()->Items();
  if (items->Count() == 0)
    return {value};
  QStringList accounts;
  for (int i = 0; i < items->Count(); ++i)
    accounts << VarToStr(items->Items(i)->Value());
  return accounts;
}

void TMasterBankAccFilter::Reset() {
  // Edits the parameter directly instead of going through FilterBy. Switching it off alone would
  // leave the old account stored in it, so the value is cleared too.
  Current().Widen([](TRvsParam& param) {
    param.SetEnabled(false);
    param.SetValue(Variant());
  });
  // Editing through Widen is not reported as a change, so the handler is told here.
  Notify();
}

TBankAccFilter::TBankAccFilter(TBankAccGlobalFilter& filter, QString savedCaption)
    : fFilter(filter), fSavedCaption(std::move(savedCaption)) {}

// Runs while the members still exist, so the handler can still read the state.
TBankAccFilter::~TBankAccFilter() {
  if (OnDestroyed)
    OnDestroyed();
}

void TBankAccFilter::Changed() const {
  if (OnStateChanged)
    OnStateChanged();
}

void TBankAccFilter::Execute(TRvsCustomTable* activeTable, TRvsRecord* current) {
  QString value;
  TRvsColumn* column = BankAccColumn(activeTable);
  // The column belongs to the active table, so a record of another table must not be read with it.
  // In that case the value stays empty, which clears the filter.
  if (column && current && current->Table() == activeTable && !current->GetIsNullC(column))
    value = VarToStr(current->GetDataC(column)).trimmed();
  fFilter.FilterBy(value);
}

TBankAccActionState TBankAccFilter::Update(TRvsCustomTable* activeTable) const {
  TBankAccActionState state;
  const bool active = fFilter.Active();
  // Stays enabled while a filter is on, even over a table without the column, so that the command
  // can still clear it.
  state.Enabled = active || BankAccColumn(activeTable) != nullptr;
  state.Checked = Apply.Down;
  state.Caption = fSavedCaption;
  if (active)
    state.Caption += QLatin1Char(' ') + ComboText;
  return state;
}

void TBankAccFilter::ApplyClick() {
  // Reads the pressed state, so the button's new state must be stored before this runs. A press
  // with no account chosen clears the filter as well.
  fFilter.FilterBy(Apply.Down ? ComboKey : QString());
}

void TBankAccFilter::LowerLevelClick(TToolButtonState* firmLowerLevel,
                                     const std::function<void()>& firmLowerLevelClick) {
  // Lower-level bank accounts belong to lower-level firms: those have to show as well.
  if (LowerLevel.Down && firmLowerLevel && firmLowerLevel->Enabled && !firmLowerLevel->Down) {
    // Set before the firm's click handler runs, so that the handler finds its button pressed.
    // Releasing the bank-account button later leaves the firm's button as it is.
    firmLowerLevel->Down = true;
    if (firmLowerLevelClick)
      firmLowerLevelClick();
  }
  fFilter.ShowLowerLevelBankAccs(LowerLevel.Down);
  // Widening does not go through the filter's change notification, so the window layer is told
  // here.
  Changed();
}

void TBankAccFilter::FilterChanged() {
  // A newly applied value comes without its lower levels, so a button left pressed would show a
  // widening that is no longer there.
  LowerLevel.Down = false;
  LowerLevel.Enabled = Apply.Enabled && Apply.Down;
  Changed();
}

const QStringList& BankAccMasterWindows() {
  static const QStringList kCodes{
      QStringLiteral("FirmBankAcc"),     QStringLiteral("FirmBankUse"),
      QStringLiteral("FirmTrdAcc"),      QStringLiteral("FirmPositions"),
      QStringLiteral("FirmProvision"),   QStringLiteral("FirmPosByLimits"),
      QStringLiteral("FirmPosByAssets"), QStringLiteral("FirmPosBySecs"),
      QStringLiteral("FirmPosBySwap"),   QStringLiteral("FirmRmHold"),
      QStringLiteral("FirmRmPosn"),      QStringLiteral("FirmRmHoldDetl"),
      QStringLiteral("Orders"),          QStringLiteral("SecOrders"),
      QStringLiteral("Trades"),          QStringLiteral("SecTrades"),
      QStringLiteral("TradesReport"),    QStringLiteral("Negdeals"),
      QStringLiteral("SentNegdeals"),    QStringLiteral("Transfers"),
      QStringLiteral("TransferOrders"),  QStringLiteral("Positions"),
      QStringLiteral("Provision"),       QStringLiteral("BankAcc"),
      QStringLiteral("BankUse"),         QStringLiteral("TrdAcc"),
      QStringLiteral("UserCash"),        QStringLiteral("PosByLimits"),
      QStringLiteral("PosByAssets"),     QStringLiteral("PosBySecs"),
      QStringLiteral("PosBySwap"),       QStringLiteral("RmHold"),
      QStringLiteral("RmPosn"),          QStringLiteral("RmHoldDetl"),
      QStringLiteral("UsTrades"),        QStringLiteral("RiskTrades")};
  return kCodes;
}

int LinkBankAccMaster(TMasterPeer& master,
                      const std::function<TRvsContextAction*(const QString& code)>& findAction) {
  int linked = 0;
  for (const QString& code : BankAccMasterWindows()) {
    TRvsContextAction* action = findAction ? findAction(code) : nullptr;
    // Windows that already have a relation are passed over and not counted, so the result is the
    // number of links newly added.
    if (!action || master.Find(action->Code()))
      continue;
    master.Add(action, kBankAccId, rkImplicit, {}, prEQ);
    ++linked;
  }
  return linked;
}

// Without a table, or without the type column, the list has the two basic fields; with it,
// "BankAccID;FirmID.Text;BankAccType.Text".
QString BankAccLookupFields(const TRvsCustomTable* table) {
  QString fields = QStringLiteral("BankAccID;FirmID.Text");
  if (table && table->Columns()->FindColumn(QStringLiteral("BankAccType")))
    fields += QStringLiteral(";BankAccType.Text");
  return fields;
}

bool AcceptBankAcc(const TParamsFilter* filter, TRvsRecord* row) {
  if (!filter || !filter->Active())
    return true;
  // A null row is refused only when a filter is active.
  return row && filter->Match(row);
}

bool AcceptBankAccFirm(const QString& firm, TRvsRecord* row) {
  if (firm.isEmpty())
    return true;
  TRvsColumn* column =
      row && row->Table() ? row->Table()->Columns()->FindColumn(QStringLiteral("FIRMID")) : nullptr;
  // The cell is trimmed but `firm` is not, so callers pass it without padding. A row with no firm
  // is refused.
  return column && !row->GetIsNullC(column) && VarToStr(row->GetDataC(column)).trimmed() == firm;
}
