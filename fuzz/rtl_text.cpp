// Text from outside the program: numbers, currency amounts, exact decimals, dates and times
// in the settings' short forms and in ISO 8601, variant conversions of text, and Format,
// FormatDateTime and the number patterns with formats that language packs and settings files
// supply.
//
// Input: one selector byte (which settings: decimal and date separators, the short date
// form), then the text in UTF-8. What reads must write back and read again the same.

#include "fuzz/FuzzSupport.h"

#include "Platform/Rtl/DateTime.h"
#include "Platform/Rtl/Exception.h"
#include "Platform/Rtl/Format.h"
#include "Platform/Rtl/Variant.h"
#include "libraries/Rvs/Source/Evaluator/ExpressionLibraries.h"
#include "libraries/Rvs/Source/Evaluator/Fixed.h"

#include <cmath>

namespace {

FormatSettings SettingsFor(uint8_t selector) {
  FormatSettings fs;
  if (selector & 1) {
    fs.DecimalSeparator = u',';
    fs.ThousandSeparator = u' ';
    fs.ListSeparator = u';';
  }
  switch ((selector >> 1) & 3) {
  case 0:
    break;
  case 1:
    fs.ShortDateFormat = QStringLiteral("dd.MM.yyyy");
    fs.DateSeparator = u'.';
    break;
  case 2:
    fs.ShortDateFormat = QStringLiteral("yyyy-MM-dd");
    fs.DateSeparator = u'-';
    break;
  case 3:
    fs.ShortDateFormat = QStringLiteral("d/M/yy");
    break;
  }
  if (selector & 8)
    fs.TimeSeparator = u'.';
  fs.CurrencyFormat = (selector >> 4) & 3;
  fs.NegCurrFormat = selector >> 4;
  return fs;
}

// The output of one format item is bounded by its width or precision (at most 4096) or by
// the argument's own text; each item takes at least two characters of the format.
constexpr qsizetype kMaxItemText = 4096 + 64;

void Numbers(const QString& text, const FormatSettings& fs) {
  double number = 0;
  if (TryStrToFloat(text, number, fs)) {
    fuzz::Expect(std::isfinite(number), "TryStrToFloat gave a value that is not finite");
    double back = 0;
    fuzz::Expect(TryStrToFloat(FloatToStr(number, fs), back, fs) && back == number,
                 "FloatToStr does not read back");
    for (const TFloatFormat form : {ffGeneral, ffExponent, ffFixed, ffNumber, ffCurrency})
      fuzz::Expect(FloatToStrF(number, form, 18, 18, fs).size() < 512, "FloatToStrF runs long");
  }
  int64_t scaled = 0;
  if (TryStrToCurr(text, scaled, fs)) {
    int64_t back = 0;
    fuzz::Expect(TryStrToCurr(CurrToStr(scaled, fs), back, fs) && back == scaled,
                 "CurrToStr does not read back");
  }
  int64_t wide = 0;
  if (TryStrToInt64(text, wide))
    fuzz::Expect(StrToInt64(QString::number(wide)) == wide, "StrToInt64 does not read back");
  int narrow = 0;
  (void)TryStrToInt(text, narrow);
  uint64_t unsignedWide = 0;
  (void)TryStrToUInt64(text, unsignedWide);
  try {
    const TFixed fixed = StrToFixed(text, fs);
    fuzz::Expect(CompareFixed(StrToFixed(FixedToStr(fixed)), fixed) == 0,
                 "FixedToStr does not read back");
  } catch (const Exception&) {
  }
}

void Dates(const QString& text, const FormatSettings& fs) {
  TDateTime value;
  if (TryStrToDate(text, value, fs))
    (void)DateToStr(value, fs);
  if (TryStrToTime(text, value, fs))
    (void)TimeToStr(value, fs);
  if (TryStrToDateTime(text, value, fs))
    (void)DateTimeToStr(value, fs);
  if (TryISO8601ToDate(text, value, true)) {
    TDateTime back;
    fuzz::Expect(TryISO8601ToDate(DateToISO8601(value, true), back, true) &&
                     std::fabs(back.Value - value.Value) <= 1.0 / kMSecsPerDay,
                 "DateToISO8601 does not read back");
  }
}

void Variants(const QString& text, const FormatSettings& fs) {
  const Variant value(text);
  try {
    (void)value.AsBoolean(fs);
  } catch (const Exception&) {
  }
  try {
    (void)value.AsInt64(fs);
  } catch (const Exception&) {
  }
  try {
    (void)value.AsDouble(fs);
  } catch (const Exception&) {
  }
  try {
    (void)value.AsCurrency(fs);
  } catch (const Exception&) {
  }
  try {
    (void)value.AsDateTime(fs);
  } catch (const Exception&) {
  }
  try {
    (void)VarToFixed(value);
  } catch (const Exception&) {
  }
}

template <class... Args>
void TryFormat(const FormatSettings& fs, const QString& format, const Args&... args) {
  try {
    const QString out = Format(fs, format, args...);
    fuzz::Expect(out.size() <= (format.size() + 1) * kMaxItemText, "Format output runs long");
  } catch (const EConvertError&) {
  }
}

void Formats(const QString& format, const FormatSettings& fs) {
  const QString word = QStringLiteral("text");
  TryFormat(fs, format, 42, word, 3.25, 7u, -5LL, static_cast<const void*>(&fs));
  TryFormat(fs, format, -1.5e300, 0.125, 12345.678);
  TryFormat(fs, format, word, word, word);
  TryFormat(fs, format, 3, 10, 4096, -2147483647 - 1);
  for (const double number : {0.0, -1234.5678, 1e300, 5e-324})
    fuzz::Expect(FormatFloatPattern(format, number, fs).size() <=
                     (format.size() + 1) * kMaxItemText,
                 "FormatFloatPattern output runs long");
  for (const double day : {0.0, 45678.5625, -1.25, 2958465.999})
    fuzz::Expect(FormatDateTime(format, TDateTime(day), fs).size() <=
                     (format.size() + 1) * kMaxItemText,
                 "FormatDateTime output runs long");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool registered = [] {
    RegisterFixedVariantType();
    return true;
  }();
  (void)registered;
  const fuzz::TInput input(data, size);
  const FormatSettings fs = SettingsFor(input.Selector);
  const QString text = input.Utf8();
  Numbers(text, fs);
  Dates(text, fs);
  Variants(text, fs);
  Formats(text, fs);
  return 0;
}
