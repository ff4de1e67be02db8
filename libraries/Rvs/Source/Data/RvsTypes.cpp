/*
 * Turns Variants into the raw cells of a record buffer and back, and sizes and compares such cells
 * by data type. VariantToData writes a cell and reports its size; DataToVariant and CompareData
 * need that length again for text, while the other kinds have a width fixed by their type. Days
 * and times are split in one place, SplitDateTime, so that storing and comparing round alike.
 * Cells may be unaligned and are therefore reached through LoadCell, StoreCell or memcpy.
 * Conversion failures come out as engine errors.
 */
#include "libraries/Rvs/Source/Data/RvsTypes.h"

#include "Platform/Rtl/Win1251Text.h"
#include "libraries/Rvs/Source/Data/RvsErrors.h"
#include "libraries/Rvs/Source/Data/RvsRecords.h"
#include "libraries/Rvs/Source/Data/RvsStrUtils.h"
#include "libraries/Rvs/Source/Evaluator/Fixed.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace {

// Compares instead of subtracting, because the difference of two 64-bit values can overflow and
// that of unsigned ones wraps.
template <class T> int Order(T a, T b) {
  return a < b ? -1 : (b < a ? 1 : 0);
}

// An integer of a narrower kind; a value outside its range cannot be converted.
template <class T> T NarrowInteger(const Variant& value) {
  const int64_t wide = value.AsInt64();
  // The limits are widened to 64 bits for the test. For int8_t they are -128 and 127, so 200 is
  // refused, while uint8_t accepts it.
  if (wide < int64_t(std::numeric_limits<T>::min()) ||
      wide > int64_t(std::numeric_limits<T>::max()))
    RvsError("CannotConvertValue");
  return T(wide);
}

// An unsigned 64-bit value keeps its bits: 18446744073709551615 becomes -1, and casting back to
// unsigned restores it.
int64_t WideInteger(const Variant& value) {
  if (value.VarType() == varUInt64)
    return int64_t(value.AsUInt64());
  return value.AsInt64();
}

// Whole milliseconds of the time of day and the day number, the time rounded to the
// millisecond with a carry into the next day.
void SplitDateTime(double value, int64_t& day, int64_t& msecs) {
  // A value beyond 2^62 days either way (or NaN) is no date: it counts as the outermost day on
  // its side, so that such values still order and never overflow the conversion.
  constexpr double kNoDate = 4611686018427387904.0;
  // Written as a negated less-than so that NaN, for which every comparison is false, takes this
  // branch too.
  if (!(std::fabs(value) < kNoDate)) {
    day = std::isnan(value) ? 0 : int64_t(std::copysign(kNoDate, value));
    msecs = 0;
    return;
  }
  // The fraction counts as a magnitude, also before day zero: -1.25 gives day -1 + kDateDelta and
  // a quarter of a day, not three quarters.
  const double whole = std::trunc(value);
  day = int64_t(whole) + kDateDelta;
  msecs = std::llround(std::fabs(value - whole) * kMSecsPerDay);
  // Rounding can reach a full day, as with 1.9999999999. The carry moves away from zero, as the
  // fraction does: that value becomes day 2, and its negative day -2, both at midnight.
  if (msecs >= kMSecsPerDay) {
    msecs -= kMSecsPerDay;
    day += value < 0 ? -1 : 1;
  }
}

} // namespace

// Gives 0 for kinds whose size depends on a length, and for unknown ones. A pooled string has a
// fixed 8 bytes because its cell holds a reference, not the text.
int DataTypeWidth(TRvsDataType type) {
  switch (type) {
  case dtBoolean:
  case dtShortInt:
  case dtByte:
    return 1;
  case dtSmallInt:
  case dtWord:
    return 2;
  case dtInteger:
  case dtCardinal:
  case dtDate:
  case dtTime:
    return 4;
  case dtInt64:
  case dtUInt64:
  case dtDouble:
  case dtCurrency:
  case dtDateTime:
  case dtPooledString:
  case dtCustom:
    return 8;
  case dtFixed:
    return int(kFixedPackedSize);
  default:
    return 0;
  }
}

