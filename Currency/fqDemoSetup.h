#pragma once
// The settings of a run of the terminal against the local exchange (tools/exchange-sim): the
// demo trader's connection profile in config.xml and the file holding the trader's password,
// which the terminal reads from its command line's "-user MU0001 -password @FILE", and the
// trader's profile with the boards a logon with "-noselectboards" takes unasked.
// scripts/run writes them through tools/demo-setup; tests call WriteDemoSettings directly.
//
// config.xml goes to the settings manager's application-data folder, which follows
// XDG_CONFIG_HOME (else HOME): the caller points those at the run's own folder first. The
// profile "Local exchange" is a direct connection to both engines, its channel TLS checked
// against `CaFile` ("Encrypt.CAFile"); AutoLogon is on.

#include <QString>
#include <QStringList>

struct TDemoSettings {
  // "HOST:PORT" of the trading and the clearing engine.
  QString TradingAddress;
  QString ClearingAddress;
  QString ServerName = QStringLiteral("EXSIM-FX");
  // PEM file of the authority the exchange's certificate must lead to.
  QString CaFile;
  // The password file to write: the password's one line (mode 0600; it must not exist yet).
  QString PasswordFile;
  QString User = QStringLiteral("MU0001");
  // The demo user's password; wiped by WriteDemoSettings.
  QString Password;
  // The boards stored in the user's profile: those of the local exchange's currency market.
  QStringList Boards = {QStringLiteral("CETS"), QStringLiteral("CNGD"), QStringLiteral("TRAN")};
};

inline const QString kDemoProfileName = QStringLiteral("Local exchange");

// The command line of the terminal logging the demo trader on with the password of
// `passwordFile` and the stored boards, unasked ("-noselectboards"); the program's name first.
QStringList DemoCommandLine(const QString& passwordFile,
                            const QString& user = QStringLiteral("MU0001"));

// Writes config.xml and the password file; returns the path of config.xml. Exception when an
// address is not "HOST:PORT", a file cannot be written or the password file exists.
// Needs the application object and StartCurrencyEdition.
QString WriteDemoSettings(TDemoSettings& settings);
