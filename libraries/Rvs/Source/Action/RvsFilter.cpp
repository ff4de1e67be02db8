#include "libraries/Rvs/Source/Action/RvsFilter.h"

#include "Platform/Rtl/Exception.h"
#include "libraries/Rvs/Source/Data/RvsCustomTable.h"
#include "libraries/Rvs/Source/Data/RvsErrors.h"
#include "libraries/Rvs/Source/Data/RvsRecords.h"
#include "libraries/Rvs/Source/Data/RvsStrUtils.h"
#include "libraries/Rvs/Source/Data/RvsTables.h"

#include <QChar>
#include <QStringList>
#include <cstring>

// ----- TRvsFilter -------------------------------------------------------------------------

TRvsFilter::TRvsFilter(void* aOwner) : fParams(std::make_unique<TRvsParams>(this)), fOwner(aOwner) {
  fParams->SetOnUpdate([this](TExtendedCollection*, TRvsCollectionItem*) { Change(); });
}

TRvsFilter::~TRvsFilter() {
  fParams->SetOnUpdate(nullptr);
}

void TRvsFilter::Change() {
  if (fLockedCount != 0) {
    ++fChangeCount;
    return;
  }
  if (OnChange)
    OnChange(this);
}

void TRvsFilter::LeaveChanges() {
  if (fLockedCount > 0)
    --fLockedCount;
  if (fLockedCount == 0 && fChangeCount >= 1) {
    fChangeCount = 0;
    Change();
  }
}

bool TRvsFilter::Filled() const {
  return fParams->Count() > 0 && fParams->Enabled();
}

void TRvsFilter::SetActive(bool value) {
  if (value == fActive)
    return;
  fActive = value;
  Change();
}

void TRvsFilter::SetParams(const TRvsParams& value) {
  fParams->Assign(value);
  if (fActive)
    Change();
}

void TRvsFilter::Assign(const TRvsFilter& source) {
  if (&source == this)
    return;
  EnterChanges();
  try {
    SetActive(source.fActive);
    SetParams(*source.fParams);
  } catch (...) {
    LeaveChanges();
    throw;
  }
  LeaveChanges();
}

// ----- TByteOrderStringList ---------------------------------------------------------------

namespace {

bool IsAnsiText(TRvsDataType type) {
  return type == dtChars || type == dtString || type == dtPooledString;
}

// The bytes of a wide text as a cell holds them (UTF-16, little-endian).
QByteArray WideBytes(const QString& text) {
  return QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
}

} // namespace

TByteOrderStringList::TByteOrderStringList(TRvsColumn* column)
    : fColumn(column), fItemSize(IsStringType(column->DataType()) ? 0 : column->DataSize()) {
  Duplicates = dupIgnore;
  SetSorted(true);
}

int TByteOrderStringList::CompareStrings(const QByteArray& s1, const QByteArray& s2) const {
  const qsizetype length1 = s1.size();
  const qsizetype length2 = s2.size();
  if (fItemSize != 0 && length1 != length2)
    return length1 < length2 ? -1 : 1;
  return CompareBytes(s1.constData(), int(length1), s2.constData(), int(length2));
}

bool TByteOrderStringList::Contains(const char* data, int length) const {
  int index;
  return Find(QByteArray::fromRawData(data, length), index);
}

bool TByteOrderStringList::AddValues(const TRvsValues& values) {
  bool hasNull = false;
  const TRvsDataType type = fColumn->DataType();
  for (int i = 0; i < values.Count(); ++i) {
    const Variant& value = values.Items(i)->Value();
    if (VarIsEmptyOrNull(value)) {
      hasNull = true;
      continue;
    }
    if (fItemSize != 0) {
      alignas(8) char cell[16] = {};
      int size = 0;
      if (fItemSize > int(sizeof(cell)) || !VariantToData(type, value, cell, fItemSize, size) ||
          size != fItemSize)
        RvsError("CannotConvertValue");
      Add(QByteArray(cell, fItemSize));
      continue;
    }
    const QByteArray text =
        type == dtWideString ? WideBytes(VariantToWide(value)) : VariantToAnsi(value);
    if (text.isEmpty() || (text.size() == 1 && text[0] == 0) ||
        (type == dtWideString && text.size() == 2 && text[0] == 0 && text[1] == 0)) {
      hasNull = true;
      continue;
    }
    Add(text);
  }
  return hasNull;
}