// Bytes of a cell for a text of the given length: for 10 characters dtChars takes 10, dtString 13
// and dtWideString 24. Other types ignore the length.
int DataTypeSize(TRvsDataType type, int length) {
  switch (type) {
  case dtChars:
    return length;
  case dtString:
    return length + 3;
  case dtWideString:
    return (length + 1) * 2 + 2;
  default:
    return DataTypeWidth(type);
  }
}

int DataTypeDisplayWidth(TRvsDataType type, int length, int precision) {
  // A length below 1 means none was given; 50 then lets the type's own limit decide, so an integer
  // column gets 11.
  const int l = length < 1 ? 50 : length;
  int width;
  switch (type) {
  case dtBoolean:
    width = 5;
    break;
  case dtShortInt:
    width = std::min(l, 4);
    break;
  case dtSmallInt:
    width = std::min(l, 6);
    break;
  case dtInteger:
    width = std::min(l, 11);
    break;
  case dtInt64:
    width = std::min(l, 21);
    break;
  case dtByte:
    width = std::min(l, 3);
    break;
  case dtWord:
    width = std::min(l, 5);
    break;
  case dtCardinal:
    width = std::min(l, 10);
    break;
  case dtUInt64:
    width = std::min(l, 20);
    break;
  case dtChars:
  case dtString:
  case dtWideString:
  case dtPooledString:
    width = l;
    break;
  case dtDouble:
    // With no length and no precision this is 16 + 2 = 18. A length of 5 gives 7, whatever larger
    // precision is set.
    width = std::min(l, precision < 1 ? 16 : precision) + 2;
    break;
  case dtCurrency:
  case dtFixed:
    width = std::min(l, precision < 1 ? 20 : precision) + 2;
    break;
  case dtDateTime:
    width = 27;
    break;
  case dtDate:
    width = 10;
    break;
  case dtTime:
    width = 8;
    break;
  default:
    width = 20;
    break;
  }
  // Caps long text columns: a length of 200 shows as 50.
  return std::min(width, 50);
}

int32_t DateTimeToDayNumber(TDateTime value) {
  int64_t day, msecs;
  // The time takes part through rounding: less than half a millisecond before midnight already
  // counts as the next day.
  SplitDateTime(value.Value, day, msecs);
  return int32_t(day);
}

TDateTime DayNumberToDateTime(int32_t day) {
  // Widened before the subtraction, which could overflow 32 bits for days near the lower limit.
  return TDateTime(double(int64_t(day) - kDateDelta));
}

int32_t DateTimeToMilliseconds(TDateTime value) {
  int64_t day, msecs;
  // The day is dropped, so the result lies from 0 to kMSecsPerDay - 1; a time that rounds up to
  // midnight gives 0.
  SplitDateTime(value.Value, day, msecs);
  return int32_t(msecs);
}

TDateTime MillisecondsToDateTime(int32_t msecs) {
  // The result lies on day zero: half of kMSecsPerDay gives 0.5.
  return TDateTime(double(msecs) / kMSecsPerDay);
}

QByteArray VariantToAnsi(const Variant& value) {
  // Text that is already bytes is returned as it stands, without a round trip through Unicode that
  // could change it.
  if (value.VarType() == varString)
    return value.AsAnsiString();
  try {
    return StringToWin1251(value.AsString());
  } catch (const ERvsError&) {
    // Engine errors keep their own message; other exceptions of the conversion become
    // CannotConvertValue. VariantToWide follows the same rule.
    throw;
  } catch (const Exception&) {
    RvsError("CannotConvertValue");
  }
}

QString VariantToWide(const Variant& value) {
  try {
    return value.AsString();
  } catch (const ERvsError&) {
    throw;
  } catch (const Exception&) {
    RvsError("CannotConvertValue");
  }
}

