/*
 * Describes table fields and turns a table's columns into the byte layout of its records. A column
 * change that matters to the table is bracketed by Changing and Changed; both reach the owning
 * list's DispatchEvent, which can refuse a structural change before anything is stored and
 * recomputes the layout afterwards. A lookup is spread over two columns of one table, a key and a
 * reference, with the reference pointing on into the master table. Names, dictionaries and
 * compiled expressions are cached on first use and dropped when what they were built from changes.
 * Expressions read their variables through a provider, which yields Null until a record is set on
 * it.
 */
#include "libraries/Rvs/Source/Data/RvsColumns.h"

#include "Platform/Rtl/Format.h"
#include "libraries/Rvs/Source/Data/RvsCustomTable.h"
#include "libraries/Rvs/Source/Data/RvsErrors.h"
#include "libraries/Rvs/Source/Data/RvsRecords.h"
#include "libraries/Rvs/Source/Evaluator/Fixed.h"

const FormatSettings& EngineFormatSettings() {
  static const FormatSettings kSettings = FormatSettings::fromLocale();
  return kSettings;
}

namespace {

// Occurrences that the lookup and key set-up of the table maintains.
constexpr TRvsOccurences kLinkOccurences = {coReference, coLookupKey, coForeignKey, coShortLookup,
                                            coMemoString};

} // namespace

// ----- TRvsColumn ---------------------------------------------------------------------------

TRvsColumn::TRvsColumn(const QString& aName, TRvsDataType aDataType) : TRvsName(nullptr, aName) {
  ApplyDataType(aDataType);
}

TRvsColumn::~TRvsColumn() {
  // Announced from this destructor, while the TRvsColumn members still exist for whatever reacts
  // to it.
  AnnounceDestroy();
}

// Sends no notification itself: the constructor calls it before there is an owner, and SetDataType
// brackets it with Changing and Changed. Precision, Decimals and Length fall back to the defaults
// of the new type, so values set earlier are lost and have to be set after the type.
void TRvsColumn::ApplyDataType(TRvsDataType value) {
  fDataType = value;
  if (!IsIntegerType(value))
    fAttributes.Exclude(caAutoInc);
  switch (value) {
  case dtDouble:
    fPrecision = 15;
    fDecimals = -1;
    break;
  case dtCurrency:
    fPrecision = 18;
    fDecimals = EngineFormatSettings().CurrencyDecimals;
    break;
  case dtFixed:
    fPrecision = 18;
    fDecimals = -1;
    break;
  default:
    fPrecision = 0;
    fDecimals = 0;
    break;
  }
  if (value == dtChars)
    fLength = 1;
  else if (IsStringType(value))
    fLength = 32;
  else
    fLength = 0;
  // ComputeSize reads both fDataType and fLength, so it has to come after the two have been
  // settled.
  fDataSize = ComputeSize();
  fVocabulary = nullptr;
  UpdateOccurences();
}

void TRvsColumn::SetDataType(TRvsDataType value) {
  // Setting the same type again keeps a customised length, precision and decimals, which
  // ApplyDataType would reset.
  if (value == fDataType)
    return;
  Changing(true);
  ApplyDataType(value);
  Changed(true);
}

void TRvsColumn::SetAttributes(TRvsAttributes value) {
  if (value == fAttributes)
    return;
  // Switching auto-increment on for a non-integer column converts it to dtInteger first. That is a
  // complete structural change of its own, announced before the one below, and it resets the
  // length and decimals.
  if (value.Contains(caAutoInc) && !fAttributes.Contains(caAutoInc) && !IsIntegerType(fDataType))
    SetDataType(dtInteger);
  // The exclusive-or leaves just the attributes that differ: going from {caAllowNull} to
  // {caAllowNull, caReadOnly} gives {caReadOnly}. The change is structural when one of those is in
  // caStructural, whatever the unchanged ones are.
  const bool structural = (value ^ fAttributes).ContainsAny(caStructural);
  // Has to precede the assignment: for a structural change the list raises here while the table
  // has rows, and the column then keeps its old attributes.
  Changing(structural);
  fAttributes = value;
  UpdateOccurences();
  Changed(structural);
}

