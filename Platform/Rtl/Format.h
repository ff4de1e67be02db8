#pragma once
// Format(): the classic Pascal-family format strings ("%s", "%d", "%.2f", "%1:s", "%-8s",
// "%%"), type-checked: an argument of the wrong kind raises EConvertError.
// Number conversions with FormatSettings live here too.

#include "FormatSettings.h"

#include <QChar>
#include <QString>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>

class FormatArg {
 public:
  enum Kind { kInt, kUInt, kFloat, kString, kPointer };

  // int and unsigned are 32 bits wide: "%u" and "%x" of a negative int show its 32-bit
  // two's complement, as they do for 32-bit integers in the classic function.
  FormatArg(int v) : fKind(kInt), int_(v), fNarrow(true) {}
  FormatArg(long v) : fKind(kInt), int_(v) {}
  FormatArg(long long v) : fKind(kInt), int_(v) {}
  FormatArg(unsigned v) : fKind(kUInt), uint_(v), fNarrow(true) {}
  FormatArg(unsigned long v) : fKind(kUInt), uint_(v) {}
  FormatArg(unsigned long long v) : fKind(kUInt), uint_(v) {}
  FormatArg(double v) : fKind(kFloat), float_(v) {}
  FormatArg(long double v) : fKind(kFloat), float_(double(v)) {}
  FormatArg(const QString& v) : fKind(kString), fString(&v) {}
  FormatArg(const char* v) : fKind(kString), fUtf8(v) {}
  FormatArg(const std::string& v) : fKind(kString), fUtf8(v.c_str()) {}
  // A single character is a one-character string, as in the classic function.
  FormatArg(char v) : fKind(kString), uint_(static_cast<unsigned char>(v)), fChar(true) {}
  FormatArg(QChar v) : fKind(kString), uint_(v.unicode()), fChar(true) {}
  FormatArg(const void* v) : fKind(kPointer), pointer_(v) {}
  FormatArg(std::nullptr_t) : fKind(kPointer), pointer_(nullptr) {}

  Kind kind() const { return fKind; }
  // True for int and unsigned arguments (32 bits).
  bool isNarrow() const { return fNarrow; }
  int64_t toInt() const { return int_; }
  uint64_t toUInt() const { return uint_; }
  double toFloat() const { return float_; }
  const void* toPointer() const { return pointer_; }
  QString toString() const {
    if (fChar)
      return QString(QChar(char16_t(uint_)));
    if (fString)
      return *fString;
    return fUtf8 ? QString::fromUtf8(fUtf8) : QString();
  }

 private:
  Kind fKind;
  union {
    int64_t int_;
    uint64_t uint_;
    double float_;
    const void* pointer_;
  };
  const QString* fString = nullptr;
  const char* fUtf8 = nullptr;
  bool fNarrow = false;
  bool fChar = false;
};

// Raises EConvertError "Format '%s' invalid or incompatible with argument" for a bad
// specifier or an argument of the wrong kind, and "No argument for format '%s'" when the
// arguments run out.
QString FormatV(const FormatSettings& settings, const QString& format,
                std::initializer_list<FormatArg> args);

template <class... Args> QString Format(const QString& format, const Args&... args) {
  return FormatV(FormatSettings::Invariant(), format, {FormatArg(args)...});
}
template <class... Args>
QString Format(const FormatSettings& settings, const QString& format, const Args&... args) {
  return FormatV(settings, format, {FormatArg(args)...});
}

// The classic floating-point forms. Precision counts significant digits for ffGeneral and
// ffExponent (at most 18); Digits is the minimum exponent length for those two and the
// number of decimals for the other three. Rounding is half away from zero on the decimal
// digits of the value.
enum TFloatFormat { ffGeneral, ffExponent, ffFixed, ffNumber, ffCurrency };
QString FloatToStrF(double value, TFloatFormat format, int precision, int digits,
                    const FormatSettings& settings = FormatSettings::Invariant());

// Shortest text that reads back as the same double (15 significant digits first, the
// classic general form), with the settings' decimal separator.
QString FloatToStr(double value, const FormatSettings& settings = FormatSettings::Invariant());
// Accepts blanks around, a sign, digits with the settings' decimal separator and an
// exponent; no thousands separators.
bool TryStrToFloat(const QString& text, double& value,
                   const FormatSettings& settings = FormatSettings::Invariant());
// Raises EConvertError "'%s' is not a valid floating point value".
double StrToFloat(const QString& text,
                  const FormatSettings& settings = FormatSettings::Invariant());

// Decimal with an optional sign, or hexadecimal after "$" or "0x"; blanks around are
// allowed; a value out of range is refused.
bool TryStrToInt(const QString& text, int& value);
bool TryStrToInt64(const QString& text, int64_t& value);
bool TryStrToUInt64(const QString& text, uint64_t& value);
// Raise EConvertError "'%s' is not a valid integer value".
int StrToInt(const QString& text);
int64_t StrToInt64(const QString& text);
uint64_t StrToUInt64(const QString& text);

// Currency: int64 scaled by 10^4.
// The general form: no trailing zeros, no grouping ("1.5", "-0.0001", "100").
QString CurrToStr(int64_t scaled, const FormatSettings& settings = FormatSettings::Invariant());
// Exact: decimals beyond the fourth round half away from zero on the fifth.
bool TryStrToCurr(const QString& text, int64_t& scaled,
                  const FormatSettings& settings = FormatSettings::Invariant());
// Raises EConvertError "'%s' is not a valid floating point value".
int64_t StrToCurr(const QString& text,
                  const FormatSettings& settings = FormatSettings::Invariant());
