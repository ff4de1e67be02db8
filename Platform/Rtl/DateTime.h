#pragma once
// TDateTime: days since 1899-12-30 as a double; the fraction is the time of day. Before
// the epoch the fraction counts away from zero: -1.25 is 1899-12-29 06:00.

#include "FormatSettings.h"

#include <QDateTime>
#include <QString>
#include <compare>

struct TDateTime {
  double Value = 0;

  constexpr TDateTime() = default;
  constexpr explicit TDateTime(double value) : Value(value) {}
  // NOLINTNEXTLINE(modernize-use-nullptr): the check misreads the defaulted <=>
  friend constexpr auto operator<=>(TDateTime, TDateTime) = default;
};

constexpr int kHoursPerDay = 24;
constexpr int kMinsPerDay = kHoursPerDay * 60;
constexpr int kSecsPerDay = kMinsPerDay * 60;
constexpr int kMSecsPerDay = kSecsPerDay * 1000;
// Days from 0001-01-01 to 1899-12-30.
constexpr int kDateDelta = 693594;

bool IsLeapYear(int year);
int DaysInMonth(int year, int month);

// Years 1 to 9999. EncodeDate and EncodeTime raise EConvertError "Invalid argument to date
// encode" / "Invalid argument to time encode".
bool TryEncodeDate(int year, int month, int day, TDateTime& result);
TDateTime EncodeDate(int year, int month, int day);
bool TryEncodeTime(int hour, int minute, int second, int msec, TDateTime& result);
TDateTime EncodeTime(int hour, int minute, int second, int msec);
bool TryEncodeDateTime(int year, int month, int day, int hour, int minute, int second, int msec,
                       TDateTime& result);
TDateTime EncodeDateTime(int year, int month, int day, int hour, int minute, int second, int msec);

// A value outside years 1 to 9999 (or not a number) decodes to zeros. The time is rounded
// to the millisecond; 23:59:59.9996 carries into the next day.
void DecodeDate(TDateTime value, int& year, int& month, int& day);
void DecodeTime(TDateTime value, int& hour, int& minute, int& second, int& msec);
void DecodeDateTime(TDateTime value, int& year, int& month, int& day, int& hour, int& minute,
                    int& second, int& msec);
// 1 = Sunday ... 7 = Saturday.
int DayOfWeek(TDateTime value);

// The date part (the fraction dropped) and the time part (the fraction alone, positive).
TDateTime DateOf(TDateTime value);
TDateTime TimeOf(TDateTime value);

// The local wall clock.
TDateTime Date();
TDateTime Time();
TDateTime Now();

// A TDateTime holds no zone: these read it as local wall-clock time or as UTC. An invalid
// QDateTime gives 0.
QDateTime DateTimeToQDateTime(TDateTime value);
QDateTime DateTimeToQDateTimeUtc(TDateTime value);
TDateTime QDateTimeToDateTime(const QDateTime& value);
TDateTime QDateTimeToDateTimeUtc(const QDateTime& value);

// The classic pattern letters: d dd ddd dddd ddddd dddddd, m mm mmm mmmm (minutes right
// after h or hh), yy yyyy, h hh, n nn, s ss, z zzz, am/pm a/p ampm (twelve-hour clock for
// the preceding h), c, t, tt; "/" and ":" are the settings' separators; '...' and "..."
// are literal. Letters are case-insensitive.
QString FormatDateTime(const QString& format, TDateTime value,
                       const FormatSettings& settings = FormatSettings::Invariant());
QString DateToStr(TDateTime value, const FormatSettings& settings = FormatSettings::Invariant());
QString TimeToStr(TDateTime value, const FormatSettings& settings = FormatSettings::Invariant());
QString DateTimeToStr(TDateTime value,
                      const FormatSettings& settings = FormatSettings::Invariant());

// Parsers of the settings' short forms: numbers separated by the date separator in the
// order of ShortDateFormat (day and month alone take the current year; one- or two-digit
// years go through the century window), and h:n[:s[.z]] with the time separator and an
// optional AM/PM. StrToDateTime takes a date, a date and a time, or a time alone.
// The raising forms throw EConvertError "'%s' is not a valid date" / "... time" /
// "... date and time".
bool TryStrToDate(const QString& text, TDateTime& value,
                  const FormatSettings& settings = FormatSettings::Invariant());
bool TryStrToTime(const QString& text, TDateTime& value,
                  const FormatSettings& settings = FormatSettings::Invariant());
bool TryStrToDateTime(const QString& text, TDateTime& value,
                      const FormatSettings& settings = FormatSettings::Invariant());
TDateTime StrToDate(const QString& text,
                    const FormatSettings& settings = FormatSettings::Invariant());
TDateTime StrToTime(const QString& text,
                    const FormatSettings& settings = FormatSettings::Invariant());
TDateTime StrToDateTime(const QString& text,
                        const FormatSettings& settings = FormatSettings::Invariant());

// ISO 8601 "yyyy-mm-ddThh:nn:ss.zzz" with "Z" when the value is UTC, else the local
// offset ("+03:00").
QString DateToISO8601(TDateTime value, bool inputIsUtc = true);
// Reads "yyyy-mm-dd" with an optional "Thh:nn[:ss[.fff]]" and zone ("Z", "+hh:mm", "+hhmm",
// "+hh"); the basic forms without "-" and ":" too. A text without a zone is UTC. The result
// is UTC, or local time when returnUtc is false.
bool TryISO8601ToDate(const QString& text, TDateTime& value, bool returnUtc = true);
// Raises EConvertError "'%s' is not a valid date and time".
TDateTime ISO8601ToDate(const QString& text, bool returnUtc = true);