void TRvsColumn::SetAttribute(TRvsAttribute attribute, bool value) {
  TRvsAttributes attributes = fAttributes;
  SetAttributes(attributes.Set(attribute, value));
}

void TRvsColumn::SetAllowNull(bool value) {
  SetAttribute(caAllowNull, value);
  // The target of a lookup key is the reference column of the same table. Once the key may no
  // longer be null, that reference gives up its virtual-key role, matching the refusal in
  // SetVirtualKey.
  if (!value && IsLookupKey() && fTargetField)
    fTargetField->SetVirtualKey(false);
}

void TRvsColumn::SetVirtualKey(bool value) {
  // A reference whose key is a non-null primary key cannot be a virtual key. The request is turned
  // into false rather than ignored, so a flag that was already set is cleared.
  if (value && IsReference() && fSourceField && fSourceField->IsPrimaryKey() &&
      !fSourceField->AllowNull())
    value = false;
  TRvsAttributes attributes = fAttributes;
  attributes.Set(caVirtualKey, value);
  // Virtual key and lazy lookup exclude each other. Here the virtual key wins and removes the lazy
  // flag; SetLazyLookup ignores a request to set it on a virtual key.
  if (value)
    attributes.Exclude(caLazyLookup);
  SetAttributes(attributes);
}

void TRvsColumn::SetLazyLookup(bool value) {
  if (value && VirtualKey())
    return;
  SetAttribute(caLazyLookup, value);
}

void TRvsColumn::SetCustomData(const InterfacePtr<IRvsCustomData>& value) {
  if (fDataType != dtCustom)
    RvsError("DataTypeUnsupported");
  Changing(false);
  fCustomData = value;
  UpdateOccurences();
  Changed(false);
}

// The order of the tests decides: a reference that is also a virtual key still takes 2 or 8 bytes,
// because coReference is looked at first. A result of 0 makes UpdateLayout give the column no null
// bit and a data offset of -1.
int TRvsColumn::ActualSize() const {
  if (fOccurences.Contains(coCalculated) && fOccurences.Contains(coDontStore))
    return 0;
  if (fOccurences.Contains(coReference))
    return fOccurences.Contains(coShortLookup) ? 2 : 8;
  if (fOccurences.Contains(coVirtualKey)) {
    if (fOccurences.Contains(coLookupKey))
      return 0;
    return fOccurences.Contains(coShortLookup) ? 2 : 8;
  }
  return fDataSize;
}

void TRvsColumn::SetDecimals(int value) {
  if (value == fDecimals)
    return;
  Changing(false);
  fDecimals = value;
  Changed(false);
}

void TRvsColumn::SetPrecision(int value) {
  if (value == fPrecision)
    return;
  Changing(false);
  fPrecision = value;
  Changed(false);
}

void TRvsColumn::SetLength(int value) {
  if (value < 0)
    value = 0;
  if (value == fLength)
    return;
  if (!IsStringType(fDataType)) {
    fLength = value;
    return;
  }
  // The character count of the inline forms is a 16-bit word.
  if (value > 0xFFFF)
    RvsErrorFmt("DataBufferOverflow", fTable ? fTable->Name() : QString(), fName);
  // Reached for string types with a length of 0 to 65535; the checks above run before the
  // announcement, so a length that is too large changes nothing and notifies nobody.
  Changing(true);
  fLength = value;
  fDataSize = ComputeSize();
  Changed(true);
}

void TRvsColumn::SetDefaultValue(const Variant& value) {
  // There is no test for an equal value here, so each call announces a change and refreshes
  // coHasDefault.
  Changing(false);
  fDefaultValue = value;
  UpdateOccurences();
  Changed(false);
}

