/*
 * Picks the kind of editor for a column and keeps the state that editor works on, from binding to
 * condition text. A host sets the parameter with SetParam, then calls Setup to take over its
 * relation; later edits go through SetRelation and reach the parameter with UpdateParam.
 * ConditionText turns the same state into the line a user reads. The editor registrations and the
 * pending condition sit in function-local statics, so they outlive any one dialog.
 */
#include "Core/Filters/zoFilterEditor.h"

#include "Platform/Rtl/Exception.h"
#include "libraries/Rvs/Source/Action/RvsFilter.h"
#include "libraries/Rvs/Source/Data/RvsColumns.h"
#include "libraries/Rvs/Source/Data/RvsCustomTable.h"
#include "libraries/TarvoLocale/Source/Translate.h"

#include <QHash>

namespace {
struct TRelationEntry {
  const char* Key;
  const char* Text;
};
// Indexed by the relation's number, so the rows must stay in the order of the TRvsRelation values;
// a moved row would show the wrong operator.
constexpr TRelationEntry kRelations[kRvsRelationCount] = {
    {"OperatorEQ", "="},
    {"OperatorNE", "<>"},
    {"OperatorGT", ">"},
    {"OperatorGE", ">="},
    {"OperatorLT", "<"},
    {"OperatorLE", "<="},
    {"OperatorCS", "contains"},
    {"OperatorNS", "not contain"},
    {"OperatorEN", "is null"},
    {"OperatorNN", "not null"},
    {"OperatorEE", "equal or null"},
    {"OperatorBW", "between"},
};

// Indexed by the TRvsDataType value up to dtLastType; a new type needs its name at the matching
// place.
constexpr const char* kDataTypeNames[dtLastType + 1] = {
    "Unknown", "Boolean",      "Short (Int8)",  "Small (Int16)",     "Integer (Int32)",
    "Int64",   "Byte (UInt8)", "Word (UInt16)", "Cardinal (UInt32)", "UInt64",
    "Char",    "Double",       "Currency",      "DateTime",          "Date",
    "Time",    "AnsiString",   "WideString",    "Extended",          "MemoString",
    "Fixed",   "CustomData",
};

QHash<QString, QString>& Registry() {
  static QHash<QString, QString> registry;
  return registry;
}

std::unique_ptr<TRvsParams>& PendingList() {
  // The copy lives in a list of its own: parameters are made by their lists.
  static std::unique_ptr<TRvsParams> pending;
  return pending;
}

// Null both for a column without custom data and for custom data that lacks the interface; a
// caller that must tell the two apart tests CustomData() first.
IRvsLookupCustomData* LookupData(const TRvsColumn* column) {
  return dynamic_cast<IRvsLookupCustomData*>(column->CustomData().get());
}
} // namespace

QString FilterRelationText(TRvsRelation relation) {
  if (relation >= kRvsRelationCount)
    return {};
  const TRelationEntry& entry = kRelations[relation];
  return Translator().Translate(u"FilterEditor", QString::fromLatin1(entry.Key),
                                QString::fromLatin1(entry.Text));
}

TRvsRelation FirstRelation(TRvsRelationSet relations) {
  for (int r = prEQ; r <= prBW; ++r)
    if (relations.Contains(TRvsRelation(r)))
      return TRvsRelation(r);
  return prEQ;
}

QString FilterDataTypeName(TRvsDataType type) {
  return type <= dtLastType ? QString::fromLatin1(kDataTypeNames[type]) : QString();
}

// ---- the registry

QString TFilterEditorRegistry::ColumnKey(const TRvsColumn* column) {
  const TRvsCustomTable* table = column->Table();
  return QStringLiteral("%1.%2").arg(table ? table->Name() : QString(), column->Name());
}

bool TFilterEditorRegistry::Register(const TRvsColumn* column, const QString& editorClass) {
  if (!column || editorClass.isEmpty())
    return false;
  Registry().insert(ColumnKey(column), editorClass);
  return true;
}

void TFilterEditorRegistry::Unregister(const TRvsColumn* column) {
  if (column)
    Registry().remove(ColumnKey(column));
}

QString TFilterEditorRegistry::Find(const TRvsColumn* column) {
  return column ? Registry().value(ColumnKey(column)) : QString();
}

void TFilterEditorRegistry::Clear() {
  Registry().clear();
}

TRvsDataType TFilterEditorRegistry::FilterDataType(const TRvsColumn* column) {
  // Custom data overrides the column's own type even when it has no type to offer: dtCustom then
  // matches no case in Choose, which raises unless a registered class or a lookup was found
  // before.
  if (column->CustomData()) {
    IRvsLookupCustomData* data = LookupData(column);
    return data ? data->ValueDataType() : TRvsDataType(dtCustom);
  }
  return column->DataType();
}

