#pragma once
// Microsecond time mapped onto the trading system's clock, the microsecond time arithmetic
// and the text forms used in logs. Standard library only.
//
// Times and tick counts are `timeval`s with 64-bit seconds since 1970-01-01 UTC; one tick
// is one microsecond of the system's wall clock.

#include <sys/time.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>

struct TSystemTime {
  uint16_t wYear;
  uint16_t wMonth;
  uint16_t wDayOfWeek;
  uint16_t wDay;
  uint16_t wHour;
  uint16_t wMinute;
  uint16_t wSecond;
  uint16_t wMilliseconds;
};

// From BaseTicks on, time = BaseTime + round(Ratio * (ticks - BaseTicks)).
struct TMapping {
  timeval BaseTicks;
  timeval BaseTime;
  timeval RealTime;
  double Ratio;
};

struct TMappingParams {
  int32_t MapCount; // 1..3, ordered by BaseTicks
  TMapping Mappings[3];
};

enum TPreciseDateTimeFormat {
  dtDateTimeMicroseconds,
  dtDateTime,
  dtDate,
  dtTimeMicroseconds,
  dtTime
};
enum TPreciseTimeSyncResult { tsAlreadySync, tsSynchronized, tsChanged };
enum TPreciseTimeStatus { ptsEnabled, ptsRegDisabled, ptsBadValues, ptsUnstable, ptsBadSpeed };

timeval PreciseGetTickCount();
timeval PreciseGetTime();
inline int64_t PreciseGetFrequency() {
  return 1000000;
}
inline TPreciseTimeStatus PreciseGetStatus() {
  return ptsEnabled;
}

void IncrementTicks(timeval& t, int64_t delta);
void IncrementTime(timeval& t, int64_t delta);
int64_t TicksDifference(const timeval& a, const timeval& b); // a - b in microseconds
int64_t TimeDifference(const timeval& a, const timeval& b);
bool PreciseTicksLessThan(const timeval& a, const timeval& b);
bool PreciseTimeEqual(const timeval& a, const timeval& b);
int PreciseTimeCompare(const timeval& a, const timeval& b); // -1, 0, 1

// Local calendar time. SystemTimeToPreciseTime answers false for a date before 1970 or
// beyond 9999, or one that is not a calendar date.
bool PreciseTimeToSystemTime(const timeval& t, TSystemTime& s);
bool SystemTimeToPreciseTime(const TSystemTime& s, timeval& t);
bool SetLocalTime(const TSystemTime& s);

// 64-bit network form: stored little-endian, the bytes read the microseconds (big-endian
// 32-bit) first, then the low 32 bits of the seconds (big-endian). Reading back takes the
// seconds as unsigned, so the form lasts until 2106.
uint64_t HtoNPreciseTime(const timeval& t);
timeval NtoHPreciseTime(uint64_t v);

// The date separator of the process's format settings, '.' unless set.
char PreciseDateSeparator();
void SetPreciseDateSeparator(char separator);

// Writes the text and a NUL; returns its length, or 0 (nothing written) when `size` has
// no room for the text and the NUL.
std::size_t PreciseTimeToString(const timeval& t, char* buffer, std::size_t size,
                                TPreciseDateTimeFormat format);
std::string PreciseTimeToString(const timeval& t, TPreciseDateTimeFormat format);

// A clock readers may call from any thread without locks: each change is published whole
// through a sequence counter, and a reader that overlaps a change reads again. Changes
// come from one thread at a time.
class TPreciseClock {
 public:
  using TTickSource = std::function<timeval()>;

  TPreciseClock();
  explicit TPreciseClock(const timeval& time);
  // A clock driven by `ticks` instead of the system clock (tests, replay).
  TPreciseClock(TTickSource ticks, const timeval& time);
  TPreciseClock(const TPreciseClock&) = delete;
  TPreciseClock& operator=(const TPreciseClock&) = delete;

  void Setup(const timeval& time);
  void Setup(const TPreciseClock& other);
  TPreciseTimeSyncResult Synchronize(const timeval& serverTime);

  timeval Now() const { return TicksToTime(Ticks()); }
  timeval TicksToTime(const timeval& ticks) const;
  timeval Ticks() const { return fTicks ? fTicks() : PreciseGetTickCount(); }
  TMappingParams Params() const;

 private:
  static constexpr int kWords = 1 + 3 * 7;
  void Publish(const TMappingParams& params);

  TTickSource fTicks;
  std::mutex fWriterGuard;
  TMappingParams fCurrent{}; // the writer's copy of the published set
  std::atomic<uint32_t> fSequence{0};
  std::atomic<int64_t> fWords[kWords];
};
