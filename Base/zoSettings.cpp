/*
 * Loads, checks and writes back the terminal's XML settings: global options with connection
 * profiles, the user profile, saved transaction parameters, layouts, templates, filters and value
 * sets. A settings manager creates these storages as they are asked for and hands each one to its
 * base class to own, while the storages reach one another through that manager. Loading puts
 * defaults in place first and lets each readable value replace its default, so a damaged or
 * missing entry costs only itself. Saving rebuilds sections of the document in memory and then
 * lets the base storage write the file. The manager and the title kinds are process-wide objects
 * made on first use, so their factories must be installed before that.
 */
#include "zoSettings.h"

#include "Platform/Rtl/Exception.h"
#include "Platform/Rtl/Format.h"
#include "Platform/Rtl/SameText.h"
#include "Platform/Rtl/SecretNames.h"
#include "libraries/TarvoLocale/Source/Translate.h"
#include "libraries/TarvoLocale/Source/zoXmlUtils.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QStandardPaths>
#include <QUuid>

#include <algorithm>
#include <atomic>
#include <limits>

namespace {

// Both flags are set together by InitializeProgramFlags. Each stands alone and announces no other
// data, so relaxed loads and stores are enough.
std::atomic<bool> testVersion{false};
std::atomic<bool> demoMode{false};

// Whether `argument` is the switch `name`: "-" or "/" followed by the name, any case.
bool IsSwitch(const QString& argument, QStringView name) {
  // Comparing the lengths first also proves that there is a first character to look at. For the
  // name "demo", "-demo" has 4 + 1 characters and goes on, while "--demo" has six and is refused
  // here.
  if (argument.size() != name.size() + 1)
    return false;
  const QChar first = argument.front();
  if (first != u'-' && first != u'/')
    return false;
  return QStringView(argument).sliced(1).compare(name, Qt::CaseInsensitive) == 0;
}

// The value held by an option element, Empty when it holds none.
Variant OptionValue(const TXmlNode& parent, const QString& key) {
  // The sources are tried in a fixed order: a true null attribute, the text attribute, the value
  // attribute, and last the element's own text. The readers below take Empty as "use the default"
  // and decide for themselves what Null means.
  if (!parent)
    return {};
  const TXmlNode element = parent.Child(key);
  if (!element)
    return {};
  if (element.HasAttribute(QStringLiteral("null")) && element.BoolAttribute(QStringLiteral("null")))
    return Variant::Null();
  if (element.HasAttribute(QStringLiteral("text")))
    return Variant(element.Attribute(QStringLiteral("text")));
  if (element.HasAttribute(QStringLiteral("value")))
    return Variant(element.Attribute(QStringLiteral("value")));
  // An element with children is a section and not a value, so it counts as holding none.
  if (element.ChildCount() != 0)
    return {};
  return Variant(element.Text());
}

// A name a settings file can hold as an element name.
void CheckElementName(const QString& name) {
  // Only ASCII letters, digits and "_", "-", "." pass, and the first character must be a letter or
  // "_". So "x2" is accepted and "2x" is not, because a digit counts only from the second position
  // on. The loop stops at the first character that does not fit.
  bool valid = !name.isEmpty();
  for (qsizetype i = 0; valid && i < name.size(); ++i) {
    const QChar c = name[i];
    const bool letter = (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c == u'_';
    const bool other = (c >= u'0' && c <= u'9') || c == u'-' || c == u'.';
    valid = letter || (i > 0 && other);
  }
  check(valid, Format(QStringLiteral("Invalid element name \"%s\""), name));
}

// An empty path stays empty: adding the slash would turn "no path" into the root folder.
QString WithDelimiter(const QString& path) {
  if (path.isEmpty() || path.endsWith(u'/'))
    return path;
  return path + u'/';
}

// The holders here and below are function-local statics, built on the first call, so they can be
// used from another static initializer without depending on the order in which source files are
// initialized.
std::function<std::unique_ptr<TAppTitleKinds>()>& AppTitleKindsFactory() {
  static std::function<std::unique_ptr<TAppTitleKinds>()> factory;
  return factory;
}

std::unique_ptr<TAppTitleKinds>& AppTitleKindsInstance() {
  static std::unique_ptr<TAppTitleKinds> instance;
  return instance;
}

std::function<std::unique_ptr<TTarvoSettingsManager>()>& ManagerFactory() {
  static std::function<std::unique_ptr<TTarvoSettingsManager>()> factory;
  return factory;
}

std::unique_ptr<TTarvoSettingsManager>& ManagerInstance() {
  static std::unique_ptr<TTarvoSettingsManager> instance;
  return instance;
}

// The position of a name is its bit number in an item's Options: the first name is bit 0, value 1.
// The file stores names, so a new name belongs at the end, where it leaves the bits of the
// existing ones as they are.
const QString kStorageOptionNames[] = {QStringLiteral("AlternativeSecuritySelectionMode")};

// Runs one part of loading a file from outside; what it cannot take leaves the defaults.
template <class F> void Guarded(F&& load) {
  // Only Exception and what derives from it is held back; anything else still reaches the caller.
  // Nothing is rolled back either, so what the load changed before it failed stays changed.
  try {
    load();
  } catch (const Exception&) {
  }
}

} // namespace

// --- Program-wide flags -------------------------------------------------------------------

bool IsTestVersion() {
  return testVersion.load(std::memory_order_relaxed);
}

bool IsDemoMode() {
  return demoMode.load(std::memory_order_relaxed);
}

// The search starts at 1 because the first argument is the program itself.
bool HasCommandLineSwitch(const QStringList& arguments, QStringView name) {
  for (qsizetype i = 1; i < arguments.size(); ++i)
    if (IsSwitch(arguments[i], name))
      return true;
  return false;
}

// The value is the argument after the first match, taken as it is even if it looks like a switch
// itself. A switch in last place and a missing switch both give an empty string, so use
// HasCommandLineSwitch to tell them apart.
QString CommandLineSwitchValue(const QStringList& arguments, QStringView name) {
  for (qsizetype i = 1; i < arguments.size(); ++i)
    if (IsSwitch(arguments[i], name))
      return i + 1 < arguments.size() ? arguments[i + 1] : QString();
  return QString();
}

// A version.dat file beside the program makes it a test version; the file's content is not read.
// An empty folder is ruled out first, since QDir would take it as the current directory.
void InitializeProgramFlags(const QString& exeFolder, const QStringList& arguments) {
  testVersion.store(!exeFolder.isEmpty() &&
                        QFileInfo(QDir(exeFolder).filePath(QStringLiteral("version.dat"))).isFile(),
                    std::memory_order_relaxed);
  demoMode.store(HasCommandLineSwitch(arguments, u"demo"), std::memory_order_relaxed);
}

// --- Option values ------------------------------------------------------------------------

QString ReadStringOption(const TXmlNode& parent, const QString& key, const QString& defaultValue) {
  // Null and Empty part ways here: a stored Null is a deliberate empty string, while a missing
  // value gives the default. The bool and number readers below use the default for both.
  const Variant value = OptionValue(parent, key);
  if (value.IsEmpty())
    return defaultValue;
  return value.IsNull() ? QString() : value.AsString();
}

// Accepts 1 and 0, true and false in any case, and any other whole number, where nonzero means
// true. So "TRUE" and "2" are true, while "yes" leaves the default.
bool ReadBoolOption(const TXmlNode& parent, const QString& key, bool defaultValue) {
  const Variant value = OptionValue(parent, key);
  if (value.IsEmpty() || value.IsNull())
    return defaultValue;
  const QString text = value.AsString().trimmed();
  if (text == u"1" || text.compare(u"true", Qt::CaseInsensitive) == 0)
    return true;
  if (text == u"0" || text.compare(u"false", Qt::CaseInsensitive) == 0)
    return false;
  bool ok = false;
  const int number = text.toInt(&ok);
  return ok ? number != 0 : defaultValue;
}

int ReadIntOption(const TXmlNode& parent, const QString& key, int defaultValue) {
  const Variant value = OptionValue(parent, key);
  if (value.IsEmpty() || value.IsNull())
    return defaultValue;
  // The whole trimmed text must be a number that fits an int. " 12 " gives 12, while "12px" and a
  // number too large for an int give the default.
  bool ok = false;
  const int number = value.AsString().trimmed().toInt(&ok);
  return ok ? number : defaultValue;
}

double ReadFloatOption(const TXmlNode& parent, const QString& key, double defaultValue) {
  const Variant value = OptionValue(parent, key);
  if (value.IsEmpty() || value.IsNull())
    return defaultValue;
  bool ok = false;
  const double number = value.AsString().trimmed().toDouble(&ok);
  return ok ? number : defaultValue;
}

// An element that is already there is reused, so writing a key twice adds no second element. The
// other overloads all end up here with their value turned into text.
void WriteOption(TXmlNode parent, const QString& key, const QString& value) {
  TXmlNode element = parent.Child(key);
  if (element)
    XmlClearNode(element);
  else
    element = parent.AppendChild(key);
  element.SetText(value);
}

// A plain character literal passed as the value would choose this overload, since the built-in
// conversion from pointer to bool wins over the one to QString. Pass a QString for text.
void WriteOption(TXmlNode parent, const QString& key, bool value) {
  WriteOption(parent, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

void WriteOption(TXmlNode parent, const QString& key, int value) {
  WriteOption(parent, key, QString::number(value));
}

void WriteOption(TXmlNode parent, const QString& key, double value) {
  // Shortest text that reads back to the same double, "." as the separator.
  WriteOption(parent, key, QString::number(value, 'g', QLocale::FloatingPointShortest));
}

// --- Signals ------------------------------------------------------------------------------

TSignalItemSettings::TSignalItemSettings(const QString& name, const QString& caption,
                                         const QString& hint, bool editable)
    : fName(name), fCaption(caption), fHint(hint), fEditable(editable) {}

// A missing element leaves the item as it was. A missing Remind attribute, however, switches the
// reminder off, and Startup and Interval are then not looked at.
void TSignalItemSettings::Load(const TXmlNode& parent) {
  const TXmlNode element = parent ? parent.Child(fName) : TXmlNode();
  if (!element)
    return;
  Enabled = XmlReadBoolean(element, Enabled);
  Remind = element.BoolAttribute(QStringLiteral("Remind"), false);
  if (!Remind)
    return;
  const QTime startup =
      QTime::fromString(element.Attribute(QStringLiteral("Startup")), QStringLiteral("hh:mm:ss"));
  // Text that is not a time, such as "25:00:00", keeps the present start time instead of storing
  // an invalid one.
  if (startup.isValid())
    Startup = startup;
  Interval = element.IntAttribute(QStringLiteral("Interval"), Interval);
}

// Appends an element without looking for an earlier one of the same name, so the parent is
// expected not to hold one yet.
void TSignalItemSettings::Save(TXmlNode parent) const {
  TXmlNode element = parent.AppendChild(fName);
  element.SetText(Enabled ? QStringLiteral("1") : QStringLiteral("0"));
  element.SetBoolAttribute(QStringLiteral("Remind"), Remind);
  // The counterpart of the early return in Load: without a reminder its time and interval are not
  // written, so switching it off and saving drops them from the file.
  if (Remind) {
    element.SetAttribute(QStringLiteral("Startup"), Startup.toString(QStringLiteral("hh:mm:ss")));
    element.SetIntAttribute(QStringLiteral("Interval"), Interval);
  }
}

// The list owns the item, and the returned pointer stays good while the list grows because each
// item is allocated on its own. TSignalSettings relies on this for the pointer it keeps to its
// built-in signal.
TSignalItemSettings* TSignalItemList::Add(std::unique_ptr<TSignalItemSettings> item) {
  fItems.push_back(std::move(item));
  return fItems.back().get();
}

TSignalItemSettings* TSignalItemList::Find(const QString& name) const {
  for (const auto& item : fItems)
    if (item->Name() == name)
      return item.get();
  return nullptr;
}

// The one name serves three purposes: it is the element name in the file, the translation key of
// the caption and, with ".Hint" added, the key of the hint. The translated texts are stored in the
// item here, so a later change of language does not reach them.
TSignalSettings::TSignalSettings() {
  const QString name = QStringLiteral("SignalBCMsgs");
  const TTarvoTranslator& translator = Translator();
  fSignalBCMsgs = fSignals.Add(std::make_unique<TSignalItemSettings>(
      name, translator.Translate(u"Signals", name, QStringLiteral("Received messages")),
      translator.Translate(u"Signals", QString(name + QStringLiteral(".Hint")),
                           QStringLiteral("Messages are usually sent by the system administrator "
                                          "to inform the traders. The trader can also send a "
                                          "message to another tarder or a firm."))));
}

namespace {
// One list for loading and saving, so that a property added here is handled in both directions.
const QString kSignalProperties = QStringLiteral("SoundOn,FlashOn,Replay,SoundWav");
}

void TSignalSettings::Load(const TXmlNode& element) {
  if (!element)
    return;
  // Properties are read outside Guarded, unlike the parameters after them: an exception here
  // leaves the whole method, and the signals keep their values. Unreadable parameters do not keep
  // the signals from loading.
  LoadSettingsProperties(element, this, kSignalProperties);
  Guarded([&] { XmlLoadParams(element, QStringLiteral("Params"), fParams, true); });
  for (int i = 0; i < fSignals.Count(); ++i)
    fSignals.GetItem(i)->Load(element);
}

void TSignalSettings::Save(TXmlNode element) const {
  XmlSaveObject(element, this, kSignalProperties);
  XmlSaveParams(element, QStringLiteral("Params"), fParams);
  for (int i = 0; i < fSignals.Count(); ++i)
    fSignals.GetItem(i)->Save(element);
}

// --- Application title --------------------------------------------------------------------

TAppTitleKinds::TAppTitleKinds() {
  Register(QStringLiteral("UserId"), QStringLiteral("User Identifier"), false);
  Register(QStringLiteral("ProfileName"), QStringLiteral("Connection Profile Name"), false);
}

// A key that is already registered is replaced in its old place, which keeps the order of the
// kinds and lets later code change the caption or visibility of a standard one.
void TAppTitleKinds::Register(const QString& key, const QString& caption, bool defaultVisible) {
  for (TAppTitleKind& kind : fKinds)
    if (kind.Key == key) {
      kind = {key, caption, defaultVisible};
      return;
    }
  fKinds.push_back({key, caption, defaultVisible});
}

const TAppTitleKind* TAppTitleKinds::Kind(const QString& key) const {
  for (const TAppTitleKind& kind : fKinds)
    if (kind.Key == key)
      return &kind;
  return nullptr;
}

// A factory that is missing or returns null is no error: the standard kinds are used instead.
TAppTitleKinds& AppTitleKinds() {
  auto& instance = AppTitleKindsInstance();
  if (!instance) {
    if (AppTitleKindsFactory())
      instance = AppTitleKindsFactory()();
    if (!instance)
      instance = std::make_unique<TAppTitleKinds>();
  }
  return *instance;
}

// Drops the present kinds so that the next AppTitleKinds() call asks the new factory; references
// obtained earlier are invalid from then on. A TTarvoProfile copies the kinds in its constructor,
// so one that already exists does not pick up the new ones.
void SetAppTitleKindsFactory(std::function<std::unique_ptr<TAppTitleKinds>()> factory) {
  AppTitleKindsFactory() = std::move(factory);
  AppTitleKindsInstance().reset();
}

// Does not look for a duplicate, so callers check with Find first, as Load does. A key without a
// registered kind is shown under the key itself.
TAppTitleConstant& TAppTitleConstants::Add(const QString& key, bool visible) {
  const TAppTitleKind* kind = AppTitleKinds().Kind(key);
  fItems.push_back({key, kind ? kind->DefaultCaption : key, visible});
  return fItems.back();
}

TAppTitleConstant* TAppTitleConstants::Find(const QString& key) {
  for (TAppTitleConstant& item : fItems)
    if (item.Key == key)
      return &item;
  return nullptr;
}

bool TAppTitleConstants::Remove(const QString& key) {
  const auto found = std::find_if(fItems.begin(), fItems.end(),
                                  [&](const TAppTitleConstant& item) { return item.Key == key; });
  if (found == fItems.end())
    return false;
  fItems.erase(found);
  return true;
}

// The file adjusts the list and does not replace it: an item the file does not mention keeps its
// visibility. A key not yet in the list is added only if a kind is registered for it, so entries
// for unknown kinds are passed over.
void TAppTitleConstants::Load(const TXmlNode& element) {
  if (!element)
    return;
  for (const TXmlNode& node : element.Children(QStringLiteral("const"))) {
    const QString key = node.Attribute(QStringLiteral("Id"));
    if (key.isEmpty())
      continue;
    TAppTitleConstant* item = Find(key);
    // A missing Visible attribute keeps an existing item's state and makes a new one hidden.
    const bool visible = node.BoolAttribute(QStringLiteral("Visible"), item && item->Visible);
    if (item)
      item->Visible = visible;
    else if (AppTitleKinds().Kind(key))
      Add(key, visible);
  }
}

void TAppTitleConstants::Save(TXmlNode element) const {
  XmlClearNode(element);
  for (const TAppTitleConstant& item : fItems) {
    TXmlNode node = element.AppendChild(QStringLiteral("const"));
    node.SetAttribute(QStringLiteral("Id"), item.Key);
    node.SetBoolAttribute(QStringLiteral("Visible"), item.Visible);
  }
}

// --- Connection profiles ------------------------------------------------------------------

void TTarvoConnection::Assign(const TTarvoConnection& source, bool) {
  Name = source.Name;
}

// The value -1 is allowed and means that no connection is active; Current() must not be called in
// that state.
void TTarvoConnections::SetActiveIndex(int value) {
  check(value >= -1 && value < Count(), "Invalid active item");
  fActive = value;
}

TTarvoConnection* TTarvoConnections::Current() const {
  check(fActive >= 0 && fActive < Count(), "Invalid current item");
  return Item(fActive);
}

// The first connection in an empty list becomes the active one. The name is not made unique, so
// after two calls Find("Default") gives the earlier item.
TTarvoConnection* TTarvoConnections::Add() {
  fItems.push_back(CreateItem());
  fItems.back()->Name = QStringLiteral("Default");
  if (fActive < 0)
    fActive = Count() - 1;
  return fItems.back().get();
}

TTarvoConnection* TTarvoConnections::Find(const QString& name) const {
  for (const auto& item : fItems)
    if (item->Name == name)
      return item.get();
  return nullptr;
}

int TTarvoConnections::IndexOf(const TTarvoConnection* item) const {
  for (int i = 0; i < Count(); ++i)
    if (fItems[std::size_t(i)].get() == item)
      return i;
  return -1;
}

// The active connection cannot be deleted; make another one active first. Items behind the deleted
// one move down, so the active index follows: with index 2 active, deleting index 0 makes it 1,
// and deleting index 3 leaves it at 2.
void TTarvoConnections::Delete(int index) {
  if (index < 0 || index >= Count())
    throw EListError(Format(QStringLiteral("List index out of bounds (%d)"), index));
  check(index != fActive, "Should not delete active item");
  fItems.erase(fItems.begin() + index);
  if (index < fActive)
    --fActive;
}

// An item that is not in the list is ignored, but the active one still fails the check in Delete.
void TTarvoConnections::Remove(TTarvoConnection* item) {
  const int index = IndexOf(item);
  if (index >= 0)
    Delete(index);
}

void TTarvoConnections::Clear() {
  fItems.clear();
  fActive = -1;
  fActiveFromFile = false;
}

// An item that is not found, null included, leaves the active one unchanged. The overload by name
// depends on this, since Find returns null for an unknown name.
void TTarvoConnections::InitCurrent(const TTarvoConnection* item) {
  const int index = IndexOf(item);
  if (index >= 0)
    fActive = index;
}

void TTarvoConnections::InitCurrent(const QString& name) {
  InitCurrent(Find(name));
}

// CreateList supplies the list object and Assign fills it with items of its own, so edits to the
// copy do not touch this list until they are assigned back.
std::unique_ptr<TTarvoConnections> TTarvoConnections::EditingCopy() const {
  std::unique_ptr<TTarvoConnections> copy = CreateList();
  copy->Assign(*this);
  return copy;
}

void TTarvoConnections::Assign(const TTarvoConnections& source) {
  // Without this test, assigning a list to itself would clear the source before it is copied.
  if (&source == this)
    return;
  Clear();
  for (const auto& item : source.fItems) {
    fItems.push_back(CreateItem());
    fItems.back()->Assign(*item);
  }
  // The items were copied in the same order, so the source's index points to the matching copy.
  fActive = source.fActive;
}

// The first item becomes active provisionally, and the first one marked in the file replaces it;
// later marks are ignored. With three items and marks on the second and third, the active index
// goes 0, 1 and stays 1.
void TTarvoConnections::AddLoaded(std::unique_ptr<TTarvoConnection> item, bool active) {
  fItems.push_back(std::move(item));
  if (active && !fActiveFromFile) {
    fActive = Count() - 1;
    fActiveFromFile = true;
  } else if (fActive < 0) {
    fActive = Count() - 1;
  }
}

// Ends a load: the list is left with at least one connection, and the flag is reset because it has
// a meaning only while items are being added from a file.
void TTarvoConnections::EnsureDefault() {
  if (fItems.empty())
    Add();
  fActiveFromFile = false;
}

void TTarvoConnections::LoadList(const TXmlNode& root) {
  Clear();
  const TXmlNode list = root ? root.Child(QStringLiteral("Connections")) : TXmlNode();
  if (list)
    for (const TXmlNode& element : list.Children(QStringLiteral("connection"))) {
      std::unique_ptr<TTarvoConnection> item = CreateItem();
      item->Load(element);
      // The mark must be exactly "True", the text SaveList writes; "true" or "1" does not count.
      AddLoaded(std::move(item), element.Attribute(QStringLiteral("active")) == u"True");
    }
  EnsureDefault();
}

void TTarvoConnections::SaveList(TXmlNode root) const {
  TXmlNode list = root.NeedChild(QStringLiteral("Connections"));
  // The list is rebuilt from nothing, so deleted connections and an earlier active mark do not
  // remain in the document.
  XmlClearNode(list);
  for (int i = 0; i < Count(); ++i) {
    TXmlNode element = list.AppendChild(QStringLiteral("connection"));
    Item(i)->Save(element);
    if (i == fActive)
      element.SetAttribute(QStringLiteral("active"), QStringLiteral("True"));
  }
}

// --- config.xml ---------------------------------------------------------------------------

namespace {

// A stored number outside min .. max is no better than a missing one.
int ReadIntInRange(const TXmlNode& options, const QString& key, int defaultValue, int min,
                   int max) {
  // The value is replaced and not clamped: a port stored as 70000 becomes the default and not
  // 65535. The default itself is not checked against the range.
  const int value = ReadIntOption(options, key, defaultValue);
  return value >= min && value <= max ? value : defaultValue;
}

} // namespace

TTarvoGlobals::TTarvoGlobals()
    : TSettingsStorage(QStringLiteral("config.xml"), QStringLiteral("config"), false) {
  ApplyDefaults();
}

// Gives null when there is no manager or it is of another type, so callers must handle null.
TTarvoSettingsManager* TTarvoGlobals::TerminalManager() const {
  return dynamic_cast<TTarvoSettingsManager*>(Manager());
}

void TTarvoGlobals::ApplyDefaults() {
  const TTarvoTranslator& translator = Translator();
  Language = translator.Language();
  const QStringList languages = translator.Enumerate();
  // If the translator's own language is not among those it lists, the first listed one is taken.
  // An empty list leaves the language as it is.
  if (!languages.contains(Language) && !languages.isEmpty())
    Language = languages.front();
  LastUser.clear();
  ConfirmQuit = true;
  AutoLogon = true;
  // Each call makes a new identifier. One stored in the file replaces it in ReadOptions, so a new
  // one lasts beyond this run only if it is saved.
  AnalyticsID = QUuid::createUuid().toString();
  AnalyticsEnabled = true;
  AnalyticsServer.clear();
  AnalyticsPort = kDefaultAnalyticsPort;
  AnalyticsInterval = kDefaultAnalyticsInterval;
  AnalyticsCacheSize = kDefaultAnalyticsCacheSize;
  AnalyticsOptions = kDefaultAnalyticsOptions;
  AnalyticsToken.clear();
}

bool TTarvoGlobals::IsLatin() const {
  const TTarvoTranslator& translator = Translator();
  // When the chosen language is the one the translator has loaded, its locale gives the script.
  // Otherwise the name is looked up in a fixed list, and a language that is not in it counts as
  // Latin.
  if (Language.compare(translator.Language(), Qt::CaseInsensitive) == 0 &&
      !translator.LocaleName().isEmpty())
    return QLocale(translator.LocaleName()).script() == QLocale::LatinScript;
  static const QStringList kCyrillic = {QStringLiteral("Russian"),    QStringLiteral("Ukrainian"),
                                        QStringLiteral("Belarusian"), QStringLiteral("Bulgarian"),
                                        QStringLiteral("Kazakh"),     QStringLiteral("Serbian")};
  return !kCyrillic.contains(Language, Qt::CaseInsensitive);
}

void TTarvoGlobals::Load() {
  const TTarvoSettingsManager* manager = TerminalManager();
  const QString exeFolder = manager ? manager->ExeFolder() : QString();
  const bool reset = manager && HasCommandLineSwitch(manager->Arguments(), u"resetconfig");
  // A missing file, or the resetconfig switch, brings in the copy from the program folder before
  // anything is read.
  if (!exeFolder.isEmpty() && (reset || !QFileInfo(FullFileName()).isFile()))
    CopyFrom(exeFolder, false);
  // A file that is there but cannot be loaded is replaced by the program folder's copy and tried
  // once more. If that fails too, loading still goes on, and options the document does not supply
  // get their defaults.
  if (!LoadDocument(true) && !exeFolder.isEmpty() && CopyFrom(exeFolder, false))
    LoadDocument(true);

  // Defaults are set again after the document is loaded and before it is read, because ReadOptions
  // uses the present field values as its defaults. Without this, a second Load would keep values
  // of the first for options the file lacks.
  ApplyDefaults();
  const TXmlNode options = Root().NeedChild(QStringLiteral("options"));
  ReadOptions(options);
  Connections().LoadList(Root());
}

void TTarvoGlobals::ReadOptions(const TXmlNode& options) {
  Language = ReadStringOption(options, QStringLiteral("Language"), Language);
  LastUser = ReadStringOption(options, QStringLiteral("LastUser"), LastUser);
  ConfirmQuit = ReadBoolOption(options, QStringLiteral("ConfirmQuit"), ConfirmQuit);
  AutoLogon = ReadBoolOption(options, QStringLiteral("AutoLogon"), AutoLogon);
  const QString analyticsID = ReadStringOption(options, QStringLiteral("AnalyticsID"), AnalyticsID);
  // Text that is not a UUID, or is the null UUID, is refused, and the identifier made by
  // ApplyDefaults stays.
  if (!QUuid(analyticsID).isNull())
    AnalyticsID = analyticsID;
  AnalyticsEnabled = ReadBoolOption(options, QStringLiteral("AnalyticsEnabled"), AnalyticsEnabled);
  AnalyticsServer =
      ReadStringOption(options, QStringLiteral("AnalyticsServer"), AnalyticsServer).trimmed();
  AnalyticsPort = ReadIntInRange(options, QStringLiteral("AnalyticsPort"), AnalyticsPort, 1, 65535);
  AnalyticsInterval = ReadIntInRange(options, QStringLiteral("AnalyticsInterval"),
                                     AnalyticsInterval, 1, std::numeric_limits<int>::max());
  AnalyticsCacheSize = ReadIntInRange(options, QStringLiteral("AnalyticsCacheSize"),
                                      AnalyticsCacheSize, 1, std::numeric_limits<int>::max());
  AnalyticsOptions =
      ReadStringOption(options, QStringLiteral("AnalyticsOptions"), AnalyticsOptions);
  AnalyticsToken =
      ReadStringOption(options, QStringLiteral("AnalyticsToken"), AnalyticsToken).trimmed();
}

void TTarvoGlobals::WriteOptions(TXmlNode options) const {
  WriteOption(options, QStringLiteral("Language"), Language);
  WriteOption(options, QStringLiteral("LastUser"), LastUser);
  WriteOption(options, QStringLiteral("ConfirmQuit"), ConfirmQuit);
  WriteOption(options, QStringLiteral("AutoLogon"), AutoLogon);
  WriteOption(options, QStringLiteral("AnalyticsID"), AnalyticsID);
  WriteOption(options, QStringLiteral("AnalyticsEnabled"), AnalyticsEnabled);
  // From here on a value equal to its default is left out, and Load restores it through
  // ApplyDefaults; a default changed later therefore reaches everyone who kept it. This needs the
  // options element to be cleared beforehand, as Save does, or an older stored value would come
  // back.
  if (!AnalyticsServer.isEmpty())
    WriteOption(options, QStringLiteral("AnalyticsServer"), AnalyticsServer);
  if (AnalyticsPort != kDefaultAnalyticsPort)
    WriteOption(options, QStringLiteral("AnalyticsPort"), AnalyticsPort);
  if (AnalyticsInterval != kDefaultAnalyticsInterval)
    WriteOption(options, QStringLiteral("AnalyticsInterval"), AnalyticsInterval);
  if (AnalyticsCacheSize != kDefaultAnalyticsCacheSize)
    WriteOption(options, QStringLiteral("AnalyticsCacheSize"), AnalyticsCacheSize);
  if (AnalyticsOptions != kDefaultAnalyticsOptions)
    WriteOption(options, QStringLiteral("AnalyticsOptions"), AnalyticsOptions);
  if (!AnalyticsToken.isEmpty())
    WriteOption(options, QStringLiteral("AnalyticsToken"), AnalyticsToken);
}

void TTarvoGlobals::Save() {
  TXmlNode options = Root().NeedChild(QStringLiteral("options"));
  XmlClearNode(options);
  WriteOptions(options);
  Connections().SaveList(Root());
  // The base class comes last because it writes the document, which must be complete by then.
  TSettingsStorage::Save();
}

// --- profile.xml --------------------------------------------------------------------------

bool& TTarvoProfile::DefaultModalDialogs() {
  // A process-wide default that ApplyDefaults copies into each profile. Setting it affects a
  // profile when that is next constructed or loaded, not one already in use.
  static bool value = false;
  return value;
}

bool& TTarvoProfile::DefaultChartsTouched() {
  static bool value = false;
  return value;
}

TTarvoProfile::TTarvoProfile()
    : TSettingsStorage(QStringLiteral("profile.xml"), QStringLiteral("profile"), true) {
  // The title list is filled from the registered kinds before any file is read, so every kind is
  // present even if the file does not name it.
  const TAppTitleKinds& kinds = AppTitleKinds();
  for (int i = 0; i < kinds.Count(); ++i)
    fTitleConstants.Add(kinds.Item(i).Key, kinds.Item(i).DefaultVisible);
  ApplyDefaults();
}

void TTarvoProfile::ApplyDefaults() {
  ShowUrgentMessages = true;
  PrettyColumnNames = true;
  ModalDialogs = DefaultModalDialogs();
  SecsSortOrder.clear();
  ShowLayerCaptions = true;
  ShowLayerPreviews = true;
  ChartsTouched = DefaultChartsTouched();
}

// Answers from the layout file's Bars element. Without a manager, a user or that element the
// captions count as shown.
bool TTarvoProfile::LayoutLayerCaptions() const {
  auto* manager = dynamic_cast<TTarvoSettingsManager*>(Manager());
  if (!manager || manager->UserID().isEmpty())
    return true;
  const TXmlNode layout = manager->Layouts()->Root().Child(QStringLiteral("Layout"));
  const TXmlNode bars =
      layout ? layout.Child(QStringLiteral("Desktop")).Child(QStringLiteral("Bars")) : TXmlNode();
  return bars ? bars.BoolAttribute(QStringLiteral("LayerCaptions"), true) : true;
}

void TTarvoProfile::Load() {
  TSettingsStorage::Load();
  ApplyDefaults();
  const TXmlNode root = Root();
  const TXmlNode options = root.Child(QStringLiteral("Options"));
  // A profile without an Options section has its options read directly from the root; Save writes
  // them into the section.
  ReadOptions(options ? options : root);
  // Each section on its own: one that holds what the program cannot take keeps what it read
  // so far and its defaults, and the others still load.
  Guarded([&] { fSignals.Load(root.Child(QStringLiteral("Signals"))); });
  Guarded([&] { fTitleConstants.Load(root.Child(QStringLiteral("ShowInTitle"))); });
  if (const TXmlNode shaders = root.Child(QStringLiteral("Shaders")))
    LoadSettingsProperties(shaders, &fShaders);
  // Cleared outside Guarded, so parameters of the profile loaded before are gone even if reading
  // the new ones fails.
  fAdditionalParams.Clear();
  Guarded([&] { XmlLoadParams(root, QStringLiteral("Additional"), fAdditionalParams, true); });
  Guarded([&] { ReadSections(root); });
}

void TTarvoProfile::ReadOptions(const TXmlNode& options) {
  ShowUrgentMessages =
      ReadBoolOption(options, QStringLiteral("ShowUrgentMessages"), ShowUrgentMessages);
  PrettyColumnNames =
      ReadBoolOption(options, QStringLiteral("PrettyColumnNames"), PrettyColumnNames);
  ModalDialogs = ReadBoolOption(options, QStringLiteral("ModalDialogs"), ModalDialogs);
  SecsSortOrder = ReadStringOption(options, QStringLiteral("SecsSortOrder"), SecsSortOrder);
  // A missing element is kept apart from an unreadable one: when it is missing, the layout file
  // decides, and when it is there but makes no sense, the captions are shown.
  const TXmlNode captions = options.Child(QStringLiteral("ShowLayerCaptions"));
  ShowLayerCaptions = captions ? ReadBoolOption(options, QStringLiteral("ShowLayerCaptions"), true)
                               : LayoutLayerCaptions();
  ShowLayerPreviews =
      ReadBoolOption(options, QStringLiteral("ShowLayerPreviews"), ShowLayerPreviews);
  ChartsTouched = ReadBoolOption(options, QStringLiteral("ChartsTouched"), ChartsTouched);
}

void TTarvoProfile::WriteOptions(TXmlNode options) const {
  WriteOption(options, QStringLiteral("ShowUrgentMessages"), ShowUrgentMessages);
  WriteOption(options, QStringLiteral("PrettyColumnNames"), PrettyColumnNames);
  WriteOption(options, QStringLiteral("SecsSortOrder"), SecsSortOrder);
  if (!ShowLayerCaptions)
    WriteOption(options, QStringLiteral("ShowLayerCaptions"), ShowLayerCaptions);
  WriteOption(options, QStringLiteral("ShowLayerPreviews"), ShowLayerPreviews);
  WriteOption(options, QStringLiteral("ChartsTouched"), ChartsTouched);
}

// Nothing to read at this level. Load calls it after the standard sections and inside Guarded, so
// an Exception from it does not make the load fail.
void TTarvoProfile::ReadSections(const TXmlNode&) {}

void TTarvoProfile::WriteSections(TXmlNode) const {}

void TTarvoProfile::Save() {
  TXmlNode root = Root();
  TXmlNode options = root.NeedChild(QStringLiteral("Options"));
  XmlClearNode(options);
  WriteOptions(options);
  fSignals.Save(root.NeedChild(QStringLiteral("Signals")));
  fTitleConstants.Save(root.NeedChild(QStringLiteral("ShowInTitle")));
  XmlSaveObject(root.NeedChild(QStringLiteral("Shaders")), &fShaders);
  // An emptied list must not leave the parameters of an earlier save behind.
  root.RemoveChild(QStringLiteral("Additional"));
  XmlSaveParams(root, QStringLiteral("Additional"), fAdditionalParams);
  WriteSections(root);
  TSettingsStorage::Save();
}

// --- params.xml ---------------------------------------------------------------------------

void TTarvoStorageItem::SetParams(const TRvsParams& params) {
  if (!fParams)
    fParams = std::make_unique<TRvsParams>();
  // The secrets are then taken out of this copy, not out of the caller's set. The loop runs from
  // the last parameter down because each deletion moves the later ones to a lower index.
  fParams->Assign(params);
  // Passwords and the like are typed again: the file keeps no secret in the clear.
  for (int i = fParams->Count() - 1; i >= 0; --i)
    if (IsSecretParamName(fParams->Items(i)->Name()))
      fParams->Delete(i);
}

// Names that CompareIdentifiers finds equal share one entry, under the spelling that was stored
// first.
bool TTarvoStorage::TLess::operator()(const QString& left, const QString& right) const {
  return CompareIdentifiers(left, right) < 0;
}

TTarvoStorage::TTarvoStorage()
    : TSettingsStorage(QStringLiteral("params.xml"), QStringLiteral("storage"), true) {}

// Creates the entry when there is none, so merely asking for a name adds it; Save leaves out
// entries that stayed empty. The reference holds until the entry is removed, as Clear does at the
// start of each Load.
TTarvoStorageItem& TTarvoStorage::Find(const QString& name) {
  auto found = fItems.find(name);
  if (found == fItems.end())
    found = fItems.emplace(name, std::make_unique<TTarvoStorageItem>()).first;
  return *found->second;
}

// The index follows the sorted order of names, so an entry added by Find can shift it. Each call
// walks from the beginning of the map.
QString TTarvoStorage::GetName(int index) const {
  if (index < 0 || index >= Count())
    throw EListError(Format(QStringLiteral("List index out of bounds (%d)"), index));
  return std::next(fItems.begin(), index)->first;
}

void TTarvoStorage::Load() {
  TSettingsStorage::Load();
  Clear();
  for (const TXmlNode& element : Root().Children(QStringLiteral("Transaction"))) {
    const QString name = element.Attribute(QStringLiteral("Name"));
    if (name.isEmpty())
      continue;
    TTarvoStorageItem& item = Find(name);
    QString options = element.Attribute(QStringLiteral("Options")).trimmed();
    // Save writes the names in brackets, separated by commas; the brackets are optional here. "[]"
    // leaves an empty text and so no bits.
    if (options.startsWith(u'[') && options.endsWith(u']'))
      options = options.mid(1, options.size() - 2);
    // If a name occurs twice in the file, the later element's options replace the earlier ones.
    // Option names that are not in the table set no bit and are gone after the next save.
    item.Options = 0;
    for (const QString& part : options.split(u',', Qt::SkipEmptyParts))
      for (uint32_t bit = 0; bit < std::size(kStorageOptionNames); ++bit)
        if (part.trimmed() == kStorageOptionNames[bit])
          item.Options |= 1U << bit;
    if (element.Child(QStringLiteral("Params")))
      Guarded([&] {
        // Read into a local set first, so a failure halfway leaves the item's parameters
        // untouched. Going through SetParams also drops secrets that the file may still hold.
        TRvsParams params;
        XmlLoadParams(element, QStringLiteral("Params"), params, true);
        item.SetParams(params);
      });
  }
}

void TTarvoStorage::Save() {
  TXmlNode root = Root();
  root.RemoveChildren();
  for (const auto& [name, item] : fItems) {
    const bool hasParams = item->Params() && item->Params()->Count() > 0;
    // An entry with neither parameters nor options says nothing, so it is not written and is
    // absent after the next Load.
    if (!hasParams && item->Options == 0)
      continue;
    TXmlNode element = root.AppendChild(QStringLiteral("Transaction"));
    element.SetAttribute(QStringLiteral("Name"), name);
    QStringList options;
    // Turns each set bit back into its name: Options 1 gives the first name in brackets, and 0
    // gives "[]", which Load reads as 0 again.
    for (uint32_t bit = 0; bit < std::size(kStorageOptionNames); ++bit)
      if ((item->Options >> bit) & 1U)
        options << kStorageOptionNames[bit];
    element.SetAttribute(QStringLiteral("Options"), u'[' + options.join(u',') + u']');
    if (hasParams)
      XmlSaveParams(element, QStringLiteral("Params"), *item->Params());
  }
  TSettingsStorage::Save();
}

// --- layout.xml ---------------------------------------------------------------------------

TTarvoLayouts::TTarvoLayouts()
    : TSettingsStorage(QStringLiteral("layout.xml"), QStringLiteral("layouts"), true) {}

// An empty mode is no filter: layouts of every mode then match.
bool TTarvoLayouts::InMode(const TXmlNode& layout) const {
  return fMode.isEmpty() || layout.Attribute(QStringLiteral("Mode")) == fMode;
}

int TTarvoLayouts::Count() {
  return int(Enum().size());
}

QStringList TTarvoLayouts::Enum(const QString& type) {
  QStringList names;
  for (const TXmlNode& layout : Root().Children(QStringLiteral("Layout")))
    if (InMode(layout) && layout.Attribute(QStringLiteral("Type")) == type)
      names << layout.Attribute(QStringLiteral("Name"));
  return names;
}

TXmlNode TTarvoLayouts::Find(const QString& name, const QString& type, bool create) {
  TXmlNode root = Root();
  for (const TXmlNode& layout : root.Children(QStringLiteral("Layout")))
    // A type is an identifier (ASCII case); a name is the user's text (full case folding).
    if (InMode(layout) && CompareIdentifiers(layout.Attribute(QStringLiteral("Type")), type) == 0 &&
        layout.Attribute(QStringLiteral("Name")).compare(name, Qt::CaseInsensitive) == 0)
      return layout;
  if (!create)
    return {};
  // The new layout carries the current mode, so the same call finds it next time instead of adding
  // another.
  TXmlNode layout = root.AppendChild(QStringLiteral("Layout"));
  layout.SetAttribute(QStringLiteral("Name"), name);
  layout.SetAttribute(QStringLiteral("Mode"), fMode);
  layout.SetAttribute(QStringLiteral("Type"), type);
  return layout;
}

// Changes the document in memory and does not write the file; the caller saves when it is done.
bool TTarvoLayouts::Drop(const QString& name, const QString& type) {
  const TXmlNode layout = Find(name, type, false);
  if (!layout)
    return false;
  Root().RemoveChild(layout);
  return true;
}

// --- template.xml -------------------------------------------------------------------------

TTarvoTemplates::TTarvoTemplates()
    : TSettingsStorage(QStringLiteral("template.xml"), QStringLiteral("templates"), true) {}

TXmlNode TTarvoTemplates::TableNode(const QString& table, const QString& code, bool create) {
  // The table name is used as the element name itself, so it is checked even when nothing is to be
  // created. The code goes into an attribute and needs no such check.
  CheckElementName(table);
  TXmlNode root = Root();
  TXmlNode node = root.ChildByAttribute(table, QStringLiteral("Code"), code);
  if (!node && create) {
    node = root.AppendChild(table);
    node.SetAttribute(QStringLiteral("Code"), code);
  }
  return node;
}

TXmlNode TTarvoTemplates::Find(const QString& table, const QString& code, const QString& name,
                               bool create) {
  // With create set, a missing table node is made on the way to the template; without it, the
  // lookup leaves the document unchanged.
  TXmlNode node = TableNode(table, code, create);
  if (!node)
    return {};
  TXmlNode item = node.ChildByAttribute(QStringLiteral("Template"), QStringLiteral("Name"), name);
  if (!item && create) {
    item = node.AppendChild(QStringLiteral("Template"));
    item.SetAttribute(QStringLiteral("Name"), name);
    // A new template starts out not being the default, so creating one does not change the user's
    // choice.
    item.SetAttribute(QStringLiteral("Default"), QStringLiteral("0"));
  }
  return item;
}

QStringList TTarvoTemplates::Enum(const QString& table, const QString& code) {
  QStringList names;
  if (const TXmlNode node = TableNode(table, code, false))
    for (const TXmlNode& item : node.Children(QStringLiteral("Template")))
      names << item.Attribute(QStringLiteral("Name"));
  return names;
}

bool TTarvoTemplates::Drop(const QString& table, const QString& code, const QString& name) {
  TXmlNode node = TableNode(table, code, false);
  const TXmlNode item =
      node ? node.ChildByAttribute(QStringLiteral("Template"), QStringLiteral("Name"), name)
           : TXmlNode();
  if (!item)
    return false;
  node.RemoveChild(item);
  // Removing the last template takes its table node along, so no empty nodes pile up in the file.
  if (node.ChildCount() == 0)
    Root().RemoveChild(node);
  return true;
}

// Gives an empty string when no template is marked, which is also the case once the marked one has
// been dropped.
QString TTarvoTemplates::DefaultTemplate(const QString& table, const QString& code) {
  if (const TXmlNode node = TableNode(table, code, false))
    for (const TXmlNode& item : node.Children(QStringLiteral("Template")))
      if (item.Attribute(QStringLiteral("Default")) == u"1")
        return item.Attribute(QStringLiteral("Name"));
  return {};
}

void TTarvoTemplates::SetDefaultTemplate(const QString& table, const QString& code,
                                         const QString& name) {
  // An empty name means "no default": every mark is cleared, and no node is created just for that.
  const TXmlNode node = TableNode(table, code, !name.isEmpty());
  if (!node)
    return;
  // Every template is rewritten so that the marks agree: with A marked, choosing B sets A to 0 and
  // B to 1. Names are compared exactly, and a name that matches none leaves all of them unmarked.
  for (TXmlNode item : node.Children(QStringLiteral("Template")))
    item.SetAttribute(QStringLiteral("Default"), item.Attribute(QStringLiteral("Name")) == name
                                                     ? QStringLiteral("1")
                                                     : QStringLiteral("0"));
}

// --- filters.xml --------------------------------------------------------------------------

TTarvoFilters::TTarvoFilters()
    : TSettingsStorage(QStringLiteral("filters.xml"), QStringLiteral("filters"), true) {}

// All tables share the element name Table and differ in their Code attribute, so a code may be any
// text, unlike a table name in the templates.
TXmlNode TTarvoFilters::TableNode(const QString& code, bool create) {
  TXmlNode root = Root();
  TXmlNode node = root.ChildByAttribute(QStringLiteral("Table"), QStringLiteral("Code"), code);
  if (!node && create) {
    node = root.AppendChild(QStringLiteral("Table"));
    node.SetAttribute(QStringLiteral("Code"), code);
  }
  return node;
}

TXmlNode TTarvoFilters::Find(const QString& code, const QString& name, bool create) {
  TXmlNode node = TableNode(code, create);
  if (!node)
    return {};
  TXmlNode item = node.ChildByAttribute(QStringLiteral("Filter"), QStringLiteral("Name"), name);
  if (!item && create) {
    item = node.AppendChild(QStringLiteral("Filter"));
    item.SetAttribute(QStringLiteral("Name"), name);
  }
  return item;
}

QStringList TTarvoFilters::Enum(const QString& code) {
  QStringList names;
  if (const TXmlNode node = TableNode(code, false))
    for (const TXmlNode& item : node.Children(QStringLiteral("Filter")))
      names << item.Attribute(QStringLiteral("Name"));
  return names;
}

bool TTarvoFilters::Drop(const QString& code, const QString& name) {
  TXmlNode node = TableNode(code, false);
  const TXmlNode item =
      node ? node.ChildByAttribute(QStringLiteral("Filter"), QStringLiteral("Name"), name)
           : TXmlNode();
  if (!item)
    return false;
  node.RemoveChild(item);
  // As with templates, a table whose last filter is gone is removed too.
  if (node.ChildCount() == 0)
    Root().RemoveChild(node);
  return true;
}

// --- datasets.xml -------------------------------------------------------------------------

TTarvoDatasets::TTarvoDatasets()
    : TSettingsStorage(QStringLiteral("datasets.xml"), QStringLiteral("datasets"), true) {}

QString TTarvoDatasets::GetFilePath() const {
  // A special path takes precedence over the folder the base class would choose.
  if (!fSpecialPath.isEmpty())
    return WithDelimiter(fSpecialPath);
  return TSettingsStorage::GetFilePath();
}

bool TTarvoDatasets::CanSave(bool onlyRelative) {
  return !ReadOnly() && TSettingsStorage::CanSave(onlyRelative);
}

void TTarvoDatasets::Load() {
  // A read-only storage goes straight to the base class even without a file, because the move
  // below is meant to end in a save.
  if (ReadOnly() || QFileInfo(FullFileName()).isFile()) {
    TSettingsStorage::Load();
    return;
  }
  // Value sets kept in older profiles move into the new file.
  ResetDocument();
  auto* manager = dynamic_cast<TTarvoSettingsManager*>(Manager());
  TTarvoProfile* profile = manager ? manager->Profile() : nullptr;
  const TXmlNode source = profile ? profile->Root().Child(QStringLiteral("ValueSets")) : TXmlNode();
  TXmlNode target = ValueSets();
  // The sets are copied, so the older profile keeps its own.
  if (source)
    for (const TXmlNode& child : source.Children())
      target.AppendCopy(child);
  // Once the file exists, the next Load takes the ordinary way above. Where saving is not possible
  // the sets stay in memory, and the move is repeated at each Load.
  if (CanSave(false))
    Save();
}

// --- TTarvoSettingsManager ----------------------------------------------------------------

TTarvoSettingsManager::TTarvoSettingsManager(bool relativeAware, const QString& exeFolder,
                                             const QStringList& arguments)
    : TSettingsManager(relativeAware), fExeFolder(exeFolder), fArguments(arguments) {
  // What the caller passes wins; the application object fills in only what was left empty. Without
  // such an object the values stay empty.
  if (fExeFolder.isEmpty() && QCoreApplication::instance())
    fExeFolder = QCoreApplication::applicationDirPath();
  if (fArguments.isEmpty() && QCoreApplication::instance())
    fArguments = QCoreApplication::arguments();
  // The flags belong to the whole process, so constructing another manager sets them anew from its
  // folder and arguments.
  InitializeProgramFlags(fExeFolder, fArguments);
}

TTarvoSettingsManager::~TTarvoSettingsManager() = default;

// Creates a storage on its first request and passes its ownership to Join; the member keeps a
// plain pointer that later calls return. A storage nobody asks for is not created.
template <class T> T* TTarvoSettingsManager::Joined(T*& storage) {
  if (!storage)
    storage = Join(std::make_unique<T>());
  return storage;
}

TTarvoLayouts* TTarvoSettingsManager::Layouts() {
  return Joined(fLayouts);
}

TTarvoFilters* TTarvoSettingsManager::Filters() {
  return Joined(fFilters);
}

TTarvoStorage* TTarvoSettingsManager::Storage() {
  return Joined(fStorage);
}

TTarvoTemplates* TTarvoSettingsManager::Templates() {
  return Joined(fTemplates);
}

TTarvoDatasets* TTarvoSettingsManager::Datasets() {
  return Joined(fDatasets);
}

QString TTarvoSettingsManager::ApplicationID() const {
  const QString id = TSettingsManager::ApplicationID();
  return IsTestVersion() ? id + QStringLiteral(" (test)") : id;
}

QString TTarvoSettingsManager::ApplicationTitle() const {
  if (!IsTestVersion())
    return TSettingsManager::ApplicationTitle();
  // The title is put together once and kept, so it stays in the language that was active at the
  // first call.
  if (fTestTitle.isEmpty())
    fTestTitle =
        Format(QStringLiteral("%s (%s)"), TSettingsManager::ApplicationTitle(),
               Translator().Translate(u"Consts", u"TestVersion", QStringLiteral("test version")));
  return fTestTitle;
}

// Derives the folder name from the application ID in steps. If " Term-2 (test)" is left after the
// prefix, the leading space goes, the cut at the dash leaves "Term", and a test version gets its
// suffix back: "Term (test)". With keepAfterDash the result is "Term-2 (test)".
QString TTarvoSettingsManager::GetAppDataFolder(TUserProfileType kind, bool keepAfterDash) const {
  static const QString kTestSuffix = QStringLiteral(" (test)");
  QString product = ApplicationID();
  if (product.startsWith(QStringLiteral("TARVO"), Qt::CaseInsensitive))
    product.remove(0, 5);
  else if (product.startsWith(QStringLiteral("VORN"), Qt::CaseInsensitive))
    product.remove(0, 4);
  if (!product.isEmpty()) {
    // At most one character is dropped here, the separator after the prefix; a letter from A to Z
    // in either case stays.
    const QChar first = product.front().toUpper();
    if (first < u'A' || first > u'Z')
      product.remove(0, 1);
  }
  if (!keepAfterDash) {
    const qsizetype dash = product.indexOf(u'-');
    if (dash >= 0)
      product.truncate(dash);
  }
  // A test build's ID already ends in the suffix; a product word that kept it is not
  // given it twice.
  if (IsTestVersion() && !product.endsWith(kTestSuffix))
    product += kTestSuffix;

  // Any kind other than local and common uses the configuration location.
  QStandardPaths::StandardLocation location = QStandardPaths::GenericConfigLocation;
  if (kind == upfLocal)
    location = QStandardPaths::GenericDataLocation;
  else if (kind == upfCommon)
    location = QStandardPaths::GenericCacheLocation;
  const QString base = WithDelimiter(QStandardPaths::writableLocation(location));
  return base + QStringLiteral("TARVO/") + product + u'/';
}

// An empty user stands for the one currently set in the manager; GlobalCacheFolder below does the
// same.
QString TTarvoSettingsManager::RvsCacheFolder(const QString& user) const {
  return UserPath(GetAppDataFolder(), user.isEmpty() ? UserID() : user) + QStringLiteral("RVS/");
}

QString TTarvoSettingsManager::GlobalCacheFolder(const QString& user) const {
  return UserPath(GetAppDataFolder(), user.isEmpty() ? UserID() : user) + QStringLiteral("Tables/");
}

TTarvoSettingsManager* SettingsManager() {
  auto& instance = ManagerInstance();
  if (!instance) {
    check(bool(ManagerFactory()), "Settings manager factory is not installed");
    // The instance is stored only after the factory has returned. Code that the factory runs must
    // therefore not call SettingsManager(), or it would enter the factory again.
    instance = ManagerFactory()();
  }
  return instance.get();
}

// For callers that can do without settings: with neither a manager nor a factory it returns null
// instead of failing the check. If a factory is installed, this call may create the manager.
TTarvoSettingsManager* InstalledSettingsManager() {
  if (!ManagerInstance() && !ManagerFactory())
    return nullptr;
  return SettingsManager();
}

void SetSettingsManagerFactory(std::function<std::unique_ptr<TTarvoSettingsManager>()> factory) {
  // A manager that already exists stays in use, unlike the title kinds; the new factory takes
  // effect after FreeSettingsManager.
  ManagerFactory() = std::move(factory);
}

void FreeSettingsManager() {
  // Pointers to the manager are invalid afterwards. The factory stays installed, so a later
  // SettingsManager() call creates a new one.
  ManagerInstance().reset();
}
