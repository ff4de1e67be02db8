#pragma once
// Rounding of binary floating-point values to a number of decimal fraction digits as a
// person rounds the decimal number the value stands for: a value within a small relative
// error of a decimal midpoint (or of a whole step) counts as lying on it.
// Computed in 80-bit extended precision (long double on x86-64).

#include <cstdint>

enum TDecimalRoundControl : uint8_t {
  drcNone,
  drcHalfEven,
  drcHalfCeiling,
  drcHalfFloor,
  drcHalfTowardZero,
  drcHalfAwayFromZero,
  drcFloor,
  drcCeiling,
  drcTowardZero,
  drcAwayFromZero,
};

// The tolerance of the convenience forms (bit pattern 0x3CC3C0000001E5ED).
inline constexpr double kDecimalRoundMaxRelErr = 5.481726184209375e-16;

// ndfd: decimal fraction digits, -18..18 (negative rounds to tens, hundreds, ...).
// NaN and infinite values, drcNone, |ndfd| > 18 and scaled values outside the signed
// 64-bit range come back unchanged. maxRelErr must be above zero.
long double DecimalRound(long double value, int ndfd, double maxRelErr, TDecimalRoundControl ctrl);
long double DecimalRoundDouble(double value, int ndfd, TDecimalRoundControl ctrl);
long double DecimalRoundExt(long double value, int ndfd, TDecimalRoundControl ctrl);
// currencyCount: the currency's count of ten-thousandths; ndfd must be at most 4.
long double DecimalRoundCur(int64_t currencyCount, int ndfd, TDecimalRoundControl ctrl);
