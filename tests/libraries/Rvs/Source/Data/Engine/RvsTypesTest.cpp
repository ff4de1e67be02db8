/*
 * Checks how typed values are stored as raw bytes, read back, compared and measured, along with
 * the error texts and date arithmetic beneath. VariantToData writes a cell and reports its size,
 * DataToVariant rebuilds a variant from that cell and size, and CompareData works on two cells
 * directly without variants. The helpers build such cells from plain values, so a comparison case
 * fits on one line. Fixed-point variants need their type registered first, which the fixture does
 * once for the suite. Custom cells hold interface pointers, so reference counts matter there.
 */
#include "libraries/Rvs/Source/Data/RvsTypes.h"
#include "libraries/Rvs/Source/Data/RvsErrors.h"
#include "libraries/Rvs/Source/Evaluator/Fixed.h"
#include "tests/support/ErrorText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace {

class RvsTypesTest : public ::testing::Test {
 protected:
  // Runs once before the first test of the suite; the cases create fixed variants and ask for
  // their type code, which depends on this registration.
  static void SetUpTestSuite() { RegisterFixedVariantType(); }
};

// Writes a value and reads it back through the stored form.
Variant RoundTrip(TRvsDataType type, const Variant& value, int* written = nullptr) {
  // The buffer is filled with a non-zero pattern and the size starts at an impossible value, so a
  // terminator or size that was never written is not mistaken for a good one.
  unsigned char buffer[128];
  std::memset(buffer, 0xCC, sizeof(buffer));
  int size = -7;
  EXPECT_TRUE(VariantToData(type, value, buffer, int(sizeof(buffer)), size));
  if (written)
    *written = size;
  Variant result;
  DataToVariant(result, type, buffer, size);
  return result;
}

class TComparableValue : public IRvsComparable {
 public:
  explicit TComparableValue(int value) : fValue(value) {}
  // The other object must be a TComparableValue too, since the result of the cast is used at once.
  // The difference gives the sign: 1 against 2 yields -1.
  int CompareWith(IInterface* other) override {
    return fValue - dynamic_cast<TComparableValue*>(other)->fValue;
  }

 private:
  int fValue;
};

// Implements no comparison, so it can be stored in a custom cell but CompareData has to refuse it.
class TPlainValue : public IInterface {};

TEST_F(RvsTypesTest, EveryTypeRoundTripsThroughItsStoredForm) {
  struct Case {
    TRvsDataType type;
    Variant in;
    TVarType outType;
    Variant expected;
    int size;
  };
  // One moment with both a date and a time serves three types: dtDateTime keeps it whole, dtDate
  // drops the time and dtTime drops the day.
  const TDateTime moment = EncodeDateTime(2024, 2, 29, 13, 45, 10, 250);
  // The size is what VariantToData reports, not the room the cell takes. For text it counts
  // characters without the terminator: "abc ЖЁ" gives 6 at one byte each, and "wide €" also gives
  // 6 although its characters are two bytes wide.
  const Case cases[] = {
      {dtBoolean, true, varBoolean, true, 1},
      {dtBoolean, 0, varBoolean, false, 1},
      {dtShortInt, -5, varShortInt, (signed char)(-5), 1},
      {dtSmallInt, -300, varSmallint, short(-300), 2},
      {dtInteger, -2000000000, varInteger, -2000000000, 4},
      {dtInt64, (long long)(-9000000000000LL), varInt64, (long long)(-9000000000000LL), 8},
      {dtByte, 200, varByte, (unsigned char)200, 1},
      {dtWord, 65000, varWord, (unsigned short)65000, 2},
      {dtCardinal, 4000000000u, varLongWord, 4000000000u, 4},
      // Above the largest signed 64-bit value: read back as a negative Int64.
      {dtUInt64, (unsigned long long)(0x8000000000000001ULL), varInt64,
       (long long)(std::numeric_limits<long long>::min() + 1), 8},
      {dtChars, QStringLiteral("Цена"), varUString, QStringLiteral("Цена"), 4},
      {dtDouble, 1.25, varDouble, 1.25, 8},
      {dtCurrency, Currency::FromScaled(-123456), varCurrency, Currency::FromScaled(-123456), 8},
      {dtDateTime, moment, varDate, moment, 8},
      {dtDate, moment, varDate, EncodeDate(2024, 2, 29), 4},
      {dtTime, moment, varDate, EncodeTime(13, 45, 10, 250), 4},
      {dtString, QStringLiteral("abc ЖЁ"), varUString, QStringLiteral("abc ЖЁ"), 6},
      {dtWideString, QStringLiteral("wide €"), varOleStr, QStringLiteral("wide €"), 6},
      {dtPooledString, QStringLiteral("pool"), varUString, QStringLiteral("pool"), 4},
      {dtFixed, VarFixedCreate(TFixed(-12345, 3)), VarFixed(), VarFixedCreate(TFixed(-12345, 3)),
       10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.type));
    int size = 0;
    const Variant out = RoundTrip(c.type, c.in, &size);
    // Type and value are checked separately, so a right value that comes back in the wrong variant
    // type still fails.
    EXPECT_EQ(out.VarType(), c.outType);
    EXPECT_EQ(size, c.size);
    EXPECT_TRUE(VarSameValue(out, c.expected)) << out.AsString().toStdString();
  }
}