QByteArray TByteOrderStringList::ToCharList() const {
  QByteArray chars;
  for (int i = 0; i < Count(); ++i) {
    const QByteArray item = Get(i);
    if (item.size() == 1)
      chars += item;
  }
  return chars;
}

// ----- compiled tests ---------------------------------------------------------------------

namespace {

// The bytes of a dtCustom cell: one interface pointer.
constexpr size_t kPointerSize = sizeof(void*);

// The three families whose values can be compared with each other.
bool ComparableTypes(TRvsDataType a, TRvsDataType b) {
  auto numeric = [](TRvsDataType t) {
    return (t >= dtShortInt && t <= dtUInt64) || t == dtDouble || t == dtCurrency || t == dtFixed;
  };
  auto temporal = [](TRvsDataType t) { return t == dtDateTime || t == dtDate || t == dtTime; };
  return a == b || (IsStringType(a) && IsStringType(b)) || (numeric(a) && numeric(b)) ||
         (temporal(a) && temporal(b));
}

// Types whose cells a value list can hold.
bool ListType(TRvsDataType type) {
  return (type >= dtShortInt && type <= dtChars) || type == dtString || type == dtWideString ||
         type == dtPooledString;
}

// Cells of these types hold the same list bytes: 8-bit texts with each other, every other type
// only with itself.
bool SameListForm(TRvsDataType a, TRvsDataType b) {
  return a == b || (IsAnsiText(a) && IsAnsiText(b));
}

bool OneCharColumn(const TRvsColumn* column) {
  return column->DataType() == dtChars && column->Length() == 1;
}

[[noreturn]] void RefuseRelation(const TRvsColumn* column, TRvsRelation relation, bool list) {
  if (list)
    RvsErrorFmt("Column \"%s\" cannot be filtered by \"%s\" with a list of values", column->Name(),
                RvsRelationText(relation));
  RvsErrorFmt("Column \"%s\" cannot be filtered by \"%s\"", column->Name(),
              RvsRelationText(relation));
}

} // namespace

// Loads of 1 to 8 bytes without a variable-length copy (which stalls the load behind it).
uint64_t LoadTail(const char* data, int length) {
  if (length >= 8) {
    uint64_t word;
    std::memcpy(&word, data + length - 8, 8);
    return word;
  }
  if (length >= 4) {
    uint32_t low, high;
    std::memcpy(&low, data, 4);
    std::memcpy(&high, data + length - 4, 4);
    return uint64_t(low) | (uint64_t(high) << 32);
  }
  uint64_t word = 0;
  for (int i = 0; i < length; ++i)
    word |= uint64_t(uint8_t(data[i])) << (8 * i);
  return word;
}

bool EqualBytes(const char* a, const char* b, int length) {
  int i = 0;
  for (; i + 8 <= length; i += 8) {
    uint64_t x, y;
    std::memcpy(&x, a + i, 8);
    std::memcpy(&y, b + i, 8);
    if (x != y)
      return false;
  }
  return i == length || LoadTail(a, length) == LoadTail(b, length);
}

// The values of a list, copied out of the sorted list into one block and an open-addressing
// hash table for the per-record lookup: one hash and mostly one comparison, no allocation.
class TByteSet {
 public:
  void Build(const TByteOrderStringList& list) {
    const int count = list.Count();
    // Mostly free slots: most records miss the list, and a miss should end at the first probe.
    size_t slotCount = 16;
    while (slotCount < size_t(count) * 8)
      slotCount *= 2;
    fMask = slotCount - 1;
    fSlots.assign(slotCount, TSlot{-1, 0});
    fEntries.reserve(size_t(count));
    for (int i = 0; i < count; ++i) {
      const QByteArray item = list.Get(i);
      fEntries.push_back({uint32_t(fBytes.size()), uint32_t(item.size())});
      fBytes += item;
      const uint64_t hash = Hash(item.constData(), int(item.size()));
      size_t slot = size_t(hash) & fMask;
      while (fSlots[slot].Index >= 0)
        slot = (slot + 1) & fMask;
      fSlots[slot] = {i, uint32_t(hash >> 32)};
    }
  }

