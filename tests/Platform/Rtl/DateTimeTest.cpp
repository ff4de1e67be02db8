/*
 * Exercises a date type that stores a moment as a double: whole days from 30 December 1899, plus
 * the time of day as a fraction. Calendar fields are encoded to that number and decoded again,
 * with Qt's date classes as the reference, and the same values are then written to and read from
 * text, by format patterns, by locale settings and as ISO 8601. Before the epoch the fraction is
 * subtracted rather than added, so many cases sit on that side. Results are compared as decoded
 * fields or as exact doubles. Functions whose names begin with Try return false on bad input,
 * while their counterparts throw EConvertError.
 */
#include "Platform/Rtl/DateTime.h"
#include "Platform/Rtl/Exception.h"

#include <QTimeZone>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>

namespace {

// Members follow the argument order of EncodeDateTime. The zero defaults let a case name only the
// date and mean midnight.
struct Fields {
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, msec = 0;
  friend bool operator==(const Fields&, const Fields&) = default;
};

// Lets a failed comparison and testing::PrintToString show readable fields.
std::ostream& operator<<(std::ostream& out, const Fields& f) {
  return out << f.year << '-' << f.month << '-' << f.day << ' ' << f.hour << ':' << f.minute << ':'
             << f.second << '.' << f.msec;
}

Fields decode(TDateTime value) {
  Fields f{};
  DecodeDateTime(value, f.year, f.month, f.day, f.hour, f.minute, f.second, f.msec);
  return f;
}

// Throws EConvertError when the fields do not form a valid date and time.
TDateTime encode(const Fields& f) {
  return EncodeDateTime(f.year, f.month, f.day, f.hour, f.minute, f.second, f.msec);
}

// Returns the message of the error that run throws. If nothing is thrown, the fixed text makes the
// caller's comparison fail visibly; exceptions of other types pass through.
QString errorOf(const std::function<void()>& run) {
  try {
    run();
  } catch (const EConvertError& e) {
    return e.Message();
  }
  return QStringLiteral("<no EConvertError>");
}

// Day-month-year with dots and a comma decimal separator.
FormatSettings dottedSettings() {
  FormatSettings s;
  s.DecimalSeparator = u',';
  s.DateSeparator = u'.';
  // The slash stands for DateSeparator, so dates under these settings look like 05.03.2024.
  s.ShortDateFormat = QStringLiteral("dd/mm/yyyy");
  // Month names are indexed from zero, so 2 is March.
  s.LongMonthNames[2] = QStringLiteral("марта");
  return s;
}

const TDateTime kSample = EncodeDateTime(2024, 3, 5, 14, 7, 9, 45); // a Tuesday

} // namespace

TEST(DateTime, EncodeAndDecodeAgreeAroundTheEpoch) {
  struct Case {
    Fields fields;
    double value;
  };
  // Before the epoch the day and the time pull in the same direction: 28 December 1899 at 18:00 is
  // day -2 with 0.75 of a day, stored as -2.75, not -1.25. The value -1.25 means 29 December at
  // 06:00.
  const Case cases[] = {
      {{1899, 12, 30, 0, 0, 0, 0}, 0},      {{1899, 12, 30, 6, 0, 0, 0}, 0.25},
      {{1899, 12, 29, 0, 0, 0, 0}, -1},     {{1899, 12, 29, 6, 0, 0, 0}, -1.25},
      {{1899, 12, 28, 18, 0, 0, 0}, -2.75}, {{1899, 12, 31, 12, 0, 0, 0}, 1.5},
      {{1900, 1, 1, 0, 0, 0, 0}, 2},        {{1970, 1, 1, 0, 0, 0, 0}, 25569},
      {{2000, 1, 1, 0, 0, 0, 0}, 36526},    {{2024, 2, 29, 0, 0, 0, 0}, 45351},
      {{1, 1, 1, 0, 0, 0, 0}, -693593},     {{9999, 12, 31, 0, 0, 0, 0}, 2958465},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    // Exact comparison works because the time fractions in the table are quarters and halves,
    // which a double holds exactly.
    EXPECT_EQ(encode(c.fields).Value, c.value);
    EXPECT_EQ(decode(TDateTime(c.value)), c.fields);
  }
  // Every millisecond pattern round-trips on both sides of the epoch.
  for (const Fields f : {Fields{1800, 2, 28, 23, 59, 59, 999}, Fields{1899, 12, 29, 0, 0, 0, 1},
                         Fields{1, 1, 1, 12, 30, 15, 500}, Fields{9999, 12, 31, 23, 59, 59, 999},
                         Fields{2026, 12, 31, 0, 0, 0, 1}}) {
    SCOPED_TRACE(testing::PrintToString(f));
    EXPECT_EQ(decode(encode(f)), f);
  }
}

