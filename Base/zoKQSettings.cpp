/*
 * Loads, saves and copies connection profiles and the global and per-profile options. An endpoint
 * gets its value in layers: the built-in default for the build and kind, then the INI file, both
 * in the constructor, then the attributes of the profile's XML element in Load. A profile holds
 * the main endpoints, the risk endpoints and a list of named sessions, all of the same two-part
 * form, and Save mirrors what Load reads. The settings manager at the end owns the option objects
 * and decides when the profile options join the settings.
 */
#include "zoKQSettings.h"

#include "Base/JdqExport.h"
#include "Base/zoDefaultConfig.h"
#include "Platform/Rtl/Exception.h"
#include "Platform/Rtl/SameText.h"
#include "libraries/TarvoLocale/Source/Translate.h"
#include "libraries/TarvoLocale/Source/zoXmlUtils.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace {

const QString kEncrypt = QStringLiteral("Encrypt");
const QString kCAFile = QStringLiteral("Encrypt.CAFile");
const QString kAllowPlainLogon = QStringLiteral("Encrypt.AllowPlainLogon");

// An empty name means no override; ConnectionIniFile then derives the path from the executable.
QString& IniFileOverride() {
  static QString fileName;
  return fileName;
}

// The value of `key` in `section` of an INI file (names compared ignoring ASCII case);
// `defaultValue` when the file, the section or the key is missing.
QString IniValue(const QString& section, const QString& key, const QString& defaultValue) {
  // The file is opened and parsed anew for each value, so SetConnectionIniFile affects
  // configurations constructed after it, while existing ones keep what they read.
  QFile file(ConnectionIniFile());
  if (file.fileName().isEmpty() || !file.open(QIODevice::ReadOnly))
    return defaultValue;
  // A carriage return ends a line wherever it stands, so no value carries a line break into
  // the connection parameters.
  static const QRegularExpression kLineEnd(QStringLiteral("\r\n|\r|\n"));
  const QStringList lines = QString::fromUtf8(file.readAll()).split(kLineEnd);
  bool inSection = false;
  for (const QString& raw : lines) {
    const QString line = raw.trimmed();
    if (line.startsWith(u'[')) {
      const qsizetype end = line.indexOf(u']');
      // A header without "]" gives -1 and closes the current section, so the lines after it are
      // not taken for the previous section's. Blanks inside the brackets are ignored: "[ LOKT ]"
      // matches "LOKT".
      inSection = end > 0 &&
                  CompareIdentifiers(QStringView(line).sliced(1, end - 1).trimmed(), section) == 0;
      continue;
    }
    if (!inSection || line.startsWith(u';'))
      continue;
    // The first "=" splits the line, so a value may contain further ones. The first matching key
    // wins, and "Server=" returns an empty value that overrides the default instead of falling
    // back to it.
    const qsizetype equals = line.indexOf(u'=');
    if (equals > 0 && CompareIdentifiers(QStringView(line).first(equals).trimmed(), key) == 0)
      return line.mid(equals + 1).trimmed();
  }
  return defaultValue;
}

// "KQ" reads the section "LOKT" and "RE" reads "LOKT-RE". The test for "KQ" is case-sensitive,
// although section names are later compared ignoring case.
QString IniSection(const QString& kind) {
  return kind == u"KQ" ? QStringLiteral("LOKT") : QStringLiteral("LOKT-") + kind;
}

bool ActiveAttribute(const TXmlNode& element) {
  return element.BoolAttribute(QStringLiteral("active"), false);
}

void SetTrue(TXmlNode element, const QString& name) {
  element.SetAttribute(name, QStringLiteral("True"));
}

// A name that can be an element of the file (session names come from code or the file).
bool IsElementName(const QString& name) {
  if (name.isEmpty())
    return false;
  for (qsizetype i = 0; i < name.size(); ++i) {
    const QChar c = name[i];
    const bool letter = (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c == u'_';
    const bool other = (c >= u'0' && c <= u'9') || c == u'-' || c == u'.';
    // Digits, "-" and "." are accepted only after the first character: "aux-2" passes, "2aux" does
    // not. TKQConnection::Save leaves out sessions whose names fail here.
    if (!letter && !(i > 0 && other))
      return false;
  }
  return true;
}

} // namespace

// --- Endpoints ----------------------------------------------------------------------------

void TCryptoConfig::AssignTo(TCryptoConfig& target) const {
  target.CAFile = CAFile;
  target.AllowPlainLogon = AllowPlainLogon;
}

void TCryptoConfig::Load(const TXmlNode& element) {
  if (!element)
    return;
  // The current value serves as the default, so an attribute missing from the element leaves the
  // field as it was.
  CAFile = element.Attribute(kCAFile, CAFile);
  AllowPlainLogon = element.BoolAttribute(kAllowPlainLogon, AllowPlainLogon);
}

