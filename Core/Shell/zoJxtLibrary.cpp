/*
 * Gives the expression evaluator functions, addressed by index, that read the current record,
 * other tables, the system time and access data. CheckArguments vets the number of arguments and
 * those that must be text; Evaluate runs the function and answers most input it cannot use with an
 * empty Variant. The lookups start from the record given to SetContext, which must therefore come
 * first, and LookupSecs keeps the security row for repeated calls on that record. The host class
 * at the end passes time, table and security requests on to its manager.
 */
#include "Core/Shell/zoJxtLibrary.h"

#include "Base/DecimalRounding.h"
#include "Base/zoAccessManager.h"
#include "Core/Session/zoUlso.h"
#include "Platform/Rtl/Exception.h"
#include "libraries/Rvs/Source/Data/RvsColumns.h"
#include "libraries/Rvs/Source/Data/RvsRecords.h"
#include "libraries/Rvs/Source/Data/RvsStore.h"
#include "libraries/Rvs/Source/Data/RvsTables.h"
#include "libraries/Rvs/Source/Data/RvsViews.h"
#include "libraries/Rvs/Source/Evaluator/Fixed.h"

#include <array>
#include <cmath>
#include <cstdlib>

namespace {

// The position is the index that CheckArguments and Evaluate cast to TJxtFunction, so the order
// must follow that enum. A name too many fails to compile; one too few compiles and leaves a null
// pointer at the end.
constexpr std::array<const char*, kJxtFunctionCount> kFunctionNames = {
    "Lookup",  "FirmTypeToStr", "UserTypeToStr", "ToValue",    "ToValuePct",     "KqDate",
    "KqTime",  "Exists",        "GetIfExists",   "LookupSecs", "DateDiff",       "StrToIntDef",
    "ToFixed", "SystemDate",    "SystemTime",    "ToYesNo",    "SecondsBetween", "DaysBetween",
};

// In TFirmKind order.
constexpr std::array<const char*, 16> kFirmKindNames = {
    "Unknown",     "TechCenter",  "Investor",     "CentralBank", "Exchange",    "Member",
    "Corporate",   "FinInst",     "AuctionOwner", "FoMember",    "FoMemberICM", "FoMemberGCM",
    "FoMemberITM", "FoMemberGTM", "FoWatcher",    "FoClrHouse",
};

bool IsNumber(const Variant& v) {
  return VarIsNumeric(v) || VarIsFixed(v) || v.VarType() == varCurrency;
}

bool IsInteger(const Variant& v) {
  return VarIsOrdinal(v);
}

bool IsClearValue(const Variant& v) {
  return v.IsEmpty() || v.IsNull();
}

bool SameName(const QString& a, const QString& b) {
  return CompareRvsNames(a, b) == 0;
}

// The text of a view's key (its order columns joined by ";").
QString KeyFieldsText(const TRvsView* view) {
  QString text;
  const TRvsOrderColumnList& columns = view->Columns();
  for (int i = 0; i < columns.Count(); ++i) {
    if (i > 0)
      text += u';';
    text += columns.Items(i)->Name();
  }
  return text;
}

// Commas and spaces are evened out first: "A, B" matches a view ordered by A and B, while "B;A"
// does not. A view without order columns matches nothing.
bool SameKeyFields(const QString& keyFields, const TRvsView* view) {
  QString given = keyFields;
  given.replace(u',', u';');
  given.remove(u' ');
  return view->Columns().Count() > 0 && SameName(given, KeyFieldsText(view));
}

// A null row and an unknown field both give an empty Variant, so a failed search can be passed in
// untested.
Variant ValueOf(TRvsRecord* row, const QString& field) {
  if (!row)
    return {};
  TRvsColumn* column = row->Table()->Columns()->FindColumn(field);
  if (!column)
    return {};
  return row->GetDataC(column);
}

// Whole milliseconds between two date-times, never negative.
int64_t MillisecondsBetween(TDateTime a, TDateTime b) {
  // TDateTime counts days, so half a day gives 43,200,000. Rounding matters because the caller's
  // division cuts off: a second held as a fraction of a day could come out as 999.9999 ms and
  // count as 0 seconds.
  return std::llround(std::fabs(a.Value - b.Value) * double(kMSecsPerDay));
}

} // namespace

