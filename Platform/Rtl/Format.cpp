/*
 * Converts numbers to text and back under the settings' separators, and builds the argument
 * formatter FormatV on top. Floating-point output goes through Decimal: a double is expanded into
 * decimal digits, rounded there, then laid out as fixed, exponent or general text. For input,
 * floats are rewritten as ASCII for std::from_chars, while integers and scaled currency values are
 * accumulated in 64-bit arithmetic with overflow checks. The Try functions return false and leave
 * the result untouched on bad input; the StrTo functions wrap them and throw EConvertError.
 */
#include "Format.h"

#include "Exception.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <iterator>
#include <string>

namespace {

// A non-negative decimal value 0.digits x 10^point; no trailing zeros in digits, and an
// empty digits string is zero.
struct Decimal {
  // Kept even for a zero; the layout functions decide whether a minus is shown.
  bool negative = false;
  std::string digits;
  // Where the decimal separator falls, counted from the first digit: 12.5 is digits 125 with point
  // 2, and 0.05 is digits 5 with point -1.
  int point = 0;

  bool isZero() const { return digits.empty(); }
};

// In the form 0.digits trailing zeros carry no value, so dropping them leaves point valid. A
// string of zeros becomes empty, which is the form of zero.
void stripTrailingZeros(std::string& digits) {
  while (!digits.empty() && digits.back() == '0')
    digits.pop_back();
}

// The digits and exponent of std::to_chars' scientific text "d.ddde[+-]xx".
Decimal fromScientific(bool negative, const char* text, const char* end) {
  Decimal d;
  d.negative = negative;
  const char* p = text;
  for (; p != end && *p != 'e'; ++p)
    if (*p >= '0' && *p <= '9')
      d.digits.push_back(*p);
  int exponent = 0;
  // from_chars accepts a minus but not a plus, so a plus is stepped over.
  if (p != end)
    std::from_chars(p + 1 + (p[1] == '+' ? 1 : 0), end, exponent);
  // Scientific text has one digit before the separator and 0.digits has none, hence the one more:
  // 1.25e+02 becomes digits 125 with point 3.
  d.point = exponent + 1;
  const size_t first = d.digits.find_first_not_of('0');
  d.digits.erase(0, first == std::string::npos ? d.digits.size() : first);
  stripTrailingZeros(d.digits);
  return d;
}

// 30 significant digits, exactly rounded from the binary value: far more than a double
// holds, so rounding them again below rounds the value itself. std::to_chars ignores the
// C locale, which the application sets from the environment.
Decimal toDecimal(double value) {
  const bool negative = std::signbit(value);
  value = std::fabs(value);
  // Zero returns early, because its scientific exponent of 0 would leave point at 1.
  if (value == 0) {
    Decimal zero;
    zero.negative = negative;
    return zero;
  }
  char text[64];
  // The 29 counts the digits after the separator; with the one before it that makes 30.
  const auto result =
      std::to_chars(text, text + sizeof text, value, std::chars_format::scientific, 29);
  return fromScientific(negative, text, result.ptr);
}

// The fewest digits that read back as `value` (value finite and not zero).
Decimal shortestDecimal(double value) {
  char text[64];
  const auto result =
      std::to_chars(text, text + sizeof text, std::fabs(value), std::chars_format::scientific);
  return fromScientific(std::signbit(value), text, result.ptr);
}

// Keeps the first `keep` digits, rounding half away from zero on the next one.
void roundDigits(Decimal& d, int keep) {
  if (keep >= int(d.digits.size()))
    return;
  // Here the value is less than a tenth of the last place kept, so it can only round to zero. A
  // keep of 0 is different: the first digit still decides, and 0.6 becomes 1.
  if (keep < 0) {
    d.digits.clear();
    return;
  }
  const bool up = d.digits[size_t(keep)] >= '5';
  d.digits.resize(size_t(keep));
  if (up) {
    int i = keep - 1;
    // The carry runs through the nines. Digits 999 with point 0 kept to two become 00, then the
    // inserted 1 and the raised point make the value 1.
    while (i >= 0 && d.digits[size_t(i)] == '9')
      d.digits[size_t(i--)] = '0';
    if (i < 0) {
      d.digits.insert(d.digits.begin(), '1');
      ++d.point;
    } else {
      ++d.digits[size_t(i)];
    }
  }
  stripTrailingZeros(d.digits);
}

// Positions outside the stored digits read as zero. That supplies the zeros after the last digit
// and, at negative indexes, those between the separator and the first digit: 0.05 has point -1, so
// its decimals are read at -1 and 0.
char digitAt(const Decimal& d, int index) {
  return index >= 0 && index < int(d.digits.size()) ? d.digits[size_t(index)] : '0';
}

// Lays out the magnitude only; the caller adds the sign. Digits past the requested decimals are
// cut and not rounded, so d must be rounded beforehand. A null group means no grouping.
QString fixedText(const Decimal& d, int decimals, QChar decimal, QChar group) {
  QString out;
  const int point = d.isZero() ? 0 : d.point;
  if (point <= 0) {
    out += u'0';
  } else {
    for (int i = 0; i < point; ++i) {
      // point - i is the number of integer digits still to come, so groups are measured from the
      // separator: 1234567 is split before i = 1 and i = 4.
      if (!group.isNull() && i > 0 && (point - i) % 3 == 0)
        out += group;
      out += QLatin1Char(digitAt(d, i));
    }
  }
  if (decimals > 0) {
    out += decimal;
    for (int i = 0; i < decimals; ++i)
      out += QLatin1Char(digitAt(d, point + i));
  }
  return out;
}

// The sign is left to the caller. Padding never cuts: 5 with three digits is 005, and 300 with two
// stays 300.
QString exponentDigits(int exponent, int minDigits) {
  return QString::number(std::abs(exponent)).rightJustified(minDigits, u'0');
}

QString nonFinite(double value) {
  // NaN is tested first, since it compares false with 0 and would come out as INF.
  if (std::isnan(value))
    return QStringLiteral("NAN");
  return value < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
}

QString generalText(Decimal d, int precision, int expDigits, QChar decimal) {
  // Rounding precedes the tests below because it can empty the digits or raise point by a carry.
  roundDigits(d, precision);
  if (d.isZero())
    return QStringLiteral("0");
  QString out;
  if (d.negative)
    out += u'-';
  // Plain digits are used from 0.0001, whose point is -3, up to precision integer digits. At
  // precision 15, 1e14 is written out and 1e15 becomes 1E15.
  if (d.point > precision || d.point < -3) {
    out += QLatin1Char(d.digits[0]);
    if (d.digits.size() > 1) {
      out += decimal;
      out += QLatin1String(d.digits.data() + 1, qsizetype(d.digits.size() - 1));
    }
    const int exponent = d.point - 1;
    out += u'E';
    if (exponent < 0)
      out += u'-';
    out += exponentDigits(exponent, expDigits);
    return out;
  }
  // Just the decimals that hold digits: 12.5 has three digits and point 2, so one decimal; 1200
  // has two digits and point 4, so none.
  const int decimals = std::max(0, int(d.digits.size()) - d.point);
  return out + fixedText(d, decimals, decimal, QChar());
}

// Unlike generalText, this pads the mantissa to precision digits and always signs the exponent:
// 1234.5 with precision 4 and three exponent digits is 1.235E+003.
QString exponentText(Decimal d, int precision, int expDigits, QChar decimal) {
  roundDigits(d, precision);
  QString out;
  if (d.negative && !d.isZero())
    out += u'-';
  out += QLatin1Char(digitAt(d, 0));
  if (precision > 1) {
    out += decimal;
    for (int i = 1; i < precision; ++i)
      out += QLatin1Char(digitAt(d, i));
  }
  // A zero has no leading digit to give an exponent, so it is written with exponent 0.
  const int exponent = d.isZero() ? 0 : d.point - 1;
  out += u'E';
  out += exponent < 0 ? u'-' : u'+';
  out += exponentDigits(exponent, expDigits);
  return out;
}

// In the patterns $ stands for the currency string and 1 for the number; other characters are
// copied. The number must come unsigned, because the negative patterns bring their own minus or
// parentheses.
QString currencyText(const QString& number, bool negative, const FormatSettings& settings) {
  static const char* const kPositive[] = {"$1", "1$", "$ 1", "1 $"};
  static const char* const kNegativeForms[] = {"($1)", "-$1",  "$-1",   "$1-",  "(1$)", "-1$",
                                               "1-$",  "1$-",  "-1 $",  "-$ 1", "1 $-", "$ 1-",
                                               "$ -1", "1- $", "($ 1)", "(1 $)"};
  // An out-of-range setting is clamped to the nearest table entry, so the index stays valid.
  const char* pattern = negative ? kNegativeForms[std::clamp(settings.NegCurrFormat, 0, 15)]
                                 : kPositive[std::clamp(settings.CurrencyFormat, 0, 3)];
  QString out;
  for (const char* p = pattern; *p; ++p) {
    if (*p == '$')
      out += settings.CurrencyString;
    else if (*p == '1')
      out += number;
    else
      out += QLatin1Char(*p);
  }
  return out;
}

// Blanks in the classic sense: every character up to and including the space.
QStringView trimBlanks(QStringView text) {
  qsizetype begin = 0, end = text.size();
  while (begin < end && text[begin].unicode() <= ' ')
    ++begin;
  while (end > begin && text[end - 1].unicode() <= ' ')
    --end;
  return text.mid(begin, end - begin);
}

// ASCII digits only. QChar::isDigit also accepts the digits of other scripts, which would break
// the callers that subtract u'0' or narrow the character to char.
bool isDigit(QChar c) {
  return c >= u'0' && c <= u'9';
}

// Magnitude of an unsigned decimal or "$"/"0x" hexadecimal number; false on overflow.
bool parseMagnitude(QStringView text, bool& negative, uint64_t& magnitude) {
  text = trimBlanks(text);
  negative = false;
  qsizetype i = 0;
  if (i < text.size() && (text[i] == u'-' || text[i] == u'+'))
    negative = text[i++] == u'-';
  int base = 10;
  if (i < text.size() && text[i] == u'$') {
    base = 16;
    ++i;
  } else if (i + 1 < text.size() && text[i] == u'0' &&
             (text[i + 1] == u'x' || text[i + 1] == u'X')) {
    base = 16;
    i += 2;
  }
  // Refuses an empty text, and a sign or prefix with no digits after it.
  if (i >= text.size())
    return false;
  magnitude = 0;
  for (; i < text.size(); ++i) {
    const char16_t c = text[i].unicode();
    int digit;
    if (c >= u'0' && c <= u'9')
      digit = c - u'0';
    else if (base == 16 && c >= u'a' && c <= u'f')
      digit = c - u'a' + 10;
    else if (base == 16 && c >= u'A' && c <= u'F')
      digit = c - u'A' + 10;
    else
      return false;
    // Checked before multiplying, since an unsigned overflow would wrap silently.
    if (magnitude > (UINT64_MAX - uint64_t(digit)) / uint64_t(base))
      return false;
    magnitude = magnitude * uint64_t(base) + uint64_t(digit);
  }
  return true;
}

// The digits of a decimal text: value = 0.digits x 10^point. Accepts a sign, digits with
// one decimal separator (at least one digit) and an optional exponent.
bool scanDecimal(QStringView text, QChar separator, bool& negative, std::string& digits,
                 int& point) {
  text = trimBlanks(text);
  qsizetype i = 0;
  negative = false;
  if (i < text.size() && (text[i] == u'-' || text[i] == u'+'))
    negative = text[i++] == u'-';
  digits.clear();
  point = 0;
  bool seenSeparator = false;
  bool anyDigit = false;
  for (; i < text.size(); ++i) {
    const QChar c = text[i];
    if (isDigit(c)) {
      anyDigit = true;
      // Leading zeros are not stored, but after the separator each one moves the first digit a
      // place down: 0.05 gives digits 5 and point -1.
      if (digits.empty() && c == u'0') {
        if (seenSeparator)
          --point;
        continue;
      }
      digits.push_back(char(c.unicode()));
      if (!seenSeparator)
        ++point;
    } else if (c == separator && !seenSeparator) {
      seenSeparator = true;
    } else {
      break;
    }
  }
  if (!anyDigit)
    return false;
  if (i < text.size()) {
    if (text[i] != u'e' && text[i] != u'E')
      return false;
    ++i;
    bool negativeExponent = false;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+'))
      negativeExponent = text[i++] == u'-';
    if (i >= text.size())
      return false;
    int exponent = 0;
    for (; i < text.size(); ++i) {
      if (!isDigit(text[i]))
        return false;
      // The cap keeps an exponent of any length from overflowing int.
      exponent = std::min(exponent * 10 + (text[i].unicode() - u'0'), 100000);
    }
    point += negativeExponent ? -exponent : exponent;
  }
  stripTrailingZeros(digits);
  return true;
}

// Widths and precisions above this are refused like any bad specifier: formats also come
// from language packs and settings files, and "%666666666x" must not ask for gigabytes.
constexpr int kMaxFormatWidth = 4096;

[[noreturn]] void throwInvalidFormat(const QString& format) {
  throw EConvertError(
      QStringLiteral("Format '%1' invalid or incompatible with argument").arg(format));
}

[[noreturn]] void throwArgumentMissing(const QString& format) {
  throw EConvertError(QStringLiteral("No argument for format '%1'").arg(format));
}

// The precision is a minimum digit count that leaves out the minus: -5 with precision 3 is -005. A
// precision of -1 pads nothing.
QString integerText(uint64_t magnitude, bool negative, int precision, int base) {
  QString digits = QString::number(magnitude, base).toUpper();
  if (precision > digits.size())
    digits = digits.rightJustified(precision, u'0');
  return negative ? u'-' + digits : digits;
}

// Reads a signed argument as two's complement at its own width, so -1 in hexadecimal is FFFFFFFF
// when narrow and sixteen F digits otherwise.
uint64_t unsignedValue(const FormatArg& arg) {
  if (arg.kind() == FormatArg::kUInt)
    return arg.toUInt();
  return arg.isNarrow() ? uint64_t(uint32_t(arg.toInt())) : uint64_t(arg.toInt());
}

} // namespace

