/*
 * Keeps one table row's values in up to two buffers: fOriginal with the committed values and
 * fProposed with those of an edit in progress. Edit copies the first into the second, Post checks
 * and exchanges them, and Cancel drops the copy. Typed and variant access by column, index or name
 * ends in GetDataP and SetDataP, where linked keys are resolved and references counted. The record
 * state decides which writes are allowed, so several methods change it for the length of a scope.
 * Memory comes from the table, either as separate buffers or as one block holding both object and
 * values.
 */
#include "libraries/Rvs/Source/Data/RvsRecords.h"

#include "libraries/Rvs/Source/Data/RvsColumns.h"
#include "libraries/Rvs/Source/Data/RvsCustomTable.h"
#include "libraries/Rvs/Source/Data/RvsErrors.h"
#include "libraries/Rvs/Source/Evaluator/VarUtils.h"

#include <algorithm>
#include <cstring>

namespace {

// Both flags are needed. A calculated column without coDontStore has a cell, which
// CalculateColumns fills, and is read like a stored one.
bool ComputedOnRead(const TRvsColumn* column) {
  const TRvsOccurences occurences = column->Occurences();
  return occurences.Contains(coCalculated) && occurences.Contains(coDontStore);
}

// A foreign key held as a link: its cell keeps the row identifier of the master record (low
// four bytes of eight), and its value is that record's master column. A key that selects no
// master record is kept as a broken link (identifier 0, flag set), which reads as null with
// the size -1.
bool LinkedKey(const TRvsColumn* column) {
  // The offset test leaves out columns without a cell, since a link needs somewhere to keep its
  // identifier.
  const TRvsOccurences occurences = column->Occurences();
  return occurences.Contains(coVirtualKey) && !occurences.Contains(coReference) &&
         !occurences.Contains(coLookupKey) && column->DataOffset() >= 0;
}

// A calculated column is computed only when it has something to compute with.
bool HasCalculation(TRvsColumn* column) {
  // A handler or an expression is enough. With neither, CalculateColumn would yield Null, and
  // storing that would wipe the cell.
  return bool(column->OnGetValue()) || !column->Expression().isEmpty();
}

// States in which WriteGuard lets a value be written while the table is in regular or upload
// status. rsRegular is not among them, so a listed record must go through Edit first.
constexpr TRvsRecordStates kWritableStates = {rsDetached, rsEditing, rsDefaults, rsCalculate,
                                              rsForced};
// A read-only column refuses even a detached or edited record. Defaults, calculations and forced
// writes get through, which is why CalculateColumns switches to rsCalculate before storing.
constexpr TRvsRecordStates kReadOnlyWritableStates = {rsDefaults, rsCalculate, rsForced};
// States that Delete refuses. rsEditing is not among them, so a record can be deleted in the
// middle of an edit.
constexpr TRvsRecordStates kUndeletableStates = {rsDetached, rsDefaults, rsCalculate, rsForced,
                                                 rsOriginal};

// Restores a record's state on every way out of a scope.
class TStateGuard {
 public:
  TStateGuard(TRvsRecordState& state, TRvsRecordState temporary) : fState(state), fSaved(state) {
    fState = temporary;
  }
  ~TStateGuard() { fState = fSaved; }
  TStateGuard(const TStateGuard&) = delete;
  TStateGuard& operator=(const TStateGuard&) = delete;

 private:
  TRvsRecordState& fState;
  TRvsRecordState fSaved;
};

} // namespace

// ----- TRvsViewLinkSlots --------------------------------------------------------------------

int TRvsViewLinkSlots::Take() {
  // Finds the lowest free bit. With fTaken at binary 101, slot 0 is taken and slot 1 is free, so 1
  // is returned and fTaken becomes 111. When every slot is taken the result is -1.
  for (int slot = 0; slot < TRvsRecord::kViewLinks; ++slot)
    if ((fTaken & (1U << slot)) == 0) {
      fTaken |= 1U << slot;
      return slot;
    }
  return -1;
}

