#include "SelfCheck.h"

#include "DateTime.h"
#include "Exception.h"
#include "Format.h"
#include "Win1251Text.h"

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
         return Format("[%.2d/%2:s] %1:x %s|%6.2f", 7, 255, "ok", 3.14159) ==
                "[07/ok] FF ok|  3.14";
       }},
      {"date round trip before the epoch",
       [] {
         const TDateTime v = EncodeDateTime(1899, 12, 29, 6, 0, 0, 0);
         return v.Value == -1.25 && ISO8601ToDate(DateToISO8601(v)) == v &&
                FormatDateTime("yyyy-mm-dd hh:nn", v) == QStringLiteral("1899-12-29 06:00");
       }},
  };
  int failed = 0;
  for (const auto& c : checks) {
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
