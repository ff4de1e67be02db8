/*
 * Supplies the built-in functions and constants of the expression language, together with the
 * number pattern formatter that the text functions use. A library turns a name into an index
 * through Contains, and that index then selects the case in CheckArguments and in Evaluate, so the
 * order of the names, the enums and the case numbers must agree. CheckArguments has to accept an
 * argument list before Evaluate sees it, because Evaluate does not test the count or the types
 * again. The libraries are registered once per process.
 */
#include "ExpressionLibraries.h"

#include "Fixed.h"

#include "Platform/Rtl/DateTime.h"
#include "Platform/Rtl/Format.h"

#include <cmath>
#include <cstdlib>
#include <mutex>

namespace {

bool IsText(TVarType t) {
  return t == varOleStr || t == varString || t == varUString;
}

// Accepts the byte type, unlike the integer test of the bitwise operators. Booleans and dates do
// not count as integers.
bool IsInteger(TVarType t) {
  switch (t) {
  case varSmallint:
  case varInteger:
  case varShortInt:
  case varByte:
  case varWord:
  case varLongWord:
  case varInt64:
    return true;
  default:
    return false;
  }
}

bool IsReal(TVarType t) {
  return t == varSingle || t == varDouble || t == varCurrency || VarTypeIsFixed(t);
}

bool IsNumeric(TVarType t) {
  return IsInteger(t) || IsReal(t);
}

// A null list counts as no arguments, so functions without parameters can be checked and evaluated
// without one.
int ArgCount(const TExpressionArguments* arguments) {
  return arguments ? arguments->Count() : 0;
}

// Does not test the pointer or the index; callers compare ArgCount first.
Variant Arg(const TExpressionArguments* arguments, int index) {
  return arguments->Value(index);
}

// Reads the argument's value to learn its type, so checking a type already evaluates that
// argument.
TVarType ArgType(const TExpressionArguments* arguments, int index) {
  return Arg(arguments, index).VarType();
}

QString BooleanText(bool value) {
  return value ? QStringLiteral("Y") : QStringLiteral("N");
}

// Characters up to code 32 count as white space and control characters.
QString TrimText(const QString& text) {
  qsizetype begin = 0;
  qsizetype end = text.size();
  // The bound on begin also settles a text made only of blanks: begin reaches end, the second loop
  // does not run and the result is empty.
  while (begin < end && text.at(begin).unicode() <= 32)
    ++begin;
  while (end > begin && text.at(end - 1).unicode() <= 32)
    --end;
  return text.mid(begin, end - begin);
}

// Substrings with 1-based starts, clipped to the text.
QString CopyText(const QString& text, qint64 start, qint64 count) {
  // A start below 1 moves to the first character without shortening the count: start -2 with count
  // 3 on "abcdef" gives "abc".
  if (start < 1)
    start = 1;
  const qint64 length = text.size();
  if (start > length || count <= 0)
    return QString();
  // At least one character remains here, as the start lies within the text. For length 5, start 4
  // and count 10 the count becomes 2.
  count = std::min(count, length - start + 1);
  return text.mid(start - 1, count);
}

QString DeleteText(const QString& text, qint64 start, qint64 count) {
  const qint64 length = text.size();
  // Unlike CopyText, a start below 1 is not moved to 1; the text comes back unchanged.
  if (start < 1 || start > length || count <= 0)
    return text;
  count = std::min(count, length - start + 1);
  QString result = text;
  result.remove(start - 1, count);
  return result;
}

} // namespace

// Scans in index order and ignores case, so the first of two equal names would win. The index is
// -1 when nothing matches.
bool TExpressionLibrary::Contains(const QString& name, int& index) {
  index = -1;
  const int count = GetCount();
  for (int i = 0; i < count; ++i) {
    if (Get_Items(i).compare(name, Qt::CaseInsensitive) == 0) {
      index = i;
      return true;
    }
  }
  return false;
}

TNamedExpressionLibrary::TNamedExpressionLibrary(std::initializer_list<const char*> names) {
  for (const char* name : names)
    fNames.push_back(QString::fromLatin1(name));
}

