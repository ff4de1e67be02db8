/*
 * Keeps a connection's open tables with their cookies, turns the list into a binary snapshot and
 * back, and writes timing figures to a log. A table's handle is its position in the list, so
 * closing one frees its slot in place, and the snapshot holds free slots too, which gives the same
 * handles after loading. Save and Load share one layout: a fixed header, session and interface
 * name, then the entries. TStatisticsLog gathers figures under a mutex and writes a second's line
 * when a call from a different second arrives.
 */
#include "jxtsrl/jxtCookie.h"

#include "jxtsrl/LogManager.h"
#include "jxtsrl/jxtUtils.h"

#include <cstdio>
#include <cstring>

namespace jxtsrl {

namespace {

// Writes the highest byte first whatever the host's byte order: 0x01020304 becomes 01 02 03 04.
void PutBE(std::string& out, uint32_t v) {
  const char b[4] = {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
  out.append(b, 4);
}

void PutStr(std::string& out, const std::string& s) {
  PutBE(out, uint32_t(s.size()));
  out += s;
}

// Big-endian reader that answers false instead of reading past the end.
struct TBlobReader {
  const char* p;
  std::size_t left;
  bool U32(uint32_t& v) {
    if (left < 4)
      return false;
    // The bytes are read as unsigned: with a signed char, 0x80 would be widened to 0xFFFFFF80 and
    // spoil the higher bytes.
    const auto* b = reinterpret_cast<const unsigned char*>(p);
    v = (uint32_t(b[0]) << 24) | (uint32_t(b[1]) << 16) | (uint32_t(b[2]) << 8) | b[3];
    p += 4;
    left -= 4;
    return true;
  }
  bool Str(std::string& s) {
    uint32_t len;
    // U32 has already taken the prefix off `left`, so the announced length is compared with what
    // really follows it.
    if (!U32(len) || len > left)
      return false;
    s.assign(p, len);
    p += len;
    left -= len;
    return true;
  }
};

} // namespace

void TCookieList::Assign(const TCookieList& other) {
  fList = other.fList;
  fSessionID = other.fSessionID;
  fIfaceName = other.fIfaceName;
  fTimeStamp = other.fTimeStamp;
}

// A position outside the list gives null. The pointer holds until the list grows, shrinks or is
// replaced.
const TCookieRec* TCookieList::Entry(int32_t index) const {
  return index >= 0 && index < Count() ? &fList[std::size_t(index)] : nullptr;
}

TCookieRec* TCookieList::Entry(int32_t index) {
  return index >= 0 && index < Count() ? &fList[std::size_t(index)] : nullptr;
}

std::string TCookieList::GetCookie(int32_t index) const {
  const TCookieRec* entry = Entry(index);
  return entry ? entry->TableCookie : std::string();
}

std::string TCookieList::GetTableName(int32_t index) const {
  const TCookieRec* entry = Entry(index);
  return entry ? entry->TableName : std::string();
}

int32_t TCookieList::OpenTable(const std::string& tableName, const std::string& params,
                               const std::string& cookie, int32_t tableIndex, uint32_t flags) {
  std::size_t slot = 0;
  while (slot < fList.size() && !fList[slot].Free())
    ++slot;
  if (slot == fList.size())
    fList.emplace_back();
  TCookieRec& entry = fList[slot];
  // A reused slot is reset, so that the counters of its former table do not run on. With slots A,
  // free, C the new table gets handle 1 and C keeps handle 2.
  entry = TCookieRec{};
  entry.TableIndex = tableIndex;
  entry.TableName = tableName;
  entry.TableParams = params;
  entry.TableCookie = cookie;
  entry.TableFlags = flags;
  return int32_t(slot);
}

// Stores the new cookie and counts a fill, even for size 0. TStatisticsLog::LogRefresh later moves
// these counters into the totals.
bool TCookieList::Refresh(const std::string& cookie, int32_t handle, uint32_t size) {
  TCookieRec* entry = Entry(handle);
  if (!entry || entry->Free())
    return false;
  entry->TableCookie = cookie;
  ++entry->FillCount;
  entry->TableSize += size;
  return true;
}

int32_t TCookieList::CloseTable(int32_t handle) {
  TCookieRec* entry = Entry(handle);
  if (!entry || entry->Free())
    return jxtErrBadTable;
  *entry = TCookieRec{};
  // Free slots are cut off at the end alone; removing one in the middle would shift the handles
  // after it. With handles 0, 1 and 2 open, closing 1 keeps three slots, and closing 2 then leaves
  // one.
  while (!fList.empty() && fList.back().Free())
    fList.pop_back();
  return 0;
}

const TCookieRec* TCookieList::Find(const std::string& tableName, const std::string& params) const {
  const int32_t index = IndexOf(tableName, params);
  return index >= 0 ? &fList[std::size_t(index)] : nullptr;
}

int32_t TCookieList::IndexOf(const std::string& tableName, const std::string& params) const {
  for (std::size_t i = 0; i < fList.size(); ++i)
    if (!fList[i].Free() && fList[i].TableName == tableName && fList[i].TableParams == params)
      return int32_t(i);
  return -1;
}

// Appends without looking for a free slot, unlike OpenTable: Load relies on this to put each entry
// at the position it had when saved.
void TCookieList::Add(const std::string& tableName, const std::string& params,
                      const std::string& cookie, int32_t tableIndex, uint32_t flags) {
  TCookieRec entry;
  entry.TableIndex = tableIndex;
  entry.TableName = tableName;
  entry.TableParams = params;
  entry.TableCookie = cookie;
  entry.TableFlags = flags;
  fList.push_back(std::move(entry));
}

std::size_t TCookieList::Save(std::string& out, const TPreciseClock* clock) const {
  const std::size_t start = out.size();
  // Zeros hold the header's place, because the total length is known only after the entries are
  // written. `out` may already hold data, so positions count from `start`.
  out.append(kSnapshotHeaderSize, '\0');
  PutBE(out, uint32_t(fSessionID));
  PutStr(out, fIfaceName);
  for (const TCookieRec& entry : fList) {
    PutBE(out, uint32_t(entry.TableIndex));
    PutStr(out, entry.TableName);
    PutStr(out, entry.TableParams);
    PutStr(out, entry.TableCookie);
    PutBE(out, entry.TableFlags);
  }
  const std::size_t length = out.size() - start;
  const timeval now = clock ? clock->Now() : PreciseGetTime();
  std::string header(kSnapshotSignature, 8);
  PutBE(header, uint32_t(length));
  PutBE(header, uint32_t(fList.size()));
  PutBE(header, uint32_t(now.tv_usec));
  PutBE(header, uint32_t(uint64_t(now.tv_sec)));
  out.replace(start, kSnapshotHeaderSize, header);
  return length;
}

bool TCookieList::Load(const char* data, std::size_t len) {
  if (!data || len < kSnapshotHeaderSize || std::memcmp(data, kSnapshotSignature, 8) != 0)
    return false;
  // The fields are read in the order Save writes them. A blob is refused if its length field
  // differs from `len`, its session is 0, or its session or interface name differs from one
  // already set here; a list without them takes them from the blob.
  TBlobReader reader{data + 8, len - 8};
  uint32_t length, count, micros, seconds, session;
  std::string iface;
  if (!reader.U32(length) || length != len || !reader.U32(count) || !reader.U32(micros) ||
      !reader.U32(seconds) || !reader.U32(session) || session == 0 ||
      (fSessionID != 0 && int32_t(session) != fSessionID) || !reader.Str(iface) ||
      (!fIfaceName.empty() && !SameText(iface, fIfaceName)))
    return false;
  fTimeStamp.tv_sec = time_t(seconds);
  fTimeStamp.tv_usec = suseconds_t(micros);
  fList.clear();
  // Every entry takes at least 20 bytes: a count beyond that cannot be honest.
  if (count > reader.left / 20)
    return false;
  for (uint32_t i = 0; i < count; ++i) {
    uint32_t index, flags;
    std::string name, params, cookie;
    if (!reader.U32(index) || !reader.Str(name) || !reader.Str(params) || !reader.Str(cookie) ||
        !reader.U32(flags))
      return false;
    Add(name, params, cookie, int32_t(index), flags);
  }
  // Session and name are taken over after the last entry was read; time stamp and entries have
  // changed by then. Bytes left over still make the result false.
  fSessionID = int32_t(session);
  if (fIfaceName.empty())
    fIfaceName = iface;
  return reader.left == 0;
}

std::string TCookieList::Dump() const {
  std::string text = "    snapshot: session=" + std::to_string(fSessionID) + ", iface='" +
                     fIfaceName + "', tables=" + std::to_string(fList.size());
  for (std::size_t i = 0; i < fList.size(); ++i) {
    const TCookieRec& e = fList[i];
    text += "\r\n    " + std::to_string(i) + ". index=" + std::to_string(e.TableIndex) + " '" +
            e.TableName + "' params='" + e.TableParams + "' cookie=\"" + e.TableCookie +
            "\" flags=" + std::to_string(e.TableFlags);
  }
  return text;
}

void TRunningStatistics::Add(uint32_t size, uint32_t full, uint32_t dll, uint32_t trip,
                             uint32_t access, uint32_t router) {
  // The minimums start from the first call's values; starting from their initial 0 they would stay
  // 0.
  const bool first = CallCount == 0;
  ++CallCount;
  // Calls without data are left out of FillCount, so that they do not pull the average size down:
  // sizes 100, 0 and 300 give 3 calls, 2 fills and an average of 400 / 2 = 200.
  if (size != 0) {
    ++FillCount;
    RunSize += size;
  }
  MaxSize = std::max(MaxSize, size);
  RunFullTime += full;
  MaxFullTime = std::max(MaxFullTime, full);
  MinFullTime = first ? full : std::min(MinFullTime, full);
  RunDllTime += dll;
  MaxDllTime = std::max(MaxDllTime, dll);
  RunTripTime += trip;
  MaxTripTime = std::max(MaxTripTime, trip);
  RunAccessTime += access;
  MaxAccessTime = std::max(MaxAccessTime, access);
  RunRouterTime += router;
  MaxRouterTime = std::max(MaxRouterTime, router);
  MinRouterTime = first ? router : std::min(MinRouterTime, router);
}

TStatisticsLog::TStatisticsLog(const std::string& fileName, int32_t logLevel,
                               const TPreciseClock* clock)
    : fClock(clock), fLogFile(std::make_unique<TLogFile>(fileName, true, leUtf8)),
      fLogLevel(logLevel) {
  fLogFile->Write("", LogFlag(lfLineBreak), PreciseGetTime());
  WriteLine("Statistics gathering started");
  fLogFile->Write("TIME\tEVENT\tCALLCNT\tFILLCNT\tAVGSIZE\tMAXSIZE\tAVGFULL\tMAXFULL\tMINFULL\tAVGD"
                  "LL\tMAXDLL\tAVGTRIP\tMAXTRIP\tAVGKQAP\tMAXKQAP\tAVGLOKT\tMAXLOKT\tMINLOKT",
                  LogFlag(lfLineBreak), PreciseGetTime());
}

// Defined here, where TLogFile is complete; the header just declares it, and unique_ptr needs the
// full type to delete it.
TStatisticsLog::~TStatisticsLog() = default;

std::string TStatisticsLog::FileName() const {
  return fLogFile->FileName();
}

void TStatisticsLog::WriteLine(const std::string& line) {
  fLogFile->Write(line, kLineFlags, fClock ? fClock->Now() : PreciseGetTime());
}

bool TStatisticsLog::SameSecond(const TSystemTime& a, const TSystemTime& b) {
  return a.wSecond == b.wSecond && a.wMinute == b.wMinute && a.wHour == b.wHour &&
         a.wDay == b.wDay && a.wMonth == b.wMonth && a.wYear == b.wYear;
}

// Formats the gathered figures and clears them, so the next period starts from nothing. Without
// calls the result is empty, which also keeps the divisions by `calls` from meeting 0.
std::string TStatisticsLog::RunningLine(const TSystemTime& stamp, const char* event,
                                        TRunningStatistics& s) const {
  std::string line;
  if (s.CallCount != 0) {
    char buffer[512];
    const uint32_t calls = s.CallCount;
    std::snprintf(buffer, sizeof buffer,
                  "[%.2d:%.2d:%.2d]\t%s\t%u\t%u\t%u\t%u\t%u\t%u\t%u\t%u\t%u\t%u\t%u\t%u\t%u\t%u\t%"
                  "u\t%u",
                  stamp.wHour, stamp.wMinute, stamp.wSecond, event, s.CallCount, s.FillCount,
                  s.FillCount ? s.RunSize / s.FillCount : 0, s.MaxSize, s.RunFullTime / calls,
                  s.MaxFullTime, s.MinFullTime, s.RunDllTime / calls, s.MaxDllTime,
                  s.RunTripTime / calls, s.MaxTripTime, s.RunAccessTime / calls, s.MaxAccessTime,
                  s.RunRouterTime / calls, s.MaxRouterTime, s.MinRouterTime);
    line = buffer;
  }
  s = TRunningStatistics{};
  return line;
}

void TStatisticsLog::LogRefresh(TCookieList* cookies, uint32_t size, uint32_t full, uint32_t dll,
                                uint32_t trip, uint32_t access, uint32_t router) {
  std::lock_guard lock(fGuard);
  TSystemTime now{};
  PreciseTimeToSystemTime(fClock ? fClock->Now() : PreciseGetTime(), now);
  // The figures belong to the second in fRefreshStamp, so they are written before this call is
  // added. Three calls at 10:00:01 and the next at 10:00:05 give one line stamped 10:00:01. On the
  // first call nothing is gathered yet, and just the stamp is set.
  if (!SameSecond(now, fRefreshStamp)) {
    const std::string line = RunningLine(fRefreshStamp, "Refresh", fRefreshStats);
    if (!line.empty()) {
      fLogFile->Write(line, LogFlag(lfLineBreak), PreciseGetTime());
      if (fLogLevel > 1 && cookies)
        for (const TCookieRec& e : cookies->Entries()) {
          if (e.Free())
            continue;
          char buffer[512];
          std::snprintf(buffer, sizeof buffer, "\t%s\t%d\t%d\t%d\t%d", e.TableName.c_str(),
                        int(e.TotalCallCount), int(e.TotalFillCount),
                        int(e.TotalFillCount ? e.TotalTableSize / e.TotalFillCount : 0),
                        int(e.MaxTableSize));
          fLogFile->Write(buffer, LogFlag(lfLineBreak), PreciseGetTime());
        }
    }
    fRefreshStamp = now;
  }
  fRefreshStats.Add(size, full, dll, trip, access, router);
  // Folding comes after the writing, so the table lines cover the calls before this one. Zeroing
  // keeps the next call from adding the same counts twice. The caller must keep the list unchanged
  // meanwhile.
  if (cookies)
    for (TCookieRec& e : cookies->Entries()) {
      e.TotalCallCount += e.CallCount;
      e.TotalFillCount += e.FillCount;
      e.TotalTableSize += e.TableSize;
      e.MaxTableSize = std::max(e.MaxTableSize, e.TableSize);
      e.CallCount = e.FillCount = e.TableSize = 0;
    }
}

void TStatisticsLog::LogExecute(const std::string& transName, uint32_t full, uint32_t dll,
                                uint32_t trip, uint32_t access, uint32_t router) {
  std::lock_guard lock(fGuard);
  TSystemTime now{};
  PreciseTimeToSystemTime(fClock ? fClock->Now() : PreciseGetTime(), now);
  if (!SameSecond(now, fExecuteStamp)) {
    const std::string line = RunningLine(fExecuteStamp, "Execute", fExecuteStats);
    if (!line.empty()) {
      fLogFile->Write(line, LogFlag(lfLineBreak), PreciseGetTime());
      // Names stay in the map with zeroed figures; those without calls in the finished second are
      // skipped. The empty columns stand for the fill and size figures.
      for (auto& [name, s] : fTransactions) {
        if (s.CallCount == 0)
          continue;
        char buffer[512];
        const uint32_t calls = s.CallCount;
        std::snprintf(buffer, sizeof buffer,
                      "\t%s\t%u\t\t\t\t%u\t%u\t%u\t%u\t%u\t%u\t%u\t%u\t%u\t%u\t%u\t%u",
                      name.c_str(), s.CallCount, s.RunFullTime / calls, s.MaxFullTime,
                      s.MinFullTime, s.RunDllTime / calls, s.MaxDllTime, s.RunTripTime / calls,
                      s.MaxTripTime, s.RunAccessTime / calls, s.MaxAccessTime,
                      s.RunRouterTime / calls, s.MaxRouterTime, s.MinRouterTime);
        fLogFile->Write(buffer, LogFlag(lfLineBreak), PreciseGetTime());
        s = TRunningStatistics{};
      }
    }
    fExecuteStamp = now;
  }
  // The size is 0, so the fill and size figures stay 0 for transactions.
  fExecuteStats.Add(0, full, dll, trip, access, router);
  fTransactions[transName].Add(0, full, dll, trip, access, router);
}

} // namespace jxtsrl
