/*
 * Checks a signed update list against the installed files, asks the user, and hands accepted
 * changes to a separate updater program. ParseUpdateList verifies the signature before ReadList
 * fills the file set; CheckApplicationUptodate then compares versions and files and, on consent,
 * goes on to Install, with a download first where files are missing. Install replaces the updater
 * program, writes the list file and starts the program. The cached state of the files, above all
 * Downloaded, carries results from one stage to the next, and fStatus decides whether
 * RemindAboutUpdate has anything to say.
 */
#include "Core/Updater/zoUpdateApp.h"

#include "Base/TaskDialogs.h"
#include "Platform/Rtl/DateTime.h"
#include "Platform/Rtl/Format.h"
#include "Platform/Rtl/FormatSettings.h"
#include "Platform/Rtl/SecretNames.h"
#include "Platform/Rtl/Xml.h"
#include "libraries/TarvoLocale/Source/Translate.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSaveFile>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

namespace {

const QString kSection = QStringLiteral("UpdateApp");
constexpr size_t kCrcBlock = 61440;

// The built-in texts, used as defaults for translation. The placeholders must keep the number and
// order of the Format arguments: UpdaterRunMsg takes the program, the error number and the error
// text. FilesHeader has five tab-separated columns, which match the lines and the alignments set
// up in CheckApplicationUptodate.
const std::map<QString, QString>& DefaultTexts() {
  static const std::map<QString, QString> kTexts = {
      {"Download", "Download"},
      {"DontDownload", "Don't Download"},
      {"ConfDownload", "Download new version of %s?"},
      {"UpdateHint", "Your application version is out of date. Application update increases "
                     "reliability and adds new features.\r\n\r\nTotal update size is %d KB."},
      {"Install", "Install"},
      {"DontInstall", "Don't Install"},
      {"ConfInstall", "Install new version of %s?"},
      {"InstallHint", "Your application version is out of date. New version of application is "
                      "already downloaded to your computer. Application update increases "
                      "reliability and adds new features."},
      {"UpdaterCopyFail",
       "Application update failed, because the updater component could not be installed."},
      {"UpdaterCopyLater", "You can make another attempt to update application at next logon."},
      {"UpdaterRunFail",
       "Application update failed, because the updater component could not be run."},
      {"UpdaterRunMsg", "Could not run \"%s\"\r\nError %d: %s."},
      {"UpdaterListFail",
       "Application update failed, because the modified file list could not be generated."},
      {"ListNotVerified",
       "Application update is not possible, because the update list could not be verified."},
      {"BeforeUpdateMsg", "Close all running instances of %s"},
      {"BeforeUpdateHint", "Update process will be launched now.\r\n\r\nYou must have "
                           "administrative privileges to install update."},
      {"BeforeUpdateHintNotElevated", "Update process will be launched now."},
      {"Continue", "Continue anyway"},
      {"TooOldMsg", "Your application version is out of date"},
      {"TooOldHint", "Automatic update is not supported. Install at least version "
                     "%s.\r\n\r\nLatest version can be obtained via Vorn soft support team:"},
      {"TooOldSupport", "Please contact your terminal provider's support desk."},
      {"TooNewMsg", "This version of the application is not supported by the Trading System"},
      {"TooNewHint",
       "Probably you are using the test version of the application which functionality is not "
       "yet supported by the Trading System.\r\n\r\nTrading System does not support versions "
       "higher than %s."},
      {"RemindUpdateHint", "Don't forget to update it as soon as possible."},
      {"RemindNotYetHint", "If it's a test version use it at your own risk."},
      {"BuildNumber", "build"},
      {"FilesHeader", " \tFile name\tSize\tDate\tCRC-32"},
  };
  return kTexts;
}

// Tells a missing attribute, which throws, from an empty one, which is returned and left to the
// caller's conversion to judge.
QString RequiredAttribute(const TXmlNode& node, const QString& name) {
  if (!node.HasAttribute(name))
    throw EXmlError(Format("Required attribute \"%s\" is missing on \"%s\"", name, node.Name()));
  return node.Attribute(name);
}

// Reads an unsigned 32-bit number in the given base, with blanks around it allowed and a sign
// refused. The value is read as 64 bits first so that overflow shows: 4294967295 passes,
// 4294967296 throws instead of wrapping to 0.
uint32_t ReadUInt(const QString& text, int base) {
  const QString trimmed = text.trimmed();
  bool ok = !trimmed.isEmpty() && !trimmed.startsWith(u'-') && !trimmed.startsWith(u'+');
  const qulonglong value = ok ? trimmed.toULongLong(&ok, base) : 0;
  if (!ok || value > 0xFFFFFFFFULL)
    throw EConvertError(Format("'%s' is not a valid integer value", text));
  return uint32_t(value);
}

QByteArray ReadSha256(const QString& text) {
  QByteArray bytes = QByteArray::fromHex(text.toLatin1());
  const bool hex = std::all_of(text.begin(), text.end(), [](QChar c) {
    return c.isDigit() || (c.toLower() >= u'a' && c.toLower() <= u'f');
  });
  // fromHex skips characters that are not hex digits, so the text is checked too: 64 digits that
  // give 32 bytes.
  if (text.size() != 64 || !hex || bytes.size() != 32)
    throw EConvertError(Format("'%s' is not a valid SHA-256 value", text));
  return bytes;
}

// Reads a whole file from `fd` and digests it.
TFileDigest DigestDescriptor(int fd) {
  TFileDigest digest;
  digest.Exists = true;
  // Both checksums and the size come from a single pass over the descriptor, so they describe the
  // same bytes. crc32 with a null buffer returns the starting value.
  uLong crc = crc32(0, nullptr, 0);
  EVP_MD_CTX* sha = EVP_MD_CTX_new();
  EVP_DigestInit_ex(sha, EVP_sha256(), nullptr);
  std::vector<unsigned char> block(kCrcBlock);
  for (;;) {
    const ssize_t got = read(fd, block.data(), block.size());
    // A read interrupted by a signal is repeated; it is not the end of the file.
    if (got < 0 && errno == EINTR)
      continue;
    if (got <= 0)
      break;
    crc = crc32(crc, block.data(), uInt(got));
    EVP_DigestUpdate(sha, block.data(), size_t(got));
    digest.Size += uint64_t(got);
  }
  unsigned char out[EVP_MAX_MD_SIZE];
  unsigned int outLength = 0;
  EVP_DigestFinal_ex(sha, out, &outLength);
  EVP_MD_CTX_free(sha);
  digest.CRC = uint32_t(crc);
  digest.SHA256 = QByteArray(reinterpret_cast<const char*>(out), int(outLength));
  return digest;
}

// Accepts an Ed25519 public key as PEM text or as 64 hex digits for the 32 raw bytes. Returns null
// for anything else; otherwise the caller owns the key and must free it.
EVP_PKEY* ReadPublicKey(const QByteArray& key) {
  const QByteArray trimmed = key.trimmed();
  if (trimmed.startsWith("-----BEGIN")) {
    BIO* bio = BIO_new_mem_buf(trimmed.constData(), int(trimmed.size()));
    EVP_PKEY* pkey = PEM_read_bio_PUBKEY(bio, nullptr, nullptr, nullptr);
    BIO_free(bio);
    // PEM can hold other kinds of key, such as RSA; they are refused here because VerifyUpdateList
    // relies on Ed25519's signature length and its use without a separate digest.
    if (pkey && EVP_PKEY_get_id(pkey) != EVP_PKEY_ED25519) {
      EVP_PKEY_free(pkey);
      return nullptr;
    }
    return pkey;
  }
  const QByteArray raw = QByteArray::fromHex(trimmed);
  if (trimmed.size() != 64 || raw.size() != 32)
    return nullptr;
  return EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr,
                                     reinterpret_cast<const unsigned char*>(raw.constData()),
                                     size_t(raw.size()));
}