  bool Contains(const char* data, int length) const {
    if (fEntries.empty())
      return false;
    const uint64_t hash = Hash(data, length);
    const uint32_t tag = uint32_t(hash >> 32);
    for (size_t slot = size_t(hash) & fMask;; slot = (slot + 1) & fMask) {
      const TSlot& probe = fSlots[slot];
      if (probe.Index < 0)
        return false;
      if (probe.Tag != tag)
        continue;
      const TEntry& entry = fEntries[size_t(probe.Index)];
      if (int(entry.Length) == length &&
          EqualBytes(fBytes.constData() + entry.Offset, data, length))
        return true;
    }
  }

 private:
  struct TEntry {
    uint32_t Offset;
    uint32_t Length;
  };
  struct TSlot {
    int32_t Index; // -1: free
    uint32_t Tag;  // the high half of the value's hash
  };

  // Eight bytes at a time, each word mixed by a multiply; the length seeds the hash.
  static uint64_t Hash(const char* data, int length) {
    uint64_t hash = uint64_t(length) * 0x9E3779B97F4A7C15ull;
    int i = 0;
    for (; i + 8 <= length; i += 8) {
      uint64_t word;
      std::memcpy(&word, data + i, 8);
      hash = (hash ^ word) * 0xFF51AFD7ED558CCDull;
      hash ^= hash >> 32;
    }
    if (i < length) {
      hash = (hash ^ LoadTail(data + i, length - i)) * 0xFF51AFD7ED558CCDull;
      hash ^= hash >> 32;
    }
    return (hash ^ (hash >> 29)) * 0xC4CEB9FE1A85EC53ull;
  }

  QByteArray fBytes;
  std::vector<TEntry> fEntries;
  std::vector<TSlot> fSlots;
  size_t fMask = 0;
};

// One column of a test with the test's value converted to that column's stored form.
struct TFilterCell {
  TRvsColumn* Column;
  TRvsDataType Type;
  bool ZeroEmpty;
  // Positions in the test's value bytes, and the lengths that CompareData takes (characters
  // for the text types, bytes for the others).
  int32_t ValueOffset;
  int32_t ValueTag;
  int32_t AddonOffset;
  int32_t AddonTag;
  // "contains" on 8-bit text: the value upper-cased.
  QByteArray UpperValue;
};

struct TFilterTest {
  TRvsColumn* Column = nullptr;
  // Every column of a multi-column test (the first is Column); null for one column.
  std::unique_ptr<TFilterColumns> Columns;
  TRvsRelation Relation = prEQ;
  // The compiled value is empty (Null), or for "between" the upper bound is.
  bool IsNullValue = false;
  // The value list held a Null, Empty or empty-text value.
  bool ListHasNull = false;
  bool HasList = false;
  TRvsParamOptions Options;
  TRvsCompareOptions CompareOptions;
  std::unique_ptr<TByteOrderStringList> Strings;
  // The list's values as Match looks them up.
  TByteSet Set;
  // For one-character columns: the list values as one string of characters.
  QByteArray Chars;
  bool UseChars = false;
  // Matching through the cells' IRvsFilterMatch (dtCustom with a list or "contains").
  bool CustomMatch = false;
  // The converted values of every cell, each followed by its upper bound.
  QByteArray Value;
  std::vector<TFilterCell> Cells;
  // Interfaces the values refer to, held while the test lives.
  std::vector<InterfacePtr<IInterface>> Ifaces;
};

