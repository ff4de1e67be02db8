#pragma once
// Records of the data-table engine: one row of a table, its values held in packed record
// buffers laid out by the table's column list (see TRvsTableColumnList), with typed access
// by column (C), by position (I) and by name (N).
//
// A record owns two buffers: the committed one and, while it is edited, the proposed one.
// Cells that hold counted references (pooled strings, custom values) are added when a
// buffer is copied for an edit and released when a buffer is freed; Post exchanges the two.

#include "Libs/Win1251.h"
#include "libraries/Rvs/Source/Data/RvsColumns.h"
#include "libraries/Rvs/Source/Data/RvsDictionary.h"
#include "libraries/Rvs/Source/Data/RvsItems.h"
#include "libraries/Rvs/Source/Data/RvsTypes.h"
#include "libraries/Rvs/Source/Evaluator/Fixed.h"

#include <QString>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <new>
#include <string_view>
#include <type_traits>
#include <vector>

class TRvsCustomTable;

// The words of a table's records that its views keep their storage links in (see
// TRvsRecord::ViewLink): one word each for the first views that ask, while they live.
class TRvsViewLinkSlots {
 public:
  // A free word's number, or -1 when every word is taken.
  int Take();
  void Give(int slot);

 private:
  uint32_t fTaken = 0;
};

class TRvsRecord : public TRvsItem {
 public:
  // How many views of its table keep a link in a record.
  static constexpr int kViewLinks = 4;

  // A detached record with a zero-filled committed buffer (every column null). Tables make
  // records through NewRow, which counts them as orphans until they are inserted.
  explicit TRvsRecord(TRvsCustomTable* aTable);
  // The records NewRow makes come from their table's record blocks (see TRvsRecordBlocks):
  // the object with its committed buffer right behind it, zero-filled; `size` is the table's
  // RecordSize. Such a record goes back to its table's blocks when deleted.
  struct TInlineBuffer {
    size_t Size;
  };
  TRvsRecord(TRvsCustomTable* aTable, TInlineBuffer buffer);
  static void* operator new(size_t size);
  static void* operator new(size_t size, TRvsCustomTable* table);
  static void operator delete(TRvsRecord* row, std::destroying_delete_t);
  static void operator delete(void* block);
  static void operator delete(void* block, TRvsCustomTable* table);
  // Cancels an edit, tells the table, leaves the record list and frees the buffers.
  ~TRvsRecord() override;

  TRvsCustomTable* Table() const { return fTable; }
  TRvsRecordState RowState() const { return fRowState; }
  TRvsRecordState OldState() const { return fOldState; }
  int8_t Decimals() const { return fDecimals; }
  void SetDecimals(int8_t value) { fDecimals = value; }
  TRvsRecordFlags RowFlags() const { return fRowFlags; }
  // Keeps the record's own rfSwapped; announces acStatusChanged and marks the table modified.
  void SetRowFlags(TRvsRecordFlags value);
  uint32_t RowID() const { return fRowID; }
  void SetRowID(uint32_t value) { fRowID = value; }
  // The word in which the view holding `slot` (see TRvsViewLinkSlots) keeps where its
  // storage holds the record, so that the view finds the record's place without a look-up
  // of its own. Only the storage reads and writes it.
  uint64_t* ViewLink(int slot) { return &fViewLinks[slot]; }

  // The committed buffer, the proposed one (null unless editing) and the one reads and
  // writes use now. While the record is edited (rsEditing, and the temporary states taken
  // inside an edit, such as rsCalculate) that is the proposed buffer. While a post is
  // confirmed the buffers have been exchanged: the committed buffer holds the posted values
  // and is the one read, and the proposed buffer holds the values the record had before.
  // rsOriginal reads the values the record had before the edit: the committed buffer during
  // an edit, the proposed one while a post is confirmed.
  uint8_t* Original() const { return fOriginal; }
  uint8_t* Proposed() const { return fProposed; }
  uint8_t* ActiveBuffer() const {
    if (!fProposed)
      return fOriginal;
    const bool confirming = fOldState == rsEditing;
    if (fRowState == rsOriginal)
      return confirming ? fProposed : fOriginal;
    return confirming ? fOriginal : fProposed;
  }

