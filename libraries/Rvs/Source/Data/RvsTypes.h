#pragma once
// The vocabulary of the data-table engine: column data-type codes with their storage widths,
// the attribute, occurrence, compare, sort, locate, record-state and record-flag sets, the
// interfaces a custom value may implement, and the conversion of stored values to and from
// variants and their comparison.
//
// Stored values are the bytes of a record cell: little-endian, unaligned, always read and
// written through LoadCell and StoreCell (RvsRecords.h).

#include "Platform/Rtl/Variant.h"

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <type_traits>

// A small set over an enumeration of at most 8 x sizeof(Bits) values, stored as its bits.
template <class E, class Bits> class TRvsSet {
 public:
  constexpr TRvsSet() = default;
  constexpr TRvsSet(std::initializer_list<E> items) {
    for (E item : items)
      fBits |= Bit(item);
  }
  static constexpr TRvsSet FromBits(Bits bits) {
    TRvsSet set;
    set.fBits = bits;
    return set;
  }
  constexpr Bits ToBits() const { return fBits; }
  constexpr bool Contains(E item) const { return (fBits & Bit(item)) != 0; }
  constexpr bool ContainsAny(TRvsSet other) const { return (fBits & other.fBits) != 0; }
  constexpr bool Empty() const { return fBits == 0; }
  constexpr TRvsSet& Include(E item) {
    fBits |= Bit(item);
    return *this;
  }
  constexpr TRvsSet& Exclude(E item) {
    fBits &= Bits(~Bit(item));
    return *this;
  }
  constexpr TRvsSet& Set(E item, bool on) { return on ? Include(item) : Exclude(item); }
  friend constexpr TRvsSet operator|(TRvsSet a, TRvsSet b) {
    return FromBits(Bits(a.fBits | b.fBits));
  }
  friend constexpr TRvsSet operator&(TRvsSet a, TRvsSet b) {
    return FromBits(Bits(a.fBits & b.fBits));
  }
  // The symmetric difference: what one set holds and the other does not.
  friend constexpr TRvsSet operator^(TRvsSet a, TRvsSet b) {
    return FromBits(Bits(a.fBits ^ b.fBits));
  }
  friend constexpr bool operator==(TRvsSet, TRvsSet) = default;

 private:
  static constexpr Bits Bit(E item) { return Bits(Bits(1) << unsigned(item)); }
  Bits fBits = 0;
};

// Column data-type codes; the numbers are fixed (stored tables carry them).
using TRvsDataType = uint8_t;
enum : TRvsDataType {
  dtUnknown = 0,
  dtBoolean = 1,
  dtShortInt = 2,
  dtSmallInt = 3,
  dtInteger = 4,
  dtInt64 = 5,
  dtByte = 6,
  dtWord = 7,
  dtCardinal = 8,
  dtUInt64 = 9, // carried and compared as signed 64-bit
  dtChars = 10, // Length bytes, zero-padded, no terminator
  dtDouble = 11,
  dtCurrency = 12,   // signed 64-bit count of 1/10000
  dtDateTime = 13,   // double, days since 1899-12-30
  dtDate = 14,       // signed 32-bit day number, 0001-01-01 is day 1
  dtTime = 15,       // 32-bit milliseconds since midnight
  dtString = 16,     // 2-byte count, Length bytes, a zero byte
  dtWideString = 17, // 2-byte count, Length UTF-16 units, a zero unit
  dtInternal = 18,
  dtPooledString = 19, // 8-byte reference to a dictionary string
  dtFixed = 20,        // 8-byte mantissa, 2-byte scale
  dtCustom = 21,       // 8-byte reference to an interface
};
constexpr TRvsDataType dtLastType = dtCustom;

// Codes 2..9, the only types that may auto-increment.
constexpr bool IsIntegerType(TRvsDataType type) {
  return type >= dtShortInt && type <= dtUInt64;
}
// Codes 10, 16, 17 and 19, the only types with a Length.
constexpr bool IsStringType(TRvsDataType type) {
  return type == dtChars || type == dtString || type == dtWideString || type == dtPooledString;
}
// Codes 10, 16 and 19, interchangeable when a foreign key meets its master column.
constexpr bool IsAnsiStringType(TRvsDataType type) {
  return type == dtChars || type == dtString || type == dtPooledString;
}
// Whether a column of type `a` may refer to a master column of type `b`.
constexpr bool DataTypesMatch(TRvsDataType a, TRvsDataType b) {
  return a == b || (IsAnsiStringType(a) && IsAnsiStringType(b));
}
// Cells that hold a counted reference, added and released when buffers are copied and freed.
constexpr bool IsReferenceType(TRvsDataType type) {
  return type == dtPooledString || type == dtCustom;
}

// Bytes of a cell of a fixed-width type; the string types' widths depend on Length (see
// DataTypeSize). 0 for dtUnknown, dtInternal and codes above dtCustom.
int DataTypeWidth(TRvsDataType type);
// Bytes of a cell of `type` for a column of `length` characters.
int DataTypeSize(TRvsDataType type, int length);
// The default display width: see TRvsColumn::DisplayWidth.
int DataTypeDisplayWidth(TRvsDataType type, int length, int precision);

