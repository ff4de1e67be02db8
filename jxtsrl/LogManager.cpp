/*
 * Carries log lines from any calling thread to files through one writer thread. AddLogMsg fills a
 * ring slot under fLock and takes a stream reference; Execute picks the slot up, LogItem formats
 * and writes it and drops the reference, and only then is the slot given back. Stream buffers have
 * no lock of their own, because while lines flow only the writer touches them. A TLogFile opens
 * its stream first, then acquires the shared manager and registers, and undoes this in an order
 * that lets its queued lines out.
 */
#include "jxtsrl/LogManager.h"

#include "Libs/PreciseTime.h"
#include "Libs/Win1251.h"
#include "jxtsrl/ExtUtils.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>

namespace jxtsrl {

namespace {

int64_t SteadyMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// The number goes before the extension: "log/app.txt" with attempt 3 gives "log/app.3.txt".
// Attempt 1 is the plain name.
std::string AttemptName(const std::string& fileName, int attempt) {
  if (attempt < 2)
    return fileName;
  const std::filesystem::path path(fileName);
  const std::string ext = path.extension().string();
  return fileName.substr(0, fileName.size() - ext.size()) + "." + std::to_string(attempt) + ext;
}

[[noreturn]] void RaiseCreateError(const std::string& name, int error) {
  throw Exception("Cannot create file \"" + name + "\". " + std::strerror(error), error);
}

} // namespace

uint32_t CurrentThreadId() {
  return uint32_t(::syscall(SYS_gettid));
}

TLoggingStream::TLoggingStream(std::string fileName, int fd, TLogEncoding encoding)
    : TBaseLoggingStream(encoding), fFileName(std::move(fileName)), fStream(fd),
      fBuffer(new char[kBufferSize]), fWriteTime(SteadyMs()) {}

TLoggingStream::~TLoggingStream() {
  FlushBuffer();
  ::close(fStream);
}

TLoggingStream* TLoggingStream::Create(const std::string& fileName, int maxAttempts,
                                       TLogEncoding encoding) {
  // A folder that can't be created is not reported here; the open below then fails and raises with
  // its own error.
  std::error_code ignored;
  const std::filesystem::path folder = std::filesystem::path(fileName).parent_path();
  if (!folder.empty())
    std::filesystem::create_directories(folder, ignored);
  for (int attempt = 1;; ++attempt) {
    const std::string name = AttemptName(fileName, attempt);
    // Log files are private to the user: they hold account and trading details.
    int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    // O_EXCL tells a new file from an existing one, which the lock failure below treats
    // differently.
    const bool created = fd >= 0;
    if (!created && errno == EEXIST)
      fd = ::open(name.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0)
      RaiseCreateError(name, errno);
    // An advisory lock stands for "deny other writers": a second process (or a second
    // connection of this one) writing the same log moves on to the next name.
    // A name just created can be taken by a writer that opened it between the creation and
    // the lock: that is a share violation like any other, not a reason to give up.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
      // Saved first, because close may change errno.
      const int error = errno;
      ::close(fd);
      if ((created && error != EWOULDBLOCK) || attempt >= maxAttempts)
        RaiseCreateError(name, error);
      continue;
    }
    // Writing starts at the end, so an existing log is extended. The size also decides on the byte
    // order mark, which belongs only at the start of an empty file.
    const off_t size = ::lseek(fd, 0, SEEK_END);
    auto* stream = new TLoggingStream(name, fd, encoding);
    if (encoding == leUtf8 && size == 0)
      stream->WriteFile("\xEF\xBB\xBF", 3);
    return stream;
  }
}

