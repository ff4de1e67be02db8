#pragma once
// Calculated columns of a trading-account table, filled while its records arrive: the
// clearing bank account of the account ("CLEARINGBANKACCID") and the first-level flag
// ("FIRSTLEVEL", "Y" or "N").

class TRvsColumn;
class TRvsRecord;
class TRvsTable;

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
};
