/*
 * Finds a firm's default trading account by scanning in-memory tables. One function goes from the
 * firm to its single bank account and on to the trading account, and the other looks for a row of
 * type D. Both strip trailing blanks from the values they compare, and both return an empty result
 * when a table, a column or a match is missing.
 */
#include "Currency/fqTrdAccResolver.h"

#include "Platform/Rtl/Variant.h"
#include "libraries/Rvs/Source/Data/RvsColumns.h"
#include "libraries/Rvs/Source/Data/RvsRecords.h"
#include "libraries/Rvs/Source/Data/RvsTables.h"

namespace {

// Character columns may come padded with blanks; the padding is no part of the value.
QString Text(TRvsRecord* row, TRvsColumn* column) {
  // Only trailing blanks go: "AB  " equals "AB", but " AB" does not, and case counts.
  QString text = VarToStr(row->GetDataC(column));
  while (text.endsWith(u' '))
    text.chop(1);
  return text;
}

QString Trimmed(QString text) {
  while (text.endsWith(u' '))
    text.chop(1);
  return text;
}

} // namespace

QString ResolveDefaultTradingAccount(TRvsTable* bankAccounts, TRvsTable* tradingAccounts,
                                     const QString& firmId,
                                     const std::optional<QString>& bankAccountFilter) {
  const QString firm = Trimmed(firmId);
  QString bankAccount;
  if (bankAccountFilter) {
    // With a filter the bank-account table is not read at all, so it may be null.
    bankAccount = *bankAccountFilter;
  } else {
    if (!bankAccounts)
      return {};
    TRvsColumn* firmColumn = bankAccounts->Columns()->FindColumn(QStringLiteral("FIRMID"));
    TRvsColumn* accountColumn = bankAccounts->Columns()->FindColumn(QStringLiteral("BANKACCID"));
    if (!firmColumn || !accountColumn)
      return {};
    int found = 0;
    // The scan stops at a second match, since two already make the choice ambiguous. Rows are
    // counted, not distinct accounts, so a repeated row also counts as two.
    for (int i = 0; i < bankAccounts->Records()->Count() && found < 2; ++i) {
      TRvsRecord* row = bankAccounts->Records()->Records(i);
      if (Text(row, firmColumn) != firm)
        continue;
      ++found;
      bankAccount = Text(row, accountColumn);
    }
    if (found != 1)
      return {};
  }
  if (bankAccount.isEmpty() || !tradingAccounts)
    return {};

  TRvsColumn* firmColumn = tradingAccounts->Columns()->FindColumn(QStringLiteral("FIRMID"));
  TRvsColumn* accountColumn = tradingAccounts->Columns()->FindColumn(QStringLiteral("BANKACCID"));
  TRvsColumn* tradingColumn = tradingAccounts->Columns()->FindColumn(QStringLiteral("TRDACCID"));
  if (!firmColumn || !accountColumn || !tradingColumn)
    return {};
  // A value from the filter has not been stripped yet, unlike one read through Text().
  const QString account = Trimmed(bankAccount);
  for (int i = 0; i < tradingAccounts->Records()->Count(); ++i) {
    TRvsRecord* row = tradingAccounts->Records()->Records(i);
    // The first matching row in table order wins.
    if (Text(row, firmColumn) == firm && Text(row, accountColumn) == account)
      return Text(row, tradingColumn);
  }
  return {};
}

TRvsRecord* FindDefaultTradingAccount(TRvsTable* tradingAccounts, const QString& firmId) {
  if (!tradingAccounts)
    return nullptr;
  TRvsColumn* firmColumn = tradingAccounts->Columns()->FindColumn(QStringLiteral("FIRMID"));
  TRvsColumn* typeColumn = tradingAccounts->Columns()->FindColumn(QStringLiteral("TYPE"));
  if (!firmColumn || !typeColumn)
    return nullptr;
  const QString firm = Trimmed(firmId);
  for (int i = 0; i < tradingAccounts->Records()->Count(); ++i) {
    TRvsRecord* row = tradingAccounts->Records()->Records(i);
    // The result points at the table's own record, so it is valid only as long as that record is.
    if (Text(row, firmColumn) == firm && Text(row, typeColumn) == u"D")
      return row;
  }
  return nullptr;
}
