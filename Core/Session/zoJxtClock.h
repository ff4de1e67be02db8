#pragma once
// The session clock and the connection statistics of one session client.
//
// TJxtSystemDateTime follows the trading system's time as its system-time table refreshes:
// a precise clock whose offset is moved to the server's time, the trading dates, and the
// watch on a gateway that lags behind the engine. It may set the computer's clock, and only
// when the user turned "SyncKQTime" on.
//
// TJxtClientStatistics times the connection and turns stalls, reconnects and large refreshes
// into the status text. Both report changes through OnProblems. GUI thread only.

#include "Core/Connection/zoJxtThread.h"
#include "Platform/Rtl/DateTime.h"

#include <sys/time.h>

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

class IPostMessageListener;
class TPreciseClock;
class TStatusIndicator;
class TRvsRecord;
class TTarvoIface;

// Posted by the clock to its client when the computer's clock could not be set: WParam the
// system's error code.
inline constexpr uint32_t kMsgTimeSyncFailed = 2028;

// One row of the system-time table as the clock reads it. Times of day are fractions of a
// day; a missing column is 0 (Micros: none).
struct TSysTimeRow {
  TDateTime Date;
  TDateTime Time;
  std::optional<int64_t> Micros;
  TDateTime RateDate;
  TDateTime TomorrowDate;
  TDateTime TradeSessionDate;
  // Engine and gateway time of day, when the table carries them.
  TDateTime EngineTime;
  TDateTime GatewayTime;

  // Reads a record of the system-time table (columns "DATE", "TIME", "MICROSECONDS",
  // "RATEDATE", "TOMORROWDATE", "TRADESESSIONDATE", "TETIME"/"TEMSEC", "GWTIME"/"GWMSEC").
  static TSysTimeRow FromRecord(TRvsRecord* row);
};

// What the clock asks of the computer: its wall clock, and setting it. Tests put their own.
class IComputerClock {
 public:
  virtual ~IComputerClock() = default;
  // Local wall-clock time.
  virtual TDateTime Now() const = 0;
  // Sets the local wall clock; 0 or the system's error code.
  virtual int SetLocalTime(TDateTime value) = 0;
};
// The installed computer clock (the system's when none is installed); returns the previous.
std::unique_ptr<IComputerClock> SetComputerClock(std::unique_ptr<IComputerClock> clock);
IComputerClock& ComputerClock();

class TJxtSystemDateTime {
 public:
  // Microsecond ticks of the precise clock and millisecond ticks of the synchronisation
  // interval; the system's steady clocks when empty.
  explicit TJxtSystemDateTime(std::function<timeval()> microTicks = {},
                              std::function<uint32_t()> milliTicks = {});
  ~TJxtSystemDateTime();
  TJxtSystemDateTime(const TJxtSystemDateTime&) = delete;
  TJxtSystemDateTime& operator=(const TJxtSystemDateTime&) = delete;

  // The trading system's time now; 0 while the clock has none.
  TDateTime SystemDateTime() const;
  bool HasTime() const { return fSystemDateTimeGotTime != 0; }
  TDateTime RateDate() const { return fRateDate; }
  TDateTime TomorrowDate() const { return fTomorrowDate; }
  TDateTime TradeSessionDate() const { return fTradeSessionDate; }

  bool CanGWSlowdown() const { return fCanGWSlowdown; }
  bool CheckGWSlowdown() const { return fCheckGWSlowdown; }
  // Taken only while the model can report a slowdown; off clears GWSlowdown.
  void SetCheckGWSlowdown(bool value);
  bool GWSlowdown() const { return fGWSlowdown; }
  void SetGWSlowdown(bool value);
  uint32_t GWSlowdownValue() const { return fGWSlowdownValue; }
  // The slowdown text for the connection's name.
  QString GWSlowdownMsg(const QString& name) const;