// The meaning of digits depends on the format: the least number of exponent digits for ffGeneral
// and ffExponent, the number of decimals for the others. Out-of-range precision and digits are
// clamped, not refused.
QString FloatToStrF(double value, TFloatFormat format, int precision, int digits,
                    const FormatSettings& settings) {
  if (!std::isfinite(value))
    return nonFinite(value);
  precision = std::clamp(precision, 1, 18);
  const QChar decimal = settings.DecimalSeparator;
  switch (format) {
  case ffGeneral:
    return generalText(toDecimal(value), precision, std::clamp(digits, 0, 4), decimal);
  case ffExponent:
    return exponentText(toDecimal(value), precision, std::clamp(digits, 0, 4), decimal);
  case ffFixed:
  case ffNumber:
  case ffCurrency: {
    digits = std::clamp(digits, 0, 18);
    // A price with a few decimals: when the shortest form fits in the digits kept and
    // those are 15 or fewer, it is the rounded value (the kept steps are several units of
    // the last place apart), and the exact digits are not needed.
    Decimal d;
    if (value != 0) {
      d = shortestDecimal(value);
      const int keep = std::min(precision, d.point + digits);
      // A short form that would be cut is replaced by the exact digits, because its last digit may
      // hide which side of a tie the value is on. 1.005 is stored slightly below that, so with two
      // decimals it gives 1.00, where rounding the short form would give 1.01.
      if (keep > 15 || keep < int(d.digits.size()))
        d = toDecimal(value);
    } else {
      d.negative = std::signbit(value);
    }
    // The count is worked out again because the exact digits can start one place lower: the double
    // nearest 1e23 is slightly less, so its point drops from 24 to 23.
    roundDigits(d, std::min(precision, d.point + digits));
    // More integer digits than the precision holds: the scientific form.
    if (d.point > precision)
      return generalText(toDecimal(value), precision, 0, decimal);
    const QChar group = format == ffFixed ? QChar() : settings.ThousandSeparator;
    const QString number = fixedText(d, digits, decimal, group);
    // A negative value that rounds to zero loses its minus: -0.001 with two decimals is 0.00.
    const bool negative = d.negative && !d.isZero();
    if (format == ffCurrency)
      return currencyText(number, negative, settings);
    return negative ? u'-' + number : number;
  }
  }
  return QString();
}