  // Values as variants; Null for a null column.
  Variant GetDataC(TRvsColumn* column);
  Variant GetDataI(int index);
  Variant GetDataN(const QString& name);
  // Null or Empty makes the column null.
  void SetDataC(TRvsColumn* column, const Variant& value);
  void SetDataI(int index, const Variant& value);
  void SetDataN(const QString& name, const Variant& value);
  Variant operator[](const QString& name) { return GetDataN(name); }

  bool GetIsNullC(TRvsColumn* column);
  bool GetIsNullI(int index);
  bool GetIsNullN(const QString& name);
  void SetNullC(TRvsColumn* column);
  void SetNullI(int index);
  void SetNullN(const QString& name);

  // The committed value while the record is edited; RecordStateInvalid otherwise.
  Variant GetOldC(TRvsColumn* column);
  Variant GetOldI(int index);
  Variant GetOldN(const QString& name);

  // The record a reference column points to, or null.
  TRvsRecord* GetAsRowC(TRvsColumn* column);
  TRvsRecord* GetAsRowI(int index);
  TRvsRecord* GetAsRowN(const QString& name);

  // The raw value of a column: false when it is null. `data` points at the characters of the
  // string types (`size` their count) and at the cell of the others (`size` its bytes); a
  // calculated column that is not stored is computed into a scratch value of the table, valid
  // until the next such computation. A reference whose link cannot be followed gives `size`
  // -1. The data may be unaligned: read it with LoadCell.
  bool GetDataP(TRvsColumn* column, const void*& data, int& size);
  // Stores a raw value in the form GetDataP gives it (null `data` makes the column null),
  // behind the write guard. Strings longer than the column raise DataBufferOverflow.
  void SetDataP(TRvsColumn* column, const void* data, int size);

  // This record's value of `column` against the peer's: two nulls are equal and a null
  // orders after every value. Only coNoCase and coPartial of the options apply.
  int Compare(TRvsColumn* column, TRvsRecord* peer, TRvsCompareOptions options);
  void CopyValueC(TRvsColumn* target, TRvsRecord* sourceRow, TRvsColumn* sourceColumn);
  bool SameValueC(TRvsColumn* target, TRvsRecord* sourceRow, TRvsColumn* sourceColumn);
  // Values in column order; an Empty value leaves its column as it was.
  void SetValues(const std::vector<Variant>& values);
  void SetValues(std::initializer_list<Variant> values) { SetValues(std::vector<Variant>(values)); }

  QString Format(TRvsColumn* column);
  QString Format(int index);
  QString Format(const QString& name);

  void Edit();
  void Post();
  void Cancel();
  // Removes the record from its table's record list, which frees it.
  void Delete();

  // Computes the stored calculated columns (writes in rsCalculate).
  void CalculateColumns();
  // The value of a calculated column for this record.
  Variant CalculateColumn(TRvsColumn* column);

 private:
  friend class TRvsTableRecordList;
  friend class TRvsCustomTable;

  void CheckOwnTable(TRvsColumn* column, const char* operation) const;
  uint8_t* WriteGuard(TRvsColumn* column);
  void ReleaseBuffers();
  uint8_t* InlineBuffer() { return reinterpret_cast<uint8_t*>(this) + sizeof(TRvsRecord); }
  // Gives a buffer back: its references always, its memory unless it is the inline one.
  void FreeBuffer(uint8_t*& buffer);

