#include "Currency/fqBankAccFilter.h"

#include "Core/Shell/zoRelationsManager.h"
#include "Platform/Rtl/Exception.h"
#include "Platform/Rtl/StringList.h"
#include "Platform/Rtl/Variant.h"
#include "libraries/Rvs/Source/Action/RvsActions.h"
#include "libraries/Rvs/Source/Action/RvsFilter.h"
#include "libraries/Rvs/Source/Data/RvsColumns.h"
#include "libraries/Rvs/Source/Data/RvsCustomTable.h"
#include "libraries/Rvs/Source/Data/RvsRecords.h"
#include "libraries/Rvs/Source/Data/RvsStore.h"
#include "libraries/Rvs/Source/Data/RvsTables.h"

#include <algorithm>
#include <utility>

namespace {

const QString kBankAccId = QStringLiteral("BANKACCID");

const QString kClearingBankAccId = QStringLiteral("CLEARINGBANKACCID");

TRvsColumn* BankAccColumn(const TRvsCustomTable* table) {
  return table ? table->Columns()->FindColumn(kBankAccId) : nullptr;
}

QString TextOf(TRvsRecord* row, TRvsColumn* column) {
  return row->GetIsNullC(column) ? QString() : VarToStr(row->GetDataC(column)).trimmed();
}

} // namespace

TMasterBankAccFilter::TMasterBankAccFilter(std::function<TMasterPeer*()> master,
                                           std::function<TRvsCustomTable*()> bankAccounts)
    : fMaster(std::move(master)), fBankAccounts(std::move(bankAccounts)) {}

void TMasterBankAccFilter::FilterBy(const QString& value) {
  const QString account = value.trimmed();
  fLowerLevel.clear();
  if (account.isEmpty() || (fOn && account == fValue)) {
    fOn = false;
  } else {
    fValue = account;
    fOn = true;
  }
  Push();
}

void TMasterBankAccFilter::ShowLowerLevelBankAccs(bool show) {
  if (!fOn)
    return;
  fLowerLevel.clear();
  TRvsCustomTable* table = show && fBankAccounts ? fBankAccounts() : nullptr;
  TRvsColumn* account = BankAccColumn(table);
  TRvsColumn* clearing = table ? table->Columns()->FindColumn(kClearingBankAccId) : nullptr;
  if (account && clearing) {
    QStringList taken{fValue};
    const auto has = [&taken](const QString& id) {
      return std::binary_search(taken.cbegin(), taken.cend(), id);
    };
    bool clearsForItself = false;
    for (int i = 0; i < table->Records()->Count(); ++i) {
      TRvsRecord* row = table->Records()->Records(i);
      if (TextOf(row, account) == fValue && TextOf(row, clearing) == fValue)
        clearsForItself = true;
    }
    // An account that clears for itself reaches its lower levels in the second pass.
    for (int pass = clearsForItself ? 2 : 1; pass > 0; --pass)
      for (int i = 0; i < table->Records()->Count(); ++i) {
        TRvsRecord* row = table->Records()->Records(i);
        const QString id = TextOf(row, account);
        if (!id.isEmpty() && !has(id) && has(TextOf(row, clearing)))
          taken.insert(std::lower_bound(taken.begin(), taken.end(), id), id);
      }
    fLowerLevel = taken;
  } else if (show) {
    fLowerLevel = {fValue};
  }
  // A widening is no change of the chosen account: the tool window keeps its buttons.
  Push(false);
}

void TMasterBankAccFilter::ShowPoolBankAccs(bool show) {
  if (!fOn)
    return;
  fLowerLevel.clear();
  TRvsCustomTable* accounts = show && fBankAccounts ? fBankAccounts() : nullptr;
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
    for (int i = 0; accountId && accountFirm && i < accounts->Records()->Count(); ++i) {
      TRvsRecord* row = accounts->Records()->Records(i);
      if (TextOf(row, accountId) == fValue)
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
      if (TextOf(row, bankAccId) != fValue || TextOf(row, firmUse) != u"U")
        continue;
      const QString target = TextOf(row, link);
      for (TRvsRecord* other : rows)
        if (!target.isEmpty() && TextOf(other, trdAccId) == target) {
          linked << target;
          pool << TextOf(other, bankAccId);
        }
    }
    for (TRvsRecord* row : rows)
      if (linked.contains(TextOf(row, link)))
        pool << TextOf(row, bankAccId);
    pool.removeAll(QString());
    pool.sort(Qt::CaseSensitive);
    pool.removeDuplicates();
    fLowerLevel = pool;
  }
  if (show && fLowerLevel.isEmpty())
    fLowerLevel = {fValue};
  Push(false);
}