// Ignores numbers out of range, so the -1 of a failed Take can be handed back without disturbing
// another slot.
void TRvsViewLinkSlots::Give(int slot) {
  if (slot >= 0 && slot < TRvsRecord::kViewLinks)
    fTaken &= ~(1U << slot);
}

TRvsRecord::TRvsRecord(TRvsCustomTable* aTable) : TRvsItem(nullptr, spData), fTable(aTable) {
  fOriginal = aTable->NewBuffer();
}

// The values lie in the same block as the object, so this form must be paired with the operator
// new that takes the table. The buffer is zeroed here because the block is used as it comes.
TRvsRecord::TRvsRecord(TRvsCustomTable* aTable, TInlineBuffer buffer)
    : TRvsItem(nullptr, spData), fInline(true), fTable(aTable) {
  fOriginal = InlineBuffer();
  std::memset(fOriginal, 0, buffer.Size);
}

void* TRvsRecord::operator new(size_t size) {
  return ::operator new(size);
}

void* TRvsRecord::operator new(size_t size, TRvsCustomTable* table) {
  // Room for the object and its values in one piece: an object of 200 bytes with 48 bytes of
  // values takes 248. A table without stored values still adds one byte.
  return table->fRecordBlocks.Take(size + size_t(std::max(table->Columns()->RecordSize(), 1)));
}

// A destroying delete receives the object still alive, so it must run the destructor itself. The
// block then returns to where it came from, the table's pool or the heap.
void TRvsRecord::operator delete(TRvsRecord* row, std::destroying_delete_t) {
  // What the object says of its memory is read while it still lives; its table outlives it.
  TRvsCustomTable* table = row->fTable;
  const bool pooled = row->fInline;
  row->~TRvsRecord();
  if (pooled)
    table->fRecordBlocks.Give(row);
  else
    ::operator delete(row);
}

void TRvsRecord::operator delete(void* block) {
  ::operator delete(block);
}

// Called by the language when a constructor throws after the matching operator new, so that the
// block goes back to the table's pool.
void TRvsRecord::operator delete(void* block, TRvsCustomTable* table) {
  table->fRecordBlocks.Give(block);
}

// The order matters: an open edit is dropped first, the table and the list hear of the end next,
// and the buffers go last. Exceptions are swallowed since one leaving a destructor would end the
// program.
TRvsRecord::~TRvsRecord() {
  try {
    Cancel();
  } catch (...) {
  }
  // Both states are still rsDetached only when the record never entered a list. An insert has
  // already taken the others off the orphan count, so counting them here would do it twice.
  if (fRowState == rsDetached && fOldState == rsDetached)
    --fTable->fOrphanRows;
  fOldState = fRowState;
  // rsDestroy is one of the states from which the record list accepts a delete.
  fRowState = rsDestroy;
  try {
    fTable->RecordDestroying(this);
  } catch (...) {
  }
  // Leaves the record list while the values can still be read.
  AnnounceDestroy();
  if (!fRowFlags.Contains(rfSwapped))
    ReleaseBuffers();
}

void TRvsRecord::ReleaseBuffers() {
  FreeBuffer(fProposed);
  FreeBuffer(fOriginal);
}

// Gives up what the buffer's cells refer to, and its memory too unless it is the inline one, which
// goes with the object's block. The pointer is cleared, so a second call does nothing.
void TRvsRecord::FreeBuffer(uint8_t*& buffer) {
  if (!buffer)
    return;
  if (fInline && buffer == InlineBuffer())
    fTable->ReleaseReferences(buffer);
  else
    fTable->ReleaseBuffer(buffer);
  buffer = nullptr;
}

void TRvsRecord::SetRowFlags(TRvsRecordFlags value) {
  if (value == fRowFlags)
    return;
  // Callers can't change rfSwapped here: the current setting overrides theirs, because the
  // destructor relies on it to decide whether there are buffers to release.
  value.Set(rfSwapped, fRowFlags.Contains(rfSwapped));
  fRowFlags = value;
  Notify(acStatusChanged, nullptr, 0);
  fTable->SetModified(true);
}

