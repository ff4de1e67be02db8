#include "Platform/Rtl/PreciseTimeRtl.h"

#include <QDateTime>

TDateTime SystemTimeToDateTime(const TSystemTime& systemTime) {
  const TDateTime date = EncodeDate(systemTime.wYear, systemTime.wMonth, systemTime.wDay);
  const TDateTime time = EncodeTime(systemTime.wHour, systemTime.wMinute, systemTime.wSecond,
                                    systemTime.wMilliseconds);
  return TDateTime(date.Value >= 0 ? date.Value + time.Value : date.Value - time.Value);
}

int64_t UtcOffsetSeconds() {
  return QDateTime::currentDateTime().offsetFromUtc();
}