namespace {

using TTest = TFilterTest;

// Case-insensitive search of UTF-16 `needle` in unaligned UTF-16 `text`.
bool FindWideText(const char* text, int textLength, const char* needle, int needleLength) {
  auto unit = [](const char* base, int index) {
    return QChar(LoadCell<char16_t>(base, size_t(index) * 2)).toCaseFolded().unicode();
  };
  for (int start = 0; start + needleLength <= textLength; ++start) {
    int i = 0;
    while (i < needleLength && unit(text, start + i) == unit(needle, i))
      ++i;
    if (i == needleLength)
      return true;
  }
  return false;
}

// Case-insensitive search of an upper-cased `needle` in 8-bit `text`.
bool FindUpperText(const char* text, int textLength, const QByteArray& needle) {
  const int needleLength = int(needle.size());
  if (needleLength == 0)
    return true;
  const uint8_t* upper = RvsCharTables().Upper;
  const char first = needle[0];
  for (int start = 0; start + needleLength <= textLength; ++start) {
    if (char(upper[uint8_t(text[start])]) != first)
      continue;
    int i = 1;
    while (i < needleLength && char(upper[uint8_t(text[start + i])]) == needle[i])
      ++i;
    if (i == needleLength)
      return true;
  }
  return false;
}

bool CellIsZero(const TFilterCell& cell, const void* data, int size) {
  if (IsStringType(cell.Type))
    return size == 0;
  static const char kZeroes[16] = {};
  if (cell.Type == dtCustom)
    return LoadCell<IInterface*>(data) == nullptr;
  return CompareData(cell.Type, data, kZeroes, size, size, {}) == 0;
}

bool CellMatchesCustom(const TTest& test, const void* data) {
  auto* matching = dynamic_cast<IRvsFilterMatch*>(LoadCell<IInterface*>(data));
  const bool found =
      matching && !test.Ifaces.empty() && matching->MatchFilter(test.Ifaces[0].get());
  return (test.Relation == prNE || test.Relation == prNS) ? !found : found;
}

// Columns whose cells are read as they lie in the record buffer; the others (computed,
// linked, pooled and custom cells) are read by the record.
constexpr TRvsOccurences kIndirectCells = {coCalculated,  coDelayedCalc, coReference,
                                           coVirtualKey,  coLookupKey,   coDontStore,
                                           coShortLookup, coLazyLookup};

bool DirectCell(const TRvsColumn* column) {
  const TRvsDataType type = column->DataType();
  return !column->Occurences().ContainsAny(kIndirectCells) && type != dtPooledString &&
         type != dtCustom && type != dtUnknown && type != dtInternal;
}

int AppendConverted(QByteArray& bytes, TRvsDataType type, const Variant& value,
                    InterfacePtr<IInterface>* object);

bool ComputedOnRead(const TRvsColumn* column) {
  return column->Occurences().Contains(coCalculated) && column->Occurences().Contains(coDontStore);
}

// The cell of a column of the record's own table, as GetDataP gives it: false when null;
// `data` at the characters of the text types (`size` their count), else at the cell. A
// column that is computed on every read (a lookup column, say) is computed and converted into
// `scratch`.
bool ReadCell(TRvsRecord* row, bool ownTable, TRvsColumn* column, const void*& data, int& size,
              QByteArray& scratch) {
  if (ownTable && ComputedOnRead(column) && column->DataType() != dtCustom) {
    scratch.clear();
    const int tag = AppendConverted(scratch, column->DataType(), row->GetDataC(column), nullptr);
    if (tag < 0)
      return false;
    data = scratch.constData();
    size = tag;
    return true;
  }
  if (!ownTable || !DirectCell(column))
    return row->GetDataP(column, data, size);
  return ReadCellValue(row->ActiveBuffer(), column, data, size);
}

bool EvaluateCell(const TTest& test, const TFilterCell& cell, TRvsRecord* row, bool ownTable,
                  QByteArray& scratch) {
  const void* data;
  int size;
  const TRvsRelation relation = test.Relation;
  if (!ReadCell(row, ownTable, cell.Column, data, size, scratch)) {
    switch (relation) {
    case prEQ:
    case prGE:
    case prLE:
    case prCS:
      return (relation == prEQ && test.HasList) ? test.ListHasNull : test.IsNullValue;
    case prNE:
    case prNS:
      return !((relation == prNE && test.HasList) ? test.ListHasNull : test.IsNullValue);
    case prEE:
    case prEN:
      return true;
    default: // ">", "<", "not null", "between"
      return false;
    }
  }
  if (relation == prEN || relation == prNN) {
    const bool empty = cell.ZeroEmpty && CellIsZero(cell, data, size);
    return relation == prEN ? empty : !empty;
  }
  if (test.IsNullValue)
    return true;
  if (relation == prEE && cell.ZeroEmpty && CellIsZero(cell, data, size))
    return true;
  if (test.CustomMatch)
    return CellMatchesCustom(test, data);

  if (test.HasList) {
    bool found;
    if (test.UseChars)
      found = size == 1 && FindAnsiByte(test.Chars.constData(), int(test.Chars.size()),
                                        *static_cast<const uint8_t*>(data)) >= 0;
    else
      found = test.Set.Contains(static_cast<const char*>(data),
                                cell.Type == dtWideString ? size * 2 : size);
    return relation == prNE ? !found : found;
  }

  const char* value = test.Value.constData() + cell.ValueOffset;
  if (relation == prCS || relation == prNS) {
    const bool found =
        cell.Type == dtWideString
            ? FindWideText(static_cast<const char*>(data), size, value, cell.ValueTag)
            : FindUpperText(static_cast<const char*>(data), size, cell.UpperValue);
    return relation == prCS ? found : !found;
  }
  const int c = CompareData(cell.Type, data, value, size, cell.ValueTag, test.CompareOptions);
  switch (relation) {
  case prEQ:
  case prEE:
    return c == 0;
  case prNE:
    return c != 0;
  case prGT:
    return c > 0;
  case prGE:
    return c >= 0;
  case prLT:
    return c < 0;
  case prLE:
    return c <= 0;
  default: // prBW
    return c >= 0 && CompareData(cell.Type, data, test.Value.constData() + cell.AddonOffset, size,
                                 cell.AddonTag, test.CompareOptions) <= 0;
  }
}

} // namespace