// A column's offset has meaning only in its own table's layout, so a foreign column would address
// the wrong bytes. The message reads like Orders.SetDataP(Customers.Name).
void TRvsRecord::CheckOwnTable(TRvsColumn* column, const char* operation) const {
  if (column->Table() == fTable)
    return;
  const QString columnTable = column->Table() ? column->Table()->Name() : QString();
  throw EAssertionFailed(
      QStringLiteral("%1.%2(%3.%4)")
          .arg(fTable->Name(), QString::fromLatin1(operation), columnTable, column->Name()));
}

// Returns the buffer to write to, after the state checks. Those apply only in regular and upload
// status; in other table statuses the record state does not restrict writes. A record without an
// active buffer gets a new one, unless it is being destroyed.
uint8_t* TRvsRecord::WriteGuard(TRvsColumn* column) {
  const TRvsTableStatus status = fTable->Status();
  if (status == mtsRegular || status == mtsUploads) {
    if (!kWritableStates.Contains(fRowState))
      RvsError("CannotModifyRecord");
    if (column->ReadOnly() && !kReadOnlyWritableStates.Contains(fRowState))
      RvsErrorFmt("ColumnReadonly", column->Name());
  }
  uint8_t* buffer = ActiveBuffer();
  if (!buffer) {
    if (fRowState == rsDestroy)
      RvsError("RecordStateInvalid");
    buffer = fOriginal = fTable->NewBuffer();
  }
  return buffer;
}

// Returns false for null. The size then tells a broken link (-1) from an ordinary null, which
// Format relies on. Callers should use the data before reading another column, as computed values
// share one scratch.
bool TRvsRecord::GetDataP(TRvsColumn* column, const void*& data, int& size) {
  CheckOwnTable(column, "GetDataP");
  data = nullptr;
  size = 0;
  if (ComputedOnRead(column))
    return fTable->ComputeScratch(this, column, data, size);
  const uint8_t* buffer = ActiveBuffer();
  if (LinkedKey(column)) {
    if (!CellHasValue(buffer, column))
      return false;
    TRvsCustomTable* master = column->MasterTable();
    TRvsColumn* field = column->MasterField();
    const uint32_t rowID = LoadCell<uint32_t>(buffer, size_t(column->DataOffset()));
    // Identifier 0 and one the master list can't find both end as a broken link. FindRowID raises
    // when the master's list is in rloMixed order.
    TRvsRecord* linked =
        master && field && rowID != 0 ? master->Records()->FindRowID(rowID) : nullptr;
    if (!linked) {
      size = -1;
      return false;
    }
    // The master column may itself be a linked key or computed, so the same method resolves it in
    // turn.
    return linked->GetDataP(field, data, size);
  }
  return ReadCellValue(buffer, column, data, size);
}

