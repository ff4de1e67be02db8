/*
 * Carries the growth of a security's traded value over to its board. AddBoardTurnover works out
 * the growth and finds the board, RateOf supplies the rate and may store it in the security, and
 * WriteValue makes both writes. For an update the call must come while the security is still being
 * edited, since the former value is read from that edit.
 */
#include "Core/MainForm/zoBaseMainFormTurnover.h"

#include "Core/Connection/zoJxtTables.h"
#include "libraries/Rvs/Source/Data/RvsColumns.h"
#include "libraries/Rvs/Source/Data/RvsRecords.h"
#include "libraries/Rvs/Source/Data/RvsStore.h"
#include "libraries/Rvs/Source/Data/RvsTables.h"
#include "libraries/Rvs/Source/Evaluator/Fixed.h"

namespace {

// Sets a column of a record, editing and posting it unless it is being edited already.
void WriteValue(TRvsRecord* record, TRvsColumn* column, const Variant& value) {
  // A record already in an edit is left unposted: posting it here would end its owner's edit
  // early.
  const bool editing = record->RowState() == rsEditing;
  if (!editing)
    record->Edit();
  record->SetDataC(column, value);
  if (!editing)
    record->Post();
}

// The growth's rate: the record's cached cross rate, or its currency's.
TFixed RateOf(TRvsRecord* record, TRvsTable* securities) {
  auto* columns = securities->Columns();
  TRvsColumn* crossRate = columns->FindColumn(QStringLiteral("CROSSRATE"));
  // Once CROSSRATE holds a value, the currency is not consulted again.
  if (crossRate && !record->GetIsNullC(crossRate))
    return VarToFixed(record->GetDataC(crossRate));
  TRvsColumn* currencyId = columns->FindColumn(QStringLiteral("CURRENCYID"));
  if (!currencyId)
    return TFixed(1);
  const TCurrencyTable currencies(securities->Store(), nullptr, true);
  TRvsRecord* currency = nullptr;
  if (currencyId->IsLookupKey() && currencyId->TargetField())
    currency = record->GetAsRowC(currencyId);
  else if (!record->GetIsNullC(currencyId))
    currency = currencies.Find(VarToStr(record->GetDataC(currencyId)).trimmed());
  const TFixed rate(currencies.GetRate(currency));
  // Stored so that the next growth of this security skips the currency lookup.
  if (crossRate)
    WriteValue(record, crossRate, Variant(double(rate)));
  return rate;
}

} // namespace

void AddBoardTurnover(TRvsRecord* record, bool update) {
  auto* securities = record ? dynamic_cast<TRvsTable*>(record->Table()) : nullptr;
  TRvsColumn* valToday =
      securities ? securities->Columns()->FindColumn(QStringLiteral("VALTODAY")) : nullptr;
  if (!valToday || record->GetIsNullC(valToday))
    return;
  TFixed amount = VarToFixed(record->GetDataC(valToday));
  // A change from 1000 to 1250 counts as 250; outside an update the whole 1250 counts.
  if (update && record->RowState() == rsEditing) {
    const Variant previous = record->GetOldC(valToday);
    if (!previous.IsNull() && !previous.IsEmpty())
      amount = amount - VarToFixed(previous);
  }
  // A fall in the value is not taken off the board's sum.
  if (amount <= TFixed(0))
    return;

  TRvsStore* store = securities->Store();
  TRvsColumn* secBoard = securities->Columns()->FindColumn(QStringLiteral("SECBOARD"));
  TRvsTable* boards = store ? store->FindTable(QStringLiteral("BOARDS")) : nullptr;
  TRvsColumn* boardValue =
      boards ? boards->Columns()->FindColumn(QStringLiteral("VALTODAY")) : nullptr;
  // Checked before RateOf, which may write to the security.
  if (!secBoard || !boardValue)
    return;
  const TFixed rate = RateOf(record, securities);
  TRvsRecord* board = nullptr;
  if (secBoard->IsLookupKey() && secBoard->TargetField())
    board = record->GetAsRowC(secBoard);
  else if (!record->GetIsNullC(secBoard))
    board = boards->Find({Variant(VarToStr(record->GetDataC(secBoard)).trimmed())});
  // `boardValue` is a column of BOARDS, so a lookup that leads to a record of another table must
  // not be written through it.
  if (!board || board->Table() != boards)
    return;
  // The growth at its own scale: a rate of 1 adds it exactly.
  const TFixed added = MultiplyFixedRound(amount, rate, amount.Scale, rmHalfUp);
  const TFixed before =
      board->GetIsNullC(boardValue) ? TFixed(0) : VarToFixed(board->GetDataC(boardValue));
  // With a growth of 10.02 and a rate of 1.25 the product 12.525 is rounded to 12.53, and a board
  // at 100.00 goes to 112.53.
  WriteValue(board, boardValue, VarFixedCreate(before + added));
}
