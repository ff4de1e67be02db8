/*
 * Keeps a running estimate of the trading system's time, and tracks the problems and progress
 * messages of a connection. Each server time row goes through Update, which first corrects the
 * precise clock if the last synchronisation is old enough, then derives the dates from it and
 * finally compares engine and gateway times. The statistics class turns state changes, long jobs
 * and partial refreshes into status texts. In both classes the setters of the problem flags call
 * OnProblems only on a real change, while the Reset methods clear the flags without calling it.
 */
#include "Core/Session/zoJxtClock.h"

// The precise clock's header names its formats like the engine's data types: this unit
// reads no records (zoJxtSysTimeRow.cpp does).
#include "Base/zoPostMessage.h"
#include "Core/Connection/zoJxtConsts.h"
#include "Libs/PreciseTime.h"
#include "Platform/Rtl/Format.h"

#include <QLoggingCategory>

#include <cerrno>
#include <chrono>
#include <cmath>

namespace {

Q_LOGGING_CATEGORY(lcClock, "tradeterm.session.clock")

constexpr double kMicrosPerDay = 86400e6;
// Synchronisations are at least this far apart (ms).
constexpr uint32_t kSyncInterval = 59001;
// A server time without microseconds is taken as the middle of its second.
constexpr int64_t kHalfSecond = 500000;
constexpr int64_t kToleranceWithMicros = 100000;
constexpr int64_t kToleranceWithoutMicros = 600000;
// A larger difference sets the clock; a smaller one moves it half way.
constexpr int64_t kStepLimit = 999999;
// The computer's clock is set only when the server is this close to it (15 hours less 1 us).
constexpr int64_t kComputerClockWindow = 53999999999;
constexpr int kMinSlowdownLimit = 15;

// The precise clock counts local wall-clock microseconds from 1899-12-30 in its timeval.
int64_t ToMicros(TDateTime value) {
  return std::llround(value.Value * kMicrosPerDay);
}
timeval ToTimeval(int64_t micros) {
  // Division truncates towards zero, so a time before the epoch leaves a negative remainder. It is
  // borrowed from the seconds: -1 becomes -1 s and 999999 us, which FromTimeval turns back into
  // -1.
  timeval t{};
  t.tv_sec = micros / 1000000;
  t.tv_usec = micros % 1000000;
  if (t.tv_usec < 0) {
    t.tv_usec += 1000000;
    t.tv_sec -= 1;
  }
  return t;
}
int64_t FromTimeval(const timeval& t) {
  return int64_t(t.tv_sec) * 1000000 + t.tv_usec;
}

class TSystemComputerClock : public IComputerClock {
 public:
  TDateTime Now() const override { return ::Now(); }
  int SetLocalTime(TDateTime value) override {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, msec = 0;
    DecodeDateTime(value, year, month, day, hour, minute, second, msec);
    TSystemTime s{uint16_t(year),   uint16_t(month), 0,
                  uint16_t(day),    uint16_t(hour),  uint16_t(minute),
                  uint16_t(second), uint16_t(msec)};
    errno = 0;
    if (::SetLocalTime(s))
      return 0;
    // A failure must not come back as 0, which means success to the caller; EINVAL stands in when
    // errno was left unset.
    return errno != 0 ? errno : EINVAL;
  }
};

std::unique_ptr<IComputerClock>& InstalledComputerClock() {
  static std::unique_ptr<IComputerClock> clock;
  return clock;
}

uint32_t SteadyMilliTicks() {
  return JxtTickCount();
}

} // namespace

// Ownership of the former clock passes to the caller, who can put it back later. Passing null
// makes ComputerClock fall back to the system one. A reference obtained from ComputerClock earlier
// lives only as long as the clock it names.
std::unique_ptr<IComputerClock> SetComputerClock(std::unique_ptr<IComputerClock> clock) {
  std::unique_ptr<IComputerClock> previous = std::move(InstalledComputerClock());
  InstalledComputerClock() = std::move(clock);
  return previous;
}

IComputerClock& ComputerClock() {
  static TSystemComputerClock system;
  if (IComputerClock* clock = InstalledComputerClock().get())
    return *clock;
  return system;
}

// ---- TJxtSystemDateTime

TJxtSystemDateTime::TJxtSystemDateTime(std::function<timeval()> microTicks,
                                       std::function<uint32_t()> milliTicks)
    : fPreciseTimer(microTicks ? std::make_unique<TPreciseClock>(std::move(microTicks), timeval{})
                               : std::make_unique<TPreciseClock>()),
      fMilliTicks(milliTicks ? std::move(milliTicks) : SteadyMilliTicks),
      fGWSlowdownMsg(JxtConstText(u"GatewaySlowdown")) {}

TJxtSystemDateTime::~TJxtSystemDateTime() = default;

TDateTime TJxtSystemDateTime::SystemDateTime() const {
  if (!HasTime())
    return TDateTime();
  const double value = double(FromTimeval(fPreciseTimer->Now())) / kMicrosPerDay;
  return std::isfinite(value) ? TDateTime(value) : TDateTime();
}

