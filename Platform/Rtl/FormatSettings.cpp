/*
 * Fills a FormatSettings from a QLocale by translating Qt's patterns and sample texts into the
 * classic fields. fromLocale takes the separators from the raw short patterns first, then hands
 * them to classicPattern, which needs them to recognise where "/" and ":" belong. The currency
 * layout is inferred: one and minus one are formatted, reduced to a shape by currencyShape and
 * looked up in tables whose index is the setting's value. Where the locale gives no AM, PM or
 * currency text, the default-constructed value stays.
 */
#include "FormatSettings.h"

#include <QLocale>
#include <algorithm>

namespace {

// Each separator setting takes one character, so the rest of a longer locale text is dropped.
QChar firstChar(const QString& text, QChar fallback) {
  return text.isEmpty() ? fallback : text.front();
}

bool isSpace(QChar c) {
  return c.isSpace() || c == QChar(0x00A0) || c == QChar(0x202F);
}

// The first character between two pattern letters, outside quotes.
QChar separatorOf(const QString& pattern, QChar fallback) {
  bool quoted = false;
  // Set only directly after a pattern letter. "dd.MM.yyyy" gives ".", while in "d MMM yyyy" each
  // blank clears the flag and the fallback is returned.
  bool afterLetter = false;
  for (const QChar c : pattern) {
    if (c == u'\'') {
      quoted = !quoted;
      afterLetter = false;
    } else if (quoted) {
      continue;
    } else if (c.isLetter()) {
      afterLetter = true;
    } else if (afterLetter && !isSpace(c)) {
      return c;
    } else {
      afterLetter = false;
    }
  }
  return fallback;
}

// Characters that a classic pattern reads as something other than themselves.
bool isClassicSpecial(QChar c) {
  return c.isLetter() || c == u'/' || c == u':' || c == u'\'' || c == u'"';
}

void appendLiteral(QString& out, const QString& literal) {
  if (literal.isEmpty())
    return;
  // One special character puts the whole literal in quotes; text such as ", " stays bare.
  bool plain = true;
  for (const QChar c : literal)
    plain = plain && !isClassicSpecial(c);
  if (plain) {
    out += literal;
    return;
  }
  // Single quotes are used when the text holds a double quote, which would otherwise end the
  // literal early.
  const QChar quote = literal.contains(u'"') ? u'\'' : u'"';
  out += quote + literal + quote;
}

// Translates a Qt date/time pattern into the classic letters: M to m, m to n, H to h,
// AP to ampm; the time zone is dropped; the given separators become "/" and ":".
QString classicPattern(const QString& qt, QChar dateSeparator, QChar timeSeparator) {
  QString out;
  const qsizetype n = qt.size();
  for (qsizetype i = 0; i < n;) {
    const QChar c = qt[i];
    if (c == u'\'') {
      // Quoted text; '' inside or outside quotes is one quote character.
      QString literal;
      ++i;
      if (i < n && qt[i] == u'\'') {
        appendLiteral(out, QStringLiteral("'"));
        ++i;
        continue;
      }
      // A doubled quote stays inside the literal: 'o''clock' is collected as o'clock. An unclosed
      // quote runs to the end of the pattern.
      while (i < n) {
        if (qt[i] == u'\'') {
          if (i + 1 < n && qt[i + 1] == u'\'') {
            literal += u'\'';
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        literal += qt[i++];
      }
      appendLiteral(out, literal);
      continue;
    }
    qsizetype run = 1;
    while (i + run < n && qt[i + run] == c)
      ++run;
    const char16_t letter = c.unicode();
    switch (letter) {
    case u'd':
      out += QString(int(std::min<qsizetype>(run, 4)), u'd');
      break;
    case u'M':
      out += QString(int(std::min<qsizetype>(run, 4)), u'm');
      break;
    case u'y':
      out += run <= 2 ? QStringLiteral("yy") : QStringLiteral("yyyy");
      break;
    case u'h':
    case u'H':
      out += run == 1 ? QStringLiteral("h") : QStringLiteral("hh");
      break;
    case u'm':
      // Minutes become "n" because "m" already stands for the month in the result: "HH:mm" turns
      // into "hh:nn".
      out += run == 1 ? QStringLiteral("n") : QStringLiteral("nn");
      break;
    case u's':
      out += run == 1 ? QStringLiteral("s") : QStringLiteral("ss");
      break;
    case u'z':
      out += run < 3 ? QStringLiteral("z") : QStringLiteral("zzz");
      break;
    case u'a':
    case u'A':
      // Replaces the counted run, which is 1 for "AP", so that the step at the end of the loop
      // also skips the P. Otherwise the P would come out as a quoted literal.
      run = (i + 1 < n && (qt[i + 1] == u'p' || qt[i + 1] == u'P')) ? 2 : 1;
      out += QStringLiteral("ampm");
      break;
    case u't':
      // Blanks before the dropped time zone go with it: "HH:mm:ss t" becomes "hh:nn:ss".
      while (!out.isEmpty() && isSpace(out.back()))
        out.chop(1);
      break;
    default:
      // The separator tests come first: with "." as date separator, "dd.MM.yyyy" becomes
      // "dd/mm/yyyy". A "/" or ":" that is neither separator is quoted, so it is not read as one.
      if (c == dateSeparator)
        out += QString(int(run), u'/');
      else if (c == timeSeparator)
        out += QString(int(run), u':');
      else if (c.isLetter() || c == u'/' || c == u':' || c == u'"')
        appendLiteral(out, QString(int(run), c));
      else
        out += QString(int(run), c);
      break;
    }
    i += run;
  }
  return out.trimmed();
}

// The shape of a currency text: "$" for the symbol, "1" for the number, " " for any blank.
QString currencyShape(const QString& text, const QString& symbol, const QString& minus) {
  QString shape;
  for (qsizetype i = 0; i < text.size();) {
    // The symbol is tested before digits and blanks, so one containing punctuation stays whole.
    // The emptiness checks matter: an empty prefix always matches and would never advance i.
    if (!symbol.isEmpty() && QStringView(text).mid(i).startsWith(symbol)) {
      shape += u'$';
      i += symbol.size();
    } else if (!minus.isEmpty() && QStringView(text).mid(i).startsWith(minus)) {
      shape += u'-';
      i += minus.size();
    } else if (text[i].isDigit()) {
      if (!shape.endsWith(u'1'))
        shape += u'1';
      // "1.00" shrinks to a single "1". The scan stops at ")", the symbol and the minus because
      // these can be punctuation too and must stay in the shape: "(1.00$)" gives "(1$)".
      ++i;
      // The rest of the number: digits and its separators.
      while (i < text.size() && (text[i].isDigit() || text[i].isPunct()) && text[i] != u')' &&
             !(!symbol.isEmpty() && QStringView(text).mid(i).startsWith(symbol)) &&
             !(!minus.isEmpty() && QStringView(text).mid(i).startsWith(minus)))
        ++i;
    } else if (isSpace(text[i])) {
      shape += u' ';
      ++i;
    } else {
      shape += text[i++];
    }
  }
  return shape;
}

} // namespace

const FormatSettings& FormatSettings::Invariant() {
  // Built on the first call and alive until the program ends, so the returned reference can serve
  // as a default argument.
  static const FormatSettings kInvariant;
  return kInvariant;
}

FormatSettings FormatSettings::fromLocale() {
  return fromLocale(QLocale::system());
}

FormatSettings FormatSettings::fromLocale(const QLocale& locale) {
  FormatSettings s;
  s.DecimalSeparator = firstChar(locale.decimalPoint(), u'.');
  s.ThousandSeparator = firstChar(locale.groupSeparator(), u',');
  // Qt has no list separator; a comma decimal point takes the semicolon, as desktop locales do.
  s.ListSeparator = s.DecimalSeparator == u',' ? u';' : u',';

  const QString shortDate = locale.dateFormat(QLocale::ShortFormat);
  const QString shortTime = locale.timeFormat(QLocale::ShortFormat);
  // The long patterns reuse these separators from the short ones.
  s.DateSeparator = separatorOf(shortDate, u'/');
  s.TimeSeparator = separatorOf(shortTime, u':');
  s.ShortDateFormat = classicPattern(shortDate, s.DateSeparator, s.TimeSeparator);
  s.LongDateFormat =
      classicPattern(locale.dateFormat(QLocale::LongFormat), s.DateSeparator, s.TimeSeparator);
  s.ShortTimeFormat = classicPattern(shortTime, s.DateSeparator, s.TimeSeparator);
  s.LongTimeFormat =
      classicPattern(locale.timeFormat(QLocale::LongFormat), s.DateSeparator, s.TimeSeparator);
  if (!locale.amText().isEmpty())
    s.TimeAMString = locale.amText();
  if (!locale.pmText().isEmpty())
    s.TimePMString = locale.pmText();

  for (int month = 1; month <= 12; ++month) {
    s.ShortMonthNames[month - 1] = locale.monthName(month, QLocale::ShortFormat);
    s.LongMonthNames[month - 1] = locale.monthName(month, QLocale::LongFormat);
  }
  // Qt counts days from Monday = 1 to Sunday = 7; the classic arrays start on Sunday.
  for (int day = 1; day <= 7; ++day) {
    // The remainder moves only Sunday: 7 becomes index 0, while Monday to Saturday keep 1 to 6.
    s.ShortDayNames[day % 7] = locale.dayName(day, QLocale::ShortFormat);
    s.LongDayNames[day % 7] = locale.dayName(day, QLocale::LongFormat);
  }

  const QString symbol = locale.currencySymbol(QLocale::CurrencySymbol);
  if (!symbol.isEmpty())
    s.CurrencyString = symbol;
  const QString positive = locale.toCurrencyString(1.0, s.CurrencyString);
  const QString negative = locale.toCurrencyString(-1.0, s.CurrencyString);
  // Decimals are counted in the sample itself: "$1.00" gives 2, and a text without a decimal
  // separator gives 0.
  const qsizetype point = positive.indexOf(s.DecimalSeparator);
  if (point >= 0) {
    int decimals = 0;
    while (point + 1 + decimals < positive.size() && positive[point + 1 + decimals].isDigit())
      ++decimals;
    s.CurrencyDecimals = decimals;
  } else {
    s.CurrencyDecimals = 0;
  }
  const QString positiveShape = currencyShape(positive, s.CurrencyString, QString());
  // The index is the CurrencyFormat value: "1,00 €" has the shape "1 $" and gives 3. An unlisted
  // shape leaves the default.
  const QString positiveForms[] = {"$1", "1$", "$ 1", "1 $"};
  for (int i = 0; i < 4; ++i)
    if (positiveShape == positiveForms[i])
      s.CurrencyFormat = i;
  // The locale's own minus sign is passed so that a sign other than the ASCII hyphen also becomes
  // "-" in the shape.
  const QString negativeShape = currencyShape(negative, s.CurrencyString, locale.negativeSign());
  const QString negativeForms[] = {"($1)", "-$1",  "$-1",   "$1-",  "(1$)", "-1$",
                                   "1-$",  "1$-",  "-1 $",  "-$ 1", "1 $-", "$ 1-",
                                   "$ -1", "1- $", "($ 1)", "(1 $)"};
  // Fallback for a shape not in the table, chosen from the CurrencyFormat just found: "-$1" when
  // the symbol leads, "-1$" when it follows. It must precede the search, which overwrites it on a
  // match.
  s.NegCurrFormat = s.CurrencyFormat == 0 || s.CurrencyFormat == 2 ? 1 : 5;
  for (int i = 0; i < 16; ++i)
    if (negativeShape == negativeForms[i])
      s.NegCurrFormat = i;
  return s;
}