// Owns a file descriptor and closes it at the end of the scope, which covers the early returns of
// its users. A negative value means that nothing is open. Copying is deleted because two owners
// would close the same number twice, perhaps after it was given to another file.
class TFd {
 public:
  explicit TFd(int fd) : fFd(fd) {}
  ~TFd() {
    if (fFd >= 0)
      close(fFd);
  }
  TFd(const TFd&) = delete;
  TFd& operator=(const TFd&) = delete;
  int Get() const { return fFd; }

 private:
  int fFd;
};

int32_t Ask(const QString& title, const QString& text, const std::vector<int32_t>& buttons,
            const QStringList& captions, std::unique_ptr<TDialogParameter> param,
            TMsgDlgTypeEx kind = zoCustom, bool* checkState = nullptr) {
  return ShowTaskDialogEx(nullptr, QString(), text, buttons, captions, std::move(param), nullptr,
                          title, QString(), kind, checkState, 0, mrNone);
}

std::unique_ptr<TDialogParameter> Memo(const QString& text) {
  return std::make_unique<TdpMemo>(text, true);
}

// Whether a command-line argument names a secret: "-password", "/pwd", "password=...".
bool IsSecretArgument(const QString& argument) {
  QString name = argument;
  if (name.startsWith(u'-') || name.startsWith(u'/'))
    name = name.mid(1);
  // Cuts at the first "=" or ":", so "/pwd:abc" is judged by "pwd" alone and the value plays no
  // part.
  const qsizetype cut = name.indexOf(QRegularExpression(QStringLiteral("[=:]")));
  if (cut >= 0)
    name = name.left(cut);
  return !name.isEmpty() && IsSecretParamName(name);
}

} // namespace

QString UpdaterText(const QString& key) {
  const auto& texts = DefaultTexts();
  const auto found = texts.find(key);
  // A key missing from the table is still passed to the translator, with an empty default text.
  return Translator().Translate(kSection, key, found == texts.end() ? QString() : found->second);
}