TEST_F(RvsTypesTest, FixedKeepsItsScaleAndCustomKeepsItsObject) {
  // 1500 at scale 3 is 1.500. Reducing it to 15 at scale 1 would keep the number but lose the
  // scale, so both parts are checked.
  const Variant fixed = RoundTrip(dtFixed, VarFixedCreate(TFixed(1500, 3)));
  EXPECT_EQ(VarToFixed(fixed).Value, 1500);
  EXPECT_EQ(VarToFixed(fixed).Scale, 3);

  auto object = MakeInterface<TPlainValue>();
  unsigned char cell[8];
  int size = 0;
  ASSERT_TRUE(VariantToData(dtCustom, Variant(object), cell, 8, size));
  EXPECT_EQ(size, 8);
  EXPECT_EQ(object->RefCount(), 2); // the cell holds a reference of its own
  Variant back;
  DataToVariant(back, dtCustom, cell, 8);
  EXPECT_EQ(back.AsInterface().get(), object.get());
  // The cell is plain bytes and releases nothing by itself. Its pointer is copied out and released
  // by hand, then the variant is cleared, which leaves the one reference held by the local object.
  IInterface* raw;
  std::memcpy(&raw, cell, 8);
  raw->Release();
  back.Clear();
  EXPECT_EQ(object->RefCount(), 1);
}

TEST_F(RvsTypesTest, ConversionFailuresAndUnsupportedTypes) {
  unsigned char buffer[16] = {};
  // Null and empty variants report success but leave the size alone, so 99 survives both calls. A
  // caller has to deal with null before relying on the size.
  int size = 99;
  EXPECT_TRUE(VariantToData(dtInteger, Null(), buffer, 16, size));
  EXPECT_EQ(size, 99);
  EXPECT_TRUE(VariantToData(dtInteger, Variant(), buffer, 16, size));
  EXPECT_EQ(size, 99);

  const auto message = [](auto&& f) { return tt_test::ErrorText<ERvsError>(f); };
  std::memset(buffer, 0x5A, sizeof(buffer));
  EXPECT_EQ(message([&] { VariantToData(dtInteger, QStringLiteral("abc"), buffer, 16, size); }),
            "Cannot convert value to column datatype");
  EXPECT_EQ(buffer[0], 0x5A); // unchanged on failure
  // A value outside a narrow type's range is refused rather than cut.
  EXPECT_EQ(message([&] { VariantToData(dtShortInt, 300, buffer, 16, size); }),
            "Cannot convert value to column datatype");
  // A character the code page cannot hold is refused, never written as "?".
  EXPECT_EQ(message([&] { VariantToData(dtString, QStringLiteral("日本"), buffer, 16, size); }),
            "Cannot convert value to column datatype");
  EXPECT_EQ(message([&] { VariantToData(dtInternal, 1, buffer, 16, size); }),
            "Unsupported datatype!!!");
  Variant v;
  EXPECT_EQ(message([&] { DataToVariant(v, dtUnknown, buffer, 0); }), "Unsupported datatype!!!");
  EXPECT_EQ(message([&] { CompareData(dtInternal, buffer, buffer, 0, 0, {}); }),
            "Data type not supported in comparison");
  auto plain = MakeInterface<TPlainValue>();
  // A custom cell contains the pointer, so CompareData takes the address of the pointer and not
  // the pointer itself.
  IInterface* raw = plain.get();
  EXPECT_EQ(message([&] { CompareData(dtCustom, &raw, &raw, 8, 8, {}); }),
            "Data type not supported in comparison");
  // A string that does not fit the room given is not written.
  EXPECT_FALSE(VariantToData(dtString, QStringLiteral("abcd"), buffer, 4, size));
  // Three characters and the closing zero fill the four bytes exactly, while "abcd" would need
  // five. Lack of room is reported by returning false, unlike a failed conversion, which throws.
  EXPECT_TRUE(VariantToData(dtString, QStringLiteral("abc"), buffer, 4, size));
  EXPECT_EQ(buffer[3], 0);
}

