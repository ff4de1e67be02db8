#pragma once
// A bounded reader of the bytes the client library hands over (structure buffers, table
// blocks, rows): every count, length and size is checked against the bytes left before it
// is read, and an overrun raises EJxtError naming what was being read. Integers are 32-bit
// little-endian; texts are 8-bit Windows-1251.

#include "Core/Session/zoTarvoError.h"

#include <QByteArray>

#include <cstdint>
#include <cstring>

class TJxtBufferCursor {
 public:
  TJxtBufferCursor(const char* data, int64_t size, const char* source)
      : fData(data), fSize(size < 0 ? 0 : size), fSource(source) {}

  int64_t Position() const { return fPosition; }
  int64_t Remaining() const { return fSize - fPosition; }
  bool AtEnd() const { return fPosition >= fSize; }
  const char* Current() const { return fData + fPosition; }

  // Raises when fewer than `count` bytes are left; `what` names the item for the message.
  void Need(int64_t count, const char* what) const;

  uint8_t ReadByte(const char* what);
  // The 4 bytes as a signed 32-bit value.
  int32_t ReadInt(const char* what);
  // A count or a length: negative values are refused as well as values above `limit`.
  int32_t ReadCount(const char* what, int64_t limit);
  // The next `count` bytes, without copying; the cursor moves past them.
  const char* Take(int64_t count, const char* what);
  // Str: Int length, then that many bytes.
  QByteArray ReadStr(const char* what);
  void Skip(int64_t count, const char* what) { Take(count, what); }

 private:
  const char* fData;
  int64_t fSize;
  int64_t fPosition = 0;
  const char* fSource;
};