  TRvsRecordState fRowState = rsDetached;
  TRvsRecordState fOldState = rsDetached;
  int8_t fDecimals = 0;
  TRvsRecordFlags fRowFlags;
  bool fInline = false;
  uint32_t fRowID = 0;
  TRvsCustomTable* fTable;
  // The committed and proposed buffers, owned by the record and allocated and freed by its
  // table (which adds and releases their references). A swapped-out record would hold its
  // file offset here instead; this engine keeps every record in memory.
  uint8_t* fOriginal = nullptr;
  uint8_t* fProposed = nullptr;
  uint64_t fViewLinks[kViewLinks] = {};
};

// ----- Cell access ----------------------------------------------------------------------
// The one reader and writer of the record buffer layout; records, tables, views, filters,
// grids and exporters go through these.
//
// A buffer is the column list's RecordSize bytes: first NullBytes bytes of null-flag words
// (32-bit, little-endian), then the cell of every stored column, back to back in column
// order, ActualSize bytes each (DataSize for a plain column). Offsets count from the first
// null-flag word; cells are unaligned. A column's flag is its NullMask bit in the word at its
// NullOffset: set means the column holds a value. The inline text forms: dtChars is Length
// 8-bit characters, zero-padded; dtString a 2-byte count, the 8-bit characters and a zero
// byte; dtWideString a 2-byte count, the UTF-16 characters and a zero character. Pooled
// strings and custom values hold a pointer (a counted dictionary item, an interface).

// A value of type T at `offset` bytes from `base`, which need not be aligned.
template <class T> T LoadCell(const void* base, size_t offset = 0) {
  static_assert(std::is_trivially_copyable_v<T>);
  const uint8_t* from = static_cast<const uint8_t*>(base) + offset;
  T value;
  // cppcheck-suppress pointerSize ; T may be a pointer type: the cell holds one
  std::memcpy(&value, from, sizeof(T)); // NOLINT(bugprone-sizeof-expression)
  return value;
}

// An integer cell (dtShortInt to dtUInt64) widened to 64 bits; a dtUInt64 keeps its bit
// pattern, since the engine carries and compares it as signed.
inline int64_t LoadIntegerCell(TRvsDataType type, const void* data) {
  switch (type) {
  case dtShortInt:
    return LoadCell<int8_t>(data); // NOLINT(bugprone-signed-char-misuse): a signed number
  case dtSmallInt:
    return LoadCell<int16_t>(data);
  case dtInteger:
    return LoadCell<int32_t>(data);
  case dtByte:
    return LoadCell<uint8_t>(data);
  case dtWord:
    return LoadCell<uint16_t>(data);
  case dtCardinal:
    return LoadCell<uint32_t>(data);
  default: // dtInt64, dtUInt64
    return LoadCell<int64_t>(data);
  }
}

// Stores `value` at `offset` bytes from `base`, which need not be aligned.
template <class T> void StoreCell(void* base, size_t offset, T value) {
  static_assert(std::is_trivially_copyable_v<T>);
  uint8_t* to = static_cast<uint8_t*>(base) + offset;
  // cppcheck-suppress pointerSize ; T may be a pointer type: the cell holds one
  std::memcpy(to, &value, sizeof(T)); // NOLINT(bugprone-sizeof-expression)
}

// The null flag of a column in a buffer: true when the column holds a value. A missing
// buffer, and a column without storage, read as null.
inline bool CellHasValue(const uint8_t* buffer, const TRvsColumn* column) {
  if (!buffer || column->NullMask() == 0)
    return false;
  return (LoadCell<uint32_t>(buffer, size_t(column->NullOffset())) & column->NullMask()) != 0;
}

// Sets or clears the null flag of a stored column; the other columns' flags stay.
inline void SetCellHasValue(uint8_t* buffer, const TRvsColumn* column, bool hasValue) {
  const size_t offset = size_t(column->NullOffset());
  uint32_t flags = LoadCell<uint32_t>(buffer, offset);
  flags = hasValue ? (flags | column->NullMask()) : (flags & ~column->NullMask());
  StoreCell(buffer, offset, flags);
}

