/*
 * Keeps settings in XML documents and moves them between memory and disk as the folder or the user
 * changes. A storage works out its path afresh from its manager's folder and user ID on each use,
 * so the manager saves before it changes either one and loads afterwards. Loading falls back to an
 * empty document, and a failing save asks the user whether to try again. Storages and manager
 * share one list of bare pointers, which a storage edits itself when it joins, leaves or dies.
 */
#include "zoSettingsStorage.h"

#include "Platform/Rtl/Exception.h"
#include "Platform/Rtl/Format.h"
#include "Platform/Rtl/SameText.h"
#include "Platform/Rtl/TaskDialogService.h"
#include "libraries/TarvoLocale/Source/Translate.h"
#include "libraries/TarvoLocale/Source/zoXmlUtils.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMetaProperty>
#include <QObject>
#include <QSet>
#include <algorithm>

namespace {

const QString kProfiles = QStringLiteral("Profiles");

// An empty path stays empty instead of turning into "/", because callers read an empty result as
// "no folder set". "cfg" becomes "cfg/", and "cfg/" comes back unchanged.
QString WithDelimiter(const QString& path) {
  if (path.isEmpty() || path.endsWith(u'/'))
    return path;
  return path + u'/';
}

QString LoadErrorText() {
  return Translator().Translate(
      u"Consts", u"SettingsLoadError",
      QStringLiteral("Error loading application settings from file \"%s\": %s"));
}

// Built on first use and shared by all storages of the process, so a file that fails again after a
// change of folder or user is not reported twice.
QSet<QString>& ReportedFiles() {
  static QSet<QString> files;
  return files;
}

// Keeps the unreadable file's bytes as "<file>.bad" (replacing an older copy), so that
// the next save, which writes defaults, does not destroy what the user had.
void KeepBadCopy(const QString& fileName) {
  const QString bad = fileName + QStringLiteral(".bad");
  // QFile::copy refuses to overwrite, so an older copy has to go first.
  QFile::remove(bad);
  QFile::copy(fileName, bad);
}

} // namespace

// --- TSettingsStorage ---------------------------------------------------------------------

TSettingsStorage::TSettingsStorage(const QString& fileName, const QString& rootName,
                                   bool userSpecific)
    : fFileName(QFileInfo(QString(fileName).replace(u'\\', u'/')).fileName()),
      fUserSpecific(userSpecific), fRootName(rootName) {}

TSettingsStorage::~TSettingsStorage() {
  if (fManager) {
    // The manager's list holds bare pointers, so the entry must be gone before the object is.
    auto& list = fManager->fStorages;
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
  }
}

void TSettingsStorage::SetManager(TSettingsManager* manager) {
  if (manager == fManager)
    return;
  // The save must come while the old manager is still set, since the target path is derived from
  // it.
  if (CanSave(false))
    Save();
  if (fManager) {
    auto& list = fManager->fStorages;
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
  }
  // Content does not travel to the new manager: without a file to load there, the next Document()
  // call starts an empty one.
  fDocument.reset();
  fManager = manager;
  if (!fManager)
    return;
  // Listed before the user check and the load, so that a storage whose joining throws is still in
  // the list and gets freed by the manager.
  fManager->fStorages.push_back(this);
  if (Relative() && fManager->UserID().isEmpty())
    throw EAssertionFailed(
        Format(QStringLiteral("User specific settings storage (%s) created without user logged on"),
               ClassName()));
  if (CanLoad(false))
    Load();
}

TXmlDocument& TSettingsStorage::Document() {
  if (!fDocument)
    ResetDocument();
  return *fDocument;
}

void TSettingsStorage::ResetDocument() {
  fDocument = std::make_unique<TXmlDocument>(fRootName);
}

// With the base folder "cfg/" and the user "ann", a relative storage gets "cfg/Profiles/ann/" and
// any other one "cfg/".
QString TSettingsStorage::GetFilePath() const {
  check(fManager != nullptr, "Manager must be initialized");
  if (Relative())
    return fManager->UserPath(fManager->BasePath(), fManager->UserID());
  return fManager->BasePath();
}

bool TSettingsStorage::GetRelative() const {
  check(fManager != nullptr, "Manager must be initialized");
  return fUserSpecific && fManager->RelativeAware();
}

bool TSettingsStorage::FolderReady() const {
  if (!fManager)
    return false;
  if (Relative() && fManager->UserID().isEmpty())
    return false;
  const QString path = FilePath();
  // An empty path would be the working folder: no folder has been set.
  return !path.isEmpty() && QFileInfo(path).isDir();
}

// With `onlyRelative`, used when the user changes, storages that do not depend on the user answer
// false. The manager is tested first because Relative() requires one.
bool TSettingsStorage::CanLoad(bool onlyRelative) {
  if (onlyRelative && (!fManager || !Relative()))
    return false;
  return FolderReady();
}

