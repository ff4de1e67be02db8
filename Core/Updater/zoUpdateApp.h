#pragma once
// The application updater: compares the installed terminal with the versions an update list
// announces, offers to download the changed files over the trading-system connection and
// hands them to the outside updater program, which replaces them while the terminal is closed.
//
// The list comes from the server and is trusted only after its detached Ed25519 signature
// verifies with the public key of the settings; there is no built-in key, so without one
// nothing is downloaded. Every file to add carries a SHA-256 that the stored file must match
// besides its CRC-32, and every target is a plain relative path that stays inside the
// application or the update folder (no "..", no links followed).

#include "Platform/Rtl/Exception.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>
#include <vector>

class TTarvoJob;
class TTarvoUpdater;

TT_DECLARE_EXCEPTION(EUpdateError, Exception)

enum TUpdateOperation : uint8_t { uoDelete, uoUpdate };
enum TUpToDateStatus : uint8_t { usUpToDate, usOutOfDate, usYetUnsupported };

// The name of the outside updater program in the application folder.
inline const QString kUpdaterProgram = QStringLiteral("TarvoUpdater.exe");
// The file list handed to the outside updater, in the update folder.
inline const QString kUpdateFileList = QStringLiteral("FileList.$$$");

// A text of the updater: section "UpdateApp", `key`, the English text as the default.
QString UpdaterText(const QString& key);

// Negative, 0 or positive as `a` is lower than, equal to or higher than `b`: up to four parts
// cut at ".", each the number of its leading digits (0 without any).
int CompareVersions(const QString& a, const QString& b);
// "1.2.3.456" -> "1.2.3  (build 456)", "1.2.0.0" -> "1.2".
QString FormatAppVersion(const QString& version);

// A "Target" of the list as a path relative to a folder, with "/" between its parts ("\" is
// read as "/"). Raises EUpdateError for an absolute path, an empty, "." or ".." part, or a
// NUL or control character.
QString CheckUpdateTarget(const QString& target);

// The verdict on a signed update list. `publicKey` is a PEM public key or 64 hexadecimal
// digits of a raw Ed25519 key; `signature` the 64 bytes of the detached signature over the
// list's bytes. Empty when the list verifies, else why not.
QString VerifyUpdateList(const QByteArray& list, const QByteArray& signature,
                         const QByteArray& publicKey);

// Opens `relativePath` (checked by CheckUpdateTarget) below `folder` with `flags`, walking
// every part with O_NOFOLLOW so that no link leads outside; with `createFolders` missing
// folders on the way are made (0755). The descriptor, or -1 with errno set.
int OpenBelow(const QString& folder, const QString& relativePath, int flags, unsigned mode,
              bool createFolders);
// The folder `relativeFolder` below `folder` (the folder itself when empty) opened the same
// way, made with its missing parents when `create`.
int OpenFolderBelow(const QString& folder, const QString& relativeFolder, bool create);

// What a file on disk holds, read below `folder` without following links.
struct TFileDigest {
  bool Exists = false;
  uint64_t Size = 0;
  uint32_t CRC = 0;
  QByteArray SHA256; // 32 bytes
};
TFileDigest DigestFile(const QString& folder, const QString& relativePath);

class TUpdatedFile {
 public:
  TUpdatedFile(TTarvoUpdater* owner, TUpdateOperation operation, const QString& name);

  TUpdateOperation Operation;
  QString Name; // relative to the application folder, "/" between parts
  uint32_t Size = 0;
  QDateTime DateTime;
  uint32_t CRC = 0;
  QByteArray SHA256; // 32 bytes
  uint32_t ZipOffset = 0;
  uint32_t ZipSize = 0;
  uint16_t Compression = 0; // 0 stored, 8 deflated
  bool Optional = false;
  // Download state: compressed bytes received and kept until the entry is stored.
  uint32_t Received = 0;
  QByteArray Data;
  bool Downloaded = false;

  // Whether the installed file differs from the entry (computed once).
  bool Modified();
  // Whether the file must be downloaded.
  bool Wanted();
  // Whether the file under `folder` has the entry's size, CRC-32 and SHA-256.
  bool Matches(const QString& folder) const;

 private:
  TTarvoUpdater* fOwner;
  bool fModifiedKnown = false;
  bool fModified = false;
};

// The reference that the download's jobs carry for an entry.
inline int64_t UserRefOf(const TUpdatedFile* file) {
  return int64_t(reinterpret_cast<intptr_t>(file));
}