void TJxtSystemDateTime::SetCheckGWSlowdown(bool value) {
  // The request is dropped, not remembered, while fCanGWSlowdown is false, so it has to be
  // repeated once that flag is set. Switching the check off also withdraws a reported slowdown.
  fCheckGWSlowdown = value && fCanGWSlowdown;
  if (!fCheckGWSlowdown)
    SetGWSlowdown(false);
}

void TJxtSystemDateTime::SetGWSlowdown(bool value) {
  if (fGWSlowdown == value)
    return;
  fGWSlowdown = value;
  if (OnProblems)
    OnProblems();
}

QString TJxtSystemDateTime::GWSlowdownMsg(const QString& name) const {
  return Format(fGWSlowdownMsg, name, int(fGWSlowdownValue));
}

void TJxtSystemDateTime::Reset() {
  fPrevTETime.reset();
  fPrevGWTime.reset();
  fCanGWSlowdown = false;
  fGWSlowdown = false;
}

void TJxtSystemDateTime::ResetDates() {
  // Forgetting the synchronisation time makes the next Update synchronise at once and take the
  // server's time whole instead of moving towards it.
  fSystemDateTimeGotTime = 0;
  fRateDate = fTomorrowDate = fTradeSessionDate = TDateTime();
  fCanGWSlowdown = false;
}

void TJxtSystemDateTime::StateChanged(TTarvoClientState state) {
  if (state == mcsDisconnected)
    SetGWSlowdown(false);
}

void TJxtSystemDateTime::Synchronize(const TSysTimeRow& row, IPostMessageListener* client,
                                     bool setComputerClock) {
  int64_t server = ToMicros(DateOf(row.Date)) + ToMicros(TimeOf(row.Time));
  int64_t tolerance = kToleranceWithoutMicros;
  if (row.Micros) {
    server += *row.Micros;
    tolerance = kToleranceWithMicros;
  } else {
    server += kHalfSecond;
  }
  if (!HasTime()) {
    fPreciseTimer->Setup(ToTimeval(server));
  } else {
    const int64_t current = FromTimeval(fPreciseTimer->Now());
    const int64_t difference = server - current;
    // Differences within the tolerance are left alone as noise. Without microseconds, 800000 us
    // exceeds 600000 but not the step limit, so the clock moves by 400000; 3 s ahead is taken over
    // whole. The comparison is signed: when the server is 3 s behind, the clock goes back by 1.5 s
    // and approaches it over several synchronisations.
    if (std::llabs(difference) > tolerance)
      fPreciseTimer->Setup(ToTimeval(difference > kStepLimit ? server : current + difference / 2));
  }
  // 0 means "no time yet".
  fSystemDateTimeGotTime = std::max<uint32_t>(fMilliTicks(), 1);

  if (!setComputerClock)
    return;
  IComputerClock& computer = ComputerClock();
  const TDateTime serverTime(double(server) / kMicrosPerDay);
  // The offset is measured before the clock is set, as the log line reports it afterwards. Outside
  // the window the computer's clock is left as it is, without a message.
  const int64_t offset = server - ToMicros(computer.Now());
  if (std::llabs(offset) > kComputerClockWindow)
    return;
  const int error = computer.SetLocalTime(serverTime);
  if (error == 0) {
    qCInfo(lcClock, "computer clock set to the trading system's time (moved by %lld us)",
           static_cast<long long>(offset));
    return;
  }
  qCWarning(lcClock, "setting the computer clock failed (error %d); time synchronisation off",
            error);
  if (OnSyncTimeOff)
    OnSyncTimeOff();
  if (client)
    PostMessage(client, kMsgTimeSyncFailed, uintptr_t(error), 0);
}

void TJxtSystemDateTime::CheckSlowdown(const TSysTimeRow& row, int limitSeconds) {
  double engine = row.EngineTime.Value;
  double gateway = row.GatewayTime.Value;
  // Times of day: one smaller than the previous belongs to the next day.
  if (fPrevTETime && engine < *fPrevTETime)
    engine += 1;
  if (fPrevGWTime && gateway < *fPrevGWTime)
    gateway += 1;
  const bool gatewayMoved = !fPrevGWTime || gateway != *fPrevGWTime;
  // Needs a previous row for both times and a gateway time that has changed; an unchanged one
  // gives no new verdict, and the flag keeps its value.
  if (gatewayMoved && fPrevGWTime && fPrevTETime) {
    const int limit = std::max(limitSeconds, kMinSlowdownLimit);
    // Lag is judged only when the engine's time advanced by less than the limit between two rows,
    // since after a longer gap the two times say little about each other. A limit of 5 is raised
    // to 15, so a lag of 15.9 s is floored to 15 and passes, while 16 s counts as a slowdown.
    if ((engine - *fPrevTETime) * kSecsPerDay < limit) {
      const double lag = std::floor(std::fabs(engine - gateway) * kSecsPerDay);
      fGWSlowdownValue = uint32_t(std::min(lag, double(UINT32_MAX)));
      SetGWSlowdown(fGWSlowdownValue > uint32_t(limit));
    }
  }
  if (gatewayMoved)
    fPrevGWTime = row.GatewayTime.Value;
  // The raw time of day is stored, without the added day, so that the next row is compared on the
  // same scale.
  fPrevTETime = row.EngineTime.Value;
}

