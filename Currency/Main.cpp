// Program entry of the terminal.
//
// Without arguments, or with the terminal's switches ("-layout FILE", ...), it starts the
// currency edition's main window and returns when the window closes. Exit codes of the
// options: 0 done, 1 the self-check failed, 2 the command line is wrong.

#include "Currency/fqShell.h"
#include "Currency/zoVersion.h"
#include "Platform/Rtl/SelfCheck.h"
#include "Platform/Ui/PlatformEntry.h"
#include "libraries/Rvs/Source/Grid/RvsStylers.h"
#include "libraries/TarvoControls/Source/FileSysInfo.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTextStream>
#include <cstdio>
#include <string_view>

namespace {

// Whether the command line is for the main window: empty, or beginning with one of the
// terminal's switches ("-" or "/" and a name, as "-layout FILE"). The options begin with "--"
// (and "-h"); anything else is a mistake the option parser names.
bool ForMainWindow(int argc, char* argv[]) {
  if (argc <= 1)
    return true;
  const std::string_view first(argv[1]);
  if (first.size() < 2 || first.starts_with("--") || first == "-h")
    return false;
  return first.front() == '-' || first.front() == '/';
}

} // namespace

int main(int argc, char* argv[]) {
  // Before the application object: it picks the platform.
  PreferPlacementPlatform();
  if (ForMainWindow(argc, argv))
    return RunMainWindow(argc, argv);
  QCoreApplication app(argc, argv);
  QCoreApplication::setApplicationName(QStringLiteral("tradeterm"));
  // Start-up registrations, in the system's order.
  RegisterActionStylers();
  // The version texts come from the program's version resource.
  ApplyVersionInfo();
  const QString productVersion = QCoreApplication::applicationVersion();
  QTextStream out(stdout);
  QTextStream err(stderr);

  QCommandLineParser parser;
  parser.setApplicationDescription(
      QStringLiteral("The trading terminal. Without options it opens its main window; the "
                     "options print its version or check its run-time layer."));
  const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                QStringLiteral("Show this text."));
  const QCommandLineOption version(QStringLiteral("version"), QStringLiteral("Print the version."));
  const QCommandLineOption selfCheck(
      QStringLiteral("self-check"),
      QStringLiteral("Check the run-time layer, one line per check; exit 1 when one fails."));
  parser.addOptions({help, version, selfCheck});

  const auto wrong = [&](const QString& text) {
    err << "tradeterm: " << text << "\nrun 'tradeterm --help' for the options" << Qt::endl;
    return 2;
  };
  if (!parser.parse(QCoreApplication::arguments()))
    return wrong(parser.errorText());
  if (!parser.positionalArguments().isEmpty())
    return wrong(QStringLiteral("unexpected argument '%1'").arg(parser.positionalArguments()[0]));
  if (parser.isSet(help)) {
    out << parser.helpText();
    return 0;
  }
  if (parser.isSet(version)) {
    out << "tradeterm " << productVersion;
    if (const QString flags = AppStringFileInfo(viFlags); !flags.isEmpty())
      out << " (" << flags << ")";
    out << Qt::endl;
    return 0;
  }
  if (parser.isSet(selfCheck))
    return RunRtlSelfCheck(out) ? 0 : 1;
  err << parser.helpText();
  return 2;
}
