/*
 * Adapts the trading-engine settings classes to the currency edition by supplying signal kinds,
 * profile options, connection endpoints and default servers. InitializeCurrencySettings has to run
 * first: it registers the endpoint presets, then installs the factory that makes the shared
 * manager with TGVGlobals and TGVProfile. GVSettings and GVProfile afterwards hand out that
 * manager and its profile once their classes are checked. A profile gets its signal kinds on
 * construction, and its timeouts are fitted to fixed choice lists when read, so a loaded profile
 * holds values the setup dialog's combos can show.
 */
#include "Currency/fqSettings.h"

#include "Base/zoDefaultConfig.h"
#include "Platform/Rtl/Exception.h"
#include "Platform/Rtl/Variant.h"
#include "libraries/Rvs/Source/Data/RvsParams.h"
#include "libraries/TarvoLocale/Source/Translate.h"
#include "libraries/TarvoLocale/Source/zoXmlUtils.h"

#include <algorithm>

namespace {

// Name identifies the item in the signal list and is also the translation key; Caption is the
// English fallback text; Disabled selects the item class that starts switched off.
struct TSignalKind {
  const char* Name;
  const char* Caption;
  bool Disabled;
};

constexpr TSignalKind kSignalKinds[] = {
    {"SignalNegdeals", "Received negdeals", false},
    {"SignalMMStats", "Breach of market-maker's liabilities", false},
    {"SignalMMStatsExt", "Breach of market-maker's liabilities (extended)", false},
    {"SignalSystemTrades", "Conclusion of market trades", true},
    {"SignalNegdealTrades", "Conclusion of negotiated / OTC trades", false},
};

// Relies on the choices rising and on the last one being 0, which the loop leaves out. With the
// turbo-off choices, 200 gives index 2 (300 s), while 0, -5 and 3600 all give index 5, never.
template <size_t N> int ToIndex(const std::array<int32_t, N>& choices, int32_t seconds) {
  if (seconds > 0)
    for (size_t i = 0; i + 1 < N; ++i)
      if (seconds <= choices[i])
        return int(i);
  return int(N) - 1;
}

// The range check lets a combo box without a selection, whose index is -1, read as never.
template <size_t N> int32_t FromIndex(const std::array<int32_t, N>& choices, int index) {
  return index >= 0 && index < int(N) ? choices[size_t(index)] : 0;
}

// Replaces `from` by `to` in `text` (all occurrences, case-sensitive).
QString Replaced(QString text, const char* from, const char* to) {
  // `text` is a by-value copy, so the in-place replace leaves the caller's string as it was.
  return text.replace(QLatin1String(from), QLatin1String(to));
}

} // namespace

// --- Signals ------------------------------------------------------------------------------

TDisabledSignalItemSettings::TDisabledSignalItemSettings(const QString& name,
                                                         const QString& caption,
                                                         const QString& hint, bool editable)
    : TSignalItemSettings(name, caption, hint, editable) {
  // Enabled belongs to the base class, so it can be set only here, after the base constructor has
  // run.
  Enabled = false;
}

// A name outside the table is passed as its own fallback, so an unknown kind is captioned with its
// name.
QString TGVSignalSettings::Caption(const QString& name) {
  for (const TSignalKind& kind : kSignalKinds)
    if (name == QLatin1String(kind.Name))
      return Translator().Translate(u"Signals", name, QString::fromUtf8(kind.Caption));
  return Translator().Translate(u"Signals", name, name);
}

void TGVSignalSettings::AddItems(TSignalSettings& signalSettings) {
  for (const TSignalKind& kind : kSignalKinds) {
    const QString name = QString::fromLatin1(kind.Name);
    // An item already in the list is left alone with its settings, so a second call adds nothing.
    if (signalSettings.Signals().Find(name))
      continue;
    if (kind.Disabled)
      signalSettings.Signals().Add(
          std::make_unique<TDisabledSignalItemSettings>(name, Caption(name), QString()));
    else
      signalSettings.Signals().Add(
          std::make_unique<TSignalItemSettings>(name, Caption(name), QString()));
  }
}

