/*
 * Converts ticks to a wall-clock time that can be corrected while other threads read it, with the
 * timeval arithmetic, calendar conversion and text formatting around it. TPreciseClock holds up to
 * three linear mappings from ticks to time. Setup and Synchronize prepare a new set and hand it to
 * Publish under fWriterGuard, which stores it in atomic words under a sequence number. TicksToTime
 * and Params read those words without the lock and repeat the pass if a write came in between.
 */
#include "Libs/PreciseTime.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <ctime>

namespace {

constexpr int64_t kMicro = 1000000;

int64_t ToMicro(const timeval& t) {
  return int64_t(t.tv_sec) * kMicro + t.tv_usec;
}

timeval FromMicro(int64_t us) {
  timeval t{};
  int64_t sec = us / kMicro;
  int64_t rest = us % kMicro;
  // Division truncates towards zero, so a negative count needs a borrow to keep tv_usec within 0
  // to 999999: -1 becomes -1 s and 999999 us.
  if (rest < 0) {
    rest += kMicro;
    --sec;
  }
  t.tv_sec = sec;
  t.tv_usec = rest;
  return t;
}

std::atomic<char> g_dateSeparator{'.'};

} // namespace

timeval PreciseGetTickCount() {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  timeval t{};
  t.tv_sec = ts.tv_sec;
  t.tv_usec = ts.tv_nsec / 1000;
  return t;
}

timeval PreciseGetTime() {
  return PreciseGetTickCount();
}

// The delta is in microseconds and may be negative. Going through a single count carries over the
// second: 1 s 999999 us plus 2 gives 2 s 1 us.
void IncrementTicks(timeval& t, int64_t delta) {
  t = FromMicro(ToMicro(t) + delta);
}
void IncrementTime(timeval& t, int64_t delta) {
  IncrementTicks(t, delta);
}
// Positive when a is the later one, in microseconds.
int64_t TicksDifference(const timeval& a, const timeval& b) {
  return ToMicro(a) - ToMicro(b);
}
int64_t TimeDifference(const timeval& a, const timeval& b) {
  return ToMicro(a) - ToMicro(b);
}
bool PreciseTicksLessThan(const timeval& a, const timeval& b) {
  return ToMicro(a) < ToMicro(b);
}
bool PreciseTimeEqual(const timeval& a, const timeval& b) {
  return ToMicro(a) == ToMicro(b);
}

int PreciseTimeCompare(const timeval& a, const timeval& b) {
  const int64_t d = ToMicro(a) - ToMicro(b);
  return d < 0 ? -1 : (d > 0 ? 1 : 0);
}

// Gives local time and drops what is below a millisecond. On failure s is left untouched.
bool PreciseTimeToSystemTime(const timeval& t, TSystemTime& s) {
  const time_t seconds = t.tv_sec;
  tm local{};
  if (!localtime_r(&seconds, &local))
    return false;
  s.wYear = uint16_t(local.tm_year + 1900);
  s.wMonth = uint16_t(local.tm_mon + 1);
  s.wDayOfWeek = uint16_t(local.tm_wday);
  s.wDay = uint16_t(local.tm_mday);
  s.wHour = uint16_t(local.tm_hour);
  s.wMinute = uint16_t(local.tm_min);
  s.wSecond = uint16_t(local.tm_sec);
  s.wMilliseconds = uint16_t(t.tv_usec / 1000);
  return true;
}

// Reads the fields as local time and ignores wDayOfWeek. t is written only on success.
bool SystemTimeToPreciseTime(const TSystemTime& s, timeval& t) {
  if (s.wYear < 1970 || s.wYear > 9999 || s.wMonth < 1 || s.wMonth > 12 || s.wDay < 1 ||
      s.wDay > 31 || s.wHour > 23 || s.wMinute > 59 || s.wSecond > 59 || s.wMilliseconds > 999)
    return false;
  tm local{};
  local.tm_year = s.wYear - 1900;
  local.tm_mon = s.wMonth - 1;
  local.tm_mday = s.wDay;
  local.tm_hour = s.wHour;
  local.tm_min = s.wMinute;
  local.tm_sec = s.wSecond;
  // A negative value makes mktime work out for itself whether summer time applies on that date.
  local.tm_isdst = -1;
  const time_t seconds = mktime(&local);
  // mktime normalises 31 April into 1 May; such a date is not a calendar date.
  if (seconds == time_t(-1) || local.tm_mday != s.wDay || local.tm_mon != s.wMonth - 1 ||
      seconds < 0)
    return false;
  t.tv_sec = seconds;
  t.tv_usec = int64_t(s.wMilliseconds) * 1000;
  return true;
}

