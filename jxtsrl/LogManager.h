#pragma once
// The process-wide log writer: callers queue lines into a ring of 128 records, and one
// writer thread, running while a log file is open, formats each line head, converts the
// text and writes it through a buffered file stream.

#include <sys/time.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace jxtsrl {

enum TLogFlag { lfTimeStamp = 0, lfThreadId = 1, lfLineBreak = 2, lfFlush = 3 };
using TLogFlags = unsigned;
constexpr TLogFlags LogFlag(TLogFlag flag) {
  return 1u << flag;
}
constexpr TLogFlags kLineFlags = LogFlag(lfTimeStamp) | LogFlag(lfThreadId) | LogFlag(lfLineBreak);

// leAnsi writes the 8-bit text as it is (Windows-1251); leUtf8 converts it.
enum TLogEncoding { leAnsi = 0, leUtf8 = 1 };

class TBaseLoggingStream {
 public:
  explicit TBaseLoggingStream(TLogEncoding encoding) : fEncoding(encoding) {}
  virtual ~TBaseLoggingStream() = default;
  TLogEncoding Encoding() const { return fEncoding; }

 protected:
  TLogEncoding fEncoding;
};

// A log file opened for appending, with a 32 KiB buffer. Reference-counted: the log file
// and every queued line hold a reference, so the file closes after its last line.
class TLoggingStream : public TBaseLoggingStream {
 public:
  // Tries the name and then "<stem>.2<ext>" up to "<stem>.<maxAttempts><ext>" while
  // another writer (in this or another process) holds the name. Raises EFCreateError.
  static TLoggingStream* Create(const std::string& fileName, int maxAttempts,
                                TLogEncoding encoding);

  void Write(const char* buffer, std::size_t count);
  void Flush();      // buffer out, then the file to disk
  void SyncBuffer(); // buffer out when the file has not been written for a second
  void FlushBuffer();
  void Acquire() { fRefCount.fetch_add(1, std::memory_order_relaxed); }
  void Release();
  const std::string& FileName() const { return fFileName; }

 private:
  TLoggingStream(std::string fileName, int fd, TLogEncoding encoding);
  ~TLoggingStream() override;
  void WriteFile(const char* data, std::size_t count);

  static constexpr std::size_t kBufferSize = 32768;
  std::atomic<int32_t> fRefCount{1};
  std::string fFileName;
  int fStream;
  std::unique_ptr<char[]> fBuffer;
  std::size_t fBufferPos = 0;
  int64_t fWriteTime; // steady milliseconds of the last write to the file
};

class TLogManager;

// One log file: registers with the manager (keeping it alive) while it exists.
class TLogFile {
 public:
  TLogFile(const std::string& fileName, bool shareViolation, TLogEncoding encoding);
  ~TLogFile();
  TLogFile(const TLogFile&) = delete;
  TLogFile& operator=(const TLogFile&) = delete;

  void Write(std::string_view msg, TLogFlags flags, const timeval& time);
  const std::string& FileName() const;
  TLoggingStream* Stream() const { return fStream; }

 private:
  TLogManager* fManager;
  TLoggingStream* fStream; // one reference held
};

class TLogManager {
 public:
  static constexpr int kQueueSize = 128;
  static constexpr std::size_t kInlineText = 256;

  // The writer thread runs while at least one log file is registered: the first
  // registration starts it, the last one's removal drains the ring and ends it.
  void RegisterLogFile(TLogFile* file);
  void UnRegisterLogFile(TLogFile* file);
  // Queues a line for `stream`, which belongs to a registered log file.
  void AddLogMsg(TLoggingStream* stream, std::string_view msg, TLogFlags flags,
                 const timeval& time);
  // Waits until every record queued so far has been written (returns at once while the writer
  // is paused), so that a log is complete on disk when its owner closes it.
  void WaitWritten();

  // For tests: holds the writer before it takes the next record, so the ring fills up.
  void PauseWriter(bool paused);
  int QueuedCount();

 private:
  friend TLogManager* AcquireLogManager();
  friend void ReleaseLogManager();
  TLogManager();
  ~TLogManager();

  struct TFlushEvent {
    std::mutex guard;
    std::condition_variable done;
    bool signalled = false;
  };
  struct TLogRecord {
    TLogFlags Flags = 0;
    TLoggingStream* Stream = nullptr;
    timeval Time{};
    uint32_t Thread = 0;
    TFlushEvent* Flushed = nullptr;
    std::string Msg;        // texts longer than kInlineText
    std::size_t BufLen = 0; // or the text in Buffer
    char Buffer[kInlineText]{};
  };

  void Execute();
  void LogItem(TLogRecord& record);
  // Both under fWriterGuard.
  void StartWriter();
  void StopWriter();

  std::mutex fFilesGuard;
  std::vector<TLogFile*> fLogFiles;
  TLogRecord fQueue[kQueueSize];
  int fReadIdx = 0;
  int fWriteIdx = 0;
  uint64_t fQueuedTotal = 0;  // records ever queued
  uint64_t fWrittenTotal = 0; // records ever written
  std::condition_variable fWrittenChanged;
  std::mutex fLock;
  std::condition_variable fNotEmpty;
  std::condition_variable fNotFull;
  bool fTerminated = false;
  bool fPaused = false;
  std::string fLine;       // writer's scratch
  std::mutex fWriterGuard; // starting and ending the writer
  std::thread fThread;
};

// The first reference creates the manager, the last frees it; its writer thread runs only
// while a log file is registered.
TLogManager* AcquireLogManager();
void ReleaseLogManager();
int LogManagerRefCount();

// The 32-bit id of the calling thread, as log lines show it.
uint32_t CurrentThreadId();

} // namespace jxtsrl