// --- Profile ------------------------------------------------------------------------------

TGVProfile::TGVProfile() {
  // The base part is complete at this point, so Signals() can be used; a new profile has the
  // edition's kinds before any options are read.
  TGVSignalSettings::AddItems(Signals());
}

// Index 1 means 120 s here but 60 s for the lock, so an index must be turned back by the function
// of the same pair.
int TGVProfile::TurboModeTimeoutToIndex(int32_t seconds) {
  return ToIndex(kTurboOffChoices, seconds);
}

int32_t TGVProfile::TurboModeTimeoutFromIndex(int index) {
  return FromIndex(kTurboOffChoices, index);
}

int TGVProfile::TurboModeLockTimeoutToIndex(int32_t seconds) {
  return ToIndex(kTurboLockChoices, seconds);
}

int32_t TGVProfile::TurboModeLockTimeoutFromIndex(int index) {
  return FromIndex(kTurboLockChoices, index);
}

// The fixed width keeps the border between board and code clear: board "AB" with code "CDEF" gives
// "AB__CDEF", while "ABCD" with "EF" gives "ABCDEF". Boards that agree in their first four
// characters share a key for the same code.
QString TGVProfile::ConfirmOverrideKey(const TRvsParams& params) {
  const QString board = VarToStr(params.Get(QStringLiteral("SECBOARD"))).left(4);
  return board.leftJustified(4, u'_') + VarToStr(params.Get(QStringLiteral("SECCODE")));
}

int TGVProfile::ConfirmOverride(const QString& key) const {
  const int index = ConfirmOverrides.IndexOfName(key);
  if (index < 0)
    return 0;
  bool ok = false;
  // The whole trimmed text must be a number: " 2 " gives 2, while "2x", "3" and an empty value
  // give 0.
  const int value = ConfirmOverrides.ValueFromIndex(index).trimmed().toInt(&ok);
  return ok && (value == 1 || value == 2) ? value : 0;
}

void TGVProfile::SetConfirmOverride(const QString& key, int value) {
  const int index = ConfirmOverrides.IndexOfName(key);
  // A missing key already reads as 0, so no line is stored for it and the list holds real
  // overrides only.
  if (value == 0) {
    if (index >= 0)
      ConfirmOverrides.Delete(index);
    return;
  }
  // An existing line is changed in place and Add is reached only for a new key, which keeps one
  // line per key. ConfirmOverride reads back just 1 and 2.
  if (index >= 0)
    ConfirmOverrides.SetValueFromIndex(index, QString::number(value));
  else
    ConfirmOverrides.Add(key + u'=' + QString::number(value));
}

// The defaults passed here equal the member initialisers in the header; change both together, or a
// new profile and one loaded without the option will differ.
void TGVProfile::ReadOptions(const TXmlNode& options) {
  TKQProfile::ReadOptions(options);
  SeparateNegdeals = ReadBoolOption(options, QStringLiteral("SeparateNegdeals"), false);
  LoadAllPositions = ReadBoolOption(options, QStringLiteral("LoadAllPositions"), true);
  DualOrderDialogs = ReadBoolOption(options, QStringLiteral("DualOrderDialogs"), false);
  CloseOnSuccess = ReadBoolOption(options, QStringLiteral("CloseOnSuccess"), true);
  ShowQuantityFirst = ReadBoolOption(options, QStringLiteral("ShowQuantityFirst"), false);
  DoNotHideRecvNegdeals = ReadBoolOption(options, QStringLiteral("DoNotHideRecvNegdeals"), false);
  DefaultLayoutPageLoaded = ReadIntOption(options, QStringLiteral("DefaultLayoutPageLoaded"), 0);
  TurboModeWarningFired = ReadBoolOption(options, QStringLiteral("TurboModeWarningFired"), false);
  // Going to an index and back fits a stored number to the choices: 200 becomes 300, while 3600 or
  // a negative number becomes 0, never. The lock timeout is treated the same way with its own
  // list, so 45 becomes 60.
  TurboModeOffTimeout = TurboModeTimeoutFromIndex(
      TurboModeTimeoutToIndex(ReadIntOption(options, QStringLiteral("TurboModeOffTimeout"), 300)));
  TurboModeLockTimeout = TurboModeLockTimeoutFromIndex(TurboModeLockTimeoutToIndex(
      ReadIntOption(options, QStringLiteral("TurboModeLockTimeout"), 60)));
  XmlLoadStrings(options, ConfirmOverrides, QStringLiteral("ConfirmOverrides"),
                 QStringLiteral("Sec"));
}