bool TSettingsStorage::CanSave(bool onlyRelative) {
  if (onlyRelative && (!fManager || !Relative()))
    return false;
  // Creates a missing document, so even a storage that never loaded anything has an empty one to
  // write.
  Document();
  return FolderReady();
}

void TSettingsStorage::Load() {
  LoadDocument(true);
}

bool TSettingsStorage::LoadDocument(bool allowCreate) {
  const QString fileName = FullFileName();
  if (!QFileInfo(fileName).isFile()) {
    ResetDocument();
    if (!allowCreate)
      throw EXmlError(Format(LoadErrorText(), fileName, QStringLiteral("File not found")));
    return false;
  }
  QString reason;
  try {
    // Parsed into a separate object, which replaces fDocument only once its root element has been
    // accepted.
    auto document = std::make_unique<TXmlDocument>(TXmlDocument::LoadFromFile(fileName));
    const TXmlNode root = document->DocumentElement();
    if (root && CompareIdentifiers(root.Name(), fRootName) == 0) {
      fDocument = std::move(document);
      return true;
    }
    reason = QStringLiteral("Invalid stream format");
  } catch (const Exception& e) {
    reason = e.Message();
  }
  // The copy is taken before anything else, as a later save overwrites the file under its own
  // name.
  KeepBadCopy(fileName);
  ReportSettingsLoadError(fileName, reason);
  // Reset before the possible throw, so that a caller who catches EXmlError finds an empty
  // document and not the previous content.
  ResetDocument();
  if (!allowCreate)
    throw EXmlError(Format(LoadErrorText(), fileName, reason));
  return false;
}

void TSettingsStorage::Save() {
  WriteDocument();
}

void TSettingsStorage::WriteDocument() {
  // No folder set yet: the file would land in the working folder, wherever the program was
  // started from. Nothing is written until the settings have a home.
  if (FilePath().isEmpty()) {
    qWarning().noquote() << fFileName << "is not saved: its settings folder is not set";
    return;
  }
  const QString fileName = FullFileName();
  // Runs until a save succeeds, the user declines to retry, or the application is closing down. In
  // the last case the dialog is skipped, as the closingDown() test comes first. A failed save is
  // not passed on to the caller.
  for (;;) {
    try {
      Document().SaveToFile(fileName);
      return;
    } catch (const Exception& e) {
      if (QCoreApplication::closingDown() || !AskSettingsSaveRetry(fileName, e.Message()))
        return;
    }
  }
}

// Works on the files only: the document in memory stays as it is until the next load.
bool TSettingsStorage::CopyFrom(const QString& sourceFolder, bool keepExisting) {
  const QString source = WithDelimiter(sourceFolder) + fFileName;
  const QString target = FullFileName();
  if (!QFileInfo(source).isFile())
    return false;
  if (QFileInfo::exists(target)) {
    if (keepExisting)
      return false;
    QFile::remove(target);
  }
  return QFile::copy(source, target);
}

void TSettingsStorage::LoadComponent(QObject* component, const QString& names,
                                     const QString& childName) {
  // Root() creates a missing document, so before any load this simply finds no child and leaves
  // the component alone.
  const TXmlNode child = Root().Child(childName);
  if (child)
    LoadSettingsProperties(child, component, names);
}

// Changes the document in memory only; the file follows with the next Save().
void TSettingsStorage::SaveComponent(const QObject* component, const QString& names,
                                     const QString& childName) {
  XmlSaveObject(Root().NeedChild(childName), component, names);
}

// --- TSettingsManager ---------------------------------------------------------------------

TSettingsManager::TSettingsManager(bool relativeAware)
    : fRelativeAware(relativeAware), fApplicationID(QCoreApplication::applicationName()),
      fApplicationTitle(fApplicationID) {}

TSettingsManager::~TSettingsManager() {
  while (!fStorages.empty()) {
    TSettingsStorage* storage = fStorages.back();
    try {
      // A successful call saves the storage and takes it off the list, which is what lets the loop
      // end. After an exception the entry is removed by hand for the same reason.
      storage->SetManager(nullptr);
    } catch (const Exception&) {
      // Leaving never loads, so only a save can fail here, and it has been reported.
      fStorages.erase(std::remove(fStorages.begin(), fStorages.end(), storage), fStorages.end());
    }
    delete storage;
  }
}

QString TSettingsManager::BasePath() const {
  return WithDelimiter(fFolder);
}