// Values at their defaults are removed rather than skipped, so an element that is written again
// does not keep an outdated attribute.
void TCryptoConfig::Save(TXmlNode element) const {
  if (CAFile.isEmpty())
    element.RemoveAttribute(kCAFile);
  else
    element.SetAttribute(kCAFile, CAFile);
  if (AllowPlainLogon)
    element.SetBoolAttribute(kAllowPlainLogon, true);
  else
    element.RemoveAttribute(kAllowPlainLogon);
}

// Must run after a provider's class has put its own "Encrypt" value into `params`, because only a
// blank one is filled in here. Without a CA file "Encrypt" is left alone. The plain-logon flag
// goes out as "1" and is not mentioned at all when off.
void TCryptoConfig::Exec(TStringList& params) const {
  if (!CAFile.isEmpty()) {
    params.SetValues(kCAFile, CAFile);
    // A trusted authority only means something over TLS: ask for the channel unless a
    // provider's class has chosen its own.
    if (params.Values(kEncrypt).trimmed().isEmpty())
      params.SetValues(kEncrypt, QStringLiteral("OpenSSL"));
  }
  if (AllowPlainLogon)
    params.SetValues(kAllowPlainLogon, QStringLiteral("1"));
}

// Returns the replaceable factory by reference. Each connection configuration consults it in its
// constructor, so a class set later has no effect on configurations that already exist.
TCryptoConfigClass& CryptoConfigClass() {
  static TCryptoConfigClass factory;
  return factory;
}

TTarvoConnectionConfig::TTarvoConnectionConfig() {
  if (CryptoConfigClass())
    fCrypto = CryptoConfigClass()();
  // Covers both a missing factory and one that returned nothing. The other methods dereference
  // fCrypto without a test and rely on this.
  if (!fCrypto)
    fCrypto = std::make_unique<TCryptoConfig>();
}

// The target keeps its own crypto object and only receives the values, so the two configurations
// share nothing. `Configured` travels along, which makes the copy save the same parts as its
// source.
void TTarvoConnectionConfig::AssignTo(TTarvoConnectionConfig& target) const {
  target.Configured = Configured;
  fCrypto->AssignTo(*target.fCrypto);
}

void TTarvoConnectionConfig::Load(const TXmlNode& element) {
  if (!element)
    return;
  // Records that the file had this element. SaveParts then writes the part back even when the
  // other connection kind is in use, so its endpoints are not lost on the next save.
  Configured = true;
  fCrypto->Load(element);
}

void TTarvoConnectionConfig::Save(TXmlNode element) const {
  fCrypto->Save(element);
}

// Sets the first two layers of each endpoint: the default for this kind from the test or
// production table, then the INI value if its key exists. Load may replace both later. An unknown
// kind simply starts with empty defaults.
TTarvoLoktConfig::TTarvoLoktConfig(const QString& kind) {
  const bool test = IsTestVersion();
  const QString section = IniSection(kind);
  const QString server = test ? TDefaultKQConfigManager::LoktDefaultServerTest().GetItem(kind)
                              : TDefaultKQConfigManager::LoktDefaultServerProd().GetItem(kind);
  const QString service = test ? TDefaultKQConfigManager::LoktDefaultServiceTest().GetItem(kind)
                               : TDefaultKQConfigManager::LoktDefaultServiceProd().GetItem(kind);
  const QString broadcast = test ? LoktBroadcastManager().GetDefaultBroadcastTest(kind)
                                 : LoktBroadcastManager().GetDefaultBroadcastProd(kind);
  Server = IniValue(section, QStringLiteral("Server"), server);
  Service = IniValue(section, QStringLiteral("Service"), service);
  // Only the built-in list is upgraded at this point; a list from the INI file is taken as
  // written. Load sends whichever value is current through the same upgrade.
  Broadcast = IniValue(section, QStringLiteral("Broadcast"),
                       LoktBroadcastManager().UpgradeBroadcast(broadcast));
  PrefBroadcast = IniValue(section, QStringLiteral("PrefBroadcast"), QString());
}

void TTarvoLoktConfig::AssignTo(TTarvoConnectionConfig& target) const {
  TTarvoConnectionConfig::AssignTo(target);
  // The base part is copied into any target, the endpoints only into one of the same type; another
  // type is silently left with its own.
  if (auto* lokt = dynamic_cast<TTarvoLoktConfig*>(&target)) {
    lokt->Server = Server;
    lokt->Service = Service;
    lokt->Broadcast = Broadcast;
    lokt->PrefBroadcast = PrefBroadcast;
  }
}

void TTarvoLoktConfig::Load(const TXmlNode& element) {
  if (!element)
    return;
  TTarvoConnectionConfig::Load(element);
  Server = element.Attribute(QStringLiteral("server"), Server);
  Service = element.Attribute(QStringLiteral("service"), Service);
  // A profile saved with an old default list gets the current one here, and the next Save makes
  // that permanent. Without the attribute, the value from the constructor goes through the same
  // upgrade.
  Broadcast = LoktBroadcastManager().UpgradeBroadcast(
      element.Attribute(QStringLiteral("broadcast"), Broadcast));
  PrefBroadcast = element.Attribute(QStringLiteral("prefbroadcast"), PrefBroadcast);
}

