/*
 * Checks the conversion of variants to ISO-style text and back, and the VarEquals and VarHasValue
 * predicates. One test fixes the text that each sample value gives, the next fixes the type that
 * each sample text reads as, and a third sends values through both directions and demands the same
 * type and value. The suite set-up registers the TFixed kind, which the text and equality cases
 * use.
 */
#include "libraries/Rvs/Source/Evaluator/VarUtils.h"

#include "libraries/Rvs/Source/Evaluator/Fixed.h"

#include "Platform/Rtl/DateTime.h"

#include <gtest/gtest.h>

namespace {

class VarUtils : public testing::Test {
 protected:
  static void SetUpTestSuite() { RegisterFixedVariantType(); }
};

// Empty and Null both give an empty text. Milliseconds are cut, so 14:07:09.500 does not become
// 14:07:10. A date at midnight shows no time, and a value on day zero shows no date: 0.25 of a day
// is 06:00:00. The fraction of -0.75 counts by its size, hence 18:00:00.
TEST_F(VarUtils, IsoTextOfEveryKind) {
  struct Case {
    Variant value;
    const char* text;
  };
  // The float 0.1f must print as 0.1, not as the longer digits it has once widened to double. The
  // largest Currency has 19 digits, more than a double can hold, so its text cannot come from a
  // double.
  const Case cases[] = {
      {Variant(), ""},
      {Variant::Null(), ""},
      {Variant(EncodeDateTime(2024, 3, 5, 14, 7, 9, 500)), "2024-03-05T14:07:09"},
      {Variant(EncodeDate(2024, 3, 5)), "2024-03-05"},
      {Variant(TDateTime(0.25)), "06:00:00"},
      {Variant(TDateTime(-0.75)), "18:00:00"},
      {Variant(true), "1"},
      {Variant(false), "0"},
      {Variant(42), "42"},
      {Variant(static_cast<long long>(-9000000000LL)), "-9000000000"},
      {Variant(1.5), "1.5"},
      {Variant(0.1), "0.1"},
      {Variant(1.0 / 3.0), "0.3333333333333333"},
      {Variant(0.1f), "0.1"},
      {Variant(3000000000.0), "3000000000"},
      {Variant(Currency::FromScaled(-12345)), "-1.2345"},
      {Variant(Currency::FromScaled(9223372036854775807LL)), "922337203685477.5807"},
      {Variant(QStringLiteral("text")), "text"},
      {Variant(TFixed(150, 2)), "1.50"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(VarToIsoStr(c.value), QString::fromLatin1(c.text));
  }
}

TEST_F(VarUtils, IsoTextReadsBack) {
  // Empty and Null share this text, so an Empty value written out comes back as Null.
  EXPECT_TRUE(IsoStrToVar("").IsNull());
  struct DateCase {
    const char* text;
    TDateTime value;
  };
  const DateCase dates[] = {
      {"2024-03-05", EncodeDate(2024, 3, 5)},
      {"2024.03.05", EncodeDate(2024, 3, 5)},
      {"2024-03.05", EncodeDate(2024, 3, 5)},
      {"2024-03-05T14:07:09", EncodeDateTime(2024, 3, 5, 14, 7, 9, 0)},
      {"2024-03-05 14:07:09", EncodeDateTime(2024, 3, 5, 14, 7, 9, 0)},
      {"10:00:00", EncodeTime(10, 0, 0, 0)},
      {"%today%", Date()},
      {"%TODAY% 10:00:00", TDateTime(Date().Value + EncodeTime(10, 0, 0, 0).Value)},
  };
  for (const auto& c : dates) {
    SCOPED_TRACE(c.text);
    const Variant v = IsoStrToVar(QString::fromLatin1(c.text));
    ASSERT_EQ(v.VarType(), varDate);
    EXPECT_EQ(v.AsDateTime(), c.value);
  }
  struct OtherCase {
    const char* text;
    TVarType type;
  };
  // 3000000000 is above the 32-bit limit of 2147483647 and so reads as a double. A date or time
  // must be complete and real to be taken as one: 10:00 lacks its seconds, and February has no
  // 30th.
  const OtherCase others[] = {
      {"7", varInteger},
      {"-5", varInteger},
      {"1.5", varDouble},
      {"3000000000", varDouble},
      {"-0.25", varDouble},
      // Texts that would not read back as written stay texts.
      {"007", varUString},
      {"+5", varUString},
      {"1.50", varUString},
      {"1e5", varUString},
      {"5 ", varUString},
      {"1,5", varUString},
      {"2024-02-30", varUString},
      {"2024-03-05T", varUString},
      {"2024-03-05  10:00:00", varUString},
      {"2024-03-05T10:00", varUString},
      {"10:00", varUString},
      {"25:00:00", varUString},
      {"10:00:00x", varUString},
      {"abc", varUString},
      {" 7", varUString},
  };
  for (const auto& c : others) {
    SCOPED_TRACE(c.text);
    const Variant v = IsoStrToVar(QString::fromLatin1(c.text));
    EXPECT_EQ(v.VarType(), c.type) << VarTypeAsText(v.VarType()).toStdString();
    if (c.type == varUString) {
      EXPECT_EQ(v.AsString(), QString::fromLatin1(c.text));
    }
  }
  EXPECT_EQ(IsoStrToVar("-5").AsInteger(), -5);
  EXPECT_EQ(IsoStrToVar("1.5").AsDouble(), 1.5);
}

TEST_F(VarUtils, RoundTripKeepsTheValue) {
  // The date-times carry no milliseconds, since the text would drop them. 1e-7 has to come back as
  // a double although the text 1e5 stays a text, and the string 007 must not turn into the number
  // 7.
  const Variant values[] = {Variant(EncodeDateTime(2024, 12, 31, 23, 59, 59, 0)),
                            Variant(EncodeDate(1999, 1, 1)),
                            Variant(EncodeTime(0, 0, 1, 0)),
                            Variant(123),
                            Variant(-2147483647),
                            Variant(0.1),
                            Variant(1e-7),
                            Variant(-123456.789),
                            Variant(QStringLiteral("007"))};
  for (const Variant& v : values) {
    const QString text = VarToIsoStr(v);
    SCOPED_TRACE(text.toStdString());
    const Variant back = IsoStrToVar(text);
    // Checked apart from the value: 123 coming back as a double must fail even if the two compare
    // equal.
    EXPECT_EQ(back.VarType(), v.VarType());
    EXPECT_TRUE(VarSameValue(back, v));
  }
}

TEST_F(VarUtils, EqualsAndHasValue) {
  EXPECT_TRUE(VarEquals(Variant(5), Variant(QStringLiteral("5"))));
  EXPECT_TRUE(VarEquals(Variant(QStringLiteral("5")), Variant(5)));
  // A text that cannot be converted makes the two unequal; the conversion error must not reach the
  // caller. The same goes for the boolean below, which VarToFixed refuses with an exception.
  EXPECT_FALSE(VarEquals(Variant(5), Variant(QStringLiteral("abc"))));
  EXPECT_TRUE(VarEquals(Variant(1.5), Variant(TFixed(150, 2))));
  EXPECT_TRUE(VarEquals(Variant(TFixed(15, 1)), Variant(QStringLiteral("1.50"))));
  EXPECT_FALSE(VarEquals(Variant(TFixed(15, 1)), Variant(true)));
  EXPECT_FALSE(VarEquals(Variant(5), Variant(6)));
  // The run-time's same-value rule for Null and Empty.
  EXPECT_TRUE(VarEquals(Variant::Null(), Variant::Null()));
  EXPECT_TRUE(VarEquals(Variant(), Variant()));
  EXPECT_FALSE(VarEquals(Variant::Null(), Variant(0)));
  EXPECT_FALSE(VarEquals(Variant(), Variant::Null()));

  // An empty string and zero count as values; Empty and Null do not.
  EXPECT_TRUE(VarHasValue(Variant(QString())));
  EXPECT_TRUE(VarHasValue(Variant(0)));
  EXPECT_FALSE(VarHasValue(Variant()));
  EXPECT_FALSE(VarHasValue(Variant::Null()));
}

} // namespace