// Moves the system clock, which PreciseGetTickCount reads as well. The result is false for an
// invalid date or when the system refuses the call, as it does without the needed privilege.
bool SetLocalTime(const TSystemTime& s) {
  timeval t{};
  if (!SystemTimeToPreciseTime(s, t))
    return false;
  return settimeofday(&t, nullptr) == 0;
}

// Each half is swapped on its own: seconds stay in the upper 32 bits, microseconds in the lower.
// NtoHPreciseTime relies on this placement and reads both halves as unsigned.
uint64_t HtoNPreciseTime(const timeval& t) {
  const uint32_t sec = uint32_t(uint64_t(t.tv_sec));
  const uint32_t usec = uint32_t(t.tv_usec);
  return uint64_t(__builtin_bswap32(sec)) << 32 | __builtin_bswap32(usec);
}

timeval NtoHPreciseTime(uint64_t v) {
  timeval t{};
  t.tv_sec = int64_t(__builtin_bswap32(uint32_t(v >> 32)));
  t.tv_usec = int64_t(__builtin_bswap32(uint32_t(v)));
  return t;
}

char PreciseDateSeparator() {
  return g_dateSeparator.load(std::memory_order_relaxed);
}
void SetPreciseDateSeparator(char separator) {
  g_dateSeparator.store(separator);
}

std::size_t PreciseTimeToString(const timeval& t, char* buffer, std::size_t size,
                                TPreciseDateTimeFormat format) {
  // Text lengths without the terminator, indexed by the format value, so the order must follow the
  // enumeration. The longest is 8 for the date, 1 for the space, 8 for the time and 7 for the
  // fraction, 24 in all.
  static constexpr std::size_t kLength[] = {24, 17, 8, 15, 8};
  const std::size_t needed = kLength[format];
  // An equal size is refused too, because the terminating zero needs one more byte.
  if (!buffer || needed >= size)
    return 0;
  const time_t seconds = t.tv_sec;
  tm local{};
  localtime_r(&seconds, &local);
  const char sep = PreciseDateSeparator();
  const bool date = format <= dtDate;
  const bool time = format != dtDate;
  const bool micro = format == dtDateTimeMicroseconds || format == dtTimeMicroseconds;
  char* p = buffer;
  auto two = [&p](int v) {
    *p++ = char('0' + v / 10 % 10);
    *p++ = char('0' + v % 10);
  };
  if (date) {
    two(local.tm_mday);
    *p++ = sep;
    two(local.tm_mon + 1);
    *p++ = sep;
    two((local.tm_year + 1900) % 100);
    if (time)
      *p++ = ' ';
  }
  if (time) {
    two(local.tm_hour);
    *p++ = ':';
    two(local.tm_min);
    *p++ = ':';
    two(local.tm_sec);
    if (micro) {
      *p++ = '.';
      int64_t usec = t.tv_usec;
      // Filled from the last digit backwards, which gives the leading zeros: 1234 becomes 001234.
      for (int i = 5; i >= 0; --i) {
        p[i] = char('0' + usec % 10);
        usec /= 10;
      }
      p += 6;
    }
  }
  *p = '\0';
  return std::size_t(p - buffer);
}

std::string PreciseTimeToString(const timeval& t, TPreciseDateTimeFormat format) {
  char buffer[32];
  return std::string(buffer, PreciseTimeToString(t, buffer, sizeof buffer, format));
}

TPreciseClock::TPreciseClock() : TPreciseClock(PreciseGetTime()) {}

TPreciseClock::TPreciseClock(const timeval& time) : TPreciseClock(TTickSource(), time) {}

TPreciseClock::TPreciseClock(TTickSource ticks, const timeval& time) : fTicks(std::move(ticks)) {
  // The words get a defined value before Publish stores the first mapping, which starts now and
  // runs at the rate of the ticks.
  for (auto& word : fWords)
    word.store(0, std::memory_order_relaxed);
  TMappingParams params{};
  params.MapCount = 1;
  params.Mappings[0] = {Ticks(), time, time, 1.0};
  std::lock_guard lock(fWriterGuard);
  Publish(params);
}

