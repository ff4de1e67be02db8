/*
 * Builds the name=value block of a logon by layering sources: the parameter file's section comes
 * first, then fixed values and defaults, the profile's server and crypto settings, and last the
 * user's answers. BuildConnectBlock drives this; the other functions parse the file, edit lines by
 * name, form interface names and test the offline folder. The order of the steps decides which
 * source wins, because ReplaceParam overrides what is there and AppendParamIfAbsent yields to it.
 * The checks for line breaks run at the end, over the finished lines.
 */
#include "Core/MainForm/zoBaseMainFormParams.h"

#include "Platform/Rtl/Exception.h"
#include "Platform/Rtl/SameText.h"
#include "Platform/Rtl/StringList.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <array>

namespace {

// MakeInterfaceName writes the family in the spelling given here, whatever case the configured
// name uses.
const QString kInterfaceFamilies[] = {QStringLiteral("IFC_Trade"), QStringLiteral("IFC_Analyt"),
                                      QStringLiteral("IFC_Clear"), QStringLiteral("IFC_Invest"),
                                      QStringLiteral("IFC_Risk")};

// Empty both for a line without "=" and for one that begins with it, so IndexOfParam never matches
// such lines.
QString NameOf(const QString& line) {
  const qsizetype at = line.indexOf(u'=');
  return at < 0 ? QString() : line.left(at);
}

bool HoldsLineBreak(const QString& text) {
  return text.contains(u'\r') || text.contains(u'\n') || text.contains(QChar(0));
}

// The crypto configuration writes into the engine's string list.
void AddCryptoParams(const TTarvoConnectionConfig& config, QStringList& params) {
  // The whole list goes through the crypto configuration and back, so it can also change or remove
  // lines set before this call.
  TStringList list;
  for (const QString& line : params)
    list.Add(line);
  config.Crypto().Exec(list);
  params = list.ToStringList();
}

QString WithSeparator(const QString& path) {
  return path.endsWith(u'/') ? path : path + u'/';
}

} // namespace

// A known family keeps only its prefix: "ifc_tradeXX" with 56 gives "IFC_Trade56". Any other name
// is simply extended, "Abc" with 3 giving "Abc3".
QString MakeInterfaceName(const QString& name, int version, const QString& suffix) {
  if (version < 0)
    return name;
  QString result = name + QString::number(version);
  for (const QString& family : kInterfaceFamilies) {
    if (name.size() >= family.size() &&
        CompareIdentifiers(QStringView(name).first(family.size()), family) == 0) {
      result = family + QString::number(version);
      break;
    }
  }
  // A name that already carries the version gets no suffix: "IFC_Risk7" with 7 and "R" stays as it
  // is, while "IFC_RiskXX" gives "IFC_Risk7R".
  if (result != name && !suffix.isEmpty())
    result += suffix;
  return result;
}

QString InterfaceName(int engine, const TConnectLogon& logon, const TMainEditionConfig& edition,
                      bool testBuild) {
  if (engine != 0 && engine != 1)
    return {};
  const bool trading = engine == 0;
  const QString& given = trading ? logon.InterfaceID : logon.RiskIfaceID;
  // A name given for this logon is used verbatim, with no version, suffix or fallback added.
  if (!given.isEmpty())
    return given;
  const QString& name = trading ? edition.TradeInterface : edition.RiskInterface;
  const int version = trading ? edition.TradeVersion : edition.RiskVersion;
  const int fallback = trading ? edition.TradeFallbackVersion : edition.RiskFallbackVersion;
  const QString suffix = trading ? QString() : QStringLiteral("R");
  QString result = MakeInterfaceName(name, version, suffix);
  // Test builds offer two names separated by a comma: versions 56 and 55 of "IFC_TradeXX" give
  // "IFC_Trade56,IFC_Trade55".
  if (fallback > 0 && testBuild)
    result += u',' + MakeInterfaceName(name, fallback, suffix);
  return result;
}

// The code is the first part of an offline folder's name, so changing one makes
// IsValidOfflineFolder refuse the folders already named with it.
QString MarketCode(TRvsMarketType market) {
  switch (market) {
  case mktEquities:
    return QStringLiteral("FOND");
  case mktCurrency:
    return QStringLiteral("CUR");
  case mktFO:
    return QStringLiteral("FO");
  case mktCommodity:
    return QStringLiteral("CMDT");
  case mktGko:
    return QStringLiteral("GKO");
  case mktDeposits:
    return QStringLiteral("DEPZ");
  case mktAuction:
    return QStringLiteral("AUCT");
  case mktClearing:
    return QStringLiteral("CLEAR");
  case mktAnything:
  case mktNone:
    break;
  }
  return {};
}