bool TFilterEditorRegistry::IsLookupColumn(const TRvsColumn* column) {
  if (column->IsForeignKey())
    return true;
  IRvsLookupCustomData* data = LookupData(column);
  return data && data->IsLookup();
}

// The order is the precedence: a registered class wins even for a foreign key, and an Int64
// foreign key gets the lookup, not the number editor.
TFilterEditorChoice TFilterEditorRegistry::Choose(const TRvsColumn* column) {
  const QString registered = Find(column);
  if (!registered.isEmpty())
    return {fekRegistered, registered};
  if (IsLookupColumn(column))
    return {fekLookup, {}};
  switch (FilterDataType(column)) {
  case dtBoolean:
    return {fekBoolean, {}};
  case dtShortInt:
  case dtSmallInt:
  case dtInteger:
  case dtInt64:
  case dtByte:
  case dtWord:
  case dtCardinal:
  case dtUInt64:
  case dtDouble:
  case dtCurrency:
  case dtFixed:
    return {fekNumber, {}};
  case dtChars:
  case dtString:
  case dtWideString:
  case dtPooledString:
    return {fekString, {}};
  case dtDateTime:
  case dtDate:
  case dtTime:
    return {fekDateTime, {}};
  default:
    break;
  }
  throw Exception(QStringLiteral("Cannot filter field \"%1\" of type %2")
                      .arg(column->Name(), FilterDataTypeName(column->DataType())));
}

// ---- the pending condition

void TPendingFilterParam::Store(const TRvsParam* param) {
  std::unique_ptr<TRvsParams>& pending = PendingList();
  if (!param) {
    pending.reset();
    return;
  }
  if (!pending)
    pending = std::make_unique<TRvsParams>();
  // The one list item is reused, so a second Store overwrites the first condition and does not
  // queue behind it.
  if (pending->Count() == 0)
    pending->Add();
  pending->Items(0)->Assign(*param);
}

bool TPendingFilterParam::Restore(TRvsFilter* filter) {
  std::unique_ptr<TRvsParams>& pending = PendingList();
  if (!pending || pending->Count() == 0)
    return false;
  const TRvsParam* kept = pending->Items(0);
  filter->Params()->Need(kept->Name())->Assign(*kept);
  // Dropping the list also frees `kept`, so it has to come after the Assign.
  pending.reset();
  return true;
}

bool TPendingFilterParam::Pending() {
  return PendingList() && PendingList()->Count() > 0;
}

// ---- the editor

TFilterEditorModel::TFilterEditorModel(TRvsColumn* field, TRvsCustomTable* table)
    : fField(field), fTable(table) {}

void TFilterEditorModel::SetParam(TRvsParam* param) {
  // Binding is worked out only when the pointer changes, and stays as it was for the same
  // parameter.
  if (param == fParam)
    return;
  fParam = param;
  fBound = fTable && fParam && fField && fTable->Columns()->Contains(fField);
}

bool TFilterEditorModel::SetRelation(TRvsRelation relation) {
  // The fallback is applied before the comparison: with the base class's relations prBW turns into
  // prEQ, and if prEQ was already set the result is false.
  const TRvsRelationSet offered = GetRelations();
  if (!offered.Contains(relation))
    relation = FirstRelation(offered);
  if (relation == fRelation)
    return false;
  fRelation = relation;
  return true;
}

TRvsRelationSet TFilterEditorModel::GetRelations() const {
  return {prEQ, prNE, prGT, prGE, prLT, prLE, prEN, prNN, prEE};
}

void TFilterEditorModel::Setup() {
  if (!fParam)
    return;
  fParam->SetEnabled(true);
  // Goes through SetRelation, so a relation the editor does not offer is replaced in the model;
  // the parameter keeps its own until UpdateParam runs.
  SetRelation(fParam->Relation());
}

void TFilterEditorModel::UpdateParam() {
  if (!fBound)
    return;
  fParam->Clear();
  fParam->SetRelation(fRelation);
}

QString TFilterEditorModel::GetOperatorText() const {
  const QString text = FilterRelationText(fRelation);
  // The text carries its own trailing space, so "=" and a value text of "5" join to "= 5" in
  // ConditionText.
  return text.isEmpty() ? QString() : text + QLatin1Char(' ');
}

QString TFilterEditorModel::ConditionText() const {
  QString op = GetOperatorText();
  if (IsNullRelation(fRelation))
    return op;
  return op + (Valid() ? GetValueText() : QStringLiteral("<?>"));
}
