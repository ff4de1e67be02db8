/*
 * Takes a password from a file or a descriptor and hands it out as text. Both readers fetch raw
 * bytes, let FirstPasswordLine check and decode the first line, and wipe the bytes whether that
 * succeeds or throws. Errors carry the name of the source and a reason, not the content.
 */
#include "Core/Logon/zoLogonCredentials.h"

#include "Core/Logon/zoOwnerOnlyFile.h"
#include "Platform/Rtl/Exception.h"

#include <QStringDecoder>

#include <cerrno>
#include <unistd.h>

namespace {

[[noreturn]] void Refuse(const QString& source, const QString& reason) {
  throw Exception(QStringLiteral("The password source %1 %2").arg(source, reason));
}

QString FileSource(const QString& fileName) {
  return QStringLiteral("\"%1\"").arg(fileName);
}

// Reads up to the first line feed or the end, one byte at a time so that what follows the
// line stays unread; one byte more than the limit tells an over-long source. The bytes are
// wiped on a failure.
QByteArray ReadFirstLine(int fd, const QString& source) {
  // Allocated at full size at once, so the buffer does not grow and leave unwiped copies behind.
  QByteArray bytes(kMaxPasswordSourceSize + 1, '\0');
  qsizetype used = 0;
  while (used < bytes.size()) {
    const ssize_t got = ::read(fd, bytes.data() + used, 1);
    if (got < 0 && errno == EINTR)
      continue;
    if (got < 0) {
      WipeSecret(bytes);
      Refuse(source, QStringLiteral("cannot be read"));
    }
    if (got == 0)
      break;
    used += got;
    if (bytes.at(used - 1) == '\n')
      break;
  }
  // The line feed counts towards the limit: 4095 bytes and "\n" make 4096 and pass, one byte more
  // is refused.
  if (used > kMaxPasswordSourceSize) {
    WipeSecret(bytes);
    Refuse(source, QStringLiteral("is longer than %1 bytes").arg(kMaxPasswordSourceSize));
  }
  bytes.truncate(used);
  return bytes;
}

} // namespace

void WipeSecret(QString& text) {
  // Filling must come before clearing, which only lets go of the memory. Qt's strings share their
  // data, so a shared text is detached first and the other holder keeps its characters.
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
  // For "abc\r\n" the line feed is at 4 and the CR at 3, which leaves three bytes. An empty line
  // passes and gives an empty password.
  if (end > 0 && bytes.at(end - 1) == '\r')
    --end;
  const QByteArrayView line(bytes.constData(), end);
  if (line.contains('\0'))
    Refuse(source, QStringLiteral("holds a NUL character"));
  if (line.contains('\r'))
    Refuse(source, QStringLiteral("holds a carriage return"));
  // Stateless makes a character cut off at the end of the line an error instead of a remainder
  // kept for a next call.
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
  static const TOwnerOnlyFile kPasswordFile{
      QStringLiteral("The password source"), kMaxPasswordSourceSize,
      QStringLiteral("is longer than %1 bytes").arg(kMaxPasswordSourceSize)};
  // The size limit holds for the whole file here, not just for its first line.
  QByteArray bytes = ReadOwnerOnlyFile(fileName, kPasswordFile);
  try {
    QString line = FirstPasswordLine(bytes, FileSource(fileName));
    WipeSecret(bytes);
    return line;
  } catch (...) {
    WipeSecret(bytes);
    throw;
  }
}

QString ReadPasswordLine(int fd) {
  const QString source = QStringLiteral("standard input");
  QByteArray bytes = ReadFirstLine(fd, source);
  try {
    QString line = FirstPasswordLine(bytes, source);
    WipeSecret(bytes);
    return line;
  } catch (...) {
    WipeSecret(bytes);
    throw;
  }
}