QString TNamedExpressionLibrary::Get_Items(int index) {
  return index >= 0 && index < int(fNames.size()) ? fNames[index] : QString();
}

// Mathematics.

namespace {
// The values are positions in the name list of the constructor below. A new function has to be
// added at the same place in both.
enum MathFunction {
  mfInt,
  mfFrac,
  mfSqrt,
  mfAbs,
  mfSin,
  mfCos,
  mfTan,
  mfAtn,
  mfExp,
  mfLn,
  mfRound,
  mfMin,
  mfMax,
  mfFloat
};
}

TMathLibrary::TMathLibrary(const FormatSettings& settings)
    : TNamedExpressionLibrary({"Int", "Frac", "SQRT", "Abs", "Sin", "Cos", "Tan", "Atn", "Exp",
                               "Ln", "Round", "Min", "Max", "Float"}),
      fSettings(settings) {}

bool TMathLibrary::CheckArguments(int index, const TExpressionArguments* arguments) {
  const int count = ArgCount(arguments);
  switch (index) {
  case mfRound:
    // The count is tested before the type so that a missing argument is never read.
    if (count < 1 || count > 2 || !IsNumeric(ArgType(arguments, 0)))
      return false;
    return count == 1 || IsInteger(ArgType(arguments, 1));
  case mfMin:
  case mfMax:
    if (count < 1)
      return false;
    for (int i = 0; i < count; ++i)
      if (!IsNumeric(ArgType(arguments, i)))
        return false;
    return true;
  default:
    // Every remaining function takes exactly one number. The range test keeps an unknown index
    // from being accepted by this shared branch.
    if (index < 0 || index >= GetCount())
      return false;
    return count == 1 && IsNumeric(ArgType(arguments, 0));
  }
}

Variant TMathLibrary::Evaluate(int index, const TExpressionArguments* arguments) {
  if (index == mfMin || index == mfMax) {
    // The kept value itself, type and payload unchanged; ties keep the earlier one.
    Variant best = Arg(arguments, 0);
    for (int i = 1; i < arguments->Count(); ++i) {
      Variant next = Arg(arguments, i);
      // Compares the Variants themselves, so an integer and a real can be mixed and the winner
      // keeps its own type.
      if (index == mfMin ? next < best : next > best)
        best = std::move(next);
    }
    return best;
  }
  const Variant value = Arg(arguments, 0);
  // Integers take their own path in several cases below, because a double cannot hold every 64-bit
  // value: 9007199254740993 would come back as 9007199254740992.
  const bool integer = IsInteger(value.VarType());
  const double x = value.AsDouble();
  switch (index) {
  case mfInt:
    if (integer)
      return Variant(static_cast<long long>(value.AsInt64()));
    // Cuts towards zero, so -2.75 gives -2; Frac below then gives -0.75, and the two parts add up
    // to the argument.
    return Variant(std::trunc(x));
  case mfFrac:
    if (integer)
      return Variant(static_cast<unsigned char>(0));
    return Variant(x - std::trunc(x));
  case mfSqrt:
    return Variant(std::sqrt(x));
  case mfAbs:
    if (integer) {
      const int64_t n = value.AsInt64();
      // The lowest 64-bit integer has no positive counterpart, so negating it would overflow.
      if (n == std::numeric_limits<int64_t>::min())
        throw EIntOverflow(QStringLiteral("Integer overflow"));
      return Variant(static_cast<long long>(n < 0 ? -n : n));
    }
    return Variant(std::fabs(x));
  case mfSin:
    return Variant(std::sin(x));
  case mfCos:
    return Variant(std::cos(x));
  case mfTan:
    return Variant(std::tan(x));
  case mfAtn:
    return Variant(std::atan(x));
  case mfExp:
    return Variant(std::exp(x));
  case mfLn:
    return Variant(std::log(x));
  case mfRound: {
    if (integer)
      return Variant(static_cast<long long>(value.AsInt64()));
    const int digits = arguments->Count() > 1 ? Arg(arguments, 1).AsInteger() : 0;
    // The scaled value is written without decimals (half away from zero on its decimal
    // digits) and read back. The factor is an exact power of ten, and a negative digit
    // count divides by it: 0.01 has no exact binary form, and multiplying by it would
    // give 1200.0000268 for ROUND(1234.5, -2).
    const double factor = std::pow(10.0, double(std::abs(digits)));
    // With digits -2, 1234.5 is divided by 100 to 12.345, written as 12 and multiplied back to
    // 1200.
    const double scaled = digits >= 0 ? x * factor : x / factor;
    // Writing and reading use the same settings, so the text is parsed by the conventions it was
    // written with.
    const double whole = StrToFloat(FloatToStrF(scaled, ffFixed, 15, 0, fSettings), fSettings);
    return Variant(digits >= 0 ? whole / factor : whole * factor);
  }
  case mfFloat:
    return Variant(x);
  default:
    return Variant();
  }
}

