// The connection parameter file beside the executable read into the parameter block of a
// logon: every line of a block that passes the check must stay one name=value line.
//
// Input: one selector byte (bit 0: the bridge section "KQAP" instead of the direct one
// "LOKT"), then the parameter file.

#include "fuzz/FuzzSupport.h"

#include "Core/MainForm/zoBaseMainFormParams.h"
#include "Platform/Rtl/Exception.h"

namespace {

bool OneLine(const QString& text) {
  return !text.contains(u'\r') && !text.contains(u'\n') && !text.contains(QChar(0));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const fuzz::TInput input(data, size);
  const bool bridge = (input.Selector & 1) != 0;
  const QStringList section = ParamFileSectionLines(input.Bytes(), bridge ? QStringLiteral("KQAP")
                                                                          : QStringLiteral("LOKT"));
  for (const QString& line : section)
    fuzz::Expect(line.indexOf(u'=') > 0, "a section line without a name");

  QStringList params = section;
  try {
    CheckConnectParams(params);
  } catch (const Exception&) {
    return 0;
  }
  // The editing rules keep the block one line per parameter and leave one line per name
  // they replace.
  ReplaceParam(params, QStringLiteral("Accept"), QStringLiteral("NewStructure"));
  AppendParamIfAbsent(params, QStringLiteral("Transport"), QStringLiteral("Orvane"));
  ReplaceParam(params, QStringLiteral("IfaceName"), {});
  fuzz::Expect(IndexOfParam(params, QStringLiteral("IfaceName")) < 0, "IfaceName left in");
  fuzz::Expect(params.count(QStringLiteral("Accept=NewStructure")) == 1, "Accept not replaced");
  for (const QString& line : params)
    fuzz::Expect(OneLine(line), "a line break in a checked block");
  return 0;
}
