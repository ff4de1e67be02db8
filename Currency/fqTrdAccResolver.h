#pragma once
// The default trading account of a firm for the trading-account field of the transaction
// dialogs: the firm's only bank account (or the bank account the filter fixes), then the
// trading account of that firm and bank account.

#include <QString>
#include <optional>

class TRvsRecord;
class TRvsTable;

// `bankAccounts`: the bank-account table (FIRMID, BANKACCID); `tradingAccounts`: the
// trading-account table (FIRMID, BANKACCID, TRDACCID). `bankAccountFilter`: the value of the
// bank-account filter when one applies. Rows are compared by value, so a firm id with any
// characters (quotes included) selects exactly its own rows. Empty when the firm has no or
// several bank accounts, or no trading account for it.
QString ResolveDefaultTradingAccount(TRvsTable* bankAccounts, TRvsTable* tradingAccounts,
                                     const QString& firmId,
                                     const std::optional<QString>& bankAccountFilter);

// The firm's default trading account: the first record of the trading-account table
// (FIRMID, TYPE) with the firm and TYPE "D", compared by value; null without one (or without
// table or columns).
TRvsRecord* FindDefaultTradingAccount(TRvsTable* tradingAccounts, const QString& firmId);
