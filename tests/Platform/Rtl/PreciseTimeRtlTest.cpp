#include "Platform/Rtl/PreciseTimeRtl.h"

#include "Platform/Rtl/Exception.h"

#include <gtest/gtest.h>

#include <ctime>

namespace {

TSystemTime Make(int year, int month, int day, int hour = 0, int minute = 0, int second = 0,
                 int msec = 0, int dayOfWeek = 0) {
  return TSystemTime{uint16_t(year), uint16_t(month),  uint16_t(dayOfWeek), uint16_t(day),
                     uint16_t(hour), uint16_t(minute), uint16_t(second),    uint16_t(msec)};
}

TEST(PreciseTimeRtl, SystemTimeToDateTimeKeepsTheTimeOnTheSameDay) {
  struct Case {
    TSystemTime In;
    double Expected;
  };
  const Case cases[] = {
      {Make(1899, 12, 30), 0},
      {Make(1899, 12, 30, 12), 0.5},
      {Make(1900, 1, 1, 6), 2.25},
      // Before the epoch the time counts away from zero: 1899-12-29 06:00 is -1.25.
      {Make(1899, 12, 29, 6), -1.25},
      {Make(1899, 12, 29, 18), -1.75},
      {Make(2026, 12, 31, 18, 0, 0, 0, 4), 46387.75},
      // The day of the week is not read, whatever it holds.
      {Make(2026, 12, 31, 18, 0, 0, 0, 65535), 46387.75},
      {Make(2000, 2, 29, 0, 0, 0, 500), 36585 + 500.0 / kMSecsPerDay},
  };
  for (const Case& c : cases)
    EXPECT_NEAR(SystemTimeToDateTime(c.In).Value, c.Expected, 1e-9)
        << c.In.wYear << "-" << c.In.wMonth << "-" << c.In.wDay << " " << c.In.wHour;
}

TEST(PreciseTimeRtl, SystemTimeToDateTimeRejectsInvalidParts) {
  for (const TSystemTime& bad :
       {Make(2026, 13, 1), Make(2026, 2, 29), Make(0, 1, 1), Make(2026, 1, 1, 24),
        Make(2026, 1, 1, 0, 60), Make(2026, 1, 1, 0, 0, 60), Make(2026, 1, 1, 0, 0, 0, 1000)})
    EXPECT_THROW(SystemTimeToDateTime(bad), EConvertError) << bad.wYear << "-" << bad.wMonth;
}

TEST(PreciseTimeRtl, UtcOffsetSecondsIsTheLocalZonesOffsetNow) {
  const time_t now = time(nullptr);
  tm local{};
  localtime_r(&now, &local);
  EXPECT_EQ(UtcOffsetSeconds(), int64_t(local.tm_gmtoff));
}

} // namespace