void TLoggingStream::Release() {
  if (fRefCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
    delete this;
}

// Loops because write may take only part of the data. fWriteTime is renewed even after a failure,
// so SyncBuffer waits another second before its next try.
void TLoggingStream::WriteFile(const char* data, std::size_t count) {
  while (count > 0) {
    const ssize_t n = ::write(fStream, data, count);
    if (n < 0 && errno == EINTR)
      continue;
    if (n <= 0)
      break; // file-system errors are not reported to callers
    data += n;
    count -= std::size_t(n);
  }
  fWriteTime = SteadyMs();
}

void TLoggingStream::FlushBuffer() {
  if (fBufferPos > 0) {
    WriteFile(fBuffer.get(), fBufferPos);
    fBufferPos = 0;
  }
}

void TLoggingStream::Write(const char* buffer, std::size_t count) {
  if (count >= kBufferSize) {
    // Large blocks bypass the buffer, but what is buffered goes out first to keep the lines in
    // order.
    FlushBuffer();
    WriteFile(buffer, count);
    return;
  }
  if (fBufferPos + count > kBufferSize)
    FlushBuffer();
  std::memcpy(fBuffer.get() + fBufferPos, buffer, count);
  fBufferPos += count;
}

void TLoggingStream::Flush() {
  FlushBuffer();
  ::fdatasync(fStream);
}

void TLoggingStream::SyncBuffer() {
  if (SteadyMs() - fWriteTime > 999)
    FlushBuffer();
}

namespace {
std::mutex g_MgrGuard;
int g_MgrRefCnt = 0;
TLogManager* g_Manager = nullptr;
} // namespace

TLogManager* AcquireLogManager() {
  std::lock_guard lock(g_MgrGuard);
  if (g_MgrRefCnt++ == 0)
    g_Manager = new TLogManager;
  return g_Manager;
}

void ReleaseLogManager() {
  std::lock_guard lock(g_MgrGuard);
  if (g_MgrRefCnt > 0 && --g_MgrRefCnt == 0) {
    // Deleted while the guard is held, so a concurrent AcquireLogManager waits and then creates a
    // fresh manager.
    delete g_Manager;
    g_Manager = nullptr;
  }
}

int LogManagerRefCount() {
  std::lock_guard lock(g_MgrGuard);
  return g_MgrRefCnt;
}

TLogManager::TLogManager() = default;

TLogManager::~TLogManager() {
  std::lock_guard life(fWriterGuard);
  StopWriter();
}

void TLogManager::StartWriter() {
  {
    std::lock_guard lock(fLock);
    // A previous StopWriter leaves this set, and a new thread seeing it with an empty ring would
    // end at once.
    fTerminated = false;
  }
  fThread = std::thread([this] { Execute(); });
}

void TLogManager::StopWriter() {
  if (!fThread.joinable())
    return;
  {
    std::lock_guard lock(fLock);
    fTerminated = true;
    // A paused writer takes no records, so without this the ring would not drain and the join
    // would hang.
    fPaused = false;
  }
  fNotEmpty.notify_all();
  fThread.join();
}

void TLogManager::RegisterLogFile(TLogFile* file) {
  std::lock_guard life(fWriterGuard);
  bool first;
  {
    std::lock_guard lock(fFilesGuard);
    first = fLogFiles.empty();
    fLogFiles.push_back(file);
  }
  if (!first)
    return;
  try {
    StartWriter();
  } catch (...) {
    std::lock_guard lock(fFilesGuard);
    // The list can hold only this file here; emptying it makes the next registration count as
    // first and try to start the thread again.
    fLogFiles.clear();
    throw;
  }
}

void TLogManager::UnRegisterLogFile(TLogFile* file) {
  std::lock_guard life(fWriterGuard);
  // fFilesGuard must be free again before StopWriter, since the writer may need it for its
  // periodic sync and the join would deadlock. fWriterGuard can stay held because the writer
  // doesn't take it.
  bool last;
  {
    std::lock_guard lock(fFilesGuard);
    fLogFiles.erase(std::remove(fLogFiles.begin(), fLogFiles.end(), file), fLogFiles.end());
    last = fLogFiles.empty();
  }
  // The writer drains the ring before it ends, so the last file's lines are all written.
  if (last)
    StopWriter();
}

void TLogManager::PauseWriter(bool paused) {
  {
    std::lock_guard lock(fLock);
    fPaused = paused;
  }
  fNotEmpty.notify_all();
}

void TLogManager::WaitWritten() {
  std::unique_lock lock(fLock);
  // A snapshot, so lines that other threads queue later don't prolong the wait.
  const uint64_t target = fQueuedTotal;
  fWrittenChanged.wait(lock, [&] { return fWrittenTotal >= target || fPaused; });
}

int TLogManager::QueuedCount() {
  std::lock_guard lock(fLock);
  // Handles wrap-around: write 3 and read 126 give 5. The record being written still counts.
  return (fWriteIdx - fReadIdx + kQueueSize) % kQueueSize;
}

void TLogManager::AddLogMsg(TLoggingStream* stream, std::string_view msg, TLogFlags flags,
                            const timeval& time) {
  // Taken here because the writer thread would see its own id.
  const uint32_t thread = (flags & LogFlag(lfThreadId)) ? CurrentThreadId() : 0;
  // Short texts travel in the record's own buffer, so queueing allocates nothing.
  std::string longText;
  if (msg.size() > kInlineText)
    longText.assign(msg);
  TFlushEvent flushed;
  {
    std::unique_lock lock(fLock);
    // Blocks the caller while the ring is full. One slot stays empty, so equal indexes mean an
    // empty ring and at most 127 records fit.
    fNotFull.wait(lock, [this] { return (fWriteIdx + 1) % kQueueSize != fReadIdx; });
    TLogRecord& record = fQueue[fWriteIdx];
    record.Flags = flags;
    stream->Acquire();
    record.Stream = stream;
    record.Time = time;
    record.Thread = thread;
    // Points into this call's stack, so the function must not return before the writer has
    // signalled it.
    record.Flushed = (flags & LogFlag(lfFlush)) ? &flushed : nullptr;
    if (msg.size() > kInlineText) {
      record.Msg = std::move(longText);
      record.BufLen = 0;
    } else {
      std::memcpy(record.Buffer, msg.data(), msg.size());
      record.BufLen = msg.size();
    }
    fWriteIdx = (fWriteIdx + 1) % kQueueSize;
    ++fQueuedTotal;
  }
  fNotEmpty.notify_one();
  if (flags & LogFlag(lfFlush)) {
    std::unique_lock lock(flushed.guard);
    // The flag covers a signal that comes before the wait begins, as well as spurious wakeups.
    flushed.done.wait(lock, [&] { return flushed.signalled; });
  }
}

void TLogManager::Execute() {
  int64_t lastSync = SteadyMs();
  for (;;) {
    TLogRecord* record = nullptr;
    bool terminating = false;
    {
      std::unique_lock lock(fLock);
      // The slot is used after the lock is dropped, so callers can go on queueing during file
      // output. It stays the writer's until fReadIdx moves, since a full ring blocks producers.
      if (fReadIdx != fWriteIdx && !fPaused)
        record = &fQueue[fReadIdx];
      terminating = fTerminated;
      if (!record) {
        if (terminating && fReadIdx == fWriteIdx)
          return;
        // The timeout lets the sync below run even when no lines arrive.
        fNotEmpty.wait_for(lock, std::chrono::milliseconds(1000));
      }
    }
    if (record) {
      LogItem(*record);
      {
        std::lock_guard lock(fLock);
        fReadIdx = (fReadIdx + 1) % kQueueSize;
        ++fWrittenTotal;
      }
      fNotFull.notify_all();
      fWrittenChanged.notify_all();
    }
    // While terminating the writer only drains; the streams flush when they are freed.
    if (!terminating && SteadyMs() - lastSync > 999) {
      // A file leaves the list under this same guard, so it can't be destroyed while its stream is
      // being synced.
      std::lock_guard lock(fFilesGuard);
      for (TLogFile* file : fLogFiles)
        file->Stream()->SyncBuffer();
      lastSync = SteadyMs();
    }
  }
}

void TLogManager::LogItem(TLogRecord& record) {
  // An empty text has neither BufLen nor Msg and ends up as an empty view of Buffer.
  const std::string_view msg = record.BufLen > 0 || record.Msg.empty()
                                   ? std::string_view(record.Buffer, record.BufLen)
                                   : std::string_view(record.Msg);
  const bool stamp = record.Flags & LogFlag(lfTimeStamp);
  const bool thread = record.Flags & LogFlag(lfThreadId);
  fLine.clear();
  if (stamp || thread) {
    fLine += '[';
    if (stamp)
      fLine += PreciseTimeToString(record.Time, dtDateTimeMicroseconds);
    if (thread) {
      char id[16];
      // With both flags the head looks like "[time 0x1A2B] "; with the thread alone, "[0x1A2B] ".
      std::snprintf(id, sizeof id, "%s0x%X", stamp ? " " : "", record.Thread);
      fLine += id;
    }
    fLine += "] ";
  }
  fLine.append(msg);
  if (record.Flags & LogFlag(lfLineBreak))
    fLine += '\n';
  if (record.Stream->Encoding() == leUtf8) {
    const std::string utf8 = Win1251::ToUtf8(fLine);
    record.Stream->Write(utf8.data(), utf8.size());
  } else {
    record.Stream->Write(fLine.data(), fLine.size());
  }
  if (record.Flushed) {
    record.Stream->Flush();
    std::lock_guard lock(record.Flushed->guard);
    record.Flushed->signalled = true;
    // Notified under the guard: once the waiter gets the lock it may return and destroy the event.
    record.Flushed->done.notify_all();
  }
  // Pairs with Acquire in AddLogMsg and may close the file if this was the last reference.
  record.Stream->Release();
  record.Stream = nullptr;
  record.Flushed = nullptr;
  // A leftover long text would otherwise be printed again when the slot next carries an empty
  // message.
  record.Msg.clear();
  record.BufLen = 0;
}

TLogFile::TLogFile(const std::string& fileName, bool shareViolation, TLogEncoding encoding)
    : fManager(nullptr),
      fStream(TLoggingStream::Create(fileName, shareViolation ? 100 : 1, encoding)) {
  fManager = AcquireLogManager();
  try {
    fManager->RegisterLogFile(this);
  } catch (...) {
    // The destructor doesn't run for an object whose constructor raised, so both references are
    // returned here.
    fStream->Release();
    ReleaseLogManager();
    throw;
  }
}

TLogFile::~TLogFile() {
  fManager->UnRegisterLogFile(this);
  // Needed when other files keep the writer running; if this was the last file, the ring is
  // already drained. The manager goes last because the steps before still use it.
  fManager->WaitWritten();
  fStream->Release();
  ReleaseLogManager();
}

void TLogFile::Write(std::string_view msg, TLogFlags flags, const timeval& time) {
  fManager->AddLogMsg(fStream, msg, flags, time);
}

const std::string& TLogFile::FileName() const {
  return fStream->FileName();
}

} // namespace jxtsrl
