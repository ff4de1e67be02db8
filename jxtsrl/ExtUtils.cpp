/*
 * Gives byte streams exact-count transfers, keeps a growable memory block, splits files into
 * lines, maintains sorted strings and parses small text fields. Stream calls share a position; in
 * the memory stream, writes and size changes go through SetCapacity, whose virtual Realloc picks
 * the rounding while ResizeBlock touches the heap. The line reader refills one fixed buffer on
 * demand. The sorted list rests on Find, whose result serves as both match and insertion point.
 */
#include "jxtsrl/ExtUtils.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace jxtsrl {

void TStream::ReadBuffer(void* buffer, int64_t count) {
  // One call must deliver the whole count: a short Read raises even though the bytes it did move
  // are already consumed. A zero or negative count does nothing.
  if (count > 0 && Read(buffer, count) != count)
    throw EStreamError("Stream read error");
}

void TStream::WriteBuffer(const void* buffer, int64_t count) {
  if (count > 0 && Write(buffer, count) != count)
    throw EStreamError("Stream write error");
}

int64_t TStream::Size() {
  const int64_t position = Seek(0, soCurrent);
  const int64_t size = Seek(0, soEnd);
  // Finding the size moves the stream to its end, so the saved position is put back.
  Seek(position, soBeginning);
  return size;
}

TMemoryStream::~TMemoryStream() {
  std::free(fMemory);
}

int64_t TMemoryStream::Read(void* buffer, int64_t count) {
  if (count <= 0 || fPosition >= fSize)
    return 0;
  const int64_t n = std::min(count, fSize - fPosition);
  std::memcpy(buffer, fMemory + fPosition, std::size_t(n));
  fPosition += n;
  return n;
}

int64_t TMemoryStream::Write(const void* buffer, int64_t count) {
  if (count <= 0)
    return 0;
  const int64_t end = fPosition + count;
  if (end > fCapacity)
    SetCapacity(end);
  if (end > fSize)
    fSize = end;
  std::memcpy(fMemory + fPosition, buffer, std::size_t(count));
  fPosition = end;
  return count;
}

int64_t TMemoryStream::Seek(int64_t offset, int origin) {
  switch (origin) {
  case soBeginning:
    fPosition = offset;
    break;
  case soCurrent:
    fPosition += offset;
    break;
  // Handles soEnd and every other origin value. The position may pass the end, where Read returns
  // 0, but a negative result is clamped to the start.
  default:
    fPosition = fSize + offset;
    break;
  }
  if (fPosition < 0)
    fPosition = 0;
  return fPosition;
}

void TMemoryStream::SetSize(int64_t size) {
  SetCapacity(size);
  fSize = size;
  if (fPosition > size)
    fPosition = size;
}

void TMemoryStream::Clear() {
  SetCapacity(0);
  fSize = 0;
  fPosition = 0;
}

void TMemoryStream::SetCapacity(int64_t newCapacity) {
  // Realloc may round newCapacity through the reference, so the value stored next is the real
  // block size. If it raises, the old block and capacity remain valid.
  fMemory = Realloc(newCapacity);
  fCapacity = newCapacity;
}

char* TMemoryStream::ResizeBlock(int64_t newCapacity) {
  if (newCapacity <= 0) {
    std::free(fMemory);
    return nullptr;
  }
  char* block = static_cast<char*>(std::realloc(fMemory, std::size_t(newCapacity)));
  if (!block)
    throw EStreamError("Out of memory while expanding memory stream");
  return block;
}

char* TMemoryStream::Realloc(int64_t& newCapacity) {
  // Rounds up to 8 KiB steps, so 10000 becomes 16384. A request equal to the current fSize is left
  // exact, which lets SetSize with the current size trim the spare room.
  if (newCapacity > 0 && newCapacity != fSize)
    newCapacity = (newCapacity + 0x1FFF) & ~int64_t(0x1FFF);
  if (newCapacity == fCapacity)
    return fMemory;
  return ResizeBlock(newCapacity);
}

