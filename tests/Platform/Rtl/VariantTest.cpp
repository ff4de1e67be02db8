/*
 * Pins down the behaviour of the Variant value type: its kinds, conversions, comparisons,
 * arithmetic, interface and array payloads, and custom kinds. Much of it is tables of cases fed to
 * VarAsType, VarCompareValue, VarBinaryOp or VarUnaryOp. ExpectSame then checks the kind before
 * the value, so the right number in the wrong kind fails, and ExpectError checks the exception
 * class and the whole message. Custom kinds are handlers registered once per process through
 * static locals, and their type codes come from that registration, so a test takes the code from
 * the handler or the registration call rather than assuming a number.
 */
#include "Platform/Rtl/Variant.h"

#include "Platform/Rtl/DateTime.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <ostream>

// GoogleTest finds this printer by argument-dependent lookup, so it has to stand in the namespace
// of Variant and not in the unnamed one below.
void PrintTo(const Variant& v, std::ostream* os) {
  *os << VarTypeAsText(v.VarType()).toStdString();
  // Arrays and interfaces have no text form, so only their kind is printed. Any other kind that
  // refuses to become text, such as a custom one, raises an Exception that is swallowed, so that
  // printing a failure does not itself fail.
  if (!v.IsArray() && v.VarType() != varUnknown) {
    try {
      *os << " " << VarToStr(v).toStdString();
    } catch (const Exception&) {
    }
  }
}