// The option names, and the "ConfirmOverrides" and "Sec" pair below, must match those in
// ReadOptions; a name changed on one side makes saved values read as defaults.
void TGVProfile::WriteOptions(TXmlNode options) const {
  WriteOption(options, QStringLiteral("SeparateNegdeals"), SeparateNegdeals);
  WriteOption(options, QStringLiteral("LoadAllPositions"), LoadAllPositions);
  WriteOption(options, QStringLiteral("DualOrderDialogs"), DualOrderDialogs);
  WriteOption(options, QStringLiteral("CloseOnSuccess"), CloseOnSuccess);
  WriteOption(options, QStringLiteral("ShowQuantityFirst"), ShowQuantityFirst);
  WriteOption(options, QStringLiteral("DoNotHideRecvNegdeals"), DoNotHideRecvNegdeals);
  WriteOption(options, QStringLiteral("DefaultLayoutPageLoaded"), int(DefaultLayoutPageLoaded));
  WriteOption(options, QStringLiteral("TurboModeWarningFired"), TurboModeWarningFired);
  WriteOption(options, QStringLiteral("TurboModeOffTimeout"), int(TurboModeOffTimeout));
  WriteOption(options, QStringLiteral("TurboModeLockTimeout"), int(TurboModeLockTimeout));
  XmlSaveStrings(options, &ConfirmOverrides, QStringLiteral("ConfirmOverrides"),
                 QStringLiteral("Sec"));
  TKQProfile::WriteOptions(options);
}

// --- Connections --------------------------------------------------------------------------

void TGVConnection::AfterLoad() {
  TKQConnection::AfterLoad();
  // An endpoint of the clearing engine that is already configured is kept. The router and the
  // bridge are decided separately, so one may be derived while the other stays.
  if (Ulso.LOKT.Configured && !Risk.LOKT.Configured) {
    // "CUR_GATEWAY" becomes "CUR_RISKGATEWAY". Since "_RISKGATEWAY" does not contain "_GATEWAY", a
    // name already in the clearing form passes through unchanged.
    const QString server =
        Replaced(Replaced(Ulso.LOKT.Server, "_GATEWAY", "_RISKGATEWAY"), "_ENGINE", "_RISKENGINE");
    if (server != Ulso.LOKT.Server)
      Risk.LOKT.Server = server;
    // The service is compared as a whole string, so any other port pair leaves the clearing
    // service as it was.
    if (IsTestVersion() && Ulso.LOKT.Service == QLatin1String("21411/21412"))
      Risk.LOKT.Service = QStringLiteral("21413/21414");
  }
  if (Ulso.Bridge.Configured && !Risk.Bridge.Configured)
    Risk.Bridge.Hosts = Ulso.Bridge.Hosts;
}

// Items made here are TGVConnection objects, which is what brings the AfterLoad override into
// play.
std::unique_ptr<TTarvoConnection> TGVConnections::CreateItem() const {
  return std::make_unique<TGVConnection>();
}

// The new list has this same class, so items it creates are TGVConnection objects too.
std::unique_ptr<TTarvoConnections> TGVConnections::CreateList() const {
  return std::make_unique<TGVConnections>();
}

// --- Default endpoints --------------------------------------------------------------------