enum TRvsAttribute : uint8_t {
  caAllowNull,
  caReadOnly,
  caAutoInc,
  caCalculated,
  caAutoTrim,
  caCaseless,
  caRowDecimals,
  caZeroEmpty,
  caDelayedCalc,
  caShowSign,
  caAlwaysRender,
  caVirtualKey,
  caDontStore,
  caCurrency,
  caLazyLookup,
};
using TRvsAttributes = TRvsSet<TRvsAttribute, uint16_t>;
// A change of any of these changes the table's structure.
constexpr TRvsAttributes caStructural = {caCalculated, caCaseless,  caDelayedCalc,
                                         caVirtualKey, caDontStore, caLazyLookup};

enum TRvsOccurence : uint8_t {
  coAutoInc,
  coCalculated,
  coCaseless,
  coHasDefault,
  coExpression,
  coReference,
  coLookupKey,
  coForeignKey,
  coDelayedCalc,
  coShortLookup,
  coVirtualKey,
  coMemoString,
  coDontStore,
  coLazyLookup,
  coCustomData,
};
using TRvsOccurences = TRvsSet<TRvsOccurence, uint16_t>;

enum TRvsCompareOption : uint8_t { coNoCase, coPartial, coUseRowID };
using TRvsCompareOptions = TRvsSet<TRvsCompareOption, uint8_t>;

enum TRvsSortOption : uint8_t { soNoCase, soDescending, soNoLookup };
using TRvsSortOptions = TRvsSet<TRvsSortOption, uint8_t>;

enum TRvsLocateOption : uint8_t {
  loNoCase,
  loPartial,
  loLastRow,
  loNearest,
  loNoKeyRow,
  loUseRowID
};
using TRvsLocateOptions = TRvsSet<TRvsLocateOption, uint8_t>;

enum TRvsRecordState : uint8_t {
  rsDetached,
  rsRegular,
  rsEditing,
  rsDestroy,
  rsDefaults,
  rsCalculate,
  rsForced,
  rsOriginal,
};
using TRvsRecordStates = TRvsSet<TRvsRecordState, uint8_t>;

enum TRvsRecordFlag : uint8_t { rfHighlight, rfSwapped };
using TRvsRecordFlags = TRvsSet<TRvsRecordFlag, uint8_t>;

enum TRvsVisibility : uint8_t { viNothing, viRegular, viSpecial };

// A dtCustom value that can be ordered against another dtCustom value.
class IRvsComparable : public virtual IInterface {
 public:
  // Below, at or above zero; `other` may be null.
  virtual int CompareWith(IInterface* other) = 0;
};

// A dtCustom value that can be exported and given to parameter lists.
class IRvsExportable : public virtual IInterface {
 public:
  // The value as a variant (an array, for instance).
  virtual Variant ExportValue() = 0;
};

// The custom data of a dtCustom column: how its values are shown.
class IRvsCustomData : public virtual IInterface {
 public:
  virtual QString FormatValue(IInterface* value) = 0;
};

// A stored value as a variant. `length` is the character count of the string types and is
// ignored by the others. dtUnknown and dtInternal raise DataTypeUnsupported.
void DataToVariant(Variant& value, TRvsDataType type, const void* data, int length);

// The inverse: writes `value` in the stored form of `type` into `buffer`, which has room for
// `capacity` bytes. `size` becomes the bytes (fixed types) or characters (string types)
// written; the 8-bit and wide string forms are followed by a zero terminator. Null or Empty
// writes nothing and leaves `size` unchanged. A dtCustom value is written as a reference
// that the buffer now holds (AddRef'ed). Returns false, writing nothing, when the value needs
// more room than `capacity`. Conversion failures raise CannotConvertValue; dtUnknown and
// dtInternal raise DataTypeUnsupported.
bool VariantToData(TRvsDataType type, const Variant& value, void* buffer, int capacity, int& size);

// The 8-bit (Windows-1251) text of a value for the 8-bit string types; an AnsiString variant
// keeps its bytes. Raises CannotConvertValue, also for a character the code page cannot hold.
QByteArray VariantToAnsi(const Variant& value);
// The UTF-16 text of a value for dtWideString; raises CannotConvertValue.
QString VariantToWide(const Variant& value);

// Compares two stored values of one type: below, at or above zero. `length1` and `length2`
// are the character counts of the string types.
int CompareData(TRvsDataType type, const void* data1, const void* data2, int length1, int length2,
                TRvsCompareOptions options);

// Day numbers of dtDate cells and milliseconds of dtTime cells.
int32_t DateTimeToDayNumber(TDateTime value);
TDateTime DayNumberToDateTime(int32_t day);
int32_t DateTimeToMilliseconds(TDateTime value);
TDateTime MillisecondsToDateTime(int32_t msecs);
