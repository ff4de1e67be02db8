/*
 * Pins down how numbers, strings and pointers turn into text and how text is read back, mostly
 * through tables of input and expected output. Formatting cases go through checkAll, and the text
 * of an expected EConvertError is fetched with errorOf. Decimal and grouping characters come from
 * a FormatSettings, so many cases run once with the invariant settings and once with the comma
 * settings built here. Where a table can't cover the ground, generated doubles are compared with a
 * slower reference: the search by precision for FloatToStr, and referenceFixed for the fixed form.
 * Both generators have fixed seeds.
 */
#include "Platform/Rtl/Format.h"
#include "Platform/Rtl/Exception.h"

#include <QLocale>
#include <cfloat>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <vector>

namespace {

// Comma decimal, blank grouping, the currency after the number.
FormatSettings commaSettings() {
  FormatSettings s;
  s.DecimalSeparator = u',';
  s.ThousandSeparator = u' ';
  s.ListSeparator = u';';
  s.CurrencyString = QStringLiteral("р.");
  // With 3 the currency text follows the number after a blank, as in "1 234,50 р.", and with 8
  // below a negative amount keeps that layout behind a minus sign, as in "-1,00 р.".
  s.CurrencyFormat = 3;
  s.NegCurrFormat = 8;
  return s;
}

// The actual text is computed while the table is built, so a Format call that throws there ends
// the test before a single case is compared. The expected text is UTF-8 and is only pointed to.
// Some cases point into a temporary QByteArray, which lives until the end of the full checkAll
// call, so such a table must be passed directly and not stored first.
struct Expect {
  QString actual;
  const char* expected;
};

// EXPECT_EQ lets the loop go on after a mismatch, and the trace names the failing case by its
// expected text.
void checkAll(const std::initializer_list<Expect>& cases) {
  for (const auto& c : cases) {
    SCOPED_TRACE(c.expected);
    EXPECT_EQ(c.actual, QString::fromUtf8(c.expected));
  }
}

// Returns the message of the EConvertError that run throws, or a marker text when it returns
// normally, so a missing exception shows up as a plain string mismatch. Other exception types pass
// through and fail the test in GoogleTest.
QString errorOf(const std::function<void()>& run) {
  try {
    run();
  } catch (const EConvertError& e) {
    return e.Message();
  }
  return QStringLiteral("<no EConvertError>");
}

} // namespace

