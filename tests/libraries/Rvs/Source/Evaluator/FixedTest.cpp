/*
 * Checks a decimal number stored as an integer Value and a Scale, where 150 with scale 2 is 1.50
 * and 15 with scale -2 is 1500. Fixed cases pin the packed bytes, parsing, formatting, arithmetic,
 * rounding, conversions and the errors raised when a result doesn't fit. Random operands are then
 * compared with exact 128-bit arithmetic written here apart from the tested code, and random
 * values are formatted in two ways and parsed back. The random generators have fixed seeds, so a
 * failing case can be repeated with the same build.
 */
#include "libraries/Rvs/Source/Evaluator/Fixed.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>

namespace {

// The magnitude of kMin is one more than kMax, so its negation doesn't fit in int64_t; several
// cases below turn on that.
constexpr int64_t kMin = std::numeric_limits<int64_t>::min();
constexpr int64_t kMax = std::numeric_limits<int64_t>::max();

// Sets both separators, so the expected texts don't depend on the defaults of FormatSettings.
FormatSettings PointAndComma() {
  FormatSettings fs;
  fs.DecimalSeparator = u'.';
  fs.ThousandSeparator = u',';
  return fs;
}

// Compares the stored pair, not the number. (15, 1) and (150, 2) are equal under ==, but differ
// here, so the scale an operation chooses is checked as well.
void ExpectFixed(const TFixed& f, int64_t value, int16_t scale) {
  EXPECT_EQ(f.Value, value);
  EXPECT_EQ(f.Scale, scale);
}

// The caller names E and the compiler deduces F. An exception of another type isn't caught here
// and leaves the test body, which googletest reports as a failure.
template <class E, class F> void ExpectError(F&& f, const QString& message) {
  try {
    f();
    ADD_FAILURE() << "no exception, expected " << message.toStdString();
  } catch (const E& e) {
    EXPECT_EQ(e.Message(), message);
  }
}

TEST(Fixed, PackedLayoutIsTenLittleEndianBytes) {
  // The ten packed bytes go to offset 1, so the filler at offsets 0 and 11 shows any write outside
  // them. The test packs at bytes + 1 and at bytes, one of which is an odd address, so no
  // alignment may be needed.
  unsigned char bytes[12];
  std::memset(bytes, 0xAA, sizeof bytes);
  PackFixed(TFixed(0x0102030405060708LL, -2), bytes + 1);
  // Eight bytes of Value, lowest first, then two of Scale: -2 is 0xFFFE, stored as FE FF.
  const unsigned char expected[10] = {0x08, 0x07, 0x06, 0x05, 0x04, 0x03, 0x02, 0x01, 0xFE, 0xFF};
  EXPECT_EQ(std::memcmp(bytes + 1, expected, 10), 0);
  EXPECT_EQ(bytes[0], 0xAA);
  EXPECT_EQ(bytes[11], 0xAA);
  const TFixed back = UnpackFixed(bytes + 1);
  ExpectFixed(back, 0x0102030405060708LL, -2);
  PackFixed(TFixed(kMin, 32767), bytes);
  ExpectFixed(UnpackFixed(bytes), kMin, 32767);
}

TEST(Fixed, Tables) {
  EXPECT_EQ(PowerOfTen(0), 1);
  EXPECT_EQ(PowerOfTen(18), 1000000000000000000LL);
  EXPECT_EQ(MaxMantissa(0), kMax);
  // This is the largest value that can still be multiplied by the given power of ten: kMax divided
  // by it and cut off, which leaves 92 for 17 and 9 for 18.
  EXPECT_EQ(MaxMantissa(1), 922337203685477580LL);
  EXPECT_EQ(MaxMantissa(17), 92);
  EXPECT_EQ(MaxMantissa(18), 9);
  ExpectError<EIntOverflow>([] { PowerOfTen(19); }, "19 is not a valid fixed scale");
  ExpectError<EIntOverflow>([] { MaxMantissa(-1); }, "-1 is not a valid fixed scale");
}

TEST(Fixed, Parse) {
  const FormatSettings fs = PointAndComma();
  struct Case {
    const char* text;
    bool ok;
    int64_t value;
    int16_t scale;
  };
  // Value takes all digits and Scale counts those after the point, so 1.50 keeps its zero.
  // Separators may stand anywhere between the digits before the point, but not after it. A lone
  // sign or point is 0, while the empty text is refused. Leading zeros cost nothing, so 28
  // decimals can pass, but 1 followed by 19 decimal zeros needs 10^19 in Value and fails.
  const Case cases[] = {
      {"1.50", true, 150, 2},
      {"0.05", true, 5, 2},
      {"1,234.5", true, 12345, 1},
      {"1,2,3", true, 123, 0},
      {"-", true, 0, 0},
      {".", true, 0, 0},
      {"+5", true, 5, 0},
      {"-0.001", true, -1, 3},
      {"000123", true, 123, 0},
      {"-9223372036854775808", true, kMin, 0},
      {"9223372036854775807", true, kMax, 0},
      {"0.0000000000000000000000000001", true, 1, 28},
      {"1.2,3", false, 0, 0},
      {"1.2.3", false, 0, 0},
      {" 1", false, 0, 0},
      {"1 ", false, 0, 0},
      {"1e5", false, 0, 0},
      {"", false, 0, 0},
      {"--1", false, 0, 0},
      {"1-", false, 0, 0},
      {"9223372036854775808", false, 0, 0},
      {"1.0000000000000000000", false, 0, 0},
      {"-9223372036854775809", false, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // No case expects (7, 7), so a result that was never written shows up.
    TFixed f(7, 7);
    ASSERT_EQ(TryStrToFixed(QString::fromLatin1(c.text), f, fs), c.ok);
    if (c.ok)
      ExpectFixed(f, c.value, c.scale);
  }
  ExpectError<EConvertError>([&] { StrToFixed("1x", fs); }, "'1x' is not a valid fixed value");
  ExpectFixed(StrToFixedDef("bad", TFixed(9, 1), fs), 9, 1);
  // No thousands separator at all when its code is 0.
  FormatSettings none = fs;
  none.ThousandSeparator = QChar(0);
  TFixed f;
  EXPECT_FALSE(TryStrToFixed("1,234", f, none));
  FormatSettings comma;
  comma.DecimalSeparator = u',';
  comma.ThousandSeparator = u' ';
  ASSERT_TRUE(TryStrToFixed("1 234,5", f, comma));
  ExpectFixed(f, 12345, 1);
  // A slice of a longer text.
  int64_t value;
  int16_t scale;
  const QString text = "xx12.5yy";
  // The view covers just 12.5, so the parser must go by its length and not read on into the
  // letters after it.
  ASSERT_TRUE(ParseFixedText(QStringView(text).mid(2, 4), value, scale, fs));
  EXPECT_EQ(value, 125);
  EXPECT_EQ(scale, 1);
  ExpectFixed(TFixed::Parse("2.50"), 250, 2);
  // Without settings: "." and no thousands separator.
  EXPECT_FALSE(TryStrToFixed("1,5", f));
  EXPECT_EQ(FixedToStr(TFixed(123456789, 2)), "1234567.89");
}

TEST(Fixed, Format) {
  const FormatSettings fs = PointAndComma();
  struct Case {
    TFixed value;
    bool grouping;
    int decimals;
    const char* text;
  };
  // With decimals at -1 the text has as many decimals as Scale gives; other values round or pad to
  // that number. A half goes away from zero: -2.5 gives -3. Rounding is done in one step, so 1.449
  // becomes 1.4 and not 1.5 by way of 1.45. The minus sign stays even if only zeros remain, as in
  // -0.00.
  const Case cases[] = {
      {{155, 2}, false, 1, "1.6"},
      {{-155, 2}, false, 1, "-1.6"},
      {{150, 2}, false, -1, "1.50"},
      {{15, -2}, false, -1, "1500"},
      {{15, -2}, false, 2, "1500.00"},
      {{123456789, 2}, true, -1, "1,234,567.89"},
      {{123456789, 2}, false, -1, "1234567.89"},
      {{100, 0}, true, -1, "100"},
      {{1000, 0}, true, -1, "1,000"},
      {{-1000000, 0}, true, -1, "-1,000,000"},
      {{15, -4}, true, -1, "150,000"},
      {{0, 2}, false, -1, "0.00"},
      {{0, -3}, false, -1, "0"},
      {{-1, 3}, false, 2, "-0.00"},
      {{5, 3}, false, -1, "0.005"},
      {{5, 3}, false, 5, "0.00500"},
      {{1449, 3}, false, 1, "1.4"},
      {{1450, 3}, false, 1, "1.5"},
      {{-25, 1}, false, 0, "-3"},
      {{kMin, 0}, false, -1, "-9223372036854775808"},
      {{kMin, 19}, false, -1, "-0.9223372036854775808"},
      {{1, 390}, false, -1, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(FormatFixedEx(c.value, fs, c.grouping, c.decimals), QString::fromLatin1(c.text));
  }
  // The longest text still fits; one character more gives the empty text.
  EXPECT_EQ(FixedToStr(TFixed(1, 389), fs).size(), 391);
  // The limit is 391 characters: "0." and 389 decimals fill it. A minus sign costs one decimal,
  // and with a negative scale a 1 and 390 zeros fill it again.
  EXPECT_EQ(FixedToStr(TFixed(1, 390), fs).size(), 0);
  EXPECT_EQ(FixedToStr(TFixed(-1, 388), fs).size(), 391);
  EXPECT_EQ(FixedToStr(TFixed(-1, 389), fs).size(), 0);
  EXPECT_EQ(FixedToStr(TFixed(1, -390), fs).size(), 391);
  EXPECT_EQ(FixedToStr(TFixed(1, -391), fs).size(), 0);
  EXPECT_EQ(FixedToStr(TFixed(1, 400), fs), "");
  EXPECT_EQ(TFixed(150, 2).ToString(), "1.50");
  EXPECT_EQ(FormatFixed(TFixed(1234567, 0), fs, true), "1,234,567");
  FormatSettings none = fs;
  none.ThousandSeparator = QChar(0);
  EXPECT_EQ(FormatFixed(TFixed(1234567, 0), none, true), "1234567");
}

TEST(Fixed, NormalizeAddCompare) {
  // Trailing zeros leave Value and lower Scale by as many, even below 0. The second argument is
  // the lowest scale to go down to: (1500, 3) with 2 stops at (150, 2). Zero has no digits to
  // strip and takes that lowest scale, or 0 without one.
  ExpectFixed(NormalizeFixed(TFixed(1500, 2)), 15, 0);
  ExpectFixed(NormalizeFixed(TFixed(1500, 0)), 15, -2);
  ExpectFixed(NormalizeFixed(TFixed(0, 5)), 0, 0);
  ExpectFixed(NormalizeFixed(TFixed(0, 5), 2), 0, 2);
  ExpectFixed(NormalizeFixed(TFixed(1500, 3), 2), 150, 2);
  // With unequal scales the finer operand loses its trailing zeros before the two are aligned:
  // 1.50 + 1 becomes 15 + 10 at scale 1. With equal scales nothing is stripped, so 1.50 + 1.50
  // stays at (300, 2).
  ExpectFixed(TFixed(150, 2) + TFixed(1, 0), 25, 1);
  ExpectFixed(TFixed(1, 0) + TFixed(150, 2), 25, 1);
  ExpectFixed(TFixed(150, 2) + TFixed(150, 2), 300, 2);
  ExpectFixed(TFixed(150, 2) - TFixed(50, 2), 100, 2);
  ExpectFixed(TFixed(15, -2) + TFixed(1, 0), 1501, 0);
  EXPECT_TRUE(TFixed(15, 1) == TFixed(150, 2));
  EXPECT_TRUE(TFixed(15, 1) < TFixed(151, 2));
  EXPECT_TRUE(TFixed(-15, 1) < TFixed(-149, 2));
  EXPECT_TRUE(TFixed(0, 7) == TFixed(0, -3));
  EXPECT_TRUE(TFixed(0, 7) > TFixed(-1, 18));
  // Bringing kMax to scale 1 would need ten times its value, which doesn't fit, yet the comparison
  // has to give an answer.
  EXPECT_EQ(CompareFixed(TFixed(kMax, 0), TFixed(kMin, 1)), 1);
  EXPECT_EQ(CompareFixed(TFixed(12, 0), TFixed(121, 1)), -1);
  EXPECT_EQ(CompareFixed(TFixed(121, 1), TFixed(12, 0)), 1);
  ExpectError<EIntOverflow>([] { CompareFixed(TFixed(1, 0), TFixed(1, 20)); },
                            "20 is not a valid fixed scale");
  ExpectError<EIntOverflow>([] { TFixed(kMax, 0) + TFixed(1, 0); }, "Integer overflow");
  // The 1 becomes 10 at scale 1, and kMax ends in 7, so there is no zero to strip that would make
  // room.
  ExpectError<EIntOverflow>([] { TFixed(1, 0) + TFixed(kMax, 1); }, "Integer overflow");
  ExpectError<EIntOverflow>([] { -TFixed(kMin, 0); }, "Integer overflow");
  ExpectFixed(FixedAbs(TFixed(-25, 1)), 25, 1);
  TFixed counter(5, 1);
  // Adds a whole unit, which is 10 in Value at scale 1, and not one step of the last decimal: 0.5
  // becomes 1.5.
  ++counter;
  ExpectFixed(counter, 15, 1);
  counter--;
  ExpectFixed(counter, 5, 1);
}

TEST(Fixed, DivRound) {
  struct Case {
    int64_t n, d;
    TFixedRoundingMode mode;
    int64_t q;
  };
  // The half modes differ only on an exact half: -2.5 gives -2 with rmHalfDown and -3 with
  // rmHalfUp, while 8 / 3 is past the half and gives 3 even with rmHalfDown. In kMax / kMin the
  // remainder is kMax itself, so a test for the half that doubles it in 64 bits would overflow.
  const Case cases[] = {
      {7, 2, rmHalfEven, 4},      {5, 2, rmHalfEven, 2},    {-5, 2, rmHalfDown, -2},
      {-5, 2, rmCeiling, -2},     {-5, 2, rmHalfUp, -3},    {-5, 2, rmFloor, -3},
      {5, -2, rmFloor, -3},       {-5, -2, rmCeiling, 3},   {7, 3, rmUp, 3},
      {-7, 3, rmUp, -3},          {-7, 3, rmDown, -2},      {8, 3, rmHalfDown, 3},
      {6, 4, rmHalfDown, 1},      {6, 4, rmHalfEven, 2},    {10, 4, rmHalfEven, 2},
      {kMax, kMin, rmHalfUp, -1}, {kMin, kMax, rmDown, -1}, {kMin, 2, rmNone, kMin / 2},
      {6, 3, rmNone, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.n << "/" << c.d << " mode " << int(c.mode));
    EXPECT_EQ(DivRound(c.n, c.d, c.mode), c.q);
  }
  // rmNone demands an exact quotient: 6 / 3 passes in the table, 7 / 2 raises.
  ExpectError<EMathError>([] { DivRound(7, 2, rmNone); }, "Rounding is necessary");
  ExpectError<EDivByZero>([] { DivRound(7, 0, rmUp); }, "Division by zero");
  ExpectError<EIntOverflow>([] { DivRound(kMin, -1, rmUp); }, "Integer overflow");
  // A positive shift divides by the power of ten and cuts toward zero, so -12.34 gives -12 and not
  // -13; a negative shift multiplies.
  EXPECT_EQ(ShiftScale(-1234, 2), -12);
  EXPECT_EQ(ShiftScale(12, -3), 12000);
  EXPECT_EQ(ShiftScaleRound(-1250, 2, rmHalfEven), -12);
  ExpectError<EIntOverflow>([] { ShiftScale(kMax, -1); }, "Integer overflow");
}

TEST(Fixed, MultiplyAndDivide) {
  ExpectFixed(TFixed(25, 1) * TFixed(25, 1), 625, 2);
  ExpectFixed(TFixed(25, 1) * 3, 75, 1);
  ExpectFixed(3 * TFixed(25, 1), 75, 1);
  // 2.5 * 2.5 is 6.25, an exact half at one decimal, so the two modes part: 6.3 and 6.2.
  ExpectFixed(MultiplyFixedRound(TFixed(25, 1), TFixed(25, 1), 1, rmHalfUp), 63, 1);
  ExpectFixed(MultiplyFixedRound(TFixed(25, 1), TFixed(25, 1), 1, rmHalfEven), 62, 1);
  // The exact product has only two decimals, and asking for four leaves it at (625, 2) unless the
  // last argument is true, which pads it with zeros.
  ExpectFixed(MultiplyFixedRound(TFixed(25, 1), TFixed(25, 1), 4, rmHalfEven), 625, 2);
  ExpectFixed(MultiplyFixedRound(TFixed(25, 1), TFixed(25, 1), 4, rmHalfEven, true), 62500, 4);
  ExpectFixed(MultiplyFixedRound(TFixed(0, 1), TFixed(25, 1), 3, rmHalfEven), 0, 3);
  // This is 100000 written with five decimals. The plain product needs 10^20 in Value and
  // overflows, while the rounded one at two decimals needs only 10^12.
  const TFixed big(10000000000LL, 5);
  ExpectError<EIntOverflow>([&] { big* big; }, "Integer overflow");
  ExpectFixed(MultiplyFixedRound(big, big, 2, rmHalfEven), 1000000000000LL, 2);
  // Digits shed from A come back as a rounded correction: 123456789012 x 10^8.
  ExpectFixed(MultiplyFixedRound(TFixed(123456789012LL, 0), TFixed(100000000, 0), 0, rmHalfUp),
              1234567890120000000LL, -1);
  // The result has to come out although kMin has no positive counterpart to calculate with.
  ExpectFixed(MultiplyFixedRound(TFixed(kMin, 0), TFixed(1, 0), 0, rmNone), kMin, 0);

  ExpectFixed(DivideFixed(TFixed(1, 0), TFixed(3, 0), 4, rmHalfUp), 3333, 4);
  ExpectFixed(DivideFixed(TFixed(1, 0), TFixed(3, 0), 4, rmUp), 3334, 4);
  ExpectFixed(DivideFixed(TFixed(2, 0), TFixed(3, 0), 4, rmHalfUp), 6667, 4);
  ExpectFixed(DivideFixed(TFixed(-1, 0), TFixed(2, 0), 0, rmHalfUp), -1, 0);
  // Minus one half goes toward zero here, and the result is a plain 0 that carries no sign.
  ExpectFixed(DivideFixed(TFixed(-1, 0), TFixed(2, 0), 0, rmHalfDown), 0, 0);
  ExpectFixed(DivideFixed(TFixed(0, 5), TFixed(2, 0), 3, rmNone), 0, 3);
  ExpectFixed(DivideFixed(TFixed(12345, 4), TFixed(1, 0), 2, rmHalfEven), 123, 2);
  ExpectFixed(DivideFixed(TFixed(1, 0), TFixed(7, 0), 18, rmDown), 142857142857142857LL, 18);
  EXPECT_THROW(DivideFixed(TFixed(1, 0), TFixed(7, 0), 30, rmDown), EIntOverflow);
  // An exact half of an odd quotient goes to the even neighbour.
  ExpectFixed(DivideFixed(TFixed(214220, 3), TFixed(-8, -3), 6, rmHalfEven), -26778, 6);
  // 2.5 goes to 2 and 7.5 to 8. In the case above, 214.22 / -8000 is -0.0267775, which at six
  // decimals lies halfway between 26777 and 26778.
  ExpectFixed(DivideFixed(TFixed(5, 0), TFixed(2, 0), 0, rmHalfEven), 2, 0);
  ExpectFixed(DivideFixed(TFixed(15, 0), TFixed(2, 0), 0, rmHalfEven), 8, 0);
  // A dividend with far more decimals than the quotient keeps.
  ExpectFixed(DivideFixed(TFixed(6, 25), TFixed(1, 0), 0, rmUp), 1, 0);
  // The quotient is far below one half, so rmHalfUp gives 0. rmUp, and rmFloor for a negative
  // value, still move a whole unit, so even the smallest remainder must not get lost.
  ExpectFixed(DivideFixed(TFixed(6, 25), TFixed(1, 0), 0, rmHalfUp), 0, 0);
  ExpectFixed(DivideFixed(TFixed(-6, 19), TFixed(1, 0), 0, rmFloor), -1, 0);
  // DivideFixed raises EZeroDivide, but DivRound and FixedDivInt64 raise EDivByZero, so a caller
  // has to catch the right one.
  ExpectError<EZeroDivide>([] { DivideFixed(TFixed(1, 0), TFixed(0, 3), 2, rmUp); },
                           "Divide by zero");
  ExpectError<EIntOverflow>([] { DivideFixed(TFixed(kMin, 0), TFixed(-1, 0), 0, rmUp); },
                            "Integer overflow (range)");
  ExpectError<EMathError>([] { DivideFixed(TFixed(1, 0), TFixed(3, 0), 2, rmNone); },
                          "Rounding is necessary");
  // Cuts toward zero: -2.5 gives -2, and 7.5 / 2 = 3.75 gives 3.
  EXPECT_EQ(IntDivideFixed(TFixed(-25, 1), TFixed(1, 0)), -2);
  EXPECT_EQ(IntDivideFixed(TFixed(75, 1), TFixed(2, 0)), 3);

  // The caller gives no scale here. An exact quotient gets the decimals it needs, as 1.5 / 100 =
  // 0.015 does, and 1 / 3 stops after 15.
  ExpectFixed(FixedDivInt64(TFixed(15, 1), 100), 15, 3);
  ExpectFixed(FixedDivInt64(TFixed(1, 0), 3), 333333333333333LL, 15);
  ExpectFixed(FixedDivInt64(TFixed(3, 2), 2), 15, 3);
  EXPECT_THROW(FixedDivInt64(TFixed(1, 0), 0), EDivByZero);
  ExpectFixed(RescaleFixed(TFixed(12345, 3), 1, rmHalfUp), 123, 1);
  ExpectFixed(RescaleFixed(TFixed(12, 0), 2, rmNone), 1200, 2);
}

TEST(Fixed, Conversions) {
  // Halves go to the even neighbour, so 2.5 gives 2 but 3.5 gives 4.
  EXPECT_EQ(FixedRound(TFixed(25, 1)), 2);
  EXPECT_EQ(FixedRound(TFixed(35, 1)), 4);
  EXPECT_EQ(FixedRound(TFixed(-25, 1)), -2);
  EXPECT_EQ(FixedRound(TFixed(kMax, 0)), kMax);
  EXPECT_THROW(FixedRound(TFixed(kMax, -1)), EInvalidOp);
  EXPECT_EQ(FixedTrunc(TFixed(-27, 1)), -2);
  EXPECT_EQ(int64_t(TFixed(-25, 1)), -2);
  // The cast to int keeps the low 32 bits and raises nothing: 0x100000005 gives 5.
  EXPECT_EQ(int(TFixed(0x100000005LL, 0)), 5);
  EXPECT_EQ(FixedToInt64(TFixed(15, -2)), 1500);
  EXPECT_THROW(FixedToInt64(TFixed(1, 19)), EIntOverflow);
  // Currency holds four decimals, and further digits are cut off: 123.45678 becomes 123.4567, not
  // 123.4568.
  EXPECT_EQ(FixedToCurrency(TFixed(12345678, 5)).Value, 1234567);
  ExpectFixed(CurrencyToFixed(Currency::FromScaled(1234567)), 1234567, 4);
  EXPECT_EQ(FixedToDouble(TFixed(15, 1)), 1.5);
  EXPECT_EQ(double(TFixed(15, -2)), 1500.0);
  EXPECT_EQ(FixedToDouble(TFixed(1, 1)), 0.1);
  ExpectError<EIntOverflow>([] { FixedToDouble(TFixed(1, 19)); }, "19 is not a valid fixed scale");

  // The result is the short decimal form of the double, not its full binary expansion, so 0.1 is
  // (1, 1). Trailing zeros go into the scale, which makes 1500 (15, -2) and 1e300 (1, -300), and 1
  // / 3 keeps 15 digits.
  ExpectFixed(FloatToFixed(0.1), 1, 1);
  ExpectFixed(FloatToFixed(1500.0), 15, -2);
  ExpectFixed(FloatToFixed(123.45), 12345, 2);
  ExpectFixed(FloatToFixed(-2.5), -25, 1);
  ExpectFixed(FloatToFixed(0.0), 0, 0);
  ExpectFixed(FloatToFixed(1.0 / 3.0), 333333333333333LL, 15);
  ExpectFixed(FloatToFixed(1e300), 1, -300);
  ExpectFixed(TFixed(2.5), 25, 1);
  EXPECT_THROW(FloatToFixed(std::numeric_limits<double>::quiet_NaN()), EConvertError);
  ExpectError<EConvertError>([] { FloatToFixed(std::numeric_limits<double>::infinity()); },
                             "inf is not a valid double value");

  ExpectFixed(RoundFloatToFixed(2.5, 0), 2, 0);
  ExpectFixed(RoundFloatToFixed(1.005, 2), 100, 2); // the stored double is below 1.005
  // -1.25 is exact in binary, so this is a true half and goes to the even -1.2.
  ExpectFixed(RoundFloatToFixed(-1.25, 1), -12, 1);
  ExpectError<EAssertionFailed>([] { RoundFloatToFixed(1, -1); }, "Invalid precision");
  EXPECT_THROW(RoundFloatToFixed(1, 19), EIntOverflow);
  EXPECT_THROW(RoundFloatToFixed(1e30, 2), EInvalidOp);
}

TEST(Fixed, ScaleOverflowRaisesInsteadOfWrapping) {
  // A product adds the scales, and Scale has 16 bits: 40000 is past 32767 and would wrap to
  // -25536.
  EXPECT_THROW(TFixed(1, 20000) * TFixed(1, 20000), EIntOverflow);
  EXPECT_THROW(FloatToFixed(5e-324) * TFixed(1, 32767), EIntOverflow);
}

// Independent oracle: 128-bit exact arithmetic with rounding from the floor quotient.
using i128 = __int128;

// The largest exponent used below is 18, and a 64-bit value times 10^18 still fits in 128 bits.
i128 Pow10(int n) {
  i128 p = 1;
  while (n-- > 0)
    p *= 10;
  return p;
}

// Takes the floor fl and its neighbour ce, so the remainder is never negative and one comparison
// with the half serves both signs. For -5 / 2, fl is -3, rem is 1 and ce is -2; twice rem equals
// d, so rmHalfUp gives -3 while rmHalfDown and rmHalfEven give -2. The divisor must not be 0.
i128 OracleRound(i128 n, i128 d, TFixedRoundingMode mode, bool& inexact) {
  if (d < 0) {
    n = -n;
    d = -d;
  }
  i128 fl = n / d;
  i128 rem = n % d;
  // C++ division cuts toward zero, so a negative remainder means the quotient is one above the
  // floor.
  if (rem < 0) {
    fl -= 1;
    rem += d;
  }
  inexact = rem != 0;
  if (!inexact)
    return fl;
  const i128 ce = fl + 1;
  // n can't be 0 here, since the division left a remainder, and d is positive by now, so the sign
  // of n is that of the quotient.
  const bool positive = n > 0;
  switch (mode) {
  case rmCeiling:
    return ce;
  case rmFloor:
    return fl;
  case rmDown:
    return positive ? fl : ce;
  // For rmNone this value is no valid result; callers look at inexact to know that an error is
  // due.
  case rmUp:
  case rmNone:
    return positive ? ce : fl;
  default:
    break;
  }
  if (2 * rem < d)
    return fl;
  if (2 * rem > d)
    return ce;
  if (mode == rmHalfUp)
    return positive ? ce : fl;
  if (mode == rmHalfDown)
    return positive ? fl : ce;
  // fl and ce are neighbours, so exactly one of them is even.
  return (fl % 2 == 0) ? fl : ce;
}

bool Fits(i128 v) {
  return v >= kMin && v <= kMax;
}

// Value of f in units of 10^-scale (scale >= f.Scale).
i128 At(const TFixed& f, int scale) {
  return i128(f.Value) * Pow10(scale - f.Scale);
}

TEST(Fixed, RandomisedAgainstWideOracle) {
  std::mt19937_64 rng(20261231);
  auto mantissa = [&] {
    // Draws the number of digits first, so short and long values come up equally often; plain
    // 64-bit values would nearly all be close to the limits. With 0 digits the first term is 0 and
    // the second adds 0 to 2.
    const int digits = int(rng() % 19);
    int64_t v =
        int64_t(rng() % uint64_t(PowerOfTen(digits))) + (digits == 0 ? int64_t(rng() % 3) : 0);
    // Uses kMin + 1 and not kMin, because the value may be negated on return.
    if (rng() % 50 == 0)
      v = (rng() & 1) ? kMax : kMin + 1;
    return (rng() & 1) ? -v : v;
  };
  // Gives scales from -4 to 9.
  auto scale = [&] { return int16_t(int(rng() % 14) - 4); };
  int checkedAdd = 0, checkedMul = 0, checkedRound = 0, checkedDiv = 0;
  for (int iteration = 0; iteration < 200000; ++iteration) {
    const TFixed a(mantissa(), scale());
    const TFixed b(mantissa(), scale());
    const int fine = std::max(a.Scale, b.Scale);
    const auto mode = TFixedRoundingMode(rng() % 8);
    SCOPED_TRACE(testing::Message() << "a=(" << a.Value << "," << a.Scale << ") b=(" << b.Value
                                    << "," << b.Scale << ") mode " << int(mode));

    // Sum: exact, at the coarsest scale that keeps every digit of the finer operand.
    const i128 sum = At(a, fine) + At(b, fine);
    const TFixed& finer = a.Scale >= b.Scale ? a : b;
    const TFixed& coarser = a.Scale >= b.Scale ? b : a;
    const int expectedScale =
        a.Scale == b.Scale ? a.Scale : NormalizeFixed(finer, coarser.Scale).Scale;
    try {
      const TFixed r = a + b;
      ASSERT_EQ(At(r, fine), sum);
      ASSERT_EQ(r.Scale, expectedScale);
      ++checkedAdd;
    } catch (const EIntOverflow&) {
      // Overflow is right in just two cases: the sum doesn't fit at the expected scale, or the
      // coarser operand doesn't fit once brought to that scale. The second can happen even when
      // opposite signs would make the sum small.
      ASSERT_TRUE(!Fits(sum / Pow10(fine - expectedScale)) || !Fits(At(coarser, expectedScale)));
    }
    try {
      const TFixed r = a - b;
      ASSERT_EQ(At(r, fine), At(a, fine) - At(b, fine));
    } catch (const EIntOverflow&) {
    }
    // Compare.
    ASSERT_EQ(CompareFixed(a, b), (At(a, fine) > At(b, fine)) - (At(a, fine) < At(b, fine)));

    // Product: exact or overflow.
    const i128 product = i128(a.Value) * b.Value;
    // Both directions are checked: a product that fits must be returned and one that doesn't must
    // raise.
    if (Fits(product)) {
      const TFixed r = a * b;
      ASSERT_EQ(r.Value, int64_t(product));
      ASSERT_EQ(r.Scale, a.Scale + b.Scale);
      ++checkedMul;
    } else {
      ASSERT_THROW(a * b, EIntOverflow);
    }

    // Rounded product where no operand digits are shed: the exact product rounded.
    const int16_t target = int16_t(rng() % 10);
    const int excess = a.Scale + b.Scale - target;
    // Excess is the number of decimals to drop. Below 0 the product would keep its own scale
    // instead of the target, and above 18 the power of ten would leave int64_t.
    if (Fits(product) && excess >= 0 && excess <= 18 && a.Value != 0 && b.Value != 0 &&
        std::llabs(b.Value) <= MaxMantissa(1)) {
      bool inexact;
      const i128 expected = OracleRound(product, Pow10(excess), mode, inexact);
      if (mode == rmNone && inexact) {
        ASSERT_THROW(MultiplyFixedRound(a, b, target, mode), EMathError);
      } else {
        const TFixed r = MultiplyFixedRound(a, b, target, mode);
        ASSERT_EQ(r.Value, int64_t(expected));
        ASSERT_EQ(r.Scale, target);
        ++checkedRound;
      }
    }

    // Quotient: exact rounding whenever the divisor is not shortened.
    const int shift = target - a.Scale + b.Scale;
    if (b.Value != 0 && a.Value != 0 && std::llabs(b.Value) <= MaxMantissa(1) && shift >= -18 &&
        shift <= 18) {
      // Writes the quotient as a fraction of whole numbers in units of the target scale. For 1 / 3
      // with four decimals shift is 4, so 10000 / 3 is rounded. A negative shift multiplies the
      // divisor instead, so no digit is lost.
      i128 n = a.Value;
      i128 d = b.Value;
      if (shift >= 0)
        n *= Pow10(shift);
      else
        d *= Pow10(-shift);
      bool inexact;
      const i128 expected = OracleRound(n, d, mode, inexact);
      // Comes before the rmNone branch because such a quotient may be both too large and inexact,
      // and then either exception is right.
      if (!Fits(expected)) {
        ASSERT_ANY_THROW(DivideFixed(a, b, target, mode));
      } else if (mode == rmNone && inexact) {
        ASSERT_THROW(DivideFixed(a, b, target, mode), EMathError);
      } else {
        try {
          const TFixed r = DivideFixed(a, b, target, mode);
          ASSERT_EQ(r.Value, int64_t(expected));
          ASSERT_EQ(r.Scale, target);
          ++checkedDiv;
        } catch (const EIntOverflow&) {
          // The truncated quotient is scaled before the rounded remainder is added; only a
          // result at the edge of the range can overflow there.
          ASSERT_GT(std::fabs(double(expected)), 9e17);
        }
      }
    }
  }
  // The generator must reach every operation often, or the test proves little.
  EXPECT_GT(checkedAdd, 50000);
  EXPECT_GT(checkedMul, 20000);
  EXPECT_GT(checkedRound, 5000);
  EXPECT_GT(checkedDiv, 20000);
}

TEST(Fixed, FormatPathsAgree) {
  // All decimals without grouping take a direct path; asking for exactly the scale's
  // decimals takes the general one. Both must write the same text.
  std::mt19937_64 rng(11);
  FormatSettings fs = PointAndComma();
  // This is now the same as the thousands separator, which has no effect since both calls write
  // without grouping.
  fs.DecimalSeparator = u',';
  for (int i = 0; i < 20000; ++i) {
    // A shift of 0 to 63 bits spreads the values over all lengths.
    int64_t v = int64_t(rng() >> (rng() % 64));
    if (rng() & 1)
      v = -v;
    // The first two rounds use kMin, which practically never comes up by chance, and the next two
    // use 0.
    if (i < 4)
      v = i < 2 ? kMin : 0;
    const TFixed f(v, int16_t(rng() % 19));
    ASSERT_EQ(FixedToStr(f, fs), FormatFixedEx(f, fs, false, f.Scale)) << f.Value << " " << f.Scale;
  }
}

TEST(Fixed, ParseFormatRoundTrip) {
  std::mt19937_64 rng(7);
  const FormatSettings fs = PointAndComma();
  for (int i = 0; i < 20000; ++i) {
    // The scale is never negative, because (15, -2) is written as 1500 and would come back as
    // (1500, 0). Up to 24 decimals exceed the digits of Value, so texts with zeros after the point
    // occur too.
    const TFixed f(int64_t(rng()), int16_t(rng() % 25));
    const QString text = FormatFixed(f, fs, (rng() & 1) != 0);
    TFixed back;
    ASSERT_TRUE(TryStrToFixed(text, back, fs)) << text.toStdString();
    // Value and Scale are compared one by one, since == would accept a lost trailing zero.
    ASSERT_EQ(back.Value, f.Value) << text.toStdString();
    ASSERT_EQ(back.Scale, f.Scale);
  }
}

} // namespace
