/*
 * Reads logon answers from a small private text file and turns whatever breaks a rule into an
 * Exception. ReadLogonCredentials opens the path once, makes its checks and its reads on that one
 * descriptor, and passes the bytes to ParseLogonCredentials, which fills a TConnectLogon line by
 * line. The raw bytes and a half-filled logon's password are overwritten before an exception
 * leaves. On success the password lives on in the returned logon until its holder calls
 * WipePassword.
 */
#include "Core/MainForm/zoLogonCredentials.h"

#include "Platform/Rtl/Exception.h"

#include <QStringDecoder>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

[[noreturn]] void Refuse(const QString& fileName, const QString& reason) {
  throw Exception(QStringLiteral("The credentials file \"%1\" %2").arg(fileName, reason));
}

[[noreturn]] void RefuseLine(const QString& fileName, int line, const QString& reason) {
  Refuse(fileName, QStringLiteral("is refused: line %1 %2").arg(line).arg(reason));
}

// The fill comes first because clear() alone gives the buffer up with the characters still in it.
// A QString that shares its data detaches on the fill, so other copies keep their text.
void Wipe(QString& text) {
  text.fill(QChar(u'\0'));
  text.clear();
}

void Wipe(QByteArray& bytes) {
  bytes.fill('\0');
  bytes.clear();
}

bool Blank(char c) {
  return c == ' ' || c == '\t';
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

} // namespace

void WipePassword(TConnectLogon& logon) {
  Wipe(logon.Password);
}

TConnectLogon ParseLogonCredentials(const QByteArray& text, const QString& fileName) {
  TConnectLogon logon;
  bool seenUser = false, seenPassword = false, seenProfile = false;
  try {
    int lineNumber = 0;
    qsizetype start = 0;
    while (start < text.size()) {
      ++lineNumber;
      qsizetype end = text.indexOf('\n', start);
      if (end < 0)
        end = text.size();
      // For "user=MU0001\r\n" the "\n" is at 12, lineEnd drops from 12 to 11 to leave out the
      // "\r", and start moves on to 13.
      qsizetype lineEnd = end;
      if (lineEnd > start && text.at(lineEnd - 1) == '\r')
        --lineEnd;
      const QByteArrayView line(text.constData() + start, lineEnd - start);
      // Moved on before the checks, so that the continue for a skipped line cannot loop on it.
      start = end + 1;
      // This check and the next come before the skipping, so they hold for comment lines too.
      if (line.contains('\0'))
        RefuseLine(fileName, lineNumber, QStringLiteral("holds a NUL character"));
      if (line.contains('\r'))
        RefuseLine(fileName, lineNumber, QStringLiteral("holds a carriage return"));
      qsizetype first = 0;
      while (first < line.size() && Blank(line.at(first)))
        ++first;
      if (first == line.size() || line.at(first) == '#')
        continue;
      const qsizetype equals = line.indexOf('=');
      if (equals < 0)
        RefuseLine(fileName, lineNumber, QStringLiteral("has no \"=\""));
      // For "user = x" first is 0 and equals is 5; nameEnd steps back to 4 and the name is "user",
      // while the value keeps its blank. A line that starts with "=" gives an empty name, refused
      // as unknown.
      qsizetype nameEnd = equals;
      while (nameEnd > first && Blank(line.at(nameEnd - 1)))
        --nameEnd;
      const QByteArray name = line.sliced(first, nameEnd - first).toByteArray().toLower();
      QString* target = nullptr;
      bool* seen = nullptr;
      if (name == "user") {
        target = &logon.User;
        seen = &seenUser;
      } else if (name == "password") {
        target = &logon.Password;
        seen = &seenPassword;
      } else if (name == "profile") {
        target = &logon.Profile;
        seen = &seenProfile;
      } else {
        // The name is not shown: a line without its "=" typed wrong could hold the password.
        RefuseLine(fileName, lineNumber, QStringLiteral("has an unknown name"));
      }
      // The name is one of the three known ones here, so the message can show it.
      if (*seen)
        RefuseLine(fileName, lineNumber, QStringLiteral("repeats \"%1\"").arg(QLatin1String(name)));
      *seen = true;
      const QByteArrayView value = line.sliced(equals + 1);
      // Stateless makes a sequence cut off at the end of the value an error instead of a state
      // kept for a next call.
      QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
      // decode() converts only when its result becomes a QString, so with auto here hasError()
      // would be asked too early.
      QString decoded = decoder.decode(value);
      if (decoder.hasError()) {
        Wipe(decoded);
        RefuseLine(fileName, lineNumber, QStringLiteral("is not UTF-8 text"));
      }
      *target = std::move(decoded);
    }
    // Only presence counts: "user=" passes with an empty value.
    if (!seenUser)
      Refuse(fileName, QStringLiteral("is refused: it gives no \"user\""));
    if (!seenPassword)
      Refuse(fileName, QStringLiteral("is refused: it gives no \"password\""));
  } catch (...) {
    WipePassword(logon);
    throw;
  }
  return logon;
}

