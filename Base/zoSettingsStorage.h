#pragma once
// Settings files: one XML document per concern, each handled by a TSettingsStorage, and the
// TSettingsManager that owns them, knows the base folder and the logged-on user and loads
// or saves every storage when either changes.
//
// Global storages lie in the base folder; user-specific ones in "Profiles/<user>/" below
// it (in the base folder too when the manager is not relative-aware). GUI thread only.

#include "Platform/Rtl/Xml.h"

#include <QString>
#include <memory>
#include <vector>

class QObject;
class TSettingsManager;

class TSettingsStorage {
 public:
  // Only the name part of `fileName` is kept. Detached: no manager, no document.
  TSettingsStorage(const QString& fileName, const QString& rootName, bool userSpecific);
  // A storage still joined to a manager leaves it without saving: the manager saves its
  // storages before it frees them, and a storage freed by anybody else must have left
  // (SetManager(nullptr), which saves) first.
  virtual ~TSettingsStorage();
  TSettingsStorage(const TSettingsStorage&) = delete;
  TSettingsStorage& operator=(const TSettingsStorage&) = delete;

  TSettingsManager* Manager() const { return fManager; }
  // Joining a manager hands the storage over to it; leaving (nullptr) hands it back to the
  // caller. Saves first when it can, drops the document, and loads from the new place when
  // it can. A user-specific storage may only join while somebody is logged on.
  void SetManager(TSettingsManager* manager);

  // Created on demand: an empty document whose element is RootName().
  TXmlDocument& Document();
  TXmlNode Root() { return Document().DocumentElement(); }
  const QString& FileName() const { return fFileName; }
  QString FilePath() const { return GetFilePath(); }
  // FilePath() + FileName().
  QString FullFileName() const { return FilePath() + fFileName; }
  bool Relative() const { return GetRelative(); }
  const QString& RootName() const { return fRootName; }
  bool UserSpecific() const { return fUserSpecific; }

  virtual bool CanLoad(bool onlyRelative);
  virtual bool CanSave(bool onlyRelative);
  virtual void Load();
  virtual void Save();

  // Reads the file into the document. A document element named RootName() (ASCII case
  // ignored) makes it valid: true. A missing file gives an empty document (false) with
  // `allowCreate`. A file that cannot be read or holds another root is kept beside itself
  // as "<file>.bad" and reported once per run (through ReportSettingsLoadError); then, with
  // `allowCreate`, the document starts empty (false), else EXmlError is raised with the
  // text of "SettingsLoadError".
  bool LoadDocument(bool allowCreate);
  // Copies `sourceFolder` + FileName() over the storage's file, unless `keepExisting` and
  // the file is there. False when nothing was copied.
  bool CopyFrom(const QString& sourceFolder, bool keepExisting);

  // The properties of `component` (all, or those listed in comma-separated `names`) from or
  // into the child `childName` of the document element. A missing child loads nothing; a
  // stored value a property cannot take leaves that property alone.
  void LoadComponent(QObject* component, const QString& names, const QString& childName);
  void SaveComponent(const QObject* component, const QString& names, const QString& childName);

 protected:
  virtual QString GetFilePath() const;
  virtual bool GetRelative() const;
  // The class name in the messages of the storage ("TTarvoProfile").
  virtual QString ClassName() const { return QStringLiteral("TSettingsStorage"); }
  // A fresh empty document.
  void ResetDocument();

 private:
  // A manager is set, a user is logged on when the storage is relative, and the folder is
  // there.
  bool FolderReady() const;
  void WriteDocument();

  std::unique_ptr<TXmlDocument> fDocument;
  QString fFileName;
  bool fUserSpecific;
  QString fRootName;
  TSettingsManager* fManager = nullptr;
};

class TSettingsManager {
 public:
  explicit TSettingsManager(bool relativeAware);
  // Saves and frees the storages, last to first.
  virtual ~TSettingsManager();
  TSettingsManager(const TSettingsManager&) = delete;
  TSettingsManager& operator=(const TSettingsManager&) = delete;

  const QString& Folder() const { return fFolder; }
  // Saves every storage, moves to the new folder (created with its parents, and with the
  // logged-on user's folder), loads them.
  void SetFolder(const QString& value);
  const QString& UserID() const { return fUserID; }
  // Saves the user-specific storages; for a user (not for '' = logged off) creates the
  // user's folder and loads them.
  virtual void SetUserID(const QString& value);
  bool RelativeAware() const { return fRelativeAware; }

  // '' without a folder, else the folder with a trailing "/".
  QString BasePath() const;
  // The folder of `user`'s storages: `base` + "Profiles/" + the user made safe + "/" (or
  // `base` when not relative-aware). Raises EAssertionFailed when the result would not lie
  // below "Profiles".
  QString UserPath(const QString& base, const QString& user) const;
  // The folder name of a user: '"', '*', '/', ':', '<', '>', '?', '\\', '|', control
  // characters and leading dots become "_" (so "." and ".." cannot name a folder above);
  // an empty name is "_".
  static QString SafeUserFolderName(const QString& user);

  void Load(bool onlyRelative);
  void Save(bool onlyRelative);

  virtual QString ApplicationID() const { return fApplicationID; }
  virtual QString ApplicationTitle() const { return fApplicationTitle; }
  void SetApplicationID(const QString& value) { fApplicationID = value; }

  // Hands `storage` over to the manager's list and joins it (which loads it when it can).
  template <class T> T* Join(std::unique_ptr<T> storage) {
    T* joined = storage.release(); // owned by the list from here, even when joining fails
    joined->SetManager(this);
    return joined;
  }

  int StorageCount() const { return int(fStorages.size()); }
  TSettingsStorage* Storage(int index) const { return fStorages.at(std::size_t(index)); }

 private:
  friend class TSettingsStorage;

  std::vector<TSettingsStorage*> fStorages; // owned
  QString fFolder;
  QString fUserID;
  bool fRelativeAware;
  QString fApplicationID;
  QString fApplicationTitle;
};

// XmlLoadObject one property at a time: a stored value that its property cannot take leaves
// that property as it was, and the others still load. `names`: comma-separated, or every
// declared property when empty.
void LoadSettingsProperties(const TXmlNode& element, QObject* object, const QString& names = {});

// Where a storage reports a file that could not be loaded ("SettingsLoadError") and asks
// whether to retry a failed save ("SettingsSaveError"). Through the dialog service.
void ReportSettingsLoadError(const QString& fileName, const QString& reason);
// True: write again.
bool AskSettingsSaveRetry(const QString& fileName, const QString& reason);
// Forgets which files were reported, so a test can see a report again.
void ResetSettingsLoadReports();