void TRvsColumn::SetDescription(const QString& value) {
  if (value == fDescription)
    return;
  Changing(false);
  fDescription = value;
  Changed(false);
}

void TRvsColumn::SetDictionary(const QString& value) {
  if (value == fDictionary)
    return;
  Changing(true);
  fDictionary = value;
  // The cached dictionary belongs to the old name; clearing it makes Vocabulary look up the new
  // one on its next call.
  fVocabulary = nullptr;
  Changed(true);
}

void TRvsColumn::SetDisplayLabel(const QString& value) {
  if (value == fDisplayLabel)
    return;
  Changing(false);
  fDisplayLabel = value;
  Changed(false);
}

// Trims by a half-open range [first, last). For a mask of two blanks, "#,##0" and one blank, first
// stops at 2 and last at 7, so mid(2, 5) is kept. In an all-blank mask first runs to the end, the
// second loop does not move, and the result is empty.
void TRvsColumn::SetDisplayMask(const QString& value) {
  qsizetype first = 0;
  qsizetype last = value.size();
  while (first < last && value[first].unicode() <= 32)
    ++first;
  while (last > first && value[last - 1].unicode() <= 32)
    --last;
  const QString trimmed = value.mid(first, last - first);
  if (trimmed == fDisplayMask)
    return;
  Changing(false);
  fDisplayMask = trimmed;
  Changed(false);
}

// Writes fAttributes directly instead of going through SetAttributes, so the Changing and Changed
// of the calling setter remain the only announcement. The compiled expression is dropped as well,
// and Evaluator parses the new text when next asked.
void TRvsColumn::UpdateCalculated() {
  if (fExpression.isEmpty() && !fOnGetValue)
    fAttributes.Exclude(caCalculated);
  else
    fAttributes.Include(caCalculated).Exclude(caReadOnly);
  fEvaluator = nullptr;
  UpdateOccurences();
}

void TRvsColumn::SetExpression(const QString& value) {
  Changing(true);
  fExpression = value;
  UpdateCalculated();
  Changed(true);
}

void TRvsColumn::SetOnGetValue(TRvsGetValueEvent value) {
  Changing(true);
  fOnGetValue = std::move(value);
  UpdateCalculated();
  Changed(true);
}

void TRvsColumn::UpdateOccurences() {
  // Everything else is derived afresh from the attributes and fields below. The link flags have no
  // such source, so without this mask any attribute change would wipe out what SetupReference and
  // ForeignKey have set.
  TRvsOccurences result = fOccurences & kLinkOccurences;
  result.Set(coAutoInc, fAttributes.Contains(caAutoInc));
  result.Set(coCalculated, fAttributes.Contains(caCalculated));
  result.Set(coCaseless, fAttributes.Contains(caCaseless));
  result.Set(coHasDefault, !fDefaultValue.IsEmpty());
  result.Set(coExpression, !fExpression.isEmpty());
  result.Set(coDelayedCalc, fAttributes.Contains(caDelayedCalc));
  result.Set(coVirtualKey, fAttributes.Contains(caVirtualKey));
  result.Set(coDontStore, fAttributes.Contains(caDontStore));
  result.Set(coLazyLookup, fAttributes.Contains(caLazyLookup));
  result.Set(coCustomData, bool(fCustomData));
  fOccurences = result;
}

bool TRvsColumn::IsPrimaryKey() const {
  return fTable && fTable->IsPrimaryKeyColumn(this);
}

void TRvsColumn::SetVisibility(TRvsVisibility value) {
  if (value == fVisibility)
    return;
  Changing(false);
  fVisibility = value;
  Changed(false);
}

bool TRvsColumn::Visible() const {
  switch (fVisibility) {
  case viRegular:
    return true;
  case viSpecial:
    return fTable && fTable->ShowsSpecialColumns();
  default:
    return false;
  }
}