TJxtLibrary::TJxtLibrary(IJxtLibraryHost* aManager) : fManager(aManager) {
  Name = QStringLiteral("Jxt");
}

void TJxtLibrary::SetStore(TRvsStore* store) {
  if (store == fStore)
    return;
  fStore = store;
  // These rows may belong to the former store, so none is kept. Lookups give nothing until
  // SetContext supplies a record again.
  fRecord = nullptr;
  fCacheRecord = nullptr;
  fSecRecord = nullptr;
}

QString TJxtLibrary::Get_Items(int index) {
  if (index < 0 || index >= kJxtFunctionCount)
    return {};
  return QString::fromLatin1(kFunctionNames[size_t(index)]);
}

void TJxtLibrary::SetContext(void* context) {
  fRecord = static_cast<TRvsRecord*>(context);
  // The evaluator hands the context to every function of a formula before it evaluates any
  // of them; a context that follows an evaluation starts the next one. The security row is
  // kept for one evaluation only: the securities may change between two, and the row kept
  // would then be gone.
  if (!fRecord || fEvaluated) {
    fCacheRecord = nullptr;
    fSecRecord = nullptr;
    fEvaluated = false;
  }
}

bool TJxtLibrary::CheckArguments(int index, const TExpressionArguments* arguments) {
  const int count = arguments ? arguments->Count() : 0;
  const auto textAt = [&](int i) { return VarIsStr(arguments->Value(i)); };
  switch (TJxtFunction(index)) {
  case jfLookup:
    return count >= 3 && textAt(0) && textAt(1) && textAt(2);
  case jfFirmTypeToStr:
  case jfDateDiff:
  case jfToYesNo:
    return count == 1;
  case jfUserTypeToStr:
    return count == 2 || count == 3;
  case jfToValue:
  case jfToValuePct:
  case jfStrToIntDef:
  case jfToFixed:
  case jfSecondsBetween:
  case jfDaysBetween:
    return count == 2;
  case jfKqDate:
  case jfKqTime:
  case jfSystemDate:
  case jfSystemTime:
    return count == 0;
  case jfExists:
  case jfGetIfExists:
  case jfLookupSecs:
    return count == 1 && textAt(0);
  }
  return false;
}