namespace {

// Whether the decimal, read as text, gives `value` back.
bool readsBack(const Decimal& d, double value) {
  if (d.isZero())
    return value == 0;
  char text[64];
  char* p = text;
  // Writes the form .digits e point, which from_chars takes as it is. The buffer relies on the
  // digits being already rounded; FloatToStr passes 17 at most.
  if (d.negative)
    *p++ = '-';
  *p++ = '.';
  p = std::copy(d.digits.begin(), d.digits.end(), p);
  *p++ = 'e';
  p = std::to_chars(p, text + sizeof text, d.point).ptr;
  double back = 0;
  const auto [end, error] = std::from_chars(text, p, back);
  return error == std::errc() && end == p && back == value;
}

} // namespace

QString FloatToStr(double value, const FormatSettings& settings) {
  if (!std::isfinite(value))
    return nonFinite(value);
  if (value == 0)
    return QStringLiteral("0");
  // When 15 digits or fewer read back, the shortest form is the value rounded to 15
  // digits: the 15-digit steps are several units of the last place apart, so no other
  // step lies as close. Longer forms take the classic search on the exact digits.
  const Decimal shortest = shortestDecimal(value);
  if (shortest.digits.size() <= 15)
    return generalText(shortest, 15, 0, settings.DecimalSeparator);
  const Decimal exact = toDecimal(value);
  Decimal d;
  int precision = 15;
  // Takes the first precision whose text reads back as the same double. For 0.1 + 0.2, 15 and 16
  // digits both give 0.3, which is another double, so 17 are used: 0.30000000000000004.
  for (; precision <= 17; ++precision) {
    d = exact;
    roundDigits(d, precision);
    if (readsBack(d, value))
      break;
  }
  // The loop leaves precision at 18 if no try succeeds, hence the min. The digits are already
  // rounded; here precision mainly sets where the exponent form begins.
  return generalText(d, std::min(precision, 17), 0, settings.DecimalSeparator);
}