// Constants.

TConstantLibrary::TConstantLibrary()
    : TNamedExpressionLibrary({"True", "False", "Date", "Pi", "Null", "Time"}) {}

// Constants are functions without arguments; the index follows the name list above, where 0 is
// True and 5 is Time.
bool TConstantLibrary::CheckArguments(int index, const TExpressionArguments* arguments) {
  return index >= 0 && index < GetCount() && ArgCount(arguments) == 0;
}

Variant TConstantLibrary::Evaluate(int index, const TExpressionArguments*) {
  switch (index) {
  case 0:
    return Variant(true);
  case 1:
    return Variant(false);
  case 2:
    // The clock is read on each evaluation, as it is for Time below, so the value is not fixed at
    // registration.
    return Variant(Date());
  case 3:
    return Variant(3.141592653589793);
  case 4:
    return Variant::Null();
  case 5:
    return Variant(Time());
  default:
    return Variant();
  }
}

// Strings.

namespace {
// The order must match the name list in the TStringLibrary constructor, as both CheckArguments and
// Evaluate switch on these values.
enum StringFunction {
  sfTrim,
  sfLen,
  sfUpper,
  sfLower,
  sfProper,
  sfCopy,
  sfDelete,
  sfPos,
  sfStr,
  sfFormatFloat,
  sfFormatCurr,
  sfFormatDateTime
};
}

TStringLibrary::TStringLibrary(const FormatSettings& settings)
    : TNamedExpressionLibrary({"Trim", "Len", "Upper", "Lower", "Proper", "Copy", "Delete", "Pos",
                               "Str", "FormatFloat", "FormatCurr", "FormatDateTime"}),
      fSettings(settings) {}

bool TStringLibrary::CheckArguments(int index, const TExpressionArguments* arguments) {
  const int count = ArgCount(arguments);
  switch (index) {
  case sfTrim:
  case sfLen:
  case sfUpper:
  case sfLower:
  case sfProper:
    return count == 1 && IsText(ArgType(arguments, 0));
  case sfCopy:
  case sfDelete:
    // Copy and Delete need a text and an integer start; the count may be left out, and Evaluate
    // then supplies one.
    if (count < 2 || count > 3 || !IsText(ArgType(arguments, 0)) ||
        !IsInteger(ArgType(arguments, 1)))
      return false;
    return count == 2 || IsInteger(ArgType(arguments, 2));
  case sfPos:
    return count == 2 && IsText(ArgType(arguments, 0)) && IsText(ArgType(arguments, 1));
  case sfStr:
    // Str takes a value of any type, Null included, which Evaluate turns into text.
    return count == 1;
  case sfFormatFloat:
  case sfFormatCurr:
    return count == 2 && IsText(ArgType(arguments, 0)) && IsNumeric(ArgType(arguments, 1));
  case sfFormatDateTime:
    // Only a true date value passes; a plain number is refused even though dates are stored as
    // numbers.
    return count == 2 && IsText(ArgType(arguments, 0)) && ArgType(arguments, 1) == varDate;
  default:
    return false;
  }
}

