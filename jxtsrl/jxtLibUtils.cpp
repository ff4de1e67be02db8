#include "jxtsrl/jxtLibUtils.h"

#include "jxtsrl/ExtUtils.h"
#include "jxtsrl/LogManager.h"

#include <cstdarg>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <random>

namespace jxtsrl {

TConnectionItem::TConnectionItem() : fPreciseClock(std::make_unique<TPreciseClock>()) {}

TConnectionItem::~TConnectionItem() = default;

void TConnectionItem::Release(TLockType lockType) {
  if (lockType != lockShared && lockType != lockExclusive)
    return;
  auto release = [&] { (lockType == lockShared ? fSharedLock : fExclusiveLock).Release(); };
  if (fConnections) {
    std::lock_guard lock(fConnections->fGuard);
    release();
  } else {
    release();
  }
}

void TConnectionItem::SetLogLevel(int32_t level) {
  if (level >= 0)
    fLogLevel = level;
}

std::string TConnectionItem::Localize(std::string_view key) const {
  return jxtsrl::Localize(key, fLanguage);
}

std::string TConnectionItem::Localize(std::string_view key,
                                      std::initializer_list<TFormatArg> args) const {
  return jxtsrl::Localize(key, fLanguage, args);
}

namespace {
int32_t RandomOffset() {
  std::random_device device;
  return std::uniform_int_distribution<int32_t>(1, 1000)(device);
}
} // namespace

TConnectionList::TConnectionList() : fOffset(RandomOffset()) {}

TConnectionList::TConnectionList(int32_t offset) : fOffset(offset) {}

TConnectionList::~TConnectionList() {
  Clear();
}

int32_t TConnectionList::Add(std::unique_ptr<TConnectionItem> item, TLockType heldLock) {
  std::lock_guard lock(fGuard);
  item->fConnections = this;
  if (heldLock == lockShared)
    item->fSharedLock.Acquire();
  else if (heldLock == lockExclusive)
    item->fExclusiveLock.Acquire();
  std::size_t slot = 0;
  while (slot < fList.size() && fList[slot])
    ++slot;
  if (slot == fList.size())
    fList.push_back(std::move(item));
  else
    fList[slot] = std::move(item);
  return int32_t(slot) + fOffset;
}

int32_t TConnectionList::Acquire(int32_t idx, TConnectionItem*& item, TLockType lockType,
                                 std::unique_ptr<TConnectionItem>* taken, std::string* language) {
  item = nullptr;
  const int64_t slot = int64_t(idx) - fOffset;
  if (slot < 0)
    return jxtErrBadHandle;
  std::lock_guard lock(fGuard);
  if (slot >= int64_t(fList.size()) || !fList[std::size_t(slot)])
    return jxtErrBadHandle;
  std::unique_ptr<TConnectionItem>& entry = fList[std::size_t(slot)];
  TConnectionItem* found = entry.get();
  if (language)
    *language = found->fLanguage;
  switch (lockType) {
  case lockNone:
    // Nothing holds the connection for the caller: it gets the state only.
    return found->ConnectionState();
  case lockShared:
    found->fSharedLock.Acquire();
    break;
  case lockExclusive:
    if (found->fExclusiveLock.Count() != 0)
      return jxtErrLocked;
    found->fExclusiveLock.Acquire();
    break;
  case lockDisconnect:
    if (found->fSharedLock.Count() != 0 || found->fExclusiveLock.Count() != 0) {
      // A lock whose holder has gone away could be broken here with -35; no holder of
      // this library ever goes away, so a busy connection refuses the disconnect.
      const bool abandoned =
          (found->fSharedLock.Count() == 0 || found->fSharedLock.Abandoned()) &&
          (found->fExclusiveLock.Count() == 0 || found->fExclusiveLock.Abandoned());
      if (!abandoned)
        return jxtErrLocked;
      item = found;
      if (taken)
        *taken = std::move(entry);
      return jxtErrInterrupted;
    }
    {
      // The handle is dead for every other thread from here on.
      const int32_t state = found->ConnectionState();
      if (taken) {
        item = found;
        *taken = std::move(entry);
      } else {
        entry.reset();
      }
      return state;
    }
  }
  item = found;
  return found->ConnectionState();
}

int32_t TConnectionList::Count() {
  std::lock_guard lock(fGuard);
  return int32_t(fList.size());
}

TConnectionItem* TConnectionList::GetItem(int32_t index) {
  std::lock_guard lock(fGuard);
  return index >= 0 && index < int32_t(fList.size()) ? fList[std::size_t(index)].get() : nullptr;
}

void TConnectionList::SetItem(int32_t index, std::unique_ptr<TConnectionItem> item) {
  std::lock_guard lock(fGuard);
  if (index < 0)
    return;
  if (index >= int32_t(fList.size()))
    fList.resize(std::size_t(index) + 1);
  if (item)
    item->fConnections = this;
  fList[std::size_t(index)] = std::move(item);
}

void TConnectionList::AddTemporaryHolder(std::unique_ptr<TTemporaryHolder> holder) {
  std::lock_guard lock(fTmpGuard);
  fTmpReplies.push_back(std::move(holder));
}

void TConnectionList::Clear() {
  {
    std::lock_guard lock(fGuard);
    for (auto it = fList.rbegin(); it != fList.rend(); ++it)
      if (*it) {
        (*it)->fProcessDetach = true;
        (*it)->fConnections = nullptr;
        it->reset();
      }
    fList.clear();
  }
  std::lock_guard lock(fTmpGuard);
  fTmpReplies.clear();
}

TLoktLogFile::TLoktLogFile(int32_t logLevel, const std::string& fileName, TPreciseClock* clock)
    : fPreciseClock(clock) {
  if (logLevel <= 0)
    return;
  fLogFile = std::make_unique<TLogFile>(fileName, true, leUtf8);
  fLogLevel = logLevel;
  FastLog("***** Logging started *****");
}

TLoktLogFile::~TLoktLogFile() {
  if (fLogFile) {
    FastLog("***** Logging stopped *****");
    fLogLevel = 0;
  }
}

std::string TLoktLogFile::FileName() const {
  return fLogFile ? fLogFile->FileName() : "";
}

void TLoktLogFile::FastLog(std::string_view text) {
  if (fLogLevel < 1)
    return;
  fLogFile->Write(text, kLineFlags, Now());
}

void TLoktLogFile::LogFmt(const char* format, ...) {
  if (fLogLevel < 1)
    return;
  char buffer[4096];
  va_list args;
  va_start(args, format);
  va_list copy;
  va_copy(copy, args);
  const int n = std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  if (n < 0) {
    va_end(copy);
    return;
  }
  if (std::size_t(n) < sizeof buffer) {
    va_end(copy);
    FastLog({buffer, std::size_t(n)});
    return;
  }
  std::string text(std::size_t(n) + 1, '\0');
  std::vsnprintf(text.data(), text.size(), format, copy);
  va_end(copy);
  text.resize(std::size_t(n));
  FastLog(text);
}

void TLoktLogFile::LogCustom(std::string_view text, bool timeStamp, bool lineBreak) {
  if (fLogLevel < 1)
    return;
  TLogFlags flags = LogFlag(lfThreadId);
  if (timeStamp)
    flags |= LogFlag(lfTimeStamp);
  if (lineBreak)
    flags |= LogFlag(lfLineBreak);
  fLogFile->Write(text, flags, Now());
}

void TLoktLogFile::DoLog(TLoktLogEvent, std::string_view text) {
  FastLog(text);
}

void TLogConnectionItem::OpenLog(int32_t logLevel, const std::string& fileName) {
  fLoktLog = std::make_unique<TLoktLogFile>(logLevel, fileName, &PreciseClock());
}

void TLogConnectionItem::Log(std::string_view text) {
  if (fLoktLog)
    fLoktLog->FastLog(text);
}

void TLogConnectionItem::LogFmt(const char* format, ...) {
  if (!fLoktLog || !fLoktLog->GetEnabled())
    return;
  char buffer[4096];
  va_list args;
  va_start(args, format);
  const int n = std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  if (n < 0)
    return;
  if (std::size_t(n) < sizeof buffer) {
    fLoktLog->FastLog({buffer, std::size_t(n)});
    return;
  }
  std::string text(std::size_t(n) + 1, '\0');
  va_start(args, format);
  std::vsnprintf(text.data(), text.size(), format, args);
  va_end(args);
  text.resize(std::size_t(n));
  fLoktLog->FastLog(text);
}

void TLogConnectionItem::LogCustom(std::string_view text, bool timeStamp, bool lineBreak) {
  if (fLoktLog)
    fLoktLog->LogCustom(text, timeStamp, lineBreak);
}

void TLogConnectionItem::SlowLog(TLoktLogEvent event, std::string_view text) {
  if (fLoktLog)
    fLoktLog->Log(event, text);
}

void TLogConnectionItem::LogError(std::string_view head, int32_t result, const TJxtMsg* msg) {
  if (result == 0 || fLogLevel <= 0 || !fLoktLog)
    return;
  std::string text;
  const bool replyCode = result == jxtErrTradingSystem || result == jxtErrCritical ||
                         result == jxtErrTsRejected || result == jxtErrTsUnavailable ||
                         result == jxtErrCrypto || result == jxtErrNotSupported;
  if (replyCode && msg && msg->DataLen >= 1 && msg->DataLen <= 4095)
    text.assign(msg->Data, msg->DataLen);
  else
    text = GetJxtErrorMsg(result, Language());
  std::string line(head);
  line += ": " + std::to_string(result) + ": " + text;
  fLoktLog->FastLog(line);
}

namespace {

std::string CleanComponent(std::string_view text) {
  std::string result(text);
  for (char& ch : result)
    if (ch == '/' || ch == '\\' || static_cast<unsigned char>(ch) < 0x20)
      ch = '_';
  return result;
}

bool ValidDate(std::string_view digits, std::chrono::year_month_day& date) {
  if (digits.size() != 8)
    return false;
  for (char ch : digits)
    if (ch < '0' || ch > '9')
      return false;
  const int year = std::stoi(std::string(digits.substr(0, 4)));
  const unsigned month = unsigned(std::stoi(std::string(digits.substr(4, 2))));
  const unsigned day = unsigned(std::stoi(std::string(digits.substr(6, 2))));
  date = std::chrono::year_month_day(std::chrono::year(year), std::chrono::month(month),
                                     std::chrono::day(day));
  return date.ok();
}

} // namespace

std::string LogFileName(const std::string& folder, std::chrono::year_month_day date,
                        std::string_view prefix, std::string_view userOrServer,
                        std::string_view suffix) {
  char day[16];
  std::snprintf(day, sizeof day, "%04d%02u%02u", int(date.year()), unsigned(date.month()),
                unsigned(date.day()));
  std::string name = folder;
  if (!name.empty() && name.back() != '/')
    name += '/';
  // Concatenated, never used as a format: a "%" in a user id is an ordinary character.
  name += "jxtsrl_";
  name += day;
  name += '_';
  name += CleanComponent(prefix);
  name += CleanComponent(userOrServer);
  name += CleanComponent(suffix);
  name += ".log";
  return name;
}

std::chrono::year_month_day LocalToday() {
  const time_t now = std::time(nullptr);
  tm local{};
  localtime_r(&now, &local);
  return std::chrono::year_month_day(std::chrono::year(local.tm_year + 1900),
                                     std::chrono::month(unsigned(local.tm_mon + 1)),
                                     std::chrono::day(unsigned(local.tm_mday)));
}

void ClearLogHistory(const std::string& folder, int keepLogs, std::chrono::year_month_day today) {
  if (keepLogs < 1)
    return;
  const std::chrono::sys_days limit = std::chrono::sys_days(today) - std::chrono::days(keepLogs);
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
    const std::string name = entry.path().filename().string();
    // jxtsrl_20??????_*.log
    if (name.size() < 20 || name.compare(0, 9, "jxtsrl_20") != 0 || name[15] != '_' ||
        name.compare(name.size() - 4, 4, ".log") != 0)
      continue;
    std::chrono::year_month_day date;
    if (!ValidDate(std::string_view(name).substr(7, 8), date))
      continue;
    if (std::chrono::sys_days(date) <= limit && entry.is_regular_file(error))
      std::filesystem::remove(entry.path(), error);
  }
}