  // At connect: no previous times, no slowdown (without event).
  void Reset();
  // At disconnect: no time and no dates.
  void ResetDates();
  // Whether the model's system-time table carries the gateway time.
  void SetCanGWSlowdown(const TTarvoIface* model);
  void SetCanGWSlowdown(bool value) { fCanGWSlowdown = value; }
  void StateChanged(TTarvoClientState state);

  // One new row of the system-time table. `limitSeconds` is the client's refresh interval;
  // `client` receives message 2028 when the computer's clock could not be set; the
  // computer's clock is set only for the main system on the main store with `syncKQTime`.
  // Returns the refresh interval the system-time table should now have (ms), or 0 to leave
  // it. Nothing of it raises.
  uint32_t Update(const TSysTimeRow& row, int limitSeconds, IPostMessageListener* client,
                  bool isMain, bool usesMainStore, bool syncKQTime);

  std::function<void()> OnProblems;
  // Called when the computer's clock failed to be set: the option is to be turned off.
  std::function<void()> OnSyncTimeOff;

 private:
  void Synchronize(const TSysTimeRow& row, IPostMessageListener* client, bool setComputerClock);
  void CheckSlowdown(const TSysTimeRow& row, int limitSeconds);

  std::unique_ptr<TPreciseClock> fPreciseTimer;
  std::function<uint32_t()> fMilliTicks;
  uint32_t fSystemDateTimeGotTime = 0;
  TDateTime fRateDate, fTomorrowDate, fTradeSessionDate;
  std::optional<double> fPrevTETime, fPrevGWTime;
  bool fCanGWSlowdown = false;
  bool fCheckGWSlowdown = false;
  bool fGWSlowdown = false;
  uint32_t fGWSlowdownValue = 0;
  QString fGWSlowdownMsg;
};

class TJxtClientStatistics {
 public:
  // `indicator` is not owned; it may be null.
  explicit TJxtClientStatistics(TStatusIndicator* indicator);

  TStatusIndicator* Indicator() const { return fIndicator; }
  const QString& FunctionName() const { return fFunctionName; }
  void SetFunctionName(const QString& value) { fFunctionName = value; }
  bool Stalled() const { return fStalled; }
  void SetStalled(bool value);
  bool Reconnecting() const { return fReconnecting; }
  void SetReconnecting(bool value);
  bool LargeRefresh() const { return fLargeRefresh; }
  const QString& LargeRefreshMessage() const { return fLargeRefreshMessage; }
  int RefreshCount() const { return fRefreshCount; }
  const QString& LastLongProcessingMsg() const { return fLastLongProcessingMsg; }

  // At connect: not stalled, not reconnecting (without events).
  void Reset();
  void SetMarket(TTarvoIface* market) { fMarket = market; }
  void ClearMarket() { fMarket = nullptr; }
  TTarvoIface* Market() const { return fMarket; }
  void StateChanged(TTarvoClientState state);
  // The length of the session (a fraction of days): to now while connected, else of the
  // last one; 0 before the first connect.
  TDateTime ConnectionDuration() const;
  void UpdateLongProcessing(bool isLong, const QString& runningJobDetails, bool jobRunning);
  void ShowStatus(const QString& text);
  // A refresh packet was applied; `complete` false when more data of its refresh is due,
  // `largestTable` the name of the table with the most bytes in it (empty without tables).
  void RefreshApplied(bool complete, const QString& largestTable);

  std::function<void()> OnProblems;

 private:
  TStatusIndicator* fIndicator;
  TTarvoIface* fMarket = nullptr;
  QString fFunctionName;
  bool fStalled = false;
  bool fReconnecting = false;
  std::optional<timeval> fConnectTime, fDisconnectTime;
  QString fRefreshingTable;
  QString fExecutionStalled;
  QString fLastLongProcessingMsg;
  bool fLargeRefresh = false;
  QString fLargeRefreshMessage;
  int fRefreshCount = 0;
};