Variant TStringLibrary::Evaluate(int index, const TExpressionArguments* arguments) {
  const Variant first = Arg(arguments, 0);
  switch (index) {
  case sfTrim:
    return Variant(TrimText(first.AsString(fSettings)));
  case sfLen:
    return Variant(int(first.AsString(fSettings).size()));
  case sfUpper:
    return Variant::FromOleStr(first.AsString(fSettings).toUpper());
  case sfLower:
    return Variant::FromOleStr(first.AsString(fSettings).toLower());
  case sfProper: {
    const QString text = first.AsString(fSettings);
    // Only the first character of the whole text is raised and the rest is lowered: "hELLO wORLD"
    // becomes "Hello world".
    if (text.isEmpty())
      return Variant::FromOleStr(QString());
    return Variant::FromOleStr(text.left(1).toUpper() + text.mid(1).toLower());
  }
  case sfCopy:
  case sfDelete: {
    const QString text = first.AsString(fSettings);
    const qint64 start = Arg(arguments, 1).AsInt64();
    // Without a count the whole length is used and later clipped, so the range runs to the end:
    // for length 5 and start 3 it becomes 3.
    const qint64 count = arguments->Count() > 2 ? Arg(arguments, 2).AsInt64() : text.size();
    return Variant(index == sfCopy ? CopyText(text, start, count) : DeleteText(text, start, count));
  }
  case sfPos: {
    const QString needle = first.AsString(fSettings);
    const QString text = Arg(arguments, 1).AsString(fSettings);
    // The position is 1-based and the search minds case. A failed search returns -1, which the
    // addition turns into 0; an empty needle is handled apart because indexOf would find it at the
    // start and give 1.
    return Variant(needle.isEmpty() ? 0 : int(text.indexOf(needle)) + 1);
  }
  case sfStr:
    // Null and booleans are settled before the general conversion: Null becomes an empty text, and
    // booleans become Y or N.
    if (first.IsNull())
      return Variant(QString());
    if (first.VarType() == varBoolean)
      return Variant(BooleanText(first.AsBoolean()));
    return Variant(first.AsString(fSettings));
  case sfFormatFloat:
    return Variant(FormatFloatPattern(first.AsString(fSettings),
                                      Arg(arguments, 1).AsDouble(fSettings), fSettings));
  case sfFormatCurr:
    // The number passes through the currency type first, so digits that type cannot hold are gone
    // before the pattern is applied.
    return Variant(FormatFloatPattern(
        first.AsString(fSettings), Arg(arguments, 1).AsCurrency(fSettings).ToDouble(), fSettings));
  case sfFormatDateTime:
    return Variant(FormatDateTime(first.AsString(fSettings),
                                  Arg(arguments, 1).AsDateTime(fSettings), fSettings));
  default:
    return Variant();
  }
}

// Dates and times.

TDateTimeLibrary::TDateTimeLibrary()
    : TNamedExpressionLibrary(
          {"Year", "Month", "Day", "DMY", "YMD", "Now", "Today", "Yesterday", "Tomorrow"}) {}

// The case numbers are positions in the constructor's name list: 0 to 2 take one date, 3 and 4
// take three integers, and 5 to 8 take nothing.
bool TDateTimeLibrary::CheckArguments(int index, const TExpressionArguments* arguments) {
  const int count = ArgCount(arguments);
  switch (index) {
  case 0:
  case 1:
  case 2:
    return count == 1 && ArgType(arguments, 0) == varDate;
  case 3:
  case 4:
    if (count != 3)
      return false;
    for (int i = 0; i < 3; ++i)
      if (!IsInteger(ArgType(arguments, i)))
        return false;
    return true;
  case 5:
  case 6:
  case 7:
  case 8:
    return count == 0;
  default:
    return false;
  }
}

