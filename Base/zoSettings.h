#pragma once
// The terminal's settings files and its settings manager: the global configuration
// ("config.xml"), the user's profile ("profile.xml"), stored transaction parameters
// ("params.xml"), window layouts ("layout.xml"), table templates ("template.xml"), table
// filters ("filters.xml") and value sets ("datasets.xml"), with the setting objects kept in
// them. Every file is windows-1251 XML whose document element is the storage's root name.
// Options are child elements named after the option holding the value as text (Booleans
// "0"/"1"); the reader also takes the value from a "value" or "text" attribute and
// "null"="1" for no value. GUI thread only, except the two program-wide flags.

#include "Base/zoSettingsStorage.h"
#include "libraries/Rvs/Source/Data/RvsParams.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QTime>
#include <functional>
#include <map>
#include <memory>
#include <vector>

// --- Program-wide flags -------------------------------------------------------------------

// Set once by the terminal settings manager's constructor (through InitializeProgramFlags)
// before any connection exists; readable from any thread after.
// A test build: a file "version.dat" lies in the executable's folder.
bool IsTestVersion();
// A demo run: the command line carries the switch "demo" ("-demo" or "/demo", any case).
bool IsDemoMode();

// Sets both flags: the test-build flag from whether `exeFolder` holds "version.dat", the
// demo flag from `arguments` (the first one, the program itself, is skipped). The manager
// passes the executable's folder and the program's arguments.
void InitializeProgramFlags(const QString& exeFolder, const QStringList& arguments);
// Whether `arguments` (the program itself skipped) hold the switch `name`: "-" or "/" and
// the name, any case.
bool HasCommandLineSwitch(const QStringList& arguments, QStringView name);
// The argument after the first switch `name` (as HasCommandLineSwitch finds it); empty when
// the switch is missing or is the last argument.
QString CommandLineSwitchValue(const QStringList& arguments, QStringView name);

// --- Option values ------------------------------------------------------------------------

// The value of the child `key` of `parent`; `defaultValue` when the child is missing, holds
// no value or, for the typed forms, a value of another type.
QString ReadStringOption(const TXmlNode& parent, const QString& key, const QString& defaultValue);
bool ReadBoolOption(const TXmlNode& parent, const QString& key, bool defaultValue);
int ReadIntOption(const TXmlNode& parent, const QString& key, int defaultValue);
double ReadFloatOption(const TXmlNode& parent, const QString& key, double defaultValue);
// Appends (or rewrites) the child `key` holding `value` as its text.
void WriteOption(TXmlNode parent, const QString& key, const QString& value);
void WriteOption(TXmlNode parent, const QString& key, bool value);
void WriteOption(TXmlNode parent, const QString& key, int value);
void WriteOption(TXmlNode parent, const QString& key, double value);

// --- Signals and shaders ------------------------------------------------------------------

enum TSignalItemOption : uint8_t { sioEditable };

class TSignalItemSettings {
 public:
  TSignalItemSettings(const QString& name, const QString& caption, const QString& hint,
                      bool editable = false);

  bool Visible = true;
  bool Enabled = true;
  bool Remind = false;
  QTime Startup = QTime(17, 0);
  int32_t Interval = 900; // seconds

  const QString& Name() const { return fName; }
  const QString& Caption() const { return fCaption; }
  const QString& Hint() const { return fHint; }
  bool Editable() const { return fEditable; }

  // The child Name() of `parent`: its text is Enabled; "Remind", and "Startup" ("hh:mm:ss")
  // with "Interval" only while Remind is set.
  void Load(const TXmlNode& parent);
  void Save(TXmlNode parent) const;

 private:
  QString fName;
  QString fCaption;
  QString fHint;
  bool fEditable;
};

class TSignalItemList {
 public:
  TSignalItemSettings* Add(std::unique_ptr<TSignalItemSettings> item);
  int Count() const { return int(fItems.size()); }
  TSignalItemSettings* GetItem(int index) const { return fItems.at(std::size_t(index)).get(); }
  TSignalItemSettings* Find(const QString& name) const;

 private:
  std::vector<std::unique_ptr<TSignalItemSettings>> fItems;
};

class TSignalSettings : public QObject {
  Q_OBJECT
  Q_PROPERTY(bool SoundOn MEMBER SoundOn)
  Q_PROPERTY(bool FlashOn MEMBER FlashOn)
  Q_PROPERTY(bool Replay MEMBER Replay)
  Q_PROPERTY(QString SoundWav MEMBER SoundWav)

