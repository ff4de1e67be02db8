/*
 * Checks the variant kind that wraps TFixed, a whole Value with a decimal Scale, where 150 at
 * scale 2 means 1.50. The suite set-up registers the kind before the first test runs, and
 * VarFixed() then supplies the type code for the conversions. Values enter by constructor, cast or
 * operator and mostly come out as a Value and Scale pair. Checking that pair, not just the number,
 * shows a lost or added trailing digit.
 */
#include "libraries/Rvs/Source/Evaluator/Fixed.h"

#include <gtest/gtest.h>

namespace {

class FixedVariant : public testing::Test {
 protected:
  static void SetUpTestSuite() { RegisterFixedVariantType(); }
};

void ExpectFixed(const TFixed& f, int64_t value, int16_t scale) {
  EXPECT_EQ(f.Value, value);
  EXPECT_EQ(f.Scale, scale);
}

// Asserts the kind first, because VarToFixed also converts integers, doubles and texts and would
// let a result of the wrong kind through. A failed ASSERT leaves this helper only; the calling
// test goes on.
void ExpectDecimal(const Variant& v, int64_t value, int16_t scale) {
  ASSERT_TRUE(VarIsFixed(v)) << VarTypeAsText(v.VarType()).toStdString();
  ExpectFixed(VarToFixed(v), value, scale);
}

TEST_F(FixedVariant, RegistrationIsOnceAndTheKindHasAName) {
  const TVarType code = VarFixed();
  RegisterFixedVariantType();
  EXPECT_EQ(VarFixed(), code);
  EXPECT_GE(code, varFirstCustom);
  EXPECT_EQ(VarTypeAsText(code), "Fixed");
  EXPECT_TRUE(VarTypeIsFixed(code));
  EXPECT_FALSE(VarTypeIsFixed(varDouble));
}

TEST_F(FixedVariant, CarriesTheValueExactly) {
  const Variant v = VarFixedCreate(TFixed(150, 2));
  EXPECT_TRUE(VarIsFixed(v));
  ExpectFixed(VarToFixed(v), 150, 2);
  ExpectFixed(TFixed(v), 150, 2);
  EXPECT_EQ(VarToStr(v), "1.50");
  const Variant copy = v; // NOLINT(performance-unnecessary-copy-initialization): tested
  ExpectFixed(VarToFixed(copy), 150, 2);
  // Compiles only while TFixed converts to Variant implicitly, which later tests rely on when they
  // pass a TFixed to VarAsType.
  Variant implicit = TFixed(-7, 3);
  ExpectDecimal(implicit, -7, 3);
}

TEST_F(FixedVariant, ConversionsToDecimal) {
  ExpectFixed(VarToFixed(Variant(QStringLiteral("1.50"))), 150, 2);
  ExpectFixed(VarToFixed(Variant::FromAnsi("-0.25")), -25, 2);
  ExpectFixed(VarToFixed(Variant::FromOleStr("12")), 12, 0);
  ExpectFixed(VarToFixed(Variant(2.5)), 25, 1);
  // Widened to double, 0.1f is about 0.10000000149011612; fifteen significant digits of that are
  // kept.
  ExpectFixed(VarToFixed(Variant(0.1f)), 100000001490116LL, 15);
  ExpectFixed(VarToFixed(Variant()), 0, 0);
  ExpectFixed(VarToFixed(Variant(42)), 42, 0);
  ExpectFixed(VarToFixed(Variant(static_cast<unsigned char>(200))), 200, 0);
  ExpectFixed(VarToFixed(Variant(static_cast<long long>(-9000000000000000000LL))),
              -9000000000000000000LL, 0);
  ExpectFixed(VarToFixed(Variant(Currency::FromScaled(12345))), 12345, 4);
  EXPECT_THROW(VarToFixed(Variant::Null()), EVariantTypeCastError);
  EXPECT_THROW(VarToFixed(Variant(TDateTime(45000))), EVariantTypeCastError);
  EXPECT_THROW(VarToFixed(Variant(true)), EVariantTypeCastError);
  EXPECT_THROW(VarToFixed(Variant(QStringLiteral("abc"))), EConvertError);
  // The default settings know no thousands separator: a decimal comma is refused, never
  // skipped (which would make 1,5 into 15).
  EXPECT_THROW(VarToFixed(Variant(QStringLiteral("1,5"))), EConvertError);
  // Through the variant run-time: VarAsType asks the kind's Cast.
  ExpectDecimal(VarAsType(Variant(QStringLiteral("3.250")), VarFixed()), 3250, 3);
}

TEST_F(FixedVariant, ConversionsFromDecimal) {
  // Halves go to the even neighbour: 2.5 gives 2, 3.5 gives 4 and, below, -2.5 gives -2.
  EXPECT_EQ(VarAsType(TFixed(25, 1), varInteger).AsInteger(), 2);
  EXPECT_EQ(VarAsType(TFixed(35, 1), varInteger).AsInteger(), 4);
  EXPECT_EQ(VarAsType(TFixed(35, 1), varInteger).VarType(), varInteger);
  EXPECT_EQ(VarAsType(TFixed(-25, 1), varInt64).AsInt64(), -2);
  EXPECT_EQ(VarAsType(TFixed(0, 3), varBoolean).AsBoolean(), false);
  EXPECT_EQ(VarAsType(TFixed(1, 3), varBoolean).AsBoolean(), true);
  // 123.45678 is 1234567.8 ten-thousandths; Currency gets 1234567, so the extra digit is cut, not
  // rounded.
  EXPECT_EQ(VarAsType(TFixed(12345678, 5), varCurrency).AsCurrency().Value, 1234567);
  EXPECT_EQ(VarAsType(TFixed(15, 1), varDouble).AsDouble(), 1.5);
  EXPECT_EQ(VarAsType(TFixed(15, 1), varSingle).VarType(), varSingle);
  const Variant text = VarAsType(TFixed(15, -2), varUString);
  EXPECT_EQ(text.VarType(), varUString);
  EXPECT_EQ(text.AsString(), "1500");
  EXPECT_EQ(VarAsType(TFixed(15, 1), varOleStr).VarType(), varOleStr);
  EXPECT_EQ(VarAsType(TFixed(15, 1), varString).AsString(), "1.5");
  try {
    VarAsType(TFixed(1, 0), varDate);
    FAIL();
  } catch (const EVariantTypeCastError& e) {
    EXPECT_EQ(e.Message(), "Invalid variant type conversion");
  }
  EXPECT_THROW(VarAsType(TFixed(1, 0), varUnknown), EVariantTypeCastError);
}

TEST_F(FixedVariant, Operators) {
  const Variant a = TFixed(15, 1);
  ExpectDecimal(a + Variant(1), 25, 1);
  ExpectDecimal(Variant(1) + a, 25, 1);
  // A product adds the scales: 15 times 5 is 75 at scale 2, so 0.75. Sums and differences take the
  // larger scale.
  ExpectDecimal(a * Variant(0.5), 75, 2);
  ExpectDecimal(a - Variant(QStringLiteral("0.25")), 125, 2);
  // 7.5 div 2 is 3.75; the fraction is dropped rather than rounded to 4.
  ExpectDecimal(VarIntDiv(Variant(TFixed(75, 1)), Variant(2)), 3, 0);
  ExpectDecimal(-a, -15, 1);
  EXPECT_THROW(a / Variant(2), EVariantInvalidOpError);
  EXPECT_THROW(Variant(2) / a, EVariantInvalidOpError);
  EXPECT_THROW(a / a, EVariantInvalidOpError);
  EXPECT_THROW(VarMod(a, Variant(2)), EVariantInvalidOpError);
  EXPECT_THROW(VarNot(a), EVariantInvalidOpError);
  // The smallest int64 has no positive counterpart, so negation must throw instead of wrapping.
  EXPECT_THROW(-Variant(TFixed(std::numeric_limits<int64_t>::min(), 0)), EIntOverflow);
  EXPECT_THROW(a + Variant(QStringLiteral("x")), EConvertError);
}

TEST_F(FixedVariant, ComparesNumerically) {
  EXPECT_TRUE(Variant(TFixed(15, 1)) == Variant(TFixed(150, 2)));
  EXPECT_TRUE(VarSameValue(TFixed(15, 1), TFixed(150, 2)));
  EXPECT_TRUE(Variant(TFixed(15, 1)) < Variant(TFixed(151, 2)));
  EXPECT_TRUE(Variant(TFixed(15, 1)) == Variant(1.5));
  // Comparing the raw Values would fail here: 2 is below 15, yet 2 is above 1.5.
  EXPECT_TRUE(Variant(2) > Variant(TFixed(15, 1)));
  EXPECT_EQ(VarCompareValue(TFixed(-1, 0), TFixed(0, 5)), vrLessThan);
}

} // namespace
