#include "Currency/fqBankAccFilter.h"

#include "Core/zoRelationsManager.h"
#include "Platform/Rtl/Variant.h"
#include "libraries/Rvs/Source/Action/RvsActions.h"
#include "libraries/Rvs/Source/Action/RvsFilter.h"
#include "libraries/Rvs/Source/Data/RvsColumns.h"
#include "libraries/Rvs/Source/Data/RvsCustomTable.h"
#include "libraries/Rvs/Source/Data/RvsRecords.h"

#include <utility>

namespace {

const QString kBankAccId = QStringLiteral("BANKACCID");

TRvsColumn* BankAccColumn(const TRvsCustomTable* table) {
  return table ? table->Columns()->FindColumn(kBankAccId) : nullptr;
}

} // namespace

TBankAccFilter::TBankAccFilter(TBankAccGlobalFilter& filter, QString savedCaption)
    : fFilter(filter), fSavedCaption(std::move(savedCaption)) {}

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
