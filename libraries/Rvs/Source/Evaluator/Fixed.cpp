/*
 * Does exact decimal arithmetic on a 64-bit mantissa and a 16-bit scale, where the number is Value
 * / 10^Scale and a negative scale appends zeros. Arithmetic goes through a few checked helpers
 * that raise on overflow instead of wrapping, and inexact division takes its rounding decision
 * from one shared function. Text is parsed into a mantissa and scale and written back into a
 * caller's buffer, with the string functions as thin layers on top. The last part wraps the same
 * operations as a custom variant kind. Its type code is shared state set by registration, which
 * has to run before a decimal variant is created.
 */
#include "Fixed.h"

#include "libraries/Rvs/Source/Evaluator/PowersOfTen.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <mutex>

namespace {

constexpr int64_t kMin = std::numeric_limits<int64_t>::min();
constexpr int64_t kMax = std::numeric_limits<int64_t>::max();

// Entry n is the largest magnitude that can be multiplied by 10^n and still fit in 64 bits, so
// comparing with it tells beforehand whether scaling is possible. Entry 18 is 9: 9 x 10^18 fits
// and 10 x 10^18 does not.
constexpr int64_t kMaxMantissas[19] = {
    kMax / kPowersOfTen[0],  kMax / kPowersOfTen[1],  kMax / kPowersOfTen[2],
    kMax / kPowersOfTen[3],  kMax / kPowersOfTen[4],  kMax / kPowersOfTen[5],
    kMax / kPowersOfTen[6],  kMax / kPowersOfTen[7],  kMax / kPowersOfTen[8],
    kMax / kPowersOfTen[9],  kMax / kPowersOfTen[10], kMax / kPowersOfTen[11],
    kMax / kPowersOfTen[12], kMax / kPowersOfTen[13], kMax / kPowersOfTen[14],
    kMax / kPowersOfTen[15], kMax / kPowersOfTen[16], kMax / kPowersOfTen[17],
    kMax / kPowersOfTen[18]};

[[noreturn]] void RaiseOverflow() {
  throw EIntOverflow(QStringLiteral("Integer overflow"));
}
[[noreturn]] void RaiseInvalidScale(int n) {
  throw EIntOverflow(QStringLiteral("%1 is not a valid fixed scale").arg(n));
}
// Raised under rmNone, the mode that demands an exact result, as soon as a division leaves a
// remainder.
[[noreturn]] void RaiseNeedRoundingMode() {
  throw EMathError(QStringLiteral("Rounding is necessary"));
}
[[noreturn]] void RaiseDivByZero() {
  throw EDivByZero(QStringLiteral("Division by zero"));
}
[[noreturn]] void RaiseInvalidFloatOp() {
  throw EInvalidOp(QStringLiteral("Invalid floating point operation"));
}

// 10^18 is the largest power of ten in a signed 64-bit integer, so an exponent outside 0 to 18
// raises here instead of reading past the table. Callers rely on this as their range check for
// scale differences.
inline int64_t Power(int n) {
  if (n < 0 || n > 18) [[unlikely]]
    RaiseInvalidScale(n);
  return kPowersOfTen[n];
}

inline int64_t Limit(int n) {
  if (n < 0 || n > 18) [[unlikely]]
    RaiseInvalidScale(n);
  return kMaxMantissas[n];
}

inline int64_t CheckedAdd(int64_t a, int64_t b) {
  int64_t r;
  if (__builtin_add_overflow(a, b, &r)) [[unlikely]]
    RaiseOverflow();
  return r;
}

inline int64_t CheckedMul(int64_t a, int64_t b) {
  int64_t r;
  if (__builtin_mul_overflow(a, b, &r)) [[unlikely]]
    RaiseOverflow();
  return r;
}

// The scale of a result that is not representable in 16 bits would silently describe a
// different number, so it raises like a mantissa overflow.
inline int16_t CheckedScale(int scale) {
  if (scale < std::numeric_limits<int16_t>::min() || scale > std::numeric_limits<int16_t>::max())
      [[unlikely]]
    RaiseOverflow();
  return static_cast<int16_t>(scale);
}

// Negates in unsigned arithmetic because -2^63 has no signed counterpart; it comes out as 2^63
// here, where a plain negation would overflow.
inline uint64_t Magnitude(int64_t n) {
  return n < 0 ? uint64_t(0) - static_cast<uint64_t>(n) : static_cast<uint64_t>(n);
}

inline int Sign(int64_t n) {
  return (n > 0) - (n < 0);
}

// Whether a quotient with truncated value q and a non-zero remainder moves one step away
// from zero. `remainderVsHalf` is the sign of 2|r| - |d|; `positive` whether the exact
// quotient is above zero.
bool RoundsAway(TFixedRoundingMode mode, int remainderVsHalf, bool positive, bool quotientOdd) {
  // For -7 / 2 the truncated quotient is -3 and the remainder is exactly half: rmCeiling, rmDown
  // and rmHalfDown keep -3, while rmFloor, rmUp, rmHalfUp and rmHalfEven (as 3 is odd) move to -4.
  switch (mode) {
  case rmNone:
    RaiseNeedRoundingMode();
  case rmCeiling:
    return positive;
  case rmFloor:
    return !positive;
  case rmDown:
    return false;
  case rmUp:
    return true;
  case rmHalfDown:
    return remainderVsHalf > 0;
  case rmHalfEven:
    return remainderVsHalf > 0 || (remainderVsHalf == 0 && quotientOdd);
  case rmHalfUp:
    return remainderVsHalf >= 0;
  }
  return false;
}

// n / d rounded by mode, for operands that may exceed 64 bits. The quotient must fit.
__int128 DivRoundWide(__int128 n, __int128 d, TFixedRoundingMode mode) {
  // The language truncates the quotient towards zero and gives the remainder the sign of n. That
  // is why the sign of the exact quotient is taken from the operands further down: q may be 0 and
  // carry no sign.
  __int128 q = n / d;
  __int128 r = n % d;
  if (r == 0)
    return q;
  __int128 ar = r < 0 ? -r : r;
  __int128 ad = d < 0 ? -d : d;
  __int128 rest = ad - ar;
  int vsHalf = ar > rest ? 1 : (ar == rest ? 0 : -1);
  bool positive = (n < 0) == (d < 0);
  if (RoundsAway(mode, vsHalf, positive, (q & 1) != 0))
    q += positive ? 1 : -1;
  return q;
}

// "00" to "99" as UTF-16 pairs.
constexpr auto kDigitPairs = [] {
  // Built at compile time; the pair for n starts at index 2n, so 47 is found at 94 and 95.
  std::array<char16_t, 200> pairs{};
  for (int i = 0; i < 100; ++i) {
    pairs[2 * i] = char16_t(u'0' + i / 10);
    pairs[2 * i + 1] = char16_t(u'0' + i % 10);
  }
  return pairs;
}();

// Digits of |v| into the end of `end`, two at a time; returns the count.
inline int WriteDigits(char16_t* end, uint64_t v) {
  // Fills backwards, since the number of digits is not known until the value is used up. A value
  // of 0 still gives one digit, and a 64-bit value needs at most 20 places before `end`.
  char16_t* p = end;
  while (v >= 100) {
    const uint64_t pair = v % 100;
    v /= 100;
    p -= 2;
    std::memcpy(p, &kDigitPairs[2 * pair], 2 * sizeof(char16_t));
  }
  if (v >= 10) {
    p -= 2;
    std::memcpy(p, &kDigitPairs[2 * v], 2 * sizeof(char16_t));
  } else {
    *--p = char16_t(u'0' + v);
  }
  return int(end - p);
}

// Exactly `count` digits of v (v < 10^count) into the end of `end`, with leading zeros.
inline void WriteDigitsPadded(char16_t* end, uint64_t v, int count) {
  // Leading zeros come from continuing to divide after v has reached 0: v = 5 with count 3 writes
  // "05" and then "0" in front, giving "005".
  for (; count >= 2; count -= 2) {
    const uint64_t pair = v % 100;
    v /= 100;
    end -= 2;
    std::memcpy(end, &kDigitPairs[2 * pair], 2 * sizeof(char16_t));
  }
  if (count == 1)
    *--end = char16_t(u'0' + v);
}

} // namespace

