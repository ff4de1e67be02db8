#pragma once
// ISteadyClock: a monotonic millisecond count for rate limits and idle throttling, so that
// tests can drive time by hand.

#include <cstdint>
#include <memory>

class ISteadyClock {
 public:
  ISteadyClock() = default;
  virtual ~ISteadyClock() = default;
  ISteadyClock(const ISteadyClock&) = delete;
  ISteadyClock& operator=(const ISteadyClock&) = delete;

  // Milliseconds from an arbitrary start; never decreases.
  virtual int64_t NowMs() const = 0;
};

// std::chrono::steady_clock.
class TSystemSteadyClock : public ISteadyClock {
 public:
  int64_t NowMs() const override;
};

// The installed clock, the system's when none is installed.
ISteadyClock& SteadyClock();
// Installs a clock and returns the one it replaces (nullptr restores the system's).
std::unique_ptr<ISteadyClock> SetSteadyClock(std::unique_ptr<ISteadyClock> clock);