void TTarvoLoktConfig::Save(TXmlNode element) const {
  element.SetAttribute(QStringLiteral("broadcast"), Broadcast);
  element.SetAttribute(QStringLiteral("server"), Server);
  element.SetAttribute(QStringLiteral("service"), Service);
  // Unlike the three attributes above, which are written even when empty, this one appears only
  // when there is something to store.
  if (!PrefBroadcast.isEmpty())
    element.SetAttribute(QStringLiteral("prefbroadcast"), PrefBroadcast);
  TTarvoConnectionConfig::Save(element);
}

TTarvoBridgeConfig::TTarvoBridgeConfig(const QString& kind) {
  const bool test = IsTestVersion();
  const QString section = IniSection(kind);
  const QString hosts = test ? BridgeHostsManager().GetDefaultHostsTest(kind)
                             : BridgeHostsManager().GetDefaultHostsProd(kind);
  const QString server = test ? TDefaultKQConfigManager::BridgeDefaultServerTest().GetItem(kind)
                              : TDefaultKQConfigManager::BridgeDefaultServerProd().GetItem(kind);
  // The INI key is "Host" while the profile attribute is "hosts". As with the broadcast list, only
  // the built-in default is upgraded before the INI value is considered.
  Hosts = IniValue(section, QStringLiteral("Host"), BridgeHostsManager().UpgradeHosts(hosts));
  Server = IniValue(section, QStringLiteral("Server"), server);
}

void TTarvoBridgeConfig::AssignTo(TTarvoConnectionConfig& target) const {
  TTarvoConnectionConfig::AssignTo(target);
  // As in the direct configuration, a target of another type receives only the base part.
  if (auto* bridge = dynamic_cast<TTarvoBridgeConfig*>(&target)) {
    bridge->Hosts = Hosts;
    bridge->Server = Server;
    bridge->ConfirmConnection = ConfirmConnection;
  }
}

void TTarvoBridgeConfig::Load(const TXmlNode& element) {
  if (!element)
    return;
  TTarvoConnectionConfig::Load(element);
  // An old default list stored in the profile turns into the current host here, keeping the port
  // of its last item.
  Hosts = BridgeHostsManager().UpgradeHosts(element.Attribute(QStringLiteral("hosts"), Hosts));
  Server = element.Attribute(QStringLiteral("server"), Server);
  // The fallback is a fixed true, not the field's current value as for the attributes above. It
  // pairs with Save, which writes the attribute only for false, so a missing one has to mean true.
  ConfirmConnection = element.BoolAttribute(QStringLiteral("confirmconnection"), true);
}

void TTarvoBridgeConfig::Save(TXmlNode element) const {
  element.SetAttribute(QStringLiteral("hosts"), Hosts);
  element.SetAttribute(QStringLiteral("server"), Server);
  if (!ConfirmConnection)
    element.SetAttribute(QStringLiteral("confirmconnection"), QStringLiteral("False"));
  TTarvoConnectionConfig::Save(element);
}

// The override comes first; otherwise the file sits beside the executable with the same base name.
// Only the last suffix is replaced: "term.exe" gives "term.ini" and "term.v2.exe" gives
// "term.v2.ini". Without an application object there is no path to derive, and the empty result
// makes IniValue return its defaults.
QString ConnectionIniFile() {
  if (!IniFileOverride().isEmpty())
    return IniFileOverride();
  if (!QCoreApplication::instance())
    return {};
  const QFileInfo exe(QCoreApplication::applicationFilePath());
  return exe.path() + u'/' + exe.completeBaseName() + QStringLiteral(".ini");
}

void SetConnectionIniFile(const QString& fileName) {
  IniFileOverride() = fileName;
}

// --- Sessions -----------------------------------------------------------------------------

TKQSessionConfig::TKQSessionConfig(const QString& kind) : Bridge(kind), LOKT(kind), fKind(kind) {}

// Bridge.AssignTo overwrites ConfirmConnection along with the endpoints, so a merge saves the
// target's value beforehand and puts it back. The confirmation setting thus stays with the target
// while the endpoints come from the source.
void TKQSessionConfig::AssignTo(TKQSessionConfig& target, bool merging) const {
  const bool confirm = target.Bridge.ConfirmConnection;
  Bridge.AssignTo(target.Bridge);
  if (merging)
    target.Bridge.ConfirmConnection = confirm;
  LOKT.AssignTo(target.LOKT);
  target.Enabled = Enabled;
}

// Names are keyed in lower case, so "AUX" and "aux" are one session. Adding a name that exists
// destroys the old configuration, and pointers to it become invalid.
void TKQSessionConfigList::Add(const QString& name, std::unique_ptr<TKQSessionConfig> config) {
  fItems[name.toLower()] = std::move(config);
}

// Looking up an unknown name creates the session, enabled according to the owner's SessionDefault,
// or disabled without an owner. A mere lookup therefore lengthens the list, and Save may write the
// new entry.
TKQSessionConfig* TKQSessionConfigList::Get(const QString& name) {
  const QString key = name.toLower();
  auto found = fItems.find(key);
  if (found == fItems.end()) {
    auto config = std::make_unique<TKQSessionConfig>(key);
    config->Enabled = fOwner ? fOwner->SessionDefault(key) : false;
    found = fItems.emplace(key, std::move(config)).first;
  }
  return found->second.get();
}