bool IsValidOfflineFolder(TRvsMarketType market, const QString& user, const QString& path) {
  if (path.isEmpty())
    return false;
  QString trimmed = path;
  // QFileInfo::fileName is empty for a path that ends in a slash, so trailing slashes go first; a
  // lone "/" is kept.
  while (trimmed.size() > 1 && trimmed.endsWith(u'/'))
    trimmed.chop(1);
  // For the currency market and user "U1" the folder name must begin with "CUR-U1-", in exactly
  // this case. The two-argument arg() fills both places in one pass, so a "%1" inside the user
  // name is not expanded.
  const QString prefix = QStringLiteral("%1-%2-").arg(MarketCode(market), user);
  if (!QFileInfo(trimmed).fileName().startsWith(prefix))
    return false;
  // The trading engine's cache files carry no suffix.
  const QDir folder(trimmed);
  for (const char* name :
       {"Interface.bin", "ServInfo.bin", "Snapshot.bin", "Handles.bin", "layout.xml"}) {
    if (!QFileInfo(folder.filePath(QString::fromLatin1(name))).isFile())
      return false;
  }
  return true;
}

QStringList ReadParamFileSection(const QString& fileName, const QString& section) {
  if (fileName.isEmpty())
    return {};
  QFile file(fileName);
  if (!file.open(QIODevice::ReadOnly))
    return {};
  return ParamFileSectionLines(file.readAll(), section);
}

// Lines come back in file order with duplicates kept, and a section that occurs twice contributes
// both parts. " Timeout = 500 " becomes "Timeout=500".
QStringList ParamFileSectionLines(const QByteArray& text, const QString& section) {
  QStringList lines;
  bool inSection = false;
  for (QByteArray raw : text.split('\n')) {
    if (raw.endsWith('\r'))
      raw.chop(1);
    // Kept as read (apart from the line end) so that a stray CR or NUL inside a line is
    // refused by the block check instead of being cut silently.
    const QString line = QString::fromUtf8(raw);
    const QString trimmed = line.trimmed();
    if (trimmed.startsWith(u'[')) {
      const qsizetype end = trimmed.indexOf(u']');
      // A header without "]" ends the current section and starts none.
      inSection = end > 0 && CompareIdentifiers(QStringView(trimmed).sliced(1, end - 1).trimmed(),
                                                section) == 0;
      continue;
    }
    if (!inSection || trimmed.isEmpty() || trimmed.startsWith(u';'))
      continue;
    // A line without a name (nothing but blanks before "=") is no parameter.
    const qsizetype equals = line.indexOf(u'=');
    const QString name = equals > 0 ? line.left(equals).trimmed() : QString();
    if (name.isEmpty())
      continue;
    lines << name + u'=' + line.mid(equals + 1).trimmed();
  }
  return lines;
}

// Returns the first match, so with duplicate names the earliest line is the one ParamValue reads.
int IndexOfParam(const QStringList& params, const QString& name) {
  for (int i = 0; i < params.size(); ++i) {
    const QString lineName = NameOf(params[i]);
    if (!lineName.isEmpty() && CompareIdentifiers(lineName, name) == 0)
      return i;
  }
  return -1;
}

QString ParamValue(const QStringList& params, const QString& name) {
  const int at = IndexOfParam(params, name);
  // Cuts at the first "=" only, so a value may itself contain "=". A missing line and an empty
  // value both give an empty string.
  return at < 0 ? QString() : params[at].mid(params[at].indexOf(u'=') + 1);
}

void ReplaceParam(QStringList& params, const QString& name, const QString& value, bool keepEmpty) {
  // Searches again after each removal, since the indexes shift; this also clears duplicates. The
  // new line goes to the end of the block, not to the old position.
  for (int at = IndexOfParam(params, name); at >= 0; at = IndexOfParam(params, name))
    params.removeAt(at);
  if (!value.isEmpty() || keepEmpty)
    params << name + u'=' + value;
}