int CompareVersions(const QString& a, const QString& b) {
  const QStringList left = a.split(u'.');
  const QStringList right = b.split(u'.');
  const auto part = [](const QStringList& parts, int index) {
    if (index >= parts.size())
      return int64_t(0);
    int64_t value = 0;
    for (const QChar c : parts[index]) {
      // A part counts up to its first character that is not an ASCII digit: "3b7" is 3 and "beta"
      // is 0.
      if (!c.isDigit() || c.unicode() > 0x7F)
        break;
      // Held at 2147483647 after each digit, so a long run of digits cannot overflow the 64-bit
      // value.
      value = std::min<int64_t>(value * 10 + (c.unicode() - u'0'), 0x7FFFFFFF);
    }
    return value;
  };
  for (int i = 0; i < 4; ++i) {
    const int64_t difference = part(left, i) - part(right, i);
    if (difference != 0)
      return difference < 0 ? -1 : 1;
  }
  return 0;
}

QString FormatAppVersion(const QString& version) {
  QString rest = version;
  const auto next = [&rest]() {
    const qsizetype dot = rest.indexOf(u'.');
    QString part = dot < 0 ? rest : rest.left(dot);
    rest = dot < 0 ? QString() : rest.mid(dot + 1);
    return part;
  };
  const QString major = next();
  const QString minor = next();
  QString result = Format("%s.%s", major, minor);
  const QString release = next();
  if (!release.isEmpty() && release != u"0")
    result += u'.' + release;
  if (!rest.isEmpty() && rest != u"0")
    result = Format("%s  (%s %s)%s", result, UpdaterText(QStringLiteral("BuildNumber")), rest,
                    QString());
  return result;
}

// Returns the target as a relative path with forward slashes, or throws. "bin\app" becomes
// "bin/app"; "/bin/app", "../app" and "bin//app" are refused, the last for its empty part.
// OpenFolderBelow splits names at "/" and walks the parts as they stand, so names from the list
// must pass through here first.
QString CheckUpdateTarget(const QString& target) {
  const auto refuse = [&target]() {
    return EUpdateError(Format("Invalid target path \"%s\"", target));
  };
  QString path = target;
  path.replace(u'\\', u'/');
  if (path.isEmpty() || path.startsWith(u'/'))
    throw refuse();
  for (const QChar c : path)
    if (c.unicode() < 0x20 || c.unicode() == 0x7F)
      throw refuse();
  const QStringList parts = path.split(u'/');
  for (const QString& part : parts)
    if (part.isEmpty() || part == u"." || part == u"..")
      throw refuse();
  return path;
}

// Returns an empty string when the signature fits the list, otherwise the reason for the refusal,
// which the user is shown later. Without a configured key each list is refused.
QString VerifyUpdateList(const QByteArray& list, const QByteArray& signature,
                         const QByteArray& publicKey) {
  if (publicKey.trimmed().isEmpty())
    return QStringLiteral("No update key is configured.");
  EVP_PKEY* key = ReadPublicKey(publicKey);
  if (!key)
    return QStringLiteral("The update key is not an Ed25519 public key.");
  // An Ed25519 signature is 64 raw bytes. From here on each way out must free the key.
  if (signature.size() != 64) {
    EVP_PKEY_free(key);
    return QStringLiteral("The update list carries no valid signature.");
  }
  EVP_MD_CTX* context = EVP_MD_CTX_new();
  // The digest type is null because Ed25519 does its own hashing, and the whole list goes in one
  // call. Only a result of 1 means a match; OpenSSL reports errors with 0 or negative values.
  bool verified =
      context && EVP_DigestVerifyInit(context, nullptr, nullptr, nullptr, key) == 1 &&
      EVP_DigestVerify(context, reinterpret_cast<const unsigned char*>(signature.constData()),
                       size_t(signature.size()),
                       reinterpret_cast<const unsigned char*>(list.constData()),
                       size_t(list.size())) == 1;
  EVP_MD_CTX_free(context);
  EVP_PKEY_free(key);
  return verified ? QString() : QStringLiteral("The signature of the update list does not match.");
}

// Opens `relativeFolder` below `folder` one part at a time and returns a descriptor that the
// caller must close, or -1 with errno set. O_NOFOLLOW makes a symbolic link at any of the parts
// fail, so the walk cannot leave the folder through one; `folder` itself may be a link. With
// `create`, missing parts are made on the way.
int OpenFolderBelow(const QString& folder, const QString& relativeFolder, bool create) {
  int dir = open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0 || relativeFolder.isEmpty())
    return dir;
  for (const QString& part : relativeFolder.split(u'/')) {
    const QByteArray name = QFile::encodeName(part);
    // EEXIST is accepted because the part may already be there; the openat below still fails if it
    // is not a folder.
    if (create && mkdirat(dir, name.constData(), 0755) != 0 && errno != EEXIST) {
      const int error = errno;
      close(dir);
      errno = error;
      return -1;
    }
    const int child =
        openat(dir, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    // close may change errno, so the openat error is saved first and restored for the caller.
    const int error = errno;
    close(dir);
    if (child < 0) {
      errno = error;
      return -1;
    }
    dir = child;
  }
  return dir;
}

