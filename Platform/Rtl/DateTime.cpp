/*
 * Converts a TDateTime, a count of days from 1899-12-30 with the time as its fraction, to and from
 * calendar fields, QDateTime, formatted text and ISO 8601. Decoding into fields goes through
 * split, which rounds to the millisecond and checks the range; combine joins date and time by the
 * same rule, that before day 0 the fraction counts away from zero. appendFormat walks a format and
 * calls itself for formats held in the settings, while the parsers move a Scanner through the
 * text. The Try functions return false on failure and leave their output unchanged.
 */
#include "DateTime.h"

#include "Exception.h"

#include <QTimeZone>
#include <cmath>
#include <cstdint>
#include <iterator>

namespace {

constexpr int kFirstSerial = 1 - kDateDelta; // 0001-01-01
constexpr int kLastSerial = 2958465;         // 9999-12-31

// Days since 1970-01-01 of a proleptic Gregorian date (H. Hinnant's civil algorithms).
int64_t daysFromCivil(int year, int month, int day) {
  // January and February count as the end of the previous year, which puts the leap day last. For
  // 1970-01-01 the year becomes 1969, era 4, year of era 369, day of year 306 and day of era
  // 135080; 4 * 146097 + 135080 - 719468 gives 0.
  year -= month <= 2 ? 1 : 0;
  const int64_t era = (year >= 0 ? year : year - 399) / 400;
  const int64_t yearOfEra = year - era * 400;
  const int64_t dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  return era * 146097 + dayOfEra - 719468;
}

// The inverse of daysFromCivil, with the same 400-year eras of 146097 days and years that start in
// March. Negative day counts are shifted before the division so that it rounds down.
void civilFromDays(int64_t days, int& year, int& month, int& day) {
  days += 719468;
  const int64_t era = (days >= 0 ? days : days - 146096) / 146097;
  const int64_t dayOfEra = days - era * 146097;
  // The leap days are taken out before dividing by 365. On the last day of an era, 146096 - 100 +
  // 4 - 1 = 145999 gives year 399; without the last term it would be 146000 and give year 400.
  const int64_t yearOfEra =
      (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
  const int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  // Month 0 is March and month 11 is February. Day of year 306 gives shifted month 10, which is
  // January, and day 306 - 306 + 1 = 1.
  const int64_t shiftedMonth = (5 * dayOfYear + 2) / 153;
  day = int(dayOfYear - (153 * shiftedMonth + 2) / 5 + 1);
  month = int(shiftedMonth < 10 ? shiftedMonth + 3 : shiftedMonth - 9);
  year = int(yearOfEra + era * 400 + (month <= 2 ? 1 : 0));
}

// 1899-12-30 is day 0; 1970-01-01 is day 25569.
constexpr int64_t kUnixEpochSerial = 25569;

// The date serial and the milliseconds of the day, the time rounded to the millisecond.
// Before the epoch the date is the truncated value and the time its fraction counted
// away from zero.
struct Split {
  bool valid = false;
  int64_t serial = 0;
  int msec = 0;
};

Split split(TDateTime value) {
  Split s;
  const double v = value.Value;
  // Truncation goes toward zero, so on the negative side a value down to just above kFirstSerial -
  // 1 still belongs to the first day. The test also keeps NaN, infinities and huge values away
  // from the integer conversions below.
  if (!std::isfinite(v) || v <= double(kFirstSerial) - 1 || v >= double(kLastSerial) + 1)
    return s;
  const double whole = std::trunc(v);
  const double fraction = std::fabs(v - whole);
  s.serial = int64_t(whole);
  int64_t msec = std::llround(fraction * kMSecsPerDay);
  // Rounding can reach a full day, which must become midnight of the next date. The date moves
  // forward on both sides of day 0: -1.9999999999 is the last instant of day -1 and becomes day 0
  // at 00:00.
  if (msec >= kMSecsPerDay) {
    msec -= kMSecsPerDay;
    ++s.serial;
  }
  s.msec = int(msec);
  // Checked again because the carry may have stepped past the last day.
  s.valid = s.serial >= kFirstSerial && s.serial <= kLastSerial;
  return s;
}

// Expects a whole date and a time from 0 up to but not including 1. Day -1 at 06:00 becomes -1.25,
// which split reads back as day -1 and a quarter of a day; adding instead would give -0.75, a time
// on day 0.
TDateTime combine(TDateTime date, TDateTime time) {
  return TDateTime(date.Value >= 0 ? date.Value + time.Value : date.Value - time.Value);
}

// Leaves `result` unchanged when it returns false, which also happens for a valid QDate outside
// the years 1 to 9999.
bool fromQt(const QDate& date, const QTime& time, TDateTime& result) {
  if (!date.isValid() || !time.isValid())
    return false;
  TDateTime d, t;
  if (!TryEncodeDate(date.year(), date.month(), date.day(), d) ||
      !TryEncodeTime(time.hour(), time.minute(), time.second(), time.msec(), t))
    return false;
  result = combine(d, t);
  return true;
}

// The fields are taken over as they stand and only labelled as UTC or local time; no shift between
// zones happens here. A value outside the range gives an invalid QDateTime.
QDateTime toQt(TDateTime value, bool utc) {
  const Split s = split(value);
  if (!s.valid)
    return QDateTime();
  int year, month, day;
  civilFromDays(s.serial - kUnixEpochSerial, year, month, day);
  const QTime time = QTime::fromMSecsSinceStartOfDay(s.msec);
  return utc ? QDateTime(QDate(year, month, day), time, QTimeZone::utc())
             : QDateTime(QDate(year, month, day), time);
}

} // namespace

bool IsLeapYear(int year) {
  return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

int DaysInMonth(int year, int month) {
  static const int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12)
    return 0;
  return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

bool TryEncodeDate(int year, int month, int day, TDateTime& result) {
  if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 ||
      day > DaysInMonth(year, month))
    return false;
  // The day count from 1970 is moved to the serial scale: 1970-01-01 is 0 + 25569.
  result = TDateTime(double(daysFromCivil(year, month, day) + kUnixEpochSerial));
  return true;
}

TDateTime EncodeDate(int year, int month, int day) {
  TDateTime result;
  if (!TryEncodeDate(year, month, day, result))
    throw EConvertError(QStringLiteral("Invalid argument to date encode"));
  return result;
}

bool TryEncodeTime(int hour, int minute, int second, int msec, TDateTime& result) {
  if (hour < 0 || hour >= 24 || minute < 0 || minute >= 60 || second < 0 || second >= 60 ||
      msec < 0 || msec >= 1000)
    return false;
  // The milliseconds of the day fit an int, the largest being 86399999. 18:00 is 64800000 ms and
  // gives 0.75.
  result = TDateTime(double(((hour * 60 + minute) * 60 + second) * 1000 + msec) / kMSecsPerDay);
  return true;
}

TDateTime EncodeTime(int hour, int minute, int second, int msec) {
  TDateTime result;
  if (!TryEncodeTime(hour, minute, second, msec, result))
    throw EConvertError(QStringLiteral("Invalid argument to time encode"));
  return result;
}

bool TryEncodeDateTime(int year, int month, int day, int hour, int minute, int second, int msec,
                       TDateTime& result) {
  TDateTime date, time;
  if (!TryEncodeDate(year, month, day, date) || !TryEncodeTime(hour, minute, second, msec, time))
    return false;
  result = combine(date, time);
  return true;
}

TDateTime EncodeDateTime(int year, int month, int day, int hour, int minute, int second, int msec) {
  return combine(EncodeDate(year, month, day), EncodeTime(hour, minute, second, msec));
}

void DecodeDate(TDateTime value, int& year, int& month, int& day) {
  const Split s = split(value);
  if (!s.valid) {
    // A date of all zeros marks a value out of range; month 0 and day 0 cannot come from a real
    // date, and the formatting code tests for them.
    year = month = day = 0;
    return;
  }
  civilFromDays(s.serial - kUnixEpochSerial, year, month, day);
}

void DecodeTime(TDateTime value, int& hour, int& minute, int& second, int& msec) {
  const Split s = split(value);
  // A value out of range reads as midnight, so only the date part tells that it was invalid.
  const int total = s.valid ? s.msec : 0;
  hour = total / 3600000;
  minute = total / 60000 % 60;
  second = total / 1000 % 60;
  msec = total % 1000;
}

void DecodeDateTime(TDateTime value, int& year, int& month, int& day, int& hour, int& minute,
                    int& second, int& msec) {
  // Both calls round the same value through split, so a time that rounds up to midnight comes with
  // the next date.
  DecodeDate(value, year, month, day);
  DecodeTime(value, hour, minute, second, msec);
}

// Returns 1 for Sunday to 7 for Saturday, and 0 for a value out of range. The remainder of a
// negative serial is negative, so 7 is added first: day -1 gives (-1 + 7 + 6) % 7 + 1 = 6, a
// Friday.
int DayOfWeek(TDateTime value) {
  const Split s = split(value);
  if (!s.valid)
    return 0;
  // Day 0 (1899-12-30) was a Saturday.
  return int(((s.serial % 7) + 7 + 6) % 7) + 1;
}

// Plain truncation without the rounding of split: a value less than half a millisecond before
// midnight keeps its day here, while DecodeDate gives the next one.
TDateTime DateOf(TDateTime value) {
  return TDateTime(std::trunc(value.Value));
}

// The fraction is made positive, so -1.25 yields 0.25, or 06:00.
TDateTime TimeOf(TDateTime value) {
  return TDateTime(std::fabs(value.Value - std::trunc(value.Value)));
}

TDateTime Now() {
  return QDateTimeToDateTime(QDateTime::currentDateTime());
}
// Date and Time each read the clock, so two calls around midnight can belong to different days;
// take Now once when both parts must match.
TDateTime Date() {
  return DateOf(Now());
}
TDateTime Time() {
  return TimeOf(Now());
}

QDateTime DateTimeToQDateTime(TDateTime value) {
  return toQt(value, false);
}
QDateTime DateTimeToQDateTimeUtc(TDateTime value) {
  return toQt(value, true);
}

// An invalid input, or one whose year cannot be encoded, returns a default-constructed TDateTime.
// Any other is converted to local time first, whatever zone it carries.
TDateTime QDateTimeToDateTime(const QDateTime& value) {
  TDateTime result;
  if (!value.isValid())
    return result;
  const QDateTime local = value.toLocalTime();
  fromQt(local.date(), local.time(), result);
  return result;
}

TDateTime QDateTimeToDateTimeUtc(const QDateTime& value) {
  TDateTime result;
  if (!value.isValid())
    return result;
  const QDateTime utc = value.toUTC();
  fromQt(utc.date(), utc.time(), result);
  return result;
}

// ---- FormatDateTime ---------------------------------------------------------------------

namespace {

struct Fields {
  int year, month, day, hour, minute, second, msec, dayOfWeek;
};

bool isAsciiLetter(QChar c) {
  return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

char16_t upper(QChar c) {
  const char16_t u = c.unicode();
  return u >= u'a' && u <= u'z' ? char16_t(u - 32) : u;
}

bool startsWithNoCase(QStringView text, qsizetype at, const char* word) {
  return text.mid(at).startsWith(QLatin1String(word), Qt::CaseInsensitive);
}

// `value` (not negative) in at least `digits` digits, zero-padded.
void appendNumber(QString& out, int value, int digits) {
  // The digits are written backwards from the end of the buffer, so its 16 characters bound the
  // padding too. The do loop makes 0 yield one digit; 7 in two digits gives "07".
  char16_t buffer[16];
  char16_t* const end = buffer + std::size(buffer);
  char16_t* p = end;
  unsigned rest = unsigned(value);
  do {
    *--p = char16_t(u'0' + rest % 10);
    rest /= 10;
  } while (rest != 0 && p != buffer);
  while (end - p < digits && p != buffer)
    *--p = u'0';
  out.append(reinterpret_cast<const QChar*>(p), end - p);
}

// Whether an am/pm marker follows before the next hour (outside quotes).
bool twelveHourAhead(QStringView format, qsizetype from) {
  QChar quote;
  for (qsizetype i = from; i < format.size(); ++i) {
    const QChar c = format[i];
    if (!quote.isNull()) {
      if (c == quote)
        quote = QChar();
      continue;
    }
    if (c == u'\'' || c == u'"') {
      quote = c;
    } else if (c == u'h' || c == u'H') {
      // The next hour token ends the search, so each hour is governed only by a marker that stands
      // between it and the next hour.
      return false;
    } else if (c == u'a' || c == u'A') {
      if (startsWithNoCase(format, i, "am/pm") || startsWithNoCase(format, i, "a/p") ||
          startsWithNoCase(format, i, "ampm"))
        return true;
    }
  }
  return false;
}

void appendFormat(QString& out, QStringView format, const Fields& f, const FormatSettings& s,
                  int level) {
  // Settings' formats may name each other ("c" inside ShortDateFormat); two levels suffice.
  if (level >= 3)
    return;
  // The last letter token of this call. A nested format starts with its own, so an hour in the
  // outer format does not turn an "m" of the inner one into minutes.
  char16_t lastToken = 0;
  const qsizetype n = format.size();
  qsizetype i = 0;
  // Swallows the rest of a run of one letter in either case and returns its length. The count
  // starts at 1 because the main loop has already consumed the first letter.
  auto runOf = [&](char16_t token) {
    qsizetype count = 1;
    while (i < n && upper(format[i]) == token) {
      ++i;
      ++count;
    }
    return count;
  };
  while (i < n) {
    const QChar c = format[i++];
    char16_t token = upper(c);
    if (isAsciiLetter(c)) {
      // An "m" whose preceding letter token is an hour means minutes: in "hh:mm" the colon is no
      // letter and leaves lastToken at H. In "hh:nn mm" the last token is N, so "mm" is the month.
      if (token == u'M' && lastToken == u'H')
        token = u'N';
      lastToken = token;
    }
    switch (token) {
    case u'Y': {
      const qsizetype count = runOf(u'Y');
      if (count <= 2)
        appendNumber(out, f.year % 100, 2);
      else
        appendNumber(out, f.year, 4);
      break;
    }
    case u'M': {
      // Month 0, from a value out of range, prints as a number but has no name; the test for 1
      // keeps it from indexing before the arrays.
      const qsizetype count = runOf(u'M');
      if (count == 1)
        appendNumber(out, f.month, 1);
      else if (count == 2)
        appendNumber(out, f.month, 2);
      else if (f.month >= 1)
        out += count == 3 ? s.ShortMonthNames[f.month - 1] : s.LongMonthNames[f.month - 1];
      break;
    }
    case u'D': {
      // One or two letters give the number, three or four the day's name, five the short date
      // format and six or more the long one. No name is written when the day of the week is 0.
      const qsizetype count = runOf(u'D');
      if (count == 1)
        appendNumber(out, f.day, 1);
      else if (count == 2)
        appendNumber(out, f.day, 2);
      else if (count == 3 && f.dayOfWeek >= 1)
        out += s.ShortDayNames[f.dayOfWeek - 1];
      else if (count == 4 && f.dayOfWeek >= 1)
        out += s.LongDayNames[f.dayOfWeek - 1];
      else if (count == 5)
        appendFormat(out, s.ShortDateFormat, f, s, level + 1);
      else if (count >= 6)
        appendFormat(out, s.LongDateFormat, f, s, level + 1);
      break;
    }
    case u'H': {
      const qsizetype count = runOf(u'H');
      int hour = f.hour;
      if (twelveHourAhead(format, i)) {
        // Hours 0 and 12 both show as 12, and 13 shows as 1.
        hour %= 12;
        if (hour == 0)
          hour = 12;
      }
      appendNumber(out, hour, count == 1 ? 1 : 2);
      break;
    }
    case u'N': {
      // "m" read as minutes counts its own letter.
      const qsizetype count = runOf(upper(c) == u'M' ? u'M' : u'N');
      appendNumber(out, f.minute, count == 1 ? 1 : 2);
      break;
    }
    case u'S': {
      const qsizetype count = runOf(u'S');
      appendNumber(out, f.second, count == 1 ? 1 : 2);
      break;
    }
    case u'Z': {
      const qsizetype count = runOf(u'Z');
      // One or two letters give the plain number and three or more pad it: 7 ms is "7" or "007".
      appendNumber(out, f.msec, count <= 2 ? 1 : 3);
      break;
    }
    case u'T': {
      const qsizetype count = runOf(u'T');
      appendFormat(out, count == 1 ? s.ShortTimeFormat : s.LongTimeFormat, f, s, level + 1);
      break;
    }
    case u'C':
      runOf(u'C');
      appendFormat(out, s.ShortDateFormat, f, s, level + 1);
      // The time is left out at exactly midnight. Milliseconds alone do not bring it back.
      if (f.hour != 0 || f.minute != 0 || f.second != 0) {
        out += u' ';
        appendFormat(out, s.LongTimeFormat, f, s, level + 1);
      }
      break;
    // The marker is matched from its own "a", one before the cursor. For "am/pm" and "a/p" the
    // output is copied from the format and so keeps its letter case: "AM/PM" writes "PM" from
    // offset 3. Only "ampm" takes the strings of the settings, and any other "a" is written as it
    // is.
    case u'A': {
      const qsizetype at = i - 1;
      const bool pm = f.hour >= 12;
      if (startsWithNoCase(format, at, "am/pm")) {
        out += format.mid(at + (pm ? 3 : 0), 2);
        i = at + 5;
      } else if (startsWithNoCase(format, at, "a/p")) {
        out += format[at + (pm ? 2 : 0)];
        i = at + 3;
      } else if (startsWithNoCase(format, at, "ampm")) {
        out += pm ? s.TimePMString : s.TimeAMString;
        i = at + 4;
      } else {
        out += c;
      }
      break;
    }
    case u'/':
      if (!s.DateSeparator.isNull())
        out += s.DateSeparator;
      break;
    case u':':
      if (!s.TimeSeparator.isNull())
        out += s.TimeSeparator;
      break;
    case u'\'':
    case u'"': {
      // Quoted text is copied without interpretation up to the same quote character; an unclosed
      // quote runs to the end of the format.
      const qsizetype close = format.indexOf(c, i);
      const qsizetype end = close < 0 ? n : close;
      out += format.mid(i, end - i);
      i = close < 0 ? n : close + 1;
      break;
    }
    default:
      out += c;
      break;
    }
  }
}

} // namespace

QString FormatDateTime(const QString& format, TDateTime value, const FormatSettings& settings) {
  Fields f{};
  DecodeDateTime(value, f.year, f.month, f.day, f.hour, f.minute, f.second, f.msec);
  f.dayOfWeek = DayOfWeek(value);
  QString out;
  out.reserve(format.size() * 2 + 8);
  // An empty format is treated as "c". A value out of range has zero fields, so "yyyy-mm-dd"
  // prints 0000-00-00.
  appendFormat(out, format.isEmpty() ? QStringView(u"c") : QStringView(format), f, settings, 0);
  return out;
}

QString DateToStr(TDateTime value, const FormatSettings& settings) {
  return FormatDateTime(settings.ShortDateFormat, value, settings);
}

QString TimeToStr(TDateTime value, const FormatSettings& settings) {
  return FormatDateTime(settings.LongTimeFormat, value, settings);
}

QString DateTimeToStr(TDateTime value, const FormatSettings& settings) {
  return FormatDateTime(QStringLiteral("c"), value, settings);
}

// ---- Parsers ------------------------------------------------------------------------------

namespace {

// A cursor over text that the caller must keep alive, since only a view is held. A failed number
// or character call may already have skipped blanks, while a failed fixedDigits or word leaves the
// position where it was.
class Scanner {
 public:
  explicit Scanner(QStringView text) : fText(text) {}