void ClearLogHistory(const std::string& folder, int keepLogs) {
  ClearLogHistory(folder, keepLogs, LocalToday());
}

TParamList::TParamList(std::string_view text) {
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos)
      end = text.size();
    std::string line(text.substr(start, end - start));
    if (!line.empty() && line.back() == '\r')
      line.pop_back();
    if (end < text.size() || !line.empty())
      fLines.push_back(std::move(line));
    start = end + 1;
  }
}

namespace {
std::string_view NameOf(std::string_view line) {
  const auto eq = line.find('=');
  return eq == std::string_view::npos ? line : line.substr(0, eq);
}
} // namespace

int TParamList::IndexOfName(std::string_view name) const {
  for (std::size_t i = 0; i < fLines.size(); ++i)
    if (fLines[i].find('=') != std::string::npos && SameText(NameOf(fLines[i]), name))
      return int(i);
  return -1;
}

bool TParamList::HasParam(std::string_view name) const {
  return IndexOfName(name) >= 0;
}

bool TParamList::HasParams(std::initializer_list<std::string_view> names) const {
  for (std::string_view name : names)
    if (HasParam(name))
      return true;
  return false;
}

std::string TParamList::GetStrParam(std::string_view name) const {
  const int i = IndexOfName(name);
  if (i < 0)
    return {};
  const std::string& line = fLines[std::size_t(i)];
  return line.substr(line.find('=') + 1);
}