bool TryStrToFloat(const QString& text, double& value, const FormatSettings& settings) {
  const QStringView trimmed = trimBlanks(text);
  std::string ascii;
  ascii.reserve(size_t(trimmed.size()));
  qsizetype i = 0;
  bool negative = false;
  // The sign is held back and applied at the end, because from_chars refuses a leading plus.
  if (i < trimmed.size() && (trimmed[i] == u'-' || trimmed[i] == u'+'))
    negative = trimmed[i++] == u'-';
  int mantissaDigits = 0;
  bool seenSeparator = false;
  int integerDigits = 0;
  for (; i < trimmed.size(); ++i) {
    const QChar c = trimmed[i];
    if (isDigit(c)) {
      ascii.push_back(char(c.unicode()));
      ++mantissaDigits;
      if (!seenSeparator)
        ++integerDigits;
    } else if (c == settings.DecimalSeparator && !seenSeparator) {
      ascii.push_back('.');
      seenSeparator = true;
    } else {
      break;
    }
  }
  // At least one digit is needed on either side of the separator: "5." and ".5" pass, a lone
  // separator does not.
  if (mantissaDigits == 0)
    return false;
  bool negativeExponent = false;
  if (i < trimmed.size()) {
    if (trimmed[i] != u'e' && trimmed[i] != u'E')
      return false;
    ascii.push_back('e');
    ++i;
    if (i < trimmed.size() && (trimmed[i] == u'-' || trimmed[i] == u'+')) {
      negativeExponent = trimmed[i] == u'-';
      // In the exponent from_chars does accept a plus, so either sign is copied.
      ascii.push_back(char(trimmed[i++].unicode()));
    }
    if (i >= trimmed.size())
      return false;
    for (; i < trimmed.size(); ++i) {
      if (!isDigit(trimmed[i]))
        return false;
      ascii.push_back(char(trimmed[i].unicode()));
    }
  }
  double result = 0;
  const auto [end, error] = std::from_chars(ascii.data(), ascii.data() + ascii.size(), result);
  if (end != ascii.data() + ascii.size())
    return false;
  if (error == std::errc::result_out_of_range) {
    // Too small to hold is zero; too large is refused.
    if (!negativeExponent || integerDigits > 1)
      return false;
    result = 0;
  } else if (error != std::errc()) {
    return false;
  }
  value = negative ? -result : result;
  return true;
}