// Against QDate as an independent calendar, across all the years before the epoch and
// some after: the date part counts days, the fraction counts the time of day away from zero.
TEST(DateTime, EverySerialAgreesWithQDateOnBothSidesOfTheEpoch) {
  const QDate epoch(1899, 12, 30);
  // Comes to 49,530,250 ms, about 0.573 of a day.
  const int timeOfDay = ((13 * 60 + 45) * 60 + 30) * 1000 + 250; // 13:45:30.250
  const QTime time = QTime::fromMSecsSinceStartOfDay(timeOfDay);
  // Runs from 1 January of year 1 into 2036. The step of 61 is no multiple of 7, so the samples
  // pass through the days of the week. They go from -23 straight to 38, which leaves the epoch day
  // itself to the table in the test above.
  for (int serial = -693593; serial <= 50000; serial += 61) {
    const QDate date = epoch.addDays(serial);
    SCOPED_TRACE(date.toString(Qt::ISODate).toStdString());
    const TDateTime midnight = EncodeDate(date.year(), date.month(), date.day());
    // An assertion rather than an expectation, so that one broken rule stops the loop instead of
    // being reported for some 12,000 dates.
    ASSERT_EQ(midnight.Value, serial);
    const TDateTime value = EncodeDateTime(date.year(), date.month(), date.day(), 13, 45, 30, 250);
    const double fraction = double(timeOfDay) / kMSecsPerDay;
    // For serial -23 the expected value is about -23.573, and for 38 it is about 38.573.
    ASSERT_EQ(value.Value, serial < 0 ? serial - fraction : serial + fraction);
    ASSERT_EQ(decode(value), (Fields{date.year(), date.month(), date.day(), 13, 45, 30, 250}));
    // Qt numbers Monday 1 to Sunday 7, while DayOfWeek runs from Sunday 1 to Saturday 7. Sunday
    // gives 7 % 7 + 1 = 1 and Saturday 6 % 7 + 1 = 7. The day names below are indexed from zero,
    // starting at Sunday, hence no + 1 there.
    ASSERT_EQ(DayOfWeek(value), date.dayOfWeek() % 7 + 1);
    ASSERT_EQ(FormatDateTime("yyyy-mm-dd hh:nn:ss.zzz ddd", value),
              QStringLiteral("%1 %2 %3")
                  .arg(date.toString(QStringLiteral("yyyy-MM-dd")),
                       time.toString(QStringLiteral("HH:mm:ss.zzz")),
                       FormatSettings::Invariant().ShortDayNames[date.dayOfWeek() % 7]));
    // UTC keeps the machine's time zone and its clock changes out of the comparison.
    const QDateTime utc(date, time, QTimeZone::utc());
    ASSERT_EQ(DateTimeToQDateTimeUtc(value), utc);
    ASSERT_EQ(QDateTimeToDateTimeUtc(utc), value);
    ASSERT_EQ(ISO8601ToDate(DateToISO8601(value)), value);
    // The settings' long time format shows whole seconds.
    ASSERT_EQ(decode(StrToDateTime(DateTimeToStr(value))),
              (Fields{date.year(), date.month(), date.day(), 13, 45, 30, 0}));
  }
}

