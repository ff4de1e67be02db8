#pragma once
// The trading-engine edition's settings: connection profiles with their direct (message
// router) and bridge endpoints for the trading engine ("KQ"), the clearing engine ("RE")
// and further named sessions; the edition's global options (config.xml) and profile
// options (profile.xml); and KQSettings(), the typed settings manager. GUI thread only.
//
// config.xml holds one "network" element per profile directly under its root:
//   <network name="..." active="True">
//     <lokt server=".." service=".." broadcast=".." [prefbroadcast=".."] [active="True"]/>
//     <bridge hosts=".." server=".." [confirmconnection="False"] [active="True"]/>
//     <Users><Id>..</Id></Users>
//     <risk><lokt ../><bridge ../></risk>          (while the clearing engine is in use)
//     <aux Enabled="1"><lokt ../><bridge ../></aux> (one element per further session)
//   </network>

#include "Base/JxtSrlDllType.h"
#include "Base/zoLists.h"
#include "Base/zoSettings.h"
#include "Platform/Rtl/StringList.h"

#include <QObject>
#include <QString>
#include <functional>
#include <map>
#include <memory>

// --- Endpoints ----------------------------------------------------------------------------

// Channel security of one endpoint. The base keeps the client library's safety parameters
// "Encrypt.CAFile" (a PEM file of trusted authorities) and "Encrypt.AllowPlainLogon" (off
// unless set) as attributes of the endpoint's element and adds them to the connection
// parameters when set; a CA file also asks for the TLS channel ("Encrypt" "OpenSSL") when
// "Encrypt" is not set yet. A provider's subclass calls these operations first.
class TCryptoConfig {
 public:
  TCryptoConfig() = default;
  virtual ~TCryptoConfig() = default;
  TCryptoConfig(const TCryptoConfig&) = delete;
  TCryptoConfig& operator=(const TCryptoConfig&) = delete;

  QString CAFile;
  bool AllowPlainLogon = false;

  virtual void AssignTo(TCryptoConfig& target) const;
  virtual void Load(const TXmlNode& element);
  virtual void Save(TXmlNode element) const;
  // Adds the keys to a connection parameter block of name=value lines.
  virtual void Exec(TStringList& params) const;
  virtual bool Enabled() const { return false; }
};

// The class every endpoint instantiates: TCryptoConfig unless the crypto provider's binding
// installs its own.
using TCryptoConfigClass = std::function<std::unique_ptr<TCryptoConfig>()>;
TCryptoConfigClass& CryptoConfigClass();

class TTarvoConnectionConfig {
 public:
  TTarvoConnectionConfig();
  virtual ~TTarvoConnectionConfig() = default;
  TTarvoConnectionConfig(const TTarvoConnectionConfig&) = delete;
  TTarvoConnectionConfig& operator=(const TTarvoConnectionConfig&) = delete;

  // Set once loaded from a file.
  bool Configured = false;
  TCryptoConfig& Crypto() const { return *fCrypto; }

  virtual void AssignTo(TTarvoConnectionConfig& target) const;
  // Nothing without an element.
  virtual void Load(const TXmlNode& element);
  virtual void Save(TXmlNode element) const;

 private:
  std::unique_ptr<TCryptoConfig> fCrypto;
};

// The connection through the exchange's message router.
class TTarvoLoktConfig : public TTarvoConnectionConfig {
 public:
  // Defaults of `kind` from the INI file beside the executable, else the built-in tables.
  explicit TTarvoLoktConfig(const QString& kind);

  QString Server;
  QString Service;
  QString Broadcast; // comma-separated broadcast addresses
  QString PrefBroadcast;

  void AssignTo(TTarvoConnectionConfig& target) const override;
  void Load(const TXmlNode& element) override;
  void Save(TXmlNode element) const override;
};

// The connection through bridge hosts.
class TTarvoBridgeConfig : public TTarvoConnectionConfig {
 public:
  explicit TTarvoBridgeConfig(const QString& kind);

  QString Hosts; // "host:port" items joined by ","
  QString Server;
  bool ConfirmConnection = true;

  void AssignTo(TTarvoConnectionConfig& target) const override;
  void Load(const TXmlNode& element) override;
  void Save(TXmlNode element) const override;
};

// The INI file whose sections "LOKT" (for "KQ") and "LOKT-<kind>" override the built-in
// endpoint defaults: the executable's path with ".ini" unless set.
QString ConnectionIniFile();
void SetConnectionIniFile(const QString& fileName);