// The length counts bytes for dtChars, dtString and dtPooledString and 16-bit units for
// dtWideString; other types do not read it.
void DataToVariant(Variant& value, TRvsDataType type, const void* data, int length) {
  switch (type) {
  case dtBoolean:
    value = LoadCell<uint8_t>(data) != 0;
    return;
  case dtShortInt:
    value = LoadCell<signed char>(data);
    return;
  case dtSmallInt:
    value = LoadCell<short>(data);
    return;
  case dtInteger:
    value = LoadCell<int>(data);
    return;
  case dtInt64:
  case dtUInt64:
    value = LoadCell<long long>(data);
    return;
  case dtByte:
    value = LoadCell<unsigned char>(data);
    return;
  case dtWord:
    value = LoadCell<unsigned short>(data);
    return;
  case dtCardinal:
    value = LoadCell<unsigned>(data);
    return;
  case dtChars: {
    const char* chars = static_cast<const char*>(data);
    // A cell that starts with a zero byte is an empty text, whatever its length. A single
    // character comes from a ready-made table instead of a conversion.
    if (length < 1 || chars[0] == 0)
      value = QString();
    else if (length == 1)
      value = RvsCharTables().Text[uint8_t(chars[0])];
    else
      value = Win1251ToString(QByteArrayView(chars, length));
    return;
  }
  case dtDouble:
    value = LoadCell<double>(data);
    return;
  case dtCurrency:
    // Taken over as the scaled integer, so no digits are lost through a double.
    value = Currency::FromScaled(LoadCell<int64_t>(data));
    return;
  case dtDateTime:
    value = TDateTime(LoadCell<double>(data));
    return;
  case dtDate:
    value = DayNumberToDateTime(LoadCell<int32_t>(data));
    return;
  case dtTime:
    value = MillisecondsToDateTime(LoadCell<int32_t>(data));
    return;
  case dtString:
  case dtPooledString:
    // For a pooled string, data must point at the text itself, not at the cell that holds the
    // reference.
    value = Win1251ToString(QByteArrayView(static_cast<const char*>(data), length));
    return;
  case dtWideString: {
    QString text(length, Qt::Uninitialized);
    std::memcpy(text.data(), data, size_t(length) * 2);
    value = Variant::FromOleStr(std::move(text));
    return;
  }
  case dtFixed:
    value = VarFixedCreate(UnpackFixed(data));
    return;
  case dtCustom:
    value = InterfacePtr<IInterface>(LoadCell<IInterface*>(data));
    return;
  default:
    RvsError("DataTypeUnsupported");
  }
}