int64_t PowerOfTen(int n) {
  return Power(n);
}
int64_t MaxMantissa(int n) {
  return Limit(n);
}

// Writes ten bytes, mantissa first and scale after it, each with the low byte first. Shifting
// instead of copying memory keeps the layout independent of the machine's byte order and of
// padding in TFixed.
void PackFixed(const TFixed& a, void* dest) {
  auto* out = static_cast<unsigned char*>(dest);
  uint64_t v = static_cast<uint64_t>(a.Value);
  for (int i = 0; i < 8; ++i)
    out[i] = static_cast<unsigned char>(v >> (8 * i));
  uint16_t s = static_cast<uint16_t>(a.Scale);
  out[8] = static_cast<unsigned char>(s);
  out[9] = static_cast<unsigned char>(s >> 8);
}

// The inverse of PackFixed; it reads exactly ten bytes. Each byte is widened before its shift so
// that the high bytes are not lost.
TFixed UnpackFixed(const void* source) {
  const auto* in = static_cast<const unsigned char*>(source);
  uint64_t v = 0;
  for (int i = 0; i < 8; ++i)
    v |= uint64_t(in[i]) << (8 * i);
  uint16_t s = uint16_t(in[8] | (in[9] << 8));
  return TFixed(static_cast<int64_t>(v), static_cast<int16_t>(s));
}

int64_t DivRound(int64_t n, int64_t d, TFixedRoundingMode mode) {
  if (d == 0)
    RaiseDivByZero();
  // The one quotient that does not fit: 2^63 is one above the largest 64-bit value, and the
  // division itself would be undefined.
  if (n == kMin && d == -1)
    RaiseOverflow();
  int64_t q = n / d;
  int64_t r = n % d;
  if (r == 0)
    return q;
  uint64_t ar = Magnitude(r);
  uint64_t ad = Magnitude(d);
  uint64_t rest = ad - ar; // |r| < |d|, so 2|r| vs |d| is |r| vs |d| - |r|
  int vsHalf = ar > rest ? 1 : (ar == rest ? 0 : -1);
  bool positive = (n < 0) == (d < 0);
  // The step away from zero cannot overflow: a remainder exists only if |d| is at least 2, which
  // keeps |q| at or below 2^62.
  if (RoundsAway(mode, vsHalf, positive, (q & 1) != 0))
    q += positive ? 1 : -1;
  return q;
}

// Moves a mantissa by `shift` decimal places: a negative shift multiplies and raises on overflow,
// a positive one divides and cuts towards zero. ShiftScale(-199, 2) gives -1. Shifts beyond 18
// places either way raise in Power, even for n = 0.
int64_t ShiftScale(int64_t n, int shift) {
  if (shift < 0)
    return CheckedMul(n, Power(-shift));
  if (shift > 0)
    return n / Power(shift);
  return n;
}

// Like ShiftScale, but the digits removed by a positive shift are rounded by `mode`; a
// multiplication is exact, so the mode plays no part there.
int64_t ShiftScaleRound(int64_t n, int shift, TFixedRoundingMode mode) {
  if (shift < 0)
    return CheckedMul(n, Power(-shift));
  if (shift > 0)
    return DivRound(n, Power(shift), mode);
  return n;
}