TKQSessionConfig* TKQSessionConfigList::GetSession(int index) const {
  // std::next beyond the end of the map is undefined, so the range is checked first. Indexes
  // follow the sorted names and shift when a session is added before them; each access walks the
  // map from its start.
  check(index >= 0 && index < Count(), "List index out of bounds");
  return std::next(fItems.begin(), index)->second.get();
}

QString TKQSessionConfigList::GetName(int index) const {
  check(index >= 0 && index < Count(), "List index out of bounds");
  return std::next(fItems.begin(), index)->first;
}

void TKQSessionConfigList::AssignTo(TKQSessionConfigList& target, bool merging) const {
  // Copying onto itself would replace each session object and leave pointers obtained from Get
  // dangling.
  if (&target == this)
    return;
  // The copies are built aside because a merge still needs the target's old sessions for their
  // ConfirmConnection. The final move replaces the whole map: sessions that the source lacks
  // disappear, even when merging, and earlier pointers into the target become invalid.
  std::map<QString, std::unique_ptr<TKQSessionConfig>> copies;
  for (const auto& [name, config] : fItems) {
    auto copy = std::make_unique<TKQSessionConfig>(config->Kind());
    auto old = target.fItems.find(name);
    // Seeds the copy with the old confirmation setting, which the merging AssignTo below then
    // preserves. A session new to the target keeps the value that its constructor gave it.
    if (merging && old != target.fItems.end())
      copy->Bridge.ConfirmConnection = old->second->Bridge.ConfirmConnection;
    config->AssignTo(*copy, merging);
    copies.emplace(name, std::move(copy));
  }
  target.fItems = std::move(copies);
}

// --- Profiles -----------------------------------------------------------------------------

bool& KQClearingInUse() {
  static bool inUse = false;
  return inUse;
}

TKQConnection::TKQConnection() {
  Users.SetSorted(true);
  // Direct when there is a default broadcast list, else bridge when there are default hosts.
  Kind = Ulso.LOKT.Broadcast.isEmpty() && !Ulso.Bridge.Hosts.isEmpty() ? dllBridge : dllLocal;
}

// Looks only at the server of the kind in use, so changing Kind can change the answer. The match
// is case-sensitive: "UAT1" counts, "uat1" does not.
bool TKQConnection::IsUAT() const {
  const QString& server = Kind == dllBridge ? Ulso.Bridge.Server : Ulso.LOKT.Server;
  return server.contains(QStringLiteral("UAT"), Qt::CaseSensitive);
}

// "aux" is on by default everywhere, other sessions only in a test build whose server is not a UAT
// one. The result depends on Kind and the server names, so Load must read the main endpoints
// before any session.
bool TKQConnection::SessionDefault(const QString& name) const {
  return name.compare(u"aux", Qt::CaseInsensitive) == 0 || (IsTestVersion() && !IsUAT());
}

void TKQConnection::SetUser(const QString& user) {
  // Empty names are ignored here, because one entry in the list is enough to end its meaning of
  // "any user" in HasUser.
  if (!user.isEmpty() && Users.IndexOf(user) < 0)
    Users.Add(user);
}

void TKQConnection::DeleteUser(const QString& user) {
  const int index = Users.IndexOf(user);
  if (index >= 0)
    Users.Delete(index);
}

bool TKQConnection::HasUser(const QString& user) const {
  // An empty list stands for a profile open to every user, not for one without users.
  return Users.IsEmpty() || Users.IndexOf(user) >= 0;
}

