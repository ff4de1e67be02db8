#pragma once
// The connection parameter block of a logon: the name=value lines the session facade hands
// to each client, built from the logon answers, the connection profile, the parameter file
// beside the executable and the edition's configuration; and the per-client server
// overrides. Pure apart from reading the parameter file and testing the offline folder.

#include "Base/zoKQSettings.h"
#include "libraries/Rvs/Source/Data/RvsMarkets.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <vector>

// What the logon dialog (or a scripted logon) answered.
struct TConnectLogon {
  QString User;
  QString Password;
  QString Profile;
  bool NoCache = false;
  bool NoLayout = false;
  // The logging check box was visible and ticked.
  bool TurnOnLogging = false;
  QString OfflinePath;
  // Interface names given for this logon; empty for the edition's own.
  QString InterfaceID;
  QString RiskIfaceID;
};

// How an edition's main window differs from the base (a set of these, bit n for option n).
enum TInterfaceBehaviourOption : uint8_t {
  ibControlActionsMenu,
  ibNoChartsToolbar,
  ibSecFinderToolbar,
  ibBothFirmIdAndName,
  ibHideBoardInCaptions,
  ibNoMarkets,
  ibNoSelectBoards,
  ibCalcProvision,
  ibClearingFirmFilter,
  ibNoQmv,
  ibNoBCMessages,
  ibAllowLongBCMessages,
  ibLimitPasswordLength,
  ibNoWhatsNew,
};
using TInterfaceBehaviour = uint32_t;
constexpr TInterfaceBehaviour BehaviourBit(TInterfaceBehaviourOption option) {
  return TInterfaceBehaviour(1) << option;
}

// Set by the edition before the main window is created. Versions below 0 are unset.
struct TMainEditionConfig {
  QString TradeInterface;
  int TradeVersion = -1;
  int TradeFallbackVersion = -1;
  QString RiskInterface;
  int RiskVersion = -1;
  int RiskFallbackVersion = -1;
  QString SoftwareID;
  TInterfaceBehaviour GUIBehaviour = 0;
  // The roles the terminal serves ("Trader,Broker"; empty: every role), optionally followed
  // by ":" and the role every accepted user is given ("Trader,Broker:Trader").
  QString SupportedRoles;
  bool Has(TInterfaceBehaviourOption option) const {
    return (GUIBehaviour & BehaviourBit(option)) != 0;
  }
};

// Facts of the program and its settings the block depends on.
struct TConnectEnvironment {
  bool TestBuild = false;
  bool ClearingEnabled = false;
  bool HasAuxiliaryConnections = false;
  TRvsMarketType Market = mktCurrency;
  // The parameter file; empty for none.
  QString ParamFile;
  // The user's folder under the application-data folder, with a trailing separator.
  QString UserLogFolder;
  QString ExeFolder;
  // The application-data folder, with a trailing separator.
  QString AppDataFolder;
  QString Feedback;
  QString Language;
};

// One RegisterConnectParam call on a client: an empty value without KeepEmpty removes the
// client's override of that name.
struct TConnectOverride {
  QString Name;
  QString Value;
  bool KeepEmpty = false;
  bool operator==(const TConnectOverride&) const = default;
};

enum TOfflineFolderCheck : uint8_t { ofNone, ofValid, ofRefused };

struct TConnectBlock {
  QStringList Params;
  bool LoggingTurnedOn = false;
  // Full path with a trailing separator.
  QString LoggingFolder;
  TOfflineFolderCheck Offline = ofNone;
  // Valid offline folder only; empty otherwise.
  QString OfflinePath;
  // The clearing client's overrides (empty unless the clearing engine is enabled).
  std::vector<TConnectOverride> RiskOverrides;
};

// "IFC_TradeXX", 56 -> "IFC_Trade56"; a version below 0 leaves the name as it is.
QString MakeInterfaceName(const QString& name, int version, const QString& suffix = {});
// Engine 0 trading, 1 clearing; any other engine gives an empty name.
QString InterfaceName(int engine, const TConnectLogon& logon, const TMainEditionConfig& edition,
                      bool testBuild);
// "CUR" for the currency market; empty for mktAnything and mktNone.
QString MarketCode(TRvsMarketType market);
// The folder's last component begins with "<market>-<user>-" and it holds the cache files
// and "layout.xml".
bool IsValidOfflineFolder(TRvsMarketType market, const QString& user, const QString& path);
// The name=value lines of `section` of an INI file; empty when the file or section is
// missing. Comment lines (";") and lines without "=" are skipped.
QStringList ReadParamFileSection(const QString& fileName, const QString& section);
// The same over the file's bytes (UTF-8; LF or CR LF line ends).
QStringList ParamFileSectionLines(const QByteArray& text, const QString& section);

// The block editing rules. Names match ignoring ASCII case.
int IndexOfParam(const QStringList& params, const QString& name);
QString ParamValue(const QStringList& params, const QString& name);
// Removes every line `name`, then appends name=value unless the value is empty and
// `keepEmpty` is false.
void ReplaceParam(QStringList& params, const QString& name, const QString& value,
                  bool keepEmpty = false);
// Appends name=value only when no line of that name exists.
void AppendParamIfAbsent(QStringList& params, const QString& name, const QString& value);

// The server overrides of one client: remove "Server", "Service", "Broadcast",
// "PrefBroadcast" and "Host", then set those of `kind` from `config` (none without one).
std::vector<TConnectOverride> ServerOverrides(TJxtSrlDllType kind, const TKQSessionConfig* config);

// Throws Exception when a name or value holds CR, LF or NUL: each line of the block must
// stay one line in the text the client library parses. The message names the parameter,
// never its value.
void CheckConnectParams(const QStringList& params);
void CheckConnectOverrides(const std::vector<TConnectOverride>& overrides);

// The block of a logon (the connect sequence up to the facade's Connect). Throws Exception
// "Unknown connection type" for a profile kind other than direct and bridge, and the error
// of CheckConnectParams for a line break or NUL anywhere in the block.
TConnectBlock BuildConnectBlock(const TConnectLogon& logon, const TKQConnection& profile,
                                const TMainEditionConfig& edition, const TConnectEnvironment& env);
