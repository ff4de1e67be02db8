/*
 * Gives typed, name-based access to tables, records and columns of the data store. A table helper
 * is first told which table and column names to expect, then Bind looks them up and fills the
 * registered references, and Need checks before use that an optional table or column was really
 * found. The record helper reads one cell at a time: numeric readers go through Numeric, whose
 * empty result selects the caller's fallback, while dates and characters are decoded from the raw
 * cell. Lookups follow a foreign key into its master table and hand back the key itself when that
 * leads nowhere.
 */
#include "libraries/Rvs/Source/Data/RvsHelpers.h"

#include "libraries/Rvs/Source/Data/RvsColumns.h"
#include "libraries/Rvs/Source/Data/RvsErrors.h"
#include "libraries/Rvs/Source/Data/RvsRecords.h"
#include "libraries/Rvs/Source/Data/RvsStore.h"
#include "libraries/Rvs/Source/Data/RvsStrUtils.h"
#include "libraries/Rvs/Source/Data/RvsTables.h"

#include <QRegularExpression>
#include <cmath>

namespace {

// Names are alternatives separated by a comma or semicolon; blanks around them and empty parts are
// dropped, so "A, ;B" gives A and B. Order is kept, because callers take the first name that
// matches.
QStringList SplitNames(const QString& names) {
  static const QRegularExpression kSeparators(QStringLiteral("[,;]"));
  QStringList result;
  for (const QString& name : names.split(kSeparators)) {
    const QString trimmed = name.trimmed();
    if (!trimmed.isEmpty())
      result << trimmed;
  }
  return result;
}

// Relies on the enumerators from dtShortInt to dtCardinal being integer types that LoadIntegerCell
// can read; a type inserted between them is accepted here too.
bool IsDirectInteger(TRvsDataType type) {
  return type >= dtShortInt && type <= dtCardinal;
}

bool IsNumeric(TRvsDataType type) {
  return IsIntegerType(type) || type == dtDouble || type == dtCurrency || type == dtFixed;
}

} // namespace

// ----- TBaseTableHelper ---------------------------------------------------------------------

void TBaseTableHelper::BeginUpdate(bool doClear) {
  fTable->FreezeControls();
  if (!doClear)
    return;
  // If Clear throws, the caller never reaches its EndUpdate, so the freeze is undone here before
  // the exception goes on.
  try {
    fTable->Clear();
  } catch (...) {
    fTable->UnlockControls();
    throw;
  }
}

// Pairs with a BeginUpdate that returned normally; one that threw has already unlocked the
// controls.
void TBaseTableHelper::EndUpdate() {
  fTable->UnlockControls();
}

bool TBaseTableHelper::IsEmpty() const {
  return fTable->Records()->Count() == 0;
}

// ----- TNamedTableHelper --------------------------------------------------------------------

void TNamedTableHelper::TableNames(const QString& className, const QString& names, bool optional) {
  // The class name serves as the error text when no table is found. Calls add up in the attribute
  // list, but Bind reads its first entry.
  fClassName = className;
  fTableAttributes.push_back({names, optional});
}

// Stores the reference, not a column: Bind writes through it later, so the variable it refers to
// must still exist then.
void TNamedTableHelper::Field(TRvsColumnReference field, const QString& names, bool optional) {
  TMember member;
  member.Attribute = {names, optional};
  member.Field = field;
  fFields.push_back(std::move(member));
}

void TNamedTableHelper::Property(std::function<TRvsColumn*()> getter,
                                 std::function<void(TRvsColumn*)> setter, const QString& names,
                                 bool optional) {
  TMember member;
  member.Attribute = {names, optional};
  member.Getter = std::move(getter);
  member.Setter = std::move(setter);
  fProperties.push_back(std::move(member));
}

bool TNamedTableHelper::IsTableOptional(const RvsTableAttribute* attribute) const {
  return fOptional || (attribute && attribute->Optional);
}

// The first name that exists in the table wins. When none does, an optional member yields null and
// a required one is reported as the table name followed by its whole list of alternatives.
TRvsColumn* TNamedTableHelper::Resolve(const TMember& member) const {
  for (const QString& name : SplitNames(member.Attribute.Name))
    if (TRvsColumn* column = fTable->Columns()->FindColumn(name))
      return column;
  if (!IsColumnOptional(member.Attribute))
    RvsErrorFmt("NameNotFound", QStringLiteral("%1.%2").arg(fTable->Name(), member.Attribute.Name));
  return nullptr;
}