 public:
  TSignalSettings();

  bool SoundOn = false;
  bool FlashOn = false;
  bool Replay = false;
  QString SoundWav;

  // The built-in item "SignalBCMsgs" (received messages).
  TSignalItemSettings* SignalBCMsgs() const { return fSignalBCMsgs; }
  TRvsParams& Params() { return fParams; }
  TSignalItemList& Signals() { return fSignals; }

  // The element "Signals": the properties above, "Params" and one child per item.
  void Load(const TXmlNode& element);
  void Save(TXmlNode element) const;

 private:
  TRvsParams fParams;
  TSignalItemList fSignals;
  TSignalItemSettings* fSignalBCMsgs;
};

class TShaderSettings : public QObject {
  Q_OBJECT
  Q_PROPERTY(uint LifeTime MEMBER LifeTime)

 public:
  // How long a changed security or index stays highlighted, ms.
  uint32_t LifeTime = 2000;
};

// --- Application title --------------------------------------------------------------------

struct TAppTitleKind {
  QString Key;
  QString DefaultCaption;
  bool DefaultVisible = false;
};

// The values that the application title may show.
class TAppTitleKinds {
 public:
  // The built-in kinds "UserId" and "ProfileName".
  TAppTitleKinds();
  virtual ~TAppTitleKinds() = default;

  // Adds a kind, or replaces the one with that key.
  void Register(const QString& key, const QString& caption, bool defaultVisible);
  int Count() const { return int(fKinds.size()); }
  const TAppTitleKind& Item(int index) const { return fKinds.at(std::size_t(index)); }
  const TAppTitleKind* Kind(const QString& key) const;

 protected:
  void ClearKinds() { fKinds.clear(); }

 private:
  std::vector<TAppTitleKind> fKinds;
};

// The program-wide kinds, created on first use by the factory (TAppTitleKinds unless the
// edition installs another before).
TAppTitleKinds& AppTitleKinds();
void SetAppTitleKindsFactory(std::function<std::unique_ptr<TAppTitleKinds>()> factory);

struct TAppTitleConstant {
  QString Key;
  QString Name;
  bool Visible = false;
};

class TAppTitleConstants {
 public:
  // A constant of `key`, named after its kind.
  TAppTitleConstant& Add(const QString& key, bool visible);
  TAppTitleConstant* Find(const QString& key);
  // Removes the constant of `key`; whether there was one.
  bool Remove(const QString& key);
  int Count() const { return int(fItems.size()); }
  TAppTitleConstant& Item(int index) { return fItems.at(std::size_t(index)); }
  void Clear() { fItems.clear(); }

  // One "const" element per constant, attributes "Id" and "Visible".
  void Load(const TXmlNode& element);
  void Save(TXmlNode element) const;

 private:
  std::vector<TAppTitleConstant> fItems;
};

// --- Connection profiles ------------------------------------------------------------------

class TTarvoConnection {
 public:
  TTarvoConnection() = default;
  virtual ~TTarvoConnection() = default;
  TTarvoConnection(const TTarvoConnection&) = delete;
  TTarvoConnection& operator=(const TTarvoConnection&) = delete;

  QString Name = QStringLiteral("Default");

  virtual void Load(const TXmlNode& element) = 0;
  virtual void Save(TXmlNode element) const = 0;
  // Copies every field of `source`, which is of the same class. `merging`: `source` was
  // read from the file into an open list, whose edits of its own are kept.
  virtual void Assign(const TTarvoConnection& source, bool merging = false);
};

// The connection profiles; the active one is the current.
class TTarvoConnections {
 public:
  TTarvoConnections() = default;
  virtual ~TTarvoConnections() = default;
  TTarvoConnections(const TTarvoConnections&) = delete;
  TTarvoConnections& operator=(const TTarvoConnections&) = delete;

  int Count() const { return int(fItems.size()); }
  TTarvoConnection* Item(int index) const { return fItems.at(std::size_t(index)).get(); }
  int ActiveIndex() const { return fActive; }
  // Raises EAssertionFailed "Invalid active item" outside the list (-1 allowed).
  void SetActiveIndex(int value);
  // Raises EAssertionFailed "Invalid current item" without an active item.
  TTarvoConnection* Current() const;

