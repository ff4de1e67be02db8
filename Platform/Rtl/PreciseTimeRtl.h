#pragma once
// The precise clock's records as the terminal's date values. Unlike the clock itself these
// need the run-time layer, so they live in it, where the client library never reaches them.

#include "Libs/PreciseTime.h"
#include "Platform/Rtl/DateTime.h"

#include <cstdint>

// The date from year, month and day, with hour, minute, second and millisecond added (for a
// date on or after 1899-12-30) or subtracted (before it, where the fraction counts away from
// zero), so that the time lies on the same day. The day of the week is not read. Parts out of
// range raise EConvertError.
TDateTime SystemTimeToDateTime(const TSystemTime& systemTime);

// The local zone's offset from UTC at this moment in whole seconds, daylight saving included
// when in force (positive east of Greenwich).
int64_t UtcOffsetSeconds();