TEST(DateTime, InvalidArgumentsAreRefused) {
  TDateTime out;
  for (const Fields& f :
       {Fields{2023, 2, 29}, Fields{2024, 4, 31}, Fields{0, 1, 1}, Fields{10000, 1, 1},
        Fields{2024, 13, 1}, Fields{2024, 0, 1}, Fields{2024, 1, 0}}) {
    SCOPED_TRACE(testing::PrintToString(f));
    EXPECT_FALSE(TryEncodeDate(f.year, f.month, f.day, out));
  }
  // A century year is a leap year only when divisible by 400: 2000 is, 1900 is not.
  EXPECT_TRUE(TryEncodeDate(2000, 2, 29, out));
  EXPECT_FALSE(TryEncodeDate(1900, 2, 29, out));
  // The first four each put one field just past its end, the last just below zero. In particular,
  // 24:00 is not accepted as midnight of the next day.
  for (const Fields& f :
       {Fields{0, 0, 0, 24, 0, 0, 0}, Fields{0, 0, 0, 0, 60, 0, 0}, Fields{0, 0, 0, 0, 0, 60, 0},
        Fields{0, 0, 0, 0, 0, 0, 1000}, Fields{0, 0, 0, -1, 0, 0, 0}}) {
    SCOPED_TRACE(testing::PrintToString(f));
    EXPECT_FALSE(TryEncodeTime(f.hour, f.minute, f.second, f.msec, out));
  }
  EXPECT_EQ(errorOf([] { EncodeDate(2023, 2, 29); }),
            QStringLiteral("Invalid argument to date encode"));
  EXPECT_EQ(errorOf([] { EncodeTime(25, 0, 0, 0); }),
            QStringLiteral("Invalid argument to time encode"));
  // The date is valid here, so the error names the time part.
  EXPECT_EQ(errorOf([] { EncodeDateTime(2024, 1, 1, 0, 0, 61, 0); }),
            QStringLiteral("Invalid argument to time encode"));
}