// Returns false when the buffer is too small, leaving buffer and size untouched. Size is in bytes,
// except for dtWideString, where it counts 16-bit units.
bool VariantToData(TRvsDataType type, const Variant& value, void* buffer, int capacity, int& size) {
  // A null or empty Variant succeeds without writing anything, so the caller has to mark the cell
  // as null itself. This comes before the type check and holds for unsupported types as well.
  if (value.IsNull() || value.IsEmpty())
    return true;
  if (type == dtUnknown || type == dtInternal || type > dtLastType)
    RvsError("DataTypeUnsupported");
  if (type == dtChars || type == dtString || type == dtPooledString) {
    const QByteArray bytes = VariantToAnsi(value);
    // The closing zero needs room but is not counted: "abc" needs a capacity of 4 and gives size
    // 3.
    if (bytes.size() + 1 > capacity)
      return false;
    std::memcpy(buffer, bytes.constData(), size_t(bytes.size()));
    static_cast<char*>(buffer)[bytes.size()] = 0;
    size = int(bytes.size());
    return true;
  }
  if (type == dtWideString) {
    const QString text = VariantToWide(value);
    // Capacity is in bytes here: "abc" needs (3 + 1) * 2 = 8 and gives size 3.
    if ((text.size() + 1) * 2 > capacity)
      return false;
    std::memcpy(buffer, text.utf16(), size_t(text.size()) * 2);
    StoreCell<char16_t>(buffer, size_t(text.size()) * 2, 0);
    size = int(text.size());
    return true;
  }
  const int width = DataTypeWidth(type);
  // Tested before the conversion, so a false return never leaves behind the reference taken for a
  // dtCustom value.
  if (width > capacity)
    return false;
  // Converted into a scratch cell first, so that a failure leaves the buffer as it was.
  alignas(8) unsigned char cell[16];
  try {
    switch (type) {
    case dtBoolean:
      StoreCell<uint8_t>(cell, 0, value.AsBoolean() ? 1 : 0);
      break;
    case dtShortInt:
      StoreCell(cell, 0, NarrowInteger<int8_t>(value));
      break;
    case dtSmallInt:
      StoreCell(cell, 0, NarrowInteger<int16_t>(value));
      break;
    case dtInteger:
      StoreCell(cell, 0, NarrowInteger<int32_t>(value));
      break;
    case dtByte:
      StoreCell(cell, 0, NarrowInteger<uint8_t>(value));
      break;
    case dtWord:
      StoreCell(cell, 0, NarrowInteger<uint16_t>(value));
      break;
    // Takes no range check, unlike the narrower kinds: -1 is stored as 4294967295.
    case dtCardinal:
      // The low four bytes of the 64-bit value.
      StoreCell(cell, 0, uint32_t(uint64_t(WideInteger(value))));
      break;
    case dtInt64:
    case dtUInt64:
      StoreCell(cell, 0, WideInteger(value));
      break;
    case dtDouble:
      StoreCell(cell, 0, value.AsDouble());
      break;
    case dtDateTime:
      StoreCell(cell, 0, value.AsDateTime().Value);
      break;
    case dtCurrency:
      StoreCell(cell, 0, value.AsCurrency().Value);
      break;
    case dtDate:
      StoreCell(cell, 0, DateTimeToDayNumber(value.AsDateTime()));
      break;
    case dtTime:
      StoreCell(cell, 0, DateTimeToMilliseconds(value.AsDateTime()));
      break;
    case dtFixed:
      PackFixed(VarToFixed(value), cell);
      break;
    case dtCustom: {
      InterfacePtr<IInterface> reference = value.AsInterface();
      // The cell holds a bare pointer, so it needs a reference of its own; the local one is
      // released at the end of this block. Whoever clears the cell must release it.
      IInterface* raw = reference.get();
      if (raw)
        raw->AddRef();
      StoreCell(cell, 0, raw);
      break;
    }
    default:
      RvsError("DataTypeUnsupported");
    }
  } catch (const ERvsError&) {
    throw;
  } catch (const Exception&) {
    RvsError("CannotConvertValue");
  }
  // Only now does the buffer change. The scratch cell must stay at least as large as the widest
  // type DataTypeWidth reports.
  std::memcpy(buffer, cell, size_t(width));
  size = width;
  return true;
}