void TKQConnection::Load(const TXmlNode& element) {
  // A language such as "pt_BR" is cut to "pt" and looks for "pt-name". The plain "name" is the
  // fallback, then "Default". Save writes whichever text was chosen back as "name".
  const QString language = Translator().Language().left(2).toLower();
  const QString localName = language.isEmpty() ? QString() : language + QStringLiteral("-name");
  if (!localName.isEmpty() && element.HasAttribute(localName))
    Name = element.Attribute(localName);
  else
    Name = element.Attribute(QStringLiteral("name"), QStringLiteral("Default"));

  // The bridge part is read second, so it wins if both are marked active. If neither is marked,
  // the kind chosen in the constructor stays.
  if (const TXmlNode lokt = element.Child(QStringLiteral("lokt"))) {
    if (ActiveAttribute(lokt))
      Kind = dllLocal;
    Ulso.LOKT.Load(lokt);
  }
  if (const TXmlNode bridge = element.Child(QStringLiteral("bridge"))) {
    if (ActiveAttribute(bridge))
      Kind = dllBridge;
    Ulso.Bridge.Load(bridge);
  }
  XmlLoadStrings(element, Users, QStringLiteral("Users"), QStringLiteral("Id"));

  // Stored risk endpoints take precedence; AfterLoad runs only when there are none and clearing is
  // in use. A missing "lokt" or "bridge" child is harmless, since Load returns at once for an
  // absent element.
  if (const TXmlNode risk = element.Child(QStringLiteral("risk"))) {
    Risk.LOKT.Load(risk.Child(QStringLiteral("lokt")));
    Risk.Bridge.Load(risk.Child(QStringLiteral("bridge")));
  } else if (KQClearingInUse()) {
    AfterLoad();
  }

  for (const TXmlNode& child : element.Children()) {
    QString name = child.Name();
    // "risk" has the same inner parts as a session, so without this test it would be loaded a
    // second time as a session of that name.
    if (CompareIdentifiers(name, u"lokt") == 0 || CompareIdentifiers(name, u"bridge") == 0 ||
        CompareIdentifiers(name, u"risk") == 0 || CompareIdentifiers(name, u"users") == 0)
      continue;
    const TXmlNode lokt = child.Child(QStringLiteral("lokt"));
    const TXmlNode bridge = child.Child(QStringLiteral("bridge"));
    // Any other child counts as a session only if it has at least one endpoint part; the rest are
    // ignored.
    if (!lokt && !bridge)
      continue;
    // The older element name "deposit" is read as "aux", and the next Save writes it under that
    // name. If a file holds both, the later one replaces the earlier.
    if (CompareIdentifiers(name, u"deposit") == 0)
      name = QStringLiteral("aux");
    name = name.toLower();
    auto session = std::make_unique<TKQSessionConfig>(name);
    session->LOKT.Load(lokt);
    session->Bridge.Load(bridge);
    // The fallback uses the endpoints loaded above, so this loop cannot move ahead of them.
    session->Enabled = child.BoolAttribute(QStringLiteral("Enabled"), SessionDefault(name));
    Sessions.Add(name, std::move(session));
  }
}

namespace {

// The parts of one session: each written when it was read from the file or is the kind
// in use; `markActive` marks the kind in use.
void SaveParts(TXmlNode element, const TKQSessionConfig& session, TJxtSrlDllType kind,
               bool markActive) {
  if (session.LOKT.Configured || kind == dllLocal) {
    TXmlNode lokt = element.AppendChild(QStringLiteral("lokt"));
    session.LOKT.Save(lokt);
    // Load looks for "active" only on the profile's own parts, so the risk and session parts are
    // written without it.
    if (markActive && kind == dllLocal)
      SetTrue(lokt, QStringLiteral("active"));
  }
  if (session.Bridge.Configured || kind == dllBridge) {
    TXmlNode bridge = element.AppendChild(QStringLiteral("bridge"));
    session.Bridge.Save(bridge);
    if (markActive && kind == dllBridge)
      SetTrue(bridge, QStringLiteral("active"));
  }
}

} // namespace

void TKQConnection::Save(TXmlNode element) const {
  // Emptying the element first keeps deleted sessions and dropped attributes from surviving, since
  // everything below only adds.
  XmlClearNode(element);
  element.SetAttribute(QStringLiteral("name"), Name);
  SaveParts(element, Ulso, Kind, true);
  XmlSaveStrings(element, &Users, QStringLiteral("Users"), QStringLiteral("Id"));
  if (KQClearingInUse())
    SaveParts(element.AppendChild(QStringLiteral("risk")), Risk, Kind, false);
  for (int i = 0; i < Sessions.Count(); ++i) {
    const QString name = Sessions.GetName(i);
    // Such a name cannot become a tag, so the session is left out and the file stays readable.
    if (!IsElementName(name))
      continue;
    const TKQSessionConfig& session = *Sessions.GetSession(i);
    TXmlNode child = element.AppendChild(name);
    // Left out only when the session is off and off is the default. An enabled session is always
    // marked, and a disabled "aux" is written as false because Load would otherwise turn it on.
    if (session.Enabled || SessionDefault(name))
      child.SetBoolAttribute(QStringLiteral("Enabled"), session.Enabled);
    SaveParts(child, session, Kind, false);
  }
}

void TKQConnection::Assign(const TTarvoConnection& source, bool merging) {
  TTarvoConnection::Assign(source, merging);
  // The base part is taken from any connection; the rest needs a source of this class and is
  // skipped for self-assignment.
  const auto* other = dynamic_cast<const TKQConnection*>(&source);
  if (!other || other == this)
    return;
  Kind = other->Kind;
  other->Ulso.AssignTo(Ulso, merging);
  other->Risk.AssignTo(Risk, merging);
  // A merge takes over kind, endpoints and sessions but leaves the target its users and firm, just
  // as it leaves the confirmation settings.
  if (!merging) {
    Users = other->Users;
    FirmID = other->FirmID;
  }
  other->Sessions.AssignTo(Sessions, merging);
}

void TKQConnections::DeleteUser(const QString& user) {
  for (int i = 0; i < Count(); ++i)
    Item(i)->DeleteUser(user);
}

std::unique_ptr<TTarvoConnection> TKQConnections::CreateItem() const {
  return std::make_unique<TKQConnection>();
}