  qsizetype pos = 0;

  bool atEnd() const { return pos >= fText.size(); }

  void skipBlanks() {
    while (pos < fText.size() && fText[pos].unicode() <= ' ')
      ++pos;
  }

  // Up to nine digits; `digits` receives how many were read.
  bool number(int& value, int& digits) {
    skipBlanks();
    value = 0;
    digits = 0;
    while (pos < fText.size() && fText[pos] >= u'0' && fText[pos] <= u'9') {
      // A tenth digit fails the read, because nine digits are sure to fit an int.
      if (digits == 9)
        return false;
      value = value * 10 + (fText[pos++].unicode() - u'0');
      ++digits;
    }
    return digits > 0;
  }

  // Reads exactly `count` digits without skipping blanks, and moves only when all of them are
  // there.
  bool fixedDigits(int count, int& value) {
    if (pos + count > fText.size())
      return false;
    value = 0;
    for (int k = 0; k < count; ++k) {
      const QChar c = fText[pos + k];
      if (c < u'0' || c > u'9')
        return false;
      value = value * 10 + (c.unicode() - u'0');
    }
    pos += count;
    return true;
  }

  bool character(QChar c, bool skip = true) {
    // A separator that is itself a blank must not be skipped, or it could never be matched.
    if (skip && c.unicode() > ' ')
      skipBlanks();
    if (pos < fText.size() && fText[pos] == c) {
      ++pos;
      return true;
    }
    return false;
  }