  // A new item named "Default"; the first one becomes the active one.
  TTarvoConnection* Add();
  TTarvoConnection* Find(const QString& name) const;
  int IndexOf(const TTarvoConnection* item) const;
  // Raises EAssertionFailed "Should not delete active item" for the active one.
  void Delete(int index);
  void Remove(TTarvoConnection* item);
  void Clear();
  // The profile becomes the current one (nothing for one not listed).
  void InitCurrent(const TTarvoConnection* item);
  void InitCurrent(const QString& name);
  // A copy of every profile with the same active one.
  std::unique_ptr<TTarvoConnections> EditingCopy() const;
  void Assign(const TTarvoConnections& source);

  // The list under the document element `root`: "Connections" with one "connection"
  // element per profile, the current one active="True". Loading replaces the list; an empty
  // result gets one default profile.
  virtual void LoadList(const TXmlNode& root);
  virtual void SaveList(TXmlNode root) const;

 protected:
  virtual std::unique_ptr<TTarvoConnection> CreateItem() const = 0;
  virtual std::unique_ptr<TTarvoConnections> CreateList() const = 0;
  // Adds a loaded profile, which becomes current when marked active (the first one so).
  void AddLoaded(std::unique_ptr<TTarvoConnection> item, bool active);
  void EnsureDefault();

 private:
  std::vector<std::unique_ptr<TTarvoConnection>> fItems;
  int fActive = -1;
  bool fActiveFromFile = false; // a loaded profile marked active has become current
};

// --- Settings files -----------------------------------------------------------------------

class TTarvoSettingsManager;

// "config.xml" in the base folder: the "options" element and the connection profiles.
class TTarvoGlobals : public TSettingsStorage {
 public:
  TTarvoGlobals();

  QString Language;
  QString LastUser;
  bool ConfirmQuit = true;
  bool AutoLogon = true;
  QString AnalyticsID;
  // The stored flag; see EffectiveAnalyticsEnabled.
  bool AnalyticsEnabled = true;
  bool EffectiveAnalyticsEnabled() const { return AnalyticsEnabled && !IsTestVersion(); }
  // Where and how usage analytics is sent. The server and the token have no built-in value:
  // with either empty nothing is sent. These keys are written only when they differ from
  // their defaults; a stored port, interval or cache size out of range keeps the default.
  static constexpr int kDefaultAnalyticsPort = 443;
  static constexpr int kDefaultAnalyticsInterval = 600000; // ten minutes
  static constexpr int kDefaultAnalyticsCacheSize = 500;
  static inline const QString kDefaultAnalyticsOptions =
      QStringLiteral("[AppStart,WindowActivated,Exception]");
  QString AnalyticsServer;                   // the host, with or without "http://" or "https://"
  int AnalyticsPort = kDefaultAnalyticsPort; // 1 .. 65535
  int AnalyticsInterval = kDefaultAnalyticsInterval;   // milliseconds between sends, above 0
  int AnalyticsCacheSize = kDefaultAnalyticsCacheSize; // events kept between sends, above 0
  // The recorded activities as a set text of their names, e.g. kDefaultAnalyticsOptions.
  QString AnalyticsOptions = kDefaultAnalyticsOptions;
  QString AnalyticsToken; // sent with every post; never logged
  // Whether Language selects a language written in the Latin script.
  bool IsLatin() const;

  virtual TTarvoConnections& Connections() = 0;

  // Replaces "config.xml" by the one beside the executable on "resetconfig" or when it is
  // missing (and once more when it cannot be read), then reads the options and profiles.
  void Load() override;
  void Save() override;

 protected:
  QString ClassName() const override { return QStringLiteral("TTarvoGlobals"); }
  // The edition's keys, after the inherited ones.
  virtual void ReadOptions(const TXmlNode& options);
  virtual void WriteOptions(TXmlNode options) const;

 private:
  void ApplyDefaults();
  TTarvoSettingsManager* TerminalManager() const;
};

// "profile.xml" in the user folder.
class TTarvoProfile : public TSettingsStorage {
 public:
  TTarvoProfile();

  bool ShowUrgentMessages = true;
  bool PrettyColumnNames = true;
  // Read, never written here (an edition writes it).
  bool ModalDialogs = false;
  QString SecsSortOrder;
  bool ShowLayerCaptions = true;
  bool ShowLayerPreviews = true;
  bool ChartsTouched = false;