// The specifiers that the system's own texts use, each in the context it appears in.
TEST(Format, SpecifiersOfTheSystemsTexts) {
  const QString name = QStringLiteral("EUR_RUB");
  int object = 0;
  const void* pointer = &object;
  // %p is expected to give upper-case hex digits filled with zeros to 16, so the expectation is
  // built the same way from the real address, which differs from run to run.
  const QString pointerText =
      QString::number(quintptr(pointer), 16).toUpper().rightJustified(16, u'0');
  // Argument indexes count from 0, so %1:x takes the second argument, and arguments that no
  // specifier uses are allowed. Prefixes such as 0x and $0 are literal text. A doubled percent
  // gives one percent sign, so "%%2.2d%s" with "/" yields "%2.2d/", which can serve as a format in
  // its own right.
  checkAll({
      {Format("<-- jxtsrl.JxtAddTable(%d = '%s', 0x%x): %d", 7, name, 0x2A, 0),
       "<-- jxtsrl.JxtAddTable(7 = 'EUR_RUB', 0x2A): 0"},
      {Format("%.4d-%.2d-%.2dT%.2d:%.2d:%.2d", 2024, 3, 5, 14, 7, 9), "2024-03-05T14:07:09"},
      {Format("[%.2d:%.2d:%.2d]\t%s\t%u\t%u", 9, 5, 0, "tx", 12u, 4000000000u),
       "[09:05:00]\ttx\t12\t4000000000"},
      {Format("--> jxtsrl.JxtGetExtData('%s', '%s', ofs=%u, size=%u)", "a", "b", 0u, 65536u),
       "--> jxtsrl.JxtGetExtData('a', 'b', ofs=0, size=65536)"},
      {Format("[%2.2d/%2.2d]%s", 1, 12, "piece"), "[01/12]piece"},
      {Format("%5.5d%s", 42, "L"), "00042L"},
      {Format("C%.5d", 900), "C00900"},
      {Format("0%4s%s", "AB", "CODE"), "0  ABCODE"},
      {Format("%%2.2d%s%%2.2d%0:s%%d", "/"), "%2.2d/%2.2d/%d"},
      {Format("[0x%1:x] %s", "12:00:00", 0x1F, "started"), "[0x1F] started"},
      {Format("[%s] %2:s", "12:00:00", 0x1F, "started"), "[12:00:00] started"},
      {Format("%2:s", "12:00:00", 0x1F, "started"), "started"},
      {Format("Function \"%2:s\" is missing in \"%1:s\" library", 0, "lib.so", "Init"),
       "Function \"Init\" is missing in \"lib.so\" library"},
      {Format("Order price is out of risk range: %.4f - %.4f", 1.23456, 2.0),
       "Order price is out of risk range: 1.2346 - 2.0000"},
      {Format("%s, %.0f", "Arial", 10.5), "Arial, 11"},
      {Format("num=%d, qty=%d, value=%f", 3, -4, 12.345), "num=3, qty=-4, value=12.35"},
      {Format("%g is not a valid double value", 3.25), "3.25 is not a valid double value"},
      {Format("my=0x%p", pointer), ("my=0x" + pointerText).toUtf8().constData()},
      {Format("Snapshot: 0x%p, session ID: %d -> %d", pointer, 41, 42),
       ("Snapshot: 0x" + pointerText + ", session ID: 41 -> 42").toUtf8().constData()},
      {Format("[%s 0x%x] %s\n", "12:00:00", 0xBEEFu, "sent"), "[12:00:00 0xBEEF] sent\n"},
      {Format("[0x%1:x] %s\n", "12:00:00", 0x1F, "started"), "[0x1F] started\n"},
      {Format("[%s] %2:s\n", "12:00:00", 0x1F, "started"), "[12:00:00] started\n"},
      {Format("\tTable(Ref: 0x%x; RowCount: %d; ", 0x7000001, 12),
       "\tTable(Ref: 0x7000001; RowCount: 12; "},
      {Format("%s(%s->%s) %s %s%s, price=%f, actTime=%s", "TOrder", "new", "active", "B", "10",
              " lots", 98.7654, "10:00:01"),
       "TOrder(new->active) B 10 lots, price=98.77, actTime=10:00:01"},
      {Format("jxtsrl_%s_%s%s%%s.log", "CURR", "USR1", "_0"), "jxtsrl_CURR_USR1_0%s.log"},
      {Format("%d%%", 75), "75%"},
      {Format(" ± %s%%", "0.5"), " ± 0.5%"},
      {Format("List does not allow duplicates ($0%x)", 0x10),
       "List does not allow duplicates ($010)"},
      {Format("Error initializing WebView: 0%x", 0x80004005u),
       "Error initializing WebView: 080004005"},
      {Format("Invalid index in TPointerSet.GetItem(%d). Valid range %d..%d", -1, 0, 9),
       "Invalid index in TPointerSet.GetItem(-1). Valid range 0..9"},
      {Format("%d.%d.%d.%d", 127, 0, 0, 1), "127.0.0.1"},
      {Format("%sE%d", "1.5", -3), "1.5E-3"},
      {Format("%s: \t%d/%d", "Tables", 3, 7), "Tables: \t3/7"},
      {Format("%s%s:%u/send", "https://", "host", 8443u), "https://host:8443/send"},
      {Format(QString::fromUtf8("[911] Длина идентификатора пользователя не должна превышать %d "
                                "символов"),
              12),
       "[911] Длина идентификатора пользователя не должна превышать 12 символов"},
      {Format(
           "[%.2d:%.2d:%.2d]\t%s\t%u\t%u\t%u\t%u\t%u\t%u\t%u\t%u\t%u\t%u\t%u\t%u\t%u\t%u\t%u\t%u",
           23, 59, 7, "FX", 1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u, 9u, 10u, 11u, 12u, 13u, 14u, 15u, 16u),
       "[23:59:07]\tFX\t1\t2\t3\t4\t5\t6\t7\t8\t9\t10\t11\t12\t13\t14\t15\t16"},
      {Format("%.4d-%.2d-%.2d", 1, 1, 1), "0001-01-01"},
      {Format("%.2d:%.2d:%.2d", 0, 0, 0), "00:00:00"},
  });
}

// Precision sets the least number of digits, without counting the sign, and width then pads with
// blanks: -7 under %6.3d becomes -007 and then two blanks are put in front. A star takes the value
// from the argument list ahead of the number, and a negative star width aligns left. %u and %x
// keep the size of the argument, so -1 gives 4294967295 as an int and 18446744073709551615 as an
// int64_t.
TEST(Format, IntegersWidthPrecisionAndAlignment) {
  checkAll({
      {Format("%d", -42), "-42"},
      {Format("%.2d", 5), "05"},
      {Format("%.2d", -5), "-05"},
      {Format("%.2d", 123), "123"},
      {Format("%5d|%-5d|", 42, 42), "   42|42   |"},
      {Format("%6.3d", -7), "  -007"},
      {Format("%*d|%-*d|", 4, 7, 3, 8), "   7|8  |"},
      {Format("%*d|", -3, 7), "7  |"},
      {Format("%d", INT64_MIN), "-9223372036854775808"},
      {Format("%d", UINT64_MAX), "18446744073709551615"},
      {Format("%u", -1), "4294967295"},
      {Format("%u", int64_t(-1)), "18446744073709551615"},
      {Format("%x", 255), "FF"},
      {Format("%X", 0xabcu), "ABC"},
      {Format("%x", -1), "FFFFFFFF"},
      {Format("%x", int64_t(-1)), "FFFFFFFFFFFFFFFF"},
      {Format("%.8x", 255), "000000FF"},
      {Format("%d", short(-3)), "-3"},
      {Format("%d", true), "1"},
  });
  // 4096 is the widest width and precision a format may ask for.
  EXPECT_EQ(Format("%4096d|%.4096x", 1, 2).size(), 2 * 4096 + 1);
}