// ----- TCustomFilter ----------------------------------------------------------------------

namespace {

// Registered with the table in the filter's place; the filter clears the link when it goes.
class TFilterSexton : public IRvsSexton {
 public:
  explicit TFilterSexton(TCustomFilter* filter) : fFilter(filter) {}
  void TableDestroying(TRvsTable*) override {
    if (fFilter)
      fFilter->TableDestroying();
  }
  TCustomFilter* fFilter;
};

} // namespace

TCustomFilter::TCustomFilter(TRvsTable* table) : fTable(table) {
  if (fTable) {
    fSexton = MakeInterface<TFilterSexton>(this);
    fTable->AppendSexton(fSexton);
  }
}

TCustomFilter::~TCustomFilter() {
  if (!fSexton)
    return;
  static_cast<TFilterSexton*>(fSexton.get())->fFilter = nullptr;
  if (fTable)
    fTable->RemoveSexton(fSexton);
}

void TCustomFilter::Clear() {
  fItems.clear();
}

void TCustomFilter::TableDestroying() {
  Clear();
  fTable = nullptr;
}

bool TCustomFilter::Match(TRvsRecord* row) const {
  const bool ownTable = row->Table() == fTable;
  for (const std::unique_ptr<TFilterTest>& test : fItems) {
    bool result = false;
    // Several columns: the first True decides, for "not contain" the first False.
    const bool decisive = test->Relation != prNS;
    for (const TFilterCell& cell : test->Cells) {
      result = EvaluateCell(*test, cell, row, ownTable, fScratch);
      if (result == decisive)
        break;
    }
    if (!result)
      return false;
  }
  return true;
}

bool TCustomFilter::Contains(const TRvsColumn* column) const {
  for (const std::unique_ptr<TFilterTest>& test : fItems)
    for (const TFilterCell& cell : test->Cells)
      if (cell.Column == column ||
          (cell.Column->SourceField() && cell.Column->SourceField() == column))
        return true;
  return false;
}

// ----- TParamsFilter ----------------------------------------------------------------------