// The value of a stored column read as its cell holds it, in the form GetDataP gives:
// false when null; `data` at the characters of the text types (`size` their count) and at
// the cell of the others (`size` DataSize). Not for columns computed on read or linked to
// another table's row, whose cells hold no value of their own.
inline bool ReadCellValue(const uint8_t* buffer, const TRvsColumn* column, const void*& data,
                          int& size) {
  if (!CellHasValue(buffer, column)) {
    data = nullptr;
    size = 0;
    return false;
  }
  const uint8_t* cell = buffer + column->DataOffset();
  switch (column->DataType()) {
  case dtChars: {
    const void* zero = std::memchr(cell, 0, size_t(column->Length()));
    size = zero ? int(static_cast<const uint8_t*>(zero) - cell) : column->Length();
    data = cell;
    return true;
  }
  case dtString:
  case dtWideString:
    size = LoadCell<uint16_t>(cell);
    data = cell + 2;
    return true;
  case dtPooledString:
    if (const auto* item = LoadCell<const TRvsHashItem*>(cell)) {
      data = item->Data();
      size = item->Length;
    } else {
      data = cell;
      size = 0;
    }
    return true;
  default:
    data = cell;
    size = column->DataSize();
    return true;
  }
}

// Writes `count` characters (8-bit, or UTF-16 for dtWideString) into the cell of a dtChars,
// dtString or dtWideString column in its stored form. `count` must not exceed the column's
// Length; the characters may overlap the cell. The null flag is left to the caller.
inline void StoreTextCell(uint8_t* buffer, const TRvsColumn* column, const void* chars, int count) {
  uint8_t* cell = buffer + column->DataOffset();
  switch (column->DataType()) {
  case dtChars:
    std::memmove(cell, chars, size_t(count));
    std::memset(cell + count, 0, size_t(column->Length() - count));
    return;
  case dtString:
    std::memmove(cell + 2, chars, size_t(count));
    StoreCell(cell, 0, uint16_t(count));
    cell[2 + count] = 0;
    return;
  default:
    std::memmove(cell + 2, chars, size_t(count) * 2);
    StoreCell(cell, 0, uint16_t(count));
    StoreCell(cell, 2 + size_t(count) * 2, char16_t(0));
    return;
  }
}

// ----- Typed cell readers ---------------------------------------------------------------
// One column's value of a record read in place, for the paths that read every row (decoding,
// keys, filling, painting) and must not make a Variant. Each gives exactly what the column's
// own value holds (GetDataC, and the text AsString makes of it), so that a key, a comparison
// or a drawn character made from a cell never differs from the value. All give false, and
// read nothing, for a null column and for a column of a type they do not read.
//
// - CellData: the value in the form GetDataP gives it.
// - CellValueBytes: the bytes that hold the value: the characters of the text types (two
//   bytes a unit for dtWideString), the cell of the others.
// - CellBytes: an 8-bit text column (dtChars, dtString, dtPooledString): the value's
//   Windows-1251 bytes. A dtChars cell ends at its first zero byte (its padding, no part of
//   the value), so a full-width cell gives all Length bytes; blanks stay, as in the value.
// - TrimmedCellBytes: CellBytes without what QString::trimmed removes from the value at
//   either end: blanks, the ASCII controls \t to \r and the no-break space (0xA0). A zero
//   byte inside a dtString is a character of the value and stays.
// - CellFirstChar: the first character of the value's text (a null row or column, a null
//   value and an empty text give false); in place for the text types.
// - CellInteger: an integer column (dtShortInt to dtUInt64) widened to 64 bits; dtUInt64 is
//   signed, as its value is.
// - CellFixed, CellCurrency, CellDouble: a dtFixed, dtCurrency or dtDouble column's value.

// A stored cell of the record's own table is read from the active buffer without GetDataP's
// dispatch; computed and linked columns, and another table's columns, go through GetDataP.
inline bool CellData(TRvsRecord* row, TRvsColumn* column, const void*& data, int& size) {
  const TRvsOccurences occurences = column->Occurences();
  if (column->Table() == row->Table() && column->DataOffset() >= 0 &&
      !occurences.Contains(coCalculated) && !occurences.Contains(coVirtualKey))
    return ReadCellValue(row->ActiveBuffer(), column, data, size);
  return row->GetDataP(column, data, size);
}