QStringList TMasterBankAccFilter::Accounts() const {
  if (!fOn)
    return {};
  return fLowerLevel.isEmpty() ? QStringList{fValue} : fLowerLevel;
}

void TMasterBankAccFilter::Reset() {
  fValue.clear();
  fOn = false;
  fLowerLevel.clear();
  Push();
}

void TMasterBankAccFilter::Push(bool notify) {
  if (TMasterPeer* master = fMaster ? fMaster() : nullptr) {
    if (master->Fields()->Count() != 1)
      throw EAssertionFailed(QStringLiteral("The bank-account filter filters by one field only"));
    TRvsFilter* filter = master->Filter();
    filter->EnterChanges();
    try {
      filter->Params()->Clear();
      if (fOn) {
        TRvsParam* param = filter->Params()->Add(master->Fields()->Strings(0), Variant(fValue));
        if (!fLowerLevel.isEmpty())
          for (const QString& id : fLowerLevel)
            param->Items()->Add()->SetValue(Variant(id));
      }
      filter->SetActive(fOn);
    } catch (...) {
      filter->LeaveChanges();
      throw;
    }
    filter->LeaveChanges();
  }
  if (notify && OnChange)
    OnChange();
}

TBankAccFilter::TBankAccFilter(TBankAccGlobalFilter& filter, QString savedCaption)
    : fFilter(filter), fSavedCaption(std::move(savedCaption)) {}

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
  if (column && current && current->Table() == activeTable && !current->GetIsNullC(column))
    value = VarToStr(current->GetDataC(column)).trimmed();
  fFilter.FilterBy(value);
}

TBankAccActionState TBankAccFilter::Update(TRvsCustomTable* activeTable) const {
  TBankAccActionState state;
  const bool active = fFilter.Active();
  state.Enabled = active || BankAccColumn(activeTable) != nullptr;
  state.Checked = Apply.Down;
  state.Caption = fSavedCaption;
  if (active)
    state.Caption += QLatin1Char(' ') + ComboText;
  return state;
}

void TBankAccFilter::ApplyClick() {
  fFilter.FilterBy(Apply.Down ? ComboKey : QString());
}

void TBankAccFilter::LowerLevelClick(TToolButtonState* firmLowerLevel,
                                     const std::function<void()>& firmLowerLevelClick) {
  // Lower-level bank accounts belong to lower-level firms: those have to show as well.
  if (LowerLevel.Down && firmLowerLevel && firmLowerLevel->Enabled && !firmLowerLevel->Down) {
    firmLowerLevel->Down = true;
    if (firmLowerLevelClick)
      firmLowerLevelClick();
  }
  fFilter.ShowLowerLevelBankAccs(LowerLevel.Down);
  Changed();
}

void TBankAccFilter::FilterChanged() {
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
    if (!action || master.Find(action->Code()))
      continue;
    master.Add(action, kBankAccId, rkImplicit, {}, prEQ);
    ++linked;
  }
  return linked;
}

QString BankAccLookupFields(const TRvsCustomTable* table) {
  QString fields = QStringLiteral("BankAccID;FirmID.Text");
  if (table && table->Columns()->FindColumn(QStringLiteral("BankAccType")))
    fields += QStringLiteral(";BankAccType.Text");
  return fields;
}

bool AcceptBankAcc(const TParamsFilter* filter, TRvsRecord* row) {
  if (!filter || !filter->Active())
    return true;
  return row && filter->Match(row);
}

bool AcceptBankAccFirm(const QString& firm, TRvsRecord* row) {
  if (firm.isEmpty())
    return true;
  TRvsColumn* column =
      row && row->Table() ? row->Table()->Columns()->FindColumn(QStringLiteral("FIRMID")) : nullptr;
  return column && !row->GetIsNullC(column) && VarToStr(row->GetDataC(column)).trimmed() == firm;
}