char* TFastMemoryStream::Realloc(int64_t& newCapacity) {
  if (newCapacity > 0 && newCapacity != fSize) {
    // The step depends on the capacity before growth: 256 KiB gives one doubling, to 64 KiB; 1 MiB
    // gives three, to 256 KiB; from 4 MiB on it stays at 1 MiB. It remains a power of two, as the
    // rounding mask below requires.
    int64_t granularity = int64_t(1) << 15;
    for (int64_t steps = fCapacity >> 18; steps > 0 && granularity < (int64_t(1) << 20);
         steps >>= 1)
      granularity <<= 1;
    newCapacity = (newCapacity + granularity - 1) & ~(granularity - 1);
  }
  if (newCapacity == fCapacity)
    return fMemory;
  ++fReallocCount;
  return ResizeBlock(newCapacity);
}

TTextFileReader::TTextFileReader(const std::string& fileName)
    : fBuffer(new char[kBufferSize]), fFileName(fileName) {
  fFile = ::open(fileName.c_str(), O_RDONLY | O_CLOEXEC);
  if (fFile < 0)
    throw EStreamError("Cannot open file \"" + fileName + "\". " + std::strerror(errno), errno);
}

TTextFileReader::~TTextFileReader() {
  if (fFile >= 0)
    ::close(fFile);
}

bool TTextFileReader::ReadBuffer() {
  // Moves unread bytes to the front and reads into the space behind them. False means end of file
  // or a read error alike; an interrupted read is repeated.
  const std::size_t unread = fEnd - fPos;
  std::memmove(fBuffer.get(), fBuffer.get() + fPos, unread);
  fPos = 0;
  fEnd = unread;
  ssize_t n;
  do
    n = ::read(fFile, fBuffer.get() + fEnd, kBufferSize - fEnd);
  while (n < 0 && errno == EINTR);
  if (n <= 0)
    return false;
  fEnd += std::size_t(n);
  return true;
}

std::string TTextFileReader::Readln() {
  std::string line;
  for (;;) {
    const char* start = fBuffer.get() + fPos;
    const void* lf = std::memchr(start, '\n', fEnd - fPos);
    if (lf) {
      const std::size_t len = std::size_t(static_cast<const char*>(lf) - start);
      line.append(start, len);
      fPos += len + 1;
      // Looks ahead when the line ends exactly at the buffer's end, so Eof() turns true together
      // with the last line instead of one empty line later.
      if (fPos == fEnd && !ReadBuffer())
        fEof = true;
      return line;
    }
    // No LF in the buffer: keep this piece and refill, so a line may be longer than the 4096-byte
    // buffer.
    line.append(start, fEnd - fPos);
    fPos = fEnd;
    if (!ReadBuffer()) {
      fEof = true;
      return line;
    }
  }
}

namespace {
// Folds A to Z only; bytes above 127 stay as they are, so Cyrillic letters still differ by case.
char Fold(char c) {
  return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
}
} // namespace

bool SameText(std::string_view a, std::string_view b) {
  if (a.size() != b.size())
    return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (Fold(a[i]) != Fold(b[i]))
      return false;
  return true;
}

int TSortedStringList::CompareStrings(std::string_view s1, std::string_view s2) const {
  if (fCaseSensitive)
    return s1.compare(s2) < 0 ? -1 : (s1 == s2 ? 0 : 1);
  const std::size_t n = std::min(s1.size(), s2.size());
  for (std::size_t i = 0; i < n; ++i) {
    // Compares as unsigned, so bytes above 127 sort after ASCII. When one string is a prefix of
    // the other, the shorter sorts first.
    const unsigned char a = static_cast<unsigned char>(Fold(s1[i]));
    const unsigned char b = static_cast<unsigned char>(Fold(s2[i]));
    if (a != b)
      return a < b ? -1 : 1;
  }
  return s1.size() < s2.size() ? -1 : (s1.size() == s2.size() ? 0 : 1);
}

bool TSortedStringList::Find(std::string_view s, int& index) const {
  int low = 0;
  int high = Count() - 1;
  bool found = false;
  while (low <= high) {
    const int mid = (low + high) / 2;
    const int c = CompareStrings(fItems[std::size_t(mid)], s);
    if (c < 0) {
      low = mid + 1;
    } else {
      high = mid - 1;
      if (c == 0)
        found = true; // keep going left: the first of equal strings
    }
  }
  // For "b" in a, b, b, c this is 1, the first match; for a missing string it is where an
  // insertion keeps the order.
  index = low;
  return found;
}

