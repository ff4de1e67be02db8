/*
 * Runs a fixed table of named checks over code page conversion, assertions, formatting, dates,
 * variants and XML, and prints a result line for each to the caller's stream. A check is a lambda
 * that returns true on success. A std::exception that escapes one is printed and counted as a
 * failure, so the checks after it still run.
 */
#include "SelfCheck.h"

#include "DateTime.h"
#include "Exception.h"
#include "Format.h"
#include "Variant.h"
#include "Win1251Text.h"
#include "Xml.h"

#include <QTextStream>
#include <functional>

namespace {

struct Check {
  const char* name;
  std::function<bool()> run;
};

} // namespace

bool RunRtlSelfCheck(QTextStream& out) {
  const Check checks[] = {
      {"code page 1251 round trip",
       [] {
         // All 256 byte values go through, so two bytes that decoded to the same character, or one
         // that was lost, would break the equality.
         QByteArray all(256, '\0');
         for (int i = 0; i < 256; ++i)
           all[i] = char(i);
         return StringToWin1251(Win1251ToString(all)) == all;
       }},
      {"assertions raise",
       [] {
         try {
           check(false, "expected");
         } catch (const EAssertionFailed& e) {
           return e.Message() == QStringLiteral("expected");
         }
         return false;
       }},
      {"format with index, width and precision",
       [] {
         // An explicit index also moves the position for what follows: "%2:s" takes "ok", "%1:x"
         // steps back to 255 and gives FF, and the plain "%s" after it continues with argument 2,
         // "ok" again. "%6.2f" pads 3.14 to six characters.
         return Format("[%.2d/%2:s] %1:x %s|%6.2f", 7, 255, "ok", 3.14159) ==
                "[07/ok] FF ok|  3.14";
       }},
      {"date round trip before the epoch",
       [] {
         // Day 0 is 1899-12-30, so this date is day -1. The time of day counts away from zero:
         // 06:00 is 0.25, giving -1.25 and not -0.75.
         const TDateTime v = EncodeDateTime(1899, 12, 29, 6, 0, 0, 0);
         return v.Value == -1.25 && ISO8601ToDate(DateToISO8601(v)) == v &&
                FormatDateTime("yyyy-mm-dd hh:nn", v) == QStringLiteral("1899-12-29 06:00");
       }},
      {"variants: Empty, Null, exact currency, cast errors",
       [] {
         const Variant price(Currency::FromScaled(1000)); // 0.1
         bool castRaised = false;
         try {
           VarAsType(Variant(QStringLiteral("x")), varInteger);
         } catch (const EVariantTypeCastError& e) {
           castRaised = e.Message() == QStringLiteral("Could not convert variant of type "
                                                      "(UnicodeString) into type (Integer)");
         }
         // Empty equals 0 but not Null, and Null carries through an addition. Three times 0.1 must
         // be exactly 0.3, which binary floating point would miss.
         return !(Variant() == Null()) && Variant() == Variant(0) &&
                VarIsNull(Null() + Variant(1)) &&
                price + price + price == Variant(Currency::FromScaled(3000)) &&
                VarToStr(price * Variant(3)) == QStringLiteral("0.3") && castRaised;
       }},
      {"xml in windows-1251 with character references",
       [] {
         // "Счёт ✓": the check mark is outside the code page.
         const QString text = QString::fromUtf8("\xD0\xA1\xD1\x87\xD1\x91\xD1\x82 \xE2\x9C\x93");
         TXmlDocument doc(QStringLiteral("Settings"));
         doc.DocumentElement()
             .AppendChild(QStringLiteral("Account"))
             .SetAttribute(QStringLiteral("Name"), text);
         const QByteArray bytes = doc.SaveToBytes();
         const TXmlDocument back = TXmlDocument::LoadFromBytes(bytes);
         // The four letters must appear as single code page bytes, and the check mark, U+2713, as
         // the decimal reference 10003.
         return bytes.contains("Name=\"\xD1\xF7\xB8\xF2 &#10003;\"") &&
                back.DocumentElement()
                        .Child(QStringLiteral("Account"))
                        .Attribute(QStringLiteral("Name")) == text;
       }},
  };
  int failed = 0;
  for (const auto& c : checks) {
    // Stays false when run() throws, so the check is reported as failed.
    bool ok = false;
    try {
      ok = c.run();
    } catch (const std::exception& e) {
      out << "  error: " << e.what() << Qt::endl;
    }
    out << (ok ? "ok    " : "FAIL  ") << c.name << Qt::endl;
    failed += ok ? 0 : 1;
  }
  out << (std::size(checks) - failed) << " passed, " << failed << " failed" << Qt::endl;
  return failed == 0;
}
