#pragma once
// The currency edition's plug-ins: the packages it knows, and the credentials it hands to the
// plug-ins that sign on to outside services ("VqePlugin", "ChatPlugin").
//
// The credentials are settings of the installation, never part of the program: the file
// "PluginCredentials.ini" of the settings folder, which only its owner may read or change
// (mode 0600 or 0400; any other file is refused). It holds UTF-8 lines "Name=Value"; blank
// lines and lines starting with "#" or ";" are skipped, blanks around names and values are
// dropped. The names, each at most once:
//
//   ClientSecret         the production secret: 32 letters and digits
//   TestClientSecret     the test environment's secret: 32 letters and digits
//   CAClientID           with the switch "VqeCA": the production identifier, in GUID form
//   CAClientSecret       with the switch "VqeCA": the production secret, in GUID form
//   TestCAClientID       with the switch "VqeCA": the test environment's identifier
//   TestCAClientSecret   with the switch "VqeCA": the test environment's secret
//
// (GUID form: 8-4-4-4-12 hexadecimal digits, braces optional.) A secret is never logged or
// shown: a refusal names the file, the line and the reason only.

#include "Core/Plugins/zoPlugins.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <vector>

struct TPluginCredentials {
  QString ClientSecret;
  QString TestClientSecret;
  QString CAClientID;
  QString CAClientSecret;
  QString TestCAClientID;
  QString TestCAClientSecret;
  // Overwrites the secrets in memory.
  void Wipe();
};

// The credentials of `bytes` (the file's content); `source` names it in a refusal. Raises
// Exception for a line without "=", an unknown or repeated name, a value of the wrong form.
TPluginCredentials ParsePluginCredentials(const QByteArray& bytes, const QString& source);
// The credentials file: refused (Exception) unless it is a regular file of the user's that
// nobody else may read or change; its lines as ParsePluginCredentials reads them.
TPluginCredentials ReadPluginCredentials(const QString& fileName);
// The file's name in `settingsFolder`.
QString PluginCredentialsFile(const QString& settingsFolder);

// The identifier and secret the plug-ins sign on with: the production or the test
// environment's; in GUID form when the command line has the switch "VqeCA".
class TVqeFeatureFlag {
 public:
  TVqeFeatureFlag(const TPluginCredentials& credentials, bool testEnvironment, bool ca)
      : fCredentials(credentials), fTest(testEnvironment), fCA(ca) {}
  // Whether the command line carries "VqeCA" ("-VqeCA" or "/VqeCA").
  static bool CAFromCommandLine(const QStringList& arguments);
  QString ClientID() const;
  QString ClientSecret() const;

 private:
  const TPluginCredentials& fCredentials;
  bool fTest;
  bool fCA;
};

// What one plug-in is handed.
struct TPluginSetupEntry {
  QString Plugin;
  QString Params;
};
// The JSON object {"GrantType": ..., "ClientID": ..., "ClientSecret": ...}, every value
// escaped as JSON needs it.
QString PluginCredentialsFragment(const QString& grantType, const QString& clientID,
                                  const QString& clientSecret);
// The setups of "VqePlugin" (grant type "client_credentials") and "ChatPlugin" (grant type
// "password", with no user password) over `flag`.
std::vector<TPluginSetupEntry> PluginSetups(const TVqeFeatureFlag& flag);

class TGvPluginManager : public TPluginManager {
 public:
  // `credentialsFile`: read when a plug-in that needs it is loaded; `arguments`: the command
  // line ("VqeCA"); `testEnvironment`: the test environment's identifier and secret.
  TGvPluginManager(TComponent* owner, const QString& applicationFolder, QString credentialsFile,
                   QStringList arguments, bool testEnvironment);

  // The packages the edition knows.
  static const QStringList& KnownPackages();

 protected:
  void RegisterKnownPlugins() override;
  void SetupPlugins() override;

 private:
  bool HasPlugin(const QString& name) const;

  QString fCredentialsFile;
  QStringList fArguments;
  bool fTestEnvironment;
};
