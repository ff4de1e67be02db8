#pragma once
// TFixed: an exact decimal number, Value x 10^(-Scale). There is no normal form: 1.5 may be
// (15, 1), (150, 2) or (1500, 3); every operation states the scale of its result, and
// equality and ordering are numeric. Mantissa arithmetic is overflow-checked and raises
// instead of wrapping; no intermediate value is wider than 64 bits on the common paths.

#include "Platform/Rtl/Exception.h"
#include "Platform/Rtl/FormatSettings.h"
#include "Platform/Rtl/Variant.h"

#include <QString>
#include <QStringView>
#include <compare>
#include <cstddef>
#include <cstdint>

TT_DECLARE_EXCEPTION(EMathError, Exception)
TT_DECLARE_EXCEPTION(EDivByZero, Exception)

enum TFixedRoundingMode : uint8_t {
  rmNone,
  rmCeiling,
  rmDown,
  rmFloor,
  rmUp,
  rmHalfDown,
  rmHalfEven,
  rmHalfUp,
};

struct TFixed;

inline int CompareFixed(const TFixed& a, const TFixed& b);
TFixed NegateFixed(const TFixed& a);
inline TFixed AddFixed(const TFixed& a, const TFixed& b);
TFixed SubtractFixed(const TFixed& a, const TFixed& b);
TFixed MultiplyFixed(const TFixed& a, const TFixed& b);
int64_t FixedToInt64(const TFixed& a);
double FixedToDouble(const TFixed& a);
TFixed FloatToFixed(double x);
QString FixedToStr(const TFixed& a);
TFixed StrToFixed(const QString& s);
TFixed StrToFixed(const QString& s, const FormatSettings& settings);
TFixed CurrencyToFixed(Currency value);
Currency FixedToCurrency(const TFixed& a);
TFixed VarToFixed(const Variant& v);
Variant VarFixedCreate(const TFixed& a);

struct TFixed {
  int64_t Value = 0;
  int16_t Scale = 0;

  constexpr TFixed() = default;
  constexpr TFixed(int64_t value, int16_t scale) : Value(value), Scale(scale) {}
  // Integers convert implicitly and exactly, as (n, 0).
  constexpr TFixed(int64_t value) : Value(value), Scale(0) {}
  constexpr TFixed(int value) : Value(value), Scale(0) {}
  // A double goes through 15 significant digits; explicit so that no binary value slips
  // into an exact computation unnoticed.
  explicit TFixed(double value) : TFixed(FloatToFixed(value)) {}
  TFixed(Currency value) : TFixed(CurrencyToFixed(value)) {}
  // A variant converts by the rules of the decimal variant kind.
  explicit TFixed(const Variant& value) : TFixed(VarToFixed(value)) {}

  static TFixed Parse(const QString& text) { return StrToFixed(text); }
  static TFixed Parse(const QString& text, const FormatSettings& settings) {
    return StrToFixed(text, settings);
  }
  static constexpr TFixed Zero() { return TFixed(); }
  QString ToString() const { return FixedToStr(*this); }

  // Truncates toward zero.
  explicit operator int64_t() const { return FixedToInt64(*this); }
  // The low 32 bits of the truncated value, without a range check.
  explicit operator int() const { return static_cast<int>(FixedToInt64(*this)); }
  explicit operator double() const { return FixedToDouble(*this); }
  explicit operator Currency() const { return FixedToCurrency(*this); }
  operator Variant() const { return VarFixedCreate(*this); }

  TFixed operator-() const { return NegateFixed(*this); }
  TFixed operator+() const { return *this; }
  TFixed& operator++() { return *this = AddFixed(*this, TFixed(1, 0)); }
  TFixed& operator--() { return *this = AddFixed(*this, TFixed(-1, 0)); }
  TFixed operator++(int) {
    TFixed old = *this;
    ++*this;
    return old;
  }
  TFixed operator--(int) {
    TFixed old = *this;
    --*this;
    return old;
  }
  TFixed& operator+=(const TFixed& b) { return *this = AddFixed(*this, b); }
  TFixed& operator-=(const TFixed& b) { return *this = SubtractFixed(*this, b); }
  TFixed& operator*=(const TFixed& b) { return *this = MultiplyFixed(*this, b); }

  friend TFixed operator+(const TFixed& a, const TFixed& b) { return AddFixed(a, b); }
  friend TFixed operator-(const TFixed& a, const TFixed& b) { return SubtractFixed(a, b); }
  friend TFixed operator*(const TFixed& a, const TFixed& b) { return MultiplyFixed(a, b); }
  friend bool operator==(const TFixed& a, const TFixed& b) { return CompareFixed(a, b) == 0; }
  friend std::strong_ordering operator<=>(const TFixed& a, const TFixed& b) {
    return CompareFixed(a, b) <=> 0;
  }
};

// Equal scales, the common case of a column's values, are handled inline; the rest out of
// line.
namespace FixedDetail {
int CompareScaled(const TFixed& a, const TFixed& b);
TFixed AddSlow(const TFixed& a, const TFixed& b);
} // namespace FixedDetail

inline int CompareFixed(const TFixed& a, const TFixed& b) {
  if (a.Scale == b.Scale)
    return (a.Value > b.Value) - (a.Value < b.Value);
  return FixedDetail::CompareScaled(a, b);
}