// --- Sessions and profiles ----------------------------------------------------------------

class TKQSessionConfig {
 public:
  explicit TKQSessionConfig(const QString& kind);
  TKQSessionConfig(const TKQSessionConfig&) = delete;
  TKQSessionConfig& operator=(const TKQSessionConfig&) = delete;

  const QString& Kind() const { return fKind; }
  TTarvoBridgeConfig Bridge;
  TTarvoLoktConfig LOKT;
  bool Enabled = false;

  // `merging`: the bridge part's ConfirmConnection stays.
  void AssignTo(TKQSessionConfig& target, bool merging = false) const;

 private:
  QString fKind;
};

class TKQConnection;

// Further sessions of a profile by name (kept in lower case, compared ignoring case).
class TKQSessionConfigList {
 public:
  explicit TKQSessionConfigList(const TKQConnection* owner) : fOwner(owner) {}

  void Add(const QString& name, std::unique_ptr<TKQSessionConfig> config);
  int Count() const { return int(fItems.size()); }
  // The session `name`; made when missing (enabled by the session default).
  TKQSessionConfig* Get(const QString& name);
  TKQSessionConfig* GetSession(int index) const;
  QString GetName(int index) const;
  void Clear() { fItems.clear(); }
  void AssignTo(TKQSessionConfigList& target, bool merging = false) const;

 private:
  const TKQConnection* fOwner;
  std::map<QString, std::unique_ptr<TKQSessionConfig>> fItems;
};

// Whether the clearing engine is in use: set by the main window (a risk interface name
// and no "noclearing" switch); profiles load and save their "risk" part only then.
bool& KQClearingInUse();

class TKQConnection : public TTarvoConnection {
 public:
  TKQConnection();

  TJxtSrlDllType Kind = dllLocal;
  TKQSessionConfig Ulso{QStringLiteral("KQ")};
  TKQSessionConfig Risk{QStringLiteral("RE")};
  // The users remembered for this profile (sorted).
  TStringList Users;
  TKQSessionConfigList Sessions{this};
  // The firm of the user who last logged on through this profile, handed over by the session
  // at each logon; not saved (the next logon tells it again).
  QString FirmID;

  // The server of the current kind contains "UAT" (case-sensitive).
  bool IsUAT() const;
  // Enabled of a new session `name`: "aux" always, every session in a test build that does
  // not connect to a UAT server.
  bool SessionDefault(const QString& name) const;

  virtual void SetUser(const QString& user);
  void ClearUsers() { Users.Clear(); }
  void DeleteUser(const QString& user);
  // True when no users are remembered (the profile serves everybody) or `user` is.
  bool HasUser(const QString& user) const;

  void Load(const TXmlNode& element) override;
  void Save(TXmlNode element) const override;
  // `merging`: Users and the bridge parts' ConfirmConnection stay.
  void Assign(const TTarvoConnection& source, bool merging = false) override;

 protected:
  // After loading a profile without "risk" while the clearing engine is in use; an edition
  // derives the clearing endpoints from the trading ones here.
  virtual void AfterLoad() {}
};

class TKQConnections : public TTarvoConnections {
 public:
  TKQConnection* Item(int index) const {
    return static_cast<TKQConnection*>(TTarvoConnections::Item(index));
  }
  TKQConnection* Current() const {
    return static_cast<TKQConnection*>(TTarvoConnections::Current());
  }
  // Removes `user` from every profile.
  void DeleteUser(const QString& user);

  void LoadList(const TXmlNode& root) override;
  void SaveList(TXmlNode root) const override;

 protected:
  std::unique_ptr<TTarvoConnection> CreateItem() const override;
  std::unique_ptr<TTarvoConnections> CreateList() const override;
};

// --- Global options -----------------------------------------------------------------------

class TKQGlobals : public TTarvoGlobals {
 public:
  bool SyncKQTime = false;
  QString OfflineDir;
  // Session identifiers (decimal text) whose reminder is off, newest last, at most 10.
  TStringList ReminderOff;
  // Where the main window was when it last closed, in the text its edition writes; empty
  // until then (and then not written).
  QString Bounds;

  TKQConnections& Connections() override { return fConnections; }
  bool IsReminderOff(int32_t sessionID) const;
  void TurnOffReminder(int32_t sessionID);

 protected:
  QString ClassName() const override { return QStringLiteral("TKQGlobals"); }
  void ReadOptions(const TXmlNode& options) override;
  void WriteOptions(TXmlNode options) const override;