void TRvsColumn::SetLookupFields(TRvsColumn* source, TRvsColumn* target) {
  fSourceField = source;
  fTargetField = target;
}

void TRvsColumn::SetupReference(TRvsColumn* key, TRvsCustomTable* master, TRvsItem* masterIndex,
                                TRvsColumn* lookupField, TRvsColumn* result,
                                TRvsLookupResolver resolver) {
  // The key is announced first, so a table with rows refuses the set-up here, before either column
  // has been touched.
  key->Changing(true);
  key->fOccurences.Include(coLookupKey);
  // fTargetField has two meanings: in the key it is the reference column of the same table, in the
  // reference it is the result column of the master table. LookupValue follows both in turn.
  key->fTargetField = this;
  key->Changed(true);
  Changing(true);
  fOccurences.Include(coReference);
  fSourceField = key;
  fTargetField = result;
  fMasterTable = master;
  fMasterIndex = masterIndex;
  fMasterField = lookupField;
  fResolver = std::move(resolver);
  Changed(true);
}

// Uses the resolver with the value of the key column when there is one, and otherwise the row
// identifier stored in the cell.
TRvsRecord* TRvsColumn::ResolveReference(TRvsRecord* row) const {
  if (!IsReference() || !fMasterTable)
    return nullptr;
  if (fResolver) {
    if (!fSourceField)
      return nullptr;
    const Variant key = row->GetDataC(fSourceField);
    if (key.IsNull() || key.IsEmpty())
      return nullptr;
    return fResolver(key);
  }
  // A stored reference: the linked record's row identifier in the cell's low four bytes.
  const uint8_t* buffer = row->ActiveBuffer();
  // The offset is -1 while the column takes no bytes in the record, so it is tested before being
  // converted to size_t for the load.
  if (fDataOffset < 0 || !CellHasValue(buffer, this))
    return nullptr;
  return fMasterTable->Records()->FindRowID(LoadCell<uint32_t>(buffer, size_t(fDataOffset)));
}

void TRvsColumn::DropMasterLink() {
  fMasterTable = nullptr;
  fMasterIndex = nullptr;
  fMasterField = nullptr;
  // Only a reference's target lies in the master table. A lookup key's target is a column of its
  // own table and stays. coReference is kept too, and ResolveReference then returns null because
  // fMasterTable is null.
  if (IsReference())
    fTargetField = nullptr;
  fResolver = nullptr;
}

void TRvsColumn::SetLookupFilter(const QString& value) {
  if (value == fLookupFilter)
    return;
  // The parse serves purely as a check: its result is discarded and the parser's error leaves
  // before Changing. Without a master table there are no columns to check against, and the text is
  // stored as it is.
  if (!value.isEmpty() && fMasterTable) {
    ExpressionParserPtr parser = CoExpressionParser::Create();
    parser->SetProvider(ExpressionProviderPtr(new TRvsProvider(fMasterTable->Columns())));
    parser->SetExpression(value);
    static_cast<void>(parser->Parse());
  }
  Changing(false);
  fLookupFilter = value;
  Changed(false);
}

TRvsDictionary* TRvsColumn::Vocabulary() {
  // Stays null while the column is in no table, and is tried again on the next call.
  if (!fVocabulary && fTable)
    fVocabulary = fTable->Strings()->GetDictionary(fDictionary.isEmpty() ? fName : fDictionary);
  return fVocabulary;
}

void TRvsColumn::ForeignKey(const QString& masterTable, const QString& masterField) {
  if (!fTable)
    RvsErrorFmt("TablePartOfStore", QString());
  TRvsCustomTable* master = fTable->FindMasterTable(masterTable);
  TRvsColumn* masterColumn = master->Columns()->GetName(masterField);
  // Compared before anything is stored, so a mismatch leaves the column without a half-made link.
  // The link itself is announced as non-structural, which means a table that already has rows
  // accepts it.
  if (!DataTypesMatch(fDataType, masterColumn->DataType()))
    RvsErrorFmt("DataTypeMismatch", fTable->Name(), fName, master->Name(), masterColumn->Name());
  Changing(false);
  fMasterTable = master;
  fMasterIndex = master->PrimaryViewItem();
  fMasterField = masterColumn;
  fOccurences.Include(coForeignKey);
  Changed(false);
}

