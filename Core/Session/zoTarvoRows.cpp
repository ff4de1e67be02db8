/*
 * Turns the fixed-width text rows of the server into table records, and request parameters into
 * fixed-width Windows-1251 strings. ParseData reads the row count and calls ParseRow for each row;
 * ParseRow locates the field texts, looks for a stored record by key, and then either edits it or
 * adds a row through AddRow, with DecodeField converting by field type. ConstructParamString goes
 * the other way, through FormatValue and the value formatters. Float fields have an implied
 * decimal point, so both directions first need the security's decimals, where -1 stands for
 * unknown. fRowTexts, fRowKey and fRowValues are scratch buffers shared by successive rows.
 */
#include "Core/Session/zoTarvoRows.h"

#include "Core/Session/zoTarvoBuffer.h"
#include "Core/Session/zoTarvoError.h"
#include "Core/Session/zoTarvoIface.h"
#include "Libs/Win1251.h"
#include "Platform/Rtl/DateTime.h"
#include "Platform/Rtl/Win1251Text.h"
#include "libraries/Rvs/Source/Data/RvsColumns.h"
#include "libraries/Rvs/Source/Data/RvsItems.h"
#include "libraries/Rvs/Source/Data/RvsParams.h"
#include "libraries/Rvs/Source/Data/RvsRecordList.h"
#include "libraries/Rvs/Source/Data/RvsRecords.h"
#include "libraries/Rvs/Source/Data/RvsTables.h"
#include "libraries/Rvs/Source/Data/RvsTypes.h"
#include "libraries/Rvs/Source/Data/RvsViews.h"
#include "libraries/Rvs/Source/Evaluator/Fixed.h"
#include "libraries/TarvoLocale/Source/zoConsts.h"

#include <algorithm>
#include <optional>
#include <string>

// Text converters

int64_t ParseIntText(const char* text, int length) {
  // Accepts an optional sign and digits up to the end of the text. Any other character, a trailing
  // blank included, makes the result 0 instead of an error, and so does an empty text.
  int i = 0;
  bool negative = false;
  if (i < length && (text[i] == '+' || text[i] == '-'))
    negative = text[i++] == '-';
  while (i < length && text[i] == '0')
    ++i;
  // Nine digits fit a 32-bit accumulator; the rest of a 64-bit value is added after.
  int32_t head = 0;
  // Leading zeros were skipped above and do not use up the nine digits.
  int digits = 0;
  while (i < length && digits < 9 && text[i] >= '0' && text[i] <= '9') {
    head = head * 10 + (text[i++] - '0');
    ++digits;
  }
  uint64_t value = uint64_t(head);
  // The magnitude of INT64_MIN is one more than INT64_MAX.
  const uint64_t limit = uint64_t(INT64_MAX) + (negative ? 1 : 0);
  while (i < length && text[i] >= '0' && text[i] <= '9') {
    const auto digit = uint64_t(text[i++] - '0');
    // Tested before multiplying, so value never wraps. For a positive number standing at
    // 922337203685477580, a next digit 7 still fits, since (limit - 7) / 10 is that same value;
    // with 8 the quotient is one less and the number is refused.
    if (value > (limit - digit) / 10)
      throw EJxtError(QStringLiteral("Malformed server data: integer %1 out of range")
                          .arg(QLatin1String(text, length)),
                      QStringLiteral("ParseIntText"));
    value = value * 10 + digit;
  }
  if (i != length)
    return 0;
  // Unsigned negation wraps, so INT64_MIN comes out whole.
  return negative ? int64_t(0 - value) : int64_t(value);
}

// The first character is bit 0, so "110" gives 3. Characters after the 64th are ignored.
uint64_t ParseBitText(const char* text, int length) {
  uint64_t bits = 0;
  for (int i = 0; i < length && i < 64; ++i)
    if (text[i] == '1')
      bits |= uint64_t(1) << i;
  return bits;
}

// The reverse order of ParseBitText: the last character is bit 0, so "110" gives 6. In a text
// longer than 64 characters the leading ones are ignored.
uint64_t ParseBitTextWide(const char16_t* text, int length) {
  uint64_t bits = 0;
  for (int i = 0; i < length; ++i) {
    const int bit = length - 1 - i;
    if (text[i] == u'1' && bit < 64)
      bits |= uint64_t(1) << bit;
  }
  return bits;
}

// Looks at the first character alone and is case-sensitive; an empty text is false.
bool ParseBoolText(const char* text, int length) {
  return length > 0 && (text[0] == 'Y' || text[0] == 'T' || text[0] == '1');
}

// Signs and zeros in any mix count as zero, and so does an empty text. Blanks do not, which is why
// DecodeField tests for them separately.
bool IsZeroText(const char* text, int length) {
  for (int i = 0; i < length; ++i)
    if (text[i] != '+' && text[i] != '-' && text[i] != '0')
      return false;
  return true;
}

