/*
 * Answers three functions for calculated columns from one current record. The evaluator passes
 * that record through SetContext before it calls Evaluate, and fRecord keeps it until the next
 * context arrives. The names given to the base constructor must stay in the order of
 * TTarvoFunction, because Evaluate casts the index to that enum. Unusable input yields null, zero
 * or empty text instead of an exception.
 */
#include "Core/Session/zoTarvoFunctions.h"

#include "Platform/Rtl/Exception.h"
#include "libraries/Rvs/Source/Data/RvsColumns.h"
#include "libraries/Rvs/Source/Data/RvsRecords.h"
#include "libraries/Rvs/Source/Data/RvsTables.h"
#include "libraries/Rvs/Source/Evaluator/Expressions.h"
#include "libraries/Rvs/Source/Evaluator/Fixed.h"

namespace {

bool IsNumber(const Variant& v) {
  return VarIsNumeric(v) || VarIsFixed(v) || v.VarType() == varCurrency;
}

TRvsColumn* ColumnOf(TRvsRecord* row, const Variant& name) {
  if (!row || !VarIsStr(name))
    return nullptr;
  // The column is sought by name on each evaluation, in the table of the current record, so one
  // library object can serve records of different tables.
  return row->Table()->Columns()->FindColumn(name.AsString());
}

// Zero of the kind of `sample`, so that a change column of a fixed field stays exact.
Variant ZeroLike(const Variant& sample) {
  if (VarIsFixed(sample))
    return sample - sample;
  return Variant(int32_t(0));
}

} // namespace

TTarvoFunctionLibrary::TTarvoFunctionLibrary()
    : TNamedExpressionLibrary({"ValueOf", "Change", "PlusMinus"}) {
  Name = QStringLiteral("Tarvo");
}

void TTarvoFunctionLibrary::SetContext(void* context) {
  fRecord = static_cast<TRvsRecord*>(context);
}

bool TTarvoFunctionLibrary::CheckArguments(int index, const TExpressionArguments* arguments) {
  return index >= tfnValueOf && index <= tfnPlusMinus && arguments && arguments->Count() == 1;
}

Variant TTarvoFunctionLibrary::Evaluate(int index, const TExpressionArguments* arguments) {
  if (!arguments || arguments->Count() != 1)
    return Variant::Null();
  const Variant argument = arguments->Value(0);
  switch (TTarvoFunction(index)) {
  case tfnValueOf: {
    TRvsColumn* column = ColumnOf(fRecord, argument);
    return column ? fRecord->GetDataC(column) : Variant::Null();
  }
  case tfnChange: {
    TRvsColumn* column = ColumnOf(fRecord, argument);
    if (!column)
      return Variant(int32_t(0));
    const Variant now = fRecord->GetDataC(column);
    // Only a record being posted has a value from before.
    if (fRecord->RowState() != rsEditing || !IsNumber(now))
      return ZeroLike(now);
    const Variant before = fRecord->GetOldC(column);
    // A field that was null before the update reports 0, not its whole new value: null to 5 gives
    // 0, while 3 to 5 gives 2.
    if (!IsNumber(before))
      return ZeroLike(now);
    return now - before;
  }
  case tfnPlusMinus: {
    if (!IsNumber(argument))
      return QString();
    const Variant zero = ZeroLike(argument);
    if (argument > zero)
      return QStringLiteral("+");
    return argument < zero ? QStringLiteral("-") : QString();
  }
  }
  return Variant::Null();
}

void RegisterTarvoFunctions() {
  static bool registered = false;
  if (registered)
    return;
  registered = true;
  RegisterExpressionLibrary(MakeInterface<TTarvoFunctionLibrary>());
}