void AppendParamIfAbsent(QStringList& params, const QString& name, const QString& value) {
  // A line with an empty value counts as present, so "Transport=" in the parameter file suppresses
  // the default.
  if (IndexOfParam(params, name) < 0)
    params << name + u'=' + value;
}

std::vector<TConnectOverride> ServerOverrides(TJxtSrlDllType kind, const TKQSessionConfig* config) {
  std::vector<TConnectOverride> result;
  // The removals must precede the new values, as the entries are meant to be applied in order; the
  // other way round they would wipe what was just set. A setting left empty in the profile adds
  // nothing, so its removal stands.
  for (const char* name : {"Server", "Service", "Broadcast", "PrefBroadcast", "Host"})
    result.push_back({QString::fromLatin1(name), {}, false});
  if (!config)
    return result;
  const auto add = [&result](const char* name, const QString& value) {
    if (!value.isEmpty())
      result.push_back({QString::fromLatin1(name), value, false});
  };
  if (kind == dllLocal) {
    add("Server", config->LOKT.Server);
    add("Service", config->LOKT.Service);
    add("Broadcast", config->LOKT.Broadcast);
    add("PrefBroadcast", config->LOKT.PrefBroadcast);
  } else if (kind == dllBridge) {
    add("Host", config->Bridge.Hosts);
    add("Server", config->Bridge.Server);
  }
  return result;
}

void CheckConnectParams(const QStringList& params) {
  for (const QString& line : params) {
    if (HoldsLineBreak(line)) {
      const QString name = NameOf(line);
      // The name is replaced by "?" when the break is in the name itself, which keeps the message
      // on one line.
      throw Exception(
          QStringLiteral("Connection parameter \"%1\" holds a line break or a NUL character")
              .arg(HoldsLineBreak(name) ? QStringLiteral("?") : name));
    }
  }
}

void CheckConnectOverrides(const std::vector<TConnectOverride>& overrides) {
  for (const TConnectOverride& item : overrides) {
    if (HoldsLineBreak(item.Name) || HoldsLineBreak(item.Value))
      throw Exception(
          QStringLiteral("Connection parameter \"%1\" holds a line break or a NUL character")
              .arg(HoldsLineBreak(item.Name) ? QStringLiteral("?") : item.Name));
  }
}

