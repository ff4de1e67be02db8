// The connection INI beside the executable: the endpoint defaults of each kind of
// connection ("[LOKT]", "[LOKT-<kind>]" with Server, Service, Broadcast, PrefBroadcast) read
// over the built-in ones. Every value read is one trimmed line.
//
// Input: one selector byte (bits 0-1 choose the kind: the trading system's "KQ" or another
// one), then the INI file.

#include "fuzz/FuzzSupport.h"

#include "Base/zoKQSettings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

bool OneTrimmedLine(const QString& text) {
  return !text.contains(u'\n') && !text.contains(u'\r') && text == text.trimmed();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const fuzz::TInput input(data, size);
  static QTemporaryDir folder;
  if (!folder.isValid())
    return 0;
  const QString path = QDir(folder.path()).filePath(QStringLiteral("tradeterm.ini"));
  {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
      return 0;
    file.write(input.Bytes());
  }
  SetConnectionIniFile(path);
  static const QString kinds[] = {QStringLiteral("KQ"), QStringLiteral("FO"), QStringLiteral("CLR"),
                                  QStringLiteral("kq")};
  const TTarvoLoktConfig config(kinds[input.Selector & 3]);
  for (const QString* value :
       {&config.Server, &config.Service, &config.Broadcast, &config.PrefBroadcast})
    fuzz::Expect(OneTrimmedLine(*value), "an INI value that is not one trimmed line");
  SetConnectionIniFile(QString());
  return 0;
}