double StrToFloat(const QString& text, const FormatSettings& settings) {
  double value = 0;
  if (!TryStrToFloat(text, value, settings))
    throw EConvertError(QStringLiteral("'%1' is not a valid floating point value").arg(text));
  return value;
}

bool TryStrToInt64(const QString& text, int64_t& value) {
  bool negative = false;
  uint64_t magnitude = 0;
  if (!parseMagnitude(text, negative, magnitude))
    return false;
  if (negative) {
    // The negative range reaches one further than the positive. Its last value is assigned
    // directly, as its magnitude does not fit in int64_t to be negated.
    if (magnitude > uint64_t(INT64_MAX) + 1)
      return false;
    value = magnitude == uint64_t(INT64_MAX) + 1 ? INT64_MIN : -int64_t(magnitude);
  } else {
    if (magnitude > uint64_t(INT64_MAX))
      return false;
    value = int64_t(magnitude);
  }
  return true;
}

bool TryStrToUInt64(const QString& text, uint64_t& value) {
  bool negative = false;
  uint64_t magnitude = 0;
  // A minus is tolerated only on zero, so "-0" reads as 0.
  if (!parseMagnitude(text, negative, magnitude) || (negative && magnitude != 0))
    return false;
  value = magnitude;
  return true;
}

// The range is checked on the 64-bit value, so $FFFFFFFF is 4294967295 and is refused, not read as
// -1.
bool TryStrToInt(const QString& text, int& value) {
  int64_t wide = 0;
  if (!TryStrToInt64(text, wide) || wide < INT_MIN || wide > INT_MAX)
    return false;
  value = int(wide);
  return true;
}