  TSignalSettings& Signals() { return fSignals; }
  TShaderSettings& Shaders() { return fShaders; }
  TAppTitleConstants& TitleConstants() { return fTitleConstants; }
  TRvsParams& AdditionalParams() { return fAdditionalParams; }

  void Load() override;
  void Save() override;

  // The program-wide defaults of ModalDialogs and ChartsTouched.
  static bool& DefaultModalDialogs();
  static bool& DefaultChartsTouched();

 protected:
  QString ClassName() const override { return QStringLiteral("TTarvoProfile"); }
  // "Options" of the root (the root itself in files without it). The edition's keys follow
  // the inherited ones.
  virtual void ReadOptions(const TXmlNode& options);
  virtual void WriteOptions(TXmlNode options) const;
  // The child lists of the edition (under the root).
  virtual void ReadSections(const TXmlNode& root);
  virtual void WriteSections(TXmlNode root) const;

 private:
  void ApplyDefaults();
  bool LayoutLayerCaptions() const;

  TSignalSettings fSignals;
  TShaderSettings fShaders;
  TAppTitleConstants fTitleConstants;
  TRvsParams fAdditionalParams;
};

enum TTarvoStorageOption : uint8_t { tsoAlternativeSecuritySelectionMode };

class TTarvoStorageItem {
 public:
  // Null until parameters are assigned.
  TRvsParams* Params() const { return fParams.get(); }
  // Keeps a copy of the parameters without those whose names mark secrets
  // (IsSecretParamName).
  void SetParams(const TRvsParams& params);
  // A set of TTarvoStorageOption.
  uint32_t Options = 0;
  bool HasOption(TTarvoStorageOption option) const { return (Options >> option) & 1U; }

 private:
  std::unique_ptr<TRvsParams> fParams;
};

// "params.xml": parameters kept per transaction, sorted by name (ASCII case ignored).
class TTarvoStorage : public TSettingsStorage {
 public:
  TTarvoStorage();

  // The item of `name`, made when missing.
  TTarvoStorageItem& Find(const QString& name);
  int Count() const { return int(fItems.size()); }
  QString GetName(int index) const;
  void Clear() { fItems.clear(); }

  // One "Transaction" element per item with "Name", "Options" ("[Name,...]") and "Params";
  // items without parameters and options are not written.
  void Load() override;
  void Save() override;

 protected:
  QString ClassName() const override { return QStringLiteral("TTarvoStorage"); }

 private:
  struct TLess {
    bool operator()(const QString& left, const QString& right) const;
  };
  std::map<QString, std::unique_ptr<TTarvoStorageItem>, TLess> fItems;
};

// "layout.xml": "Layout" elements with "Name", "Mode" and "Type" ("custom" or "session").
// Everything works on the layouts of the current mode (all when no mode is set).
class TTarvoLayouts : public TSettingsStorage {
 public:
  TTarvoLayouts();

  const QString& Mode() const { return fMode; }
  void SetMode(const QString& value) { fMode = value; }
  // The "custom" layouts.
  int Count();
  QStringList Enum(const QString& type = QStringLiteral("custom"));
  // The layout `name` of `type`; with `create` made when missing (else null).
  TXmlNode Find(const QString& name, const QString& type = QStringLiteral("custom"),
                bool create = false);
  bool Drop(const QString& name, const QString& type = QStringLiteral("custom"));

 protected:
  QString ClassName() const override { return QStringLiteral("TTarvoLayouts"); }

 private:
  bool InMode(const TXmlNode& layout) const;
  QString fMode;
};

// "template.xml": per table an element named by the caller with "Code", holding "Template"
// elements with "Name" and "Default" ("1" marks the default one).
class TTarvoTemplates : public TSettingsStorage {
 public:
  TTarvoTemplates();
  static inline const QString kDefaultName = QStringLiteral("DefaultTemplate");

  TXmlNode Find(const QString& table, const QString& code, const QString& name,
                bool create = false);
  QStringList Enum(const QString& table, const QString& code);
  bool Drop(const QString& table, const QString& code, const QString& name);
  // The name of the template marked default, '' when none is.
  QString DefaultTemplate(const QString& table, const QString& code);
  void SetDefaultTemplate(const QString& table, const QString& code, const QString& name);

 protected:
  QString ClassName() const override { return QStringLiteral("TTarvoTemplates"); }

 private:
  TXmlNode TableNode(const QString& table, const QString& code, bool create);
};