Variant TJxtLibrary::Evaluate(int index, const TExpressionArguments* arguments) {
  if (index < 0 || index >= kJxtFunctionCount)
    return {};
  fEvaluated = true;
  static const TExpressionArguments kNone;
  const TExpressionArguments& args = arguments ? *arguments : kNone;
  const auto arg = [&](int i) { return i < args.Count() ? args.Value(i) : Variant(); };
  const auto system = [&] { return fManager ? fManager->SystemDateTime() : TDateTime(); };

  switch (TJxtFunction(index)) {
  case jfLookup:
    return Lookup(args);
  case jfFirmTypeToStr: {
    const Variant value = arg(0);
    const TAccessManager* access = fManager ? fManager->AccessManager() : nullptr;
    if (!access || !(IsInteger(value) || value.VarType() == varBoolean))
      return {};
    const TFirmKind kind = access->FirmKind(uint32_t(value.AsInt64()));
    if (size_t(kind) >= kFirmKindNames.size())
      return {};
    return QString::fromLatin1(kFirmKindNames[size_t(kind)]);
  }
  case jfUserTypeToStr: {
    const Variant userType = arg(0);
    const Variant firmType = arg(1);
    const TAccessManager* access = fManager ? fManager->AccessManager() : nullptr;
    if (!access || !IsInteger(userType) || !IsInteger(firmType))
      return {};
    const Variant role = arg(2);
    return access->UserRole(uint32_t(userType.AsInt64()), uint32_t(firmType.AsInt64()),
                            IsClearValue(role) ? QString() : role.AsString());
  }
  case jfToValue:
  case jfToValuePct: {
    const Variant first = arg(0);
    const Variant second = arg(1);
    if (!IsNumber(first) || !IsNumber(second))
      return {};
    const double divisor = second.AsDouble();
    // The percentage would divide by this value; the plain difference follows the same rule and is
    // empty for zero too.
    if (divisor == 0)
      return {};
    // The difference is taken on the Variants and does not pass through double, as the percentage
    // does. For the latter, 103 against 99 gives 4 / 99 * 100 = 4.0404, rounded to 4.04.
    if (index == jfToValue)
      return first - second;
    return double(
        DecimalRoundDouble((first.AsDouble() - divisor) / divisor * 100, 2, drcHalfAwayFromZero));
  }
  case jfKqDate:
    return FormatDateTime(QStringLiteral("yyyymmdd"), system());
  case jfKqTime:
    return FormatDateTime(QStringLiteral("hhnnss"), system());
  case jfExists:
    return fRecord && fRecord->Table()->Columns()->FindColumn(arg(0).AsString()) != nullptr;
  case jfGetIfExists:
    return ValueOf(fRecord, arg(0).AsString());
  case jfLookupSecs:
    return LookupSecs(arg(0).AsString());
  case jfDateDiff: {
    const Variant value = arg(0);
    if (IsClearValue(value))
      return {};
    // Calendar days from today, the time of day cut off on both sides: tomorrow at 00:10, asked
    // today at 23:50, gives 1, and yesterday gives -1.
    const double then = std::floor(DateOf(value.AsDateTime()).Value);
    const double now = std::floor(DateOf(system()).Value);
    return int32_t(then - now);
  }
  case jfStrToIntDef: {
    const Variant value = arg(0);
    Variant fallback = arg(1);
    if (IsClearValue(value))
      return fallback;
    bool ok = false;
    // " 42 " gives 42. "4.5", "12abc" and "3000000000", which does not fit 32 bits, give the
    // fallback.
    const int32_t number = value.AsString().trimmed().toInt(&ok);
    return ok ? Variant(number) : fallback;
  }
  case jfToFixed: {
    // Conversion errors of non-numeric arguments go on to the caller.
    const int64_t mantissa = arg(0).AsInt64();
    // The low 16 bits are kept and read as signed: -2 becomes 0xFFFE and is -2 again, while 65538
    // becomes 2.
    const auto scale = int16_t(uint16_t(uint32_t(arg(1).AsInteger()) & 0xFFFFu));
    return VarFixedCreate(MakeFixed(mantissa, scale));
  }
  case jfSystemDate:
    return DateOf(system());
  case jfSystemTime:
    return TimeOf(system());
  case jfToYesNo: {
    const Variant value = arg(0);
    // A value that does not convert to a number raises and reads as "N", like an empty one; 0.5
    // gives "Y".
    try {
      return QString::fromLatin1(!IsClearValue(value) && value.AsDouble() != 0 ? "Y" : "N");
    } catch (const Exception&) {
      return QStringLiteral("N");
    }
  }
  case jfSecondsBetween:
  case jfDaysBetween: {
    const Variant first = arg(0);
    const Variant second = arg(1);
    if (IsClearValue(first) || IsClearValue(second))
      return {};
    const int64_t ms = MillisecondsBetween(first.AsDateTime(), second.AsDateTime());
    // Both divisions cut off: 1,999 ms is 1 second and 47 hours are 1 day. Swapping the two dates
    // changes nothing.
    return int64_t(index == jfSecondsBetween ? ms / 1000 : ms / kMSecsPerDay);
  }
  }
  return {};
}