// A specifier without an index takes the argument after the last one used, so in "%1:s%0:s%s" the
// index 0 sends the final %s to argument 1 and the result is "bab". In "%*:s" the star reads the
// index itself from the arguments: 1 picks "x".
TEST(Format, IndexesContinueFromTheIndexedArgument) {
  checkAll({
      {Format("%d %d %0:d %d", 1, 2), "1 2 1 2"},
      {Format("%1:s%0:s%s", "a", "b"), "bab"},
      {Format("%*:s", 1, "x"), "x"},
  });
}

// For strings, precision cuts the text and width pads it. Single characters, QChar and std::string
// count as strings too, and a null pointer under %p prints 16 zeros.
TEST(Format, StringsAndCharacters) {
  const std::string standard = "std";
  checkAll({
      {Format("%s|%4s|%-4s|", "ab", "ab", "ab"), "ab|  ab|ab  |"},
      {Format("%.3s", "abcdef"), "abc"},
      {Format("%s%s%s", 'A', QChar(0x0416), standard), "AЖstd"},
      {Format("%s", QStringLiteral("Привет")), "Привет"},
      {Format("100%% of %s", "it"), "100% of it"},
      {Format("no specifiers"), "no specifiers"},
      {Format("%S", "upper case type letter"), "upper case type letter"},
      {Format("%p", nullptr), "0000000000000000"},
  });
}

// %f, %n and %m default to two decimals. For %e and %g the precision counts significant digits, so
// %.3e gives -1.23E-004, and %.3g turns 1234.5 into 1.23E3 because its whole part needs four
// digits. A result that rounds to zero loses its minus sign: -0.001 prints as 0.00, while -0.25 to
// one decimal is a tie and prints as -0.3.
TEST(Format, FloatingPointForms) {
  const FormatSettings comma = commaSettings();
  checkAll({
      {Format("%f", 1.5), "1.50"},
      {Format("%.2f", 0.125), "0.13"},
      {Format("%.2f", 1.005), "1.00"}, // 1.005 is 1.00499999... in binary
      {Format("%.0f|%.0f", 2.5, -2.5), "3|-3"},
      {Format("%.2f", -0.001), "0.00"},
      {Format("%.1f", -0.25), "-0.3"},
      {Format("%.3f", 0.0), "0.000"},
      {Format("%8.3f|%-8.3f|", 3.14159, 3.14159), "   3.142|3.142   |"},
      {Format("%.*f", 1, 2.25), "2.3"},
      {Format("%.2f", 1e17), "100000000000000000.00"},
      {Format("%e", 1234.5), "1.23450000000000E+003"},
      {Format("%.3e", -0.000123456), "-1.23E-004"},
      {Format("%.3e", 0.0), "0.00E+000"},
      {Format("%g|%g|%g", 1.5, 1e20, 100.0), "1.5|1E20|100"},
      {Format("%g|%g", 0.0001, 0.00001), "0.0001|1E-5"},
      {Format("%.3g", 1234.5), "1.23E3"},
      {Format("%n", 1234567.891), "1,234,567.89"},
      {Format("%.0n|%n", 999.5, -0.5), "1,000|-0.50"},
      {Format("%m|%m", 1234.5, -1234.5), "$1,234.50|($1,234.50)"},
      {Format("%.0m", 2.5), "$3"},
      {Format("%f|%g", NAN, -INFINITY), "NAN|-INF"},
      {Format(comma, "%.2f|%g", 1.5, 0.25), "1,50|0,25"},
      {Format(comma, "%n", 1234.5), "1 234,50"},
      {Format(comma, "%m|%m", 1234.5, -1.0), "1 234,50 р.|-1,00 р."},
  });
}