// Fills in what is still missing: a table or column that is already set is kept. The table has to
// come first, since Resolve searches its columns.
void TNamedTableHelper::Bind() {
  const RvsTableAttribute* attribute =
      fTableAttributes.empty() ? nullptr : &fTableAttributes.front();
  if (!fTable && attribute && fStore) {
    for (const QString& name : SplitNames(attribute->Name))
      if ((fTable = fStore->FindTable(name)))
        break;
  }
  // Without an optional table the members stay as they were; Need reports the gap once the table
  // is required.
  if (!fTable) {
    if (!IsTableOptional(attribute))
      RvsErrorFmt("NameNotFound", fClassName);
    return;
  }
  for (const TMember& member : fProperties)
    if (!member.Getter())
      if (TRvsColumn* column = Resolve(member))
        member.Setter(column);
  // Unlike a property setter, which is called with a found column only, a field is assigned even
  // the null of an optional column.
  for (const TMember& member : fFields)
    if (!*member.Field)
      *member.Field = Resolve(member);
}

void TNamedTableHelper::Need() const {
  if (!fTable)
    RvsErrorFmt("NameNotFound", fClassName);
}

// Compares the references themselves, not the columns they hold, so two unset fields are told
// apart. Members registered through Property are not checked.
void TNamedTableHelper::Need(std::initializer_list<TRvsColumnReference> columns) const {
  Need();
  for (const TMember& member : fFields)
    if (!*member.Field && std::find(columns.begin(), columns.end(), member.Field) != columns.end())
      RvsErrorFmt("NameNotFound",
                  QStringLiteral("%1.%2").arg(fTable->Name(), member.Attribute.Name));
}

// ----- TRvsRecordHelper ---------------------------------------------------------------------

TRvsColumn* TRvsRecordHelper::Column(const QString& name) const {
  return fRow->Table()->Columns()->GetName(name);
}

QChar TRvsRecordHelper::AsChar(TRvsColumn* column) const {
  if (!IsStringType(column->DataType()))
    return QChar(0);
  const void* data;
  int size;
  if (!fRow->GetDataP(column, data, size) || size < 1)
    return QChar(0);
  if (column->DataType() == dtWideString)
    return QChar(LoadCell<char16_t>(data));
  const uint8_t byte = *static_cast<const uint8_t*>(data);
  // Codes below 128 are ASCII and equal their Unicode values; higher ones need the character
  // table.
  if (byte < 128)
    return QChar(byte);
  const QString& text = RvsCharTables().Text[byte];
  return text.isEmpty() ? QChar(0) : text[0];
}

QChar TRvsRecordHelper::AsChar(const QString& name) const {
  return AsChar(Column(name));
}

// The fallback stands for a missing column only; a null or empty cell still gives QChar(0).
QChar TRvsRecordHelper::AsChar(const QString& name, QChar fallback) const {
  TRvsColumn* column = fRow->Table()->Columns()->FindColumn(name);
  return column ? AsChar(column) : fallback;
}

bool TRvsRecordHelper::AsBoolean(TRvsColumn* column, bool fallback) const {
  if (column->DataType() == dtBoolean) {
    const void* data;
    int size;
    if (!fRow->GetDataP(column, data, size))
      return fallback;
    return *static_cast<const uint8_t*>(data) != 0;
  }
  // Text counts as true when its first character is a capital Y. A null or empty string is
  // therefore false, not the fallback.
  if (IsStringType(column->DataType()))
    return AsChar(column) == QLatin1Char('Y');
  return fallback;
}

bool TRvsRecordHelper::AsBoolean(const QString& name, bool fallback) const {
  return AsBoolean(Column(name), fallback);
}

TDateTime TRvsRecordHelper::AsDate(TRvsColumn* column) const {
  const void* data;
  int size;
  const TRvsDataType type = column->DataType();
  if ((type != dtDateTime && type != dtDate) || !fRow->GetDataP(column, data, size))
    return TDateTime();
  if (type == dtDate)
    return DayNumberToDateTime(LoadCell<int32_t>(data));
  // Drops the time of day: 45000.75 becomes 45000.
  return TDateTime(std::trunc(LoadCell<double>(data)));
}

TDateTime TRvsRecordHelper::AsDate(const QString& name) const {
  return AsDate(Column(name));
}

