#pragma once
// The settings of a run of the terminal against the local exchange (tools/exchange-sim): the
// demo trader's connection profile in config.xml and the credentials file of the logon.
// scripts/run writes them through tools/demo-setup; tests call WriteDemoSettings directly.
//
// config.xml goes to the settings manager's application-data folder, which follows
// XDG_CONFIG_HOME (else HOME): the caller points those at the run's own folder first. The
// profile "Local exchange" is a direct connection to both engines, its channel TLS checked
// against `CaFile` ("Encrypt.CAFile"); AutoLogon is on.

#include <QString>

struct TDemoSettings {
  // "HOST:PORT" of the trading and the clearing engine.
  QString TradingAddress;
  QString ClearingAddress;
  QString ServerName = QStringLiteral("EXSIM-FX");
  // PEM file of the authority the exchange's certificate must lead to.
  QString CaFile;
  // The credentials file to write (mode 0600; it must not exist yet).
  QString CredentialsFile;
  QString User = QStringLiteral("MU0001");
  // The demo user's password; wiped by WriteDemoSettings.
  QString Password;
};

inline const QString kDemoProfileName = QStringLiteral("Local exchange");

// Writes config.xml and the credentials file; returns the path of config.xml. Exception when
// an address is not "HOST:PORT", a file cannot be written or the credentials file exists.
// Needs the application object and StartCurrencyEdition.
QString WriteDemoSettings(TDemoSettings& settings);