// Returns -1, 0 or 1. Zeros are settled by the other operand's sign first, so they compare at any
// scale; two non-zero operands whose scales differ by more than 18 raise in Power.
int FixedDetail::CompareScaled(const TFixed& a, const TFixed& b) {
  if (a.Value == 0)
    return -Sign(b.Value);
  if (b.Value == 0)
    return Sign(a.Value);
  // The coarser operand is brought to the finer scale when that product fits, which gives
  // the same answer as dividing the finer one, only faster; otherwise the finer one is
  // divided and its remainder decides a tie.
  if (a.Scale < b.Scale) {
    // For 1.2 against 1.25 the mantissas are 12 and 125 and p is 10; 12 becomes 120, which is
    // below 125, so the result is -1.
    const int64_t p = Power(int(b.Scale) - a.Scale);
    int64_t scaled;
    if (!__builtin_mul_overflow(a.Value, p, &scaled))
      return (scaled > b.Value) - (scaled < b.Value);
    const int64_t bq = b.Value / p;
    if (a.Value != bq)
      return a.Value < bq ? -1 : 1;
    return -Sign(b.Value % p);
  }
  const int64_t p = Power(int(a.Scale) - b.Scale);
  int64_t scaled;
  if (!__builtin_mul_overflow(b.Value, p, &scaled))
    return (a.Value > scaled) - (a.Value < scaled);
  const int64_t aq = a.Value / p;
  if (aq != b.Value)
    return aq < b.Value ? -1 : 1;
  return Sign(a.Value % p);
}

// The mantissa -2^63 raises because its positive counterpart does not fit; FixedAbs inherits this.
TFixed NegateFixed(const TFixed& a) {
  if (a.Value == kMin)
    RaiseOverflow();
  return TFixed(-a.Value, a.Scale);
}

TFixed FixedAbs(const TFixed& a) {
  return a.Value < 0 ? NegateFixed(a) : a;
}

namespace {

// Trailing zeros of a non-zero mantissa dropped while the scale stays above minScale.
inline TFixed StripZeros(int64_t v, int scale, int minScale) {
  // 1500 at scale 3 with minScale 0 becomes 15 at scale 1. A scale already at or below minScale is
  // left as it is.
  while (scale > minScale && v % 10 == 0) {
    v /= 10;
    --scale;
  }
  return TFixed(v, static_cast<int16_t>(scale));
}

// The finer operand loses its trailing zeros down to the coarser scale, then the coarser one
// is scaled up to the finer one's remaining scale.
inline TFixed AddAtFinerScale(const TFixed& finer, const TFixed& coarser) {
  // Dropping zeros first keeps the factor for the coarser operand small, which avoids needless
  // overflow. For 2.500 + 1 the finer operand becomes 25 at scale 1, the coarser one 10, and the
  // sum is 35 at scale 1, not 3500 at scale 3. A zero has no digit to stop at, so it simply takes
  // the coarser scale.
  const TFixed f = finer.Value == 0 ? TFixed(0, coarser.Scale)
                                    : StripZeros(finer.Value, finer.Scale, coarser.Scale);
  const int64_t c = CheckedMul(coarser.Value, Power(int(f.Scale) - coarser.Scale));
  return TFixed(CheckedAdd(f.Value, c), f.Scale);
}

} // namespace

// Brings a number to its shortest mantissa without going below minScale. Zero has no significant
// digits to settle its scale, so it takes minScale itself, or 0 when minScale is -32768, the
// lowest scale there is.
TFixed NormalizeFixed(const TFixed& a, int minScale) {
  if (a.Value == 0)
    return TFixed(0, minScale == -32768 ? int16_t(0) : CheckedScale(minScale));
  return StripZeros(a.Value, a.Scale, minScale);
}

TFixed FixedDetail::AddSlow(const TFixed& a, const TFixed& b) {
  if (a.Scale == b.Scale)
    return TFixed(CheckedAdd(a.Value, b.Value), a.Scale);
  return a.Scale > b.Scale ? AddAtFinerScale(a, b) : AddAtFinerScale(b, a);
}

TFixed SubtractFixed(const TFixed& a, const TFixed& b) {
  return AddFixed(a, NegateFixed(b));
}

// The product is exact: 1.5 x 0.25 is 15 x 25 = 375 at scale 1 + 2 = 3. The scale therefore grows
// with repeated multiplication, and a mantissa product beyond 64 bits raises; MultiplyFixedRound
// is the variant that gives up digits instead.
TFixed MultiplyFixed(const TFixed& a, const TFixed& b) {
  return TFixed(CheckedMul(a.Value, b.Value), CheckedScale(int(a.Scale) + b.Scale));
}

// The result has at most `scale` decimals. 1.5 x 1.5 at scale 4 has the natural scale 2, so it
// stays 225 at scale 2 unless forceScale is set, which pads it to 22500 at scale 4. A zero product
// takes the requested scale in both cases.
TFixed MultiplyFixedRound(const TFixed& a, const TFixed& b, int16_t scale, TFixedRoundingMode mode,
                          bool forceScale) {
  if (a.Value == 0 || b.Value == 0)
    return TFixed(0, scale);
  // Shed low digits of the operands instead of forming a product wider than 64 bits; the
  // digits dropped from A come back below as a rounded correction.
  int64_t bv = b.Value;
  int bs = b.Scale;
  if (bv == kMin || Magnitude(bv) > uint64_t(kMaxMantissas[1])) {
    bv /= 10;
    --bs;
  }
  // The largest magnitude of A that can be multiplied by bv without overflow. As bv is at most a
  // tenth of the 64-bit range here, this is at least 10, so shortening A stops before its mantissa
  // becomes 0.
  const uint64_t limit = uint64_t(kMax) / Magnitude(bv);
  int64_t av = a.Value;
  int as = a.Scale;
  // With |b| = 1 every mantissa fits, -2^63 included.
  while (Magnitude(av) > limit && limit != uint64_t(kMax)) {
    av /= 10;
    --as;
  }
  // The number of low digits taken off A; it is also the power of ten that separates them from the
  // digits kept.
  const int dropped = a.Scale - as;
  int64_t m = CheckedMul(av, bv);
  if (dropped > 0) {
    // The low digits are worth low x bv / 10^dropped in units of m. Passing them with scale
    // `dropped + scale` and asking for a result at `scale` makes the mantissa of the partial
    // product just that quotient, rounded. forceScale has to be true, or the part could come back
    // at another scale and its mantissa could not be added to m.
    int64_t low = a.Value % Power(dropped);
    if (low != 0) {
      TFixed part = MultiplyFixedRound(TFixed(low, CheckedScale(dropped + scale)), TFixed(bv, 0),
                                       scale, mode, true);
      m = CheckedAdd(m, part.Value);
    }
  }
  // The scale m has after the shedding. A positive excess means decimals to round off, a negative
  // one means zeros to append.
  const int natural = as + bs;
  const int excess = natural - scale;
  if (excess >= 0 || forceScale)
    return TFixed(ShiftScaleRound(m, excess, mode), scale);
  return TFixed(m, CheckedScale(natural));
}