TEST_F(RvsTypesTest, CharsReadUpToTheirFirstZeroAndSingleCharactersComeFromTheTable) {
  // The leading zero ends the text at once, although three bytes are passed as the size.
  const char bytes[] = {0, 'X', 'Y'};
  Variant v;
  DataToVariant(v, dtChars, bytes, 3);
  EXPECT_EQ(v.AsString(), QString());
  const char yo[] = {char(0xA8)};
  DataToVariant(v, dtChars, yo, 1);
  EXPECT_EQ(v.AsString(), QStringLiteral("Ё"));
}

// T must have the width and signedness of the stored form, because CompareData sees just the
// addresses of the two copies and their sizes.
template <class T> int CompareValues(TRvsDataType type, T a, T b, TRvsCompareOptions options = {}) {
  return CompareData(type, &a, &b, int(sizeof(T)), int(sizeof(T)), options);
}

// Passes the text lengths without the terminator, matching the sizes VariantToData reports for
// strings.
int CompareText(TRvsDataType type, const QByteArray& a, const QByteArray& b,
                TRvsCompareOptions options = {}) {
  return CompareData(type, a.constData(), b.constData(), int(a.size()), int(b.size()), options);
}

// Reduces a result to -1, 0 or 1, so that the expectations rest on its direction and not on its
// magnitude.
int Sign(int x) {
  return (x > 0) - (x < 0);
}

