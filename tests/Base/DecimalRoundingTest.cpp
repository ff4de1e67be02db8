/*
 * Checks decimal rounding of doubles, extended values and currency amounts against fixed expected
 * results. A table runs the rounding modes over midpoints and ordinary steps, with positive and
 * negative digit counts. Further tests cover inputs that come back unchanged, the tolerance that
 * lets a stored double count as the decimal it stands for, and the arguments that raise
 * EAssertionFailed. One test switches the floating-point rounding direction of the thread and puts
 * it back before it checks anything.
 */
#include "Base/DecimalRounding.h"
#include "Platform/Rtl/Exception.h"

#include <gtest/gtest.h>

#include <bit>
#include <cfenv>
#include <cmath>
#include <limits>

namespace {

// ndfd counts the digits kept after the decimal point. Negative values round to the left of it:
// 1250 with -2 goes to hundreds and gives 1200 under half-even.
struct Case {
  double value;
  int ndfd;
  TDecimalRoundControl ctrl;
  long double expected;
};

TEST(DecimalRounding, ModesOnDecimalMidpointsAndSteps) {
  // The closest double below 3 lies within the tolerance, so even drcFloor takes it as 3 and not
  // 2.
  const double belowThree = std::nextafter(3.0, 0.0);
  const Case cases[] = {
      // 2.675 is stored slightly below the midpoint and still rounds as a person would.
      {2.675, 2, drcHalfAwayFromZero, 2.68L},
      {-2.675, 2, drcHalfAwayFromZero, -2.68L},
      {0.125, 2, drcHalfEven, 0.12L},
      {0.135, 2, drcHalfEven, 0.14L},
      {-2.5, 0, drcHalfCeiling, -2},
      {2.5, 0, drcHalfCeiling, 3},
      {2.5, 0, drcHalfFloor, 2},
      {-2.5, 0, drcHalfFloor, -3},
      {2.5, 0, drcHalfTowardZero, 2},
      {-2.5, 0, drcHalfTowardZero, -2},
      {-2.5, 0, drcHalfAwayFromZero, -3},
      {2.7, 0, drcFloor, 2},
      {-2.3, 0, drcFloor, -3},
      {belowThree, 0, drcFloor, 3},
      {2.3, 0, drcCeiling, 3},
      {-2.7, 0, drcCeiling, -2},
      {-2.7, 0, drcTowardZero, -2},
      {2.7, 0, drcTowardZero, 2},
      {2.1, 0, drcAwayFromZero, 3},
      {-2.1, 0, drcAwayFromZero, -3},
      {1250, -2, drcHalfEven, 1200},
      {1350, -2, drcHalfEven, 1400},
      {1249, -2, drcHalfAwayFromZero, 1200},
      {2.6, 0, drcHalfEven, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.value << " ndfd " << c.ndfd << " ctrl " << int(c.ctrl));
    long double r = DecimalRoundDouble(c.value, c.ndfd, c.ctrl);
    // Results with fraction digits are i / 10^n in extended precision.
    EXPECT_NEAR(double(r), double(c.expected), 1e-15);
    // Without fraction digits the result is a whole number, so it must match exactly.
    if (c.ndfd <= 0) {
      EXPECT_EQ(r, c.expected);
    }
  }
}

TEST(DecimalRounding, ResultIsQuotientInExtendedPrecision) {
  EXPECT_EQ(DecimalRoundDouble(2.675, 2, drcHalfAwayFromZero), 268.0L / 100.0L);
}

TEST(DecimalRounding, InputsThatComeBackUnchanged) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  EXPECT_TRUE(std::isnan(DecimalRoundDouble(nan, 2, drcHalfEven)));
  EXPECT_EQ(DecimalRoundDouble(inf, 2, drcHalfEven), inf);
  EXPECT_EQ(DecimalRoundDouble(-inf, 2, drcFloor), -inf);
  EXPECT_EQ(DecimalRoundDouble(1.23456, 2, drcNone), 1.23456);
  // 19 digits in either direction are out of range, and the value returns unrounded.
  EXPECT_EQ(DecimalRoundDouble(1.23456, 19, drcHalfEven), 1.23456);
  EXPECT_EQ(DecimalRoundDouble(1.23456, -19, drcHalfEven), 1.23456);
  EXPECT_EQ(DecimalRoundDouble(1e30, 2, drcHalfEven), 1e30);
  // 2^63 - 1 rounded to thousands would not fit once multiplied back.
  EXPECT_EQ(DecimalRoundExt(9223372036854775807.0L, -3, drcHalfAwayFromZero),
            9223372036854775807.0L);
  EXPECT_EQ(DecimalRoundExt(-9223372036854775807.0L, -3, drcHalfAwayFromZero),
            -9223372036854775807.0L);
  // The loop needs the modes to be numbered without gaps from drcNone to drcAwayFromZero.
  for (int ctrl = drcNone; ctrl <= drcAwayFromZero; ++ctrl) {
    SCOPED_TRACE(ctrl);
    EXPECT_EQ(DecimalRoundDouble(0.0, 2, TDecimalRoundControl(ctrl)), 0.0L);
    EXPECT_EQ(DecimalRoundDouble(0.0, -2, TDecimalRoundControl(ctrl)), 0.0L);
  }
}

TEST(DecimalRounding, ToleranceIsExplicit) {
  EXPECT_EQ(std::bit_cast<uint64_t>(kDecimalRoundMaxRelErr), 0x3CC3C0000001E5EDULL);
  // Without a tolerance worth speaking of, the stored double below 2.675 rounds down.
  EXPECT_NEAR(double(DecimalRound(2.675, 2, 1e-30, drcHalfAwayFromZero)), 2.67, 1e-15);
  // The tolerance must be above zero; zero itself already fails.
  EXPECT_THROW(DecimalRound(1.0, 2, 0.0, drcHalfEven), EAssertionFailed);
  EXPECT_THROW(DecimalRound(1.0, 2, -1e-16, drcHalfEven), EAssertionFailed);
}

TEST(DecimalRounding, IndependentOfTheCallersRoundingDirection) {
  const int saved = std::fegetround();
  std::fesetround(FE_UPWARD);
  const long double up = DecimalRoundDouble(0.125, 2, drcHalfEven);
  const int during = std::fegetround();
  // The direction is restored before the expectations, so a failing one cannot leave FE_UPWARD to
  // later tests.
  std::fesetround(saved);
  EXPECT_NEAR(double(up), 0.12, 1e-15);
  EXPECT_EQ(during, FE_UPWARD);
}

TEST(DecimalRounding, Currency) {
  // Currency amounts are integers in ten-thousandths: 26750 is 2.675 and rounds to 2.68.
  EXPECT_NEAR(double(DecimalRoundCur(26750, 2, drcHalfAwayFromZero)), 2.68, 1e-15);
  EXPECT_EQ(DecimalRoundCur(-26750, 0, drcHalfEven), -3);
  EXPECT_NO_THROW(DecimalRoundCur(1, 4, drcHalfEven));
  // Caught by hand because the message is compared too, not just the exception type.
  try {
    DecimalRoundCur(1, 5, drcHalfEven);
    FAIL();
  } catch (const EAssertionFailed& e) {
    EXPECT_EQ(e.Message(),
              "NDFD param in call to DecimalRoundCur() must be less or equal than four.");
  }
}

} // namespace