// Returns a / b with exactly `scale` decimals. The wanted mantissa is av / bv x 10^(scale + bs -
// as); the dividend absorbs as much of that power as it can hold, and the sign of the exponent e
// that is left picks the branch. For 1 / 3 at scale 4 the dividend becomes 10000, e is 0, and
// 10000 / 3 rounds to 3333, which is 0.3333.
TFixed DivideFixed(const TFixed& a, const TFixed& b, int16_t scale, TFixedRoundingMode mode) {
  if (b.Value == 0)
    throw EZeroDivide(QStringLiteral("Divide by zero"));
  if (a.Value == kMin && b.Value == -1)
    throw EIntOverflow(QStringLiteral("Integer overflow (range)"));
  if (a.Value == 0)
    return TFixed(0, scale);
  int64_t bv = b.Value;
  int bs = b.Scale;
  // The limit on bv also bounds the remainders below: |r| < |bv|, so a remainder can take at least
  // one more digit, and the recursion for a large remainder gets closer to its end with each call.
  if (bv == kMin || Magnitude(bv) > uint64_t(kMaxMantissas[1])) {
    bv /= 10;
    --bs;
  }
  // Give the dividend as many extra digits as fit and as are needed.
  int64_t av = a.Value;
  int as = a.Scale;
  // The cap of 18 keeps k inside the tables. When the dividend already has enough decimals, k is
  // zero or negative and nothing is scaled.
  int k = std::min(scale + bs - as, 18);
  while (k > 0 && (av == kMin || Magnitude(av) > uint64_t(kMaxMantissas[k])))
    --k;
  if (k > 0) {
    av *= kPowersOfTen[k];
    as += k;
  }
  // The power of ten still owed to the quotient after the dividend has been extended.
  const int e = scale + bs - as;
  // At e = 0 the quotient is a / b itself; rounding it whole keeps the parity that
  // rmHalfEven needs (the remainder alone would always see an even quotient of 0).
  if (e == 0)
    return TFixed(DivRound(av, bv, mode), scale);
  if (e > 0) {
    // Splits the division so that no step needs more than 64 bits: the whole part is multiplied by
    // 10^e, and the remainder supplies the lower digits. Power(e) must come first, as it rejects
    // an e above 18 before e is used as a table index.
    int64_t q = CheckedMul(av / bv, Power(e));
    int64_t r = av % bv;
    int64_t t;
    // If the remainder cannot be multiplied by 10^e at once, the same function divides it in
    // smaller portions; the scale -e stands for the factor still to be applied.
    if (Magnitude(r) > uint64_t(kMaxMantissas[e]))
      t = DivideFixed(TFixed(r, CheckedScale(-e)), TFixed(bv, 0), 0, mode).Value;
    else
      t = DivRound(r * kPowersOfTen[e], bv, mode);
    return TFixed(CheckedAdd(q, t), scale);
  }
  // The dividend has more decimals than the quotient keeps: divide by b x 10^(-e). That
  // divisor may exceed 64 bits; then the quotient is below one half in magnitude.
  const int shift = -e;
  // For 1.2345 / 1 at scale 2 the mantissa is 12345 and the shift is 2, so 12345 / 100 is rounded
  // once, giving 123 under rmHalfUp. Enlarging the divisor rather than dividing twice avoids
  // rounding an already rounded number.
  if (shift <= 18 && Magnitude(bv) <= uint64_t(kMaxMantissas[shift]))
    return TFixed(DivRound(av, bv * kPowersOfTen[shift], mode), scale);
  if (shift <= 19) {
    // The table ends at 10^18, so a shift of 19 needs one more factor of 10. The product stays far
    // below the 128-bit limit because bv fits in 60 bits.
    __int128 divisor = __int128(bv) * kPowersOfTen[std::min(shift, 18)];
    if (shift == 19)
      divisor *= 10;
    return TFixed(static_cast<int64_t>(DivRoundWide(av, divisor, mode)), scale);
  }
  // |divisor| >= 10^20 > 2|a|: a non-zero quotient strictly inside (-1/2, 1/2).
  bool positive = (av < 0) == (bv < 0);
  // The remainder is below half here, so the half modes and rmDown give 0, while rmUp, or
  // rmCeiling or rmFloor on the matching side, gives a unit in the last place. Under rmNone this
  // raises, as the quotient is not exact.
  int64_t q = RoundsAway(mode, -1, positive, false) ? (positive ? 1 : -1) : 0;
  return TFixed(q, scale);
}

// The whole part of the quotient, cut towards zero: 7.5 / 2 gives 3 and -7.5 / 2 gives -3.
int64_t IntDivideFixed(const TFixed& a, const TFixed& b) {
  return DivideFixed(a, b, 0, rmDown).Value;
}