inline TFixed AddFixed(const TFixed& a, const TFixed& b) {
  int64_t sum;
  if (a.Scale == b.Scale && !__builtin_add_overflow(a.Value, b.Value, &sum))
    return TFixed(sum, a.Scale);
  return FixedDetail::AddSlow(a, b);
}

// Records and files hold a decimal as 10 bytes: the mantissa, then the scale, both
// little-endian and unaligned. The in-memory struct is padded and is never written as is.
inline constexpr std::size_t kFixedPackedSize = 10;
void PackFixed(const TFixed& a, void* dest);
TFixed UnpackFixed(const void* source);

// 10^n and 9223372036854775807 div 10^n for n in 0..18; any other n raises EIntOverflow.
int64_t PowerOfTen(int n);
int64_t MaxMantissa(int n);

constexpr TFixed MakeFixed(int64_t value, int16_t scale) {
  return TFixed(value, scale);
}
constexpr TFixed Int64ToFixed(int64_t n) {
  return TFixed(n, 0);
}
// A currency value is its 64-bit count of ten-thousandths: (count, 4).
TFixed CurrencyToFixed(Currency value);
TFixed RoundFloatToFixed(double x, int16_t decimals);
// Digits beyond four decimals are truncated.
Currency FixedToCurrency(const TFixed& a);
int64_t FixedRound(const TFixed& a);
int64_t FixedTrunc(const TFixed& a);
inline bool FixedIsZero(const TFixed& a) {
  return a.Value == 0;
}
TFixed FixedAbs(const TFixed& a);
// MinScale = -32768 means no lower bound.
TFixed NormalizeFixed(const TFixed& a, int minScale = -32768);
TFixed MultiplyFixedRound(const TFixed& a, const TFixed& b, int16_t scale, TFixedRoundingMode mode,
                          bool forceScale = false);
TFixed DivideFixed(const TFixed& a, const TFixed& b, int16_t scale, TFixedRoundingMode mode);
int64_t IntDivideFixed(const TFixed& a, const TFixed& b);
TFixed FixedDivInt64(const TFixed& a, int64_t divisor);
TFixed RescaleFixed(const TFixed& a, int16_t scale, TFixedRoundingMode mode);
int64_t ShiftScale(int64_t n, int shift);
int64_t ShiftScaleRound(int64_t n, int shift, TFixedRoundingMode mode);
int64_t DivRound(int64_t n, int64_t d, TFixedRoundingMode mode);

// Reads the whole of `text`; false for a text that is not a decimal under `settings`.
bool ParseFixedText(QStringView text, int64_t& value, int16_t& scale,
                    const FormatSettings& settings);
bool TryStrToFixed(const QString& s, TFixed& result);
bool TryStrToFixed(const QString& s, TFixed& result, const FormatSettings& settings);
TFixed StrToFixedDef(const QString& s, const TFixed& defaultValue);
TFixed StrToFixedDef(const QString& s, const TFixed& defaultValue, const FormatSettings& settings);

// Decimals < 0 writes every decimal of the scale. A text longer than FixedTextMax is empty.
inline constexpr int kFixedTextMax = 391;
QString FormatFixedEx(const TFixed& a, const FormatSettings& settings, bool grouping, int decimals);
QString FormatFixed(const TFixed& a, const FormatSettings& settings, bool grouping);
QString FixedToStr(const TFixed& a, const FormatSettings& settings);
// The same text written into `buffer` (at least FixedTextMax characters); returns its
// length, 0 for a text that would be too long. Allocates nothing.
int FormatFixedTo(char16_t* buffer, const TFixed& a, const FormatSettings& settings, bool grouping,
                  int decimals);

// The settings used by the overloads without a settings argument: "." and no thousands
// separator, so that text written by one machine reads back on another and a text with a
// comma is refused instead of read with the comma skipped.
const FormatSettings& DefaultFixedFormatSettings();

// The decimal variant kind: a TFixed carried inline in a Variant, exactly, scale included.
// Both promotions ask for this kind, so an operation between a decimal and any other kind
// converts the other operand with VarToFixed and gives a decimal. Supported operators: add,
// subtract, multiply (exact, scales added), integer division and negation; "/" and every
// other operator raise "Invalid variant operation".
class TFixedVariantType : public TCustomVariantType {
 public:
  QString Name() const override;
  bool LeftPromotion(const Variant& left, TVarOp op, TVarType& required) const override;
  bool RightPromotion(const Variant& right, TVarOp op, TVarType& required) const override;
  Variant Cast(const Variant& source, const FormatSettings& fs) const override;
  Variant CastTo(const Variant& source, TVarType target, const FormatSettings& fs) const override;
  Variant BinaryOp(const Variant& left, const Variant& right, TVarOp op) const override;
  Variant UnaryOp(const Variant& value, TVarOp op) const override;
  TVariantRelationship Compare(const Variant& left, const Variant& right) const override;
};

// Registers the decimal variant kind; start-up calls it once (later calls do nothing).
void RegisterFixedVariantType();
// The code assigned at registration; raises EVariantError before it.
TVarType VarFixed();
bool VarIsFixed(const Variant& v);
// Whether `type` is the decimal kind's code (false before registration).
bool VarTypeIsFixed(TVarType type);