namespace {

// Appends `value` in the stored form of `type` to `bytes`; the tag is the length CompareData
// takes. Null and Empty append nothing and give -1. A dtCustom value is appended as the bare
// pointer of its interface, which the caller keeps alive through `object`.
int AppendConverted(QByteArray& bytes, TRvsDataType type, const Variant& value,
                    InterfacePtr<IInterface>* object) {
  if (VarIsEmptyOrNull(value))
    return -1;
  if (type == dtCustom) {
    InterfacePtr<IInterface> reference;
    try {
      reference = value.AsInterface();
    } catch (const Exception&) {
      RvsError("CannotConvertValue");
    }
    IInterface* raw = reference.get();
    bytes += QByteArray(reinterpret_cast<const char*>(&raw), kPointerSize);
    if (object)
      *object = std::move(reference);
    return int(kPointerSize);
  }
  if (IsAnsiText(type)) {
    const QByteArray text = VariantToAnsi(value);
    bytes += text;
    bytes += '\0';
    return int(text.size());
  }
  if (type == dtWideString) {
    const QString text = VariantToWide(value);
    bytes += WideBytes(text);
    bytes += QByteArray(2, '\0');
    return int(text.size());
  }
  alignas(8) char cell[16] = {};
  int size = 0;
  VariantToData(type, value, cell, int(sizeof(cell)), size);
  bytes += QByteArray(cell, DataTypeWidth(type));
  return size;
}

bool TextRelation(TRvsRelation relation) {
  return relation != prBW;
}

bool NonTextRelation(TRvsRelation relation) {
  return relation != prCS && relation != prNS;
}

} // namespace