// The caller must hold fWriterGuard, since fCurrent and the sequence step allow one writer at a
// time. Word 0 is the count, and the mappings follow in blocks of seven from words 1, 8 and 15;
// Params and TicksToTime depend on the same offsets.
void TPreciseClock::Publish(const TMappingParams& params) {
  fCurrent = params;
  int64_t words[kWords];
  words[0] = params.MapCount;
  for (int i = 0; i < 3; ++i) {
    const TMapping& m = params.Mappings[i];
    int64_t* w = words + 1 + i * 7;
    w[0] = m.BaseTicks.tv_sec;
    w[1] = m.BaseTicks.tv_usec;
    w[2] = m.BaseTime.tv_sec;
    w[3] = m.BaseTime.tv_usec;
    w[4] = m.RealTime.tv_sec;
    w[5] = m.RealTime.tv_usec;
    w[6] = std::bit_cast<int64_t>(m.Ratio);
  }
  const uint32_t seq = fSequence.load(std::memory_order_relaxed);
  // An odd number marks a write in progress. The fence after it ensures that a reader who sees any
  // new word also finds the number changed at its second look.
  fSequence.store(seq + 1, std::memory_order_relaxed);
  std::atomic_thread_fence(std::memory_order_release);
  for (int i = 0; i < kWords; ++i)
    fWords[i].store(words[i], std::memory_order_relaxed);
  fSequence.store(seq + 2, std::memory_order_release);
}

TMappingParams TPreciseClock::Params() const {
  int64_t words[kWords];
  for (;;) {
    const uint32_t before = fSequence.load(std::memory_order_acquire);
    if (before & 1)
      continue;
    for (int i = 0; i < kWords; ++i)
      words[i] = fWords[i].load(std::memory_order_relaxed);
    // Keeps the word reads ahead of the second look at the sequence; otherwise a mixed set could
    // pass as whole.
    std::atomic_thread_fence(std::memory_order_acquire);
    if (fSequence.load(std::memory_order_relaxed) == before)
      break;
  }
  TMappingParams params{};
  params.MapCount = int32_t(words[0]);
  for (int i = 0; i < 3; ++i) {
    TMapping& m = params.Mappings[i];
    const int64_t* w = words + 1 + i * 7;
    m.BaseTicks.tv_sec = w[0];
    m.BaseTicks.tv_usec = w[1];
    m.BaseTime.tv_sec = w[2];
    m.BaseTime.tv_usec = w[3];
    m.RealTime.tv_sec = w[4];
    m.RealTime.tv_usec = w[5];
    m.Ratio = std::bit_cast<double>(w[6]);
  }
  return params;
}

namespace {

int CurrentMapping(const TMappingParams& params, const timeval& ticks) {
  // Searching from the newest lets a mapping set during a glide win over the older one planned for
  // the glide's end. Ticks before every later start fall to mapping 0, which also extends
  // backwards.
  for (int n = params.MapCount - 1; n >= 1; --n)
    if (!PreciseTicksLessThan(ticks, params.Mappings[n].BaseTicks))
      return n;
  return 0;
}

timeval MapTicks(const TMapping& m, const timeval& ticks) {
  timeval time = m.BaseTime;
  IncrementTime(time, std::llround(m.Ratio * double(TicksDifference(ticks, m.BaseTicks))));
  return time;
}

} // namespace