TFixed FixedDivInt64(const TFixed& a, int64_t divisor) {
  if (divisor == 0)
    RaiseDivByZero();
  // A divisor of 10^i moves the decimal point and stays exact: 12.3 / 100 is 123 at scale 1 + 2 =
  // 3, or 0.123.
  for (int i = 0; i <= 18; ++i) {
    if (kPowersOfTen[i] == divisor)
      return TFixed(a.Value, CheckedScale(int(a.Scale) + i));
  }
  // Other divisors go through a double, so the quotient keeps at most the 15 significant digits
  // that FloatToFixed takes. It divides bare mantissas, which is why a's scale is added
  // afterwards.
  TFixed q = FloatToFixed(double(a.Value) / double(divisor));
  return TFixed(q.Value, CheckedScale(int(q.Scale) + a.Scale));
}

// A finer scale appends zeros and may raise on overflow; a coarser one rounds by `mode`. 1.25 at
// scale 1 is a tie and gives 1.2 under rmHalfEven, because 12 is even.
TFixed RescaleFixed(const TFixed& a, int16_t scale, TFixedRoundingMode mode) {
  return TFixed(ShiftScaleRound(a.Value, int(a.Scale) - scale, mode), scale);
}

int64_t FixedToInt64(const TFixed& a) {
  return ShiftScale(a.Value, a.Scale);
}

TFixed CurrencyToFixed(Currency value) {
  return TFixed(value.Value, 4);
}

Currency FixedToCurrency(const TFixed& a) {
  return Currency::FromScaled(ShiftScale(a.Value, int(a.Scale) - 4));
}

double FixedToDouble(const TFixed& a) {
  if (a.Scale < -18 || a.Scale > 18)
    RaiseInvalidScale(a.Scale);
  // Dividing by 10^n is used for positive scales because 10^-n has no exact binary form and
  // multiplying by it would add an error.
  long double v = static_cast<long double>(a.Value);
  if (a.Scale < 0)
    v *= static_cast<long double>(kPowersOfTen[-a.Scale]);
  else if (a.Scale > 0)
    v /= static_cast<long double>(kPowersOfTen[a.Scale]);
  return static_cast<double>(v);
}

// Rounds to the nearest integer with ties to even: 2.5 gives 2 and 3.5 gives 4. A non-zero scale
// passes through a double; scale 0 returns the mantissa directly, so large integers lose no
// digits.
int64_t FixedRound(const TFixed& a) {
  if (a.Scale == 0)
    return a.Value;
  double x = std::nearbyint(FixedToDouble(a));
  // Written as a negated "less than" so that NaN would fail it too. The bound is 2^63, beyond
  // which the cast below is undefined.
  if (!(std::fabs(x) < 9223372036854775808.0))
    RaiseInvalidFloatOp();
  // nearbyint follows the current rounding direction, which the terminal never changes
  // from to-nearest, ties-to-even.
  return static_cast<int64_t>(x);
}

int64_t FixedTrunc(const TFixed& a) {
  return a.Scale == 0 ? a.Value : FixedToInt64(a);
}

// Takes 15 significant digits, so a double typed as 0.1 becomes 1 at scale 1 and not the long
// binary expansion. Trailing zeros are dropped and the scale may turn negative: 1200 gives 12 at
// scale -2. NaN and infinities raise EConvertError.
TFixed FloatToFixed(double x) {
  if (!std::isfinite(x))
    throw EConvertError(
        QStringLiteral("%1 is not a valid double value").arg(QString::number(x, 'g', 6)));
  if (x == 0)
    return TFixed(0, 0);
  // Scientific form with 15 significant digits: d.dddddddddddddde[+-]x, correctly rounded.
  char text[32];
  auto result = std::to_chars(text, text + sizeof text, x, std::chars_format::scientific, 14);
  const char* p = text;
  bool negative = *p == '-';
  if (negative)
    ++p;
  // Holds the 15 digits without the point; a 15-digit mantissa cannot overflow 64 bits.
  char digits[16] = {};
  int count = 0;
  for (; p != result.ptr && *p != 'e'; ++p)
    if (*p != '.')
      digits[count++] = *p;
  int exponent = 0;
  // from_chars accepts a minus sign but not a plus sign, so a "+" after the "e" has to be skipped.
  std::from_chars(p + 1 + (p[1] == '+'), result.ptr, exponent);
  while (count > 1 && digits[count - 1] == '0')
    --count;
  int64_t v = 0;
  for (int i = 0; i < count; ++i)
    v = v * 10 + (digits[i] - '0');
  // x = 0.D x 10^(exponent + 1)
  return TFixed(negative ? -v : v, CheckedScale(count - (exponent + 1)));
}

// Unlike FloatToFixed it keeps exactly `decimals` places: 1.5 with 2 decimals is 150 at scale 2.
// More than 18 decimals raise in Power, and NaN or a product out of range raises below.
TFixed RoundFloatToFixed(double x, int16_t decimals) {
  check(decimals >= 0, "Invalid precision");
  long double scaled = static_cast<long double>(x) * static_cast<long double>(Power(decimals));
  long double r = std::nearbyintl(scaled);
  if (!(std::fabs(r) < 9223372036854775808.0L))
    RaiseInvalidFloatOp();
  return TFixed(static_cast<int64_t>(r), decimals);
}

const FormatSettings& DefaultFixedFormatSettings() {
  static const FormatSettings kSettings = [] {
    FormatSettings fs;
    fs.DecimalSeparator = u'.';
    // No thousands separator: "1,5" typed with a decimal comma must fail, not read as 15.
    fs.ThousandSeparator = QChar(0);
    return fs;
  }();
  return kSettings;
}

