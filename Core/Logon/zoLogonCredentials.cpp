#include "Core/Logon/zoLogonCredentials.h"

#include "Platform/Rtl/Exception.h"

#include <QStringDecoder>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

[[noreturn]] void Refuse(const QString& source, const QString& reason) {
  throw Exception(QStringLiteral("The password source %1 %2").arg(source, reason));
}

QString FileSource(const QString& fileName) {
  return QStringLiteral("\"%1\"").arg(fileName);
}

// Closes the descriptor on every way out.
class TFileDescriptor {
 public:
  explicit TFileDescriptor(int fd) : fFd(fd) {}
  ~TFileDescriptor() {
    if (fFd >= 0)
      ::close(fFd);
  }
  TFileDescriptor(const TFileDescriptor&) = delete;
  TFileDescriptor& operator=(const TFileDescriptor&) = delete;
  int Get() const { return fFd; }

 private:
  int fFd;
};

// Reads up to the first line feed or the end; one byte more than the limit tells an
// over-long source. The bytes are wiped on a failure.
QByteArray ReadFirstLine(int fd, const QString& source, bool stopAtLineFeed) {
  QByteArray bytes(kMaxPasswordSourceSize + 1, '\0');
  qsizetype used = 0;
  while (used < bytes.size()) {
    // A line read from a stream stops at its line feed, so that what follows stays unread.
    const size_t want = stopAtLineFeed ? 1 : size_t(bytes.size() - used);
    const ssize_t got = ::read(fd, bytes.data() + used, want);
    if (got < 0 && errno == EINTR)
      continue;
    if (got < 0) {
      WipeSecret(bytes);
      Refuse(source, QStringLiteral("cannot be read"));
    }
    if (got == 0)
      break;
    used += got;
    if (stopAtLineFeed && bytes.at(used - 1) == '\n')
      break;
  }
  if (used > kMaxPasswordSourceSize) {
    WipeSecret(bytes);
    Refuse(source, QStringLiteral("is longer than %1 bytes").arg(kMaxPasswordSourceSize));
  }
  bytes.truncate(used);
  return bytes;
}

} // namespace

void WipeSecret(QString& text) {
  text.fill(QChar(u'\0'));
  text.clear();
}

void WipeSecret(QByteArray& bytes) {
  bytes.fill('\0');
  bytes.clear();
}

QString FirstPasswordLine(const QByteArray& bytes, const QString& source) {
  qsizetype end = bytes.indexOf('\n');
  if (end < 0)
    end = bytes.size();
  if (end > 0 && bytes.at(end - 1) == '\r')
    --end;
  const QByteArrayView line(bytes.constData(), end);
  if (line.contains('\0'))
    Refuse(source, QStringLiteral("holds a NUL character"));
  if (line.contains('\r'))
    Refuse(source, QStringLiteral("holds a carriage return"));
  QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  QString decoded = decoder.decode(line);
  if (decoder.hasError()) {
    WipeSecret(decoded);
    Refuse(source, QStringLiteral("is not UTF-8 text"));
  }
  return decoded;
}

QString ReadPasswordFile(const QString& fileName) {
  if (fileName.isEmpty())
    throw Exception(QStringLiteral("No password file is named"));
  const QString source = FileSource(fileName);
  const QByteArray path = fileName.toLocal8Bit();
  // O_NOFOLLOW refuses a link in the last component; O_NONBLOCK keeps a FIFO from holding
  // the open (it is refused below as not a regular file).
  const TFileDescriptor fd(
      ::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  if (fd.Get() < 0) {
    const int error = errno;
    if (error == ELOOP)
      Refuse(source, QStringLiteral("is a symbolic link"));
    if (error == ENOENT)
      Refuse(source, QStringLiteral("does not exist"));
    Refuse(
        source,
        QStringLiteral("cannot be opened: %1").arg(QString::fromLocal8Bit(std::strerror(error))));
  }
  struct stat info {};
  if (::fstat(fd.Get(), &info) != 0)
    Refuse(source, QStringLiteral("cannot be examined"));
  if (!S_ISREG(info.st_mode))
    Refuse(source, QStringLiteral("is not a regular file"));
  if (info.st_uid != ::geteuid())
    Refuse(source, QStringLiteral("belongs to another user"));
  if ((info.st_mode & (S_IRWXG | S_IRWXO)) != 0)
    Refuse(source,
           QStringLiteral("may be read or changed by others (its mode must be 0600 or 0400)"));
  if ((info.st_mode & S_IRUSR) == 0)
    Refuse(source, QStringLiteral("is not readable by its owner"));
  QByteArray bytes = ReadFirstLine(fd.Get(), source, false);
  try {
    QString line = FirstPasswordLine(bytes, source);
    WipeSecret(bytes);
    return line;
  } catch (...) {
    WipeSecret(bytes);
    throw;
  }
}

QString ReadPasswordLine(int fd) {
  const QString source = QStringLiteral("standard input");
  QByteArray bytes = ReadFirstLine(fd, source, true);
  try {
    QString line = FirstPasswordLine(bytes, source);
    WipeSecret(bytes);
    return line;
  } catch (...) {
    WipeSecret(bytes);
    throw;
  }
}