// The reader's hot path: inside one sequence-checked pass it reads only the mapping count,
// the base ticks of the later mappings and the three words of the mapping it needs.
timeval TPreciseClock::TicksToTime(const timeval& ticks) const {
  const int64_t t = ToMicro(ticks);
  int64_t baseTicks;
  int64_t baseTime;
  double ratio;
  for (;;) {
    const uint32_t before = fSequence.load(std::memory_order_acquire);
    if (before & 1)
      continue;
    const int64_t count = fWords[0].load(std::memory_order_relaxed);
    int n = 0;
    // The limit of 3 keeps the index within the stored blocks. The search order must match
    // CurrentMapping, or Synchronize would measure its offset against another time than readers
    // get.
    for (int i = int(std::min<int64_t>(count, 3)) - 1; i >= 1; --i) {
      const std::atomic<int64_t>* w = fWords + 1 + i * 7;
      const int64_t start =
          w[0].load(std::memory_order_relaxed) * kMicro + w[1].load(std::memory_order_relaxed);
      if (start <= t) {
        n = i;
        break;
      }
    }
    const std::atomic<int64_t>* w = fWords + 1 + n * 7;
    baseTicks =
        w[0].load(std::memory_order_relaxed) * kMicro + w[1].load(std::memory_order_relaxed);
    baseTime = w[2].load(std::memory_order_relaxed) * kMicro + w[3].load(std::memory_order_relaxed);
    ratio = std::bit_cast<double>(w[6].load(std::memory_order_relaxed));
    std::atomic_thread_fence(std::memory_order_acquire);
    if (fSequence.load(std::memory_order_relaxed) == before)
      break;
  }
  const int64_t delta = t - baseTicks;
  // A ratio of exactly 1 (every mapping but a glide) needs no rounding.
  return FromMicro(baseTime + (ratio == 1.0 ? delta : std::llround(ratio * double(delta))));
}

void TPreciseClock::Setup(const timeval& time) {
  std::lock_guard lock(fWriterGuard);
  TMappingParams params = fCurrent;
  // With three mappings the oldest is dropped. The others stay, so ticks taken before this moment
  // still convert as they did.
  if (params.MapCount >= 3) {
    params.Mappings[0] = params.Mappings[1];
    params.Mappings[1] = params.Mappings[2];
  } else {
    ++params.MapCount;
  }
  params.Mappings[params.MapCount - 1] = {Ticks(), time, time, 1.0};
  Publish(params);
}

void TPreciseClock::Setup(const TPreciseClock& other) {
  // The snapshot needs no lock on the other clock, so the two guards are never held together. Only
  // the mappings are taken over; fTicks stays this clock's own.
  const TMappingParams params = other.Params();
  std::lock_guard lock(fWriterGuard);
  Publish(params);
}

TPreciseTimeSyncResult TPreciseClock::Synchronize(const timeval& serverTime) {
  const timeval ticks = Ticks();
  TMappingParams params;
  {
    std::lock_guard lock(fWriterGuard);
    params = fCurrent;
  }
  const TMapping m = params.Mappings[CurrentMapping(params, ticks)];
  const timeval local = MapTicks(m, ticks);
  const int64_t offset = std::llabs(TimeDifference(serverTime, local));
  // Offsets are in microseconds: up to 2 ms nothing changes, above 86.4 s the clock jumps at once.
  if (offset <= 2000)
    return tsAlreadySync;
  if (offset > 86400000) {
    Setup(serverTime);
    return tsChanged;
  }
  // A 5 ms offset is absorbed over 5 s.
  const int64_t span = offset * 1000;
  const int64_t sinceBase = TicksDifference(ticks, m.BaseTicks);
  // A mapping younger than the glide would be long gives too short a base for measuring the rate,
  // so the clock jumps instead.
  if (sinceBase < span) {
    Setup(serverTime);
    return tsChanged;
  }
  // The server's speed against the ticks. RealTime is the base here, not BaseTime, because during
  // a glide BaseTime holds the clock's own time and not the server's.
  const double rate = double(TimeDifference(serverTime, m.RealTime)) / double(sinceBase);
  TMappingParams next{};
  next.MapCount = 3;
  next.Mappings[0] = m;
  timeval endTicks = ticks;
  IncrementTicks(endTicks, span);
  // The target is where the server will be when the glide ends. With equal base times, 10 s since
  // the base and a server 5 ms ahead, the rate is 1.0005 and the target 15.0075 s after the base.
  // The clock covers 5.0075 s in 5 s, a ratio of 1.0015, then goes on at 1.0005.
  timeval target = m.RealTime;
  IncrementTime(target, std::llround(rate * double(sinceBase + span)));
  // Starts at the clock's present time, so the reading has no step at the join.
  next.Mappings[1] = {ticks, local, serverTime,
                      double(TimeDifference(target, local)) / double(span)};
  next.Mappings[2] = {endTicks, target, target, rate};
  std::lock_guard lock(fWriterGuard);
  Publish(next);
  return tsSynchronized;
}
