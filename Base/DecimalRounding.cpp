#include "DecimalRounding.h"

#include "Platform/Rtl/Exception.h"
#include "libraries/Rvs/Source/Evaluator/PowersOfTen.h"

#include <cfenv>
#include <cmath>
#include <cstring>

namespace {

constexpr long double kLowest = -9223372036854775808.0L;
constexpr long double kHighest = 9223372036854775807.0L; // exact in a 64-bit mantissa

// The scaling, the tolerance and the integer rounding below all assume round-to-nearest;
// a caller may have left another direction set, so it is set for the call and restored.
class NearestRounding {
 public:
  NearestRounding() : fSaved(std::fegetround()) {
    if (fSaved != FE_TONEAREST)
      std::fesetround(FE_TONEAREST);
  }
  ~NearestRounding() {
    if (fSaved != FE_TONEAREST)
      std::fesetround(fSaved);
  }
  NearestRounding(const NearestRounding&) = delete;
  NearestRounding& operator=(const NearestRounding&) = delete;

 private:
  int fSaved;
};

bool InRange(long double x) {
  return x >= kLowest && x <= kHighest;
}

// To nearest, ties to even: the processor's rounding under the round-to-nearest mode that
// NearestRounding sets. x lies within the signed 64-bit range.
int64_t RoundEven(long double x) {
  return std::llrintl(x);
}

} // namespace

long double DecimalRound(long double value, int ndfd, double maxRelErr, TDecimalRoundControl ctrl) {
  const double asDouble = static_cast<double>(value);
  uint64_t bits;
  std::memcpy(&bits, &asDouble, sizeof bits);
  if (bits != 0 && (bits & 0x7FF0000000000000ULL) == 0x7FF0000000000000ULL)
    return value;
  if (ctrl == drcNone)
    return value;
  if (ndfd < -18 || ndfd > 18)
    return value;
  check(maxRelErr > 0, "MaxRelErr param in call to DecimalRound() must be greater than zero.");

  NearestRounding nearest;
  const int64_t multiplier = kPowersOfTen[ndfd < 0 ? -ndfd : ndfd];
  const long double m = static_cast<long double>(multiplier);
  long double s;
  long double e;
  if (ndfd >= 0) {
    s = value * m;
    e = std::fabs(value * static_cast<long double>(maxRelErr)) * m;
  } else {
    s = value / m;
    e = std::fabs(value * static_cast<long double>(maxRelErr)) / m;
  }

  long double x;
  switch (ctrl) {
  case drcHalfEven:
  case drcHalfFloor:
    x = s - e;
    break;
  case drcHalfCeiling:
    x = s + e;
    break;
  case drcHalfTowardZero:
    x = std::fabs(s) - e;
    break;
  case drcHalfAwayFromZero:
    x = std::fabs(s) + e;
    break;
  case drcFloor:
    x = s + e - 0.5L;
    break;
  case drcCeiling:
    x = s - e + 0.5L;
    break;
  case drcTowardZero:
    x = std::fabs(s) + e - 0.5L;
    break;
  case drcAwayFromZero:
    x = std::fabs(s) - e + 0.5L;
    break;
  default:
    x = s;
    break;
  }
  if (!InRange(x))
    return value;
  int64_t i = RoundEven(x);
  if (ctrl == drcHalfEven && (i & 1) != 0) {
    x = s + e;
    if (!InRange(x))
      return value;
    i = RoundEven(x);
  }

  long double result;
  if (ndfd >= 0) {
    result = static_cast<long double>(i) / m;
  } else {
    // Rounding a value near the 64-bit limit to tens or more can leave a product that no
    // longer fits; the value is then returned as it came.
    int64_t product;
    if (__builtin_mul_overflow(i, multiplier, &product))
      return value;
    result = static_cast<long double>(product);
  }
  switch (ctrl) {
  case drcHalfTowardZero:
  case drcHalfAwayFromZero:
  case drcTowardZero:
  case drcAwayFromZero:
    if (value < 0)
      result = -result;
    break;
  default:
    break;
  }
  return result;
}

long double DecimalRoundDouble(double value, int ndfd, TDecimalRoundControl ctrl) {
  return DecimalRound(value, ndfd, kDecimalRoundMaxRelErr, ctrl);
}

long double DecimalRoundExt(long double value, int ndfd, TDecimalRoundControl ctrl) {
  return DecimalRound(value, ndfd, kDecimalRoundMaxRelErr, ctrl);
}

long double DecimalRoundCur(int64_t currencyCount, int ndfd, TDecimalRoundControl ctrl) {
  check(ndfd < 5, "NDFD param in call to DecimalRoundCur() must be less or equal than four.");
  return DecimalRoundExt(static_cast<long double>(currencyCount) / 10000.0L, ndfd, ctrl);
}
