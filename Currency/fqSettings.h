#pragma once
// The currency edition's settings over the trading-engine settings: its profile options
// (TGVProfile), its signal kinds (TGVSignalSettings), the connection profile that derives the
// clearing engine's endpoints from the trading engine's (TGVConnection), the default
// endpoints of both engines, and GVSettings(), the edition's settings manager.
// GUI thread only.

#include "Base/zoKQSettings.h"
#include "Base/zoSettings.h"
#include "Platform/Rtl/StringList.h"

#include <QString>
#include <array>
#include <cstdint>
#include <memory>

class TRvsParams;

// --- Signals ------------------------------------------------------------------------------

// A signal kind that starts switched off.
class TDisabledSignalItemSettings : public TSignalItemSettings {
 public:
  TDisabledSignalItemSettings(const QString& name, const QString& caption, const QString& hint,
                              bool editable = false);
};

// The edition's signal kinds, added to a profile's signal list in this order: received
// negotiated deals, breaches of the market maker's liabilities (plain and extended),
// market trades (off at first) and negotiated / OTC trades. Captions are the texts of the
// names in the language-pack section "Signals".
class TGVSignalSettings {
 public:
  static void AddItems(TSignalSettings& signalSettings);
  // The caption of one kind: its translation, else the English default.
  static QString Caption(const QString& name);
};

// --- Profile ------------------------------------------------------------------------------

class TGVProfile : public TKQProfile {
 public:
  TGVProfile();

  bool SeparateNegdeals = false;
  bool LoadAllPositions = true;
  bool DualOrderDialogs = false;
  bool CloseOnSuccess = true;
  bool ShowQuantityFirst = false;
  bool DoNotHideRecvNegdeals = false;
  // The edition's default layout page: 0 not loaded, 1 to be updated, 2 done.
  int32_t DefaultLayoutPageLoaded = 0;
  bool TurboModeWarningFired = false;
  int32_t TurboModeOffTimeout = 300; // seconds of inactivity; 0 never
  int32_t TurboModeLockTimeout = 60; // seconds of inactivity; 0 never
  // "key=value" lines: the confirmation override of each security (see ConfirmOverrideKey).
  TStringList ConfirmOverrides;

  // The choices of the two timeouts in seconds; the last, 0, means never.
  static constexpr std::array<int32_t, 6> kTurboOffChoices{60, 120, 300, 600, 1800, 0};
  static constexpr std::array<int32_t, 6> kTurboLockChoices{30, 60, 120, 300, 600, 0};
  // The first choice at least `seconds` long; "never" for 0 and for more than the longest.
  static int TurboModeTimeoutToIndex(int32_t seconds);
  // The choice at `index`; 0 (never) outside the list.
  static int32_t TurboModeTimeoutFromIndex(int index);
  static int TurboModeLockTimeoutToIndex(int32_t seconds);
  static int32_t TurboModeLockTimeoutFromIndex(int index);

  // The first four characters of SECBOARD, padded with "_" to four, then SECCODE.
  static QString ConfirmOverrideKey(const TRvsParams& params);
  // The stored override of a key: 0 (none) unless it reads as 1 or 2.
  int ConfirmOverride(const QString& key) const;
  // 0 removes the key.
  void SetConfirmOverride(const QString& key, int value);

 protected:
  QString ClassName() const override { return QStringLiteral("TGVProfile"); }
  // The inherited options first, then the edition's.
  void ReadOptions(const TXmlNode& options) override;
  // The edition's options first, then the inherited ones.
  void WriteOptions(TXmlNode options) const override;
};

// --- Connections --------------------------------------------------------------------------

class TGVConnection : public TKQConnection {
 public:
  // Public for the derivation's own use and tests; runs at the end of loading a profile.
  void DeriveRiskEndpoints() { AfterLoad(); }

 protected:
  // A configured trading endpoint gives the unconfigured clearing endpoint of the same
  // kind: the router server with "_GATEWAY" made "_RISKGATEWAY" and "_ENGINE" made
  // "_RISKENGINE" (kept unchanged when neither occurs; in a test build the service
  // "21411/21412" becomes "21413/21414"), and the bridge hosts as they are.
  void AfterLoad() override;
};

class TGVConnections : public TKQConnections {
 protected:
  std::unique_ptr<TTarvoConnection> CreateItem() const override;
  std::unique_ptr<TTarvoConnections> CreateList() const override;
};

class TGVGlobals : public TKQGlobals {
 public:
  TGVConnections& Connections() override { return fGVConnections; }

 protected:
  QString ClassName() const override { return QStringLiteral("TGVGlobals"); }

 private:
  TGVConnections fGVConnections;
};

// --- Default endpoints --------------------------------------------------------------------

// The values that depend on where the terminal is deployed.
struct TCurrencyDeployment {
  // The production bridge host; the port is always 15000.
  QString BridgeHost = QStringLiteral("localhost");
  // The production router's broadcast list (LAN) and the test router's (Internet servers).
  QString ProductionBroadcast =
      QStringLiteral("127.0.0.1:4201,127.0.0.1:4202,127.0.0.1:4203,127.0.0.1:4204");
  QString TestBroadcast = QStringLiteral("127.0.0.1:4301,127.0.0.1:4302");
};

inline constexpr int kCurrencyBridgePort = 15000;

// Fills the default endpoints of "KQ" and "RE" for production and test builds.
void RegisterCurrencyPresets(const TCurrencyDeployment& deployment = {});

// --- The edition's manager ----------------------------------------------------------------

// The manager of the edition's classes (made by the installed factory on first use); its
// profile is a TGVProfile. EAssertionFailed when another edition's manager is installed.
TKQSettingsManager* GVSettings();
// The logged-on user's profile (the profile to be joined before anyone logs on).
TGVProfile* GVProfile();
// A manager of the edition's classes over `exeFolder` and `arguments` (the application's
// when empty).
std::unique_ptr<TKQSettingsManager> CreateGVSettingsManager(const QString& exeFolder = {},
                                                            const QStringList& arguments = {});
// Start-up, before anything reads settings: the presets and the factory of the manager.
void InitializeCurrencySettings(const TCurrencyDeployment& deployment = {});