void RegisterCurrencyPresets(const TCurrencyDeployment& deployment) {
  // These two strings key every default below: "KQ" for the trading engine and "RE" for the
  // clearing engine.
  const QString kq = QStringLiteral("KQ");
  const QString re = QStringLiteral("RE");
  TDefaultKQConfigManager::LoktDefaultServerProd().SetItem(kq, QStringLiteral("CUR_GATEWAY"));
  TDefaultKQConfigManager::LoktDefaultServerTest().SetItem(kq, QStringLiteral("INETCUR_GATEWAY"));
  TDefaultKQConfigManager::LoktDefaultServiceProd().SetItem(kq, QStringLiteral("8111/8112"));
  TDefaultKQConfigManager::LoktDefaultServiceTest().SetItem(kq, QStringLiteral("18111/18112"));
  TDefaultKQConfigManager::LoktDefaultServerProd().SetItem(re, QStringLiteral("CUR_RISKGATEWAY"));
  TDefaultKQConfigManager::LoktDefaultServerTest().SetItem(re,
                                                           QStringLiteral("INETCUR_RISKGATEWAY"));
  TDefaultKQConfigManager::LoktDefaultServiceProd().SetItem(re, QStringLiteral("8171/8172"));
  TDefaultKQConfigManager::LoktDefaultServiceTest().SetItem(re, QStringLiteral("28111/28112"));

  TDefaultKQConfigManager::BridgeDefaultServerProd().SetItem(kq, QStringLiteral("CUR"));
  TDefaultKQConfigManager::BridgeDefaultServerTest().SetItem(kq, QString());
  TDefaultKQConfigManager::BridgeDefaultServerProd().SetItem(re, QStringLiteral("CUR_RISK"));
  // Reads back the "KQ" entry set above, so it must stay after that call for both engines to share
  // the test value.
  TDefaultKQConfigManager::BridgeDefaultServerTest().SetItem(
      re, TDefaultKQConfigManager::BridgeDefaultServerTest().GetItem(kq));

  // With the default deployment this is "localhost:15000". Both engines get the same production
  // host and port; their bridge server names, "CUR" and "CUR_RISK", differ.
  const QString hosts = deployment.BridgeHost + u':' + QString::number(kCurrencyBridgePort);
  BridgeHostsManager().SetDefaultHostsProd(kq, hosts);
  BridgeHostsManager().SetDefaultHostsTest(kq, QString());
  BridgeHostsManager().SetDefaultHostsProd(re, hosts);
  BridgeHostsManager().SetDefaultHostsTest(re, QString());

  for (const QString& kind : {kq, re}) {
    LoktBroadcastManager().SetDefaultBroadcastProd(kind, deployment.ProductionBroadcast);
    LoktBroadcastManager().SetDefaultBroadcastTest(kind, deployment.TestBroadcast);
  }
}

// --- The edition's manager ----------------------------------------------------------------

std::unique_ptr<TKQSettingsManager> CreateGVSettingsManager(const QString& exeFolder,
                                                            const QStringList& arguments) {
  // The manager takes ownership of the globals and the profile, whose classes are what GVSettings
  // and GVProfile later check for.
  return std::make_unique<TKQSettingsManager>(true, std::make_unique<TGVGlobals>(),
                                              std::make_unique<TGVProfile>(), exeFolder, arguments);
}

TKQSettingsManager* GVSettings() {
  TKQSettingsManager* manager = KQSettings();
  // Checked on each call, because KQSettings() returns the base type and the installed factory
  // decides what is behind it.
  check(dynamic_cast<TGVGlobals*>(manager->Globals()) != nullptr,
        "Type Cast Error: Incompatible Settings Generics");
  return manager;
}

TGVProfile* GVProfile() {
  // The check in GVSettings covers the globals only, so the profile's class is tested separately.
  // The pointer is not owned by the caller.
  auto* profile = dynamic_cast<TGVProfile*>(GVSettings()->Profile());
  check(profile != nullptr, "Type Cast Error: Incompatible Settings Generics");
  return profile;
}

// The factory is only stored here and runs later, so the presets are in place before a manager
// exists. The lambda's explicit return type converts the pointer to the base manager type.
void InitializeCurrencySettings(const TCurrencyDeployment& deployment) {
  RegisterCurrencyPresets(deployment);
  SetSettingsManagerFactory(
      []() -> std::unique_ptr<TTarvoSettingsManager> { return CreateGVSettingsManager(); });
}
