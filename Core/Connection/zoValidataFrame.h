#pragma once
// Validata authorisation of a bridge connection: the per-profile configuration
// (TValidataConfig), the rules of its settings page (TValidataPage, headless; the frame
// TfrmValidata shows it) and the lines it adds to the connection parameter block.
//
// The configuration is stored with the endpoint's element:
//   <bridge ... secure="1"><validata profilename="zpki:Name" noldap="1" nocrlupdate="0"/></bridge>
// GUI thread only. The provider's settings file is read afresh on every call.

#include "Base/zoKQSettings.h"

#include <QString>
#include <QStringList>
#include <functional>

class TStringList;

class TValidataConfig : public TCryptoConfig {
 public:
  // The chosen profile with its library prefix ("zpki:..."); empty when Validata is not used.
  QString ProfileName;
  // Use no LDAP certificate stores.
  bool NoLdap = false;
  // Do not update revocation lists automatically.
  bool NoCrlUpdate = false;
  // Encrypt the channel.
  bool Secure = true;

  void AssignTo(TCryptoConfig& target) const override;
  void Load(const TXmlNode& element) override;
  void Save(TXmlNode element) const override;
  // Writes "Signing", "Signing.ProfileName", "Signing.InitFlags" and "Encrypt".
  void Exec(TStringList& params) const override;
  bool Enabled() const override { return !ProfileName.isEmpty(); }
};

// The profile value as the parameter block carries it: in double quotes, inner quotes
// doubled, when it holds a quote or starts or ends with a blank; otherwise unchanged. The
// client library's reader undoes it.
QString QuotedProfileName(const QString& name);

// A profile that exists in the provider's settings file: `name` itself when listed, else the
// provider's current profile, else the first listed one; empty for an empty name or when
// the file lists none. Names are the file's bytes read as windows-1251, the code page the
// parameter block is sent in, so a listed name reaches the library byte for byte.
QString EnsureValidataProfileExists(const QString& name);
// Every profile of the file with its library prefix, in file order.
QStringList ValidataProfiles();

// A connection-security page of the connection-profile editor: fills itself from a
// configuration and stores itself into one. Either does nothing for a configuration of a
// class the page does not serve.
class ICryptoConfig {
 public:
  virtual ~ICryptoConfig() = default;
  virtual void LoadFrom(const TCryptoConfig& config) = 0;
  virtual void SaveTo(TCryptoConfig& config) const = 0;
};

// The connection kinds whose profile editor shows the registered security page: bit value 1
// direct connections, 2 bridge connections; 0 until a provider registers.
int& CryptoConfigKinds();

// The state of the page's five controls and their rules. The view mirrors the state after
// every change (OnChanged) and passes the user's edits to the setters.
class TValidataPage : public ICryptoConfig {
 public:
  // Lists the profiles of the provider's settings file.
  TValidataPage();
  explicit TValidataPage(QStringList profiles);

  void LoadFrom(const TCryptoConfig& config) override;
  void SaveTo(TCryptoConfig& config) const override;

  const QStringList& Profiles() const { return fProfiles; }
  // -1: nothing selected.
  int ProfileIndex() const { return fProfileIndex; }
  bool UseValidata() const { return fUseValidata; }
  bool UseValidataEnabled() const { return fUseValidataEnabled; }
  bool ProfileEnabled() const { return fProfileEnabled; }
  bool Ldap() const { return fLdap; }
  bool LdapEnabled() const { return fProfileEnabled; }
  bool NoCrlUpdate() const { return fNoCrlUpdate; }
  bool NoCrlUpdateEnabled() const { return fProfileEnabled; }
  bool Secure() const { return fSecure; }
  bool SecureEnabled() const { return fSecureEnabled; }

  // The user's edits. Checking or unchecking the use box applies its rules; the others
  // change only their own state (a disabled control takes no edit).
  void SetUseValidata(bool value);
  void SetProfileIndex(int index);
  void SetLdap(bool value);
  void SetNoCrlUpdate(bool value);
  void SetSecure(bool value);

  std::function<void()> OnChanged;

 private:
  // The rules that follow the use box: the profile list and both options enabled only with
  // it (and unchecked when disabled); without it no profile, with it at least the first;
  // the secure box enabled only without it, checked while disabled.
  void UseValidataClick();
  void Changed() const;

  QStringList fProfiles;
  int fProfileIndex = -1;
  bool fUseValidata = false;
  bool fUseValidataEnabled = false;
  bool fProfileEnabled = false;
  bool fLdap = false;
  bool fNoCrlUpdate = false;
  bool fSecure = true;
  bool fSecureEnabled = true;
};

// Start-up registration of the configuration class and of the page's connection kinds
// (bridge connections). The widget layer registers the page itself.
void RegisterValidataConfig();
