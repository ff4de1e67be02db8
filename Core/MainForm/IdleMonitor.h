#pragma once
// The time of the user's last keyboard or mouse input and the current time, both in
// milliseconds since the date origin (1899-12-30) truncated to 32 bits. The truncation
// wraps every 49.7 days, so inactivity is measured with IdleMilliseconds, in wrap-around
// arithmetic, which is exact for spans under 24.8 days. GUI thread only.

#include "Platform/Rtl/DateTime.h"

#include <cstdint>

class TIdleMonitor {
 public:
  // Starts stamping input through an application-wide event filter (once; later calls do
  // nothing). Until the first input the start counts as the last input. Needs the
  // application object.
  static void Install();
  // The last input's time; installs the filter when it is not yet installed.
  static int32_t LastInputTime();
  static int32_t CurrentTime();
  // A date-time in the monitor's unit: days times 86 400 000 plus the milliseconds of the
  // day, truncated to the low 32 bits.
  static int32_t ToTicks(TDateTime value);
};

// `current` - `last` in 32-bit wrap-around arithmetic.
inline int32_t IdleMilliseconds(int32_t current, int32_t last) {
  return int32_t(uint32_t(current) - uint32_t(last));
}
