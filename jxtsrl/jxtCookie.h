#pragma once
// A connection's open tables with their cookies (the tables of the new protocol mode),
// the "JXTLOC14" snapshot blob of that list, and the per-connection statistics log.

#include "Libs/PreciseTime.h"
#include "jxtsrl/ExtUtils.h"

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace jxtsrl {

class TLogFile;

struct TCookieRec {
  int32_t TableIndex = -1; // -1: a free entry
  std::string TableName;   // empty: a free entry
  std::string TableParams;
  std::string TableCookie;
  uint32_t TableFlags = 0; // bit 0: the table may be refreshed
  uint32_t CallCount = 0;
  uint32_t FillCount = 0;
  uint32_t TableSize = 0;
  uint32_t TotalCallCount = 0;
  uint32_t TotalFillCount = 0;
  uint32_t TotalTableSize = 0;
  uint32_t MaxTableSize = 0;
  bool Free() const { return TableName.empty(); }
};

constexpr uint32_t kTableRefreshable = 1;
constexpr char kSnapshotSignature[] = "JXTLOC14";
constexpr std::size_t kSnapshotHeaderSize = 24;

class TCookieList {
 public:
  TCookieList() = default;
  TCookieList(int32_t sessionID, std::string ifaceName)
      : fSessionID(sessionID), fIfaceName(std::move(ifaceName)) {}

  void Clear() { fList.clear(); }
  void Assign(const TCookieList& other);
  int32_t Count() const { return int32_t(fList.size()); }
  const TCookieRec* Entry(int32_t index) const;
  TCookieRec* Entry(int32_t index);
  std::string GetCookie(int32_t index) const;
  std::string GetTableName(int32_t index) const;
  int32_t SessionID() const { return fSessionID; }
  const std::string& IfaceName() const { return fIfaceName; }
  void SetSessionID(int32_t id) { fSessionID = id; }
  void SetIfaceName(const std::string& name) { fIfaceName = name; }
  const timeval& TimeStamp() const { return fTimeStamp; }

  // The first free entry from the start, else a new one; returns its position.
  int32_t OpenTable(const std::string& tableName, const std::string& params,
                    const std::string& cookie, int32_t tableIndex, uint32_t flags);
  bool Refresh(const std::string& cookie, int32_t handle, uint32_t size);
  int32_t CloseTable(int32_t handle); // 0, or -14 for a bad or free handle
  const TCookieRec* Find(const std::string& tableName, const std::string& params) const;
  int32_t IndexOf(const std::string& tableName, const std::string& params) const;
  void Add(const std::string& tableName, const std::string& params, const std::string& cookie,
           int32_t tableIndex, uint32_t flags);

  // Appends the blob to `out`; returns its length. Without a clock the system time stamps it.
  std::size_t Save(std::string& out, const TPreciseClock* clock) const;
  // Replaces the entries by the blob's; false (entries unspecified) for an invalid blob.
  bool Load(const char* data, std::size_t len);
  // Multi-line description for the log.
  std::string Dump() const;

  // The statistics log's walk over the open tables.
  std::vector<TCookieRec>& Entries() { return fList; }

 private:
  std::vector<TCookieRec> fList;
  int32_t fSessionID = 0;
  std::string fIfaceName;
  timeval fTimeStamp{};
};

struct TRunningStatistics {
  uint32_t CallCount = 0, FillCount = 0, RunSize = 0, MaxSize = 0;
  uint32_t RunFullTime = 0, MaxFullTime = 0, MinFullTime = 0;
  uint32_t RunDllTime = 0, MaxDllTime = 0;
  uint32_t RunTripTime = 0, MaxTripTime = 0;
  uint32_t RunAccessTime = 0, MaxAccessTime = 0;
  uint32_t RunRouterTime = 0, MaxRouterTime = 0, MinRouterTime = 0;
  void Add(uint32_t size, uint32_t full, uint32_t dll, uint32_t trip, uint32_t access,
           uint32_t router);
};

// The "_stats" file: one line per second and event with the running figures.
class TStatisticsLog {
 public:
  TStatisticsLog(const std::string& fileName, int32_t logLevel, const TPreciseClock* clock);
  ~TStatisticsLog();
  TStatisticsLog(const TStatisticsLog&) = delete;
  TStatisticsLog& operator=(const TStatisticsLog&) = delete;

  void LogRefresh(TCookieList* cookies, uint32_t size, uint32_t full, uint32_t dll, uint32_t trip,
                  uint32_t access, uint32_t router);
  void LogExecute(const std::string& transName, uint32_t full, uint32_t dll, uint32_t trip,
                  uint32_t access, uint32_t router);
  std::string FileName() const;

 private:
  void WriteLine(const std::string& line);
  std::string RunningLine(const TSystemTime& stamp, const char* event,
                          TRunningStatistics& stats) const;
  static bool SameSecond(const TSystemTime& a, const TSystemTime& b);

  std::mutex fGuard;
  const TPreciseClock* fClock;
  std::unique_ptr<TLogFile> fLogFile;
  int32_t fLogLevel;
  TSystemTime fRefreshStamp{};
  TSystemTime fExecuteStamp{};
  TRunningStatistics fRefreshStats;
  TRunningStatistics fExecuteStats;
  std::map<std::string, TRunningStatistics> fTransactions;
};

} // namespace jxtsrl