// "filters.xml": "Table" elements with "Code", holding "Filter" elements with "Name".
class TTarvoFilters : public TSettingsStorage {
 public:
  TTarvoFilters();
  static inline const QString kDefaultName = QStringLiteral("DefaultFilters");

  TXmlNode Find(const QString& code, const QString& name, bool create = false);
  QStringList Enum(const QString& code);
  bool Drop(const QString& code, const QString& name);

 protected:
  QString ClassName() const override { return QStringLiteral("TTarvoFilters"); }

 private:
  TXmlNode TableNode(const QString& code, bool create);
};

// "datasets.xml": the value sets under "ValueSets". Before the file exists, the value sets
// kept in the user's profile move into it.
class TTarvoDatasets : public TSettingsStorage {
 public:
  TTarvoDatasets();

  TXmlNode ValueSets() { return Root().NeedChild(QStringLiteral("ValueSets")); }
  // Set by an administrator: the data sets are then kept in that folder, read-only.
  const QString& SpecialPath() const { return fSpecialPath; }
  void SetSpecialPath(const QString& value) { fSpecialPath = value; }
  bool ReadOnly() const { return !fSpecialPath.isEmpty(); }

  bool CanSave(bool onlyRelative) override;
  void Load() override;

 protected:
  QString GetFilePath() const override;
  QString ClassName() const override { return QStringLiteral("TTarvoDatasets"); }

 private:
  QString fSpecialPath;
};

// --- Terminal settings manager ------------------------------------------------------------

enum TUserProfileType : uint8_t { upfRoaming, upfLocal, upfCommon };

class TTarvoSettingsManager : public TSettingsManager {
 public:
  // `exeFolder` and `arguments` stand for the executable's folder and the program's
  // arguments (taken from the application when empty); they set the program-wide flags.
  explicit TTarvoSettingsManager(bool relativeAware, const QString& exeFolder = {},
                                 const QStringList& arguments = {});
  ~TTarvoSettingsManager() override;

  const QString& ExeFolder() const { return fExeFolder; }
  const QStringList& Arguments() const { return fArguments; }

  TTarvoGlobals* Globals() { return GetGlobals(); }
  TTarvoProfile* Profile() { return GetProfile(); }
  TTarvoLayouts* Layouts();
  TTarvoFilters* Filters();
  TTarvoStorage* Storage();
  TTarvoTemplates* Templates();
  TTarvoDatasets* Datasets();

  // " (test)" appended in a test build.
  QString ApplicationID() const override;
  // "%s (%s)" of the title and the translated "test version" in a test build.
  QString ApplicationTitle() const override;

  // The application-data folder of `kind` with a trailing "/": on Linux the user's
  // ~/.config (roaming), ~/.local/share (local) or ~/.cache (common) as the platform's
  // paths give them, then "TARVO/" and the product word of ApplicationID() and "/".
  // `keepAfterDash`: the product word keeps its part from the first "-" on.
  QString GetAppDataFolder(TUserProfileType kind = upfRoaming, bool keepAfterDash = false) const;
  // UserPath(GetAppDataFolder(), user) + "RVS/" or "Tables/"; the logged-on user when
  // `user` is empty.
  QString RvsCacheFolder(const QString& user = {}) const;
  QString GlobalCacheFolder(const QString& user = {}) const;

 protected:
  virtual TTarvoGlobals* GetGlobals() = 0;
  virtual TTarvoProfile* GetProfile() = 0;

 private:
  template <class T> T* Joined(T*& storage);

  TTarvoLayouts* fLayouts = nullptr; // owned by the storage list, as are the others
  TTarvoFilters* fFilters = nullptr;
  TTarvoStorage* fStorage = nullptr;
  TTarvoTemplates* fTemplates = nullptr;
  TTarvoDatasets* fDatasets = nullptr;
  mutable QString fTestTitle;
  QString fExeFolder;
  QStringList fArguments;
};

// The program-wide manager, made on first use by the factory the edition installs at
// start-up; raises EAssertionFailed without one.
TTarvoSettingsManager* SettingsManager();
// The same, made as SettingsManager makes it, but null (nothing raised) while no factory is
// installed: for code that runs on every update of the actions.
TTarvoSettingsManager* InstalledSettingsManager();
void SetSettingsManagerFactory(std::function<std::unique_ptr<TTarvoSettingsManager>()> factory);
// Frees the program-wide manager (which saves every storage).
void FreeSettingsManager();