// Opens the file relative to its folder's descriptor, not by its full path, so the folder just
// checked is the one used. "a/b/c.so" opens folder "a/b" and then "c.so"; without a slash
// lastIndexOf gives -1, and mid(0) takes the whole name. The caller owns the descriptor.
int OpenBelow(const QString& folder, const QString& relativePath, int flags, unsigned mode,
              bool createFolders) {
  const qsizetype slash = relativePath.lastIndexOf(u'/');
  const int dir =
      OpenFolderBelow(folder, slash < 0 ? QString() : relativePath.left(slash), createFolders);
  if (dir < 0)
    return -1;
  const int fd = openat(dir, QFile::encodeName(relativePath.mid(slash + 1)).constData(),
                        flags | O_NOFOLLOW | O_CLOEXEC, mode);
  const int error = errno;
  close(dir);
  errno = error;
  return fd;
}

// A file that cannot be opened, or is not a regular file, gives a digest with Exists false, just
// like a missing one. The type is asked of the open descriptor, so it belongs to the same file
// that is then read.
TFileDigest DigestFile(const QString& folder, const QString& relativePath) {
  const TFd fd(OpenBelow(folder, relativePath, O_RDONLY, 0, false));
  if (fd.Get() < 0)
    return TFileDigest{};
  struct stat info {};
  if (fstat(fd.Get(), &info) != 0 || !S_ISREG(info.st_mode))
    return TFileDigest{};
  return DigestDescriptor(fd.Get());
}

// ---- TUpdatedFile

TUpdatedFile::TUpdatedFile(TTarvoUpdater* owner, TUpdateOperation operation, const QString& name)
    : Operation(operation), Name(name), fOwner(owner) {}

bool TUpdatedFile::Matches(const QString& folder) const {
  const TFileDigest digest = DigestFile(folder, Name);
  return digest.Exists && digest.Size == Size && digest.CRC == CRC && digest.SHA256 == SHA256;
}

// Decides once whether the installed file differs from the list, and sets Downloaded along the
// way; later calls return the cached answer, even if the files on disk have changed since.
// Downloaded means "ready for the updater": it is also set for a file to delete that still exists,
// though nothing is fetched for it.
bool TUpdatedFile::Modified() {
  if (fModifiedKnown)
    return fModified;
  const TUpdaterEnvironment& environment = fOwner->Environment();
  const bool exists = DigestFile(environment.ApplicationFolder, Name).Exists;
  if (Operation == uoDelete) {
    fModified = exists;
    // An optional file that is not installed is left out of the update; one that is installed is
    // checked like the others.
    Downloaded = exists;
  } else if (Optional && !exists) {
    fModified = false;
    Downloaded = false;
  } else {
    fModified = !Matches(environment.ApplicationFolder);
    // The installed file differs, but the right one already lies in the update folder. It counts
    // as not modified, so that it is not fetched again, and as downloaded, so that it is
    // installed.
    if (fModified && Matches(environment.UpdateFolder)) {
      fModified = false;
      Downloaded = true;
    }
  }
  fModifiedKnown = true;
  return fModified;
}

bool TUpdatedFile::Wanted() {
  // Modified() must stay first: its side effect sets Downloaded, which callers read after
  // Wanted(), also for entries that the other two conditions rule out.
  return Modified() && Size != 0 && Operation == uoUpdate;
}

// ---- TUpdatedFiles

namespace {
// The one ordering of the list. Add keeps fFiles sorted by it and Find searches by halves, so both
// must use the same comparison.
bool NameLess(const QString& a, const QString& b) {
  return a.compare(b, Qt::CaseInsensitive) < 0;
}
} // namespace

TUpdatedFile* TUpdatedFiles::Find(const QString& name) const {
  const auto at = std::lower_bound(fFiles.begin(), fFiles.end(), name,
                                   [](const std::unique_ptr<TUpdatedFile>& file,
                                      const QString& key) { return NameLess(file->Name, key); });
  return at != fFiles.end() && (*at)->Name.compare(name, Qt::CaseInsensitive) == 0 ? at->get()
                                                                                   : nullptr;
}

TUpdatedFile* TUpdatedFiles::Add(std::unique_ptr<TUpdatedFile> file) {
  // Names that differ only in case count as duplicates, and so does a name listed both for update
  // and for deletion.
  if (Find(file->Name))
    throw EListError(QStringLiteral("String list does not allow duplicates"));
  const auto at = std::lower_bound(fFiles.begin(), fFiles.end(), file->Name,
                                   [](const std::unique_ptr<TUpdatedFile>& entry,
                                      const QString& key) { return NameLess(entry->Name, key); });
  // The list owns the file; the returned pointer stays valid when others are inserted, as only the
  // unique_ptrs move.
  return fFiles.insert(at, std::move(file))->get();
}

// The files are sorted by name, not by reference, so this goes through them one by one. Returns
// null when none has the reference.
TUpdatedFile* TUpdatedFiles::FindByRef(int64_t ref) const {
  const auto found =
      std::find_if(fFiles.begin(), fFiles.end(), [ref](const std::unique_ptr<TUpdatedFile>& entry) {
        return UserRefOf(entry.get()) == ref;
      });
  return found == fFiles.end() ? nullptr : found->get();
}

// ---- TTarvoUpdater

