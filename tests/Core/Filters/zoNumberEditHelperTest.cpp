// The number edit helper on the edit's model: exact decimals both ways, the normalisation of
// negative scales at the edges of the 64-bit range, filling from variants.

#include "Core/Filters/zoNumberEditHelper.h"
#include "Platform/Rtl/Exception.h"
#include "tests/support/ErrorText.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

class NumberEditHelperTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { RegisterFixedVariantType(); }
};

TEST_F(NumberEditHelperTest, WritingADecimalRemovesNegativeScalesExactly) {
  struct Case {
    int64_t value;
    int16_t scale;
    int64_t editValue;
    int32_t editScale;
  };
  const Case cases[] = {
      {150, 2, 150, 2},
      {1, 3, 1, 3},
      {12, -3, 12000, 0},
      {5, -2, 500, 0},
      {-5, -2, -500, 0},
      {INT64_MAX, 0, INT64_MAX, 0},
      {INT64_MIN, 0, INT64_MIN, 0},
      {INT64_MIN, 18, INT64_MIN, 18},
      {1, -4, 10000, 0},
      {922337203685477579, -1, 9223372036854775790, 0},
      {-922337203685477579, -1, -9223372036854775790, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    SCOPED_TRACE(c.scale);
    const TNumberEditValue v = TTarvoNumberEditHelper::FixedToEditValue(TFixed(c.value, c.scale));
    EXPECT_EQ(v.Value, c.editValue);
    EXPECT_EQ(v.Decimals, c.editScale);
  }
}

TEST_F(NumberEditHelperTest, AMantissaThatCannotBeScaledRaisesAndLeavesTheEdit) {
  const TFixed overflowing[] = {TFixed(INT64_MIN, -1),           TFixed(INT64_MAX, -1),
                                TFixed(1000000000000000000, -1), TFixed(-1000000000000000000, -1),
                                TFixed(922337203685477580, -1),  TFixed(1, -19)};
  TNumberEditModel edit;
  edit.SetText("7");
  TTarvoNumberEditHelper helper(edit);
  for (const TFixed& f : overflowing) {
    SCOPED_TRACE(f.Value);
    EXPECT_EQ(tt_test::ErrorText<EAssertionFailed>([&] { helper.SetAsFixed(f); }),
              "Assertion failure (Core\\zoNumberEditHelper, line 72)");
    EXPECT_EQ(edit.Text(), "7");
  }
}

TEST_F(NumberEditHelperTest, ReadsAndWritesTheEditsValueAcrossScales) {
  TNumberEditModel edit;
  edit.SetFormat(nefFloat);
  edit.SetPrecision(18);
  TTarvoNumberEditHelper helper(edit);
  // The edit shows at most 17 decimals; scale 18 is checked on the conversion above.
  for (int16_t scale = -4; scale <= 17; ++scale) {
    SCOPED_TRACE(scale);
    const TFixed written(scale <= 14 ? 1234 : 7, scale);
    helper.SetAsFixed(written);
    const TFixed back = helper.AsFixed();
    EXPECT_EQ(back, written);
    EXPECT_GE(back.Scale, 0);
  }
  edit.SetAsValue(TNumberEditValue::Create(1234, 2));
  EXPECT_EQ(helper.AsFixed().Value, 1234);
  EXPECT_EQ(helper.AsFixed().Scale, 2);
}

TEST_F(NumberEditHelperTest, PutValueOrClearTakesNumbersOnly) {
  TNumberEditModel edit;
  edit.SetFormat(nefFloat);
  TTarvoNumberEditHelper helper(edit);
  helper.PutValueOrClear(Variant(int32_t(12)));
  EXPECT_EQ(edit.AsFloat(), 12.0);
  helper.PutValueOrClear(Variant(Currency::FromScaled(15000)));
  EXPECT_EQ(edit.AsFloat(), 1.5);
  const Variant clearing[] = {Variant(), Variant::Null(), Variant(QStringLiteral("12")),
                              Variant(TDateTime(1.0)), VarFixedCreate(TFixed(5, 0))};
  for (const Variant& v : clearing) {
    helper.PutValueOrClear(Variant(1.0));
    helper.PutValueOrClear(v);
    EXPECT_TRUE(edit.Text().isEmpty());
  }
  helper.SetEmptyText("any price");
  EXPECT_EQ(helper.EmptyText(), "any price");
  EXPECT_EQ(edit.TextPrompt(), "any price");
}

} // namespace