// Null data stores a null. For text the size counts characters, in 16-bit units for dtWideString,
// and for the fixed-size types it is not consulted.
void TRvsRecord::SetDataP(TRvsColumn* column, const void* data, int size) {
  CheckOwnTable(column, "SetDataP");
  uint8_t* buffer = WriteGuard(column);
  if (column->DataOffset() < 0) // computed on every read: nothing to store
    return;
  const TRvsDataType type = column->DataType();
  if (type == dtUnknown || type == dtInternal || type > dtLastType)
    RvsError("DataTypeUnsupported");
  uint8_t* cell = buffer + column->DataOffset();
  if (LinkedKey(column)) {
    // A key of 17 without a master record is stored as identifier 0 with the flag set and reads
    // back as a broken link. Null data also stores 0 but clears the flag, and reads as a plain
    // null.
    uint32_t rowID = 0;
    if (data) {
      Variant key;
      DataToVariant(key, type, data, size);
      if (TRvsCustomTable* master = column->MasterTable())
        if (TRvsRecord* linked = master->LocateKey(key))
          rowID = linked->RowID();
    }
    std::memset(cell, 0, size_t(column->ActualSize()));
    StoreCell(cell, 0, rowID);
    SetCellHasValue(buffer, column, data != nullptr);
    return;
  }
  if (!data) {
    // Cells of reference types own a count on what they point to, so they are released through the
    // table; zeroing them would leak it.
    if (IsReferenceType(type))
      fTable->ReleaseCell(buffer, column);
    else
      std::memset(cell, 0, size_t(column->ActualSize()));
    SetCellHasValue(buffer, column, false);
    return;
  }
  switch (type) {
  case dtChars:
  case dtString:
  case dtWideString:
    // A length of 10 accepts a size of 10 and raises at 11, before the cell is touched.
    if (size > column->Length())
      RvsErrorFmt("DataBufferOverflow", fTable->Name(), column->Name());
    StoreTextCell(buffer, column, data, size);
    break;
  case dtPooledString: {
    TRvsDictionary* dictionary = column->Vocabulary();
    TRvsHashItem* item = dictionary->Intern(static_cast<const char*>(data), size);
    // The new item is counted before the old one is released. Storing the same text again would
    // otherwise let its count fall to zero in between.
    TRvsDictionary::AddRef(item);
    auto* old = LoadCell<TRvsHashItem*>(cell);
    StoreCell(cell, 0, item);
    if (old)
      dictionary->Release(old);
    break;
  }
  case dtCustom: {
    // The data is the address of an interface pointer, not the object itself. AddRef comes before
    // Release for the same reason as with pooled strings.
    auto* object = LoadCell<IInterface*>(data);
    if (object)
      object->AddRef();
    auto* old = LoadCell<IInterface*>(cell);
    StoreCell(cell, 0, object);
    if (old)
      old->Release();
    break;
  }
  default:
    // Copies the column's full data size, so the caller's buffer must hold that many bytes.
    // memmove allows for a source that is this very cell.
    std::memmove(cell, data, size_t(column->DataSize()));
    break;
  }
  // Set last, so a store that raises above leaves the flag as it was.
  SetCellHasValue(buffer, column, true);
}

// The handler takes precedence over the expression.
Variant TRvsRecord::CalculateColumn(TRvsColumn* column) {
  Variant value = Null();
  if (column->OnGetValue()) {
    column->OnGetValue()(column, this, value);
  } else if (ExpressionEvaluatorPtr evaluator = column->Evaluator()) {
    evaluator->Position(this);
    value = evaluator->Get_Value();
  }
  return value;
}

// Columns are computed in list order and stored at once, so a calculation sees the new value of a
// calculated column before it and the former value of one after it.
void TRvsRecord::CalculateColumns() {
  const TRvsTableColumnList* columns = fTable->Columns();
  if (!columns->Occurences().Contains(coCalculated))
    return;
  const int count = columns->Count();
  for (int i = 0; i < count; ++i) {
    TRvsColumn* column = columns->Items(i);
    if (!column->Calculated() || ComputedOnRead(column) || !HasCalculation(column))
      continue;
    // Computed before the state changes, so the handler or expression runs under the record's real
    // state and rsCalculate covers only the store.
    const Variant value = CalculateColumn(column);
    TStateGuard state(fRowState, rsCalculate);
    SetDataC(column, value);
  }
}

// A broken link comes back as Null, just like a missing value; callers that must tell them apart
// need GetDataP.
Variant TRvsRecord::GetDataC(TRvsColumn* column) {
  if (ComputedOnRead(column)) {
    CheckOwnTable(column, "GetDataP");
    return CalculateColumn(column);
  }
  const void* data;
  int size;
  if (!GetDataP(column, data, size))
    return Null();
  Variant value;
  DataToVariant(value, column->DataType(), data, size);
  return value;
}

Variant TRvsRecord::GetDataI(int index) {
  return GetDataC(fTable->Columns()->Items(index));
}

Variant TRvsRecord::GetDataN(const QString& name) {
  return GetDataC(fTable->Columns()->GetName(name));
}