TEST(Format, MismatchedOrMissingArgumentsRaise) {
  struct Case {
    const char* format;
    // The call is wrapped in a function so that it throws inside errorOf and not while the table
    // is being built.
    std::function<QString()> run;
    // Selects which of the two messages is expected: true when the arguments run out, false when
    // the format is malformed or the argument has the wrong type.
    bool missing;
  };
  // A star uses up an argument, so %*d with only 4 has a width but no value left and counts as
  // missing. INT_MIN is tried as a width because its magnitude doesn't fit in an int.
  const Case cases[] = {
      {"%d", [] { return Format("%d", "text"); }, false},
      {"%d", [] { return Format("%d", 1.5); }, false},
      {"%u", [] { return Format("%u", "1"); }, false},
      {"%x", [] { return Format("%x", 1.5); }, false},
      {"%s", [] { return Format("%s", 5); }, false},
      {"%s", [] { return Format("%s", nullptr); }, false},
      {"%f", [] { return Format("%f", 5); }, false},
      {"%m", [] { return Format("%m", "5"); }, false},
      {"%p", [] { return Format("%p", 5); }, false},
      {"%y", [] { return Format("%y", 5); }, false},
      {"abc%", [] { return Format("abc%", 5); }, false},
      {"%5", [] { return Format("%5", 5); }, false},
      {"%-", [] { return Format("%-", 5); }, false},
      {"%*d", [] { return Format("%*d", "x", 5); }, false},
      {"%99999999999d", [] { return Format("%99999999999d", 5); }, false},
      // Widths and precisions above 4096, written or taken from an argument.
      {"%666666666x", [] { return Format("%666666666x", 5); }, false},
      {"%4097s", [] { return Format("%4097s", "a"); }, false},
      {"%-4097d", [] { return Format("%-4097d", 1); }, false},
      {"%.4097d", [] { return Format("%.4097d", 1); }, false},
      {"%.4097f", [] { return Format("%.4097f", 1.5); }, false},
      {"%*d", [] { return Format("%*d", 100000000, 1); }, false},
      {"%*d", [] { return Format("%*d", INT_MIN, 1); }, false},
      {"%.*s", [] { return Format("%.*s", 4097, "a"); }, false},
      {"%d %d", [] { return Format("%d %d", 1); }, true},
      {"%3:s", [] { return Format("%3:s", "a"); }, true},
      {"%s", [] { return Format("%s"); }, true},
      {"%*d", [] { return Format("%*d", 4); }, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.format);
    // One arg() call fills only the %1 of the message, so a format such as %3:s is inserted as it
    // stands and its own digits aren't taken for a place marker.
    const QString expected =
        c.missing
            ? QStringLiteral("No argument for format '%1'").arg(c.format)
            : QStringLiteral("Format '%1' invalid or incompatible with argument").arg(c.format);
    EXPECT_EQ(errorOf([&] { c.run(); }), expected);
  }
}

// Negative zero prints without its sign. Scientific form starts where the whole part would need
// more than 15 digits: 999999999999999 is written out, 1e15 becomes 1E15. Digits are added only as
// needed to read back the same value, so 0.1 stays short while 0.1 + 0.2 takes 17.
TEST(FloatToStr, GeneralFormShortestThatReadsBack) {
  const FormatSettings comma = commaSettings();
  checkAll({
      {FloatToStr(0), "0"},
      {FloatToStr(-0.0), "0"},
      {FloatToStr(1.5), "1.5"},
      {FloatToStr(-1.5), "-1.5"},
      {FloatToStr(0.1), "0.1"},
      {FloatToStr(100), "100"},
      {FloatToStr(999999999999999.0), "999999999999999"},
      {FloatToStr(1e15), "1E15"},
      {FloatToStr(1e20), "1E20"},
      {FloatToStr(1.5e-7), "1.5E-7"},
      {FloatToStr(0.0001), "0.0001"},
      {FloatToStr(0.1 + 0.2), "0.30000000000000004"},
      {FloatToStr(1.0 / 3), "0.3333333333333333"},
      {FloatToStr(NAN), "NAN"},
      {FloatToStr(INFINITY), "INF"},
      {FloatToStr(1.5, comma), "1,5"},
      {FloatToStr(-2.5e-10, comma), "-2,5E-10"},
  });
  // Reading back is checked by exact equality at the ends of the double range, including the
  // smallest subnormal, 5e-324. The text has to be parsed with the settings it was written with,
  // as the second pass does with the comma.
  for (const double v : {0.1 + 0.2, 1.0 / 3, DBL_MAX, DBL_MIN, 5e-324, -123456.789e200,
                         2.0 / 3e-300, 9007199254740993.0}) {
    SCOPED_TRACE(v);
    double back = 0;
    // ASSERT stops here because back holds nothing worth comparing after a failed parse.
    ASSERT_TRUE(TryStrToFloat(FloatToStr(v), back));
    EXPECT_EQ(back, v);
    ASSERT_TRUE(TryStrToFloat(FloatToStr(v, comma), back, comma));
    EXPECT_EQ(back, v);
  }
}