// Only the sign of the result counts, since some branches return a difference and others -1, 0 or
// 1. With coPartial the two sides are not interchangeable: the second value is the shorter pattern
// that the first may go beyond.
int CompareData(TRvsDataType type, const void* data1, const void* data2, int length1, int length2,
                TRvsCompareOptions options) {
  switch (type) {
  case dtBoolean:
    return int(LoadCell<uint8_t>(data1)) - int(LoadCell<uint8_t>(data2));
  case dtShortInt:
    return Order(LoadCell<int8_t>(data1), LoadCell<int8_t>(data2));
  case dtSmallInt:
    return Order(LoadCell<int16_t>(data1), LoadCell<int16_t>(data2));
  case dtInteger:
  case dtDate:
    return Order(LoadCell<int32_t>(data1), LoadCell<int32_t>(data2));
  case dtInt64:
  case dtUInt64:
  case dtCurrency:
    return Order(LoadCell<int64_t>(data1), LoadCell<int64_t>(data2));
  case dtByte:
    return Order(LoadCell<uint8_t>(data1), LoadCell<uint8_t>(data2));
  case dtWord:
    return Order(LoadCell<uint16_t>(data1), LoadCell<uint16_t>(data2));
  case dtCardinal:
    return Order(LoadCell<uint32_t>(data1), LoadCell<uint32_t>(data2));
  case dtDouble: {
    const double a = LoadCell<double>(data1);
    const double b = LoadCell<double>(data2);
    if (std::isnan(a) || std::isnan(b))
      return 0;
    return Order(a, b);
  }
  case dtDateTime: {
    const double a = LoadCell<double>(data1);
    const double b = LoadCell<double>(data2);
    // Compares whole days only, so any two times of the same day match.
    if (options.Contains(coPartial))
      return Order(std::trunc(a), std::trunc(b));
    int64_t dayA, msA, dayB, msB;
    SplitDateTime(a, dayA, msA);
    SplitDateTime(b, dayB, msB);
    if (dayA != dayB)
      return Order(dayA, dayB);
    // Milliseconds are dropped after the split: 10:00:00.100 and 10:00:00.900 are equal, so they
    // also count as the same key value.
    return Order(msA / 1000, msB / 1000);
  }
  case dtTime:
    // Whole seconds again, as for dtDateTime: 1000 and 1999 both give 1 and compare equal.
    return Order(LoadCell<int32_t>(data1) / 1000, LoadCell<int32_t>(data2) / 1000);
  case dtChars:
  case dtString:
  case dtPooledString: {
    const bool noCase = options.Contains(coNoCase);
    const char* a = static_cast<const char*>(data1);
    const char* b = static_cast<const char*>(data2);
    if (length1 == 1 && length2 == 1)
      return CompareAnsiChar(uint8_t(a[0]), uint8_t(b[0]), noCase);
    // Only the second value's length is compared: "Ivanov" matches "Ivan", but "Ivan" against
    // "Ivanov" takes the full comparison below.
    if (options.Contains(coPartial) && length1 > length2)
      return CompareAnsi(a, b, length2, noCase);
    return CompareAnsi(a, length1, b, length2, noCase);
  }
  case dtWideString: {
    const bool noCase = options.Contains(coNoCase);
    // Cells are unaligned: compare unit by unit through LoadCell.
    const int limit = std::min(length1, length2);
    for (int i = 0; i < limit; ++i) {
      char16_t ca = LoadCell<char16_t>(data1, size_t(i) * 2);
      char16_t cb = LoadCell<char16_t>(data2, size_t(i) * 2);
      if (noCase) {
        // Folding covers a to z; other letters compare by their code units even with coNoCase.
        ca = (ca >= u'a' && ca <= u'z') ? char16_t(ca - 32) : ca;
        cb = (cb >= u'a' && cb <= u'z') ? char16_t(cb - 32) : cb;
      }
      if (ca != cb)
        return int(ca) - int(cb);
    }
    // With coPartial a longer first value matches on the second's length.
    if (options.Contains(coPartial) && length1 > length2)
      return 0;
    // The common part is equal, so the shorter text comes first: "ab" against "abc" gives -1.
    return length1 - length2;
  }
  case dtFixed:
    return CompareFixed(UnpackFixed(data1), UnpackFixed(data2));
  case dtCustom: {
    IInterface* a = LoadCell<IInterface*>(data1);
    IInterface* b = LoadCell<IInterface*>(data2);
    // The first value supplies the comparison. A null reference or an object without
    // IRvsComparable raises an error, while the second value is passed on as it is, null included.
    auto* comparable = dynamic_cast<IRvsComparable*>(a);
    if (!comparable)
      RvsError("CannotCompareValue");
    return comparable->CompareWith(b);
  }
  default:
    RvsError("CannotCompareValue");
  }
}
