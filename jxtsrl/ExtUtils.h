#pragma once
// Small shared tools of the library: its exception and stream bases, a buffered line
// reader for 8-bit text files, a memory stream with a coarse growth policy, a sorted
// string list, and string and number helpers.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace jxtsrl {

// Base of every exception of the library; the message is Windows-1251 text.
class Exception : public std::runtime_error {
 public:
  explicit Exception(const std::string& message, int helpContext = 0)
      : std::runtime_error(message), HelpContext(helpContext) {}
  int HelpContext;
};

class EStreamError : public Exception {
 public:
  using Exception::Exception;
};

enum TSeekOrigin { soBeginning = 0, soCurrent = 1, soEnd = 2 };

// A byte stream: Read and Write move at most `count` bytes and return how many moved.
class TStream {
 public:
  virtual ~TStream() = default;
  virtual int64_t Read(void* buffer, int64_t count) = 0;
  virtual int64_t Write(const void* buffer, int64_t count) = 0;
  virtual int64_t Seek(int64_t offset, int origin) = 0;

  // Move exactly `count` bytes or raise EStreamError.
  void ReadBuffer(void* buffer, int64_t count);
  void WriteBuffer(const void* buffer, int64_t count);
  int64_t Position() { return Seek(0, soCurrent); }
  void SetPosition(int64_t position) { Seek(position, soBeginning); }
  virtual int64_t Size();
};

class TMemoryStream : public TStream {
 public:
  TMemoryStream() = default;
  ~TMemoryStream() override;
  TMemoryStream(const TMemoryStream&) = delete;
  TMemoryStream& operator=(const TMemoryStream&) = delete;

  int64_t Read(void* buffer, int64_t count) override;
  int64_t Write(const void* buffer, int64_t count) override;
  int64_t Seek(int64_t offset, int origin) override;
  int64_t Size() override { return fSize; }
  void SetSize(int64_t size);
  void Clear();

  const char* Memory() const { return fMemory; }
  char* Memory() { return fMemory; }
  int64_t Capacity() const { return fCapacity; }
  std::string_view View() const { return {fMemory, std::size_t(fSize)}; }

 protected:
  // Makes the block `newCapacity` bytes long (or frees it for 0); returns the block.
  virtual char* Realloc(int64_t& newCapacity);
  void SetCapacity(int64_t newCapacity);
  char* ResizeBlock(int64_t newCapacity);

  char* fMemory = nullptr;
  int64_t fSize = 0;
  int64_t fPosition = 0;
  int64_t fCapacity = 0;
};

// Grows in steps of 32 KiB, doubling the step as the block grows, up to 1 MiB.
class TFastMemoryStream : public TMemoryStream {
 public:
  int ReallocCount() const { return fReallocCount; }

 protected:
  char* Realloc(int64_t& newCapacity) override;

 private:
  int fReallocCount = 0;
};

class TTextFileReader {
 public:
  explicit TTextFileReader(const std::string& fileName); // raises EStreamError
  ~TTextFileReader();
  TTextFileReader(const TTextFileReader&) = delete;
  TTextFileReader& operator=(const TTextFileReader&) = delete;

  // The next line without its LF (a CR stays); at the end of the file the bytes collected
  // so far. Eof() answers true once the data is used up.
  std::string Readln();
  bool Eof() const { return fEof; }
  const std::string& FileName() const { return fFileName; }

 private:
  bool ReadBuffer();

  static constexpr std::size_t kBufferSize = 4096;
  int fFile = -1;
  std::unique_ptr<char[]> fBuffer;
  std::size_t fEnd = 0;
  std::size_t fPos = 0;
  std::string fFileName;
  bool fEof = false;
};

enum TDuplicates { dupIgnore, dupAccept, dupError };

// A string list that is always sorted; compares ordinally when case-sensitive and with
// ASCII case folding otherwise.
class TSortedStringList {
 public:
  explicit TSortedStringList(TDuplicates duplicates, bool caseSensitive = false)
      : fDuplicates(duplicates), fCaseSensitive(caseSensitive) {}

  int CompareStrings(std::string_view s1, std::string_view s2) const;
  // The index of the string; for dupIgnore an existing equal string's index. dupError
  // raises on a duplicate.
  int Add(std::string_view s);
  bool Find(std::string_view s, int& index) const;
  int IndexOf(std::string_view s) const;
  void Delete(int index) { fItems.erase(fItems.begin() + index); }
  int Count() const { return int(fItems.size()); }
  const std::string& operator[](int index) const { return fItems[std::size_t(index)]; }

 private:
  std::vector<std::string> fItems;
  TDuplicates fDuplicates;
  bool fCaseSensitive;
};

// Separators of the process's format settings and the date format built from them.
extern char DecimalSeparator;
extern char ThousandSeparator;
extern std::string DateFmtStr; // printf form: two two-digit numbers and a number

inline int32_t EMax(int32_t a, int32_t b) {
  return a > b ? a : b;
}
inline int32_t EMin(int32_t a, int32_t b) {
  return a < b ? a : b;
}
inline uint32_t EBSwap(uint32_t v) {
  return __builtin_bswap32(v);
}

int32_t EStrToIntPChar(const char* p, int len, int32_t defaultValue);
// The address in `addr` with its lowest byte first.
int Einet_ntoa(uint32_t addr, char16_t* buf, int bufLen);
std::string Einet_ntoa(uint32_t addr);
int EPosNum(char delim, std::string_view s, int n);
std::string EWordNum(char delim, std::string_view s, int n);
const char* EPosInMemory(char b, const char* p, int64_t& count);
std::size_t EStrLLen(const char* p, std::size_t maxLen);
inline std::string ESetString(const char* p, std::size_t len) {
  return std::string(p, len);
}
std::string GetCurrentUser();

// ASCII case-insensitive equality, for names and keys.
bool SameText(std::string_view a, std::string_view b);

} // namespace jxtsrl