inline bool CellValueBytes(TRvsRecord* row, TRvsColumn* column, std::string_view& bytes) {
  const void* data = nullptr;
  int size = 0;
  if (!CellData(row, column, data, size) || size < 0)
    return false;
  const size_t count = column->DataType() == dtWideString ? size_t(size) * 2 : size_t(size);
  bytes = std::string_view(static_cast<const char*>(data), count);
  return true;
}

inline bool CellBytes(TRvsRecord* row, TRvsColumn* column, std::string_view& bytes) {
  if (!IsAnsiStringType(column->DataType()))
    return false;
  const void* data = nullptr;
  int size = 0;
  if (!CellData(row, column, data, size) || size < 0)
    return false;
  bytes = std::string_view(static_cast<const char*>(data), size_t(size));
  return true;
}

// The bytes whose characters QChar::isSpace calls white space, in Windows-1251.
constexpr bool IsTrimmedByte(char c) {
  const auto b = uint8_t(c);
  return b == ' ' || (b >= '\t' && b <= '\r') || b == 0xA0;
}

inline bool TrimmedCellBytes(TRvsRecord* row, TRvsColumn* column, std::string_view& bytes) {
  if (!CellBytes(row, column, bytes))
    return false;
  while (!bytes.empty() && IsTrimmedByte(bytes.back()))
    bytes.remove_suffix(1);
  while (!bytes.empty() && IsTrimmedByte(bytes.front()))
    bytes.remove_prefix(1);
  return true;
}

inline bool CellFirstChar(TRvsRecord* row, TRvsColumn* column, char16_t& ch) {
  if (!row || !column)
    return false;
  const TRvsDataType type = column->DataType();
  if (IsStringType(type)) {
    const void* data = nullptr;
    int size = 0;
    if (!CellData(row, column, data, size) || size <= 0)
      return false;
    ch = type == dtWideString ? LoadCell<char16_t>(data)
                              : Win1251::ToUnicode(LoadCell<unsigned char>(data));
    return true;
  }
  const Variant value = row->GetDataC(column);
  if (value.IsNull() || value.IsEmpty())
    return false;
  const QString text = value.AsString();
  if (text.isEmpty())
    return false;
  ch = text.at(0).unicode();
  return true;
}

inline bool CellInteger(TRvsRecord* row, TRvsColumn* column, int64_t& value) {
  const TRvsDataType type = column->DataType();
  if (!IsIntegerType(type))
    return false;
  const void* data = nullptr;
  int size = 0;
  if (!CellData(row, column, data, size))
    return false;
  value = LoadIntegerCell(type, data);
  return true;
}

inline bool CellFixed(TRvsRecord* row, TRvsColumn* column, TFixed& value) {
  if (column->DataType() != dtFixed)
    return false;
  const void* data = nullptr;
  int size = 0;
  if (!CellData(row, column, data, size))
    return false;
  value = TFixed(LoadCell<int64_t>(data), LoadCell<int16_t>(data, 8));
  return true;
}

inline bool CellCurrency(TRvsRecord* row, TRvsColumn* column, Currency& value) {
  if (column->DataType() != dtCurrency)
    return false;
  const void* data = nullptr;
  int size = 0;
  if (!CellData(row, column, data, size))
    return false;
  value = Currency::FromScaled(LoadCell<int64_t>(data));
  return true;
}

inline bool CellDouble(TRvsRecord* row, TRvsColumn* column, double& value) {
  if (column->DataType() != dtDouble)
    return false;
  const void* data = nullptr;
  int size = 0;
  if (!CellData(row, column, data, size))
    return false;
  value = LoadCell<double>(data);
  return true;
}