void TParamsFilter::Setup(const TRvsParams* params) {
  check(fTable != nullptr, "Assertion failure");
  Clear();
  if (!params || !params->Enabled())
    return;
  const TRvsTableColumnList* tableColumns = fTable->Columns();
  for (int i = 0; i < params->Count(); ++i) {
    const TRvsParam* param = params->Items(i);
    if (!param->Enabled() || !param->Valid())
      continue;
    const QStringList names = param->Name().split(u';');
    TRvsColumn* column = tableColumns->FindColumn(names.first().trimmed());
    if (!column)
      continue;
    std::vector<TRvsColumn*> columns{column};
    for (qsizetype n = 1; n < names.size(); ++n)
      if (TRvsColumn* further = tableColumns->FindColumn(names[n].trimmed()))
        columns.push_back(further);

    auto test = std::make_unique<TFilterTest>();
    const TRvsRelation relation = param->Relation();
    if (relation >= kRvsRelationCount)
      RefuseRelation(column, relation, false);
    const TRvsDataType type = column->DataType();
    const bool hasList = param->Items()->Count() > 0;
    test->Column = column;
    test->Relation = relation;
    test->Options = param->Options();
    test->HasList = hasList;
    if (param->Options().Contains(poPartial))
      test->CompareOptions.Include(coPartial);

    // A cell of a further column is compared with a value of its own type; columns that a
    // value of the first column's type cannot be compared with are left out.
    for (size_t n = columns.size(); n-- > 1;) {
      const TRvsDataType other = columns[n]->DataType();
      const bool keep =
          (hasList && type != dtCustom) ? SameListForm(type, other) : ComparableTypes(type, other);
      if (!keep)
        columns.erase(columns.begin() + std::ptrdiff_t(n));
    }

    const bool nullTest = relation == prEN || relation == prNN;
    // "is null" and "not null" on a lookup column test its key, which is null exactly when
    // the lookup has nothing to look up.
    if (nullTest)
      for (TRvsColumn*& testColumn : columns)
        if (testColumn->SourceField() && ComputedOnRead(testColumn) &&
            testColumn->SourceField()->Table() == testColumn->Table())
          testColumn = testColumn->SourceField();
    column = columns.front();
    test->Column = column;
    const bool listRelation = relation == prEQ || relation == prNE || relation == prEE;
    if (nullTest) {
      // "is null" and "not null" look at no value and no list.
    } else if (hasList && type != dtCustom) {
      if (!listRelation || !ListType(type))
        RefuseRelation(column, relation, true);
      test->Strings = std::make_unique<TByteOrderStringList>(column);
      test->ListHasNull = test->Strings->AddValues(*param->Items());
      test->Set.Build(*test->Strings);
      if (OneCharColumn(column)) {
        test->Chars = test->Strings->ToCharList();
        // A one-character list decides alone only when no further column has longer cells.
        test->UseChars = columns.size() == 1;
      }
    } else if (type == dtCustom && (hasList || relation == prCS || relation == prNS)) {
      if (hasList && !listRelation)
        RefuseRelation(column, relation, true);
      auto provider = column->CustomData().As<IRvsFilterProvider>();
      if (!provider)
        RefuseRelation(column, relation, hasList);
      Variant values = param->Value();
      if (hasList) {
        const int count = param->Items()->Count();
        values = VarArrayCreate(0, count - 1);
        for (int v = 0; v < count; ++v)
          values.PutElement(v, param->Items()->Items(v)->Value());
      }
      test->Ifaces.push_back(provider->MakeFilterValue(values));
      test->CustomMatch = true;
      test->IsNullValue = !hasList && VarIsEmptyOrNull(param->Value());
    } else {
      if (IsStringType(type) ? !TextRelation(relation) : !NonTextRelation(relation))
        RefuseRelation(column, relation, false);
    }

    for (TRvsColumn* testColumn : columns) {
      TFilterCell cell{testColumn,
                       testColumn->DataType(),
                       testColumn->Attributes().Contains(caZeroEmpty),
                       0,
                       0,
                       0,
                       0,
                       {}};
      if (!hasList && !test->CustomMatch && !nullTest) {
        InterfacePtr<IInterface> valueObject;
        InterfacePtr<IInterface> addonObject;
        cell.ValueOffset = int32_t(test->Value.size());
        cell.ValueTag = AppendConverted(test->Value, cell.Type, param->Value(), &valueObject);
        cell.AddonOffset = int32_t(test->Value.size());
        cell.AddonTag = relation == prBW
                            ? AppendConverted(test->Value, cell.Type, param->Addon(), &addonObject)
                            : 0;
        for (InterfacePtr<IInterface>* object : {&valueObject, &addonObject})
          if (*object)
            test->Ifaces.push_back(std::move(*object));
        if (testColumn == column)
          test->IsNullValue = cell.ValueTag < 0 || cell.AddonTag < 0;
        cell.ValueTag = std::max(cell.ValueTag, 0);
        cell.AddonTag = std::max(cell.AddonTag, 0);
        if ((relation == prCS || relation == prNS) && IsAnsiText(cell.Type)) {
          const uint8_t* upper = RvsCharTables().Upper;
          cell.UpperValue = test->Value.mid(cell.ValueOffset, cell.ValueTag);
          for (char& c : cell.UpperValue)
            c = char(upper[uint8_t(c)]);
        }
      }
      test->Cells.push_back(cell);
    }
    if (columns.size() > 1) {
      test->Columns = std::make_unique<TFilterColumns>();
      for (TRvsColumn* testColumn : columns)
        test->Columns->Add(testColumn);
    }
    fItems.push_back(std::move(test));
  }
}

// ----- filter lists -----------------------------------------------------------------------

TCustomFilter* TFilterList::Items(int index) const {
  if (index < 0 || index >= Count())
    RvsListIndexError(index);
  return fFilters[size_t(index)].get();
}

int TFilterList::Add(std::unique_ptr<TCustomFilter> filter) {
  fFilters.push_back(std::move(filter));
  return Count() - 1;
}

void TFilterList::Delete(int index) {
  Items(index);
  fFilters.erase(fFilters.begin() + index);
}

bool TFilterList::Match(TRvsRecord* row) const {
  for (const std::unique_ptr<TCustomFilter>& filter : fFilters)
    if (!filter->Match(row))
      return false;
  return true;
}

bool TAnyFilterList::Match(TRvsRecord* row) const {
  if (fFilters.empty())
    return true;
  for (const std::unique_ptr<TCustomFilter>& filter : fFilters)
    if (filter->Match(row))
      return true;
  return false;
}