std::unique_ptr<TTarvoConnections> TKQConnections::CreateList() const {
  return std::make_unique<TKQConnections>();
}

// Replaces the whole list. Each "network" element becomes one profile, loaded completely before it
// is added together with its active mark. EnsureDefault also runs when `root` is missing or holds
// no such element.
void TKQConnections::LoadList(const TXmlNode& root) {
  Clear();
  if (root)
    for (const TXmlNode& element : root.Children(QStringLiteral("network"))) {
      std::unique_ptr<TTarvoConnection> item = CreateItem();
      item->Load(element);
      AddLoaded(std::move(item), ActiveAttribute(element));
    }
  EnsureDefault();
}

void TKQConnections::SaveList(TXmlNode root) const {
  // Each call removes one element and the loop ends when none is left; without it a save would add
  // the profiles to the old ones. Other children of the root are untouched.
  while (root.RemoveChild(QStringLiteral("network"))) {
  }
  for (int i = 0; i < Count(); ++i) {
    TXmlNode element = root.AppendChild(QStringLiteral("network"));
    Item(i)->Save(element);
    if (i == ActiveIndex())
      SetTrue(element, QStringLiteral("active"));
  }
}

// --- Global options -----------------------------------------------------------------------

bool TKQGlobals::IsReminderOff(int32_t sessionID) const {
  // Session numbers are kept as decimal text because the list is stored as strings.
  return ReminderOff.IndexOf(QString::number(sessionID)) >= 0;
}

void TKQGlobals::TurnOffReminder(int32_t sessionID) {
  const QString id = QString::number(sessionID);
  const int index = ReminderOff.IndexOf(id);
  // An id already listed is taken out and added again, so it never appears twice.
  if (index >= 0)
    ReminderOff.Delete(index);
  // Room is made before adding: ten entries shrink to nine from the front and the new id makes
  // ten, which is the upper limit.
  while (ReminderOff.Count() > 9)
    ReminderOff.Delete(0);
  ReminderOff.Add(id);
}

void TKQGlobals::ReadOptions(const TXmlNode& options) {
  TTarvoGlobals::ReadOptions(options);
  SyncKQTime = ReadBoolOption(options, QStringLiteral("SyncKQTime"), false);
  OfflineDir = ReadStringOption(options, QStringLiteral("OfflineDir"), QString());
  XmlLoadStrings(options, ReminderOff, QStringLiteral("ReminderOff"), QStringLiteral("SessionID"));
  Bounds = ReadStringOption(options, QStringLiteral("Bounds"), QString());
}

void TKQGlobals::WriteOptions(TXmlNode options) const {
  TTarvoGlobals::WriteOptions(options);
  WriteOption(options, QStringLiteral("SyncKQTime"), SyncKQTime);
  WriteOption(options, QStringLiteral("OfflineDir"), OfflineDir);
  XmlSaveStrings(options, &ReminderOff, QStringLiteral("ReminderOff"), QStringLiteral("SessionID"));
  // Written only when set; ReadOptions turns a missing option into an empty string.
  if (!Bounds.isEmpty())
    WriteOption(options, QStringLiteral("Bounds"), Bounds);
}

// --- Profile options ----------------------------------------------------------------------

TKQProfile::TKQProfile() {
  // Boards are compared case-sensitively, so codes differing only in case are separate entries;
  // the client accounts keep the list's own setting.
  SelectedBoards.SetSorted(true);
  SelectedBoards.SetCaseSensitive(true);
  UnavailableBoards.SetSorted(true);
  UnavailableBoards.SetCaseSensitive(true);
  ClientAccounts.SetSorted(true);
}