TConnectBlock BuildConnectBlock(const TConnectLogon& logon, const TKQConnection& profile,
                                const TMainEditionConfig& edition, const TConnectEnvironment& env) {
  // The profile name is not written into the block, so the checks at the end would not see it.
  if (HoldsLineBreak(logon.Profile))
    throw Exception(QStringLiteral("Connection parameter \"%1\" holds a line break or a NUL "
                                   "character")
                        .arg(QStringLiteral("Profile")));
  TConnectBlock block;
  QStringList& params = block.Params;
  // Any other kind starts with an empty block and ends in the exception below.
  if (profile.Kind == dllLocal || profile.Kind == dllBridge)
    params = ReadParamFileSection(env.ParamFile, profile.Kind == dllLocal ? QStringLiteral("LOKT")
                                                                          : QStringLiteral("KQAP"));
  ReplaceParam(params, QStringLiteral("Accept"),
               QStringLiteral("NewStructure,AutoUpdate,CompactTraffic"));
  if (ParamValue(params, QStringLiteral("PacketSize")).isEmpty())
    params << QStringLiteral("PacketSize=60000");
  AppendParamIfAbsent(params, QStringLiteral("Transport"), QStringLiteral("Orvane"));
  AppendParamIfAbsent(params, QStringLiteral("JumboSize"), QStringLiteral("2"));
  // An empty value without keepEmpty only deletes, so an "IfaceName" from the file is dropped and
  // "Interface" alone names the interface.
  ReplaceParam(params, QStringLiteral("IfaceName"), {});
  ReplaceParam(params, QStringLiteral("Interface"),
               InterfaceName(0, logon, edition, env.TestBuild));

  const QString logging = QStringLiteral("Logging");
  // The ticked box overrides the file; an unticked one leaves the file's setting in force. Logging
  // can therefore be on without the tick, which is why the flag is read back from the block.
  if (logon.TurnOnLogging)
    ReplaceParam(params, logging, QStringLiteral("4,2"));
  else
    AppendParamIfAbsent(params, logging, QStringLiteral("0,0"));
  block.LoggingTurnedOn = ParamValue(params, logging) != u"0,0";

  const QString logFolder = QStringLiteral("LogFolder");
  AppendParamIfAbsent(params, logFolder, env.UserLogFolder);
  QString folder = ParamValue(params, logFolder);
  // Reached when the file holds an empty "LogFolder=" or the user's folder is empty.
  if (folder.isEmpty())
    folder = env.ExeFolder;
  folder = WithSeparator(QFileInfo(folder).absoluteFilePath());
  block.LoggingFolder = folder;
  // The index is valid here because the line was added above if it was absent.
  params[IndexOfParam(params, logFolder)] = logFolder + u'=' + folder;

  if (env.ClearingEnabled || env.HasAuxiliaryConnections)
    ReplaceParam(params, QStringLiteral("LogPrefix"), QStringLiteral("KQ_"));

  if (env.ClearingEnabled) {
    // The clearing client gets its own servers, interface and log prefix as overrides on top of
    // the trading block.
    block.RiskOverrides = ServerOverrides(profile.Kind, &profile.Risk);
    block.RiskOverrides.push_back(
        {QStringLiteral("Interface"), InterfaceName(1, logon, edition, env.TestBuild), false});
    // The clearing engine logs on with the trading engine's password.
    block.RiskOverrides.push_back({QStringLiteral("Password"), {}, false});
    block.RiskOverrides.push_back({QStringLiteral("LogPrefix"), QStringLiteral("RE_"), false});
  }

  if (profile.Kind == dllLocal) {
    const TTarvoLoktConfig& lokt = profile.Ulso.LOKT;
    // Server and Service are written even when empty, so the profile always hides the file's
    // values. An empty Broadcast or PrefBroadcast removes the line instead.
    ReplaceParam(params, QStringLiteral("Server"), lokt.Server, true);
    ReplaceParam(params, QStringLiteral("Service"), lokt.Service, true);
    ReplaceParam(params, QStringLiteral("Broadcast"), lokt.Broadcast);
    ReplaceParam(params, QStringLiteral("PrefBroadcast"), lokt.PrefBroadcast);
    ReplaceParam(params, QStringLiteral("CacheFolder"),
                 env.AppDataFolder + QStringLiteral("IfaceCache"));
    if (block.LoggingTurnedOn)
      ReplaceParam(params, QStringLiteral("LogLevel"), QStringLiteral("30"));
    AddCryptoParams(lokt, params);
  } else if (profile.Kind == dllBridge) {
    const TTarvoBridgeConfig& bridge = profile.Ulso.Bridge;
    ReplaceParam(params, QStringLiteral("Host"), bridge.Hosts, true);
    ReplaceParam(params, QStringLiteral("Server"), bridge.Server, true);
    AddCryptoParams(bridge, params);
    // Comes after the crypto parameters, so a Timeout from them or from the file is kept.
    AppendParamIfAbsent(params, QStringLiteral("Timeout"), QStringLiteral("60000"));
  } else {
    throw Exception(QStringLiteral("Unknown connection type"));
  }

  // Set after the file and crypto lines so that the logon's answers win; an empty user or password
  // still gets its line.
  ReplaceParam(params, QStringLiteral("UserId"), logon.User, true);
  ReplaceParam(params, QStringLiteral("Password"), logon.Password, true);
  ReplaceParam(params, QStringLiteral("Feedback"), env.Feedback);
  ReplaceParam(params, QStringLiteral("Language"), env.Language);
  if (!edition.SoftwareID.isEmpty())
    ReplaceParam(params, QStringLiteral("SoftwareID"), edition.SoftwareID);

  if (logon.OfflinePath.isEmpty()) {
    block.Offline = ofNone;
  } else if (IsValidOfflineFolder(env.Market, logon.User, logon.OfflinePath)) {
    block.Offline = ofValid;
    block.OfflinePath = logon.OfflinePath;
  } else {
    // A refused folder does not stop the build: the caller learns of it from Offline, and
    // OfflinePath stays empty.
    block.Offline = ofRefused;
  }
  // With no valid folder this removes an "OfflinePath" that came from the parameter file, which
  // has not passed the folder test.
  ReplaceParam(params, QStringLiteral("OfflinePath"), block.OfflinePath);

  // Runs last so that it covers the lines from the file, the profile and the crypto configuration
  // alike.
  CheckConnectParams(params);
  CheckConnectOverrides(block.RiskOverrides);
  return block;
}