uint32_t TJxtSystemDateTime::Update(const TSysTimeRow& row, int limitSeconds,
                                    IPostMessageListener* client, bool isMain, bool usesMainStore,
                                    bool syncKQTime) {
  try {
    const uint32_t now = fMilliTicks();
    // Unsigned subtraction stays right when the tick counter wraps: from 4294967000 to 60000 is
    // 60296 ms, enough to synchronise. The computer's clock is touched only if all three flags are
    // set.
    if (!HasTime() || now - fSystemDateTimeGotTime >= kSyncInterval)
      Synchronize(row, client, isMain && usesMainStore && syncKQTime);
    // Read after the synchronisation, because today is the fallback for the trade session date
    // and, plus one day, for tomorrow.
    const TDateTime today = DateOf(SystemDateTime());
    fRateDate = DateOf(row.RateDate);
    fTomorrowDate =
        row.TomorrowDate.Value != 0 ? DateOf(row.TomorrowDate) : TDateTime(today.Value + 1);
    fTradeSessionDate = row.TradeSessionDate.Value != 0 ? DateOf(row.TradeSessionDate) : today;
    if (fCanGWSlowdown && fCheckGWSlowdown)
      CheckSlowdown(row, limitSeconds);
    if (isMain && fRateDate.Value != 0)
      return today > fRateDate ? 1000 : 5000;
  } catch (...) {
    // After a failure no half-updated dates remain, and the next row starts with a fresh
    // synchronisation.
    fSystemDateTimeGotTime = 0;
    fRateDate = fTomorrowDate = fTradeSessionDate = TDateTime();
  }
  return 0;
}

// ---- TJxtClientStatistics

TJxtClientStatistics::TJxtClientStatistics(TStatusIndicator* indicator)
    : fIndicator(indicator), fRefreshingTable(JxtConstText(u"RefreshingTable")),
      fExecutionStalled(JxtConstText(u"ExecutionStalled")) {}

void TJxtClientStatistics::SetStalled(bool value) {
  if (fStalled == value)
    return;
  fStalled = value;
  // Forgetting the last text lets UpdateLongProcessing show the same message again after the
  // stall.
  fLastLongProcessingMsg.clear();
  if (OnProblems)
    OnProblems();
}

void TJxtClientStatistics::SetReconnecting(bool value) {
  if (fReconnecting == value)
    return;
  fReconnecting = value;
  if (OnProblems)
    OnProblems();
}

void TJxtClientStatistics::Reset() {
  fStalled = false;
  fReconnecting = false;
}

void TJxtClientStatistics::StateChanged(TTarvoClientState state) {
  if (state == mcsConnected)
    fConnectTime = PreciseGetTime();
  else if (state == mcsDisconnected)
    fDisconnectTime = PreciseGetTime();
  SetStalled(false);
  SetReconnecting(false);
  fLargeRefresh = false;
  fLargeRefreshMessage.clear();
  fRefreshCount = 0;
}

TDateTime TJxtClientStatistics::ConnectionDuration() const {
  if (!fConnectTime)
    return TDateTime();
  timeval end = PreciseGetTime();
  // A disconnect time earlier than the connect time belongs to a previous connection, so the
  // current one is measured up to now. The result is in days: one hour gives about 0.0417.
  if (fDisconnectTime && TimeDifference(*fDisconnectTime, *fConnectTime) >= 0)
    end = *fDisconnectTime;
  return TDateTime(double(TimeDifference(end, *fConnectTime)) / kMicrosPerDay);
}

void TJxtClientStatistics::UpdateLongProcessing(bool isLong, const QString& runningJobDetails,
                                                bool jobRunning) {
  if (fStalled || fReconnecting)
    return;
  QString text;
  // A long job takes precedence over a large refresh. With neither, the text is empty and is shown
  // once, replacing the previous message.
  if (isLong)
    text = jobRunning ? runningJobDetails : fExecutionStalled;
  else if (fLargeRefresh)
    text = fLargeRefreshMessage;
  if (text == fLastLongProcessingMsg)
    return;
  fLastLongProcessingMsg = text;
  ShowStatus(text);
}

void TJxtClientStatistics::RefreshApplied(bool complete, const QString& largestTable) {
  // Only an incomplete refresh that names a table counts as large; the next complete one clears
  // the message. The text reaches the status line with the next UpdateLongProcessing.
  if (!complete && !largestTable.isEmpty()) {
    fLargeRefresh = true;
    fLargeRefreshMessage = Format(fRefreshingTable, largestTable);
  } else {
    fLargeRefresh = false;
    fLargeRefreshMessage.clear();
  }
  ++fRefreshCount;
}