// Accepts an optional sign, digits with optional thousands separators, then an optional fraction;
// blanks and exponents are refused. It reports failure by returning false and then leaves value
// and scale at 0. "-1.50" gives -150 at scale 2, so trailing zeros are kept.
bool ParseFixedText(QStringView text, int64_t& value, int16_t& scale,
                    const FormatSettings& settings) {
  value = 0;
  scale = 0;
  const qsizetype length = text.size();
  if (length == 0)
    return false;
  const char16_t* p = text.utf16();
  const char16_t* end = p + length;
  const char16_t decimal = settings.DecimalSeparator.unicode();
  const char16_t thousand = settings.ThousandSeparator.unicode();
  bool negative = false;
  if (*p == u'+' || *p == u'-') {
    negative = *p == u'-';
    ++p;
  }
  // The magnitude may reach 2^63 only with a minus sign: 922337203685477580 followed by
  // at most 7, or 8 with the sign.
  constexpr uint64_t kTenth = uint64_t(kMax) / 10;
  const unsigned lastDigit = negative ? 8 : 7;
  uint64_t magnitude = 0;
  // Digits before the decimal separator, where thousands separators may stand; then the
  // fraction, where every digit raises the scale (leading zeros leave the mantissa 0).
  auto digit = [&](char16_t c) -> int {
    // A character below '0' wraps round to a large unsigned number, so the single test against 9
    // rejects both sides.
    const unsigned d = unsigned(c) - u'0';
    if (d > 9)
      return -1;
    // Checked before multiplying, because afterwards the overflow could no longer be seen. At
    // 922337203685477580 a last digit 8 passes with a minus sign and fails without; one digit more
    // fails in both cases.
    if (magnitude >= kTenth && (magnitude > kTenth || d > lastDigit)) [[unlikely]]
      return -2;
    magnitude = magnitude * 10 + d;
    return 0;
  };
  for (; p != end; ++p) {
    const int r = digit(*p);
    if (r == 0)
      continue;
    if (r == -2)
      return false;
    if (*p == decimal)
      break;
    if (thousand == 0 || *p != thousand)
      return false;
  }
  qsizetype fraction = 0;
  if (p != end) {
    const char16_t* first = ++p; // after the decimal separator
    // A second separator, a thousands separator or a digit too many ends the parse as a failure
    // here.
    for (; p != end; ++p)
      if (digit(*p) != 0)
        return false;
    fraction = p - first;
    if (fraction > std::numeric_limits<int16_t>::max())
      return false;
  }
  // Negating as unsigned lets a magnitude of 2^63 become -2^63 without signed overflow.
  value =
      negative ? static_cast<int64_t>(uint64_t(0) - magnitude) : static_cast<int64_t>(magnitude);
  scale = static_cast<int16_t>(fraction);
  return true;
}

bool TryStrToFixed(const QString& s, TFixed& result) {
  return TryStrToFixed(s, result, DefaultFixedFormatSettings());
}

// `result` is assigned on success only, so a failed call leaves the caller's value untouched.
bool TryStrToFixed(const QString& s, TFixed& result, const FormatSettings& settings) {
  int64_t value;
  int16_t scale;
  if (!ParseFixedText(s, value, scale, settings))
    return false;
  result = TFixed(value, scale);
  return true;
}

TFixed StrToFixed(const QString& s) {
  return StrToFixed(s, DefaultFixedFormatSettings());
}

TFixed StrToFixed(const QString& s, const FormatSettings& settings) {
  TFixed result;
  if (!TryStrToFixed(s, result, settings))
    throw EConvertError(QStringLiteral("'%1' is not a valid fixed value").arg(s));
  return result;
}

TFixed StrToFixedDef(const QString& s, const TFixed& defaultValue) {
  return StrToFixedDef(s, defaultValue, DefaultFixedFormatSettings());
}

// The default stands in for any text that does not parse, including an empty text and a number too
// large for the mantissa.
TFixed StrToFixedDef(const QString& s, const TFixed& defaultValue, const FormatSettings& settings) {
  TFixed result;
  return TryStrToFixed(s, result, settings) ? result : defaultValue;
}