// Converts to the form SetDataP expects for the column's type. Null and empty variants both store
// a null here, whereas SetValues skips the empty ones.
void TRvsRecord::SetDataC(TRvsColumn* column, const Variant& value) {
  if (value.IsNull() || value.IsEmpty()) {
    SetDataP(column, nullptr, 0);
    return;
  }
  const TRvsDataType type = column->DataType();
  switch (type) {
  case dtChars:
  case dtString:
  case dtPooledString: {
    const QByteArray bytes = VariantToAnsi(value);
    SetDataP(column, bytes.constData(), int(bytes.size()));
    return;
  }
  case dtWideString: {
    const QString text = VariantToWide(value);
    SetDataP(column, text.utf16(), int(text.size()));
    return;
  }
  case dtCustom: {
    // Holds the object until SetDataP has taken the cell's own reference.
    InterfacePtr<IInterface> reference;
    try {
      reference = value.AsInterface();
    } catch (const Exception&) {
      RvsError("CannotConvertValue");
    }
    IInterface* object = reference.get();
    SetDataP(column, &object, int(sizeof(object))); // NOLINT(bugprone-sizeof-expression)
    return;
  }
  default: {
    if (type == dtUnknown || type == dtInternal || type > dtLastType)
      RvsError("DataTypeUnsupported");
    alignas(8) unsigned char cell[16];
    int size = 0;
    VariantToData(type, value, cell, int(sizeof(cell)), size);
    SetDataP(column, cell, size);
    return;
  }
  }
}

void TRvsRecord::SetDataI(int index, const Variant& value) {
  SetDataC(fTable->Columns()->Items(index), value);
}

void TRvsRecord::SetDataN(const QString& name, const Variant& value) {
  SetDataC(fTable->Columns()->GetName(name), value);
}

bool TRvsRecord::GetIsNullC(TRvsColumn* column) {
  CheckOwnTable(column, "GetIsNullC");
  if (ComputedOnRead(column))
    return CalculateColumn(column).IsNull();
  // The cell's flag isn't enough for a link: it is set on a broken link too, and the master's
  // value may itself be null. So the link is resolved.
  if (LinkedKey(column)) {
    const void* data;
    int size;
    return !GetDataP(column, data, size);
  }
  return !CellHasValue(ActiveBuffer(), column);
}

bool TRvsRecord::GetIsNullI(int index) {
  return GetIsNullC(fTable->Columns()->Items(index));
}

bool TRvsRecord::GetIsNullN(const QString& name) {
  return GetIsNullC(fTable->Columns()->GetName(name));
}

void TRvsRecord::SetNullC(TRvsColumn* column) {
  CheckOwnTable(column, "SetNullC");
  SetDataP(column, nullptr, 0);
}

void TRvsRecord::SetNullI(int index) {
  SetNullC(fTable->Columns()->Items(index));
}

void TRvsRecord::SetNullN(const QString& name) {
  SetNullC(fTable->Columns()->GetName(name));
}

Variant TRvsRecord::GetOldC(TRvsColumn* column) {
  if (fRowState != rsEditing)
    RvsError("RecordStateInvalid");
  // The value is read under rsOriginal and is complete before the guard puts rsEditing back, also
  // when the read raises.
  TStateGuard state(fRowState, rsOriginal);
  return GetDataC(column);
}

Variant TRvsRecord::GetOldI(int index) {
  return GetOldC(fTable->Columns()->Items(index));
}

Variant TRvsRecord::GetOldN(const QString& name) {
  return GetOldC(fTable->Columns()->GetName(name));
}

TRvsRecord* TRvsRecord::GetAsRowC(TRvsColumn* column) {
  // A lookup key stands for the reference column it targets, so the checks below apply to that
  // column.
  if (column->IsLookupKey() && column->TargetField())
    column = column->TargetField();
  if (!column->IsReference())
    RvsError("LookupReference");
  CheckOwnTable(column, "GetDataP");
  return column->ResolveReference(this);
}

TRvsRecord* TRvsRecord::GetAsRowI(int index) {
  return GetAsRowC(fTable->Columns()->Items(index));
}

TRvsRecord* TRvsRecord::GetAsRowN(const QString& name) {
  return GetAsRowC(fTable->Columns()->GetName(name));
}

