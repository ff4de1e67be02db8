/*
 * Reads server bytes front to back from one shared position. Reads pass through Need, which throws
 * before the position moves; ReadCount alone can fail later, with its 4 bytes already consumed,
 * hence the fPosition - 4 in its message.
 */
#include "Core/Session/zoTarvoBuffer.h"

void TJxtBufferCursor::Need(int64_t count, const char* what) const {
  if (count < 0 || count > Remaining())
    throw EJxtError(QStringLiteral("Malformed server data: %1 needs %2 bytes at offset %3, %4 left")
                        .arg(QString::fromLatin1(what))
                        .arg(count)
                        .arg(fPosition)
                        .arg(Remaining()),
                    QString::fromLatin1(fSource));
}

uint8_t TJxtBufferCursor::ReadByte(const char* what) {
  Need(1, what);
  return static_cast<uint8_t>(fData[fPosition++]);
}

int32_t TJxtBufferCursor::ReadInt(const char* what) {
  Need(4, what);
  const auto* p = reinterpret_cast<const unsigned char*>(fData + fPosition);
  fPosition += 4;
  // Widening to unsigned before the shift keeps the top byte out of a sign bit: bytes 01 02 00 00
  // give 513 on a host of either byte order.
  const uint32_t value =
      uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
  return static_cast<int32_t>(value);
}

int32_t TJxtBufferCursor::ReadCount(const char* what, int64_t limit) {
  const int32_t count = ReadInt(what);
  if (count < 0 || count > limit)
    throw EJxtError(QStringLiteral("Malformed server data: %1 of %2 at offset %3 is out of range")
                        .arg(QString::fromLatin1(what))
                        .arg(count)
                        .arg(fPosition - 4),
                    QString::fromLatin1(fSource));
  return count;
}

const char* TJxtBufferCursor::Take(int64_t count, const char* what) {
  Need(count, what);
  const char* p = fData + fPosition;
  fPosition += count;
  return p;
}

QByteArray TJxtBufferCursor::ReadStr(const char* what) {
  // A text cannot be longer than what is left, which bounds the allocation too.
  const int32_t length = ReadCount(what, Remaining() - 4 < 0 ? 0 : Remaining());
  // The limit above counted the length word too, so Take is the exact check: with 10 bytes left a
  // length of 8 passes, then fails against the remaining 6.
  const char* p = Take(length, what);
  return QByteArray(p, length);
}