Variant TDateTimeLibrary::Evaluate(int index, const TExpressionArguments* arguments) {
  switch (index) {
  case 0:
  case 1:
  case 2: {
    int year, month, day;
    DecodeDate(Arg(arguments, 0).AsDateTime(), year, month, day);
    const int part = index == 0 ? year : (index == 1 ? month : day);
    return Variant(static_cast<unsigned short>(part));
  }
  case 3:
    // EncodeDate wants year, month, day, so the arguments are read backwards: DMY(25, 12, 2001)
    // calls EncodeDate(2001, 12, 25). YMD below passes them in the given order.
    return Variant(EncodeDate(Arg(arguments, 2).AsInteger(), Arg(arguments, 1).AsInteger(),
                              Arg(arguments, 0).AsInteger()));
  case 4:
    return Variant(EncodeDate(Arg(arguments, 0).AsInteger(), Arg(arguments, 1).AsInteger(),
                              Arg(arguments, 2).AsInteger()));
  case 5:
    return Variant(Now());
  case 6:
    return Variant(Date());
  case 7:
    // The value counts days, so subtracting 1 gives the previous date across month and year ends
    // too.
    return Variant(TDateTime(Date().Value - 1));
  case 8:
    return Variant(TDateTime(Date().Value + 1));
  default:
    return Variant();
  }
}

// NOT, IIF, NVL.

TGeneralLibrary::TGeneralLibrary() : TNamedExpressionLibrary({"NOT", "IIF", "NVL"}) {}

bool TGeneralLibrary::CheckArguments(int index, const TExpressionArguments* arguments) {
  const int count = ArgCount(arguments);
  switch (index) {
  case 0: {
    if (count != 1)
      return false;
    const TVarType t = ArgType(arguments, 0);
    return t == varBoolean || IsNumeric(t);
  }
  case 1:
    // Only the condition's type is looked at. Testing the types of the other two would evaluate
    // both branches and undo the choice made in Evaluate.
    return count == 3 && ArgType(arguments, 0) == varBoolean;
  case 2:
    return count >= 1;
  default:
    return false;
  }
}

Variant TGeneralLibrary::Evaluate(int index, const TExpressionArguments* arguments) {
  switch (index) {
  case 0:
    return VarNot(Arg(arguments, 0));
  case 1:
    // Only the chosen branch is evaluated.
    return Arg(arguments, Arg(arguments, 0).AsBoolean() ? 1 : 2);
  case 2: {
    const int count = arguments->Count();
    // Stops at the first usable value, leaving later arguments unread. The last one is outside the
    // loop because it is returned whatever it holds, so NVL(Null, Null) is Null and a single
    // argument is simply passed through.
    for (int i = 0; i < count - 1; ++i) {
      Variant value = Arg(arguments, i);
      if (!value.IsNull() && !value.IsEmpty())
        return value;
    }
    return Arg(arguments, count - 1);
  }
  default:
    return Variant();
  }
}

void RegisterStandardExpressionLibraries(const FormatSettings& settings) {
  static std::once_flag once;
  // The settings of the first successful call are the ones the libraries get; later calls return
  // without looking at theirs. Concurrent callers wait until the registration has finished.
  std::call_once(once, [&settings] {
    RegisterFixedVariantType();
    RegisterExpressionLibrary(ExpressionLibraryPtr(MakeInterface<TGeneralLibrary>()));
    RegisterExpressionLibrary(ExpressionLibraryPtr(MakeInterface<TMathLibrary>(settings)));
    RegisterExpressionLibrary(ExpressionLibraryPtr(MakeInterface<TConstantLibrary>()));
    RegisterExpressionLibrary(ExpressionLibraryPtr(MakeInterface<TStringLibrary>(settings)));
    RegisterExpressionLibrary(ExpressionLibraryPtr(MakeInterface<TDateTimeLibrary>()));
  });
}

// Pattern formatting.

