/*
 * Turns variants into locale-independent text and back, and compares variants of different types.
 * Reading tries a date, then a time, then a number, and falls back to the text itself. The small
 * readers take a position and move it only when they succeed, so a failed attempt leaves the next
 * one starting at the same character. Writing also serves reading: a parsed number is written out
 * again to see whether it reproduces the input.
 */
#include "VarUtils.h"

#include "Platform/Rtl/DateTime.h"
#include "Platform/Rtl/Format.h"

#include <cmath>

namespace {

const FormatSettings& Iso() {
  return FormatSettings::Invariant();
}

QString TwoDigits(int n) {
  return QString::number(n).rightJustified(2, u'0');
}

// Reads exactly `count` digits at `pos`; leaves `pos` unchanged on failure.
bool ReadDigits(const QString& s, qsizetype& pos, int count, int& value) {
  if (pos + count > s.size())
    return false;
  int v = 0;
  for (int i = 0; i < count; ++i) {
    const QChar c = s.at(pos + i);
    if (c < u'0' || c > u'9')
      return false;
    v = v * 10 + (c.unicode() - u'0');
  }
  value = v;
  pos += count;
  return true;
}

// Either separator is accepted at either place, so "2024-03-05" and "2024.03.05" read alike.
// TryEncodeDate has the last word on whether the digits form a date, and the local p keeps pos
// unmoved until then.
bool ReadDatePart(const QString& s, qsizetype& pos, TDateTime& date) {
  static const QString kToday = QStringLiteral("%today%");
  if (s.mid(pos, kToday.size()).compare(kToday, Qt::CaseInsensitive) == 0) {
    pos += kToday.size();
    date = Date();
    return true;
  }
  qsizetype p = pos;
  int year, month, day;
  auto separator = [&] {
    if (p < s.size() && (s.at(p) == u'-' || s.at(p) == u'.')) {
      ++p;
      return true;
    }
    return false;
  };
  if (!ReadDigits(s, p, 4, year) || !separator() || !ReadDigits(s, p, 2, month) || !separator() ||
      !ReadDigits(s, p, 2, day) || !TryEncodeDate(year, month, day, date))
    return false;
  pos = p;
  return true;
}

// All three parts are required with two digits each: "09:30:00" is a time, "09:30" and "9:30:00"
// are not.
bool ReadTimePart(const QString& s, qsizetype& pos, TDateTime& time) {
  qsizetype p = pos;
  int hour, minute, second;
  auto colon = [&] {
    if (p < s.size() && s.at(p) == u':') {
      ++p;
      return true;
    }
    return false;
  };
  if (!ReadDigits(s, p, 2, hour) || !colon() || !ReadDigits(s, p, 2, minute) || !colon() ||
      !ReadDigits(s, p, 2, second) || !TryEncodeTime(hour, minute, second, 0, time))
    return false;
  pos = p;
  return true;
}

// Needs a non-empty text, as it reads the first character at once; IsoStrToVar has already turned
// the empty one into Null.
Variant ReadNumberOrText(const QString& s) {
  const QChar first = s.at(0);
  const bool numberLike = first == u'+' || first == u'-' || (first >= u'0' && first <= u'9');
  const bool blanks = s.front().isSpace() || s.back().isSpace();
  if (numberLike && !blanks) {
    double value;
    if (TryStrToFloat(s, value, Iso())) {
      // The narrower type is tried first: "42" becomes an integer, while "3000000000" does not fit
      // 32 bits and stays a double.
      int integer;
      if (TryStrToInt(s, integer))
        return Variant(integer);
      return Variant(value);
    }
  }
  return Variant(s);
}

} // namespace

bool VarEquals(const Variant& a, const Variant& b) {
  try {
    if (!a.IsEmpty() && !a.IsNull() && !b.IsEmpty() && !b.IsNull() && a.VarType() != b.VarType())
      return VarSameValue(a, VarAsType(b, a.VarType()));
    return VarSameValue(a, b);
  } catch (const Exception&) {
    return false;
  }
}

bool VarHasValue(const Variant& v) {
  return !v.IsEmpty() && !v.IsNull();
}

QString VarToIsoStr(const Variant& v) {
  switch (v.VarType()) {
  case varEmpty:
  case varNull:
    return QString();
  case varSingle:
    return FloatToStrF(v.AsDouble(), ffGeneral, 8, 0, Iso());
  case varDouble:
    return FloatToStrF(v.AsDouble(), ffGeneral, 16, 0, Iso());
  case varCurrency:
    // Eighteen significant digits hold every currency value exactly.
    return CurrToStr(v.AsCurrency().Value, Iso());
  case varDate: {
    const TDateTime value = v.AsDateTime();
    int year, month, day, hour, minute, second, msec;
    DecodeDateTime(value, year, month, day, hour, minute, second, msec);
    QString time = TwoDigits(hour) + u':' + TwoDigits(minute) + u':' + TwoDigits(second);
    // The whole part counts days and the fraction is the time of day, so 0.75 has no date and is
    // written as "18:00:00".
    if (std::trunc(value.Value) <= 0)
      return time;
    QString date = QString::number(year).rightJustified(4, u'0') + u'-' + TwoDigits(month) + u'-' +
                   TwoDigits(day);
    if (hour == 0 && minute == 0 && second == 0 && msec == 0)
      return date;
    return date + u'T' + time;
  }
  case varBoolean:
    return v.AsBoolean() ? QStringLiteral("1") : QStringLiteral("0");
  default:
    return VarToStr(v, Iso());
  }
}

Variant IsoStrToVar(const QString& s) {
  if (s.isEmpty())
    return Variant::Null();
  qsizetype pos = 0;
  TDateTime date;
  if (ReadDatePart(s, pos, date)) {
    if (pos == s.size())
      return Variant(date);
    if (s.at(pos) == u' ' || s.at(pos) == u'T') {
      qsizetype timePos = pos + 1;
      TDateTime time;
      // The time must reach the end of the text. Otherwise, as in "2024-03-05 09:30", the whole
      // input is kept as text rather than cut down to its date.
      if (ReadTimePart(s, timePos, time) && timePos == s.size())
        return Variant(TDateTime(date.Value + time.Value));
    }
    return Variant(s);
  }
  TDateTime time;
  if (ReadTimePart(s, pos, time))
    return pos == s.size() ? Variant(time) : Variant(s);
  Variant result = ReadNumberOrText(s);
  // Only a text that reads back as written becomes a number: "007", "+5" and "1.50" stay
  // texts.
  if (result.VarType() != varUString && VarToIsoStr(result) != s)
    return Variant(s);
  return result;
}
