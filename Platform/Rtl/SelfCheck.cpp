#include "SelfCheck.h"

#include "Exception.h"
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