namespace {

constexpr int64_t kInt64Max = std::numeric_limits<int64_t>::max();
constexpr int64_t kInt64Min = std::numeric_limits<int64_t>::min();
constexpr uint64_t kUInt64Max = std::numeric_limits<uint64_t>::max();

// Currency holds a whole number of ten-thousandths: 15000 is 1.5 and 1 is 0.0001.
Variant Cur(int64_t scaled) {
  return Variant(Currency::FromScaled(scaled));
}
// int64_t is long on some platforms and long long on others. The cast picks the same constructor
// everywhere.
Variant Int64(int64_t v) {
  return Variant(static_cast<long long>(v));
}
Variant UInt64(uint64_t v) {
  return Variant(static_cast<unsigned long long>(v));
}
Variant Str(const char* utf8) {
  return Variant(QString::fromUtf8(utf8));
}
// The bytes are 8-bit text in a Cyrillic code page, where \xC0 is the letter А. QByteArray stops
// at the first zero byte, so none may be embedded.
Variant Ansi(const char* bytes) {
  return Variant::FromAnsi(QByteArray(bytes));
}
// A date is a number of days counted from 12/30/1899, with the time of day as the fraction: 1.5 is
// noon on 12/31/1899.
Variant DateV(double value) {
  return Variant(TDateTime(value));
}

FormatSettings CommaSettings() {
  FormatSettings fs = FormatSettings::Invariant();
  fs.DecimalSeparator = u',';
  fs.ThousandSeparator = u' ';
  return fs;
}

// Same kind and the same value (strings by text, numbers exactly).
void ExpectSame(const Variant& actual, const Variant& expected) {
  // Kinds are compared first because the value checks below convert freely: Integer 5 and Int64 5
  // would pass as equal. They are compared as names to make a failure readable. ASSERT leaves this
  // helper only; the calling test goes on.
  ASSERT_EQ(VarTypeAsText(actual.VarType()), VarTypeAsText(expected.VarType()));
  // For these two kinds the kind is the whole value.
  if (expected.IsEmpty() || expected.IsNull())
    return;
  // Comparing interfaces as Variant values raises an invalid operation, so the pointers are
  // compared instead.
  if (expected.VarType() == varUnknown) {
    EXPECT_EQ(actual.AsInterface(), expected.AsInterface());
    return;
  }
  if (VarIsStr(expected)) {
    EXPECT_EQ(VarToStr(actual), VarToStr(expected));
    return;
  }
  // NaN differs from itself, also in VarCompareValue, so it needs its own check.
  if (expected.VarType() == varDouble && std::isnan(expected.AsDouble())) {
    EXPECT_TRUE(std::isnan(actual.AsDouble()));
    return;
  }
  EXPECT_EQ(VarCompareValue(actual, expected), vrEqual)
      << VarToStr(actual).toStdString() << " vs " << VarToStr(expected).toStdString();
}

// Runs `body` and checks that it raises E with `message`.
template <class E, class F> void ExpectError(F body, const char* message) {
  // The handler for E also takes classes derived from it, which lets a caller name a common base.
  // It must come before the std::exception handler, which reports an exception of the wrong class
  // as a failure instead of ending the test.
  try {
    body();
    ADD_FAILURE() << "no exception, expected: " << message;
  } catch (const E& e) {
    // The whole message is compared, so the kind names and their order in it count.
    EXPECT_EQ(e.Message(), QString::fromUtf8(message));
  } catch (const std::exception& e) {
    ADD_FAILURE() << "wrong exception: " << e.what() << ", expected: " << message;
  }
}

// ---------------------------------------------------------------------------------------

TEST(VariantKinds, CodesAndNames) {
  struct Case {
    Variant value;
    TVarType code;
    const char* name;
  };
  // The C++ type of the argument picks the kind: signed char makes a ShortInt, unsigned char a
  // Byte, float a Single, double a Double. An array's code is the element code combined with
  // varArray. VarArrayOf stores Variant elements even when it is given plain integers.
  const Case cases[] = {
      {Variant(), varEmpty, "Empty"},
      {Variant::Null(), varNull, "Null"},
      {Variant(true), varBoolean, "Boolean"},
      {Variant(static_cast<signed char>(-5)), varShortInt, "ShortInt"},
      {Variant(static_cast<unsigned char>(5)), varByte, "Byte"},
      {Variant(static_cast<short>(5)), varSmallint, "Smallint"},
      {Variant(static_cast<unsigned short>(5)), varWord, "Word"},
      {Variant(5), varInteger, "Integer"},
      {Variant(5u), varLongWord, "LongWord"},
      {Int64(5), varInt64, "Int64"},
      {UInt64(5), varUInt64, "UInt64"},
      {Variant(1.5f), varSingle, "Single"},
      {Variant(1.5), varDouble, "Double"},
      {Cur(15000), varCurrency, "Currency"},
      {DateV(1), varDate, "Date"},
      {Str("x"), varUString, "UnicodeString"},
      {Variant::FromOleStr("x"), varOleStr, "OleStr"},
      {Ansi("x"), varString, "String"},
      {Variant(InterfacePtr<IInterface>()), varUnknown, "Unknown"},
      {VarArrayOf({1, 2}), TVarType(varArray | varVariant), "Array Variant"},
      {VarArrayCreate(0, 1, varInteger), TVarType(varArray | varInteger), "Array Integer"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(VarType(c.value), c.code);
    EXPECT_EQ(VarTypeAsText(c.code), QString::fromLatin1(c.name));
  }
  EXPECT_EQ(VarTypeAsText(varDispatch), "Dispatch");
  // A code without a name is shown as a dollar sign and four hexadecimal digits.
  EXPECT_EQ(VarTypeAsText(0x0FF0), "$0FF0");
}

TEST(VariantKinds, TypeTests) {
  EXPECT_TRUE(VarIsEmpty(Variant()));
  EXPECT_FALSE(VarIsEmpty(Variant::Null()));
  EXPECT_TRUE(VarIsNull(Variant::Null()));
  EXPECT_FALSE(VarIsNull(Variant()));
  // Clear means Empty or a null interface. Null and an empty string are values, so they are not
  // clear.
  EXPECT_TRUE(VarIsClear(Variant()));
  EXPECT_TRUE(VarIsClear(Variant(InterfacePtr<IInterface>())));
  EXPECT_FALSE(VarIsClear(Variant::Null()));
  EXPECT_FALSE(VarIsClear(Str("")));

  // Boolean counts as numeric and ordinal, and Currency as numeric and float. Date is none of
  // these, although it converts to a number.
  for (const Variant& v : {Variant(true), Variant(static_cast<unsigned char>(1)), Variant(1),
                           UInt64(1), Variant(1.0f), Variant(1.0), Cur(1)})
    EXPECT_TRUE(VarIsNumeric(v)) << VarTypeAsText(v.VarType()).toStdString();
  for (const Variant& v : {Variant(), Variant::Null(), DateV(1), Str("1"), VarArrayOf({1})})
    EXPECT_FALSE(VarIsNumeric(v)) << VarTypeAsText(v.VarType()).toStdString();
  EXPECT_TRUE(VarIsOrdinal(Variant(true)));
  EXPECT_FALSE(VarIsOrdinal(Variant(1.0)));
  EXPECT_TRUE(VarIsFloat(Cur(1)));
  EXPECT_FALSE(VarIsFloat(DateV(1)));
  EXPECT_TRUE(VarIsStr(Str("")) && VarIsStr(Ansi("")) && VarIsStr(Variant::FromOleStr("")));
  EXPECT_FALSE(VarIsStr(Variant(1)));
  // An array without elements is still an array.
  EXPECT_TRUE(VarIsArray(VarArrayOf({})));
  EXPECT_FALSE(VarIsArray(Variant(1)));
}

TEST(VariantKinds, ScalarsLiveInline) {
  // A tag and a 24-byte payload: the size of a QString beside the tag.
  static_assert(sizeof(Variant) <= 32);
  const QString text = QStringLiteral("shared");
  // constData does not detach, so equal pointers prove that the characters were shared from the
  // local string through both Variants.
  const Variant a(text);
  const Variant b = a; // NOLINT(performance-unnecessary-copy-initialization): the copy is tested
  // Implicit sharing: the copy points at the same characters.
  EXPECT_EQ(b.AsString().constData(), text.constData());
}

// ---------------------------------------------------------------------------------------
// Conversions

struct ConversionCase {
  const char* name;
  Variant from;
  TVarType to;
  Variant expected;  // when error is null
  const char* error; // the exact message, or null
};

// The tables differ in length, so a range of pointers is passed. Each case stands on its own: a
// failure is reported under the case name and the loop goes on.
void RunConversions(const ConversionCase* begin, const ConversionCase* end,
                    const FormatSettings& fs) {
  for (auto c = begin; c != end; ++c) {
    SCOPED_TRACE(c->name);
    // Overflow errors and cast errors both reach the EVariantError handler, so the expected
    // message is what tells them apart.
    if (c->error) {
      ExpectError<EVariantError>([&] { VarAsType(c->from, c->to, fs); }, c->error);
    } else {
      // An exception that was not expected is turned into a failure of this case; otherwise it
      // would end the test and hide the remaining rows.
      try {
        ExpectSame(VarAsType(c->from, c->to, fs), c->expected);
      } catch (const std::exception& e) {
        ADD_FAILURE() << "raised: " << e.what();
      }
    }
  }
}

TEST(VariantConversion, FromIntegersToEveryKind) {
  // A number that does not fit raises an overflow naming both kinds: 300 is above Byte's 255, and
  // -1 fits no unsigned kind. Int64 max has no exact Double, so the nearest one, 2^63, is
  // expected. Int64 max does not fit Currency, because the value is stored multiplied by 10000. In
  // the error rows the expected value is left empty and not looked at.
  const ConversionCase cases[] = {
      {"5 to Smallint", Variant(5), varSmallint, Variant(static_cast<short>(5)), nullptr},
      {"5 to ShortInt", Variant(5), varShortInt, Variant(static_cast<signed char>(5)), nullptr},
      {"5 to Byte", Variant(5), varByte, Variant(static_cast<unsigned char>(5)), nullptr},
      {"5 to Word", Variant(5), varWord, Variant(static_cast<unsigned short>(5)), nullptr},
      {"5 to LongWord", Variant(5), varLongWord, Variant(5u), nullptr},
      {"5 to Int64", Variant(5), varInt64, Int64(5), nullptr},
      {"5 to UInt64", Variant(5), varUInt64, UInt64(5), nullptr},
      {"5 to Single", Variant(5), varSingle, Variant(5.0f), nullptr},
      {"5 to Double", Variant(5), varDouble, Variant(5.0), nullptr},
      {"5 to Currency", Variant(5), varCurrency, Cur(50000), nullptr},
      {"5 to Date", Variant(5), varDate, DateV(5), nullptr},
      {"5 to Boolean", Variant(5), varBoolean, Variant(true), nullptr},
      {"0 to Boolean", Variant(0), varBoolean, Variant(false), nullptr},
      {"5 to UnicodeString", Variant(5), varUString, Str("5"), nullptr},
      {"5 to OleStr", Variant(5), varOleStr, Variant::FromOleStr("5"), nullptr},
      {"-5 to String", Variant(-5), varString, Ansi("-5"), nullptr},
      {"5 to Empty", Variant(5), varEmpty, Variant(), nullptr},
      {"300 to Byte",
       Variant(300),
       varByte,
       {},
       "Overflow while converting variant of type (Integer) into type (Byte)"},
      {"-1 to LongWord",
       Variant(-1),
       varLongWord,
       {},
       "Overflow while converting variant of type (Integer) into type (LongWord)"},
      {"-1 to UInt64",
       Variant(-1),
       varUInt64,
       {},
       "Overflow while converting variant of type (Integer) into type (UInt64)"},
      {"Int64 max to Integer",
       Int64(kInt64Max),
       varInteger,
       {},
       "Overflow while converting variant of type (Int64) into type (Integer)"},
      {"Int64 max to UInt64", Int64(kInt64Max), varUInt64, UInt64(uint64_t(kInt64Max)), nullptr},
      {"Int64 max to text", Int64(kInt64Max), varUString, Str("9223372036854775807"), nullptr},
      {"Int64 min to text", Int64(kInt64Min), varUString, Str("-9223372036854775808"), nullptr},
      {"Int64 min to UInt64",
       Int64(kInt64Min),
       varUInt64,
       {},
       "Overflow while converting variant of type (Int64) into type (UInt64)"},
      {"Int64 max to Double", Int64(kInt64Max), varDouble, Variant(9223372036854775808.0), nullptr},
      {"Int64 max to Currency",
       Int64(kInt64Max),
       varCurrency,
       {},
       "Overflow while converting variant of type (Int64) into type (Currency)"},
      {"UInt64 max to Int64",
       UInt64(kUInt64Max),
       varInt64,
       {},
       "Overflow while converting variant of type (UInt64) into type (Int64)"},
      {"UInt64 max to text", UInt64(kUInt64Max), varUString, Str("18446744073709551615"), nullptr},
      {"UInt64 max to Double", UInt64(kUInt64Max), varDouble, Variant(18446744073709551616.0),
       nullptr},
      {"Byte 255 to ShortInt",
       Variant(static_cast<unsigned char>(255)),
       varShortInt,
       {},
       "Overflow while converting variant of type (Byte) into type (ShortInt)"},
  };
  RunConversions(std::begin(cases), std::end(cases), FormatSettings::Invariant());
}

TEST(VariantConversion, FromFloatsAndCurrency) {
  // NaN has no integer value. Its conversion must end in the overflow error and not in some
  // arbitrary number.
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // An exact half goes to the even neighbour: 2.5 gives 2, 3.5 gives 4. 2^63 is the first Double
  // beyond Int64 but still fits UInt64. 1e14 becomes 10^18 when scaled for Currency and fits 64
  // bits, while 1e15 becomes 10^19 and does not. The largest Currency, 922337203685477.5807,
  // rounds up to 922337203685478. Boolean tests for non-zero without rounding first, so 0.0001 is
  // True. Single 0.1 prints as "0.1", without the digits its Double value would show.
  const ConversionCase cases[] = {
      // Floating point to an integer rounds half to even.
      {"2.5 to Integer", Variant(2.5), varInteger, Variant(2), nullptr},
      {"3.5 to Integer", Variant(3.5), varInteger, Variant(4), nullptr},
      {"-2.5 to Integer", Variant(-2.5), varInteger, Variant(-2), nullptr},
      {"2.6 to Byte", Variant(2.6), varByte, Variant(static_cast<unsigned char>(3)), nullptr},
      {"1e300 to Int64",
       Variant(1e300),
       varInt64,
       {},
       "Overflow while converting variant of type (Double) into type (Int64)"},
      {"NaN to Integer",
       Variant(nan),
       varInteger,
       {},
       "Overflow while converting variant of type (Double) into type (Integer)"},
      {"2^63 to Int64",
       Variant(9223372036854775808.0),
       varInt64,
       {},
       "Overflow while converting variant of type (Double) into type (Int64)"},
      {"2^63 to UInt64", Variant(9223372036854775808.0), varUInt64, UInt64(9223372036854775808ull),
       nullptr},
      {"1e39 to Single",
       Variant(1e39),
       varSingle,
       {},
       "Overflow while converting variant of type (Double) into type (Single)"},
      {"Single 0.1 to text", Variant(0.1f), varUString, Str("0.1"), nullptr},
      {"Single 0.1 to Double", Variant(0.1f), varDouble, Variant(double(0.1f)), nullptr},
      {"1.5 to text", Variant(1.5), varUString, Str("1.5"), nullptr},
      {"0.1 to text", Variant(0.1), varUString, Str("0.1"), nullptr},
      {"1.5 to Boolean", Variant(1.5), varBoolean, Variant(true), nullptr},
      {"1.5 to Date", Variant(1.5), varDate, DateV(1.5), nullptr},
      // Double to Currency rounds to four decimals, half to even.
      {"1.23456 to Currency", Variant(1.23456), varCurrency, Cur(12346), nullptr},
      {"-1.23456 to Currency", Variant(-1.23456), varCurrency, Cur(-12346), nullptr},
      {"1e14 to Currency", Variant(1e14), varCurrency, Cur(1000000000000000000ll), nullptr},
      {"1e15 to Currency",
       Variant(1e15),
       varCurrency,
       {},
       "Overflow while converting variant of type (Double) into type (Currency)"},
      {"Currency 1.5 to Double", Cur(15000), varDouble, Variant(1.5), nullptr},
      {"Currency 2.5 to Integer", Cur(25000), varInteger, Variant(2), nullptr},
      {"Currency 3.5 to Integer", Cur(35000), varInteger, Variant(4), nullptr},
      {"Currency -0.0001 to text", Cur(-1), varUString, Str("-0.0001"), nullptr},
      {"Currency 100 to text", Cur(1000000), varUString, Str("100"), nullptr},
      {"Currency max to Int64", Cur(kInt64Max), varInt64, Int64(922337203685478), nullptr},
      {"Currency max to Integer",
       Cur(kInt64Max),
       varInteger,
       {},
       "Overflow while converting variant of type (Currency) into type (Integer)"},
      {"Currency to Boolean", Cur(1), varBoolean, Variant(true), nullptr},
  };
  RunConversions(std::begin(cases), std::end(cases), FormatSettings::Invariant());
}

TEST(VariantConversion, FromText) {
  // Text that is no number raises a cast error, but a whole number that is too large raises an
  // overflow. Surrounding spaces are accepted and empty text is refused. "12.5" rounds to 12 for
  // an Integer, half to even, yet "-0.00005" gives -0.0001 as Currency: here the half goes away
  // from zero. Dates are read month first, so "03/05/2024" is the fifth of March. For Boolean,
  // number text counts by being non-zero.
  const ConversionCase cases[] = {
      {"'42' to Integer", Str("42"), varInteger, Variant(42), nullptr},
      {"' 42 ' to Integer", Str(" 42 "), varInteger, Variant(42), nullptr},
      {"'12.5' to Integer rounds", Str("12.5"), varInteger, Variant(12), nullptr},
      {"'13.5' to Integer rounds", Str("13.5"), varInteger, Variant(14), nullptr},
      {"'abc' to Integer",
       Str("abc"),
       varInteger,
       {},
       "Could not convert variant of type (UnicodeString) into type (Integer)"},
      {"'' to Integer",
       Str(""),
       varInteger,
       {},
       "Could not convert variant of type (UnicodeString) into type (Integer)"},
      {"Int64 max text", Str("9223372036854775807"), varInt64, Int64(kInt64Max), nullptr},
      {"Int64 min text", Str("-9223372036854775808"), varInt64, Int64(kInt64Min), nullptr},
      {"2^63 text to Int64",
       Str("9223372036854775808"),
       varInt64,
       {},
       "Overflow while converting variant of type (UnicodeString) into type (Int64)"},
      {"UInt64 max text", Str("18446744073709551615"), varUInt64, UInt64(kUInt64Max), nullptr},
      {"'1.5' to Double", Str("1.5"), varDouble, Variant(1.5), nullptr},
      {"'1e3' to Double", Str("1e3"), varDouble, Variant(1000.0), nullptr},
      {"'x' to Double",
       Str("x"),
       varDouble,
       {},
       "Could not convert variant of type (UnicodeString) into type (Double)"},
      {"'1.23456' to Currency", Str("1.23456"), varCurrency, Cur(12346), nullptr},
      {"'-0.00005' to Currency", Str("-0.00005"), varCurrency, Cur(-1), nullptr},
      {"'x' to Currency",
       Str("x"),
       varCurrency,
       {},
       "Could not convert variant of type (UnicodeString) into type (Currency)"},
      {"'True' to Boolean", Str("True"), varBoolean, Variant(true), nullptr},
      {"'false' to Boolean", Str("false"), varBoolean, Variant(false), nullptr},
      {"'0' to Boolean", Str("0"), varBoolean, Variant(false), nullptr},
      {"'2' to Boolean", Str("2"), varBoolean, Variant(true), nullptr},
      {"'yes' to Boolean",
       Str("yes"),
       varBoolean,
       {},
       "Could not convert variant of type (UnicodeString) into type (Boolean)"},
      {"'12/29/1899 06:00:00' to Date", Str("12/29/1899 06:00:00"), varDate, DateV(-1.25), nullptr},
      {"'03/05/2024' to Date", Str("03/05/2024"), varDate, Variant(EncodeDate(2024, 3, 5)),
       nullptr},
      {"'x' to Date",
       Str("x"),
       varDate,
       {},
       "Could not convert variant of type (UnicodeString) into type (Date)"},
      {"OleStr to UnicodeString", Variant::FromOleStr("a"), varUString, Str("a"), nullptr},
      {"text to String", Str("Привет"), varString,
       Variant::FromAnsi(QByteArray("\xCF\xF0\xE8\xE2\xE5\xF2")), nullptr},
      {"String to text", Variant::FromAnsi(QByteArray("\xCF\xF0\xE8\xE2\xE5\xF2")), varUString,
       Str("Привет"), nullptr},
      // A character the code page cannot hold is not replaced by "?".
      {"CJK to String",
       Str("日本"),
       varString,
       {},
       "Could not convert variant of type (UnicodeString) into type (String)"},
      {"String '7' to Integer", Ansi("7"), varInteger, Variant(7), nullptr},
  };
  RunConversions(std::begin(cases), std::end(cases), FormatSettings::Invariant());
}

TEST(VariantConversion, DecimalSeparatorComesFromTheSettings) {
  // With a comma as decimal separator "1.5" is refused rather than read with the point as a
  // fallback. Integers read from text follow the settings too: "2,5" is 2.5, which rounds to 2.
  const ConversionCase cases[] = {
      {"'1,5' to Double", Str("1,5"), varDouble, Variant(1.5), nullptr},
      {"'1.5' to Double",
       Str("1.5"),
       varDouble,
       {},
       "Could not convert variant of type (UnicodeString) into type (Double)"},
      {"1.5 to text", Variant(1.5), varUString, Str("1,5"), nullptr},
      {"Single 0.25 to text", Variant(0.25f), varUString, Str("0,25"), nullptr},
      {"Currency 1.5 to text", Cur(15000), varUString, Str("1,5"), nullptr},
      {"'2,25' to Currency", Str("2,25"), varCurrency, Cur(22500), nullptr},
      {"'2,5' to Integer", Str("2,5"), varInteger, Variant(2), nullptr},
  };
  RunConversions(std::begin(cases), std::end(cases), CommaSettings());
  // The settings apply to the call they are passed to. The call without an argument still writes a
  // point.
  EXPECT_EQ(Variant(2.5).AsString(CommaSettings()), "2,5");
  EXPECT_EQ(Variant(2.5).AsString(), "2.5");
}

TEST(VariantConversion, BooleanEmptyAndNull) {
  // True is -1 as a number, which is why it overflows a Byte instead of becoming 1. Empty converts
  // to the zero value of each kind tried here: 0, 0.0, "", False or day 0.
  const ConversionCase cases[] = {
      // The classic Boolean is -1 as a number.
      {"True to Integer", Variant(true), varInteger, Variant(-1), nullptr},
      {"True to Double", Variant(true), varDouble, Variant(-1.0), nullptr},
      {"False to Integer", Variant(false), varInteger, Variant(0), nullptr},
      {"True to text", Variant(true), varUString, Str("True"), nullptr},
      {"False to text", Variant(false), varUString, Str("False"), nullptr},
      {"True to Byte",
       Variant(true),
       varByte,
       {},
       "Overflow while converting variant of type (Boolean) into type (Byte)"},
      {"Empty to Integer", Variant(), varInteger, Variant(0), nullptr},
      {"Empty to Double", Variant(), varDouble, Variant(0.0), nullptr},
      {"Empty to text", Variant(), varUString, Str(""), nullptr},
      {"Empty to Boolean", Variant(), varBoolean, Variant(false), nullptr},
      {"Empty to Date", Variant(), varDate, DateV(0), nullptr},
      {"Empty to Null", Variant(), varNull, Variant::Null(), nullptr},
      // Null converts to nothing but Null and Empty.
      {"Null to Integer",
       Variant::Null(),
       varInteger,
       {},
       "Could not convert variant of type (Null) into type (Integer)"},
      {"Null to text",
       Variant::Null(),
       varUString,
       {},
       "Could not convert variant of type (Null) into type (UnicodeString)"},
      {"Null to Boolean",
       Variant::Null(),
       varBoolean,
       {},
       "Could not convert variant of type (Null) into type (Boolean)"},
      {"Null to Empty", Variant::Null(), varEmpty, Variant(), nullptr},
      {"Integer to Dispatch",
       Variant(1),
       varDispatch,
       {},
       "Could not convert variant of type (Integer) into type (Dispatch)"},
  };
  RunConversions(std::begin(cases), std::end(cases), FormatSettings::Invariant());
  // VarToStr is the one conversion that takes Null: it gives the empty string.
  EXPECT_EQ(VarToStr(Variant::Null()), "");
  // The default replaces Null only. Empty still gives the empty string.
  EXPECT_EQ(VarToStrDef(Variant::Null(), "none"), "none");
  EXPECT_EQ(VarToStrDef(Variant(), "none"), "");
}

TEST(VariantConversion, DatesBeforeAndAfterTheEpoch) {
  // These fractions are exact in binary and fall on whole seconds, so the trip through text must
  // return exactly the same value.
  for (double value : {-1.25, -600000.75, 0.0, 0.25, 45356.5}) {
    SCOPED_TRACE(value);
    const Variant date = DateV(value);
    const QString text = VarToStr(date);
    SCOPED_TRACE(text.toStdString());
    EXPECT_EQ(text, DateTimeToStr(TDateTime(value)));
    // Reading the text back must restore both the Date kind and the value, including for days
    // before the epoch.
    ExpectSame(VarAsType(Str(text.toUtf8().constData()), varDate), date);
    EXPECT_EQ(date.AsDouble(), value);
  }
  // Before the epoch the whole part counts days backwards, but the fraction still counts forward
  // from midnight. -1.25 is therefore one day back, 12/29/1899, at 06:00, and not 18:00 on the day
  // before that.
  EXPECT_EQ(VarToStr(DateV(-1.25)), "12/29/1899 06:00:00");
  EXPECT_EQ(VarToDateTime(Str("12/30/1899")).Value, 0.0);
  // A date keeps its value as a number; Currency and Integer read as days.
  ExpectSame(VarAsType(Cur(15000), varDate), DateV(1.5));
  // -1.5 lies halfway between -1 and -2 and goes to the even one.
  ExpectSame(VarAsType(DateV(-1.5), varInteger), Variant(-2));
}

TEST(VariantConversion, OpaqueKindsDoNotConvert) {
  const InterfacePtr<IInterface> object = MakeInterface<IInterface>();
  const Variant intf(object);
  ExpectError<EVariantTypeCastError>(
      [&] { VarAsType(intf, varInteger); },
      "Could not convert variant of type (Unknown) into type (Integer)");
  ExpectError<EVariantTypeCastError>(
      [&] { VarToStr(intf); },
      "Could not convert variant of type (Unknown) into type (UnicodeString)");
  ExpectError<EVariantTypeCastError>(
      [&] { VarToStr(VarArrayOf({1})); },
      "Could not convert variant of type (Array Variant) into type (UnicodeString)");
  // Only the source kind matters here: a number has no interface to give, so the call raises
  // instead of returning null.
  ExpectError<EVariantTypeCastError>(
      [&] { Variant(5).AsInterface(); },
      "Could not convert variant of type (Integer) into type (Unknown)");
  // Empty is the exception: it reads as a null interface, and converting it to varUnknown gives a
  // Variant that holds a null interface.
  EXPECT_FALSE(Variant().AsInterface());
  EXPECT_EQ(intf.AsInterface(), object);
  ExpectSame(VarAsType(Variant(), varUnknown), Variant(InterfacePtr<IInterface>()));
}

// ---------------------------------------------------------------------------------------
// Comparisons

TEST(VariantCompare, OrderedResults) {
  struct Case {
    const char* name;
    Variant a, b;
    TVariantRelationship relation;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // Mixed numbers compare by exact value, not through a shared machine type. As Doubles, 2^53+1
  // and 2^53 would be equal, and as raw 64-bit patterns UInt64 max and -1 would be. Text against a
  // number is read as a number, so "10" is above 9, while two texts compare by characters, so "10"
  // is below "9". The order is by code unit: "a" is 97 and "B" is 66. 8-bit text is decoded first,
  // so \xC0 equals "А".
  const Case cases[] = {
      {"Empty, Empty", Variant(), Variant(), vrEqual},
      {"Null, Null", Variant::Null(), Variant::Null(), vrEqual},
      {"Null, Empty", Variant::Null(), Variant(), vrNotEqual},
      {"Empty, Null", Variant(), Variant::Null(), vrNotEqual},
      {"Empty, 0", Variant(), Variant(0), vrNotEqual},
      {"0, Empty", Variant(0), Variant(), vrNotEqual},
      {"Null, 1", Variant::Null(), Variant(1), vrNotEqual},
      {"1, 2", Variant(1), Variant(2), vrLessThan},
      {"2, 1.5", Variant(2), Variant(1.5), vrGreaterThan},
      {"Byte 200, ShortInt -1", Variant(static_cast<unsigned char>(200)),
       Variant(static_cast<signed char>(-1)), vrGreaterThan},
      {"Int64 max, UInt64 max", Int64(kInt64Max), UInt64(kUInt64Max), vrLessThan},
      {"UInt64 max, -1", UInt64(kUInt64Max), Variant(-1), vrGreaterThan},
      {"2^53+1, 2^53 as Double", Int64(9007199254740993), Variant(9007199254740992.0),
       vrGreaterThan},
      {"Currency 1.5, Double 1.5", Cur(15000), Variant(1.5), vrEqual},
      {"Currency 1.5, Integer 2", Cur(15000), Variant(2), vrLessThan},
      {"Currency 0.0001, 0", Cur(1), Variant(0), vrGreaterThan},
      {"Single 0.5, Double 0.5", Variant(0.5f), Variant(0.5), vrEqual},
      {"NaN, NaN", Variant(nan), Variant(nan), vrNotEqual},
      {"'10', 9: the text is read as a number", Str("10"), Variant(9), vrGreaterThan},
      {"'10', '9': two texts compare as text", Str("10"), Str("9"), vrLessThan},
      {"'a', 'B': case-sensitive code-unit order", Str("a"), Str("B"), vrGreaterThan},
      {"String, UnicodeString", Ansi("\xC0"), Str("А"), vrEqual},
      {"String, String", Ansi("\xC0"), Ansi("\xE0"), vrLessThan},
      {"True, False", Variant(true), Variant(false), vrGreaterThan},
      {"True, -1", Variant(true), Variant(-1), vrEqual},
      {"True, 'true'", Variant(true), Str("true"), vrEqual},
      {"Date, date text", DateV(-1.25), Str("12/29/1899 06:00:00"), vrEqual},
      {"Date, Double", DateV(2), Variant(1.5), vrGreaterThan},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(VarCompareValue(c.a, c.b), c.relation);
    // VarSameValue must agree with the full comparison in every row, so it is false for two NaN
    // values and for Empty against 0.
    EXPECT_EQ(VarSameValue(c.a, c.b), c.relation == vrEqual);
  }
}

TEST(VariantCompare, Operators) {
  const Variant null = Variant::Null(), empty;
  // Null equals only Null and is less than every other value, Empty included.
  EXPECT_TRUE(null == null);
  EXPECT_FALSE(null == empty);
  EXPECT_TRUE(null != Variant(0));
  // Here the operators part from VarCompareValue, which answers Null against 1 with vrNotEqual and
  // gives no order.
  EXPECT_TRUE(null < Variant(-1000));
  EXPECT_TRUE(null < empty);
  EXPECT_FALSE(Variant(-1000) < null);
  EXPECT_TRUE(Variant(-1000) > null);
  EXPECT_TRUE(null <= null);
  EXPECT_FALSE(null < null);
  EXPECT_TRUE(null >= null);
  // Empty compares as 0 or '' (unlike VarCompareValue, which calls them not equal).
  EXPECT_TRUE(empty == Variant(0));
  EXPECT_TRUE(empty == Str(""));
  // With Empty counted as 0, it lies below 1 and above -1.5.
  EXPECT_TRUE(empty < Variant(1));
  EXPECT_TRUE(empty > Variant(-1.5));
  EXPECT_TRUE(empty == Variant(false));
  EXPECT_TRUE(empty == empty);

  // The operators convert across kinds: the text "5", Currency 5.0000 and Integer 5 are all equal.
  EXPECT_TRUE(Variant(5) == Str("5"));
  EXPECT_TRUE(Variant(5) == Cur(50000));
  EXPECT_TRUE(Variant(1) < Variant(1.5));
  EXPECT_TRUE(Variant(2) >= Variant(2.0));
  EXPECT_TRUE(Str("abc") < Str("abd"));
}

TEST(VariantCompare, Errors) {
  // The message names Double although the other side is an Integer: text that meets a number is
  // read as a general number first. The next check shows the same with the sides swapped.
  ExpectError<EVariantTypeCastError>(
      [] { (void)(Str("abc") == Variant(1)); },
      "Could not convert variant of type (UnicodeString) into type (Double)");
  ExpectError<EVariantTypeCastError>(
      [] { VarCompareValue(Variant(1), Str("abc")); },
      "Could not convert variant of type (UnicodeString) into type (Double)");
  const Variant intf(MakeInterface<IInterface>());
  // Even an interface compared with itself is refused: the operator looks at the kind and not at
  // the identity of the object.
  ExpectError<EVariantInvalidOpError>([&] { (void)(intf == intf); }, "Invalid variant operation");
  ExpectError<EVariantInvalidOpError>([&] { (void)(intf < Variant(1)); },
                                      "Invalid variant operation");
  ExpectError<EVariantInvalidOpError>([] { (void)(VarArrayOf({1}) == VarArrayOf({1})); },
                                      "Invalid variant operation");
  // Null decides before the other side is looked at.
  EXPECT_FALSE(Variant::Null() == intf);
  // The same holds with Null on the right, where the interface comes first but is still not
  // rejected.
  EXPECT_EQ(VarCompareValue(intf, Variant::Null()), vrNotEqual);
}

// ---------------------------------------------------------------------------------------
// Arithmetic

struct OpCase {
  const char* name;
  Variant a;
  TVarOp op;
  Variant b;
  Variant expected;
};

// Feeds each case to VarBinaryOp and checks kind and value together, which is how the tables below
// prove promotions as well as results.
void RunOps(const OpCase* begin, const OpCase* end) {
  for (auto c = begin; c != end; ++c) {
    SCOPED_TRACE(c->name);
    try {
      // VarBinaryOp takes the operation last, whereas a case lists it between its operands.
      ExpectSame(VarBinaryOp(c->a, c->b, c->op), c->expected);
    } catch (const std::exception& e) {
      ADD_FAILURE() << "raised: " << e.what();
    }
  }
}

TEST(VariantArithmetic, IntegerPromotion) {
  // A result that does not fit moves to a wider kind instead of wrapping: Integer to Int64, Int64
  // max + 1 to UInt64, and beyond both to Double. Two Byte values already give an Integer, so 200
  // + 100 is 300. LongWord with Integer gives Int64 even for 1 + 1. Integer division truncates and
  // the remainder follows the dividend: -7 is -3 * 2 - 1. Non-integers are rounded before the
  // division, so 7.6 div 2 is 8 div 2. Int64 min div -1 is 2^63, which needs UInt64.
  const OpCase cases[] = {
      {"1 + 2", Variant(1), opAdd, Variant(2), Variant(3)},
      {"Byte 200 + Byte 100 widens to Integer", Variant(static_cast<unsigned char>(200)), opAdd,
       Variant(static_cast<unsigned char>(100)), Variant(300)},
      {"Smallint * Smallint", Variant(static_cast<short>(300)), opMultiply,
       Variant(static_cast<short>(300)), Variant(90000)},
      {"MaxInt + 1 promotes to Int64", Variant(2147483647), opAdd, Variant(1), Int64(2147483648)},
      {"MinInt - 1 promotes to Int64", Variant(-2147483647 - 1), opSubtract, Variant(1),
       Int64(-2147483649)},
      {"65536 * 65536", Variant(65536), opMultiply, Variant(65536), Int64(4294967296)},
      {"LongWord + LongWord", Variant(4000000000u), opAdd, Variant(1u), Variant(4000000001u)},
      {"LongWord 1 - 2 goes negative", Variant(1u), opSubtract, Variant(2u), Int64(-1)},
      {"LongWord + Integer", Variant(1u), opAdd, Variant(1), Int64(2)},
      {"Int64 max + 1 moves to UInt64", Int64(kInt64Max), opAdd, Variant(1),
       UInt64(9223372036854775808ull)},
      {"Int64 min - 1 becomes Double", Int64(kInt64Min), opSubtract, Variant(1),
       Variant(-9223372036854775809.0)},
      {"UInt64 max + 1 becomes Double", UInt64(kUInt64Max), opAdd, UInt64(1),
       Variant(18446744073709551616.0)},
      {"UInt64 max * 2", UInt64(kUInt64Max), opMultiply, Variant(2),
       Variant(36893488147419103230.0)},
      {"UInt64 + UInt64", UInt64(1), opAdd, UInt64(2), UInt64(3)},
      {"True + 1 (True is -1)", Variant(true), opAdd, Variant(1), Variant(0)},
      {"7 / 2 is a Double", Variant(7), opDivide, Variant(2), Variant(3.5)},
      {"7 div 2", Variant(7), opIntDivide, Variant(2), Variant(3)},
      {"-7 div 2 truncates", Variant(-7), opIntDivide, Variant(2), Variant(-3)},
      {"-7 mod 2", Variant(-7), opModulus, Variant(2), Variant(-1)},
      {"7.6 div 2 rounds first", Variant(7.6), opIntDivide, Variant(2), Variant(4)},
      {"Int64 min div -1", Int64(kInt64Min), opIntDivide, Variant(-1),
       UInt64(9223372036854775808ull)},
  };
  RunOps(std::begin(cases), std::end(cases));
}

TEST(VariantArithmetic, FloatsCurrencyAndDates) {
  // Currency stays Currency with integers but turns into Double with a Double. A product of two
  // scaled values is divided by 10000 again: 15000 * 15000 gives 22500, that is 2.25. 10 / 3 is
  // stored as 33333 and 2 / 3 as 6667. A Date plus or minus a number stays a Date, the difference
  // of two Dates is a Double in days, and a Date multiplied is a plain Double.
  const OpCase cases[] = {
      {"1 + 0.5", Variant(1), opAdd, Variant(0.5), Variant(1.5)},
      {"Single + Single stays Single", Variant(0.5f), opAdd, Variant(0.25f), Variant(0.75f)},
      {"Single + Integer is Double", Variant(0.5f), opAdd, Variant(1), Variant(1.5)},
      {"Currency + Double is Double", Cur(15000), opAdd, Variant(0.25), Variant(1.75)},
      {"Currency + Integer is Currency", Cur(15000), opAdd, Variant(2), Cur(35000)},
      {"Integer - Currency", Variant(2), opSubtract, Cur(1), Cur(19999)},
      {"Currency * Integer", Cur(15000), opMultiply, Variant(3), Cur(45000)},
      {"Currency * Currency exact", Cur(15000), opMultiply, Cur(15000), Cur(22500)},
      // 0.0001 * 0.5 = 0.00005 and 0.0003 * 0.5 = 0.00015: half to even on the fifth decimal.
      {"Currency rounding down to even", Cur(1), opMultiply, Cur(5000), Cur(0)},
      {"Currency rounding up to even", Cur(3), opMultiply, Cur(5000), Cur(2)},
      {"Currency / Currency", Cur(100000), opDivide, Cur(30000), Cur(33333)},
      {"Currency / Integer", Cur(20000), opDivide, Variant(3), Cur(6667)},
      {"Currency / Double", Cur(10000), opDivide, Variant(4.0), Variant(0.25)},
      {"Date + 1 is the next day", DateV(45356.25), opAdd, Variant(1), DateV(45357.25)},
      {"1 + Date", Variant(1), opAdd, DateV(-1.25), DateV(-0.25)},
      {"Date - 0.5", DateV(45356.25), opSubtract, Variant(0.5), DateV(45355.75)},
      {"Date - Date is a number of days", DateV(45357.5), opSubtract, DateV(45356.0), Variant(1.5)},
      {"Date + Currency", DateV(1), opAdd, Cur(5000), DateV(1.5)},
      {"Date * 2 is a number", DateV(2), opMultiply, Variant(2), Variant(4.0)},
      {"Date - a later Date", DateV(1.5), opSubtract, DateV(3), Variant(-1.5)},
  };
  RunOps(std::begin(cases), std::end(cases));
}

TEST(VariantArithmetic, TextNullAndEmpty) {
  // Plus joins two texts, while the other operators read them as numbers. Whole-number text is
  // read as Int64, so "2" + 3 is Int64 5 and not an Integer. Null swallows the operation before it
  // is carried out, so Null / 0 raises nothing. Empty is 0 beside a number and "" beside text. Two
  // Boolean operands give a Boolean, but True beside a number is -1 with all bits set, so True and
  // 6 is 6.
  const OpCase cases[] = {
      {"'a' + 'b' concatenates", Str("a"), opAdd, Str("b"), Str("ab")},
      {"String + String stays 8-bit", Ansi("a"), opAdd, Ansi("\xC0"), Ansi("a\xC0")},
      {"String + UnicodeString", Ansi("\xC0"), opAdd, Str("b"), Str("Аb")},
      {"'1.5' + 1 reads the text", Str("1.5"), opAdd, Variant(1), Variant(2.5)},
      {"'2' + 3: integer text stays integer", Str("2"), opAdd, Variant(3), Int64(5)},
      {"'2' * '3'", Str("2"), opMultiply, Str("3"), Int64(6)},
      {"'10' - Currency", Str("10"), opSubtract, Cur(5000), Cur(95000)},
      {"Null + 1", Variant::Null(), opAdd, Variant(1), Variant::Null()},
      {"1 * Null", Variant(1), opMultiply, Variant::Null(), Variant::Null()},
      {"Null + 'a'", Variant::Null(), opAdd, Str("a"), Variant::Null()},
      {"Null + Empty", Variant::Null(), opAdd, Variant(), Variant::Null()},
      {"Null / 0", Variant::Null(), opDivide, Variant(0), Variant::Null()},
      {"Empty + 1", Variant(), opAdd, Variant(1), Variant(1)},
      {"Empty + 'x'", Variant(), opAdd, Str("x"), Str("x")},
      {"'x' + Empty", Str("x"), opAdd, Variant(), Str("x")},
      {"Empty + Empty", Variant(), opAdd, Variant(), Variant(0)},
      {"Empty * 2.5", Variant(), opMultiply, Variant(2.5), Variant(0.0)},
      {"Date - Empty", DateV(3), opSubtract, Variant(), DateV(3)},
      {"True and False", Variant(true), opAnd, Variant(false), Variant(false)},
      {"True or 'False'", Variant(true), opOr, Str("False"), Variant(true)},
      {"True xor True", Variant(true), opXor, Variant(true), Variant(false)},
      {"12 and 10", Variant(12), opAnd, Variant(10), Variant(8)},
      {"12 or 3", Variant(12), opOr, Variant(3), Variant(15)},
      {"5 xor 3", Variant(5), opXor, Variant(3), Variant(6)},
      {"True and 6: Boolean as -1", Variant(true), opAnd, Variant(6), Variant(6)},
      {"Null and True", Variant::Null(), opAnd, Variant(true), Variant::Null()},
  };
  RunOps(std::begin(cases), std::end(cases));
  // VarConcat turns both sides into text first, so 1 and "a" give "1a", where plus would try to
  // read "a" as a number and raise. Null still makes the whole result Null.
  ExpectSame(VarConcat(Variant(1), Str("a")), Str("1a"));
  ExpectSame(VarConcat(Variant(1.5), Variant(true)), Str("1.5True"));
  ExpectSame(VarConcat(Variant::Null(), Str("a")), Variant::Null());
  ExpectSame(VarConcat(Variant(), Str("a")), Str("a"));
}

TEST(VariantArithmetic, UnaryOperators) {
  struct Case {
    const char* name;
    Variant value;
    TVarOp op;
    Variant expected;
  };
  // Negation widens when it must: -MinInt needs Int64, the negated Int64 min needs UInt64, and a
  // negated LongWord becomes a signed Int64. Bitwise not keeps the width of its operand, so Byte 0
  // gives 255, while Integer 0 gives -1. A Double is rounded to an integer before its bits are
  // flipped: 2.0 gives -3. For a Boolean, or text beside no other operand that reads as one, not
  // is logical.
  const Case cases[] = {
      {"-5", Variant(5), opNegate, Variant(-5)},
      {"-MinInt", Variant(-2147483647 - 1), opNegate, Int64(2147483648)},
      {"-Int64 min", Int64(kInt64Min), opNegate, UInt64(9223372036854775808ull)},
      {"-LongWord", Variant(5u), opNegate, Int64(-5)},
      {"-Byte", Variant(static_cast<unsigned char>(5)), opNegate, Variant(-5)},
      {"-1.5", Variant(1.5), opNegate, Variant(-1.5)},
      {"-Single", Variant(1.5f), opNegate, Variant(-1.5f)},
      {"-Currency", Cur(15000), opNegate, Cur(-15000)},
      {"-Date", DateV(1.5), opNegate, DateV(-1.5)},
      {"-'2'", Str("2"), opNegate, Int64(-2)},
      {"-Null", Variant::Null(), opNegate, Variant::Null()},
      {"-Empty", Variant(), opNegate, Variant(0)},
      {"-True", Variant(true), opNegate, Variant(1)},
      {"not True", Variant(true), opNot, Variant(false)},
      {"not 'false'", Str("false"), opNot, Variant(true)},
      {"not 0", Variant(0), opNot, Variant(-1)},
      {"not Byte 0", Variant(static_cast<unsigned char>(0)), opNot,
       Variant(static_cast<unsigned char>(255))},
      {"not UInt64 0", UInt64(0), opNot, UInt64(kUInt64Max)},
      {"not 2.0", Variant(2.0), opNot, Variant(-3)},
      {"not Null", Variant::Null(), opNot, Variant::Null()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ExpectSame(VarUnaryOp(c.value, c.op), c.expected);
  }
  // The overloaded operators must give the same results as opNegate and opNot; on a Boolean the
  // tilde is logical.
  ExpectSame(-Variant(3), Variant(-3));
  ExpectSame(~Variant(true), Variant(false));
}

TEST(VariantArithmetic, Errors) {
  // The slash divides as floating point, so 1 / 0 raises the floating-point message and 0 / 0 an
  // invalid operation. Integer division, modulus and Currency division raise the plain "Division
  // by zero" instead.
  ExpectError<EZeroDivide>([] { Variant(1) / Variant(0); }, "Floating point division by zero");
  ExpectError<EInvalidOp>([] { Variant(0) / Variant(0.0); }, "Invalid floating point operation");
  ExpectError<EZeroDivide>([] { VarIntDiv(Variant(7), Variant(0)); }, "Division by zero");
  // Empty counts as 0, so as a divisor it raises the same error.
  ExpectError<EZeroDivide>([] { VarMod(Variant(7), Variant()); }, "Division by zero");
  ExpectError<EZeroDivide>([] { Cur(1) / Cur(0); }, "Division by zero");
  // Currency has no wider kind to move to, so a result out of range raises, unlike with integers.
  // Negating the lowest value is such a case, because its positive twin does not exist.
  ExpectError<EVariantOverflowError>([] { Cur(kInt64Max) + Cur(1); }, "Variant overflow");
  ExpectError<EVariantOverflowError>([] { -Cur(kInt64Min); }, "Variant overflow");
  ExpectError<EVariantOverflowError>([] { Cur(kInt64Max) * Variant(2); }, "Variant overflow");
  ExpectError<EVariantTypeCastError>(
      [] { Str("abc") + Variant(1); },
      "Could not convert variant of type (UnicodeString) into type (Double)");
  // Empty text is not a number, although an Empty Variant counts as 0.
  ExpectError<EVariantTypeCastError>(
      [] { Variant(1) - Str(""); },
      "Could not convert variant of type (UnicodeString) into type (Double)");
  const Variant intf(MakeInterface<IInterface>());
  ExpectError<EVariantInvalidOpError>([&] { intf + Variant(1); }, "Invalid variant operation");
  ExpectError<EVariantInvalidOpError>([&] { -intf; }, "Invalid variant operation");
  ExpectError<EVariantInvalidOpError>([] { VarArrayOf({1}) + Variant(1); },
                                      "Invalid variant operation");
  // The operation code is checked at run time: opNot takes one operand and is refused as a binary
  // operation.
  ExpectError<EVariantInvalidOpError>([] { VarBinaryOp(Variant(1), Variant(2), opNot); },
                                      "Invalid variant operation");
}

// ---------------------------------------------------------------------------------------
// Interfaces and arrays

class Probe : public IInterface {
 public:
  // The living objects are counted in the caller's variable, so that variable must outlive the
  // last reference.
  explicit Probe(int* alive) : fAlive(alive) { ++*fAlive; }
  ~Probe() override { --*fAlive; }

 private:
  int* fAlive;
};

TEST(VariantInterface, CopiesShareOneCountedObject) {
  // Declared outside the block so that it is still valid when the last reference goes away and the
  // destructor writes to it.
  int alive = 0;
  {
    const InterfacePtr<Probe> probe = MakeInterface<Probe>(&alive);
    Variant a(probe);
    // One reference is held by the local pointer and one by the Variant.
    EXPECT_EQ(probe->RefCount(), 2);
    {
      const Variant b = a; // NOLINT(performance-unnecessary-copy-initialization): tested
      Variant c;
      c = b;
      EXPECT_EQ(probe->RefCount(), 4);
      // A move hands the reference over without counting: the total stays at 4 and the source
      // becomes Empty.
      Variant moved = std::move(c);
      EXPECT_EQ(probe->RefCount(), 4);
      EXPECT_TRUE(c.IsEmpty()); // NOLINT(bugprone-use-after-move): the moved-from state is tested
    }
    // Leaving the inner block released the references of b and moved; c had none left to release.
    EXPECT_EQ(probe->RefCount(), 2);
    EXPECT_EQ(a.AsInterface().As<Probe>().get(), probe.get());
    // Storing another value must release the interface at once. The object is then put back so
    // that the end of the block also tests release by the Variant's destructor.
    a = Variant(1);
    EXPECT_EQ(probe->RefCount(), 1);
    a = Variant(probe);
  }
  EXPECT_EQ(alive, 0);
}

TEST(VariantArray, BoundsAndElements) {
  // Both bounds are inclusive, so 1 to 3 makes three elements. Without an element kind the
  // elements are Variants and start out Empty.
  Variant a = VarArrayCreate(1, 3);
  EXPECT_EQ(VarArrayDimCount(a), 1);
  EXPECT_EQ(VarArrayLowBound(a), 1);
  EXPECT_EQ(VarArrayHighBound(a), 3);
  EXPECT_TRUE(VarIsEmpty(VarArrayGet(a, 1)));
  // VarArrayPut takes the value before the index, PutElement the index before the value.
  VarArrayPut(a, Str("x"), 1);
  a.PutElement(3, Variant(2.5));
  ExpectSame(a.GetElement(1), Str("x"));
  ExpectSame(a.GetElement(3), Variant(2.5));

  ExpectError<EVariantArrayError>([&] { a.GetElement(0); },
                                  "Variant or safe array index out of bounds");
  ExpectError<EVariantArrayError>([&] { a.PutElement(4, Variant(1)); },
                                  "Variant or safe array index out of bounds");
  ExpectError<EVariantArrayError>([] { Variant(1).GetElement(0); }, "Variant is not an array");
  ExpectError<EVariantArrayError>([] { VarArrayHighBound(Variant(1)); }, "Variant is not an array");
  // Asking a plain value for its dimension count gives 0, while asking for a bound raises.
  EXPECT_EQ(VarArrayDimCount(Variant(1)), 0);

  // Arrays may be elements of arrays, and Null is stored as an ordinary element. The lower bound
  // is 0, so four elements end at 3.
  const Variant of = VarArrayOf({Variant(1), Str("a"), Variant::Null(), VarArrayOf({2})});
  EXPECT_EQ(VarArrayLowBound(of), 0);
  EXPECT_EQ(VarArrayHighBound(of), 3);
  EXPECT_TRUE(VarIsNull(of.GetElement(2)));
  ExpectSame(of.GetElement(3).GetElement(0), Variant(2));

  // A high bound one below the low bound makes an empty array. Its bounds can still be read, but
  // even index 5, its own low bound, is out of range.
  const Variant none = VarArrayCreate(5, 4);
  EXPECT_EQ(VarArrayHighBound(none), 4);
  ExpectError<EVariantArrayError>([&] { none.GetElement(5); },
                                  "Variant or safe array index out of bounds");
}

TEST(VariantArray, CopiesAreValues) {
  Variant a = VarArrayOf({1, 2, 3});
  // The copy must not see the later write to a: element 0 becomes 10 there and stays 1 here.
  const Variant b = a;
  a.PutElement(0, Variant(10));
  ExpectSame(a.GetElement(0), Variant(10));
  ExpectSame(b.GetElement(0), Variant(1));

  Variant c = b;
  // Changing the size moves the upper bound of this copy alone. Elements 0 to 2 keep their values,
  // new ones are Empty, and b still ends at 2.
  VarArrayRedim(c, 4);
  EXPECT_EQ(VarArrayHighBound(c), 4);
  EXPECT_EQ(VarArrayHighBound(b), 2);
  EXPECT_TRUE(VarIsEmpty(c.GetElement(4)));
  ExpectSame(c.GetElement(2), Variant(3));
  VarArrayRedim(c, 0);
  EXPECT_EQ(VarArrayHighBound(c), 0);
}

TEST(VariantArray, TypedElementsConvert) {
  // Typed elements start at the zero value of their kind and not as Empty. The low bound may be
  // negative.
  Variant a = VarArrayCreate(-1, 1, varInteger);
  ExpectSame(a.GetElement(-1), Variant(0));
  // A value is converted to the element kind when it is stored, by the usual rules: the text "42"
  // becomes 42, and 2.5 is rounded to the even 2.
  a.PutElement(0, Str("42"));
  ExpectSame(a.GetElement(0), Variant(42));
  a.PutElement(1, Variant(2.5));
  ExpectSame(a.GetElement(1), Variant(2));
  // The conversion happens before the element is replaced, so a failed store leaves the earlier 2
  // in place, as the check after it shows.
  ExpectError<EVariantTypeCastError>(
      [&] { a.PutElement(1, Str("x")); },
      "Could not convert variant of type (UnicodeString) into type (Integer)");
  ExpectSame(a.GetElement(1), Variant(2));

  Variant s = VarArrayCreate(0, 0, varUString);
  ExpectSame(s.GetElement(0), Str(""));
  // The start value is made by converting Empty to the element kind. A kind that Empty cannot
  // become is thus refused at creation, which explains the kinds named in the message.
  ExpectError<EVariantError>([] { VarArrayCreate(0, 1, varDispatch); },
                             "Could not convert variant of type (Empty) into type (Dispatch)");
}

// ---------------------------------------------------------------------------------------
// Custom kinds

// A decimal like the foundation library's: mantissa and scale, inline, no allocation.
struct TestDecimal {
  // The value is the mantissa divided by ten to the power of the scale: 150 with scale 2 is 1.50.
  // The same number can have several forms, such as 15 with scale 1, so fields may not be compared
  // without Align.
  int64_t mantissa;
  int16_t scale;
};

// When a decimal meets another kind, a promotion method names the common kind. Cast then brings
// the other side into the decimal, or CastTo takes the decimal to Double. BinaryOp and Compare
// therefore work on two decimals and need not look at other kinds.
class TestDecimalType final : public TCustomVariantType {
 public:
  QString Name() const override { return QStringLiteral("TestDecimal"); }

  // The Variant is tagged with the handler's own type code, which comes with registration. The
  // tests therefore reach this method through Decimal(), which registers first.
  Variant Make(int64_t mantissa, int16_t scale) const {
    const TestDecimal d{mantissa, scale};
    return Variant::FromCustom(VarType(), d);
  }
  static TestDecimal Of(const Variant& v) { return v.CustomAs<TestDecimal>(); }

  // Double wins over the decimal; every other kind becomes a decimal.
  bool LeftPromotion(const Variant& left, TVarOp op, TVarType& required) const override {
    // The rule depends on the other operand's kind and not on its side, so both directions share
    // one implementation.
    return RightPromotion(left, op, required);
  }
  bool RightPromotion(const Variant& other, TVarOp, TVarType& required) const override {
    required = other.VarType() == varDouble ? TVarType(varDouble) : VarType();
    return true;
  }

  // Brings a built-in value into the decimal. A kind without a branch, such as Boolean, goes to
  // the base class, which raises the cast error.
  Variant Cast(const Variant& source, const FormatSettings& fs) const override {
    switch (source.VarType()) {
    case varEmpty:
      return Make(0, 0);
    case varInteger:
    case varInt64:
      return Make(source.AsInt64(), 0);
    case varCurrency:
      // Currency already is a scaled integer, so its raw value with scale 4 is exact.
      return Make(source.AsCurrency().Value, 4);
    case varDouble:
      // A Double gets three fixed decimals, so 2.5 becomes 2500 with scale 3.
      return Make(int64_t(std::llround(source.AsDouble() * 1000)), 3);
    case varUString: {
      const QString text = source.AsString();
      // The separator comes from the caller's settings, so "1,50" is read only with settings that
      // use a comma.
      const qsizetype dot = text.indexOf(fs.DecimalSeparator);
      QString digits = text;
      digits.remove(fs.DecimalSeparator);
      bool ok = false;
      const int64_t m = digits.toLongLong(&ok);
      if (!ok)
        VarCastError(source.VarType(), VarType());
      // The scale is the number of characters after the separator. For "1.50" the separator is at
      // 1 and the size is 4, so the scale is 4 - 1 - 1 = 2 and the mantissa is 150.
      return Make(m, int16_t(dot < 0 ? 0 : text.size() - dot - 1));
    }
    default:
      return TCustomVariantType::Cast(source, fs);
    }
  }

  Variant CastTo(const Variant& source, TVarType target, const FormatSettings& fs) const override {
    const TestDecimal d = Of(source);
    switch (target) {
    case varDouble:
      return Variant(double(d.mantissa) / std::pow(10.0, d.scale));
    case varInt64:
      // Integer division cuts the fraction off: 150 with scale 2 gives 1. Built-in kinds would
      // round instead.
      return Variant(static_cast<long long>(d.mantissa / int64_t(std::pow(10, d.scale))));
    case varCurrency:
      // The inner conversion comes back to this method for varDouble; the outer one is then the
      // built-in step from Double to Currency.
      return VarAsType(VarAsType(source, varDouble), varCurrency);
    case varUString: {
      // Padding to one digit more than the scale keeps a digit in front of the separator: 5 with
      // scale 2 becomes "005" and then "0.05".
      QString digits = QString::number(d.mantissa).rightJustified(d.scale + 1, u'0');
      if (d.scale > 0)
        digits.insert(digits.size() - d.scale, fs.DecimalSeparator);
      return Variant(digits);
    }
    case varDate:
      // Without arguments the error has the general text "Invalid variant type conversion" and
      // names no kinds. The call raises, so control does not run on into the default branch.
      VarCastError();
    default:
      return TCustomVariantType::CastTo(source, target, fs);
    }
  }

  // Raises the smaller scale to the larger without changing the number: 15 with scale 1 beside 25
  // with scale 2 becomes 150 with scale 2. At most one of the two loops runs.
  static void Align(TestDecimal& a, TestDecimal& b) {
    while (a.scale < b.scale) {
      a.mantissa *= 10;
      ++a.scale;
    }
    while (b.scale < a.scale) {
      b.mantissa *= 10;
      ++b.scale;
    }
  }

  Variant BinaryOp(const Variant& left, const Variant& right, TVarOp op) const override {
    // These are local copies, so aligning them leaves the operands unchanged.
    TestDecimal a = Of(left), b = Of(right);
    switch (op) {
    case opAdd:
      Align(a, b);
      return Make(a.mantissa + b.mantissa, a.scale);
    case opSubtract:
      Align(a, b);
      return Make(a.mantissa - b.mantissa, a.scale);
    case opMultiply:
      // A product needs no alignment, since the scales add up: 15 with scale 1 times 5000 with
      // scale 4 is 75000 with scale 5.
      return Make(a.mantissa * b.mantissa, int16_t(a.scale + b.scale));
    default:
      // Division and the remaining operations end here. The call raises, which is why no return
      // follows.
      VarInvalidOp();
    }
  }

  Variant UnaryOp(const Variant& value, TVarOp op) const override {
    if (op != opNegate)
      VarInvalidOp();
    return Make(-Of(value).mantissa, Of(value).scale);
  }

  TVariantRelationship Compare(const Variant& left, const Variant& right) const override {
    TestDecimal a = Of(left), b = Of(right);
    // Once the scales are equal the mantissas alone decide, so 1.5 and 1.50 are the same value.
    Align(a, b);
    return a.mantissa < b.mantissa ? vrLessThan : a.mantissa > b.mantissa ? vrGreaterThan : vrEqual;
  }
};

const TestDecimalType& Decimal() {
  // Registered once per test process, as start-up code would.
  static const TestDecimalType* type = [] {
    auto handler = std::make_unique<TestDecimalType>();
    // The address is taken before ownership moves to the registry and is used for the rest of the
    // process.
    const TestDecimalType* raw = handler.get();
    RegisterCustomVariantType(std::move(handler));
    return raw;
  }();
  return *type;
}

void ExpectDecimal(const Variant& v, int64_t mantissa, int16_t scale) {
  // ASSERT is needed because the lines below read the payload as a TestDecimal, which is valid for
  // this kind only.
  ASSERT_EQ(v.VarType(), Decimal().VarType()) << VarTypeAsText(v.VarType()).toStdString();
  EXPECT_EQ(TestDecimalType::Of(v).mantissa, mantissa);
  EXPECT_EQ(TestDecimalType::Of(v).scale, scale);
}

TEST(VariantCustom, RegistrationAndNames) {
  // The code is assigned at registration, so the test checks its range and not a fixed number. The
  // lookup must return the very handler that was registered, and null for a built-in kind.
  const TVarType code = Decimal().VarType();
  EXPECT_GE(code, varFirstCustom);
  EXPECT_EQ(FindCustomVariantType(code), &Decimal());
  EXPECT_EQ(FindCustomVariantType(varInteger), nullptr);
  EXPECT_EQ(VarTypeAsText(code), "TestDecimal");
  // Custom codes combine with varArray in the same way as the built-in ones.
  EXPECT_EQ(VarTypeAsText(TVarType(varArray | code)), "Array TestDecimal");
  const Variant d = Decimal().Make(150, 2);
  EXPECT_TRUE(VarIsCustom(d));
  EXPECT_FALSE(VarIsNumeric(d));
  EXPECT_FALSE(VarIsClear(d));
  const Variant copy = d; // NOLINT(performance-unnecessary-copy-initialization): tested
  ExpectDecimal(copy, 150, 2);
}

TEST(VariantCustom, Conversions) {
  const TVarType code = Decimal().VarType();
  const Variant d = Decimal().Make(150, 2);
  // The scale keeps the trailing zero: 150 with scale 2 prints as "1.50", while a Double would
  // print "1.5".
  EXPECT_EQ(VarToStr(d), "1.50");
  EXPECT_EQ(VarToStr(d, CommaSettings()), "1,50");
  EXPECT_EQ(d.AsDouble(), 1.5);
  // The handler's truncation shows here: 1.5 gives 1.
  EXPECT_EQ(d.AsInt64(), 1);
  EXPECT_EQ(d.AsCurrency().Value, 15000);
  ExpectDecimal(VarAsType(Str("1.50"), code), 150, 2);
  ExpectDecimal(VarAsType(Str("1,50"), code, CommaSettings()), 150, 2);
  ExpectDecimal(VarAsType(Variant(7), code), 7, 0);
  ExpectDecimal(VarAsType(Variant(2.5), code), 2500, 3);
  ExpectDecimal(VarAsType(Cur(12345), code), 12345, 4);
  ExpectDecimal(VarAsType(Variant(), code), 0, 0);
  ExpectError<EVariantTypeCastError>([&] { VarAsType(d, varDate); },
                                     "Invalid variant type conversion");
  ExpectError<EVariantTypeCastError>(
      [&] { VarAsType(Variant::Null(), code); },
      "Could not convert variant of type (Null) into type (TestDecimal)");
  // Boolean has no branch in the handler's Cast, and below it has none in CastTo either. Both fall
  // through to the base class, whose message names the two kinds.
  ExpectError<EVariantTypeCastError>(
      [&] { VarAsType(Variant(true), code); },
      "Could not convert variant of type (Boolean) into type (TestDecimal)");
  ExpectError<EVariantTypeCastError>(
      [&] { VarAsType(d, varBoolean); },
      "Could not convert variant of type (TestDecimal) into type (Boolean)");
}

TEST(VariantCustom, OperatorsAndPromotion) {
  const Variant d = Decimal().Make(15, 1);
  // The integer becomes 1 with scale 0 and is aligned to 10 with scale 1, so the sum is 25 with
  // scale 1. The next line checks the same with the custom kind on the right.
  ExpectDecimal(d + Variant(1), 25, 1);
  ExpectDecimal(Variant(1) + d, 25, 1);
  // The text is cast to 25 with scale 2 and the left side aligned to 150, which leaves 125.
  ExpectDecimal(d - Str("0.25"), 125, 2);
  ExpectDecimal(d * Cur(5000), 75000, 5);
  ExpectDecimal(d + d, 30, 1);
  ExpectDecimal(-d, -15, 1);
  ExpectDecimal(d + Variant(), 15, 1);
  // The kind lets Double win: both sides become Double.
  ExpectSame(d + Variant(0.25), Variant(1.75));
  // The result is a Double and not a decimal, since 0.25 * 1.5 is worked out after the promotion
  // to Double.
  ExpectSame(Variant(0.25) * d, Variant(0.375));
  ExpectSame(d + Variant::Null(), Variant::Null());
  // The 2 is accepted as a decimal; it is BinaryOp that refuses the division. The complement below
  // is refused by UnaryOp.
  ExpectError<EVariantInvalidOpError>([&] { d / Variant(2); }, "Invalid variant operation");
  ExpectError<EVariantInvalidOpError>([&] { ~d; }, "Invalid variant operation");
  ExpectError<EVariantTypeCastError>(
      [&] { d + Str("x"); },
      "Could not convert variant of type (UnicodeString) into type (TestDecimal)");

  EXPECT_TRUE(Decimal().Make(15, 1) == Decimal().Make(150, 2));
  EXPECT_TRUE(d == Str("1.5"));
  EXPECT_TRUE(d < Variant(2));
  EXPECT_TRUE(Variant(2) > d);
  // 1.5 is aligned to scale 4, so 15000 is compared with 14999.
  EXPECT_TRUE(d > Cur(14999));
  EXPECT_TRUE(d == Variant(1.5));
  EXPECT_TRUE(Variant::Null() < d);
  // Null is settled by the general rules and behaves as it does beside a built-in value.
  EXPECT_FALSE(d == Variant::Null());
  EXPECT_EQ(VarCompareValue(d, Decimal().Make(151, 2)), vrLessThan);
  EXPECT_EQ(VarCompareValue(d, Variant::Null()), vrNotEqual);
}

// A custom kind whose payload owns heap memory: copies and clears must balance.
class TestBoxType final : public TCustomVariantType {
 public:
  // Copy adds one and Clear takes one away, so the count equals the number of living boxes. It is
  // mutable because both methods are const.
  mutable int live = 0;
  QString Name() const override { return QStringLiteral("TestBox"); }
  // The payload is a pointer to a heap string. A copy gets a string of its own; copying the
  // pointer alone would make two Variants delete the same one.
  void Copy(void* dest, const void* source) const override {
    auto* from = *static_cast<QString* const*>(source);
    *static_cast<QString**>(dest) = new QString(*from);
    ++live;
  }
  void Clear(void* payload) const override {
    delete *static_cast<QString**>(payload);
    --live;
  }
  // Unwraps the string and lets the ordinary conversion from text do the rest.
  Variant CastTo(const Variant& source, TVarType target, const FormatSettings& fs) const override {
    return VarAsType(Variant(**static_cast<QString* const*>(source.CustomData())), target, fs);
  }
};

TEST(VariantCustom, OwnedPayloadsAreCopiedAndFreed) {
  static TestBoxType* box = [] {
    auto handler = std::make_unique<TestBoxType>();
    TestBoxType* raw = handler.get();
    RegisterCustomVariantType(std::move(handler));
    return raw;
  }();
  EXPECT_NE(box->VarType(), Decimal().VarType());
  {
    QString text = QStringLiteral("boxed");
    QString* pointer = &text;
    // The payload passed in points to a local string. FromCustom stores a copy made by Copy, so
    // the local one stays with the test and is not deleted by the Variant.
    Variant a = Variant::FromCustom(box->VarType(), pointer);
    EXPECT_EQ(box->live, 1);
    Variant b = a;
    Variant array = VarArrayOf({a, b});
    // The four are a, b and the two array elements. Temporaries used to build the array have been
    // cleared again by now.
    EXPECT_EQ(box->live, 4);
    // Moving hands the payload over without Copy or Clear, so the count does not change.
    Variant moved = std::move(b);
    EXPECT_EQ(box->live, 4);
    // Overwriting the Variant must clear the old payload, which leaves the moved value and the two
    // elements.
    a = Variant(1);
    EXPECT_EQ(box->live, 3);
    EXPECT_EQ(VarToStr(moved), "boxed");
    EXPECT_EQ(VarToStr(array.GetElement(1)), "boxed");
    // The default promotion asks for the custom kind, and the default Cast refuses.
    ExpectError<EVariantTypeCastError>(
        [&] { moved + Variant(1); },
        "Could not convert variant of type (Integer) into type (TestBox)");
  }
  // The end of the block frees the remaining three. The moved-from b must not clear anything, or
  // the count would drop below zero.
  EXPECT_EQ(box->live, 0);
}

// A kind that answers every conversion with a Double and every Cast with an Integer: the
// caller still gets the kind it asked for, or a cast error, never another kind's payload.
class TestLooseType final : public TCustomVariantType {
 public:
  QString Name() const override { return QStringLiteral("TestLoose"); }
  // The answer is an Integer and not this handler's own kind, which the caller has to notice.
  Variant Cast(const Variant&, const FormatSettings&) const override { return Variant(1); }
  // The requested kind is ignored and a Double comes back, so any other target needs a second,
  // built-in conversion by the caller.
  Variant CastTo(const Variant& source, TVarType, const FormatSettings&) const override {
    return Variant(source.CustomAs<double>());
  }
};

TEST(VariantCustom, AnswersInAnotherKindAreConvertedOn) {
  // The static makes the registration happen once, even if the test is run repeatedly in one
  // process.
  static const TVarType kLoose = RegisterCustomVariantType(std::make_unique<TestLooseType>());
  const Variant v = Variant::FromCustom(kLoose, 2.5);
  EXPECT_EQ(v.AsInteger(), 2); // half to even
  EXPECT_EQ(v.AsInt64(), 2);
  EXPECT_EQ(v.AsString(), "2.5");
  EXPECT_EQ(v.AsAnsiString(), QByteArray("2.5"));
  EXPECT_EQ(v.AsCurrency().Value, 25000);
  EXPECT_TRUE(v.AsBoolean());
  // The settings must reach the second step as well, since it is there that the Double is written
  // with a comma.
  EXPECT_EQ(VarToStr(v, CommaSettings()), "2,5");
  ExpectSame(VarAsType(v, varSmallint), Variant(static_cast<short>(2)));
  ExpectSame(VarAsType(v, varOleStr), Variant::FromOleStr("2.5"));
  // The message names Double as the source and not TestLoose, because 300.0 overflows in the
  // second step, after the handler has answered.
  ExpectError<EVariantOverflowError>(
      [&] { VarAsType(Variant::FromCustom(kLoose, 300.0), varByte); },
      "Overflow while converting variant of type (Double) into type (Byte)");
  // Into another custom kind, or from one, a wrong kind is refused.
  ExpectError<EVariantTypeCastError>(
      [&] { VarAsType(v, Decimal().VarType()); },
      "Could not convert variant of type (TestLoose) into type (TestDecimal)");
  // The handler answers with an Integer. Accepting it as a TestLoose value would make later code
  // read an integer payload as a Double, so it is refused.
  ExpectError<EVariantTypeCastError>(
      [&] { VarAsType(Variant(7), kLoose); },
      "Could not convert variant of type (Integer) into type (TestLoose)");
}

} // namespace