// Negative, zero or positive, with nulls after values: null against 5 gives 1 - 0 = 1, and two
// nulls give 0. Broken links count as null.
int TRvsRecord::Compare(TRvsColumn* column, TRvsRecord* peer, TRvsCompareOptions options) {
  if (ComputedOnRead(column)) {
    // Computed values share one scratch: compare them as variants.
    const Variant mine = GetDataC(column);
    const Variant theirs = peer->GetDataC(column);
    if (mine.IsNull() || theirs.IsNull())
      return (mine.IsNull() ? 1 : 0) - (theirs.IsNull() ? 1 : 0);
    switch (VarCompareValue(mine, theirs)) {
    case vrLessThan:
      return -1;
    case vrGreaterThan:
      return 1;
    case vrEqual:
      return 0;
    default:
      RvsError("CantCompareRecords");
    }
  }
  const void* data1;
  const void* data2;
  int size1, size2;
  const bool present1 = GetDataP(column, data1, size1);
  const bool present2 = peer->GetDataP(column, data2, size2);
  if (present1 && present2)
    return CompareData(column->DataType(), data1, data2, size1, size2,
                       options & TRvsCompareOptions{coNoCase, coPartial});
  return (present1 ? 0 : 1) - (present2 ? 0 : 1);
}

namespace {

// Tells whether raw bytes can be compared. The Ansi string types count as alike among themselves;
// computed columns are left to variants.
bool StoreAlike(const TRvsColumn* a, const TRvsColumn* b) {
  if (ComputedOnRead(a) || ComputedOnRead(b))
    return false;
  return a->DataType() == b->DataType() ||
         (IsAnsiStringType(a->DataType()) && IsAnsiStringType(b->DataType()));
}

// Wide text is measured in 16-bit units, so a size of 5 means 10 bytes.
size_t RawBytes(TRvsDataType type, int size) {
  if (type == dtWideString)
    return size_t(size) * 2;
  return size_t(size);
}

} // namespace

// An exact comparison, with case significant for stored text of like types. Two nulls are the
// same, and a broken link equals a null because GetDataP returns false for both.
bool TRvsRecord::SameValueC(TRvsColumn* target, TRvsRecord* sourceRow, TRvsColumn* sourceColumn) {
  if (!StoreAlike(target, sourceColumn))
    return VarEquals(GetDataC(target), sourceRow->GetDataC(sourceColumn));
  const void* mine;
  const void* theirs;
  int mySize, theirSize;
  const bool myValue = GetDataP(target, mine, mySize);
  const bool theirValue = sourceRow->GetDataP(sourceColumn, theirs, theirSize);
  if (myValue != theirValue)
    return false;
  if (!myValue)
    return true;
  if (mySize != theirSize)
    return false;
  return std::memcmp(mine, theirs, RawBytes(target->DataType(), mySize)) == 0;
}

// Equal types are copied without a variant in between. A linked key passes on its master's value,
// not its identifier, and a broken link arrives as null.
void TRvsRecord::CopyValueC(TRvsColumn* target, TRvsRecord* sourceRow, TRvsColumn* sourceColumn) {
  if (target->DataType() == sourceColumn->DataType() && !ComputedOnRead(sourceColumn)) {
    const void* data;
    int size;
    if (sourceRow->GetDataP(sourceColumn, data, size))
      SetDataP(target, data, size);
    else
      SetDataP(target, nullptr, 0);
    return;
  }
  SetDataC(target, sourceRow->GetDataC(sourceColumn));
}

// Values go by column position. Given 1, empty and Null, the first column becomes 1, the second
// keeps its value and the third is set to null.
void TRvsRecord::SetValues(const std::vector<Variant>& values) {
  for (size_t i = 0; i < values.size(); ++i)
    if (!values[i].IsEmpty())
      SetDataI(int(i), values[i]);
}

QString TRvsRecord::Format(TRvsColumn* column) {
  Variant value;
  if (ComputedOnRead(column)) {
    value = GetDataC(column);
  } else {
    const void* data;
    int size;
    // Read through GetDataP because only its size of -1 lets an unresolved link show a message
    // instead of blank text.
    if (!GetDataP(column, data, size))
      return size == -1 ? RvsErrorMessage("UnresolvedLookup") : QString();
    DataToVariant(value, column->DataType(), data, size);
  }
  if (value.IsNull())
    return QString();
  if (column->Formatter())
    return column->Formatter()->FormatValue(column, this, value);
  return column->FormatValue(value, this);
}