// Goes from this key to its reference column, from there to the master record, and reads the
// reference's target in that record. With key 7 and a master row whose result field holds "Paris",
// the answer is "Paris"; if no row matches, 7 comes back unchanged.
Variant TRvsColumn::LookupValue(const Variant& value) const {
  if (!IsLookupKey() || !fTargetField)
    return value;
  TRvsColumn* target = fTargetField;
  if (!target->MasterTable() || value.IsNull() || value.IsEmpty())
    return value;
  // The reference's own search when it has one (its master view), else the master's key.
  TRvsRecord* row =
      target->Resolver() ? target->Resolver()(value) : target->MasterTable()->LocateKey(value);
  if (row && target->TargetField())
    return row->GetDataC(target->TargetField());
  return value;
}

QString TRvsColumn::FormatValue(const Variant& value, TRvsRecord* source) const {
  if (value.IsNull() || value.IsEmpty())
    return QString();
  const FormatSettings& settings = EngineFormatSettings();
  int decimals = fDecimals;
  // A row whose decimals are not known (negative) shows the column's own.
  if (fAttributes.Contains(caRowDecimals) && source && source->Decimals() >= 0)
    decimals = source->Decimals(); // NOLINT(bugprone-signed-char-misuse): a signed count
  switch (fDataType) {
  case dtCustom:
    if (fCustomData)
      return fCustomData->FormatValue(value.AsInterface().get());
    return QStringLiteral("<custom>");
  case dtBoolean:
    return value.AsBoolean() ? QStringLiteral("True") : QStringLiteral("False");
  case dtDouble:
    if (decimals >= 0)
      return FloatToStrF(value.AsDouble(), ffFixed, 15, decimals, settings);
    return FloatToStr(value.AsDouble(), settings);
  case dtCurrency:
    if (decimals >= 0)
      return FormatFixedEx(VarToFixed(value), settings, false, decimals);
    return CurrToStr(value.AsCurrency().Value, settings);
  case dtFixed:
    return FormatFixedEx(VarToFixed(value), settings, false, decimals);
  case dtDateTime:
    return DateTimeToStr(value.AsDateTime(), settings);
  case dtDate:
    return DateToStr(value.AsDateTime(), settings);
  case dtTime:
    return TimeToStr(value.AsDateTime(), settings);
  default:
    return VarToStr(value, settings);
  }
}

// Compiles on first use and keeps the result until UpdateCalculated clears it. The provider is the
// one shared by the whole column list, so the evaluators of a table's columns read from the same
// current record. A column calculated by a handler alone has no expression and yields null.
ExpressionEvaluatorPtr TRvsColumn::Evaluator() {
  if (!fEvaluator && !fExpression.isEmpty() && fTable) {
    ExpressionParserPtr parser = CoExpressionParser::Create();
    parser->SetProvider(ExpressionProviderPtr(fTable->Columns()->Provider().get()));
    parser->SetExpression(fExpression);
    fEvaluator = parser->Parse();
  }
  return fEvaluator;
}

// ----- TRvsProvider -------------------------------------------------------------------------

bool TRvsProvider::Contains(const QString& name, int& index) {
  index = fColumns->IndexOfName(name);
  return index >= 0;
}

Variant TRvsProvider::Evaluate(int index) {
  // Happens for instance with the provider that SetLookupFilter creates, which is never given a
  // record.
  if (!fPosition)
    return Null();
  return fPosition->GetDataI(index);
}

// ----- TRvsTableColumnList ------------------------------------------------------------------

