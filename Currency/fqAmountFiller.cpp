#include "Currency/fqAmountFiller.h"

#include "libraries/Rvs/Source/Data/RvsColumns.h"
#include "libraries/Rvs/Source/Data/RvsRecords.h"
#include "libraries/Rvs/Source/Data/RvsTables.h"

namespace {

// Character columns may come padded with blanks; the padding is no part of the value.
QString Text(TRvsRecord* row, TRvsColumn* column) {
  QString text = VarToStr(row->GetDataC(column));
  while (text.endsWith(u' '))
    text.chop(1);
  return text;
}

// Board and code joined by a character neither holds.
QString Key(const QString& board, const QString& code) {
  return board + QChar(u'\x1f') + code;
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
    fBySecurity.insert(Key(Text(row, board), Text(row, code)), security);
  }
}

void TAmountFiller::FillRow(TRvsRecord* row) {
  if (!fUsable || !row)
    return;
  const auto found = fBySecurity.constFind(Key(Text(row, fBoard), Text(row, fCode)));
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