QString TRvsRecord::Format(int index) {
  return Format(fTable->Columns()->Items(index));
}

QString TRvsRecord::Format(const QString& name) {
  return Format(fTable->Columns()->GetName(name));
}

// Works on a copy, so the committed values stay untouched until Post. A detached record is refused
// too, as its values can be written directly.
void TRvsRecord::Edit() {
  if (fRowState != rsRegular)
    RvsError("RecordAlreadyEdits");
  fTable->Swapper()->BeforeEdit(this);
  fProposed = fTable->CopyBuffer(fOriginal);
  fOldState = fRowState;
  fRowState = rsEditing;
}

// Everything that may refuse the update comes before the exchange. An exception up to there leaves
// the record in rsEditing with its proposed values, to be corrected or cancelled.
void TRvsRecord::Post() {
  if (fRowState != rsEditing)
    return;
  TRvsTableColumnList* columns = fTable->Columns();
  const int count = columns->Count();
  for (int i = 0; i < count; ++i) {
    TRvsColumn* column = columns->Items(i);
    // Tests the cell's flag alone, so a broken link passes as a value.
    if (!column->AllowNull() && !ComputedOnRead(column) && !CellHasValue(fProposed, column))
      RvsErrorFmt("ColumnNotNull", fTable->Name(), column->Name());
  }
  if (fTable->HasPrimaryKey() && !fTable->Options().Contains(mtoSkipPKCheck)) {
    QString keyName;
    if (fTable->FindKeyConflict(this, keyName))
      RvsErrorFmt("UniqueViolated", keyName);
  }
  CalculateColumns();
  if (fTable->HasObservers())
    Notify(acPrepareUpdate, nullptr, 0);
  if (fInline && fOriginal == InlineBuffer()) {
    // The inline buffer stays the committed one: the values change places instead, which
    // leaves the proposed buffer with the former values as an exchange of the two would.
    uint8_t* a = fOriginal;
    uint8_t* b = fProposed;
    // Swapped in pieces through a small stack buffer: 600 bytes go as 256, 256 and 88.
    size_t left = size_t(columns->RecordSize());
    while (left > 0) {
      unsigned char scratch[256];
      const size_t part = std::min(left, sizeof(scratch));
      std::memcpy(scratch, a, part);
      std::memcpy(a, b, part);
      std::memcpy(b, scratch, part);
      a += part;
      b += part;
      left -= part;
    }
  } else {
    std::swap(fOriginal, fProposed);
  }
  // While the update is announced, rsEditing as the old state marks it as a post, and fProposed
  // still holds the former values. The release guard ends both.
  fOldState = rsEditing;
  fRowState = rsRegular;
  fTable->SetModified(true);
  // The former committed buffer goes back to the table however the announcement ends.
  struct TRelease {
    TRvsRecord* row;
    ~TRelease() {
      row->fOldState = rsRegular;
      row->FreeBuffer(row->fProposed);
      row->fTable->Swapper()->RecordPosted(row);
    }
  } release{this};
  Notify(acConfirmUpdate, nullptr, 0);
}

// Does nothing outside an edit, so the destructor can call it in any state.
void TRvsRecord::Cancel() {
  if (fRowState != rsEditing)
    return;
  fRowState = rsRegular;
  FreeBuffer(fProposed);
  fTable->Swapper()->RecordCancelled(this);
}

void TRvsRecord::Delete() {
  if (fTable->Options().Contains(mtoStaticData))
    throw EAssertionFailed(
        QStringLiteral("Not allowed to delete records from mtoStaticData table %1")
            .arg(fTable->Name()));
  if (kUndeletableStates.Contains(fRowState))
    RvsError("CannotDeleteRecord");
  // The list owns the record and its delete frees it, so the record must not be used after this
  // call.
  fTable->Records()->Remove(this);
}