TDateTime TRvsRecordHelper::AsTime(TRvsColumn* column) const {
  const void* data;
  int size;
  const TRvsDataType type = column->DataType();
  if ((type != dtDateTime && type != dtTime) || !fRow->GetDataP(column, data, size))
    return TDateTime();
  if (type == dtTime)
    return MillisecondsToDateTime(LoadCell<int32_t>(data));
  const double value = LoadCell<double>(data);
  // The fraction of a day is taken without its sign, as TDateTime counts time forward even on
  // negative days: -1.25 gives 0.25, which is 06:00.
  return TDateTime(std::fabs(value - std::trunc(value)));
}

TDateTime TRvsRecordHelper::AsTime(const QString& name) const {
  return AsTime(Column(name));
}

// Returns an empty Variant for a non-numeric column or a null cell, which the typed readers turn
// into their fallback; a stored zero is returned as a value.
Variant TRvsRecordHelper::Numeric(TRvsColumn* column) const {
  if (!IsNumeric(column->DataType()))
    return Variant();
  const void* data;
  int size;
  if (!fRow->GetDataP(column, data, size))
    return Variant();
  // Plain integers are read straight from the cell; the other numeric types leave the conversion
  // to GetDataC.
  if (IsDirectInteger(column->DataType()))
    return Variant(int64_t(LoadIntegerCell(column->DataType(), data)));
  return fRow->GetDataC(column);
}

double TRvsRecordHelper::AsDouble(TRvsColumn* column, double fallback) const {
  const Variant value = Numeric(column);
  return value.IsEmpty() ? fallback : value.AsDouble();
}

double TRvsRecordHelper::AsDouble(const QString& name, double fallback) const {
  return AsDouble(Column(name), fallback);
}

int32_t TRvsRecordHelper::AsInteger(TRvsColumn* column, int32_t fallback) const {
  const Variant value = Numeric(column);
  return value.IsEmpty() ? fallback : value.AsInteger();
}

int32_t TRvsRecordHelper::AsInteger(const QString& name, int32_t fallback) const {
  return AsInteger(Column(name), fallback);
}

int64_t TRvsRecordHelper::AsInt64(TRvsColumn* column, int64_t fallback) const {
  const Variant value = Numeric(column);
  return value.IsEmpty() ? fallback : value.AsInt64();
}

int64_t TRvsRecordHelper::AsInt64(const QString& name, int64_t fallback) const {
  return AsInt64(Column(name), fallback);
}

TFixed TRvsRecordHelper::AsFixed(TRvsColumn* column, TFixed fallback) const {
  const Variant value = Numeric(column);
  return value.IsEmpty() ? fallback : VarToFixed(value);
}

TFixed TRvsRecordHelper::AsFixed(const QString& name, TFixed fallback) const {
  return AsFixed(Column(name), fallback);
}

QString TRvsRecordHelper::AsString(TRvsColumn* column) const {
  const Variant value = fRow->GetDataC(column);
  return value.IsNull() || value.IsEmpty() ? QString() : value.AsString();
}

QString TRvsRecordHelper::AsString(const QString& name) const {
  return AsString(Column(name));
}

Variant TRvsRecordHelper::Lookup(TRvsColumn* column) const {
  return column->LookupValue(fRow->GetDataC(column));
}

Variant TRvsRecordHelper::Lookup(const QString& name) const {
  return Lookup(Column(name));
}

// Only the name of `target` is used; the column is searched again in the master table.
Variant TRvsRecordHelper::Lookup(TRvsColumn* column, TRvsColumn* target) const {
  return TRvsColumnHelper(column).LookupValue(fRow->GetDataC(column), target->Name());
}

Variant TRvsRecordHelper::Lookup(const QString& name, TRvsColumn* target) const {
  return Lookup(Column(name), target);
}

// ----- TRvsColumnHelper ---------------------------------------------------------------------

Variant TRvsColumnHelper::LookupValue(const Variant& value, const QString& field) const {
  auto* master = dynamic_cast<TRvsTable*>(fColumn->MasterTable());
  if (!fColumn->IsForeignKey() || !master || !master->PrimaryView())
    return value;
  TRvsColumn* result = master->Columns()->FindColumn(field);
  if (!result)
    return value;
  // The key is passed as a single value, so this fits a master whose primary view is searched by
  // one column. A key not found comes back unchanged, which the caller cannot tell from a found
  // value equal to it.
  const int index = master->PrimaryView()->Find(std::vector<Variant>{value});
  if (index < 0)
    return value;
  return master->PrimaryView()->Records()->GetItem(index)->GetDataC(result);
}