namespace {
[[noreturn]] void throwInvalidInteger(const QString& text) {
  throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(text));
}
} // namespace

int StrToInt(const QString& text) {
  int value = 0;
  if (!TryStrToInt(text, value))
    throwInvalidInteger(text);
  return value;
}

int64_t StrToInt64(const QString& text) {
  int64_t value = 0;
  if (!TryStrToInt64(text, value))
    throwInvalidInteger(text);
  return value;
}

uint64_t StrToUInt64(const QString& text) {
  uint64_t value = 0;
  if (!TryStrToUInt64(text, value))
    throwInvalidInteger(text);
  return value;
}

// scaled counts ten-thousandths, so 12500 is written as 1.25, without grouping.
QString CurrToStr(int64_t scaled, const FormatSettings& settings) {
  const bool negative = scaled < 0;
  // Negating in unsigned arithmetic is defined for INT64_MIN too.
  uint64_t magnitude = negative ? 0 - uint64_t(scaled) : uint64_t(scaled);
  // Written backwards into a buffer that holds the longest value: "-922337203685477.5808".
  char16_t buffer[24];
  char16_t* const end = buffer + std::size(buffer);
  char16_t* p = end;
  uint64_t fraction = magnitude % 10000;
  magnitude /= 10000;
  if (fraction != 0) {
    // Trailing zeros are dropped but leading ones must stay, so the digits are counted. For 10500
    // the fraction 500 shrinks to 5 with two decimals and is written as 05, giving 1.05.
    int decimals = 4;
    while (fraction % 10 == 0) {
      fraction /= 10;
      --decimals;
    }
    for (int i = 0; i < decimals; ++i) {
      *--p = char16_t(u'0' + fraction % 10);
      fraction /= 10;
    }
    *--p = settings.DecimalSeparator.unicode();
  }
  // Runs at least once, so that a zero integer part still prints its 0.
  do {
    *--p = char16_t(u'0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  if (negative)
    *--p = u'-';
  // This constructor copies the characters, so the result does not depend on the local buffer.
  return QString(reinterpret_cast<const QChar*>(p), end - p);
}

bool TryStrToCurr(const QString& text, int64_t& scaled, const FormatSettings& settings) {
  bool negative = false;
  std::string digits;
  int point = 0;
  if (!scanDecimal(text, settings.DecimalSeparator, negative, digits, point))
    return false;
  // Digit i weighs 10^(point - 1 - i); after scaling by 10^4 the integer part is the
  // digits before index point + 4, and the digit at that index rounds.
  const int integerEnd = point + 4;
  uint64_t magnitude = 0;
  // Past the stored digits zeros are appended. For 12.34565 the digits are 1234565 and point is 2,
  // so six digits give 123456 and the seventh, a 5, rounds it to 123457, that is 12.3457.
  for (int i = 0; i < integerEnd; ++i) {
    const uint64_t digit = uint64_t(i < int(digits.size()) ? digits[size_t(i)] - '0' : 0);
    if (magnitude > (UINT64_MAX - digit) / 10)
      return false;
    magnitude = magnitude * 10 + digit;
  }
  // With a negative integerEnd the value is below a tenth of the smallest unit and stays zero. At
  // 0 the first digit decides, so 0.00005 rounds up to one unit.
  if (integerEnd >= 0 && integerEnd < int(digits.size()) && digits[size_t(integerEnd)] >= '5') {
    if (magnitude == UINT64_MAX)
      return false;
    ++magnitude;
  }
  // Compared after rounding, so a value that rounds past the limit is refused as well.
  const uint64_t limit = negative ? uint64_t(INT64_MAX) + 1 : uint64_t(INT64_MAX);
  if (magnitude > limit)
    return false;
  scaled = negative ? (magnitude == limit ? INT64_MIN : -int64_t(magnitude)) : int64_t(magnitude);
  return true;
}

int64_t StrToCurr(const QString& text, const FormatSettings& settings) {
  int64_t scaled = 0;
  if (!TryStrToCurr(text, scaled, settings))
    throw EConvertError(QStringLiteral("'%1' is not a valid floating point value").arg(text));
  return scaled;
}

// A specifier is %, an optional index with a colon, an optional minus, a width, a dot with a
// precision, and the type letter. Arguments are taken in order, those for "*" before the value
// they format. Any mismatch of kind throws, as does running out of arguments; surplus arguments
// are ignored.
QString FormatV(const FormatSettings& settings, const QString& format,
                std::initializer_list<FormatArg> args) {
  const FormatArg* const argv = args.begin();
  const size_t argc = args.size();
  size_t next = 0;
  auto takeArg = [&]() -> const FormatArg& {
    if (next >= argc)
      throwArgumentMissing(format);
    return argv[next++];
  };
  const qsizetype n = format.size();
  qsizetype i = 0;
  // Digits or "*" (taken from the next argument, which must be an integer).
  auto readNumber = [&](int& number) -> bool {
    if (i < n && format[i] == u'*') {
      ++i;
      const FormatArg& arg = takeArg();
      if (arg.kind() == FormatArg::kInt && arg.toInt() >= INT_MIN && arg.toInt() <= INT_MAX)
        number = int(arg.toInt());
      else if (arg.kind() == FormatArg::kUInt && arg.toUInt() <= uint64_t(INT_MAX))
        number = int(arg.toUInt());
      else
        throwInvalidFormat(format);
      return true;
    }
    if (i >= n || !isDigit(format[i]))
      return false;
    int64_t value = 0;
    while (i < n && isDigit(format[i])) {
      // The limit is tested after each digit, so the 64-bit value cannot overflow however long the
      // number is.
      value = value * 10 + (format[i++].unicode() - u'0');
      if (value > INT_MAX)
        throwInvalidFormat(format);
    }
    number = int(value);
    return true;
  };

  QString out;
  out.reserve(n + 16);
  while (i < n) {
    const qsizetype percent = format.indexOf(u'%', i);
    if (percent < 0) {
      out += QStringView(format).mid(i);
      break;
    }
    out += QStringView(format).mid(i, percent - i);
    i = percent + 1;
    if (i < n && format[i] == u'%') {
      out += u'%';
      ++i;
      continue;
    }
    bool left = false;
    int width = -1;
    int precision = -1;
    int number = 0;
    // This number may be an index or a width; only a following colon tells which.
    bool haveNumber = readNumber(number);
    if (haveNumber && i < n && format[i] == u':') {
      if (number < 0)
        throwInvalidFormat(format);
      // The index moves the shared position, so later specifiers go on from there: after "%0:s" a
      // plain "%s" takes argument 1. An index beyond the arguments is reported by takeArg.
      next = size_t(number);
      ++i;
      haveNumber = false;
    }
    if (!haveNumber) {
      if (i < n && format[i] == u'-') {
        left = true;
        ++i;
      }
      haveNumber = readNumber(number);
    }
    if (haveNumber) {
      if (number < -kMaxFormatWidth || number > kMaxFormatWidth)
        throwInvalidFormat(format);
      // A negative width can only come from "*", and it asks for left alignment: -8 means eight
      // columns, padded on the right.
      if (number < 0) {
        left = true;
        number = -number;
      }
      width = number;
    }
    if (i < n && format[i] == u'.') {
      ++i;
      // A bare dot means precision 0, whereas no dot leaves -1, which selects the type's default.
      // A negative precision from "*" acts like no dot.
      if (!readNumber(precision))
        precision = 0;
      if (precision > kMaxFormatWidth)
        throwInvalidFormat(format);
    }
    // The format ended inside a specifier, as with a single % at the end.
    if (i >= n)
      throwInvalidFormat(format);
    // Type letters are case-insensitive, so %x and %X both give uppercase digits.
    const char16_t type = format[i++].toLower().unicode();
    QString text;
    switch (type) {
    case u'd': {
      const FormatArg& arg = takeArg();
      if (arg.kind() == FormatArg::kInt) {
        const int64_t v = arg.toInt();
        text = integerText(v < 0 ? 0 - uint64_t(v) : uint64_t(v), v < 0, precision, 10);
      } else if (arg.kind() == FormatArg::kUInt) {
        text = integerText(arg.toUInt(), false, precision, 10);
      } else {
        throwInvalidFormat(format);
      }
      break;
    }
    case u'u':
    case u'x': {
      const FormatArg& arg = takeArg();
      if (arg.kind() != FormatArg::kInt && arg.kind() != FormatArg::kUInt)
        throwInvalidFormat(format);
      text = integerText(unsignedValue(arg), false, precision, type == u'x' ? 16 : 10);
      break;
    }
    case u'e':
    case u'f':
    case u'g':
    case u'n':
    case u'm': {
      const FormatArg& arg = takeArg();
      // Integers are not converted, so %f with an integer argument throws.
      if (arg.kind() != FormatArg::kFloat)
        throwInvalidFormat(format);
      const double v = arg.toFloat();
      // For e and g the precision counts significant digits, 15 by default. For f, n and m it
      // counts decimals, with 18 significant digits allowed; the default is 2, or the settings'
      // CurrencyDecimals for m.
      if (type == u'e')
        text = FloatToStrF(v, ffExponent, precision < 0 ? 15 : precision, 3, settings);
      else if (type == u'g')
        text = FloatToStrF(v, ffGeneral, precision < 0 ? 15 : precision, 0, settings);
      else if (type == u'f')
        text = FloatToStrF(v, ffFixed, 18, precision < 0 ? 2 : precision, settings);
      else if (type == u'n')
        text = FloatToStrF(v, ffNumber, 18, precision < 0 ? 2 : precision, settings);
      else
        text = FloatToStrF(v, ffCurrency, 18, precision < 0 ? settings.CurrencyDecimals : precision,
                           settings);
      break;
    }
    case u's': {
      const FormatArg& arg = takeArg();
      if (arg.kind() != FormatArg::kString)
        throwInvalidFormat(format);
      text = arg.toString();
      // For strings the precision is a maximum length: "%.3s" of abcdef gives abc.
      if (precision >= 0 && precision < text.size())
        text.truncate(precision);
      break;
    }
    case u'p': {
      const FormatArg& arg = takeArg();
      if (arg.kind() != FormatArg::kPointer)
        throwInvalidFormat(format);
      // Padded to two hexadecimal digits for each byte of a pointer; the precision has no effect
      // here.
      text = QString::number(quintptr(arg.toPointer()), 16)
                 .toUpper()
                 .rightJustified(int(sizeof(void*) * 2), u'0');
      break;
    }
    default:
      throwInvalidFormat(format);
    }
    // The width is a minimum, so longer text is never cut.
    if (width > text.size())
      text = left ? text.leftJustified(width, u' ') : text.rightJustified(width, u' ');
    out += text;
  }
  return out;
}