TTarvoUpdater::TTarvoUpdater(IUpdateConnection* connection, IUpdaterHost* host,
                             TUpdaterEnvironment environment)
    : fConnection(connection), fHost(host), fEnvironment(std::move(environment)) {}

TTarvoUpdater::~TTarvoUpdater() = default;

// Forgets the previous list together with its verdict and the reminder choice. The answer of
// ProbeElevated is kept, as it concerns the application folder and not the list.
void TTarvoUpdater::Clear() {
  fFiles.Clear();
  fDownloadSize = 0;
  fBaseVersion.clear();
  fVersion.clear();
  fZipSize = 0;
  fZipCRC = 0;
  fStatus = usUpToDate;
  fEmpty = true;
  fReminderOff = false;
  fRefusedReason.clear();
}

// Nothing in the list is parsed until its signature has been checked over exactly the bytes that
// ReadList gets. After a refusal the file set stays empty and fRefusedReason holds the reason,
// which CheckApplicationUptodate looks at first.
void TTarvoUpdater::ParseUpdateList(const QByteArray& list, const QByteArray& signature) {
  Clear();
  fRefusedReason = VerifyUpdateList(list, signature, fEnvironment.PublicKey);
  if (!fRefusedReason.isEmpty())
    return;
  ReadList(list);
}

// A document without the expected root or header leaves the updater empty, without an error.
// Beyond that, a missing or malformed value throws and ends the reading.
void TTarvoUpdater::ReadList(const QByteArray& list) {
  const TXmlDocument document = TXmlDocument::LoadFromBytes(list);
  const TXmlNode root = document.DocumentElement();
  if (!root || root.Name() != u"Update")
    return;
  const TXmlNode header = root.Child(QStringLiteral("Header"));
  if (!header)
    return;
  fVersion = header.Attribute(QStringLiteral("Version"));
  fBaseVersion = header.Attribute(QStringLiteral("BaseVersion"));
  fZipSize = ReadUInt(RequiredAttribute(header, QStringLiteral("ZipSize")), 10);
  fZipCRC = ReadUInt(RequiredAttribute(header, QStringLiteral("ZipCRC")), 16);
  fEmpty = false;

  const TXmlNode package = root.Child(QStringLiteral("Package"));
  if (!package)
    return;
  for (const TXmlNode& node : package.Children(QStringLiteral("AddFile"))) {
    // Skipped entries are passed over before their attributes are read, so they may be incomplete.
    if (node.BoolAttribute(QStringLiteral("Skip"), false))
      continue;
    auto file = std::make_unique<TUpdatedFile>(
        this, uoUpdate, CheckUpdateTarget(RequiredAttribute(node, QStringLiteral("Target"))));
    const QString date = RequiredAttribute(node, QStringLiteral("Date"));
    file->DateTime = QDateTime::fromString(date, Qt::ISODate);
    if (!file->DateTime.isValid())
      throw EConvertError(Format("'%s' is not a valid date and time", date));
    file->Size = ReadUInt(RequiredAttribute(node, QStringLiteral("Size")), 10);
    file->CRC = ReadUInt(RequiredAttribute(node, QStringLiteral("CRC")), 16);
    file->SHA256 = ReadSha256(RequiredAttribute(node, QStringLiteral("SHA256")));
    file->ZipOffset = ReadUInt(RequiredAttribute(node, QStringLiteral("ZipOffset")), 10);
    file->ZipSize = ReadUInt(RequiredAttribute(node, QStringLiteral("ZipSize")), 10);
    const uint32_t method = ReadUInt(RequiredAttribute(node, QStringLiteral("ZipMethod")), 10);
    // Compression has 16 bits; without the check a method of 65536 would be cut to 0, which is a
    // different method in the Zip format.
    if (method > 0xFFFF)
      throw EConvertError(Format("'%d' is not a valid compression method", int64_t(method)));
    file->Compression = uint16_t(method);
    file->Optional = node.BoolAttribute(QStringLiteral("Optional"), false);
    fFiles.Add(std::move(file));
  }
  for (const TXmlNode& node : package.Children(QStringLiteral("DeleteFile")))
    fFiles.Add(std::make_unique<TUpdatedFile>(
        this, uoDelete, CheckUpdateTarget(RequiredAttribute(node, QStringLiteral("Target")))));
}