int32_t TParamList::GetIntParam(std::string_view name, int32_t defaultValue) const {
  const std::string value = GetStrParam(name);
  return EStrToIntPChar(value.data(), int(value.size()), defaultValue);
}

bool TParamList::GetBoolParam(std::string_view name, bool defaultValue) const {
  const std::string value = GetStrParam(name);
  for (const char* yes : {"1", "Y", "T", "YES", "TRUE"})
    if (SameText(value, yes))
      return true;
  for (const char* no : {"0", "N", "F", "NO", "FALSE"})
    if (SameText(value, no))
      return false;
  return defaultValue;
}

void TParamList::AddParam(std::string_view name, std::string_view value) {
  std::string line(name);
  line += '=';
  line.append(value);
  fLines.push_back(std::move(line));
}

void TParamList::DeleteParam(std::string_view name) {
  const int i = IndexOfName(name);
  if (i >= 0)
    fLines.erase(fLines.begin() + i);
}

void TParamList::DeleteCommentedParams() {
  std::erase_if(fLines, [](const std::string& line) {
    if (line.find('=') == std::string::npos)
      return true;
    const std::string_view name = NameOf(line);
    if (name.empty())
      return true;
    for (char ch : name) {
      const bool plain = (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') ||
                         (ch >= '0' && ch <= '9') || ch == '_' || ch == '.';
      if (!plain)
        return true;
    }
    return false;
  });
}

bool TParamList::IsSecretName(std::string_view name) {
  auto endsWith = [&](std::string_view tail) {
    return name.size() >= tail.size() && SameText(name.substr(name.size() - tail.size()), tail);
  };
  return endsWith("PASSWORD") || endsWith("PW") || endsWith("PIN");
}

std::string TParamList::ToDisplayString() const {
  std::string result;
  for (const std::string& line : fLines) {
    if (!result.empty())
      result += ' ';
    const auto eq = line.find('=');
    if (eq != std::string::npos && IsSecretName(std::string_view(line).substr(0, eq)))
      result += line.substr(0, eq) + "=****";
    else
      result += line;
  }
  return result;
}

std::string TParamList::Text() const {
  std::string result;
  for (const std::string& line : fLines) {
    result += line;
    result += "\r\n";
  }
  return result;
}

void TParamList::ReplaceParam(std::string& text, std::string_view name, std::string_view value,
                              bool allowNulls) {
  TParamList list(text);
  list.DeleteParam(name);
  if (!value.empty() || allowNulls)
    list.AddParam(name, value);
  text = list.Text();
}

} // namespace jxtsrl