// FloatToStr takes a short cut for values whose shortest form has 15 digits or fewer; it
// must give what the classic search gives: the general form at 15, 16, then 17 digits,
// the first that reads back.
TEST(FloatToStr, AgreesWithTheClassicSearch) {
  // A fixed seed lets a failure be repeated by running the same build again.
  std::mt19937_64 random(20240305);
  std::vector<double> values;
  for (int i = 0; i < 4000; ++i) {
    uint64_t bits = random();
    double v;
    // Random bits copied into a double spread the values over the whole exponent range, which
    // random numbers from an interval wouldn't do.
    std::memcpy(&v, &bits, sizeof v);
    // Infinities and NaN are dropped: NaN is unequal even to itself, so the search below could
    // never see it read back.
    if (std::isfinite(v))
      values.push_back(v);
    values.push_back(double(int64_t(random() % 100000000)) / 10000); // prices
    values.push_back(
        std::ldexp(double(int64_t(random())), -int(random() % 40))); // binary fractions
    // Doubles lie twice as close together just below a power of two as just above it, which makes
    // these values and the neighbours taken on the next line hard cases for finding the shortest
    // digits.
    values.push_back(std::ldexp(1.0, int(random() % 2000) - 1000));  // powers of two
    values.push_back(std::nextafter(std::ldexp(1.0, int(random() % 200) - 100), 0.0));
  }
  for (const double v : values) {
    QString classic;
    // If neither 15 nor 16 digits read back, classic is left holding the 17-digit form, and 17
    // significant digits are enough to identify a double.
    for (int precision = 15; precision <= 17; ++precision) {
      classic = FloatToStrF(v, ffGeneral, precision, 0);
      double back = 0;
      if (TryStrToFloat(classic, back) && back == v)
        break;
    }
    // Hexfloat prints the exact value, so a failing input can be pasted back without rounding.
    ASSERT_EQ(FloatToStr(v), classic) << std::hexfloat << v;
  }
}

// The fixed forms round the exact binary value half away from zero, at `decimals` places
// or at `precision` significant digits when that comes first. The reference takes 120
// significant digits, far past where a double's expansion could still decide a rounding
// at 18 digits or fewer, and rounds them by hand. Empty when the result needs the
// scientific form.
std::string referenceFixed(double value, int precision, int decimals) {
  // Enough room: one digit, the point, 119 decimals and an exponent such as e-308 come to 126
  // characters. The sign is left out through fabs and put back at the end.
  char text[256];
  const auto result =
      std::to_chars(text, text + sizeof text, std::fabs(value), std::chars_format::scientific, 119);
  const std::string scientific(text, result.ptr);
  const size_t e = scientific.find('e');
  std::string digits;
  // Collects the digits without the point, so that an index into them counts significant digits.
  for (size_t i = 0; i < e; ++i)
    if (scientific[i] != '.')
      digits += scientific[i];
  // The number of digits before the decimal point, zero or negative for small values: 1234.5 is
  // 1.2345e+03, which gives 4, and 0.03125 is 3.125e-02, which gives -1. Zero has no leading
  // digit, so it gets 0 here and an empty digit string below.
  int point = value == 0 ? 0 : std::stoi(scientific.substr(e + 1)) + 1;
  if (value == 0)
    digits.clear();
  // Whichever limit comes first decides how many digits stay. With 1234.5678, precision 7 and 4
  // decimals, the minimum of 7 and 8 keeps 1234567, the next digit 8 rounds it to 1234568, and the
  // output is 1234.5680.
  const int keep = std::min(precision, point + decimals);
  std::string kept = keep > 0 ? digits.substr(0, size_t(keep)) : std::string();
  // The first dropped digit settles the rounding, since 5 or more means at least half. When keep
  // is 0 that is the leading digit itself: 0.07 to one decimal keeps nothing, sees the 7 and
  // becomes 0.1. When keep is negative the value is below a tenth of the last place, so it rounds
  // to zero.
  if (keep >= 0 && size_t(keep) < digits.size() && digits[size_t(keep)] >= '5') {
    // Carries through trailing nines: 9.96 to one decimal keeps 99, which turns into 00.
    int i = int(kept.size()) - 1;
    while (i >= 0 && kept[size_t(i)] == '9')
      kept[size_t(i--)] = '0';
    if (i < 0) {
      // The carry ran past the first digit, or nothing was kept, so a new leading 1 moves the
      // point: the 00 from 9.96 becomes 100 with two whole digits, read as 10.0.
      kept.insert(kept.begin(), '1');
      ++point;
    } else {
      ++kept[size_t(i)];
    }
  }
  // Tested after rounding because a carry can add a whole digit: 9999.6 to 4 digits becomes 10000,
  // which no longer fits.
  if (point > precision)
    return std::string();
  // Positions outside the kept digits read as zero. That supplies the zeros after the point for
  // small values, where the index starts negative, and the zeros past the last significant digit.
  // For 0.03125 to 4 decimals kept is 313, and indexes -1 to 2 give 0313.
  const auto digitAt = [&](int index) {
    return index >= 0 && index < int(kept.size()) ? kept[size_t(index)] : '0';
  };
  std::string out;
  if (point <= 0)
    out = "0";
  for (int i = 0; i < point; ++i)
    out += digitAt(i);
  if (decimals > 0) {
    out += '.';
    for (int i = 0; i < decimals; ++i)
      out += digitAt(point + i);
  }
  // The sign returns only if a nonzero digit is left, so -0.00005 to two decimals is 0.00.
  if (value < 0 && kept.find_first_not_of('0') != std::string::npos)
    out.insert(out.begin(), '-');
  return out;
}