int TSortedStringList::IndexOf(std::string_view s) const {
  int index = 0;
  return Find(s, index) ? index : -1;
}

int TSortedStringList::Add(std::string_view s) {
  int index = 0;
  if (Find(s, index)) {
    if (fDuplicates == dupIgnore)
      return index;
    if (fDuplicates == dupError)
      throw Exception("String list does not allow duplicates");
    // With dupAccept, steps past the equal strings so that they stay in order of insertion.
    while (index < Count() && CompareStrings(fItems[std::size_t(index)], s) == 0)
      ++index;
  }
  fItems.insert(fItems.begin() + index, std::string(s));
  return index;
}

char DecimalSeparator = '.';
char ThousandSeparator = ' ';
std::string DateFmtStr = "%2.2d.%2.2d.%d";

int32_t EStrToIntPChar(const char* p, int len, int32_t defaultValue) {
  if (!p || len <= 0)
    return defaultValue;
  int i = 0;
  while (i < len && p[i] == ' ')
    ++i;
  bool negative = false;
  if (i < len && (p[i] == '-' || p[i] == '+'))
    negative = p[i++] == '-';
  if (i >= len)
    return defaultValue;
  int64_t value = 0;
  for (; i < len; ++i) {
    if (p[i] < '0' || p[i] > '9')
      return defaultValue;
    value = value * 10 + (p[i] - '0');
    // Admits 2147483648 for the moment, since it is valid after a minus; the range test below
    // rejects it without one. Checking at each digit also keeps long input from overflowing the
    // 64-bit value.
    if (value > int64_t(INT32_MAX) + 1)
      return defaultValue;
  }
  if (negative)
    value = -value;
  if (value > INT32_MAX || value < INT32_MIN)
    return defaultValue;
  return int32_t(value);
}

int Einet_ntoa(uint32_t addr, char16_t* buf, int bufLen) {
  const std::string text = Einet_ntoa(addr);
  const int n = std::min(int(text.size()), bufLen);
  for (int i = 0; i < n; ++i)
    buf[i] = char16_t(text[std::size_t(i)]);
  // The terminator is written only if there is room, so a text that fills or exceeds the buffer is
  // left without one.
  if (n < bufLen)
    buf[n] = 0;
  return n;
}

std::string Einet_ntoa(uint32_t addr) {
  return std::to_string(addr & 0xFF) + '.' + std::to_string((addr >> 8) & 0xFF) + '.' +
         std::to_string((addr >> 16) & 0xFF) + '.' + std::to_string(addr >> 24);
}

// Returns the 1-based position of the n-th delimiter: for "a;b;c" and n = 2 it is 4. With too few
// delimiters it is length + 1, here 6.
int EPosNum(char delim, std::string_view s, int n) {
  if (n <= 0)
    return 0;
  for (std::size_t i = 0; i < s.size(); ++i)
    if (s[i] == delim && --n == 0)
      return int(i) + 1;
  return int(s.size()) + 1;
}

std::string EWordNum(char delim, std::string_view s, int n) {
  if (n <= 0)
    return {};
  const int start = n == 1 ? 0 : EPosNum(delim, s, n - 1); // 1-based delimiter position
  if (start > int(s.size()))
    return {};
  const int end = EPosNum(delim, s, n); // 1-based, or length + 1
  // For "a;b;c" and n = 2, start is 2 and end is 4, giving one character, "b". The 1-based
  // delimiter position doubles as the 0-based offset of the word after it.
  return std::string(s.substr(std::size_t(start), std::size_t(end - 1 - start)));
}

// On return count holds the bytes left from the match on; 0 means no match, with the result one
// past the block.
const char* EPosInMemory(char b, const char* p, int64_t& count) {
  while (count > 0 && *p != b) {
    ++p;
    --count;
  }
  return p;
}

std::size_t EStrLLen(const char* p, std::size_t maxLen) {
  if (!p)
    return 0;
  std::size_t n = 0;
  while (n < maxLen && p[n])
    ++n;
  return n;
}

std::string GetCurrentUser() {
  const char* user = std::getenv("USER");
  return user ? user : "";
}

} // namespace jxtsrl