TEST(DateTime, DecodeRoundsToTheMillisecondAndCarries) {
  // 1e-10 of a day is under 9 microseconds, so the time rounds up to a full 24 hours and must
  // carry into the next date instead of decoding as hour 24.
  EXPECT_EQ(decode(TDateTime(1 - 1e-10)), (Fields{1899, 12, 31, 0, 0, 0, 0}));
  // Day -1 with nearly a whole day of time carries forward to day 0, 30 December. Rounding the
  // double itself would give -2, the 28th, which is the wrong direction.
  EXPECT_EQ(decode(TDateTime(-1.9999999999)), (Fields{1899, 12, 30, 0, 0, 0, 0}));
  EXPECT_EQ(decode(TDateTime(0.5 + 0.4 / kMSecsPerDay)), (Fields{1899, 12, 30, 12, 0, 0, 0}));
  EXPECT_EQ(decode(TDateTime(0.5 + 0.6 / kMSecsPerDay)), (Fields{1899, 12, 30, 12, 0, 0, 1}));
  // Outside years 1..9999 and not-a-number decode to zeros instead of garbage.
  for (const double v : {double(NAN), double(INFINITY), 1e300, -1e300, 2958466.0, -693594.0}) {
    SCOPED_TRACE(v);
    EXPECT_EQ(decode(TDateTime(v)), (Fields{0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(DayOfWeek(TDateTime(v)), 0);
    EXPECT_FALSE(DateTimeToQDateTime(TDateTime(v)).isValid());
  }
}

TEST(DateTime, DayOfWeekDateOfTimeOf) {
  EXPECT_EQ(DayOfWeek(TDateTime(0)), 7); // Saturday
  EXPECT_EQ(DayOfWeek(TDateTime(1)), 1); // Sunday
  EXPECT_EQ(DayOfWeek(TDateTime(-1.25)), 6);
  EXPECT_EQ(DayOfWeek(kSample), 3);
  EXPECT_EQ(DayOfWeek(EncodeDate(1, 1, 1)), 2);
  // The date part is cut toward zero, giving -1 and not -2, and the time part comes back positive,
  // because the sign belongs to the day.
  EXPECT_EQ(DateOf(TDateTime(-1.25)).Value, -1);
  EXPECT_EQ(TimeOf(TDateTime(-1.25)).Value, 0.25);
  EXPECT_EQ(DateOf(kSample), EncodeDate(2024, 3, 5));
}

TEST(DateTime, QDateTimeBothWays) {
  const QDateTime utc(QDate(2024, 3, 5), QTime(14, 7, 9, 45), QTimeZone::utc());
  EXPECT_EQ(DateTimeToQDateTimeUtc(kSample), utc);
  EXPECT_EQ(QDateTimeToDateTimeUtc(utc), kSample);
  // Built without a zone, so Qt takes it as local time; the clock fields carry over unchanged.
  const QDateTime local(QDate(2024, 3, 5), QTime(14, 7, 9, 45));
  EXPECT_EQ(DateTimeToQDateTime(kSample), local);
  EXPECT_EQ(QDateTimeToDateTime(local), kSample);
  // A UTC moment read as local wall-clock time goes through the zone.
  const QDateTime wall = utc.toLocalTime();
  // The result depends on the machine's zone, so the expected value is built from Qt's own
  // conversion.
  EXPECT_EQ(QDateTimeToDateTime(utc),
            EncodeDateTime(wall.date().year(), wall.date().month(), wall.date().day(),
                           wall.time().hour(), wall.time().minute(), wall.time().second(),
                           wall.time().msec()));
  const QDateTime before(QDate(1899, 12, 29), QTime(6, 0), QTimeZone::utc());
  EXPECT_EQ(QDateTimeToDateTimeUtc(before).Value, -1.25);
  EXPECT_EQ(DateTimeToQDateTimeUtc(TDateTime(-1.25)), before);
  // An invalid QDateTime converts to zero, the same number as midnight of the epoch day, so a
  // caller cannot tell the two apart by the result.
  EXPECT_EQ(QDateTimeToDateTime(QDateTime()).Value, 0);

  // The clock is read before and after Now, and a millisecond on either side leaves room for
  // rounding.
  const QDateTime earlier = QDateTime::currentDateTime().addMSecs(-1);
  const TDateTime now = Now();
  const QDateTime later = QDateTime::currentDateTime().addMSecs(1);
  EXPECT_LE(QDateTimeToDateTime(earlier), now);
  EXPECT_GE(QDateTimeToDateTime(later), now);
  EXPECT_EQ(Date(), DateOf(QDateTimeToDateTime(QDateTime(QDate::currentDate(), QTime(0, 0)))));
  EXPECT_GE(Time().Value, 0);
  EXPECT_LT(Time().Value, 1);
}

TEST(FormatDateTime, PatternLetters) {
  const FormatSettings dotted = dottedSettings();
  struct Case {
    const char* format;
    TDateTime value;
    const char* expected;
    const FormatSettings* settings;
  };
  const FormatSettings* invariant = &FormatSettings::Invariant();
  // With no time of day, the pattern c writes the date alone, and the 12-hour clock shows 12:00 am
  // rather than 0:00.
  const TDateTime midnight = EncodeDate(2024, 3, 5);
  // The letter m means month except after an hour, where it means minutes: "mm/dd hh:mm" gives
  // 03/05 14:07, while n is minutes anywhere. A 12-hour marker affects the hour nearest before it,
  // not the whole pattern, so "h 'then' h am/pm" gives 14 and then 2. Quoted text is copied as it
  // is.
  const Case cases[] = {
      {"yyyy-mm-dd hh:nn:ss.zzz", kSample, "2024-03-05 14:07:09.045", invariant},
      {"d/m/yy", kSample, "5/3/24", invariant},
      {"y", kSample, "24", invariant},
      {"dd.mm.yyyy", kSample, "05.03.2024", invariant},
      {"ddd dddd", kSample, "Tue Tuesday", invariant},
      {"mmm mmmm", kSample, "Mar March", invariant},
      {"MMMM D, YYYY", kSample, "March 5, 2024", invariant},
      {"h:m:s", kSample, "14:7:9", invariant},
      {"hh:mm", kSample, "14:07", invariant},
      {"mm/dd hh:mm", kSample, "03/05 14:07", invariant},
      {"h:nn am/pm", kSample, "2:07 pm", invariant},
      {"h:nn AM/PM", kSample, "2:07 PM", invariant},
      {"h:nn a/p", kSample, "2:07 p", invariant},
      {"hh:nn ampm", kSample, "02:07 PM", invariant},
      {"h:nn am/pm", midnight, "12:00 am", invariant},
      {"h:nn ampm", EncodeDateTime(2024, 3, 5, 12, 30, 0, 0), "12:30 PM", invariant},
      {"h 'then' h am/pm", kSample, "14 then 2 pm", invariant},
      {"z|zzz", kSample, "45|045", invariant},
      {"c", kSample, "03/05/2024 14:07:09", invariant},
      {"c", midnight, "03/05/2024", invariant},
      {"ddddd", kSample, "03/05/2024", invariant},
      {"dddddd", kSample, "Tuesday, March 5, 2024", invariant},
      {"t|tt", kSample, "14:07|14:07:09", invariant},
      {"'Date:' yyyy \"mm\" 'h'", kSample, "Date: 2024 mm h", invariant},
      {"yyyy/mm/dd", kSample, "2024.03.05", &dotted},
      {"d mmmm yyyy", kSample, "5 марта 2024", &dotted},
      {"c", kSample, "05.03.2024 14:07:09", &dotted},
      {"", kSample, "05.03.2024 14:07:09", &dotted},
      {"yyyy-mm-dd hh:nn", TDateTime(-1.25), "1899-12-29 06:00", invariant},
      {"yyyy-mm-dd hh:nn:ss", TDateTime(-693592.75), "0001-01-02 18:00:00", invariant},
      {"ddd", TDateTime(NAN), "", invariant},
  };
  // The slash writes the settings' date separator, an empty pattern acts like c, and a value that
  // is not a number gives an empty string.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.format);
    // The expected texts are UTF-8, as the Russian month name requires.
    EXPECT_EQ(FormatDateTime(c.format, c.value, *c.settings), QString::fromUtf8(c.expected));
  }
  // Settings' formats that name each other do not recurse without end.
  FormatSettings looping;
  // Here c expands to a short date format that is c again, and tt to a long time format that is tt
  // again. The check is that formatting returns without throwing; the text it yields is left open.
  looping.ShortDateFormat = QStringLiteral("c");
  looping.LongTimeFormat = QStringLiteral("tt");
  EXPECT_NO_THROW(FormatDateTime("c", kSample, looping));
  EXPECT_EQ(DateToStr(kSample), QStringLiteral("03/05/2024"));
  EXPECT_EQ(TimeToStr(kSample), QStringLiteral("14:07:09"));
  EXPECT_EQ(DateTimeToStr(kSample, dotted), QStringLiteral("05.03.2024 14:07:09"));
}

TEST(StrToDateTime, ShortFormsOfTheSettings) {
  const FormatSettings dotted = dottedSettings();
  // Parsing takes the field order from ShortDateFormat and the separator from DateSeparator, so
  // this reads 2024-03-05 although the format is spelled with slashes.
  FormatSettings isoOrder;
  isoOrder.DateSeparator = u'-';
  isoOrder.ShortDateFormat = QStringLiteral("yyyy/mm/dd");
  // Read at run time because a date without a year gets the current one, and the two-digit window
  // moves with it.
  const int year = QDate::currentDate().year();
  // With the window of 50 years, two-digit years fall in [year - 50, year + 49].
  const QString same = QString::number(year % 100).rightJustified(2, u'0');
  // Were the current year 2024, the three texts would be 24, 74 and 73, read as 2024, 1974 and
  // 2073.
  const QString oldest = QString::number((year - 50) % 100).rightJustified(2, u'0');
  const QString newest = QString::number((year + 49) % 100).rightJustified(2, u'0');
  struct Case {
    QString text;
    const FormatSettings* settings;
    bool ok;
    Fields fields;
  };
  const FormatSettings* invariant = &FormatSettings::Invariant();
  // The window applies to two-digit years only: 0024 stays year 24. Surrounding blanks are
  // accepted, but another separator, an empty field, trailing text or a time makes the date
  // invalid.
  const Case cases[] = {
      {"03/05/2024", invariant, true, {2024, 3, 5}},
      {" 3/5/2024 ", invariant, true, {2024, 3, 5}},
      {"3/5", invariant, true, {year, 3, 5}},
      {"3/5/" + same, invariant, true, {year, 3, 5}},
      {"3/5/" + oldest, invariant, true, {year - 50, 3, 5}},
      {"3/5/" + newest, invariant, true, {year + 49, 3, 5}},
      {"3/5/0024", invariant, true, {24, 3, 5}},
      {"05.03.2024", &dotted, true, {2024, 3, 5}},
      {"5.3", &dotted, true, {year, 3, 5}},
      {"2024-03-05", &isoOrder, true, {2024, 3, 5}},
      {"2/30/2024", invariant, false, {}},
      {"13/1/2024", invariant, false, {}},
      {"3-5-2024", invariant, false, {}},
      {"05.03.2024", invariant, false, {}},
      {"3/5/2024x", invariant, false, {}},
      {"3//2024", invariant, false, {}},
      {"3/5/", invariant, false, {}},
      {"", invariant, false, {}},
      {"3/5/2024 10:00", invariant, false, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text.toStdString());
    // No valid case yields -7, so a parser that reported success without storing a result would be
    // caught below.
    TDateTime value(-7);
    EXPECT_EQ(TryStrToDate(c.text, value, *c.settings), c.ok);
    if (c.ok) {
      EXPECT_EQ(decode(value), c.fields);
    }
  }
  EXPECT_EQ(errorOf([] { StrToDate("x"); }), QStringLiteral("'x' is not a valid date"));
}

TEST(StrToDateTime, TimesAndDateTimes) {
  const FormatSettings dotted = dottedSettings();
  struct Case {
    const char* text;
    bool ok;
    Fields fields;
    // Selects the dotted settings for this row. The same text, 14:07:09,25, is valid with them and
    // refused with the invariant ones.
    bool commaDecimal = false;
  };
  // A bare time is a fraction of day 0, so it decodes to 30 December 1899. Decimals beyond
  // milliseconds are cut, not rounded: .0456 is 45 ms. With AM or PM the hour must be 1 to 12,
  // where 12 AM is hour 0 and 12 PM is hour 12. An hour alone is not a time.
  const Case times[] = {
      {"14:07", true, {1899, 12, 30, 14, 7, 0, 0}},
      {" 14:07:09 ", true, {1899, 12, 30, 14, 7, 9, 0}},
      {"2:07 PM", true, {1899, 12, 30, 14, 7, 0, 0}},
      {"2:07 pm", true, {1899, 12, 30, 14, 7, 0, 0}},
      {"12:00 AM", true, {1899, 12, 30, 0, 0, 0, 0}},
      {"12:30PM", true, {1899, 12, 30, 12, 30, 0, 0}},
      {"14:07:09.5", true, {1899, 12, 30, 14, 7, 9, 500}},
      {"14:07:09.0456", true, {1899, 12, 30, 14, 7, 9, 45}},
      {"14:07:09,25", true, {1899, 12, 30, 14, 7, 9, 250}, true},
      {"14:07:09,25", false, {}},
      {"24:00", false, {}},
      {"13:00 PM", false, {}},
      {"0:00 AM", false, {}},
      {"14", false, {}},
      {"14:60", false, {}},
      {"14:07:", false, {}},
      {"14:07 x", false, {}},
  };
  for (const auto& c : times) {
    SCOPED_TRACE(c.text);
    TDateTime value(-7);
    EXPECT_EQ(TryStrToTime(c.text, value, c.commaDecimal ? dotted : FormatSettings::Invariant()),
              c.ok);
    if (c.ok) {
      EXPECT_EQ(decode(value), c.fields);
    }
  }
  // Either part may stand alone: a date means its midnight, and a time falls on the epoch day.
  // When both are present, one bad part fails the whole text.
  const Case dateTimes[] = {
      {"03/05/2024 14:07:09", true, {2024, 3, 5, 14, 7, 9, 0}},
      {"03/05/2024", true, {2024, 3, 5, 0, 0, 0, 0}},
      {"14:07", true, {1899, 12, 30, 14, 7, 0, 0}},
      {"12/29/1899 06:00", true, {1899, 12, 29, 6, 0, 0, 0}},
      {"03/05/2024 25:00", false, {}},
      {"03/05/2024 x", false, {}},
  };
  for (const auto& c : dateTimes) {
    SCOPED_TRACE(c.text);
    TDateTime value(-7);
    EXPECT_EQ(TryStrToDateTime(c.text, value), c.ok);
    if (c.ok) {
      EXPECT_EQ(decode(value), c.fields);
    }
  }
  // Parsing must join the parts with the sign rule as well: day -1 and 06:00 make -1 - 0.25,
  // whereas plain addition would give -0.75, which is 18:00 on the 30th.
  EXPECT_EQ(StrToDateTime("12/29/1899 06:00").Value, -1.25);
  EXPECT_EQ(StrToDateTime("05.03.2024 14:07:09,045", dotted), kSample);
  EXPECT_EQ(errorOf([] { StrToTime("x"); }), QStringLiteral("'x' is not a valid time"));
  EXPECT_EQ(errorOf([] { StrToDateTime("x"); }),
            QStringLiteral("'x' is not a valid date and time"));
}

TEST(ISO8601, WrittenAndRead) {
  EXPECT_EQ(DateToISO8601(kSample), QStringLiteral("2024-03-05T14:07:09.045Z"));
  EXPECT_EQ(DateToISO8601(TDateTime(-1.25)), QStringLiteral("1899-12-29T06:00:00.000Z"));
  // Offset of the machine's own zone at that moment, in minutes.
  const int offset = DateTimeToQDateTime(kSample).offsetFromUtc() / 60;
  // The sign is written separately and the digits come from the absolute value, so -150 minutes
  // becomes -02:30.
  const QString zone = QStringLiteral("%1%2:%3")
                           .arg(offset < 0 ? u'-' : u'+')
                           .arg(std::abs(offset) / 60, 2, 10, QLatin1Char('0'))
                           .arg(std::abs(offset) % 60, 2, 10, QLatin1Char('0'));
  // With false the value is taken as local time: the clock fields stay and the zone offset
  // replaces the Z.
  EXPECT_EQ(DateToISO8601(kSample, false), "2024-03-05T14:07:09.045" + zone);

  struct Case {
    const char* text;
    bool ok;
    Fields utc;
  };
  // The offset is subtracted to reach UTC: 14:07:09+03:00 is 11:07:09, and 00:30+01 falls on the
  // previous day. Text without an offset is read as UTC. Digits past the milliseconds are cut. The
  // row in year 1 with +01:00 is refused because its UTC moment would lie in year 0.
  const Case cases[] = {
      {"2024-03-05", true, {2024, 3, 5, 0, 0, 0, 0}},
      {"2024-03-05T14:07", true, {2024, 3, 5, 14, 7, 0, 0}},
      {"2024-03-05T14:07:09", true, {2024, 3, 5, 14, 7, 9, 0}},
      {"2024-03-05T14:07:09.5Z", true, {2024, 3, 5, 14, 7, 9, 500}},
      {"2024-03-05T14:07:09,123456Z", true, {2024, 3, 5, 14, 7, 9, 123}},
      {"2024-03-05T14:07:09+03:00", true, {2024, 3, 5, 11, 7, 9, 0}},
      {"2024-03-05T01:00:00-02:30", true, {2024, 3, 5, 3, 30, 0, 0}},
      {"2024-03-05T00:30:00+0100", true, {2024, 3, 4, 23, 30, 0, 0}},
      {"2024-03-05T00:30+01", true, {2024, 3, 4, 23, 30, 0, 0}},
      {"20240305T140709Z", true, {2024, 3, 5, 14, 7, 9, 0}},
      {"20240305", true, {2024, 3, 5, 0, 0, 0, 0}},
      {"1899-12-29T06:00:00Z", true, {1899, 12, 29, 6, 0, 0, 0}},
      {"2024-02-30", false, {}},
      {"2024-3-5", false, {}},
      {"2024-03-05T25:00", false, {}},
      {"2024-03-05T14:07:09+", false, {}},
      {"2024-03-05T14:07:09+24:00", false, {}},
      {"2024-03-05T14:07:09.Z", false, {}},
      {"2024-03-05X", false, {}},
      {"2024-03-05T", false, {}},
      {"0001-01-01T00:30+01:00", false, {}},
      {"", false, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    TDateTime value(-7);
    EXPECT_EQ(TryISO8601ToDate(c.text, value), c.ok);
    if (c.ok) {
      EXPECT_EQ(decode(value), c.utc);
    }
  }
  const QDateTime utc(QDate(2024, 3, 5), QTime(14, 7, 9), QTimeZone::utc());
  // With false the UTC moment is returned as local clock time.
  EXPECT_EQ(ISO8601ToDate("2024-03-05T14:07:09Z", false), QDateTimeToDateTime(utc));
  EXPECT_EQ(errorOf([] { ISO8601ToDate("x"); }),
            QStringLiteral("'x' is not a valid date and time"));
  // Covers a negative serial and both ends of the supported years, where the text must keep the
  // last millisecond for the doubles to match exactly.
  for (const TDateTime v : {kSample, TDateTime(-1.25), EncodeDateTime(1, 1, 1, 0, 0, 0, 1),
                            EncodeDateTime(9999, 12, 31, 23, 59, 59, 999)}) {
    SCOPED_TRACE(v.Value);
    EXPECT_EQ(ISO8601ToDate(DateToISO8601(v)), v);
  }
}