// Returns 1 when the program may go on (nothing to do, or the user put the update off), 2 when the
// update could not be carried out, and 4 when the updater was started. Answers that no branch
// handles, such as Cancel, are returned as they are. The order matters: a refused list comes
// first, then the version limits, and the files last.
int32_t TTarvoUpdater::CheckApplicationUptodate() {
  if (!fRefusedReason.isEmpty()) {
    // Nothing unverified is shown as a version verdict or downloaded.
    Ask(UpdaterText(QStringLiteral("ListNotVerified")), UpdaterText("UpdaterCopyLater"), {mrOk}, {},
        Memo(fRefusedReason), zoWarning);
    return 2;
  }
  const QString program = fEnvironment.ProgramVersion;
  const QStringList tooButtons = {QString(), QString(), UpdaterText(QStringLiteral("Continue"))};
  // Too old for an automatic update: with a base version of 6.1, program 5.9 ends here and its
  // files are not compared. NoOutdate skips the question and leaves fStatus as it was, so no
  // reminder follows.
  if (!fBaseVersion.isEmpty() && CompareVersions(fBaseVersion, program) > 0) {
    if (fEnvironment.NoOutdate)
      return 1;
    fStatus = usOutOfDate;
    return Ask(UpdaterText(QStringLiteral("TooOldMsg")),
               Format(UpdaterText(QStringLiteral("TooOldHint")), FormatAppVersion(fBaseVersion)),
               {mrOk, mrCancel, mrContinue}, tooButtons,
               Memo(UpdaterText(QStringLiteral("TooOldSupport"))));
  }
  // The program is newer than the list's version. This is raised only for a test version and only
  // when the connection reports a status of at least 2; without a connection the check falls
  // through to the files.
  if (!fVersion.isEmpty() && CompareVersions(fVersion, program) < 0 && fEnvironment.TestVersion &&
      fConnection && fConnection->ClientVersionStatus() >= 2) {
    if (fEnvironment.NoOutdate)
      return 1;
    fStatus = usYetUnsupported;
    return Ask(UpdaterText(QStringLiteral("TooNewMsg")),
               Format(UpdaterText(QStringLiteral("TooNewHint")), FormatAppVersion(fVersion)),
               {mrOk, mrCancel, mrContinue}, tooButtons,
               Memo(UpdaterText(QStringLiteral("TooOldSupport"))));
  }

  QStringList downloads;
  QStringList installs;
  const FormatSettings settings = FormatSettings::fromLocale();
  fDownloadSize = 0;
  for (int i = 0; i < fFiles.Count(); ++i) {
    TUpdatedFile& file = *fFiles.GetFile(i);
    QString line = QString(file.Operation == uoDelete ? u'D' : u'U') + u'\t' + file.Name;
    // Size, date and CRC are added for updates only. The CRC is padded to eight hex digits, so
    // 0x1A2B shows as "00001a2b".
    if (file.Operation == uoUpdate)
      line += u'\t' + QString::number(file.Size) + u'\t' +
              DateTimeToStr(QDateTimeToDateTime(file.DateTime.toLocalTime()), settings) + u'\t' +
              QString::number(file.CRC, 16).rightJustified(8, u'0');
    // Wanted() comes before Downloaded is read, because it is what fills that flag on the first
    // pass. The sum uses ZipSize, the packed size that is transferred, not the size on disk.
    if (file.Wanted()) {
      downloads << line;
      fDownloadSize += file.ZipSize;
    } else if (file.Downloaded) {
      installs << line;
    }
  }
  const std::vector<TDialogTextAlign> align = {
      TDialogTextAlign::Leading, TDialogTextAlign::Leading, TDialogTextAlign::Trailing,
      TDialogTextAlign::Leading, TDialogTextAlign::Leading};
  if (!downloads.isEmpty()) {
    downloads.prepend(UpdaterText(QStringLiteral("FilesHeader")));
    // The size is shown in whole KB but at least 1: 500 bytes show as 1, 3000 as 2. In this
    // question mrOk belongs to "Don't Download", so it means putting the update off.
    const int32_t answer =
        Ask(Format(UpdaterText(QStringLiteral("ConfDownload")), fEnvironment.ApplicationTitle),
            Format(UpdaterText(QStringLiteral("UpdateHint")),
                   int(std::max<uint32_t>(fDownloadSize / 1024, 1))),
            {mrYes, mrOk, mrCancel},
            {UpdaterText(QStringLiteral("Download")), UpdaterText(QStringLiteral("DontDownload"))},
            std::make_unique<TdpListView>(downloads, align));
    if (answer == mrYes) {
      // Without a host nothing can be downloaded, which counts as Cancel. Only a complete download
      // goes on to Install, which also takes the files that were ready before.
      const int32_t result = fHost ? fHost->RunDownload(*this) : int32_t(mrCancel);
      return result == mrOk ? Install() : 2;
    }
    if (answer == mrOk) {
      fStatus = usOutOfDate;
      return 1;
    }
    return answer;
  }
  // Reached only when nothing is left to fetch: the files are ready from an earlier download, or
  // there are only files to delete.
  if (!installs.isEmpty()) {
    installs.prepend(UpdaterText(QStringLiteral("FilesHeader")));
    const int32_t answer =
        Ask(Format(UpdaterText(QStringLiteral("ConfInstall")), fEnvironment.ApplicationTitle),
            UpdaterText(QStringLiteral("InstallHint")), {mrYes, mrOk, mrCancel},
            {UpdaterText(QStringLiteral("Install")), UpdaterText(QStringLiteral("DontInstall"))},
            std::make_unique<TdpListView>(installs, align));
    if (answer == mrYes)
      return Install();
    if (answer == mrOk) {
      fStatus = usOutOfDate;
      return 1;
    }
    return answer;
  }
  return 1;
}

