// The what's-new marker file: whatever it holds, the rule answers, and it empties the
// marker only when the file names the program.
//
// Input: one selector byte (bit 0: an empty program path), then the file's content.

#include "fuzz/FuzzSupport.h"

#include "Core/MainForm/zoBaseMainFormNotices.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const fuzz::TInput input(data, size);
  const QString program =
      (input.Selector & 1) != 0 ? QString() : QStringLiteral("/opt/tradeterm/bin/tradeterm");
  const QByteArray content = input.Bytes();
  if (WhatsNewMarkerEmptied(content, program))
    fuzz::Expect(program.isEmpty() || QString::fromUtf8(content).contains(program),
                 "emptied without naming the program");
  return 0;
}