// The entries by name (compared without regard to case), refusing duplicates.
class TUpdatedFiles {
 public:
  int Count() const { return int(fFiles.size()); }
  TUpdatedFile* GetFile(int index) const { return fFiles.at(size_t(index)).get(); }
  TUpdatedFile* Find(const QString& name) const;
  // Raises EListError for a name already there.
  TUpdatedFile* Add(std::unique_ptr<TUpdatedFile> file);
  // The entry whose job reference is `ref` (UserRefOf), or null; a reference that names no
  // entry is never turned into a pointer.
  TUpdatedFile* FindByRef(int64_t ref) const;
  void Clear() { fFiles.clear(); }

 private:
  std::vector<std::unique_ptr<TUpdatedFile>> fFiles; // sorted by name
};

// The connection the download runs over: the trading-engine client and its worker thread.
class IUpdateConnection {
 public:
  virtual ~IUpdateConnection() = default;
  virtual QString InterfaceID() const = 0;
  virtual int SessionId() const = 0;
  virtual bool Connected() const = 0;
  // The client-version status that the trading system reported at logon.
  virtual int ClientVersionStatus() const = 0;
  // Takes the job over; its completion comes back on the GUI thread.
  virtual bool AddJob(TTarvoJob* job) = 0;
};

// What the updater needs of the main window and the settings.
class IUpdaterHost {
 public:
  virtual ~IUpdaterHost() = default;
  // Shows the download dialog over the updater; its modal result.
  virtual int32_t RunDownload(TTarvoUpdater& updater) = 0;
  virtual bool IsReminderOff(int sessionId) = 0;
  virtual void SetReminderOff(int sessionId) = 0;
};

// The program's side of the check.
struct TUpdaterEnvironment {
  QString ApplicationFolder; // with a trailing "/"
  QString UpdateFolder;      // with a trailing "/"
  QString ExecutablePath;
  QStringList Arguments; // the terminal's own arguments, without the program
  QString ProgramVersion;
  QString ApplicationTitle;
  QString Language; // a language code the translator knows ("en", "ru")
  bool TestVersion = false;
  bool NoOutdate = false; // the switch "nooutdate"
  QByteArray PublicKey;   // the settings' update key; none built in
};

class TTarvoUpdater {
 public:
  TTarvoUpdater(IUpdateConnection* connection, IUpdaterHost* host, TUpdaterEnvironment environment);
  ~TTarvoUpdater();

  void Clear();
  // Clear, then verify the list's bytes against its signature and read it. A list that does
  // not verify is not read: the updater stays empty and RefusedReason says why. Errors of a
  // verified list (missing attributes, bad numbers, bad targets, duplicates) propagate.
  void ParseUpdateList(const QByteArray& list, const QByteArray& signature);
  // 1 nothing to do or declined, 2 failed or cancelled, 4 the outside updater was started;
  // otherwise the answer of the last dialog.
  int32_t CheckApplicationUptodate();
  void RemindAboutUpdate(bool force);

  TUpdatedFiles& Files() { return fFiles; }
  uint32_t DownloadSize() const { return fDownloadSize; }
  TUpToDateStatus Status() const { return fStatus; }
  bool Empty() const { return fEmpty; }
  bool ReminderOff() const { return fReminderOff; }
  const QString& RefusedReason() const { return fRefusedReason; }
  const QString& BaseVersion() const { return fBaseVersion; }
  const QString& Version() const { return fVersion; }
  uint32_t ArchiveSize() const { return fZipSize; }
  const TUpdaterEnvironment& Environment() const { return fEnvironment; }
  IUpdateConnection* Connection() const { return fConnection; }

  // The first line of the file list: the terminal's path (quoted when it holds a blank) and
  // its arguments, without any that carry a password.
  QString RestartCommand() const;
  // Whether the application folder is not writable for this process.
  bool ProbeElevated() const;

 private:
  void ReadList(const QByteArray& list);
  int32_t Install();
  bool PutUpdaterInPlace(TUpdatedFile& updater);
  bool WriteFileList();
  bool RunUpdater();

  IUpdateConnection* fConnection;
  IUpdaterHost* fHost;
  TUpdaterEnvironment fEnvironment;
  TUpdatedFiles fFiles;
  uint32_t fDownloadSize = 0;
  QString fBaseVersion;
  QString fVersion;
  uint32_t fZipSize = 0;
  uint32_t fZipCRC = 0;
  TUpToDateStatus fStatus = usUpToDate;
  bool fEmpty = true;
  bool fElevatedKnown = false;
  bool fElevated = false;
  bool fReminderOff = false;
  bool fReminding = false;
  QString fRefusedReason;
};