TEST(FloatToStrF, FixedFormsRoundTheExactValueHalfAwayFromZero) {
  std::mt19937_64 random(20240306);
  // 0.125, 0.375 and 2.5 are exact in binary and give true ties, while 1.005 and 2.675 only look
  // like ties in decimal. The value just under a million is there for the carry through a row of
  // nines.
  std::vector<double> values = {0.125,        0.375,   2.5,     -2.5, 1.005,
                                2.675,        1.0 / 3, 0.1,     1e-7, 123456789012.345678,
                                999999.99995, 0.00005, -0.00005};
  for (int i = 0; i < 1500; ++i) {
    values.push_back(double(int64_t(random() % 2000000000)) / 10000 - 100000); // prices
    // Small integers divided by powers of two up to 2^19 are exact, so many of them fall precisely
    // on a tie.
    values.push_back(std::ldexp(double(int64_t(random() % 100000)), -int(random() % 20)));
    // Shifting by 11 leaves 53 bits, which a double holds without rounding.
    values.push_back(std::ldexp(double(random() >> 11), -int(random() % 60)) - 1e6);
  }
  for (const double v : values) {
    for (int decimals = 0; decimals <= 8; ++decimals) {
      // The values here stay below 2^53, at most 16 whole digits, so with 18 digits the reference
      // doesn't come back empty.
      const std::string expected = referenceFixed(v, 18, decimals);
      ASSERT_EQ(FloatToStrF(v, ffFixed, 18, decimals).toStdString(), expected)
          << std::hexfloat << v << " with " << decimals << " decimals";
      // Format must give the same digits as the direct call, with the decimals passed through the
      // star.
      ASSERT_EQ(Format("%.*f", decimals, v).toStdString(), expected);
    }
    // These precisions can run out before the 4 decimals do, which tests the other rounding limit.
    for (const int precision : {4, 7, 10, 12, 15}) {
      const std::string expected = referenceFixed(v, precision, 4);
      // An empty reference means the scientific form is due, which referenceFixed doesn't model.
      if (!expected.empty()) {
        ASSERT_EQ(FloatToStrF(v, ffFixed, precision, 4).toStdString(), expected)
            << std::hexfloat << v << " to " << precision << " digits";
      }
    }
  }
}

// The last argument changes its meaning with the form. For fixed, number and currency it counts
// decimals; for exponent and general it is the least number of exponent digits, so 1e-5 with 2
// gives 1E-05. A whole part longer than the precision falls back to scientific: 123456 to 4 digits
// is 1.235E5.
TEST(FloatToStrF, FormsPrecisionAndDigits) {
  checkAll({
      {FloatToStrF(3.14159265, ffGeneral, 8, 0), "3.1415927"},
      {FloatToStrF(1234.5678, ffFixed, 15, 2), "1234.57"},
      {FloatToStrF(1234.5678, ffNumber, 15, 1), "1,234.6"},
      {FloatToStrF(-1234.5678, ffCurrency, 15, 2), "($1,234.57)"},
      {FloatToStrF(1234.5678, ffExponent, 4, 2), "1.235E+03"},
      {FloatToStrF(123456.0, ffFixed, 4, 2), "1.235E5"},
      {FloatToStrF(1e-5, ffGeneral, 15, 2), "1E-05"},
  });
}