// Installs the entries marked Downloaded. The updater program is replaced here, before it runs, so
// that the new one carries out the rest. Returns 4 once it is started, 1 when it was the only
// change, and 2 on a failure or when the user declines.
int32_t TTarvoUpdater::Install() {
  int downloaded = 0;
  TUpdatedFile* updater = nullptr;
  for (int i = 0; i < fFiles.Count(); ++i) {
    TUpdatedFile* file = fFiles.GetFile(i);
    if (!file->Downloaded)
      continue;
    ++downloaded;
    if (file->Operation == uoUpdate && file->Name == kUpdaterProgram)
      updater = file;
  }
  if (updater && !PutUpdaterInPlace(*updater)) {
    Ask(UpdaterText(QStringLiteral("UpdaterCopyFail")),
        UpdaterText(QStringLiteral("UpdaterCopyLater")), {mrOk}, {}, nullptr, zoError);
    return 2;
  }
  if (updater && downloaded == 1)
    return 1;
  return WriteFileList() && RunUpdater() ? 4 : 2;
}

// Copies the updater from the update folder over the installed one and returns whether the
// installed file then matches the list. The folder names are joined to file names directly, so
// they must end with a separator.
bool TTarvoUpdater::PutUpdaterInPlace(TUpdatedFile& updater) {
  // Only the verified download of the signed entry replaces the program: size, CRC-32 and
  // SHA-256 are checked again right before, and the new program is written beside the old one
  // and renamed over it, so that a failure leaves the old program whole.
  const QString from = fEnvironment.UpdateFolder;
  if (!updater.Matches(from))
    return false;
  const TFd source(OpenBelow(from, updater.Name, O_RDONLY, 0, false));
  if (source.Get() < 0)
    return false;
  const QString temporary = updater.Name + QStringLiteral(".new");
  const QString app = fEnvironment.ApplicationFolder;
  // Removes what an earlier attempt may have left, since O_EXCL below refuses an existing file.
  // That there is usually nothing to remove is fine, so the result is ignored.
  unlink(QFile::encodeName(app + temporary).constData());
  const TFd target(OpenBelow(app, temporary, O_WRONLY | O_CREAT | O_EXCL, 0755, false));
  if (target.Get() < 0)
    return false;
  std::vector<char> block(1 << 20);
  for (;;) {
    const ssize_t got = read(source.Get(), block.data(), block.size());
    if (got < 0 && errno == EINTR)
      continue;
    if (got < 0)
      return false;
    if (got == 0)
      break;
    // write may take less than it is given: if 400000 of 1048576 bytes go out, the next round
    // sends the remaining 648576.
    for (ssize_t done = 0; done < got;) {
      const ssize_t wrote = write(target.Get(), block.data() + done, size_t(got - done));
      if (wrote < 0 && errno == EINTR)
        continue;
      if (wrote <= 0)
        return false;
      done += wrote;
    }
  }
  // The data must reach the disk before the rename; otherwise a crash could leave the final name
  // on an incomplete file.
  if (fsync(target.Get()) != 0)
    return false;
  if (rename(QFile::encodeName(app + temporary).constData(),
             QFile::encodeName(app + updater.Name).constData()) != 0) {
    unlink(QFile::encodeName(app + temporary).constData());
    return false;
  }
  // The installed file is read back and compared, so success rests on what is in place and not on
  // the copy having reported no error.
  return updater.Matches(app);
}

// Builds the command line that starts the program again: the executable, quoted if its path has a
// space, and the arguments without those that name a secret.
QString TTarvoUpdater::RestartCommand() const {
  QString line = fEnvironment.ExecutablePath;
  if (line.contains(u' '))
    line = u'"' + line + u'"';
  const QStringList& arguments = fEnvironment.Arguments;
  QStringList kept;
  for (qsizetype i = 0; i < arguments.size(); ++i) {
    const QString& argument = arguments[i];
    if (IsSecretArgument(argument)) {
      // "-password value": the value goes with its switch.
      const bool switchAlone = (argument.startsWith(u'-') || argument.startsWith(u'/')) &&
                               !argument.contains(u'=') && !argument.contains(u':');
      if (switchAlone)
        ++i;
      continue;
    }
    kept << argument;
  }
  if (!kept.isEmpty())
    line += u' ' + kept.join(u' ');
  return line;
}

// Writes the updater's instructions: the restart command on the first line, then one line per
// ready entry, "U name" to update or "D name" to delete. A failure is shown to the user and
// returned as false, so that RunUpdater is not called.
bool TTarvoUpdater::WriteFileList() {
  const QString folder = fEnvironment.UpdateFolder;
  try {
    if (!QDir().mkpath(folder))
      throw EUpdateError(Format("Cannot create folder \"%s\"", folder));
    QStringList lines = {RestartCommand()};
    for (int i = 0; i < fFiles.Count(); ++i) {
      const TUpdatedFile* file = fFiles.GetFile(i);
      if (file->Downloaded)
        lines << QString(file->Operation == uoDelete ? u'D' : u'U') + u' ' + file->Name;
    }
    // QSaveFile writes to a temporary file and puts it in place on commit, so a failed write does
    // not leave half a list under the real name.
    QSaveFile out(folder + kUpdateFileList);
    if (!out.open(QIODevice::WriteOnly))
      throw EUpdateError(out.errorString());
    // The first line holds the program's remaining arguments, so the file is readable by its owner
    // alone.
    out.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    const QByteArray text = (lines.join(QStringLiteral("\n")) + u'\n').toUtf8();
    if (out.write(text) != text.size() || !out.commit())
      throw EUpdateError(out.errorString());
    return true;
  } catch (const Exception& e) {
    Ask(UpdaterText(QStringLiteral("UpdaterListFail")),
        UpdaterText(QStringLiteral("UpdaterCopyLater")), {mrOk}, {}, Memo(e.Message()), zoError);
    return false;
  }
}