namespace {

// Does not know where the text ends: the caller must have checked that count characters are there.
// On failure value holds the digits read so far and must not be used.
bool ReadDigits(const char* text, int count, int& value) {
  value = 0;
  for (int i = 0; i < count; ++i) {
    if (text[i] < '0' || text[i] > '9')
      return false;
    value = value * 10 + (text[i] - '0');
  }
  return true;
}

} // namespace

// Reads YYYYMMDD and ignores what follows the eighth character. A short text, a non-digit or a
// date that TryEncodeDate refuses gives null, not an error.
Variant ParseDateText(const char* text, int length) {
  int year = 0, month = 0, day = 0;
  if (length < 8 || !ReadDigits(text, 4, year) || !ReadDigits(text + 4, 2, month) ||
      !ReadDigits(text + 6, 2, day))
    return Variant::Null();
  TDateTime date;
  if (!TryEncodeDate(year, month, day, date))
    return Variant::Null();
  return Variant(date);
}

// Reads HHMMSS: "093015" becomes 34215 seconds, that is 34215000 milliseconds.
Variant ParseTimeText(const char* text, int length) {
  int hours = 0, minutes = 0, seconds = 0;
  if (length < 6 || !ReadDigits(text, 2, hours) || !ReadDigits(text + 2, 2, minutes) ||
      !ReadDigits(text + 4, 2, seconds))
    return Variant::Null();
  // Midnight, "000000", is taken as no time at all, so a real 00:00:00 also reads as null.
  if ((hours == 0 && minutes == 0 && seconds == 0) || hours > 23 || minutes > 59 || seconds > 59)
    return Variant::Null();
  return Variant(MillisecondsToDateTime(((hours * 60 + minutes) * 60 + seconds) * 1000));
}

// A text of one character is kept even when it is a blank, while a longer text of blanks shrinks
// to nothing.
int TrimRightText(const char* text, int length) {
  if (length <= 1)
    return length;
  // Drops blanks and control characters. Without the unsigned cast, letters above 127 would be
  // negative where char is signed and would be cut off too.
  while (length > 0 && static_cast<unsigned char>(text[length - 1]) < 33)
    --length;
  return length;
}

// Value formatter

void TValueFormatter::FormatValue(TTarvoMessage* sender, TTarvoField* field, const Variant& value,
                                  int decimals, const TRvsParams* params, QString& text) {
  // Runs after the standard formatting, so without a handler the text stays as FormatValue made
  // it.
  if (fOnFormat)
    fOnFormat(sender, field, value, decimals, params, text);
}

std::shared_ptr<IValueFormatter> MakeValueFormatter(TFormatValueEvent onFormat) {
  return std::make_shared<TValueFormatter>(std::move(onFormat));
}