  bool peek(QChar c) const { return pos < fText.size() && fText[pos] == c; }

  bool word(const QString& w) {
    // An empty word matches nothing; otherwise an empty AM string in the settings would mark every
    // time as morning.
    if (w.isEmpty() || !fText.mid(pos).startsWith(w, Qt::CaseInsensitive))
      return false;
    pos += w.size();
    return true;
  }

 private:
  QStringView fText;
};

enum DateOrder { doMDY, doDMY, doYMD };

// The first d, m or y outside quotes decides the order: "dd.mm.yyyy" is day first, and a format
// without any of them is month first.
DateOrder dateOrder(const QString& format) {
  QChar quote;
  for (const QChar c : format) {
    if (!quote.isNull()) {
      if (c == quote)
        quote = QChar();
      continue;
    }
    if (c == u'\'' || c == u'"')
      quote = c;
    else if (upper(c) == u'D')
      return doDMY;
    else if (upper(c) == u'Y')
      return doYMD;
    else if (upper(c) == u'M')
      return doMDY;
  }
  return doMDY;
}

int currentYear() {
  return QDate::currentDate().year();
}

int expandYear(int year, const FormatSettings& settings) {
  const int now = currentYear();
  if (settings.TwoDigitYearCenturyWindow <= 0)
    return year + now / 100 * 100;
  // The window covers the hundred years from `base` on. With 2030 as the current year and a window
  // of 50, base is 1980: 80 becomes 1980, while 79 becomes 1979, lies before base and moves to
  // 2079.
  const int base = now - settings.TwoDigitYearCenturyWindow;
  year += base / 100 * 100;
  if (year < base)
    year += 100;
  return year;
}

bool scanDate(Scanner& in, const FormatSettings& s, TDateTime& result) {
  const QChar separator = s.DateSeparator;
  // The digit counts are kept because the year is judged by how it was written: "05" is expanded
  // and "0005" is not.
  int n1, l1, n2, l2, n3 = 0, l3 = 0;
  if (!in.number(n1, l1) || !in.character(separator) || !in.number(n2, l2))
    return false;
  const bool haveThird = in.character(separator);
  if (haveThird && !in.number(n3, l3))
    return false;
  int year, month, day, yearDigits;
  const DateOrder order = dateOrder(s.ShortDateFormat);
  if (!haveThird) {
    // Without a third number the current year is used, and the count of 4 keeps it from being
    // expanded. Year-first formats read the two numbers as month and day.
    year = currentYear();
    yearDigits = 4;
    if (order == doDMY) {
      day = n1;
      month = n2;
    } else {
      month = n1;
      day = n2;
    }
  } else if (order == doMDY) {
    month = n1, day = n2, year = n3, yearDigits = l3;
  } else if (order == doDMY) {
    day = n1, month = n2, year = n3, yearDigits = l3;
  } else {
    year = n1, yearDigits = l1, month = n2, day = n3;
  }
  if (yearDigits <= 2)
    year = expandYear(year, s);
  return TryEncodeDate(year, month, day, result);
}

bool scanTime(Scanner& in, const FormatSettings& s, TDateTime& result) {
  const QChar separator = s.TimeSeparator;
  int hour, minute, second = 0, msec = 0, digits;
  if (!in.number(hour, digits) || !in.character(separator) || !in.number(minute, digits))
    return false;
  if (in.character(separator)) {
    if (!in.number(second, digits))
      return false;
    // The decimal separator must follow the seconds directly, with no blanks between.
    if (in.character(s.DecimalSeparator, false)) {
      // A fraction of the second: ".5" is 500 ms; digits past the third are dropped.
      int fraction = 0;
      if (!in.number(fraction, digits))
        return false;
      // The digit count preserves leading zeros: ".05" is read as 5 with two digits and becomes 50
      // ms, while ".0625" becomes 62.
      while (digits > 3) {
        fraction /= 10;
        --digits;
      }
      while (digits < 3) {
        fraction *= 10;
        ++digits;
      }
      msec = fraction;
    }
  }
  in.skipBlanks();
  // -1 means no marker, 0 morning and 1 afternoon.
  int pm = -1;
  if (in.word(s.TimeAMString) || in.word(QStringLiteral("AM")))
    pm = 0;
  else if (in.word(s.TimePMString) || in.word(QStringLiteral("PM")))
    pm = 1;
  if (pm >= 0) {
    if (hour < 1 || hour > 12)
      return false;
    // 12 AM becomes 0, 12 PM stays 12 and 3 PM becomes 15. With a marker, hours outside 1 to 12
    // were refused above.
    hour = hour % 12 + (pm ? 12 : 0);
  }
  return TryEncodeTime(hour, minute, second, msec, result);
}

bool finished(Scanner& in) {
  in.skipBlanks();
  return in.atEnd();
}

} // namespace

bool TryStrToDate(const QString& text, TDateTime& value, const FormatSettings& settings) {
  Scanner in(text);
  TDateTime date;
  if (!scanDate(in, settings, date) || !finished(in))
    return false;
  value = date;
  return true;
}

bool TryStrToTime(const QString& text, TDateTime& value, const FormatSettings& settings) {
  Scanner in(text);
  TDateTime time;
  if (!scanTime(in, settings, time) || !finished(in))
    return false;
  value = time;
  return true;
}

// Tries a date, then a date followed by a time. If neither fits the whole text, it starts again
// from the beginning and reads the text as a time alone.
bool TryStrToDateTime(const QString& text, TDateTime& value, const FormatSettings& settings) {
  Scanner in(text);
  TDateTime date, time;
  if (scanDate(in, settings, date)) {
    if (finished(in)) {
      value = date;
      return true;
    }
    if (scanTime(in, settings, time) && finished(in)) {
      value = combine(date, time);
      return true;
    }
  }
  return TryStrToTime(text, value, settings);
}

TDateTime StrToDate(const QString& text, const FormatSettings& settings) {
  TDateTime value;
  if (!TryStrToDate(text, value, settings))
    throw EConvertError(QStringLiteral("'%1' is not a valid date").arg(text));
  return value;
}

TDateTime StrToTime(const QString& text, const FormatSettings& settings) {
  TDateTime value;
  if (!TryStrToTime(text, value, settings))
    throw EConvertError(QStringLiteral("'%1' is not a valid time").arg(text));
  return value;
}

TDateTime StrToDateTime(const QString& text, const FormatSettings& settings) {
  TDateTime value;
  if (!TryStrToDateTime(text, value, settings))
    throw EConvertError(QStringLiteral("'%1' is not a valid date and time").arg(text));
  return value;
}

// ---- ISO 8601 -----------------------------------------------------------------------------

QString DateToISO8601(TDateTime value, bool inputIsUtc) {
  int year, month, day, hour, minute, second, msec;
  DecodeDateTime(value, year, month, day, hour, minute, second, msec);
  QString text = QStringLiteral("%1-%2-%3T%4:%5:%6.%7")
                     .arg(year, 4, 10, QLatin1Char('0'))
                     .arg(month, 2, 10, QLatin1Char('0'))
                     .arg(day, 2, 10, QLatin1Char('0'))
                     .arg(hour, 2, 10, QLatin1Char('0'))
                     .arg(minute, 2, 10, QLatin1Char('0'))
                     .arg(second, 2, 10, QLatin1Char('0'))
                     .arg(msec, 3, 10, QLatin1Char('0'));
  if (inputIsUtc)
    return text + u'Z';
  const QDateTime local = DateTimeToQDateTime(value);
  // The offset is the one in force at that local moment, in minutes. The sign is written
  // separately from the magnitude so that -30 gives "-00:30".
  const int offset = local.isValid() ? local.offsetFromUtc() / 60 : 0;
  const int magnitude = std::abs(offset);
  return text + QStringLiteral("%1%2:%3")
                    .arg(offset < 0 ? u'-' : u'+')
                    .arg(magnitude / 60, 2, 10, QLatin1Char('0'))
                    .arg(magnitude % 60, 2, 10, QLatin1Char('0'));
}

bool TryISO8601ToDate(const QString& text, TDateTime& value, bool returnUtc) {
  Scanner in(text);
  int year, month, day;
  if (!in.fixedDigits(4, year))
    return false;
  // A hyphen after the year selects the extended form, which then requires the second hyphen and
  // the colon between hour and minute. Without it the text is read as "20240131T1530".
  const bool extended = in.character(u'-', false);
  if (!in.fixedDigits(2, month) || (extended && !in.character(u'-', false)) ||
      !in.fixedDigits(2, day))
    return false;
  const QDate date(year, month, day);
  if (!date.isValid() || year < 1)
    return false;
  QTime time(0, 0);
  int offsetSeconds = 0;
  if (!in.atEnd()) {
    if (!in.character(u'T', false) && !in.character(u't', false) && !in.character(u' ', false))
      return false;
    int hour, minute, second = 0, msec = 0;
    if (!in.fixedDigits(2, hour) || (extended && !in.character(u':', false)) ||
        !in.fixedDigits(2, minute))
      return false;
    // In the basic form seconds have no separator of their own, so anything after the minutes that
    // does not start a zone must be seconds.
    if (in.character(u':', false) || (!extended && !in.atEnd() && !in.peek(u'Z') &&
                                      !in.peek(u'+') && !in.peek(u'-') && !in.peek(u'z'))) {
      if (!in.fixedDigits(2, second))
        return false;
      if (in.character(u'.', false) || in.character(u',', false)) {
        int digits = 0;
        int fraction = 0;
        // Digits are read one at a time, so the fraction may have any length. Those past the third
        // are dropped and missing ones filled with zeros: ".5" is 500 ms and ".123456" is 123.
        while (!in.atEnd() && in.fixedDigits(1, fraction)) {
          if (digits < 3)
            msec = msec * 10 + fraction;
          ++digits;
        }
        if (digits == 0)
          return false;
        for (int k = digits; k < 3; ++k)
          msec *= 10;
      }
    }
    if (hour > 23 || minute > 59 || second > 59)
      return false;
    time = QTime(hour, minute, second, msec);
    const bool zulu = in.character(u'Z', false) || in.character(u'z', false);
    // Without a zone the offset stays 0, so the text is taken as UTC and not as local time.
    if (!zulu && (in.peek(u'+') || in.peek(u'-'))) {
      const int sign = in.peek(u'-') ? -1 : 1;
      in.pos += 1;
      int offsetHours, offsetMinutes = 0;
      if (!in.fixedDigits(2, offsetHours))
        return false;
      // The offset may be written "+02", "+0200" or "+02:00".
      if (in.character(u':', false)) {
        if (!in.fixedDigits(2, offsetMinutes))
          return false;
      } else if (!in.atEnd() && !in.fixedDigits(2, offsetMinutes)) {
        return false;
      }
      if (offsetHours > 23 || offsetMinutes > 59)
        return false;
      offsetSeconds = sign * (offsetHours * 3600 + offsetMinutes * 60);
    }
  }
  if (!in.atEnd())
    return false;
  // The offset is subtracted to reach UTC: 10:00+02:00 is 08:00. addSecs carries across midnight,
  // so the date may change too.
  const QDateTime utc = QDateTime(date, time, QTimeZone::utc()).addSecs(-offsetSeconds);
  if (returnUtc)
    return fromQt(utc.date(), utc.time(), value);
  // A text with only a date is midnight UTC, which in a zone five hours behind UTC becomes 19:00
  // of the day before.
  const QDateTime local = utc.toLocalTime();
  return fromQt(local.date(), local.time(), value);
}

TDateTime ISO8601ToDate(const QString& text, bool returnUtc) {
  TDateTime value;
  if (!TryISO8601ToDate(text, value, returnUtc))
    throw EConvertError(QStringLiteral("'%1' is not a valid date and time").arg(text));
  return value;
}
