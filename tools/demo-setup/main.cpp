// Writes the settings of a terminal run against the local exchange (Currency/fqDemoSetup.h):
// config.xml in the settings folder that XDG_CONFIG_HOME (else HOME) names, and the password
// file the terminal's "-password @FILE" names. The password is read from the first line of
// standard input, so that it appears on no command line.
//
//   demo-setup --trading HOST:PORT --clearing HOST:PORT --ca-file FILE --password-file FILE
//              [--exe-folder DIR] [--user ID] < password
//
// Prints the path of config.xml. Exit codes: 0 done, 1 writing failed, 2 wrong command line.

#include "Currency/fqDemoSetup.h"
#include "Currency/fqSettings.h"
#include "Platform/Rtl/Exception.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTextStream>

#include <iostream>
#include <string>

int main(int argc, char* argv[]) {
  QCoreApplication app(argc, argv);
  // The settings folder is named after the terminal, whose settings these are.
  QCoreApplication::setApplicationName(QStringLiteral("tradeterm"));
  QTextStream out(stdout);
  QTextStream err(stderr);
  QCommandLineParser parser;
  const QCommandLineOption trading(QStringLiteral("trading"), QStringLiteral("Trading engine."),
                                   QStringLiteral("HOST:PORT"));
  const QCommandLineOption clearing(QStringLiteral("clearing"), QStringLiteral("Clearing engine."),
                                    QStringLiteral("HOST:PORT"));
  const QCommandLineOption caFile(QStringLiteral("ca-file"),
                                  QStringLiteral("PEM file of the exchange's CA."),
                                  QStringLiteral("FILE"));
  const QCommandLineOption passwordFile(QStringLiteral("password-file"),
                                        QStringLiteral("Password file to create (mode 0600)."),
                                        QStringLiteral("FILE"));
  const QCommandLineOption exeFolder(QStringLiteral("exe-folder"),
                                     QStringLiteral("The terminal's folder."),
                                     QStringLiteral("DIR"));
  const QCommandLineOption user(QStringLiteral("user"), QStringLiteral("User (MU0001)."),
                                QStringLiteral("ID"));
  parser.addOptions({trading, clearing, caFile, passwordFile, exeFolder, user});
  if (!parser.parse(QCoreApplication::arguments()) || !parser.positionalArguments().isEmpty() ||
      !parser.isSet(trading) || !parser.isSet(clearing) || !parser.isSet(caFile) ||
      !parser.isSet(passwordFile)) {
    err << "demo-setup: " << (parser.errorText().isEmpty() ? "options missing" : parser.errorText())
        << "\n"
        << parser.helpText();
    return 2;
  }
  const QString folder = parser.value(exeFolder);
  SetSettingsManagerFactory([folder]() -> std::unique_ptr<TTarvoSettingsManager> {
    return CreateGVSettingsManager(folder, {QStringLiteral("tradeterm")});
  });
  TDemoSettings settings;
  settings.TradingAddress = parser.value(trading);
  settings.ClearingAddress = parser.value(clearing);
  settings.CaFile = parser.value(caFile);
  settings.PasswordFile = parser.value(passwordFile);
  if (parser.isSet(user))
    settings.User = parser.value(user);
  std::string line;
  std::getline(std::cin, line);
  settings.Password = QString::fromStdString(line);
  std::fill(line.begin(), line.end(), '\0');
  if (settings.Password.isEmpty()) {
    err << "demo-setup: no password on standard input\n";
    return 2;
  }
  try {
    out << WriteDemoSettings(settings) << Qt::endl;
    FreeSettingsManager();
  } catch (const Exception& e) {
    err << "demo-setup: " << e.Message() << Qt::endl;
    return 1;
  }
  return 0;
}
