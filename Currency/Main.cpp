// Program entry of the terminal.

#include "Platform/Rtl/SelfCheck.h"

#include <QCoreApplication>
#include <QTextStream>
#include <cstdio>

int main(int argc, char* argv[]) {
  QCoreApplication app(argc, argv);
  QCoreApplication::setApplicationName(QStringLiteral("tradeterm"));
  QCoreApplication::setApplicationVersion(QStringLiteral(TT_VERSION));
  QTextStream out(stdout);
  const QStringList args = QCoreApplication::arguments();
  if (args.contains(QStringLiteral("--version"))) {
    out << "tradeterm " << TT_VERSION << Qt::endl;
    return 0;
  }
  if (args.contains(QStringLiteral("--self-check")))
    return RunRtlSelfCheck(out) ? 0 : 1;
  out << "usage: tradeterm --version | --self-check" << Qt::endl;
  return 2;
}
