#include "Currency/fqAmountFiller.h"

#include "libraries/Rvs/Source/Data/RvsColumns.h"
#include "libraries/Rvs/Source/Data/RvsRecords.h"
#include "libraries/Rvs/Source/Data/RvsTables.h"

#include <string_view>

namespace {

// Appends a column's value to a lookup key: fixed-length characters as their bytes, other
// kinds as UTF-8 text; either way the value exactly, blanks included, so that two securities
// whose codes differ never share a key. A separator neither value holds ends it.
void AppendKey(QByteArray& key, TRvsRecord* row, TRvsColumn* column) {
  std::string_view chars;
  if (column->DataType() == dtChars) {
    if (CellBytes(row, column, chars))
      key.append(chars.data(), qsizetype(chars.size()));
  } else {
    key.append(VarToStr(row->GetDataC(column)).toUtf8());
  }
  key.append('\x1f');
}

} // namespace

TAmountFiller::TAmountFiller(TRvsTable* table, TRvsTable* securities) : fSecurities(securities) {
  if (!table || !securities)
    return;
  fBoard = table->Columns()->FindColumn(QStringLiteral("SECBOARD"));
  fCode = table->Columns()->FindColumn(QStringLiteral("SECCODE"));
  fQuantity = table->Columns()->FindColumn(QStringLiteral("QUANTITY"));
  fAmount = table->Columns()->FindColumn(QStringLiteral("AMOUNT"));
  fCurrency = table->Columns()->FindColumn(QStringLiteral("CURRCODE"));
  fUsable = fBoard && fCode && fQuantity && (fAmount || fCurrency);
  if (fUsable)
    SecuritiesChanged();
}

void TAmountFiller::SecuritiesChanged() {
  fBySecurity.clear();
  TRvsColumn* board = fSecurities->Columns()->FindColumn(QStringLiteral("SECBOARD"));
  TRvsColumn* code = fSecurities->Columns()->FindColumn(QStringLiteral("SECCODE"));
  TRvsColumn* lot = fSecurities->Columns()->FindColumn(QStringLiteral("LOTSIZE"));
  TRvsColumn* currency = fSecurities->Columns()->FindColumn(QStringLiteral("CURRENCYID"));
  if (!board || !code || !lot)
    return;
  for (int i = 0; i < fSecurities->Records()->Count(); ++i) {
    TRvsRecord* row = fSecurities->Records()->Records(i);
    TSecurity security;
    if (!row->GetIsNullC(lot))
      security.LotSize = TFixed(row->GetDataC(lot));
    if (currency)
      security.Currency = row->GetDataC(currency);
    QByteArray key;
    AppendKey(key, row, board);
    AppendKey(key, row, code);
    fBySecurity.insert(key, security);
  }
}

void TAmountFiller::FillRow(TRvsRecord* row) {
  if (!fUsable || !row)
    return;
  // The key buffer is kept between rows: a refresh fills thousands of them.
  fKey.clear();
  AppendKey(fKey, row, fBoard);
  AppendKey(fKey, row, fCode);
  const auto found = fBySecurity.constFind(fKey);
  if (found == fBySecurity.constEnd())
    return;
  const bool setCurrency = fCurrency && !found->Currency.IsEmpty() && !found->Currency.IsNull();
  const bool setAmount = fAmount && row->GetIsNullC(fAmount) && !row->GetIsNullC(fQuantity);
  if (!setCurrency && !setAmount)
    return;
  // A row handed over inside an edit is written in place; a committed row is edited and
  // posted, so that its views hear of the change.
  const bool ownEdit = row->RowState() == rsRegular;
  if (ownEdit)
    row->Edit();
  if (setCurrency)
    row->SetDataC(fCurrency, found->Currency);
  if (setAmount)
    row->SetDataC(fAmount, TFixed(row->GetDataC(fQuantity)) * found->LotSize);
  if (ownEdit)
    row->Post();
}