TEST(TryStrToFloat, BothDecimalSeparators) {
  const FormatSettings comma = commaSettings();
  struct Case {
    const char* text;
    bool commaDecimal;
    bool ok;
    double value;
  };
  // Blanks around the number are accepted, and so are digits on just one side of the point.
  // Grouping characters, hex and "inf" are refused. A number too small for a double reads as 0,
  // but one too large fails.
  const Case cases[] = {
      {"1.5", false, true, 1.5},   {" 1.5\t", false, true, 1.5},   {"1,5", true, true, 1.5},
      {"1,5", false, false, 0},    {"1.5", true, false, 0},        {"-.5", false, true, -0.5},
      {"5.", false, true, 5},      {"+2", false, true, 2},         {"1e3", false, true, 1000},
      {"1E-2", false, true, 0.01}, {"-1,25e+2", true, true, -125}, {"1e-400", false, true, 0},
      {"1e400", false, false, 0},  {"", false, false, 0},          {"  ", false, false, 0},
      {".", false, false, 0},      {"e5", false, false, 0},        {"1e", false, false, 0},
      {"1e+", false, false, 0},    {"1 000", false, false, 0},     {"1,000.5", false, false, 0},
      {"--1", false, false, 0},    {"0x10", false, false, 0},      {"inf", false, false, 0},
      {"1.5.", false, false, 0},   {"12a", false, false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // No case expects -99, so a call that reports success without storing a result is noticed.
    double value = -99;
    EXPECT_EQ(TryStrToFloat(QString::fromUtf8(c.text), value,
                            c.commaDecimal ? comma : FormatSettings::Invariant()),
              c.ok);
    // The value is compared only after success; what a failed parse leaves behind isn't pinned
    // down.
    if (c.ok) {
      EXPECT_DOUBLE_EQ(value, c.value);
    }
  }
  EXPECT_EQ(StrToFloat("2.5"), 2.5);
  EXPECT_EQ(errorOf([] { StrToFloat("2,5"); }),
            QStringLiteral("'2,5' is not a valid floating point value"));
}

TEST(StrToInt, Int64AndUInt64Limits) {
  struct Case {
    const char* text;
    bool ok;
    int64_t value;
  };
  // Hex is written with $ or 0x and may carry a sign, so -$10 is -16. $8000000000000000 would fit
  // in 64 bits but is above INT64_MAX, and it must fail and not wrap to a negative number.
  const Case signedCases[] = {
      {"9223372036854775807", true, INT64_MAX},
      {"-9223372036854775808", true, INT64_MIN},
      {"9223372036854775808", false, 0},
      {"-9223372036854775809", false, 0},
      {"99999999999999999999999", false, 0},
      {" 42 ", true, 42},
      {"+7", true, 7},
      {"-0", true, 0},
      {"$7FFFFFFFFFFFFFFF", true, INT64_MAX},
      {"$8000000000000000", false, 0},
      {"0x1f", true, 31},
      {"-$10", true, -16},
      {"", false, 0},
      {"-", false, 0},
      {"$", false, 0},
      {"1.0", false, 0},
      {"12a", false, 0},
      {"1 2", false, 0},
  };
  for (const auto& c : signedCases) {
    SCOPED_TRACE(c.text);
    int64_t value = -99;
    EXPECT_EQ(TryStrToInt64(c.text, value), c.ok);
    if (c.ok) {
      EXPECT_EQ(value, c.value);
    }
  }
  struct UCase {
    const char* text;
    bool ok;
    uint64_t value;
  };
  // The unsigned form refuses -1 but takes -0, whose value is in range.
  const UCase unsignedCases[] = {
      {"18446744073709551615", true, UINT64_MAX},
      {"18446744073709551616", false, 0},
      {"$FFFFFFFFFFFFFFFF", true, UINT64_MAX},
      {"$10000000000000000", false, 0},
      {"-1", false, 0},
      {"-0", true, 0},
      {"0", true, 0},
  };
  for (const auto& c : unsignedCases) {
    SCOPED_TRACE(c.text);
    uint64_t value = 99;
    EXPECT_EQ(TryStrToUInt64(c.text, value), c.ok);
    if (c.ok) {
      EXPECT_EQ(value, c.value);
    }
  }
  // The int form has to check its own, narrower range: 2147483648 is a good 64-bit number but one
  // more than INT_MAX.
  int narrow = 0;
  EXPECT_TRUE(TryStrToInt("-2147483648", narrow));
  EXPECT_EQ(narrow, INT_MIN);
  EXPECT_FALSE(TryStrToInt("2147483648", narrow));
  EXPECT_EQ(StrToInt64("-12"), -12);
  EXPECT_EQ(StrToUInt64("12"), 12u);
  EXPECT_EQ(errorOf([] { StrToInt64("abc"); }),
            QStringLiteral("'abc' is not a valid integer value"));
  // A number out of range raises the same message as text that isn't a number at all.
  EXPECT_EQ(errorOf([] { StrToInt("2147483648"); }),
            QStringLiteral("'2147483648' is not a valid integer value"));
}

TEST(Currency, TextBothWaysExactWithRounding) {
  const FormatSettings comma = commaSettings();
  // Amounts are integers counting ten-thousandths, so 15000 is 1.5, and trailing zeros are
  // dropped. INT64_MIN has its own case because its magnitude doesn't fit in int64_t.
  checkAll({
      {CurrToStr(0), "0"},
      {CurrToStr(15000), "1.5"},
      {CurrToStr(1000000), "100"},
      {CurrToStr(-1), "-0.0001"},
      {CurrToStr(500), "0.05"},
      {CurrToStr(100010), "10.001"},
      {CurrToStr(-1230000), "-123"},
      {CurrToStr(99999), "9.9999"},
      {CurrToStr(INT64_MAX), "922337203685477.5807"},
      {CurrToStr(INT64_MIN), "-922337203685477.5808"},
      {CurrToStr(-15000, comma), "-1,5"},
  });
  struct Case {
    const char* text;
    bool commaDecimal;
    bool ok;
    int64_t scaled;
  };
  // A fifth decimal is rounded half away from zero: -1.23455 is -12345.5 units and becomes -12346.
  // The limits need 19 digits, more than a double can carry, so the result must be exact. Range is
  // judged after rounding: 922337203685477.58075 would round up past INT64_MAX and is refused.
  const Case cases[] = {
      {"1.5", false, true, 15000},
      {"1,5", true, true, 15000},
      {"1,5", false, false, 0},
      {" 2 ", false, true, 20000},
      {".5", false, true, 5000},
      {"0.00005", false, true, 1},
      {"-0.00005", false, true, -1},
      {"0.00004999", false, true, 0},
      {"1.23456", false, true, 12346},
      {"-1.23455", false, true, -12346},
      {"12.3456789", false, true, 123457},
      {"0.99995", false, true, 10000},
      {"1e2", false, true, 1000000},
      {"1.5e-3", false, true, 15},
      {"922337203685477.5807", false, true, INT64_MAX},
      {"922337203685477.5808", false, false, 0},
      {"922337203685477.58075", false, false, 0},
      {"-922337203685477.5808", false, true, INT64_MIN},
      {"-922337203685477.5809", false, false, 0},
      {"100000000000000000000", false, false, 0},
      {"", false, false, 0},
      {"abc", false, false, 0},
      {"1.2.3", false, false, 0},
      {"1e", false, false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    int64_t scaled = -99;
    EXPECT_EQ(TryStrToCurr(c.text, scaled, c.commaDecimal ? comma : FormatSettings::Invariant()),
              c.ok);
    if (c.ok) {
      EXPECT_EQ(scaled, c.scaled);
    }
  }
  for (const int64_t v : {int64_t(0), int64_t(1), int64_t(-123456789), INT64_MAX, INT64_MIN}) {
    SCOPED_TRACE(v);
    EXPECT_EQ(StrToCurr(CurrToStr(v, comma), comma), v);
  }
}

TEST(FormatSettings, InvariantDefaults) {
  const FormatSettings& s = FormatSettings::Invariant();
  // Equal addresses show that repeated calls return one shared object.
  EXPECT_EQ(&s, &FormatSettings::Invariant());
  EXPECT_EQ(s.DecimalSeparator, u'.');
  EXPECT_EQ(s.ThousandSeparator, u',');
  EXPECT_EQ(s.DateSeparator, u'/');
  EXPECT_EQ(s.TimeSeparator, u':');
  EXPECT_EQ(s.ShortDateFormat, QStringLiteral("MM/dd/yyyy"));
  EXPECT_EQ(s.LongTimeFormat, QStringLiteral("hh:nn:ss"));
  EXPECT_EQ(s.CurrencyString, QStringLiteral("$"));
  EXPECT_EQ(s.CurrencyDecimals, 2);
  // Month and day names are indexed from 0, and the week starts with Sunday.
  EXPECT_EQ(s.LongMonthNames[11], QStringLiteral("December"));
  EXPECT_EQ(s.ShortDayNames[0], QStringLiteral("Sun"));
}

TEST(FormatSettings, FromLocaleTranslatesQtPatterns) {
  // The expected values come from the locale data that Qt carries, so they can change with a Qt
  // upgrade even if the translation does not.
  const FormatSettings ru = FormatSettings::fromLocale(QLocale(QLocale::Russian, QLocale::Russia));
  EXPECT_EQ(ru.DecimalSeparator, u',');
  EXPECT_EQ(ru.ListSeparator, u';');
  EXPECT_EQ(ru.DateSeparator, u'.');
  EXPECT_EQ(ru.TimeSeparator, u':');
  // The pattern keeps / as the place of the separator while DateSeparator holds the real
  // character, a dot here. Minutes are written as n in the time patterns, which leaves m for
  // months.
  EXPECT_EQ(ru.ShortDateFormat, QStringLiteral("dd/mm/yyyy"));
  EXPECT_EQ(ru.ShortTimeFormat, QStringLiteral("hh:nn"));
  EXPECT_EQ(ru.LongTimeFormat, QStringLiteral("hh:nn:ss"));
  EXPECT_EQ(ru.LongMonthNames[0], QStringLiteral("января"));
  EXPECT_EQ(ru.LongDayNames[0], QStringLiteral("воскресенье"));
  EXPECT_EQ(ru.CurrencyString, QStringLiteral("₽"));
  EXPECT_EQ(ru.CurrencyFormat, 3);
  EXPECT_EQ(ru.NegCurrFormat, 8);
  EXPECT_EQ(ru.CurrencyDecimals, 2);
  // Shows that settings taken from a locale work in Format just like settings filled in by hand.
  EXPECT_EQ(Format(ru, "%.2f", 1.5), QStringLiteral("1,50"));

  const FormatSettings us =
      FormatSettings::fromLocale(QLocale(QLocale::English, QLocale::UnitedStates));
  EXPECT_EQ(us.DecimalSeparator, u'.');
  EXPECT_EQ(us.ListSeparator, u',');
  EXPECT_EQ(us.ShortDateFormat, QStringLiteral("m/d/yy"));
  // The 12-hour clock marker is spelled ampm in these patterns.
  EXPECT_EQ(us.ShortTimeFormat, QStringLiteral("h:nn ampm"));
  EXPECT_EQ(us.LongDateFormat, QStringLiteral("dddd, mmmm d, yyyy"));
  EXPECT_EQ(us.CurrencyFormat, 0);
  EXPECT_EQ(us.NegCurrFormat, 0);

  const FormatSettings de = FormatSettings::fromLocale(QLocale(QLocale::German, QLocale::Germany));
  EXPECT_EQ(de.ThousandSeparator, u'.');
  EXPECT_EQ(de.ShortDateFormat, QStringLiteral("dd/mm/yy"));
  EXPECT_EQ(de.LongMonthNames[2], QStringLiteral("März"));
  EXPECT_EQ(de.CurrencyFormat, 3);
  EXPECT_EQ(de.NegCurrFormat, 8);
}