// True means that the application folder cannot be written by this process, so the updater needs
// higher rights; it does not mean that the process has them.
bool TTarvoUpdater::ProbeElevated() const {
  const QByteArray folder = QFile::encodeName(fEnvironment.ApplicationFolder);
  if (access(folder.constData(), W_OK) != 0)
    return true;
  // access() answers for the real user; a file actually made proves the folder writable.
  QByteArray pattern = folder + ".probe-XXXXXX";
  // mkstemp replaces the X's in `pattern` with the name it used, so the unlink below removes
  // exactly that file.
  const int fd = mkstemp(pattern.data());
  if (fd < 0)
    return true;
  close(fd);
  unlink(pattern.constData());
  return false;
}

// Asks the user to close the running instances, then starts the updater as a process of its own,
// which does not end with this one. Returns false when the user declines or the start fails. The
// folder is probed only on the first call.
bool TTarvoUpdater::RunUpdater() {
  if (!fElevatedKnown) {
    fElevated = ProbeElevated();
    fElevatedKnown = true;
  }
  const int32_t answer =
      Ask(Format(UpdaterText(QStringLiteral("BeforeUpdateMsg")), fEnvironment.ApplicationTitle),
          UpdaterText(fElevated ? QStringLiteral("BeforeUpdateHint")
                                : QStringLiteral("BeforeUpdateHintNotElevated")),
          {mrOk, mrCancel}, {}, nullptr, zoWarning);
  if (answer != mrOk)
    return false;
  // A language code goes on the command line only when it is a plain code of letters.
  QString language = fEnvironment.Language;
  // Hyphen and underscore pass as well, so "pt_BR" is kept; "es-419" has digits and becomes "en",
  // as does an empty code or one longer than 16 characters.
  const bool plain =
      !language.isEmpty() && language.size() <= 16 &&
      std::all_of(language.begin(), language.end(), [](QChar c) {
        return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'-' || c == u'_';
      });
  if (!plain)
    language = QStringLiteral("en");
  const QString program = fEnvironment.ApplicationFolder + kUpdaterProgram;
  // Started directly with an argument array: no shell sees the paths.
  QProcess process;
  process.setProgram(program);
  process.setArguments({fEnvironment.UpdateFolder + kUpdateFileList, QStringLiteral("-lang"),
                        language,
                        fElevated ? QStringLiteral("-elevated") : QStringLiteral("-nonelevated")});
  // Cleared so that a value left by an earlier call is not reported as the cause. If it is still 0
  // after a failure, QProcess's own text is shown instead.
  errno = 0;
  if (process.startDetached())
    return true;
  const int error = errno;
  Ask(UpdaterText(QStringLiteral("UpdaterRunFail")),
      UpdaterText(QStringLiteral("UpdaterCopyLater")), {mrOk}, {},
      Memo(Format(UpdaterText(QStringLiteral("UpdaterRunMsg")), program, error,
                  error ? QString::fromLocal8Bit(std::strerror(error)) : process.errorString())),
      zoError);
  return false;
}

// Reminds the user of an update that was put off or of an unsupported version; with usUpToDate
// there is nothing to say. fReminding stops a second call that comes in while the message is open,
// as a modal dialog keeps handling events.
void TTarvoUpdater::RemindAboutUpdate(bool force) {
  if (fStatus == usUpToDate || fReminding)
    return;
  fReminding = true;
  const int session = fConnection ? fConnection->SessionId() : 0;
  // The host remembers the choice by session, so a reminder turned off there also holds for this
  // object. Without a connection, session 0 is used.
  if (fHost && fHost->IsReminderOff(session))
    fReminderOff = true;
  const bool wasOff = fReminderOff;
  // `force` shows the message even when reminders are off, but then without the check box, so the
  // earlier choice cannot be changed by it.
  if (!wasOff || force) {
    const bool unsupported = fStatus == usYetUnsupported;
    bool checked = fReminderOff;
    ShowTaskDialogEx(
        nullptr, QString(),
        UpdaterText(unsupported ? QStringLiteral("RemindNotYetHint")
                                : QStringLiteral("RemindUpdateHint")),
        {mrOk}, {},
        UpdaterText(unsupported ? QStringLiteral("TooNewMsg") : QStringLiteral("TooOldMsg")),
        QString(), zoWarning, wasOff ? nullptr : &checked, 0, mrOk);
    if (!wasOff)
      fReminderOff = checked;
  }
  if (fReminderOff && fHost)
    fHost->SetReminderOff(session);
  fReminding = false;
}
