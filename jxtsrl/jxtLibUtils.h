#pragma once
// The handle table and its call locks, the base of every connection, the per-connection
// log, log-file names and purge, and the name-value parameter list.

#include "Libs/PreciseTime.h"
#include "jxtsrl/AgLog.h"
#include "jxtsrl/jxtTypes.h"
#include "jxtsrl/jxtUtils.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace jxtsrl {

class TLogFile;

// A lock counter. Every change happens inside the handle table's guard.
class TSimpleLock {
 public:
  void Acquire() { ++fLockCount; }
  int32_t Release() { return --fLockCount; }
  int32_t Count() const { return fLockCount; }
  // Whether the holder has gone away; no holder here ever does.
  bool Abandoned() const { return false; }

 private:
  int32_t fLockCount = 0;
};

enum TLockType { lockNone = 0, lockShared = 1, lockExclusive = 2, lockDisconnect = 3 };

class TConnectionList;

// A holder that the table keeps alive for a thread (the replies of a failed connect).
class TTemporaryHolder {
 public:
  virtual ~TTemporaryHolder() = default;
};

class TConnectionItem {
 public:
  TConnectionItem();
  virtual ~TConnectionItem();
  TConnectionItem(const TConnectionItem&) = delete;
  TConnectionItem& operator=(const TConnectionItem&) = delete;

  // 0 connected, -5 never logged on, -2 trading system offline, -19 otherwise.
  virtual int32_t ConnectionState() = 0;

  void Release(TLockType lockType);
  void SetLanguage(std::string_view language) { fLanguage = NormalizeLanguage(language); }
  void SetLogLevel(int32_t level);
  const std::string& Language() const { return fLanguage; }
  int32_t LogLevel() const { return fLogLevel; }
  TPreciseClock& PreciseClock() { return *fPreciseClock; }
  bool ProcessDetach() const { return fProcessDetach; }

  std::string Localize(std::string_view key) const;
  std::string Localize(std::string_view key, std::initializer_list<TFormatArg> args) const;

 protected:
  int32_t fLogLevel = 0;

 private:
  friend class TConnectionList;
  TConnectionList* fConnections = nullptr;
  std::unique_ptr<TPreciseClock> fPreciseClock;
  TSimpleLock fSharedLock;
  TSimpleLock fExclusiveLock;
  std::string fLanguage;
  bool fProcessDetach = false;
};

// The process's connections by handle: slot index plus a random offset from 1 to 1000.
class TConnectionList {
 public:
  TConnectionList();
  explicit TConnectionList(int32_t offset);
  ~TConnectionList();
  TConnectionList(const TConnectionList&) = delete;
  TConnectionList& operator=(const TConnectionList&) = delete;

  // Takes the connection in (first free slot) and returns its handle. With `heldLock`
  // shared or exclusive the caller holds that lock from the moment the handle exists, so
  // that no disconnect can free the connection before the caller has released it.
  int32_t Add(std::unique_ptr<TConnectionItem> item, TLockType heldLock = lockNone);

  // Finds the connection and takes a lock, never waiting: -4 for a bad handle, -33 when
  // the lock is refused, else the connection's state. For lockDisconnect a granted lock
  // takes the connection out of the table into `taken`. `item` is set only when a lock was
  // taken (not for lockNone, -4 or -33): without one nothing keeps the connection alive.
  // `language`, when given, receives the language of a connection found, read inside the
  // guard also when the lock is refused.
  int32_t Acquire(int32_t idx, TConnectionItem*& item, TLockType lockType,
                  std::unique_ptr<TConnectionItem>* taken = nullptr,
                  std::string* language = nullptr);

  int32_t Count();
  TConnectionItem* GetItem(int32_t index);
  void SetItem(int32_t index, std::unique_ptr<TConnectionItem> item);
  void AddTemporaryHolder(std::unique_ptr<TTemporaryHolder> holder);
  // Frees every connection (marked as freed at unload) and every temporary holder.
  void Clear();
  int32_t Offset() const { return fOffset; }