 private:
  TKQConnections fConnections;
};

// --- Profile options ----------------------------------------------------------------------

class TOrderPacketSettings : public QObject {
  Q_OBJECT
  Q_PROPERTY(bool DeleteExecuted MEMBER DeleteExecuted)
  Q_PROPERTY(bool ExecuteAgain MEMBER ExecuteAgain)
  Q_PROPERTY(bool AskConfirmation MEMBER AskConfirmation)
  Q_PROPERTY(bool ShowSuccess MEMBER ShowSuccess)
  Q_PROPERTY(bool CloseDone MEMBER CloseDone)
  Q_PROPERTY(bool ValidateParams MEMBER ValidateParams)

 public:
  bool DeleteExecuted = true;
  bool ExecuteAgain = true;
  bool AskConfirmation = true;
  bool ShowSuccess = false;
  bool CloseDone = false;
  bool ValidateParams = true;
};

// How a reference column is exported (the order-entry code names the values).
using TRefKeyMode = int;

class TKQProfile : public TTarvoProfile {
 public:
  TKQProfile();

  double RefreshInterval = 1.0; // seconds
  bool AsyncTransactions = false;
  bool ConfirmTransactions = true;
  bool ConfirmLongMessages = true;
  bool UseValueSets = true;
  bool FieldsFromWindow = false;
  TRefKeyMode ReferenceKeyMode = 0;
  bool EnableDDEServer = true;
  bool BestSumAsQuantity = false;
  bool NamesInsteadOfIds = true; // "ShowCpFirmName"
  // A version the export compatibility file does not list becomes its last one.
  QString JdqCompatibility = QStringLiteral("3.20");
  bool SimpleTablesMenu = false;
  bool GrayPlusAddsPrice = true;
  bool SpaceTogglesBuySell = false;
  bool MultipleOrderDialog = false;
  bool BlendInactiveOrders = false;
  int BlendingValue = 111;
  bool ShowCtxActions = true;
  bool CacheTables = true;
  QString TransValidationFile;
  bool TransValidationFileReadOnly = false;
  bool SlashInBrokerRef = true;
  bool CheckGWSlowdown = false;
  bool ThousandSeparators = true;
  bool ShortFirmID = false;
  bool MyOrderbookPerUser = false;

  TStringList SelectedBoards;
  TStringList UnavailableBoards;
  TStringList ClientAccounts;
  TEnabledStringList FirmFilterList;
  TOrderPacketSettings& OrderPacketSettings() { return fOrderPacket; }
  bool BoardsSelectedOnce = false; // "Once"

  // Whether the boards have been selected once, so the selection is not asked again.
  bool SelectBoardsOnce() const { return BoardsSelectedOnce; }

 protected:
  QString ClassName() const override { return QStringLiteral("TKQProfile"); }
  void ReadOptions(const TXmlNode& options) override;
  void WriteOptions(TXmlNode options) const override;
  void ReadSections(const TXmlNode& root) override;
  void WriteSections(TXmlNode root) const override;

 private:
  TOrderPacketSettings fOrderPacket;
};

// The values that the window title may show.
class TKQAppTitleKinds : public TAppTitleKinds {
 public:
  TKQAppTitleKinds();
};

// --- The edition's settings manager -------------------------------------------------------

class TKQSettingsManager : public TTarvoSettingsManager {
 public:
  // Globals and profile of the edition's classes (TKQGlobals and TKQProfile when null).
  // The globals join at once; the profile, being the user's, when a user logs on.
  explicit TKQSettingsManager(bool relativeAware, std::unique_ptr<TKQGlobals> globals = {},
                              std::unique_ptr<TKQProfile> profile = {},
                              const QString& exeFolder = {}, const QStringList& arguments = {});
  ~TKQSettingsManager() override;

  TKQGlobals* Globals() { return fGlobals; }
  TKQProfile* Profile() { return fProfile; }
  void SetUserID(const QString& value) override;

 protected:
  TTarvoGlobals* GetGlobals() override { return fGlobals; }
  TTarvoProfile* GetProfile() override { return fProfile; }

 private:
  TKQGlobals* fGlobals;                  // owned by the storage list
  TKQProfile* fProfile;                  // owned by the storage list once joined
  std::unique_ptr<TKQProfile> fUnjoined; // the profile until a user logs on
};

// The program-wide settings manager of this edition; EAssertionFailed "Type Cast Error:
// Incompatible Settings Generics" when the installed manager is of another class.
TKQSettingsManager* KQSettings();