void TKQProfile::ReadOptions(const TXmlNode& options) {
  TTarvoProfile::ReadOptions(options);
  // Falls back to a fixed 1.0. Most options below pass their current value as the default, so a
  // missing one leaves the field unchanged.
  RefreshInterval = ReadFloatOption(options, QStringLiteral("RefreshInterval"), 1.0);
  AsyncTransactions =
      ReadBoolOption(options, QStringLiteral("AsyncTransactions"), AsyncTransactions);
  ConfirmTransactions =
      ReadBoolOption(options, QStringLiteral("ConfirmTransactions"), ConfirmTransactions);
  ConfirmLongMessages =
      ReadBoolOption(options, QStringLiteral("ConfirmLongMessages"), ConfirmLongMessages);
  UseValueSets = ReadBoolOption(options, QStringLiteral("UseValueSets"), UseValueSets);
  FieldsFromWindow = ReadBoolOption(options, QStringLiteral("FieldsFromWindow"), FieldsFromWindow);
  ReferenceKeyMode = ReadIntOption(options, QStringLiteral("ReferenceKeyMode"), ReferenceKeyMode);
  EnableDDEServer = ReadBoolOption(options, QStringLiteral("EnableDDEServer"), EnableDDEServer);
  BestSumAsQuantity =
      ReadBoolOption(options, QStringLiteral("BestSumAsQuantity"), BestSumAsQuantity);
  // The stored name differs from the field's. WriteOptions uses the same text, and the two must
  // change together or saved settings are no longer found.
  NamesInsteadOfIds = ReadBoolOption(options, QStringLiteral("ShowCpFirmName"), NamesInsteadOfIds);
  JdqCompatibility = CheckCompatibilityVersion(
      ReadStringOption(options, QStringLiteral("JdqCompatibility"), JdqCompatibility));
  SimpleTablesMenu = ReadBoolOption(options, QStringLiteral("SimpleTablesMenu"), SimpleTablesMenu);
  GrayPlusAddsPrice =
      ReadBoolOption(options, QStringLiteral("GrayPlusAddsPrice"), GrayPlusAddsPrice);
  SpaceTogglesBuySell =
      ReadBoolOption(options, QStringLiteral("SpaceTogglesBuySell"), SpaceTogglesBuySell);
  MultipleOrderDialog =
      ReadBoolOption(options, QStringLiteral("MultipleOrderDialog"), MultipleOrderDialog);
  BlendInactiveOrders = false;
  BlendingValue = ReadIntOption(options, QStringLiteral("BlendingValue"), BlendingValue);
  ShowCtxActions = ReadBoolOption(options, QStringLiteral("ShowCtxActions"), ShowCtxActions);
  CacheTables = ReadBoolOption(options, QStringLiteral("CacheTables"), CacheTables);
  TransValidationFile =
      ReadStringOption(options, QStringLiteral("TransValidationFile"), TransValidationFile);
  // Reading the options makes the file name writable again; while this flag is set, WriteOptions
  // leaves the name out of the settings.
  TransValidationFileReadOnly = false;
  SlashInBrokerRef = ReadBoolOption(options, QStringLiteral("SlashInBrokerRef"), SlashInBrokerRef);
  CheckGWSlowdown = ReadBoolOption(options, QStringLiteral("CheckGWSlowdown"), CheckGWSlowdown);
  ThousandSeparators =
      ReadBoolOption(options, QStringLiteral("ThousandSeparators"), ThousandSeparators);
  ShortFirmID = ReadBoolOption(options, QStringLiteral("ShortFirmID"), ShortFirmID);
  MyOrderbookPerUser =
      ReadBoolOption(options, QStringLiteral("MyOrderbookPerUser"), MyOrderbookPerUser);
}

void TKQProfile::WriteOptions(TXmlNode options) const {
  TTarvoProfile::WriteOptions(options);
  WriteOption(options, QStringLiteral("RefreshInterval"), RefreshInterval);
  WriteOption(options, QStringLiteral("AsyncTransactions"), AsyncTransactions);
  WriteOption(options, QStringLiteral("ConfirmTransactions"), ConfirmTransactions);
  // Stored only when switched off. The same pattern below keeps several options out of the
  // settings while they have their usual value.
  if (!ConfirmLongMessages)
    WriteOption(options, QStringLiteral("ConfirmLongMessages"), ConfirmLongMessages);
  WriteOption(options, QStringLiteral("UseValueSets"), UseValueSets);
  WriteOption(options, QStringLiteral("FieldsFromWindow"), FieldsFromWindow);
  WriteOption(options, QStringLiteral("ReferenceKeyMode"), ReferenceKeyMode);
  WriteOption(options, QStringLiteral("EnableDDEServer"), EnableDDEServer);
  WriteOption(options, QStringLiteral("BestSumAsQuantity"), BestSumAsQuantity);
  WriteOption(options, QStringLiteral("ShowCpFirmName"), NamesInsteadOfIds);
  WriteOption(options, QStringLiteral("JdqCompatibility"), JdqCompatibility);
  WriteOption(options, QStringLiteral("SimpleTablesMenu"), SimpleTablesMenu);
  WriteOption(options, QStringLiteral("GrayPlusAddsPrice"), GrayPlusAddsPrice);
  WriteOption(options, QStringLiteral("SpaceTogglesBuySell"), SpaceTogglesBuySell);
  WriteOption(options, QStringLiteral("ModalDialogs"), ModalDialogs);
  WriteOption(options, QStringLiteral("MultipleOrderDialog"), MultipleOrderDialog);
  WriteOption(options, QStringLiteral("BlendInactiveOrders"), BlendInactiveOrders);
  WriteOption(options, QStringLiteral("BlendingValue"), BlendingValue);
  WriteOption(options, QStringLiteral("ShowCtxActions"), ShowCtxActions);
  WriteOption(options, QStringLiteral("CacheTables"), CacheTables);
  if (!TransValidationFileReadOnly)
    WriteOption(options, QStringLiteral("TransValidationFile"), TransValidationFile);
  WriteOption(options, QStringLiteral("SlashInBrokerRef"), SlashInBrokerRef);
  if (CheckGWSlowdown)
    WriteOption(options, QStringLiteral("CheckGWSlowdown"), CheckGWSlowdown);
  if (!ThousandSeparators)
    WriteOption(options, QStringLiteral("ThousandSeparators"), ThousandSeparators);
  if (ShortFirmID)
    WriteOption(options, QStringLiteral("ShortFirmID"), ShortFirmID);
  if (MyOrderbookPerUser)
    WriteOption(options, QStringLiteral("MyOrderbookPerUser"), MyOrderbookPerUser);
}