// Writes the text without a terminator and returns its length, or 0 with nothing written when it
// would exceed kFixedTextMax. The buffer must hold kFixedTextMax characters. Negative `decimals`
// means the value's own scale; otherwise exactly that many decimals are written.
int FormatFixedTo(char16_t* buffer, const TFixed& value, const FormatSettings& settings,
                  bool grouping, int decimals) {
  // All decimals without grouping, the form of FixedToStr: the digits go straight to their
  // places, the fraction first.
  if (decimals < 0 && (!grouping || settings.ThousandSeparator.unicode() == 0) &&
      value.Scale >= 0 && value.Scale <= 18) {
    const int scale = value.Scale;
    const uint64_t magnitude = Magnitude(value.Value);
    const uint64_t power = uint64_t(kPowersOfTen[scale]);
    char16_t* out = buffer;
    if (value.Value < 0)
      *out++ = u'-';
    char16_t digits[20];
    // Splitting by 10^scale gives both halves: -5 at scale 2 yields 5 / 100 = 0 and the remainder
    // 5, padded to "05", so the text is "-0.05". The sign was written before because the magnitude
    // no longer has it.
    const int intDigits = WriteDigits(digits + 20, magnitude / power); // "0" when none
    out = std::copy_n(digits + 20 - intDigits, intDigits, out);
    if (scale > 0) {
      *out++ = settings.DecimalSeparator.unicode();
      WriteDigitsPadded(out + scale, magnitude % power, scale);
      out += scale;
    }
    return int(out - buffer);
  }

  TFixed a = value;
  // Adds half a unit of the last decimal kept, away from zero; the digits beyond are simply not
  // copied later. 1.255 with 2 decimals becomes 1.260 and prints as 1.26, and -1.255 prints as
  // -1.26.
  if (decimals >= 0 && a.Scale > decimals)
    a = AddFixed(a, TFixed(a.Value >= 0 ? 5 : -5, CheckedScale(decimals + 1)));

  char16_t digitBuffer[20];
  char16_t* digitsEnd = digitBuffer + 20;
  // Zero counts as having no digits, so its decimals are produced as leading zeros and its integer
  // part as the single "0" for an empty one.
  int digitCount = a.Value == 0 ? 0 : WriteDigits(digitsEnd, Magnitude(a.Value));
  const char16_t* digits = digitsEnd - digitCount;
  const bool negative = a.Value < 0;
  // Zero at a negative scale is still written as a single "0".
  const int scale = a.Value == 0 && a.Scale < 0 ? 0 : a.Scale;

  // Integer digits taken from the mantissa, and zeros appended for a negative scale.
  const int mantissaIntDigits = std::max(digitCount - scale, 0);
  // 12345 at scale 2 has 5 - 2 = 3 integer digits. 12 at scale -2 would have 4, but the mantissa
  // supplies 2 and the other two are appended zeros, giving 1200.
  const int intDigitsFromMantissa = std::min(mantissaIntDigits, digitCount);
  const long long zerosAppended = scale < 0 ? -scale : 0;
  long long intDigits = intDigitsFromMantissa + zerosAppended;
  const bool emptyInt = intDigits == 0;
  if (emptyInt)
    intDigits = 1;
  const char16_t thousand = settings.ThousandSeparator.unicode();
  const bool group = grouping && thousand != 0;
  // A separator stands before each full group of three except at the front: 7 digits need 6 / 3 =
  // 2, and 3 digits need none.
  const long long separators = group ? (intDigits - 1) / 3 : 0;
  const long long decimalsWritten = decimals >= 0 ? decimals : (scale >= 0 ? scale : 0);
  const long long expected =
      negative + intDigits + separators + (decimalsWritten > 0 ? 1 + decimalsWritten : 0);
  // The length is computed in advance because a 16-bit scale can ask for thousands of zeros;
  // nothing may be written before this test has passed.
  if (expected > kFixedTextMax)
    return 0;

  char16_t* out = buffer;
  if (negative)
    *out++ = u'-';
  if (emptyInt) {
    *out++ = u'0';
  } else if (!group) {
    out = std::copy_n(digits, intDigitsFromMantissa, out);
    out = std::fill_n(out, zerosAppended, u'0');
  } else {
    // Counts the integer digits still to come, and a separator follows when a multiple of three
    // remains. It runs on through the appended zeros, so 12 at scale -3 comes out as 12,
    // separator, 000.
    long long remaining = intDigits;
    for (int i = 0; i < intDigitsFromMantissa; ++i) {
      *out++ = digits[i];
      if (group && --remaining > 0 && remaining % 3 == 0)
        *out++ = thousand;
    }
    for (long long i = 0; i < zerosAppended; ++i) {
      *out++ = u'0';
      if (group && --remaining > 0 && remaining % 3 == 0)
        *out++ = thousand;
    }
  }
  if (decimalsWritten > 0) {
    *out++ = settings.DecimalSeparator.unicode();
    // The fraction part has `scale` digits: leading zeros, then the mantissa's low digits.
    const int fractionDigits = scale > 0 ? scale : 0;
    const int leadingZeros = std::max(fractionDigits - digitCount, 0);
    // The fraction starts right after the mantissa digits used for the integer part.
    const char16_t* fraction = digits + intDigitsFromMantissa;
    // The decimals come in three runs: zeros before the mantissa's digits, the digits themselves,
    // and padding. 1.5 with 4 decimals has 0 leading zeros, copies 1 digit and pads 3, giving
    // "1.5000"; fewer decimals shorten the runs.
    const long long zeros = std::min<long long>(leadingZeros, decimalsWritten);
    const long long copied =
        std::min<long long>(fractionDigits - leadingZeros, decimalsWritten - zeros);
    out = std::fill_n(out, zeros, u'0');
    out = std::copy_n(fraction, copied, out);
    out = std::fill_n(out, decimalsWritten - zeros - copied, u'0');
  }
  const int actual = int(out - buffer);
  // Cross-checks the length promised by the buffer test against what was written, so a change to
  // one calculation and not to the other shows up here.
  if (actual != expected)
    throw EAssertionFailed(
        QStringLiteral("Length mismatch: %1, expected %2").arg(actual).arg(expected));
  return actual;
}

QString FormatFixedEx(const TFixed& a, const FormatSettings& settings, bool grouping,
                      int decimals) {
  // When the text is too long the length is 0 and the result is an empty string, not an exception.
  char16_t buffer[kFixedTextMax + 1];
  const int length = FormatFixedTo(buffer, a, settings, grouping, decimals);
  return QString(reinterpret_cast<const QChar*>(buffer), length);
}

QString FormatFixed(const TFixed& a, const FormatSettings& settings, bool grouping) {
  return FormatFixedEx(a, settings, grouping, -1);
}

QString FixedToStr(const TFixed& a, const FormatSettings& settings) {
  return FormatFixedEx(a, settings, false, -1);
}

QString FixedToStr(const TFixed& a) {
  return FixedToStr(a, DefaultFixedFormatSettings());
}

// The decimal variant kind.

namespace {

// varEmpty means "not registered yet". The code is assigned by RegisterFixedVariantType and read
// without a lock, so registration belongs before any concurrent use.
TVarType fixedVarType = varEmpty;

const TFixed& Payload(const Variant& v) {
  return v.CustomAs<TFixed>();
}

} // namespace

void RegisterFixedVariantType() {
  // Repeated calls are harmless: the kind is registered once and its code does not change
  // afterwards.
  static std::once_flag once;
  std::call_once(once, [] {
    fixedVarType = RegisterCustomVariantType(std::make_unique<TFixedVariantType>());
  });
}

TVarType VarFixed() {
  if (fixedVarType == varEmpty)
    throw EVariantError(QStringLiteral("The decimal variant type is not registered"));
  return fixedVarType;
}