namespace {

// The parts of one pattern section. Digits before the point are padded to intZeros; after it, at
// least decZeros and at most decMax are written. The pattern "#,##0.0#" gives placeholders 4,
// intZeros 1, grouping true, decZeros 1 and decMax 2.
struct NumberPattern {
  QString prefix;
  QString suffix;
  int intZeros = 0;
  int placeholders = 0;
  bool grouping = false;
  int decZeros = 0;
  int decMax = 0;
  bool exponent = false;
  bool exponentPlus = false;
  int exponentDigits = 0;
};

// Splits at ";" outside quotes.
QStringList Sections(const QString& format) {
  QStringList sections;
  QString current;
  // A null character means outside quotes; otherwise it holds the quote that must close the
  // stretch, so the other kind of quote can appear inside.
  QChar quote;
  for (QChar c : format) {
    if (!quote.isNull()) {
      if (c == quote)
        quote = QChar();
    } else if (c == u'"' || c == u'\'') {
      quote = c;
    } else if (c == u';') {
      sections << current;
      current.clear();
      continue;
    }
    // Quote marks stay in the section, because ReadPattern needs them to tell literals from
    // placeholders.
    current += c;
  }
  // The last section is added even when empty, so the list has at least one entry and the caller
  // can read the first without a test.
  sections << current;
  return sections;
}

NumberPattern ReadPattern(const QString& section) {
  NumberPattern p;
  bool afterPoint = false;
  bool seenPlaceholder = false;
  // Literal text goes to the prefix until the first placeholder or point, and to the suffix from
  // then on, even when it stands between two placeholders.
  QString* literal = &p.prefix;
  for (qsizetype i = 0; i < section.size(); ++i) {
    const QChar c = section.at(i);
    if (c == u'"' || c == u'\'') {
      qsizetype end = section.indexOf(c, i + 1);
      // An unclosed quote takes the rest of the section as literal text.
      if (end < 0)
        end = section.size();
      *literal += section.mid(i + 1, end - i - 1);
      i = end;
    } else if (c == u'0' || c == u'#') {
      seenPlaceholder = true;
      literal = &p.suffix;
      if (afterPoint) {
        ++p.decMax;
        // The last 0 after the point sets how many decimals are kept, so "0.#0" keeps two and
        // "0.0#" keeps one.
        if (c == u'0')
          p.decZeros = p.decMax;
      } else {
        ++p.placeholders;
        if (c == u'0')
          ++p.intZeros;
      }
    } else if (c == u'.' && !afterPoint && !p.exponent) {
      afterPoint = true;
      literal = &p.suffix;
    } else if (c == u',' && !afterPoint && seenPlaceholder) {
      // The comma's position among the digits is not recorded; it only switches on groups of
      // three. Before the first placeholder or after the point it is an ordinary literal.
      p.grouping = true;
    } else if ((c == u'E' || c == u'e') && seenPlaceholder && i + 1 < section.size() &&
               (section.at(i + 1) == u'+' || section.at(i + 1) == u'-')) {
      p.exponent = true;
      p.exponentPlus = section.at(i + 1) == u'+';
      // Skips the letter and its sign, then counts the zeros as the least number of exponent
      // digits: "E+00" gives 2.
      i += 2;
      while (i < section.size() && section.at(i) == u'0') {
        ++p.exponentDigits;
        ++i;
      }
      // The loop above stops one past the last zero, and the for statement will advance again, so
      // without this step the next character would be lost.
      --i;
    } else {
      *literal += c;
    }
  }
  return p;
}

QString Group(const QString& digits, QChar separator) {
  QString out;
  const qsizetype n = digits.size();
  for (qsizetype i = 0; i < n; ++i) {
    out += digits.at(i);
    // Counts the digits still to come; a separator follows when that is a multiple of three, as
    // after the 1 and the 4 in 1,234,567. A separator of code 0 turns grouping off.
    const qsizetype left = n - 1 - i;
    if (left > 0 && left % 3 == 0 && separator.unicode() != 0)
      out += separator;
  }
  return out;
}

} // namespace