void TKQProfile::ReadSections(const TXmlNode& root) {
  TTarvoProfile::ReadSections(root);
  if (const TXmlNode packet = root.Child(QStringLiteral("OrderPacket")))
    LoadSettingsProperties(packet, &fOrderPacket);
  XmlLoadStrings(root, SelectedBoards, QStringLiteral("Boards"), QStringLiteral("Board"));
  XmlLoadStrings(root, ClientAccounts, QStringLiteral("TrdAccTypeOverride"),
                 QStringLiteral("Code"));
  // The filter list is filled through a temporary plain list, and its enabled state is set
  // separately because it comes from an attribute of the element and not from its items.
  TStringList firms;
  XmlLoadStrings(root, firms, QStringLiteral("FirmFilter"), QStringLiteral("Firm"));
  FirmFilterList.Assign(firms);
  const TXmlNode filter = root.Child(QStringLiteral("FirmFilter"));
  // A missing element or attribute leaves the filter disabled, even if firms are listed.
  FirmFilterList.SetEnabled(filter && filter.BoolAttribute(QStringLiteral("Enabled"), false));
  BoardsSelectedOnce = ReadBoolOption(root, QStringLiteral("Once"), false);
  XmlLoadStrings(root, UnavailableBoards, QStringLiteral("Unavailable"), QStringLiteral("Board"));
}

void TKQProfile::WriteSections(TXmlNode root) const {
  TTarvoProfile::WriteSections(root);
  XmlSaveObject(root.NeedChild(QStringLiteral("OrderPacket")), &fOrderPacket);
  XmlSaveStrings(root, &SelectedBoards, QStringLiteral("Boards"), QStringLiteral("Board"));
  XmlSaveStrings(root, &ClientAccounts, QStringLiteral("TrdAccTypeOverride"),
                 QStringLiteral("Code"));
  XmlSaveStrings(root, &FirmFilterList, QStringLiteral("FirmFilter"), QStringLiteral("Firm"));
  // Has to follow XmlSaveStrings, which writes the element that carries this attribute; if there
  // is no such element, the state is not stored.
  if (TXmlNode filter = root.Child(QStringLiteral("FirmFilter")))
    filter.SetBoolAttribute(QStringLiteral("Enabled"), FirmFilterList.Enabled());
  WriteOption(root, QStringLiteral("Once"), BoardsSelectedOnce);
  XmlSaveStrings(root, &UnavailableBoards, QStringLiteral("Unavailable"), QStringLiteral("Board"));
}

TKQAppTitleKinds::TKQAppTitleKinds() {
  // Clearing comes first so that only the kinds registered below remain.
  ClearKinds();
  Register(QStringLiteral("UserId"), QStringLiteral("User Identifier"), false);
  Register(QStringLiteral("UserName"), QStringLiteral("User Name"), true);
  Register(QStringLiteral("UserRole"), QStringLiteral("User Type"), true);
  Register(QStringLiteral("ProfileName"), QStringLiteral("Connection Profile Name"), false);
  Register(QStringLiteral("MarketName"), QStringLiteral("Market Name"), true);
}

// --- The edition's settings manager -------------------------------------------------------

TKQSettingsManager::TKQSettingsManager(bool relativeAware, std::unique_ptr<TKQGlobals> globals,
                                       std::unique_ptr<TKQProfile> profile,
                                       const QString& exeFolder, const QStringList& arguments)
    : TTarvoSettingsManager(relativeAware, exeFolder, arguments) {
  // A caller may pass objects of derived classes; a null pointer gets the standard ones.
  if (!globals)
    globals = std::make_unique<TKQGlobals>();
  if (!profile)
    profile = std::make_unique<TKQProfile>();
  fGlobals = Join(std::move(globals));
  // The raw pointer is taken before ownership moves on, so the profile can be reached both while
  // it waits in fUnjoined and after it has joined.
  fProfile = profile.get();
  fUnjoined = std::move(profile);
  // With `relativeAware` the profile options wait for a user ID and are joined by SetUserID;
  // otherwise they join at once, next to the global ones.
  if (!relativeAware)
    Join(std::move(fUnjoined));
}

TKQSettingsManager::~TKQSettingsManager() = default;

// The base class gets the ID first, so it is already known when the profile options join. Joining
// happens once: the move empties fUnjoined, and later IDs only reach the base. An empty ID does
// not trigger it.
void TKQSettingsManager::SetUserID(const QString& value) {
  TTarvoSettingsManager::SetUserID(value);
  if (fUnjoined && !value.isEmpty())
    Join(std::move(fUnjoined));
}

TKQSettingsManager* KQSettings() {
  auto* manager = dynamic_cast<TKQSettingsManager*>(SettingsManager());
  // The cast gives null both when there is no manager and when it is of another class, so callers
  // get a failed check in either case instead of a null pointer.
  check(manager != nullptr, "Type Cast Error: Incompatible Settings Generics");
  return manager;
}