bool VarTypeIsFixed(TVarType type) {
  // The first test matters before registration, when the stored code is varEmpty and an empty
  // variant would otherwise count as a decimal.
  return fixedVarType != varEmpty && type == fixedVarType;
}

bool VarIsFixed(const Variant& v) {
  return VarTypeIsFixed(v.VarType());
}

Variant VarFixedCreate(const TFixed& a) {
  // The payload buffer is larger than TFixed; its padding is zeroed so copies compare
  // byte for byte.
  alignas(8) unsigned char payload[Variant::kCustomPayloadSize] = {};
  std::memcpy(payload, &a, sizeof a);
  return Variant::FromCustom(VarFixed(), payload);
}

// Converts other kinds by type: empty gives 0, integers get scale 0, currency keeps its four
// decimals, floats keep 15 digits. Null, dates and booleans are refused through VarCastError.
// Strings must use a decimal point whatever the user's settings are, and raise EConvertError if
// they do not parse.
TFixed VarToFixed(const Variant& v) {
  const TVarType type = v.VarType();
  if (type == fixedVarType && type != varEmpty)
    return Payload(v);
  switch (type) {
  case varEmpty:
    return TFixed(0, 0);
  case varNull:
  case varDate:
  case varBoolean:
    VarCastError(type, VarFixed());
  case varSmallint:
  case varInteger:
  case varShortInt:
  case varByte:
  case varWord:
  case varLongWord:
  case varInt64:
    return TFixed(v.AsInt64(), 0);
  case varSingle:
  case varDouble:
    return FloatToFixed(v.AsDouble());
  case varCurrency:
    return CurrencyToFixed(v.AsCurrency());
  case varOleStr:
  case varString:
  case varUString:
    return StrToFixed(v.AsString());
  default:
    break;
  }
  // Another custom kind is asked to convert itself to the decimal kind. The payload is copied into
  // the return value before the temporary variant holding it is destroyed.
  if (const TCustomVariantType* other = FindCustomVariantType(type))
    return Payload(other->CastTo(v, VarFixed(), FormatSettings::Invariant()));
  return FloatToFixed(v.AsDouble());
}

QString TFixedVariantType::Name() const {
  return QStringLiteral("Fixed");
}

// Both promotions ask for the decimal kind whatever the operator and the other operand are.
// BinaryOp and Compare depend on it: they read both payloads as TFixed without checking the type.
bool TFixedVariantType::LeftPromotion(const Variant&, TVarOp, TVarType& required) const {
  required = VarType();
  return true;
}

bool TFixedVariantType::RightPromotion(const Variant&, TVarOp, TVarType& required) const {
  required = VarType();
  return true;
}

Variant TFixedVariantType::Cast(const Variant& source, const FormatSettings&) const {
  return VarFixedCreate(VarToFixed(source));
}

// Integer targets round to nearest with ties to even, so 2.5 becomes 2, whereas currency cuts
// after four decimals. Text is written with the default settings, not with `fs`, which lets
// VarToFixed read it back. A boolean is true for any non-zero mantissa.
Variant TFixedVariantType::CastTo(const Variant& source, TVarType target,
                                  const FormatSettings& fs) const {
  if (source.VarType() != VarType())
    return TCustomVariantType::CastTo(source, target, fs);
  const TFixed& a = Payload(source);
  if (target == VarType())
    return source;
  switch (target) {
  case varSmallint:
    return Variant(static_cast<short>(FixedRound(a)));
  case varInteger:
    return Variant(static_cast<int>(FixedRound(a)));
  case varShortInt:
    return Variant(static_cast<signed char>(FixedRound(a)));
  case varByte:
    return Variant(static_cast<unsigned char>(FixedRound(a)));
  case varWord:
    return Variant(static_cast<unsigned short>(FixedRound(a)));
  case varLongWord:
    return Variant(static_cast<unsigned>(FixedRound(a)));
  case varInt64:
    return Variant(static_cast<long long>(FixedRound(a)));
  case varSingle:
    return Variant(static_cast<float>(FixedToDouble(a)));
  case varDouble:
    return Variant(FixedToDouble(a));
  case varCurrency:
    return Variant(FixedToCurrency(a));
  case varDate:
    VarCastError();
  case varOleStr:
    return Variant::FromOleStr(FixedToStr(a));
  case varString:
    return Variant::FromAnsi(FixedToStr(a).toLatin1());
  case varUString:
    return Variant(FixedToStr(a));
  case varBoolean:
    return Variant(a.Value != 0);
  default:
    VarCastError(VarType(), target);
  }
}

// Multiplication is exact, so its scale is the sum of both scales, and integer division returns
// scale 0. Operators without a case go to VarInvalidOp.
Variant TFixedVariantType::BinaryOp(const Variant& left, const Variant& right, TVarOp op) const {
  const TFixed& a = Payload(left);
  const TFixed& b = Payload(right);
  switch (op) {
  case opAdd:
    return VarFixedCreate(AddFixed(a, b));
  case opSubtract:
    return VarFixedCreate(SubtractFixed(a, b));
  case opMultiply:
    return VarFixedCreate(MultiplyFixed(a, b));
  case opIntDivide:
    return VarFixedCreate(TFixed(IntDivideFixed(a, b), 0));
  default:
    VarInvalidOp();
  }
}

Variant TFixedVariantType::UnaryOp(const Variant& value, TVarOp op) const {
  if (op != opNegate)
    VarInvalidOp();
  return VarFixedCreate(NegateFixed(Payload(value)));
}

TVariantRelationship TFixedVariantType::Compare(const Variant& left, const Variant& right) const {
  const int c = CompareFixed(Payload(left), Payload(right));
  return c < 0 ? vrLessThan : (c > 0 ? vrGreaterThan : vrEqual);
}