TRvsTableColumnList::TRvsTableColumnList(TRvsCustomTable* aTable)
    : TRvsColumnList(aTable, true), fProvider(new TRvsProvider(this)), fTable(aTable) {
  fNames.SetSorted(true);
}

TRvsTableColumnList::~TRvsTableColumnList() {
  // Columns are removed while DispatchEvent still resolves to this class's override, which it
  // would not do in a base destructor. Errors are swallowed because an exception leaving a
  // destructor ends the program.
  try {
    RemoveAll();
  } catch (...) {
  }
}

void TRvsTableColumnList::Add(TRvsColumn* column) {
  // The count before insertion is the position the column is about to take at the end.
  // UpdateLayout later renumbers Index when columns leave, whereas IndexOrig is not touched there.
  column->SetIndex(GetCount());
  column->SetIndexOrig(GetCount());
  TRvsList::Add(column);
}

TRvsColumn* TRvsTableColumnList::Add(const QString& name, TRvsDataType dataType) {
  if (dataType == dtInternal)
    RvsError("ColumnTypeInternal");
  auto column = std::make_unique<TRvsColumn>(name, dataType);
  try {
    Add(column.get());
  } catch (...) {
    if (column->Owner() == this)
      static_cast<void>(column.release()); // inserted before the error: the list owns it now
    throw;
  }
  return column.release();
}

TRvsColumn* TRvsTableColumnList::Add(const QString& name, const QString& lookupTable,
                                     const QString& sourceField, const QString& lookupField,
                                     const QString& resultField) {
  if (!fTable)
    RvsErrorFmt("TablePartOfStore", QString());
  return fTable->AddLookupColumn(name, lookupTable, sourceField, lookupField, resultField);
}

TRvsColumn* TRvsTableColumnList::Add(const QString& name, const QString& masterTable,
                                     const QString& masterField) {
  TRvsCustomTable* master = fTable->FindMasterTable(masterTable);
  TRvsColumn* masterColumn = master->Columns()->GetName(masterField);
  TRvsColumn* column = Add(name, masterColumn->DataType());
  // ForeignKey compares only the types, so the length of a string column has to be copied
  // separately.
  if (IsStringType(column->DataType()))
    column->SetLength(masterColumn->Length());
  try {
    column->ForeignKey(masterTable, masterField);
  } catch (...) {
    // The list already owns the column at this point, so it is taken out through the list rather
    // than deleted directly.
    Remove(column);
    throw;
  }
  return column;
}

void TRvsTableColumnList::RebuildNames() const {
  fNames.Clear();
  const int count = GetCount();
  for (int i = 0; i < count; ++i)
    fNames.AddObject(Items(i)->Name(), Items(i));
  // Set last, so that an exception while filling leaves the index marked invalid and the next
  // search builds it again.
  fNamesValid = true;
}

int TRvsTableColumnList::IndexOfName(const QString& name) const {
  if (!fNamesValid)
    RebuildNames();
  int index;
  if (!fNames.Find(name, index))
    return -1;
  // The position found is one in name order, not a column index. With columns Name (0) and Id (1),
  // "Id" is found at 0, and its object supplies the index 1.
  return static_cast<TRvsColumn*>(fNames.Objects(index))->Index();
}

TRvsName* TRvsTableColumnList::Find(const QString& name) const {
  if (!fNamesValid)
    RebuildNames();
  int index;
  if (!fNames.Find(name, index))
    return nullptr;
  return static_cast<TRvsColumn*>(fNames.Objects(index));
}

void TRvsTableColumnList::CheckRestructure() const {
  if (!fTable)
    return;
  // Rows laid out in the old format would be misread, so any record or orphan row blocks the
  // change. A table being destroyed is exempt, as its columns must be able to go while rows
  // remain.
  if (fTable->Status() != mtsDestroy &&
      (fTable->Records()->Count() > 0 || fTable->OrphanRows() > 0))
    RvsErrorFmt("CannotRestructure", fTable->Name());
  fTable->BeforeLayoutChange();
}