TEST_F(RvsTypesTest, CompareFollowsEachTypesRules) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // The first two differ by 800 ms within one second. Noon and evening share a day, while evening
  // and the next day are five hours apart but across midnight, so a partial match has to go by
  // calendar day and not by distance.
  const double noon = EncodeDateTime(2024, 5, 1, 12, 0, 0, 100).Value;
  const double noonLater = EncodeDateTime(2024, 5, 1, 12, 0, 0, 900).Value;
  const double evening = EncodeDateTime(2024, 5, 1, 20, 0, 0, 0).Value;
  const double nextDay = EncodeDateTime(2024, 5, 2, 1, 0, 0, 0).Value;
  struct Case {
    const char* name;
    int result;
    int expected;
  };
  // Times are compared in whole seconds: 43200100 and 43200900 ms both give second 43200, while
  // 43201000 gives 43201. NaN ties with the number on either side. Partial text matching is
  // one-sided: "ABCD" matches the key "AB" on the right, but "AB" on the left still sorts before
  // "ABCD". The unsigned 64-bit value with its top bit set is read as the lowest signed one, so it
  // comes before 1.
  const Case cases[] = {
      {"bool", CompareValues<uint8_t>(dtBoolean, 1, 0), 1},
      {"shortint signed", CompareValues<int8_t>(dtShortInt, -1, 1), -1},
      {"byte unsigned", CompareValues<uint8_t>(dtByte, 255, 1), 1},
      {"word unsigned", CompareValues<uint16_t>(dtWord, 65535, 1), 1},
      {"cardinal unsigned", CompareValues<uint32_t>(dtCardinal, 0xFFFFFFFFu, 1), 1},
      {"uint64 as signed", CompareValues<uint64_t>(dtUInt64, 0x8000000000000000ULL, 1), -1},
      {"currency", CompareValues<int64_t>(dtCurrency, -10000, 10000), -1},
      {"date", CompareValues<int32_t>(dtDate, 738000, 737999), 1},
      {"double", CompareValues<double>(dtDouble, 1.5, 2.5), -1},
      {"double NaN left", CompareValues<double>(dtDouble, nan, 2.5), 0},
      {"double NaN right", CompareValues<double>(dtDouble, 2.5, nan), 0},
      {"time same second", CompareValues<int32_t>(dtTime, 43200100, 43200900), 0},
      {"time next second", CompareValues<int32_t>(dtTime, 43200100, 43201000), -1},
      {"datetime same second", CompareValues<double>(dtDateTime, noon, noonLater), 0},
      {"datetime later", CompareValues<double>(dtDateTime, noon, evening), -1},
      {"datetime partial same day", CompareValues<double>(dtDateTime, noon, evening, {coPartial}),
       0},
      {"datetime partial next day",
       CompareValues<double>(dtDateTime, evening, nextDay, {coPartial}), -1},
      // Doubles that are no date still order by sign.
      {"datetime far after", CompareValues<double>(dtDateTime, 1e300, noon), 1},
      {"datetime far before", CompareValues<double>(dtDateTime, -1e300, noon), -1},
      {"datetime infinities", CompareValues<double>(dtDateTime, -HUGE_VAL, 1e300), -1},
      {"string partial prefix", Sign(CompareText(dtString, "ABCD", "AB", {coPartial})), 0},
      {"string partial shorter first", Sign(CompareText(dtString, "AB", "ABCD", {coPartial})), -1},
      {"string prefix by length", Sign(CompareText(dtString, "ABCD", "AB")), 1},
      {"string case", Sign(CompareText(dtString, "abc", "ABC")), -1},
      {"string no case", Sign(CompareText(dtString, "abc", "ABC", {coNoCase})), 0},
      {"chars one character", Sign(CompareText(dtChars, "b", "a")), 1},
      {"pooled cyrillic", Sign(CompareText(dtPooledString, "\xE0", "\xE1")), -1}, // а < б
      // The Russian collation puts Cyrillic before Latin.
      {"cyrillic before latin", Sign(CompareText(dtString, "\xFF", "a")), -1},
      {"digits before letters", Sign(CompareText(dtString, "9", "A")), -1},
      {"cyrillic no case", Sign(CompareText(dtString, "\xFF", "\xDF", {coNoCase})), 0}, // я = Я
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Sign(c.result), c.expected);
  }

  // 150 at scale 2 and 15 at scale 1 are both 1.5, so they must be equal although their packed
  // bytes hold different values and scales.
  unsigned char a[10], b[10];
  PackFixed(TFixed(150, 2), a);
  PackFixed(TFixed(15, 1), b);
  EXPECT_EQ(CompareData(dtFixed, a, b, 10, 10, {}), 0);
  PackFixed(TFixed(-1, 0), b);
  EXPECT_GT(CompareData(dtFixed, a, b, 10, 10, {}), 0);

  // Lengths are given in characters, 4 and 3, not in bytes. With case ignored, the partial match
  // looks at "abc" alone and ties; without it the extra "d" decides, and swapping the sides gives
  // less even when partial.
  const std::u16string wideA = u"abcd";
  const std::u16string wideB = u"ABc";
  EXPECT_EQ(CompareData(dtWideString, wideA.data(), wideB.data(), 4, 3, {coPartial, coNoCase}), 0);
  EXPECT_GT(CompareData(dtWideString, wideA.data(), wideB.data(), 4, 3, {coNoCase}), 0);
  EXPECT_LT(CompareData(dtWideString, wideB.data(), wideA.data(), 3, 4, {coPartial, coNoCase}), 0);

  // The raw pointers are borrowed without adding a reference, so both objects must outlive the
  // comparison. CompareData reaches CompareWith through them.
  auto one = MakeInterface<TComparableValue>(1);
  auto two = MakeInterface<TComparableValue>(2);
  IInterface* rawOne = one.get();
  IInterface* rawTwo = two.get();
  EXPECT_LT(CompareData(dtCustom, &rawOne, &rawTwo, 8, 8, {}), 0);
}

