/*
 * Keeps one process-wide slot for a replacement clock, read afresh on each SteadyClock() call,
 * with a static system clock behind it when the slot is empty.
 */
#include "Platform/Rtl/SteadyClock.h"

#include <chrono>

namespace {

std::unique_ptr<ISteadyClock>& Installed() {
  static std::unique_ptr<ISteadyClock> clock;
  return clock;
}

} // namespace

int64_t TSystemSteadyClock::NowMs() const {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

ISteadyClock& SteadyClock() {
  static TSystemSteadyClock system;
  ISteadyClock* clock = Installed().get();
  return clock != nullptr ? *clock : system;
}

// The slot owns its clock; dropping the returned pointer destroys the old one, so references to it
// must be gone by then.
std::unique_ptr<ISteadyClock> SetSteadyClock(std::unique_ptr<ISteadyClock> clock) {
  std::unique_ptr<ISteadyClock> previous = std::move(Installed());
  Installed() = std::move(clock);
  return previous;
}