// Needs two passes, because the null words come first and their size depends on how many columns
// are stored. Three columns of 4, 8 and 2 bytes get 4 null bytes, offsets 4, 8 and 16, and a
// record size of 18.
void TRvsTableColumnList::UpdateLayout() {
  const int count = GetCount();
  int stored = 0;
  for (int i = 0; i < count; ++i) {
    TRvsColumn* column = Items(i);
    column->fIndex = i;
    if (column->ActualSize() > 0) {
      // One 32-bit word serves 32 stored columns: the 33rd (stored = 32) gets offset 4 and mask 1,
      // and fNullBytes becomes 8. Columns without storage use up no bit.
      column->fNullOffset = 4 * (stored / 32);
      column->fNullMask = uint32_t(1) << (stored % 32);
      ++stored;
    } else {
      column->fNullOffset = 0;
      column->fNullMask = 0;
      column->fDataOffset = -1;
    }
  }
  fNullOffset = 0;
  fNullBytes = 4 * ((stored + 31) / 32);
  int offset = fNullBytes;
  fOccurences = {};
  fReferenceColumns.clear();
  for (int i = 0; i < count; ++i) {
    TRvsColumn* column = Items(i);
    // Collected before the size test, so that calculated columns without storage also count
    // towards the list's flags.
    fOccurences = fOccurences | column->Occurences();
    const int size = column->ActualSize();
    if (size <= 0)
      continue;
    column->fDataOffset = offset;
    offset += size;
    // References and virtual keys are left out because their cells hold a link of 2 or 8 bytes,
    // not a value of the declared type.
    if (IsReferenceType(column->DataType()) && !column->IsReference() &&
        !column->Occurences().Contains(coVirtualKey))
      fReferenceColumns.push_back(column);
  }
  fRecordSize = offset;
  if (fTable)
    fTable->LayoutChanged();
}

// Prepare actions may raise and so veto a change; confirm actions bring the name index and layout
// up to date. The base class is called last, so a vetoed event does not reach it and a confirmed
// one finds the new layout in place.
void TRvsTableColumnList::DispatchEvent(const TNotification& event) {
  const bool own = event.Sender == this;
  const bool fromColumn = !own && event.Sender->Owner() == this;
  switch (event.Action) {
  case acPrepareInsert:
    if (own)
      CheckRestructure();
    break;
  case acPrepareDelete:
    // A column that is being destroyed has left the list already and must not be refused.
    if (own && event.Target->Owner() == this)
      CheckRestructure();
    else if (own && fTable)
      fTable->BeforeLayoutChange();
    break;
  case acPrepareUpdate:
    if (fromColumn && event.Index == 1)
      CheckRestructure();
    break;
  case acConfirmInsert:
    if (own) {
      // Set before UpdateLayout, so the column knows its table by the time LayoutChanged runs.
      static_cast<TRvsColumn*>(event.Target)->fTable = fTable;
      fNamesValid = false;
      UpdateLayout();
    }
    break;
  case acConfirmDelete:
    if (own) {
      // Lookup links to the column that left go with it.
      for (int i = 0; i < GetCount(); ++i) {
        TRvsColumn* column = Items(i);
        if (column->fSourceField == event.Target)
          column->fSourceField = nullptr;
        if (column->fTargetField == event.Target)
          column->fTargetField = nullptr;
      }
      static_cast<TRvsColumn*>(event.Target)->fTable = nullptr;
      fNamesValid = false;
      UpdateLayout();
    }
    break;
  case acConfirmRename:
    if (fromColumn)
      fNamesValid = false;
    break;
  case acConfirmUpdate:
    // Runs for non-structural changes too: a new default value, for example, moves no cell but
    // alters the flags gathered in fOccurences.
    if (fromColumn)
      UpdateLayout();
    break;
  default:
    break;
  }
  TRvsColumnList::DispatchEvent(event);
}
