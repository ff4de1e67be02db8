#pragma once
// Number, date and currency formatting conventions. One object, taken from the user's
// locale once and passed where it is needed; never changed globally.

#include <QChar>
#include <QString>

class QLocale;

struct FormatSettings {
  QChar DecimalSeparator = u'.';
  QChar ThousandSeparator = u',';
  QChar ListSeparator = u',';
  QChar DateSeparator = u'/';
  QChar TimeSeparator = u':';
  QString ShortDateFormat = QStringLiteral("MM/dd/yyyy");
  QString LongDateFormat = QStringLiteral("dddd, MMMM d, yyyy");
  QString ShortTimeFormat = QStringLiteral("hh:nn");
  QString LongTimeFormat = QStringLiteral("hh:nn:ss");
  QString TimeAMString = QStringLiteral("AM");
  QString TimePMString = QStringLiteral("PM");
  QString CurrencyString = QStringLiteral("$");
  // 0 "$1", 1 "1$", 2 "$ 1", 3 "1 $".
  int CurrencyFormat = 0;
  int NegCurrFormat = 0;
  int CurrencyDecimals = 2;
  // A year typed with one or two digits lands in the hundred years that start this many
  // years before the current one; 0 keeps it in the current century.
  int TwoDigitYearCenturyWindow = 50;
  QString ShortMonthNames[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                 "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  QString LongMonthNames[12] = {"January",   "February", "March",    "April",
                                "May",       "June",     "July",     "August",
                                "September", "October",  "November", "December"};
  QString ShortDayNames[7] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  QString LongDayNames[7] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                             "Thursday", "Friday", "Saturday"};

  // The invariant settings above: what tests pin and what files are written with.
  static const FormatSettings& Invariant();
  // The user's locale, read once. Date and time formats are translated into the classic
  // pattern letters, with "/" and ":" standing for the date and time separators.
  static FormatSettings fromLocale();
  static FormatSettings fromLocale(const QLocale& locale);
};