// Relies on CheckArguments for the first three arguments. With just three, the current record
// supplies the key (LookupThree). From the fourth on they are key values in the order of
// `keyFields`: Lookup("T", "A;B", "C", 1, 2) looks in T for A = 1 and B = 2 and returns C.
Variant TJxtLibrary::Lookup(const TExpressionArguments& arguments) {
  const QString tableName = arguments.Value(0).AsString();
  const QString keyFields = arguments.Value(1).AsString();
  const QString resultField = arguments.Value(2).AsString();
  if (!fStore || !fRecord)
    return {};
  if (arguments.Count() == 3)
    return LookupThree(tableName, keyFields, resultField);

  TRvsTable* table = fStore->FindTable(tableName);
  if (!table)
    return {};
  TRvsView* view = table->DefaultView();
  int found = -1;
  std::vector<Variant> values;
  for (int i = 3; i < arguments.Count(); ++i)
    values.push_back(arguments.Value(i));
  if (SameKeyFields(keyFields, view))
    found = view->Find(values);
  else
    found = view->Find(values, keyFields);
  if (found < 0)
    return {};
  return ValueOf(view->Records()->GetItem(found), resultField);
}

Variant TJxtLibrary::LookupThree(const QString& tableName, const QString& keyField,
                                 const QString& resultField) {
  TRvsColumn* key = fRecord->Table()->Columns()->FindColumn(keyField);
  if (!key)
    return {};
  // A lookup key that already refers to the wanted table gives its row directly. The table
  // may be written as "store:table".
  if (key->IsLookupKey() && key->TargetField() && key->MasterTable()) {
    const TRvsCustomTable* master = key->MasterTable();
    // The store name is read through TRvsTable. A master table of another kind gives null here and
    // can match by its plain name only.
    const auto* masterTable = dynamic_cast<const TRvsTable*>(master);
    const qsizetype colon = tableName.indexOf(u':');
    const bool matches = colon < 0
                             ? SameName(tableName, master->Name())
                             : masterTable && masterTable->Store() &&
                                   SameName(tableName.left(colon), masterTable->Store()->Name()) &&
                                   SameName(tableName.mid(colon + 1), master->Name());
    // A match is final: a reference that leads to no row gives an empty value and does not go on
    // to the search below.
    if (matches)
      return ValueOf(key->TargetField()->ResolveReference(fRecord), resultField);
  }
  // A table the sessions cannot supply has no row to show.
  TRvsTable* table = fManager ? fManager->NeedRvsTable(tableName) : nullptr;
  if (!table)
    return {};
  TRvsView* view = table->DefaultView();
  const int found = view->FindRow(fRecord, {key});
  if (found < 0)
    return {};
  return ValueOf(view->Records()->GetItem(found), resultField);
}

Variant TJxtLibrary::LookupSecs(const QString& field) {
  if (!fRecord)
    return {};
  if (fRecord != fCacheRecord) {
    // Noted before the search and whatever its result, so a security that was not found is not
    // searched again: five calls on one record in a formula make one search at most. A record
    // without both codes makes none.
    fCacheRecord = fRecord;
    fSecRecord = nullptr;
    const Variant board = ValueOf(fRecord, QStringLiteral("SECBOARD"));
    const Variant code = ValueOf(fRecord, QStringLiteral("SECCODE"));
    if (fManager && !IsClearValue(board) && !IsClearValue(code)) {
      ++fSecuritySearches;
      fSecRecord = fManager->FindSecurity(board.AsString(), code.AsString());
    }
  }
  return ValueOf(fSecRecord, field);
}

void RegisterJxtLibrary(const InterfacePtr<TJxtLibrary>& library) {
  RegisterExpressionLibrary(ExpressionLibraryPtr(library.get()));
}

TDateTime TUlsoJxtLibraryHost::SystemDateTime() const {
  return fManager ? fManager->SystemDateTime() : TDateTime();
}

TRvsTable* TUlsoJxtLibraryHost::NeedRvsTable(const QString& name) {
  if (!fManager)
    return nullptr;
  try {
    return fManager->FindRvsTable(name);
  } catch (const Exception&) {
    return nullptr; // an unknown session code
  }
}

TRvsRecord* TUlsoJxtLibraryHost::FindSecurity(const QString& board, const QString& code) {
  // A missing manager, principal or market ends as a null row, which LookupSecs turns into an
  // empty value.
  TTarvoIface* market =
      fManager && fManager->Principal() ? fManager->Principal()->Market() : nullptr;
  return market ? market->FindSecurity(board, code) : nullptr;
}