QString TSettingsManager::SafeUserFolderName(const QString& user) {
  static const QString kUnsafe = QStringLiteral("\"*/:<>?\\|");
  QString result = user;
  // Stays true while characters are being replaced, so "..bob" becomes "__bob", whereas "a.b"
  // keeps its dot.
  bool leading = true;
  for (QChar& c : result) {
    // The category test also catches the control characters U+0080 to U+009F, which the two
    // comparisons before it miss.
    if (kUnsafe.contains(c) || c.unicode() < 0x20 || c.unicode() == 0x7F ||
        c.category() == QChar::Other_Control || (leading && c == u'.'))
      c = u'_';
    else
      leading = false;
  }
  return result.isEmpty() ? QStringLiteral("_") : result;
}

QString TSettingsManager::UserPath(const QString& base, const QString& user) const {
  if (!fRelativeAware)
    return WithDelimiter(base);
  const QString profiles = WithDelimiter(base) + kProfiles;
  QString result = profiles + u'/' + SafeUserFolderName(user) + u'/';
  // cleanPath drops the trailing slash, so it is added back for the prefix test. For "cfg" and
  // "ann" the prefix is "cfg/Profiles/" and the rest is "ann": it must not be empty or contain a
  // slash, which means exactly one level below.
  const QString cleanProfiles = QDir::cleanPath(profiles) + u'/';
  const QString cleanResult = QDir::cleanPath(result);
  check(cleanResult.startsWith(cleanProfiles) && cleanResult.size() > cleanProfiles.size() &&
            !cleanResult.mid(cleanProfiles.size()).contains(u'/'),
        "User folder outside of the profiles folder");
  return result;
}

void TSettingsManager::SetFolder(const QString& value) {
  if (value == fFolder)
    return;
  // Must run before fFolder changes, or the old settings would be written to the new place.
  Save(false);
  fFolder = value;
  if (!fFolder.isEmpty()) {
    // The folder has to exist before Load(), because FolderReady() turns down a path that is not a
    // directory.
    QDir().mkpath(BasePath());
    // A user logged on before the folder was known gets a folder there too, or the user's
    // storages could neither load nor save.
    if (!fUserID.isEmpty())
      QDir().mkpath(UserPath(BasePath(), fUserID));
  }
  Load(false);
}

void TSettingsManager::SetUserID(const QString& value) {
  if (value == fUserID)
    return;
  // Still under the old ID, so the settings land in the folder of the user who is leaving. With an
  // empty ID nothing is loaded afterwards, and FolderReady() turns relative storages down until
  // somebody logs on.
  Save(true);
  fUserID = value;
  if (!fUserID.isEmpty()) {
    if (!fFolder.isEmpty())
      QDir().mkpath(UserPath(BasePath(), fUserID));
    Load(true);
  }
}

void TSettingsManager::Load(bool onlyRelative) {
  // A storage's load may add storages (the data sets built from the profile): by index.
  for (std::size_t i = 0; i < fStorages.size(); ++i)
    if (fStorages[i]->CanLoad(onlyRelative))
      fStorages[i]->Load();
}

void TSettingsManager::Save(bool onlyRelative) {
  for (std::size_t i = 0; i < fStorages.size(); ++i)
    if (fStorages[i]->CanSave(onlyRelative))
      fStorages[i]->Save();
}

// --- Properties ---------------------------------------------------------------------------

void LoadSettingsProperties(const TXmlNode& element, QObject* object, const QString& names) {
  if (!element || !object)
    return;
  QStringList selected;
  for (const QString& name : names.split(u',', Qt::SkipEmptyParts))
    selected << name.trimmed();
  if (selected.isEmpty()) {
    const QMetaObject* meta = object->metaObject();
    // Starts behind the properties of QObject itself, so objectName is not loaded unless it is
    // listed in `names`.
    for (int i = QObject::staticMetaObject.propertyCount(); i < meta->propertyCount(); ++i)
      selected << QString::fromLatin1(meta->property(i).name());
  }
  for (const QString& name : selected) {
    try {
      XmlLoadProperty(element, object, name);
    } catch (const Exception&) {
      // Settings files come from outside: a bad value keeps the property's current one.
    }
  }
}

// --- Reports ------------------------------------------------------------------------------

void ReportSettingsLoadError(const QString& fileName, const QString& reason) {
  if (ReportedFiles().contains(fileName))
    return;
  // Recorded before the dialog opens, so another failure on the same file while it is showing
  // stays quiet.
  ReportedFiles().insert(fileName);
  TaskMessageDlg(Format(LoadErrorText(), fileName, reason), zoError, {mrOk});
}

bool AskSettingsSaveRetry(const QString& fileName, const QString& reason) {
  (void)fileName; // the reason names the file
  const QString text =
      Translator().Translate(u"Consts", u"SettingsSaveError",
                             QStringLiteral("Error saving application settings into file"));
  // Any answer other than Retry gives false and ends the loop in WriteDocument().
  return TaskMessageDlg(text, zoError, {mrRetry, mrClose}, 0, mrRetry, nullptr, reason) == mrRetry;
}

void ResetSettingsLoadReports() {
  ReportedFiles().clear();
}