TEST_F(RvsTypesTest, WidthsAndDisplayWidths) {
  // A string cell needs three bytes beyond its declared length, 32 + 3 = 35, and a wide one four
  // beyond two per character, 10 * 2 + 4 = 24. Chars take exactly their length. The declared
  // length of a pooled string does not widen its cell.
  EXPECT_EQ(DataTypeSize(dtString, 32), 35);
  EXPECT_EQ(DataTypeSize(dtWideString, 10), 24);
  EXPECT_EQ(DataTypeSize(dtChars, 7), 7);
  EXPECT_EQ(DataTypeSize(dtFixed, 0), 10);
  EXPECT_EQ(DataTypeSize(dtPooledString, 32), 8);
  EXPECT_EQ(DataTypeDisplayWidth(dtInteger, 0, 0), 11);
  EXPECT_EQ(DataTypeDisplayWidth(dtCurrency, 0, 0), 22);
  // The declared length of 80 is cut to 50 for display. A double shows its 15 digits plus two more
  // places, and an explicit width of 5 replaces the integer's default of 11.
  EXPECT_EQ(DataTypeDisplayWidth(dtString, 80, 0), 50);
  EXPECT_EQ(DataTypeDisplayWidth(dtDouble, 0, 15), 17);
  EXPECT_EQ(DataTypeDisplayWidth(dtInteger, 5, 0), 5);
  EXPECT_EQ(DataTypeDisplayWidth(dtDateTime, 0, 0), 27);
  EXPECT_EQ(DataTypeDisplayWidth(dtCustom, 0, 0), 20);
}

TEST_F(RvsTypesTest, ErrorMessagesByKey) {
  try {
    RvsErrorFmt("ColumnNotNull", QStringLiteral("T"), QStringLiteral("C"));
    FAIL();
  } catch (const ERvsError& e) {
    EXPECT_EQ(e.Message(), "Column \"T.C\" cannot contain null");
  }
  try {
    // An unknown key becomes the message itself, so a mistyped key still raises an error that
    // names it.
    RvsError("NoSuchKey");
    FAIL();
  } catch (const ERvsError& e) {
    EXPECT_EQ(e.Message(), "NoSuchKey");
  }
  // Every key of the table is found (the table is searched by bisection).
  const char* keys[] = {
      "NameNotFound",       "DuplicateName",       "TablePartOfStore",   "FieldPrimaryKey",
      "CannotRestructure",  "ColumnReadonly",      "ColumnNotNull",      "CannotModifyRecord",
      "CannotInsertRecord", "CannotDeleteRecord",  "RecordAlreadyEdits", "RecordStateInvalid",
      "DataBufferMismatch", "DataTypeUnsupported", "DataBufferOverflow", "CannotConvertValue",
      "CannotCompareValue", "CantCompareRecords",  "DuplicateRecords",   "InvalidUniqueKey",
      "UniqueViolated",     "CannotLookupVariant", "LookupReference",    "ColumnTypeInternal",
      "SinglePrimaryKey",   "DefaultViewChange",   "PrimaryViewChange",  "StreamReadError",
      "ColumnForeignKey",   "UnresolvedLookup",    "DataTypeMismatch",   "StaticLookupLong",
      "MaximumCapacity"};
  // Since a missing key comes back unchanged, a text different from the key shows that the lookup
  // found an entry.
  for (const char* key : keys)
    EXPECT_NE(RvsErrorMessage(key), QString::fromLatin1(key)) << key;
  EXPECT_EQ(RvsErrorMessage("UnresolvedLookup"), "#wrong lookup");
  EXPECT_EQ(RvsErrorMessage("DataTypeMismatch"), "%s.%s datatype doesn`t match %s.%s");
}

TEST_F(RvsTypesTest, DayNumbersAndMilliseconds) {
  // Day numbers count from 1 January of year 1 as day 1, and kDateDelta is the day number of
  // TDateTime zero. Adding it or taking it away converts between the two, as the + 2 giving 2.0
  // shows.
  EXPECT_EQ(DateTimeToDayNumber(TDateTime(0)), kDateDelta);
  EXPECT_EQ(DateTimeToDayNumber(EncodeDate(1, 1, 1)), 1);
  EXPECT_EQ(DateTimeToMilliseconds(EncodeTime(23, 59, 59, 999)), kMSecsPerDay - 1);
  EXPECT_EQ(DayNumberToDateTime(kDateDelta + 2).Value, 2.0);
  // Before the epoch the fraction counts away from zero.
  EXPECT_EQ(DateTimeToMilliseconds(TDateTime(-1.25)), kMSecsPerDay / 4);
  // The whole part is cut toward zero, giving -1 and not -2. Together with the fraction of 0.25
  // read as positive, -1.25 means six in the morning on the day before the epoch.
  EXPECT_EQ(DateTimeToDayNumber(TDateTime(-1.25)), kDateDelta - 1);
}

} // namespace
