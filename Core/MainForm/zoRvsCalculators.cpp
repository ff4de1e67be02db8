/*
 * Derives two columns of an account table from its other columns: the clearing bank account and a
 * Y/N flag for first-level accounts. Init looks the columns up once and must run before the rest.
 * Calculate writes the results into a row, while BindFirmAccountCalculator installs handlers that
 * work them out when a value is asked for.
 */
#include "Core/MainForm/zoRvsCalculators.h"

#include "Platform/Rtl/Variant.h"
#include "libraries/Rvs/Source/Data/RvsColumns.h"
#include "libraries/Rvs/Source/Data/RvsRecords.h"
#include "libraries/Rvs/Source/Data/RvsTables.h"

// Starting from a fresh object keeps a second Init from leaving a BankClearingAccountColumn of an
// earlier table. The columns from FindColumn are optional and may be null.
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
  if (bankAccounts)
    BankClearingAccountColumn =
        bankAccounts->Columns()->FindColumn(QStringLiteral("CLEARINGBANKACCID"));
}

// Without both clearing columns every row is first level. With them, firm A and account T1
// clearing through A and T1 is first level, through A and T2 it is not.
bool TFirmAccountCalculator::FirstLevel(TRvsRecord* row) const {
  return !ClearingFirmColumn || !ClearingAccountColumn ||
         (row->SameValueC(FirmColumn, row, ClearingFirmColumn) &&
          row->SameValueC(AccountColumn, row, ClearingAccountColumn));
}

// For a row that is not first level ClearingBankAccountColumn must exist, since a bank account
// that is not found falls back to the row's own value in it.
Variant TFirmAccountCalculator::ClearingBankAccount(TRvsRecord* row, bool firstLevel) const {
  if (firstLevel)
    return row->GetDataC(BankAccountColumn);
  if (BankAccounts && BankClearingAccountColumn)
    if (TRvsRecord* bank = BankAccounts->LocateKey(row->GetDataC(BankAccountColumn)))
      return bank->GetDataC(BankClearingAccountColumn);
  return row->GetDataC(ClearingBankAccountColumn);
}

void TFirmAccountCalculator::Calculate(TRvsRecord* row) const {
  if (!ClearingBankAccountColumn && !FirstLevelColumn)
    return;
  const bool firstLevel = FirstLevel(row);
  if (ClearingBankAccountColumn) {
    if (firstLevel) {
      row->CopyValueC(ClearingBankAccountColumn, row, BankAccountColumn);
    } else if (BankAccounts && BankClearingAccountColumn) {
      // When no bank row is found the column keeps what it holds.
      if (TRvsRecord* bank = BankAccounts->LocateKey(row->GetDataC(BankAccountColumn)))
        row->CopyValueC(ClearingBankAccountColumn, bank, BankClearingAccountColumn);
    }
  }
  if (FirstLevelColumn)
    row->SetDataC(FirstLevelColumn,
                  Variant(firstLevel ? QStringLiteral("Y") : QStringLiteral("N")));
}

void BindFirmAccountCalculator(TRvsTable* accounts, TRvsTable* bankAccounts) {
  TRvsColumnList* columns = accounts->Columns();
  if (!columns->FindColumn(QStringLiteral("CLEARINGBANKACCID")) &&
      !columns->FindColumn(QStringLiteral("FIRSTLEVEL")))
    return;
  // Shared by both handlers and kept alive by them. It holds plain pointers to the tables' columns
  // and to bankAccounts, which must outlive the handlers.
  auto calculator = std::make_shared<TFirmAccountCalculator>();
  calculator->Init(accounts, bankAccounts);
  if (TRvsColumn* column = calculator->ClearingBankAccountColumn)
    column->SetOnGetValue([calculator](TRvsColumn*, TRvsRecord* row, Variant& value) {
      value = calculator->ClearingBankAccount(row, calculator->FirstLevel(row));
    });
  if (TRvsColumn* column = calculator->FirstLevelColumn)
    column->SetOnGetValue([calculator](TRvsColumn*, TRvsRecord* row, Variant& value) {
      value = Variant(calculator->FirstLevel(row) ? QStringLiteral("Y") : QStringLiteral("N"));
    });
}