 private:
  friend class TConnectionItem;
  std::mutex fGuard;
  std::vector<std::unique_ptr<TConnectionItem>> fList;
  std::mutex fTmpGuard;
  std::vector<std::unique_ptr<TTemporaryHolder>> fTmpReplies;
  int32_t fOffset;
};

// The log of one connection: UTF-8 lines stamped with the connection's clock.
class TLoktLogFile : public TBaseLoktLog {
 public:
  // Level 0 opens nothing. Raises the file-creation error when no name can be opened.
  TLoktLogFile(int32_t logLevel, const std::string& fileName, TPreciseClock* clock);
  ~TLoktLogFile() override;

  void FastLog(std::string_view text);
  void FastestLog(const char* buffer, std::size_t len) { FastLog({buffer, len}); }
  void LogFmt(const char* format, ...) __attribute__((format(printf, 2, 3)));
  void LogCustom(std::string_view text, bool timeStamp, bool lineBreak);
  bool GetEnabled() const override { return fLogLevel > 0; }
  void SetEnabled(bool) override {}
  int32_t LogLevel() const { return fLogLevel; }
  std::string FileName() const;

 protected:
  void DoLog(TLoktLogEvent event, std::string_view text) override;

 private:
  timeval Now() const { return fPreciseClock ? fPreciseClock->Now() : PreciseGetTime(); }
  int32_t fLogLevel = 0;
  std::unique_ptr<TLogFile> fLogFile;
  TPreciseClock* fPreciseClock;
};

class TLogConnectionItem : public TConnectionItem {
 public:
  void OpenLog(int32_t logLevel, const std::string& fileName);
  void CloseLog() { fLoktLog.reset(); }
  TLoktLogFile* LoktLog() const { return fLoktLog.get(); }

  void Log(std::string_view text);
  void LogFmt(const char* format, ...) __attribute__((format(printf, 2, 3)));
  void LogCustom(std::string_view text, bool timeStamp, bool lineBreak);
  void SlowLog(TLoktLogEvent event, std::string_view text);
  // "<head>: <result>: <text>", the text being the reply's own for the codes that carry
  // one, else the code's text in the connection's language.
  void LogError(std::string_view head, int32_t result, const TJxtMsg* msg);

 private:
  std::unique_ptr<TLoktLogFile> fLoktLog;
};

// "jxtsrl_<YYYYMMDD>_<prefix><user or server><suffix>.log" in `folder`. Every component
// is cleaned of path separators and control characters, so the name stays in the folder.
std::string LogFileName(const std::string& folder, std::chrono::year_month_day date,
                        std::string_view prefix, std::string_view userOrServer,
                        std::string_view suffix);
std::chrono::year_month_day LocalToday();
// Deletes "jxtsrl_20??????_*.log" files dated `keepLogs` days before `today` or earlier.
void ClearLogHistory(const std::string& folder, int keepLogs, std::chrono::year_month_day today);
void ClearLogHistory(const std::string& folder, int keepLogs);

// Connection parameters as name-value lines: names match ignoring ASCII case, the first
// match wins.
class TParamList {
 public:
  TParamList() = default;
  explicit TParamList(std::string_view text);

  bool HasParam(std::string_view name) const;
  bool HasParams(std::initializer_list<std::string_view> names) const;
  std::string GetStrParam(std::string_view name) const;
  int32_t GetIntParam(std::string_view name, int32_t defaultValue) const;
  bool GetBoolParam(std::string_view name, bool defaultValue) const;
  void AddParam(std::string_view name, std::string_view value);
  void DeleteParam(std::string_view name);
  // Removes blank lines and lines whose name is not a plain key (letters, digits, "_" and
  // "."), such as ";..." and "#..." comments.
  void DeleteCommentedParams();
  // The lines joined with a blank, every secret shown as "NAME=****".
  std::string ToDisplayString() const;
  std::string Text() const;
  const std::vector<std::string>& Lines() const { return fLines; }

  static void ReplaceParam(std::string& text, std::string_view name, std::string_view value,
                           bool allowNulls);
  // PASSWORD and every name ending in PW, PASSWORD or PIN.
  static bool IsSecretName(std::string_view name);

 private:
  int IndexOfName(std::string_view name) const;
  std::vector<std::string> fLines;
};

} // namespace jxtsrl
