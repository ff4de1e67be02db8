/*
 * Reads a secret file in one pass over a single descriptor: open, examine, then read up to the
 * limit. Each check throws an Exception built by the same lambda, and the descriptor is closed on
 * the way out by its owning object. The bytes returned belong to the caller, who has to wipe them.
 */
#include "Core/Logon/zoOwnerOnlyFile.h"

#include "Core/Logon/zoLogonCredentials.h"
#include "Platform/Rtl/Exception.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Closes the descriptor on every way out.
class TFileDescriptor {
 public:
  explicit TFileDescriptor(int fd) : fFd(fd) {}
  ~TFileDescriptor() {
    if (fFd >= 0)
      ::close(fFd);
  }
  // A copy would close the same descriptor twice, the second time perhaps one that has been
  // reused.
  TFileDescriptor(const TFileDescriptor&) = delete;
  TFileDescriptor& operator=(const TFileDescriptor&) = delete;
  int Get() const { return fFd; }

 private:
  int fFd;
};

} // namespace

QByteArray ReadOwnerOnlyFile(const QString& fileName, const TOwnerOnlyFile& kind) {
  const QString source = QStringLiteral("\"%1\"").arg(fileName);
  const auto refuse = [&](const QString& reason) {
    return Exception(QStringLiteral("%1 %2 %3").arg(kind.Subject, source, reason));
  };
  const QByteArray path = fileName.toLocal8Bit();
  // O_NOFOLLOW refuses a link in the last component; O_NONBLOCK keeps a FIFO from holding
  // the open (it is refused below as not a regular file).
  const TFileDescriptor fd(
      ::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  if (fd.Get() < 0) {
    // Saved at once, since building the message may change errno.
    const int error = errno;
    if (error == ELOOP)
      throw refuse(QStringLiteral("is a symbolic link"));
    if (error == ENOENT)
      throw refuse(QStringLiteral("does not exist"));
    throw refuse(
        QStringLiteral("cannot be opened: %1").arg(QString::fromLocal8Bit(std::strerror(error))));
  }
  struct stat info {};
  if (::fstat(fd.Get(), &info) != 0)
    throw refuse(QStringLiteral("cannot be examined"));
  if (!S_ISREG(info.st_mode))
    throw refuse(QStringLiteral("is not a regular file"));
  // The effective user counts, as it does for the system's own access checks.
  if (info.st_uid != ::geteuid())
    throw refuse(QStringLiteral("belongs to another user"));
  // Mode 0640 leaves the group's read bit and is refused; 0600 and 0400 leave nothing.
  if ((info.st_mode & (S_IRWXG | S_IRWXO)) != 0)
    throw refuse(
        QStringLiteral("may be read or changed by others (its mode must be 0600 or 0400)"));
  // The open alone does not prove this, because a privileged user can open a file whose mode is
  // 0200.
  if ((info.st_mode & S_IRUSR) == 0)
    throw refuse(QStringLiteral("is not readable by its owner"));
  if (info.st_size > kind.MaxBytes)
    throw refuse(kind.TooLarge);
  // One byte more than the limit tells a file that grew since it was examined.
  QByteArray bytes(kind.MaxBytes + 1, '\0');
  qsizetype used = 0;
  // A read may return fewer bytes than asked for, so the loop goes on until the end of the file or
  // a full buffer.
  while (used < bytes.size()) {
    const ssize_t got = ::read(fd.Get(), bytes.data() + used, size_t(bytes.size() - used));
    if (got < 0 && errno == EINTR)
      continue;
    if (got < 0) {
      WipeSecret(bytes);
      throw refuse(QStringLiteral("cannot be read"));
    }
    if (got == 0)
      break;
    used += got;
  }
  if (used > kind.MaxBytes) {
    WipeSecret(bytes);
    throw refuse(kind.TooLarge);
  }
  bytes.truncate(used);
  return bytes;
}
