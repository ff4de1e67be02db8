/*
 * Fills the clearing bank account and the first-level flag of an account row, from the row itself
 * or from the bank account table, through columns that Init looks up beforehand.
 */
#include "Core/zoRvsCalculators.h"

#include "libraries/Rvs/Source/Data/RvsColumns.h"
#include "libraries/Rvs/Source/Data/RvsRecords.h"
#include "libraries/Rvs/Source/Data/RvsTables.h"

void TFirmAccountCalculator::Init(TRvsTable* accounts, TRvsTable* bankAccounts) {
  *this = TFirmAccountCalculator();
  TRvsColumnList* columns = accounts->Columns();
  FirmColumn = columns->GetName(QStringLiteral("FIRMID"));
  AccountColumn = columns->GetName(QStringLiteral("TRDACCID"));
  BankAccountColumn = columns->GetName(QStringLiteral("BANKACCID"));
  ClearingFirmColumn = columns->FindColumn(QStringLiteral("CLEARINGFIRMID"));
  ClearingAccountColumn = columns->FindColumn(QStringLiteral("CLEARINGTRDACCID"));
  ClearingBankAccountColumn = columns->FindColumn(QStringLiteral("CLEARINGBANKACCID"));
  FirstLevelColumn = columns->FindColumn(QStringLiteral("FIRSTLEVEL"));
  BankAccounts = bankAccounts;
  // Without a bank account table this column stays null and Calculate skips the lookup.
  if (bankAccounts)
    BankClearingAccountColumn =
        bankAccounts->Columns()->FindColumn(QStringLiteral("CLEARINGBANKACCID"));
}

void TFirmAccountCalculator::Calculate(TRvsRecord* row) const {
  if (!ClearingBankAccountColumn && !FirstLevelColumn)
    return;
  // An account is first level when it clears through itself, or when the table has no clearing
  // columns to compare. Firm F1 with account A1 and clearing pair F1, A1 gets "Y" and its own bank
  // account; with clearing pair F2, A9 it gets "N" and the lookup below.
  const bool firstLevel = !ClearingFirmColumn || !ClearingAccountColumn ||
                          (row->SameValueC(FirmColumn, row, ClearingFirmColumn) &&
                           row->SameValueC(AccountColumn, row, ClearingAccountColumn));
  if (ClearingBankAccountColumn) {
    if (firstLevel) {
      row->CopyValueC(ClearingBankAccountColumn, row, BankAccountColumn);
    } else if (BankAccounts && BankClearingAccountColumn) {
      // If no bank row is found, the cell keeps its present value.
      if (TRvsRecord* bank = BankAccounts->LocateKey(row->GetDataC(BankAccountColumn)))
        row->CopyValueC(ClearingBankAccountColumn, bank, BankClearingAccountColumn);
    }
  }
  if (FirstLevelColumn)
    row->SetDataC(FirstLevelColumn,
                  Variant(firstLevel ? QStringLiteral("Y") : QStringLiteral("N")));
}
