#pragma once
// Calculated columns of a trading-account table, filled while its records arrive: the
// clearing bank account of the account ("CLEARINGBANKACCID") and the first-level flag
// ("FIRSTLEVEL", "Y" or "N").

#include <memory>

class TRvsColumn;
class TRvsRecord;
class TRvsTable;
class Variant;

struct TFirmAccountCalculator {
  TRvsColumn* FirmColumn = nullptr;
  TRvsColumn* ClearingFirmColumn = nullptr;
  TRvsColumn* AccountColumn = nullptr;
  TRvsColumn* ClearingAccountColumn = nullptr;
  TRvsColumn* BankAccountColumn = nullptr;
  TRvsColumn* ClearingBankAccountColumn = nullptr;
  TRvsColumn* FirstLevelColumn = nullptr;
  TRvsTable* BankAccounts = nullptr;
  TRvsColumn* BankClearingAccountColumn = nullptr;

  // "FIRMID", "TRDACCID" and "BANKACCID" are required (the column list's not-found error
  // otherwise); the clearing and calculated columns are optional. `bankAccounts` may be null.
  void Init(TRvsTable* accounts, TRvsTable* bankAccounts);
  // Fills the calculated columns of a record of the account table; the record must be
  // writable (an arriving record, during the load or the prepare of its insert).
  void Calculate(TRvsRecord* row) const;

  // The values Calculate writes, for a record of the account table: the first-level flag
  // ("Y" or "N") and the clearing bank account (the record's own one while it is kept
  // when its bank account cannot be found).
  bool FirstLevel(TRvsRecord* row) const;
  Variant ClearingBankAccount(TRvsRecord* row, bool firstLevel) const;
};

// Makes those of the two calculated columns that `accounts` has computed columns, both
// filled by one calculator whenever a record arrives or is posted. A table with neither is
// left alone; one with either but without a required column raises as Init does.
// `bankAccounts` may be null.
void BindFirmAccountCalculator(TRvsTable* accounts, TRvsTable* bankAccounts);