namespace {

const QString kFormatSource = QStringLiteral("TTarvoField.FormatValue");

QString MessageName(const TTarvoField* field) {
  const TTarvoMessage* message = field->Message();
  return message ? message->Name() : QString();
}

// Reports the length but not the text, since the value may be a secret.
[[noreturn]] void RaiseTooLong(const TTarvoField* field, qsizetype length) {
  throw EJxtError(QStringLiteral("Too long value for %1.%2(%3) parameter: %4")
                      .arg(MessageName(field), field->Name())
                      .arg(field->Size)
                      .arg(length),
                  kFormatSource);
}

// The value as an exact decimal; the value itself is never put into the message, since it
// may be a secret.
TFixed NumberOf(const TTarvoField* field, const Variant& value) {
  try {
    return VarToFixed(value);
  } catch (const Exception&) {
    throw EJxtError(
        QStringLiteral("Invalid number for %1.%2 parameter").arg(MessageName(field), field->Name()),
        kFormatSource);
  }
}

// A number as the field holds it: sign, then digits with `decimals` implied fraction digits,
// zero-filled after the sign to the field width. Digits that do not fit are refused, and so
// are fraction digits beyond `decimals` unless they are zeros: cutting either would change
// the quantity or price that goes out.
QString AlignedNumber(const TTarvoField* field, const Variant& value, int decimals) {
  // Works on the integer mantissa, so no binary rounding gets in. With Size 8 and two decimals,
  // -12.5 is mantissa -125 at scale 1: one implied zero is added, the length with the sign is 5,
  // and the result is "-0001250".
  TFixed number = NumberOf(field, value);
  int64_t mantissa = number.Value;
  int scale = number.Scale;
  // Strips fraction digits that are zeros. For one decimal, 1.500 goes from 1500 to 150 to 15 and
  // passes; for two decimals, 1.505 stops at the 5 and is refused.
  while (scale > decimals) {
    if (mantissa % 10 != 0)
      throw EJxtError(QStringLiteral("Too many decimals for %1.%2(%3) parameter: %4")
                          .arg(MessageName(field), field->Name())
                          .arg(decimals)
                          .arg(number.Scale),
                      kFormatSource);
    mantissa /= 10;
    --scale;
  }
  const bool negative = mantissa < 0;
  // The magnitude as unsigned, so that the most negative mantissa has one too.
  uint64_t magnitude = negative ? uint64_t(0) - uint64_t(mantissa) : uint64_t(mantissa);
  // A zero needs no implied zeros, as the fill provides them. Counting them would refuse 0 in a
  // field of width 5 with six decimals.
  const bool nonZero = magnitude != 0;
  char buffer[20]; // the decimal digits of any 64-bit magnitude
  char* const end = buffer + sizeof buffer;
  char* first = end;
  // The body runs at least once, so that zero still yields the digit 0.
  do {
    *--first = char('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  const qsizetype digits = end - first;
  // Implied zeros beyond the width make the number too long whatever they are.
  const int64_t zeros = nonZero ? int64_t(decimals) - scale : 0;
  if (digits + zeros > field->Size)
    RaiseTooLong(field, digits + zeros + (negative ? 1 : 0));
  const qsizetype length = digits + qsizetype(zeros) + (negative ? 1 : 0);
  // The sign takes a place as well: -1234 passes the first check for width 4 and is refused here.
  if (length > field->Size)
    RaiseTooLong(field, length);
  QString text;
  text.reserve(field->Size);
  if (negative)
    text += u'-';
  text.resize(text.size() + field->Size - length, QLatin1Char('0'));
  text += QLatin1String(first, digits);
  text.resize(text.size() + qsizetype(zeros), QLatin1Char('0'));
  return text;
}

// A character the code page cannot hold would go out as something else.
void CheckAnsi(const TTarvoField* field, const QString& text) {
  // Surrogates are refused explicitly, because a character outside the basic plane arrives as two
  // of them.
  for (QChar ch : text)
    if (Win1251::FromUnicode(ch.unicode()) < 0 || ch.isSurrogate())
      throw EJxtError(QStringLiteral("Value for %1.%2 parameter holds a character that "
                                     "Windows-1251 cannot hold")
                          .arg(MessageName(field), field->Name()),
                      kFormatSource);
}

QString TwoDigits(int value) {
  return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

} // namespace

// Gives a text exactly Size characters wide: numbers are zero-filled on the left, other texts
// blank-filled on the right, and a missing value is all blanks. The decimals argument matters to
// ftFloat alone; ftFixed uses the field's own. What does not fit raises an error instead of being
// cut, since a cut value would still look valid.
QString TTarvoField::FormatValue(const Variant& value, int decimals) const {
  QString text;
  if (value.IsEmpty() || value.IsNull())
    return QString(Size, QLatin1Char(' '));
  switch (DataType) {
  case ftInteger:
    return AlignedNumber(this, value, 0);
  case ftFixed:
    return AlignedNumber(this, value, Decimals);
  case ftFloat:
    if (decimals < 0)
      throw EJxtError(QStringLiteral("Unable to format float value for %1 field in %2 request, "
                                     "cos SECBOARD, SECCODE pair is not specified")
                          .arg(Name(), MessageName(this)),
                      kFormatSource);
    return AlignedNumber(this, value, decimals);
  case ftDate:
  case ftTime:
    // Such a text skips the date encoding but still has to pass the width and code page checks
    // below.
    if (VarIsStr(value)) {
      text = VarToStr(value); // a text form passes as it stands
    } else {
      const TDateTime moment = VarToDateTime(value);
      int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, msec = 0;
      DecodeDate(moment, year, month, day);
      DecodeTime(moment, hour, minute, second, msec);
      text = DataType == ftDate ? QStringLiteral("%1").arg(year, 4, 10, QLatin1Char('0')) +
                                      TwoDigits(month) + TwoDigits(day)
                                : TwoDigits(hour) + TwoDigits(minute) + TwoDigits(second);
    }
    break;
  case ftFloatPoint:
    // Up to 15 significant digits, which a double holds reliably in decimal form. The result may
    // use an exponent.
    text = QString::number(value.AsDouble(), 'g', 15);
    break;
  case ftBitStr: {
    // Bit 0 goes out first, the order ParseBitText reads: the value 5 in a field of 4 becomes
    // "1010".
    const uint64_t bits = uint64_t(value.AsInt64());
    // Bits above the field width are refused: 20 needs five places and does not fit in 4. A
    // negative value has its top bit set and fails for any width under 64. The Size test comes
    // first because shifting a 64-bit value by 64 or more is undefined.
    if (Size < 64 && (bits >> Size) != 0)
      RaiseTooLong(this, 64 - __builtin_clzll(bits));
    text.resize(Size);
    for (int i = 0; i < Size; ++i)
      text[i] = i < 64 && (bits >> i & 1) ? QLatin1Char('1') : QLatin1Char('0');
    return text;
  }
  default:
    text = VarToStr(value);
    break;
  }
  if (text.size() > Size)
    RaiseTooLong(this, text.size());
  CheckAnsi(this, text);
  return text.leftJustified(Size, QLatin1Char(' '));
}

// Builds the text for display, in layers: first by data type, then the description of a matching
// enumeration constant, then the result column of the lookup table. A later layer replaces the
// earlier text when it finds a match and leaves it alone otherwise.
QString TTarvoField::LookupValue(const Variant& value, int decimals) const {
  if (value.IsEmpty() || value.IsNull())
    return QString();
  // Must stay ahead of the conversions, so that no later layer can show a secret or something
  // derived from it.
  if (IsSecret())
    return QStringLiteral("********");
  QString text;
  switch (DataType) {
  case ftDate:
    text = FormatDateTime(QStringLiteral("yyyy-mm-dd"), VarToDateTime(value));
    break;
  case ftTime:
    if (VarIsStr(value)) {
      // Times the exchange leaves open: "U" undefined, "C" the current time, "C..." a time
      // not confirmed yet.
      text = VarToStr(value);
      if (text.startsWith(u'U'))
        text = ConstValue(u"TimeUndefined");
      else if (text == QLatin1String("C"))
        text = ConstValue(u"TimeCurrent");
      else if (text.startsWith(u'C'))
        text = ConstValue(u"TimeUnconfirmed");
    } else {
      text = FormatDateTime(QStringLiteral("hh:nn:ss"), VarToDateTime(value));
    }
    break;
  case ftInteger:
  case ftFixed:
  case ftFloat:
  case ftFloatPoint: {
    int places = Precision();
    // A float field with no precision of its own takes the caller's decimals. If places is still
    // negative, the number is shown with the digits it has.
    if (DataType == ftFloat && PrecisionValue < 0 && !Flags().Has(tffMinStepDecimals))
      places = decimals;
    try {
      const TFixed number = VarToFixed(value);
      text = places < 0 ? number.ToString()
                        : FormatFixedEx(number, FormatSettings::Invariant(), false, places);
    } catch (const Exception&) {
      // A value that is no number is shown as it is; display does not fail on it.
      text = VarToStr(value);
    }
    break;
  }
  default:
    text = VarToStr(value);
    if (Name().compare(QLatin1String("PERMISSION"), Qt::CaseInsensitive) == 0) {
      // A bit text whose first character is the highest bit.
      const std::u16string bits = text.toStdU16String();
      text = QString::number(ParseBitTextWide(bits.data(), int(bits.size())));
    }
    break;
  }
  // Both searches below use the original value, not the text formatted above, so changing a format
  // does not break the matching.
  if (Enumeration)
    if (const TTarvoEnumConst* c = Enumeration->Find(VarToStr(value)))
      text = c->Description;
  if (Lookup && Lookup->LookupTable && Lookup->LookupTable->RvsTable) {
    // The result column of the lookup table's record that the value keys.
    TRvsTable* table = Lookup->LookupTable->RvsTable;
    TRvsColumn* key = table->Columns()->FindColumn(Lookup->LookupField);
    TRvsColumn* result = table->Columns()->FindColumn(Lookup->ResultField);
    if (key && result) {
      TRvsRecord* found = nullptr;
      // Find needs the whole primary key, so it serves only when the lookup field alone is that
      // key. Otherwise the records are scanned, comparing as text, and the first match wins.
      if (table->HasPrimaryKey() &&
          table->PrimaryKey().compare(key->Name(), Qt::CaseInsensitive) == 0)
        found = table->Find({value});
      else
        for (int i = 0; i < table->Records()->Count() && !found; ++i)
          if (VarToStr(static_cast<TRvsRecord*>(table->Records()->GetItem(i))->GetDataC(key)) ==
              VarToStr(value))
            found = static_cast<TRvsRecord*>(table->Records()->GetItem(i));
      if (found)
        text = VarToStr(found->GetDataC(result));
    }
  }
  return text;
}

// Parameter strings

int TTarvoMessage::GetDecimalsForParams(const TRvsParams* params) const {
  // Returns -1 unless the request has both the board and code fields and both parameters are
  // present. FormatValue then refuses a float value.
  if (!params || !Input.Flags.Has(tlfSecBoard) || !Input.Flags.Has(tlfSecCode) || !Market)
    return -1;
  const TRvsParam* board = params->Find(QStringLiteral("SECBOARD"));
  const TRvsParam* code = params->Find(QStringLiteral("SECCODE"));
  if (!board || !code)
    return -1;
  // Trimmed because parameter values may carry the padding of a fixed-width field.
  return Market->SecurityDecimals(
      Market->FindSecurity(VarToStr(board->Value()).trimmed(), VarToStr(code->Value()).trimmed()));
}

namespace {

// TRvsParams::Find: the first parameter of the name. Names of other lengths never compare
// equal, so most of them are passed over without comparing their characters.
TRvsParam* FindParamNamed(const TRvsParams* params, const QString& name) {
  const int count = params->Count();
  for (int i = 0; i < count; ++i) {
    TRvsParam* param = params->Items(i);
    if (param->Name().size() == name.size() && CompareRvsNames(param->Name(), name) == 0)
      return param;
  }
  return nullptr;
}

} // namespace

// Joins the input fields in their order with no separators. The receiver can tell them apart by
// width alone, so a field without a value must still fill its width.
QByteArray TTarvoMessage::ConstructParamString(const TRvsParams* params, bool includeDisabled) {
  // The security's decimals serve only float fields (fixed ones carry their own) and the
  // value formatters: they are looked up once, when the first of those needs them.
  std::optional<int> securityDecimals;
  auto decimalsFor = [&](const TTarvoField* field) {
    if (field->DataType != ftFloat && ValueFormatters.empty())
      return -1;
    if (!securityDecimals)
      securityDecimals = GetDecimalsForParams(params);
    return *securityDecimals;
  };
  auto findParam = [&](const TTarvoField* field) -> TRvsParam* {
    if (!params || (!includeDisabled && field->Flags().Has(tffDisabled)))
      return nullptr;
    // The alias is tried only when no parameter has the field's own name.
    TRvsParam* param = FindParamNamed(params, field->Name());
    if (!param && !field->Alias.isEmpty())
      param = FindParamNamed(params, field->Alias);
    // A disabled parameter counts as absent, so the field's default goes out. It also hides a
    // parameter under the alias, which was not searched for.
    return param && param->Enabled() ? param : nullptr;
  };
  // A parameter of a block field with no list but a value counts as a list of that value.
  auto blockValues = [](const TRvsParam* param) {
    const int items = param->Items()->Count();
    return items > 0 ? items : param->Value().IsEmpty() ? 0 : 1;
  };
  // Lists in a block may differ in length: past the end of a shorter one, its field falls back to
  // the default.
  auto blockValue = [](const TRvsParam* param, int index, const Variant& fallback) -> Variant {
    if (param->Items()->Count() == 0)
      return index == 0 && !param->Value().IsEmpty() ? param->Value() : fallback;
    return index < param->Items()->Count() ? param->Items()->Items(index)->Value() : fallback;
  };

  // A first pass finds the last block field and the longest list among them, which sets how often
  // the block is repeated. Without tmfVarBlock, blockEnd stays -1 and flagged fields are treated
  // like the others.
  int blockEnd = -1, blockCount = 0;
  if (Flags.Has(tmfVarBlock))
    for (int i = 0; i < Input.Count(); ++i) {
      const TTarvoField* field = Input.GetField(i);
      if (!field->Flags().Has(tffVarBlock))
        continue;
      blockEnd = i;
      if (const TRvsParam* param = findParam(field))
        blockCount = qMax(blockCount, blockValues(param));
    }

  QString result;
  result.reserve(Input.Count() * 16);
  int blockIndex = 0, blockStart = -1;
  // The index jumps back to repeat the block. Fields A, B, C, D with B and C in the block and two
  // values each go out as A B1 C1 B2 C2 D.
  for (int i = 0; i < Input.Count();) {
    TTarvoField* field = Input.GetField(i);
    const bool inBlock = blockEnd >= 0 && field->Flags().Has(tffVarBlock);
    if (inBlock) {
      if (blockStart < 0)
        blockStart = i;
      // Reached when no block field has a value: the block is then left out entirely, without even
      // blanks.
      if (blockIndex >= blockCount) {
        ++i;
        continue;
      }
    }
    const TRvsParam* param = findParam(field);
    Variant value = field->DefaultValue;
    if (param)
      value = inBlock ? blockValue(param, blockIndex, field->DefaultValue) : param->Value();
    field->CheckIfAllowedByDataSet(params, value);
    // With formatters present an empty value takes the long way, because a formatter may put a
    // text in its place.
    if ((value.IsEmpty() || value.IsNull()) && ValueFormatters.empty()) {
      // An empty value is the field's width of blanks, as FormatValue gives it.
      if (field->Size > 0)
        result.resize(result.size() + field->Size, QLatin1Char(' '));
    } else {
      const int decimals = decimalsFor(field);
      QString text = field->FormatValue(value, decimals);
      for (const std::shared_ptr<IValueFormatter>& formatter : ValueFormatters)
        formatter->FormatValue(this, field, value, decimals, params, text);
      result += text;
    }
    // Everything between the first and last block field is repeated, so the block fields have to
    // stand next to each other in the input.
    if (i == blockEnd && ++blockIndex < blockCount)
      i = blockStart;
    else
      ++i;
  }
  QByteArray bytes;
  // FormatValue has checked its own texts, but a formatter may have changed them since, so the
  // joined string is checked as well.
  if (!TryStringToWin1251(result, bytes))
    throw EJxtError(
        QStringLiteral("Parameters of %1 hold a character that Windows-1251 cannot hold")
            .arg(Name()),
        QStringLiteral("TTarvoMessage.ConstructParamString"));
  return bytes;
}

// Row decoding

namespace {

const QString kRowSource = QStringLiteral("TTarvoMessage.ParseData");

// Whether a field's text holds nothing but blanks: how the server sends a price or an amount
// that has no value (a security not traded yet has no last price, which is not a price of 0).
bool IsBlankText(const char* text, int length) {
  // True for a length of 0 too, hence the size test in DecodeField.
  return std::all_of(text, text + length, [](char ch) { return ch == ' '; });
}

// Converts one field's text, which must have field->Size readable bytes; there is no terminator to
// stop at. The decimals argument is used by ftFloat alone.
Variant DecodeField(const TTarvoField* field, const char* text, int decimals) {
  const int size = field->Size;
  // Character fields are exempt, so that a code such as "000" survives as text.
  if (field->Options.Has(tfoZeroNull) && field->DataType != ftChar && IsZeroText(text, size))
    return Variant::Null();
  // Has to come before the conversion, since ParseIntText would turn blanks into 0.
  if ((field->DataType == ftFixed || field->DataType == ftFloat) && size > 0 &&
      IsBlankText(text, size))
    return Variant::Null();
  switch (field->DataType) {
  case ftInteger:
    return Variant(static_cast<long long>(ParseIntText(text, size)));
  case ftFixed:
    // The point is implied: "0012345" with two decimals is 123.45.
    return VarFixedCreate(TFixed(ParseIntText(text, size), int16_t(field->Decimals)));
  case ftFloat: {
    // Without the security's decimals the implied point is unknown: no value rather than a
    // wrong one.
    if (decimals < 0)
      return Variant::Null();
    const int64_t raw = ParseIntText(text, size);
    double value = double(raw);
    for (int i = 0; i < decimals; ++i)
      value /= 10;
    return Variant(value);
  }
  case ftDate:
    return ParseDateText(text, size);
  case ftTime:
    return ParseTimeText(text, size);
  case ftFloatPoint: {
    const QByteArray bytes(text, TrimRightText(text, size));
    bool ok = false;
    const double value = bytes.trimmed().toDouble(&ok);
    // Unreadable text becomes 0, unlike dates and times, which become null.
    return ok ? Variant(value) : Variant(0.0);
  }
  case ftBitStr:
    return Variant(static_cast<unsigned long long>(ParseBitText(text, size)));
  case ftBoolean:
    return Variant(ParseBoolText(text, size));
  default: {
    const int length = field->Options.Has(tfoDontTrimSpecials) ? size : TrimRightText(text, size);
    return Variant::FromAnsi(QByteArray(text, length));
  }
  }
}

// A value that moved writes its difference to the old one into the field's change column;
// an unchanged or unknown value leaves the last change.
void WriteChange(TRvsRecord* record, const TTarvoField* field, const Variant& old,
                 const Variant& value) {
  // A first value has nothing to differ from, so no change is written for it. A move from 101.50
  // to 101.25 writes -0.25, and a later row repeating 101.25 leaves that -0.25 in place.
  if (old.IsNull() || old.IsEmpty() || value.IsNull() || value.IsEmpty())
    return;
  if (field->DataType == ftFixed) {
    const TFixed change = VarToFixed(value) - VarToFixed(old);
    if (!FixedIsZero(change))
      record->SetDataC(field->ChangeColumn, VarFixedCreate(change));
  } else {
    const double change = value.AsDouble() - old.AsDouble();
    if (change != 0)
      record->SetDataC(field->ChangeColumn, Variant(change));
  }
}

} // namespace

// Works from the raw texts, because it runs before the record is looked up and a new row has no
// record yet. An entry in texts may be null when the row leaves that field out, and the answer is
// then -1.
int TTarvoMessage::RowDecimals(const std::vector<const char*>& texts) const {
  if (!fHasFloat)
    return -1;
  // The securities table carries its own decimals; other tables name the security.
  if (Market && Market->SecTable == this && Output.DecimalsField) {
    const int index = Output.FieldIndex(Output.DecimalsField->Name());
    const char* text = texts[size_t(index)];
    if (text)
      return int(ParseIntText(text, Output.DecimalsField->Size));
    return -1;
  }
  if (!Market || !Output.SecBoard || !Output.SecCode)
    return -1;
  const char* board = texts[size_t(Output.FieldIndex(Output.SecBoard->Name()))];
  const char* code = texts[size_t(Output.FieldIndex(Output.SecCode->Name()))];
  if (!board || !code)
    return -1;
  // The texts are padded to the field width, and the padding must go before the search.
  TRvsRecord* security =
      Market->FindSecurity(QString::fromLatin1(board, TrimRightText(board, Output.SecBoard->Size)),
                           QString::fromLatin1(code, TrimRightText(code, Output.SecCode->Size)));
  return Market->SecurityDecimals(security);
}

// The counterpart of RowDecimals for a stored record: it can name the security even when the
// current row omits board and code.
int TTarvoMessage::RecordDecimals(TRvsRecord* record) const {
  if (!Market || !record)
    return -1;
  int decimals = -1;
  if (Market->SecTable == this) {
    decimals = Market->SecurityDecimals(record);
  } else if (Output.SecBoard && Output.SecCode && Output.SecBoard->RvsColumn &&
             Output.SecCode->RvsColumn) {
    TRvsRecord* security =
        Market->FindSecurity(VarToStr(record->GetDataC(Output.SecBoard->RvsColumn)),
                             VarToStr(record->GetDataC(Output.SecCode->RvsColumn)));
    decimals = Market->SecurityDecimals(security);
  }
  // A record holds its decimals in a signed byte; a count no price has is no count.
  return decimals >= 0 && decimals <= 18 ? decimals : -1;
}

// Reads one row and stores it, returning the record, or null when AddRow refused the row. The
// cursor has moved past the whole row before any field is looked at, so a refused row does not
// disturb the next one.
TRvsRecord* TTarvoMessage::ParseRow(TJxtBufferCursor& cursor) {
  const int fieldCount = cursor.ReadByte("row field count");
  // Remaining still includes the four bytes of the length itself, so they are taken off the
  // largest length allowed.
  const int32_t rowLength = cursor.ReadCount("row length", cursor.Remaining() - 4);
  const char* row = cursor.Take(rowLength, "row");
  if (!RvsTable)
    throw EJxtError(QStringLiteral("Table %1 has no data-table").arg(Name()), kRowSource);

  // Where each output field's text starts in the row, or null when the row leaves it out.
  const int outputs = Output.Count();
  std::vector<const char*>& texts = fRowTexts; // reused: no allocation per row
  texts.assign(size_t(outputs), nullptr);
  // A field count of 0 means a complete row with the fields at their fixed offsets. Otherwise the
  // row begins with one index byte per field, followed by the texts. With indexes 0 and 3 and
  // sizes 4 and 12, the texts start at 2 and 6 and the row is 18 bytes long.
  if (fieldCount == 0) {
    if (rowLength != Output.Length)
      throw EJxtError(QStringLiteral("Malformed server data: row of %1 has %2 bytes, %3 expected")
                          .arg(Name())
                          .arg(rowLength)
                          .arg(Output.Length),
                      kRowSource);
    for (int f = 0; f < outputs; ++f)
      texts[size_t(f)] = row + Output.GetField(f)->Offset;
  } else {
    if (rowLength < fieldCount)
      throw EJxtError(QStringLiteral("Malformed server data: row of %1 is shorter than its field "
                                     "list")
                          .arg(Name()),
                      kRowSource);
    int64_t offset = fieldCount;
    int previous = -1;
    for (int n = 0; n < fieldCount; ++n) {
      const int index = static_cast<unsigned char>(row[n]);
      // Indexes must rise strictly, which also rules out a field named twice. The upper bound
      // protects both texts and the GetField call below.
      if (index <= previous || index >= outputs)
        throw EJxtError(QStringLiteral("Malformed server data: row of %1 names field %2 out of "
                                       "order or range")
                            .arg(Name())
                            .arg(index),
                        kRowSource);
      previous = index;
      texts[size_t(index)] = row + offset;
      offset += Output.GetField(index)->Size;
    }
    // The pointers set above are not read until this check has shown that all the texts lie within
    // the row.
    if (offset != rowLength)
      throw EJxtError(QStringLiteral("Malformed server data: row of %1 has %2 bytes, %3 expected")
                          .arg(Name())
                          .arg(rowLength)
                          .arg(offset),
                      kRowSource);
  }

  // Needed this early because the key values are decoded with it as well.
  int decimals = RowDecimals(texts);
  TRvsRecord* record = nullptr;
  // Without key fields, or without a primary key on the table, no record is searched for and the
  // row is added as a new one.
  if (!Output.KeyFields.empty() && RvsTable->HasPrimaryKey()) {
    std::vector<Variant>& key = fRowKey;
    key.clear();
    // Key fields are listed in row order.
    for (int f = 0; f < outputs; ++f) {
      const TTarvoField* field = Output.GetField(f);
      if (!field->Flags().Has(tffKey))
        continue;
      if (field->DataType == ftFloat || field->DataType == ftFloatPoint)
        throw EJxtError(QStringLiteral("Float values in primary key (%1.%2) is not supported!")
                            .arg(Name(), field->Name()),
                        QStringLiteral("TTarvoMessage.PreparseRow"));
      // A partial row may omit other fields, but without its key there is no telling which record
      // it updates.
      if (!texts[size_t(f)])
        throw EJxtError(QStringLiteral("Malformed server data: row of %1 lacks key field %2")
                            .arg(Name(), field->Name()),
                        kRowSource);
      key.push_back(DecodeField(field, texts[size_t(f)], decimals));
    }
    record = RvsTable->Find(key);
  }
  if (!record) {
    std::vector<Variant>& values = fRowValues;
    // One entry per table column, placed by column index, since output fields and columns need not
    // match one to one. Columns the row does not supply stay empty.
    values.assign(size_t(RvsTable->Columns()->Count()), Variant());
    for (int f = 0; f < outputs; ++f) {
      const TTarvoField* field = Output.GetField(f);
      if (texts[size_t(f)] && field->RvsColumn)
        values[size_t(field->RvsColumn->Index())] = DecodeField(field, texts[size_t(f)], decimals);
    }
    // Null here means the table is full and nothing could be purged; the row is then dropped
    // without an error.
    TRvsRecord* added = AddRow(values);
    if (added && fRowDecimals)
      added->SetDecimals(int8_t(RecordDecimals(added)));
    if (added && !fObservers.empty())
      NotifyObservers(added, false);
    return added;
  }
  // An update need not repeat the board and code (nor a security its decimals): the stored
  // row names its security.
  if (decimals < 0 && fHasFloat)
    decimals = RecordDecimals(record);
  // The change is all or nothing: if a field fails to decode, for example an integer out of range,
  // the catch below cancels the edit and the stored values stay.
  record->Edit();
  try {
    for (int f = 0; f < outputs; ++f) {
      const TTarvoField* field = Output.GetField(f);
      const char* text = texts[size_t(f)];
      // Fields missing from the row keep their stored values. Key fields are skipped because the
      // record was found by them.
      if (!text || !field->RvsColumn || field->Flags().Has(tffKey))
        continue;
      const TRvsDataType type = field->RvsColumn->DataType();
      if (field->DataType == ftChar && (type == dtChars || type == dtString)) {
        // 8-bit text goes into its cell as it stands, without a string in between.
        const int length = field->Options.Has(tfoDontTrimSpecials)
                               ? field->Size
                               : TrimRightText(text, field->Size);
        record->SetDataP(field->RvsColumn, text, length);
      } else if (field->ChangeColumn) {
        const Variant value = DecodeField(field, text, decimals);
        // Must run before the next line, which overwrites the old value it compares with.
        WriteChange(record, field, record->GetDataC(field->RvsColumn), value);
        record->SetDataC(field->RvsColumn, value);
      } else {
        record->SetDataC(field->RvsColumn, DecodeField(field, text, decimals));
      }
    }
    // Told before the post, while the values before the change can still be read.
    if (!fObservers.empty())
      NotifyObservers(record, true);
    record->Post();
  } catch (...) {
    record->Cancel();
    throw;
  }
  // Done after the post, so that a board, code or decimals value changed by this row is taken into
  // account.
  if (fRowDecimals)
    record->SetDecimals(int8_t(RecordDecimals(record)));
  return record;
}

// Returns the row count as received. An empty answer normally leaves the table alone, but clears
// it when tmfClearOnUpdate is set and the table is not an order book.
int TTarvoMessage::ParseData(TJxtBufferCursor& cursor) {
  cursor.ReadInt("table reference");
  const int32_t rows = cursor.ReadInt("row count");
  const bool clearing = Flags.Has(tmfClearOnUpdate) && !Flags.Has(tmfOrderBook);
  if (rows < 1 && !clearing)
    return rows;
  // Every row has at least its 5-byte head.
  if (rows > cursor.Remaining() / 5)
    throw EJxtError(QStringLiteral("Malformed server data: %1 rows of %2 in %3 bytes")
                        .arg(rows)
                        .arg(Name())
                        .arg(cursor.Remaining()),
                    kRowSource);
  if (!RvsTable)
    throw EJxtError(QStringLiteral("Table %1 has no data-table").arg(Name()), kRowSource);
  // Found once per call and read by ParseRow for its rows, which saves a walk over the columns for
  // each of them.
  fRowDecimals = false;
  for (int c = 0; c < RvsTable->Columns()->Count() && !fRowDecimals; ++c)
    fRowDecimals = RvsTable->Columns()->Items(c)->Attributes().Contains(caRowDecimals);
  // Paired with UnlockControls on both the normal and the failing path; a missed unlock would
  // leave the controls frozen. Rows stored before a failure remain in the table.
  RvsTable->FreezeControls();
  try {
    if (clearing)
      RvsTable->Clear();
    for (int32_t r = 0; r < rows; ++r) {
      TRvsRecord* record = ParseRow(cursor);
      if (record && Market)
        Market->RowDecoded(this, record);
    }
  } catch (...) {
    RvsTable->UnlockControls();
    throw;
  }
  RvsTable->UnlockControls();
  // An early return or an exception does not get here, so the waiting views then stay in the list
  // for a later call.
  if (Flags.Has(tmfOrderBook)) {
    // The book is whole again: the views that waited for it are refreshed once.
    ChangedRows = 0;
    // The list is moved out before the loop, so a view queued during a refresh goes into the
    // emptied member and does not disturb the iteration.
    const std::vector<TRvsView*> views = std::move(PendingOrderBookViews);
    PendingOrderBookViews.clear();
    for (TRvsView* view : views)
      if (RvsTable->Views()->IndexOf(view) >= 0)
        view->Refresh();
  }
  return rows;
}
