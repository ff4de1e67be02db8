#pragma once
// The schedule manager: the rows of the local schedule table hold a time of day and a
// message; every armed row whose time of day has come on the manager's clock fires once a
// day. The clock is set from the trading system's time, so firing follows the exchange.
//
// "Status" is "A" for an armed row and "L" for a fired one, whose "LastDate" and "LastTime"
// hold the clock at firing. Attaching a table arms again the rows fired on an earlier day.

#include "Platform/Rtl/DateTime.h"

#include <functional>

class TRvsColumn;
class TRvsRecord;
class TRvsTable;

class TScheduleManager {
 public:
  TScheduleManager();
  ~TScheduleManager();
  TScheduleManager(const TScheduleManager&) = delete;
  TScheduleManager& operator=(const TScheduleManager&) = delete;

  TDateTime Clock() const { return fClock; }
  // A new value is stored and every row checked; the same value again checks nothing.
  void SetClock(TDateTime clock);
  // Not owned; null detaches. The table must have the schedule's columns.
  TRvsTable* Table() const { return fTable; }
  void SetTable(TRvsTable* table);

  // Called with each row that fired, after it was posted.
  std::function<void(TRvsRecord* row)> OnFired;

 private:
  void RearmStaleRows();
  void CheckRows();

  TDateTime fClock;
  TRvsTable* fTable = nullptr;
  TRvsColumn* fFireTime = nullptr;
  TRvsColumn* fStatus = nullptr;
  TRvsColumn* fLastDate = nullptr;
  TRvsColumn* fLastTime = nullptr;
  TRvsColumn* fUrgent = nullptr;
  TRvsColumn* fMessage = nullptr;
};