TConnectLogon ReadLogonCredentials(const QString& fileName) {
  if (fileName.isEmpty())
    throw Exception(QStringLiteral("No credentials file is named"));
  const QByteArray path = fileName.toLocal8Bit();
  // O_NOFOLLOW refuses a link in the last component; O_NONBLOCK keeps a FIFO from holding
  // the open (it is refused below as not a regular file).
  const TFileDescriptor fd(
      ::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  if (fd.Get() < 0) {
    // Kept at once, since the calls that build the message may change errno.
    const int error = errno;
    if (error == ELOOP)
      Refuse(fileName, QStringLiteral("is a symbolic link"));
    if (error == ENOENT)
      Refuse(fileName, QStringLiteral("does not exist"));
    Refuse(
        fileName,
        QStringLiteral("cannot be opened: %1").arg(QString::fromLocal8Bit(std::strerror(error))));
  }
  struct stat info {};
  if (::fstat(fd.Get(), &info) != 0)
    Refuse(fileName, QStringLiteral("cannot be examined"));
  if (!S_ISREG(info.st_mode))
    Refuse(fileName, QStringLiteral("is not a regular file"));
  if (info.st_uid != ::geteuid())
    Refuse(fileName, QStringLiteral("belongs to another user"));
  // Mode 0640 leaves 0040 under this mask and is refused; 0600 leaves 0.
  if ((info.st_mode & (S_IRWXG | S_IRWXO)) != 0)
    Refuse(fileName,
           QStringLiteral("may be read or changed by others (its mode must be 0600 or 0400)"));
  // A privileged process can open a file without this bit, so a successful open does not prove it.
  if ((info.st_mode & S_IRUSR) == 0)
    Refuse(fileName, QStringLiteral("is not readable by its owner"));
  if (info.st_size > kMaxCredentialsFileSize)
    Refuse(fileName, QStringLiteral("is longer than %1 bytes").arg(kMaxCredentialsFileSize));

  // One byte more than the limit tells a file that grew after fstat.
  QByteArray bytes(kMaxCredentialsFileSize + 1, '\0');
  qsizetype used = 0;
  // read() may deliver less than asked, so it is repeated until the end of the file or a full
  // buffer.
  while (used < bytes.size()) {
    const ssize_t got = ::read(fd.Get(), bytes.data() + used, size_t(bytes.size() - used));
    if (got < 0 && errno == EINTR)
      continue;
    if (got < 0) {
      Wipe(bytes);
      Refuse(fileName, QStringLiteral("cannot be read"));
    }
    if (got == 0)
      break;
    used += got;
  }
  if (used > kMaxCredentialsFileSize) {
    Wipe(bytes);
    Refuse(fileName, QStringLiteral("is longer than %1 bytes").arg(kMaxCredentialsFileSize));
  }
  bytes.truncate(used);
  try {
    TConnectLogon logon = ParseLogonCredentials(bytes, fileName);
    Wipe(bytes);
    return logon;
  } catch (...) {
    Wipe(bytes);
    throw;
  }
}