// Picks a section by the sign of the value, formats the absolute value by that section's pattern
// and puts sign, prefix, digits, exponent and suffix together. An empty pattern, an infinity or a
// NaN falls back to FloatToStr.
QString FormatFloatPattern(const QString& format, double value, const FormatSettings& settings) {
  if (format.isEmpty() || !std::isfinite(value))
    return FloatToStr(value, settings);
  const QStringList sections = Sections(format);
  QString section = sections.at(0);
  bool writeSign = value < 0;
  // The second section expresses the negative itself, so no minus is added: "0.00;(0.00)" turns
  // -1.5 into (1.50). If that section is empty, the first one is used with a minus.
  if (value < 0 && sections.size() > 1 && !sections.at(1).isEmpty()) {
    section = sections.at(1);
    writeSign = false;
  } else if (value == 0 && sections.size() > 2 && !sections.at(2).isEmpty()) {
    section = sections.at(2);
  }
  const NumberPattern p = ReadPattern(section);
  // A section of literals only replaces the number, as a third section of "none" does for zero.
  if (p.placeholders == 0 && p.decMax == 0)
    return p.prefix + p.suffix;

  double x = std::fabs(value);
  QString intPart;
  QString fracPart;
  QString exponentText;
  if (p.exponent) {
    // Zero has no logarithm, so its exponent is set to 0 directly.
    int exponent = x == 0 ? 0 : int(std::floor(std::log10(x)));
    // 10^exponent is zero below about 1e-323: a subnormal value is scaled in two steps.
    const double scaled =
        exponent < -300 ? x * 1e300 / std::pow(10.0, exponent + 300) : x / std::pow(10.0, exponent);
    const QString mantissa =
        FloatToStrF(scaled, ffFixed, 15, p.decMax, FormatSettings::Invariant());
    double m = StrToFloat(mantissa, FormatSettings::Invariant());
    // Rounding can carry the mantissa up to 10. With "0.00E+00", 9996 scales to 9.996 and rounds
    // to 10.00, so it becomes 1.00 with exponent 4 and prints as 1.00E+04.
    if (m >= 10) {
      ++exponent;
      m /= 10;
    }
    x = m;
    QString digits = QString::number(std::abs(exponent));
    while (digits.size() < p.exponentDigits)
      digits.prepend(u'0');
    exponentText =
        QStringLiteral("E") +
        (exponent < 0 ? QStringLiteral("-") : (p.exponentPlus ? QStringLiteral("+") : QString())) +
        digits;
  }
  const QString fixed = FloatToStrF(x, ffFixed, 15, p.decMax, FormatSettings::Invariant());
  // An E means the number could not be written in plain digits, so the splitting below would fail.
  // The pattern is given up, and the sign is added by hand because x is absolute.
  if (fixed.contains(u'E'))
    return (writeSign ? QStringLiteral("-") : QString()) + FloatToStr(x, settings);
  // The text was made with invariant settings, so the point can be searched for as a full stop;
  // the caller's decimal separator is put in at the end.
  const qsizetype point = fixed.indexOf(u'.');
  intPart = point < 0 ? fixed : fixed.left(point);
  fracPart = point < 0 ? QString() : fixed.mid(point + 1);
  // Without a 0 before the point the leading zero is dropped, so "#.##" writes 0.5 as .5 and zero
  // as no digits at all.
  if (intPart == u"0" && p.intZeros == 0)
    intPart.clear();
  while (intPart.size() < p.intZeros)
    intPart.prepend(u'0');
  // Removes zeros that only # placeholders asked for: with "0.0##", 1.5 arrives as 500 after the
  // point and is cut to 5, while 2 keeps one zero.
  while (fracPart.size() > p.decZeros && fracPart.endsWith(u'0'))
    fracPart.chop(1);
  // Grouping follows the padding so that added zeros are grouped as well: "0,000" writes 7 as
  // 0,007.
  if (p.grouping)
    intPart = Group(intPart, settings.ThousandSeparator);
  // A value that rounds to zero is written without a sign.
  bool allZero = true;
  // Separators must be skipped, since grouping has already put them between the zeros.
  for (QChar c : intPart + fracPart)
    if (c != u'0' && c != settings.ThousandSeparator)
      allZero = false;
  // The minus goes before the prefix, so "$0" writes -5 as -$5, while -0.001 under "0.00" is
  // written as 0.00.
  QString out = writeSign && !allZero ? QStringLiteral("-") : QString();
  out += p.prefix;
  out += intPart;
  // With no decimals left the separator is omitted too, so "0.##" writes 3 without a trailing
  // point.
  if (!fracPart.isEmpty())
    out += settings.DecimalSeparator + fracPart;
  out += exponentText;
  out += p.suffix;
  return out;
}
