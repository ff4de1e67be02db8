#pragma once
// Runs a call that a fault could keep from ever returning (a decompression loop that makes
// no progress): past the deadline the test process ends with a failure at once, instead of
// hanging until the runner's time-out.

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <thread>

namespace jxt_test {

template <class F> void WithinDeadline(const char* what, std::chrono::seconds limit, F&& call) {
  struct State {
    std::mutex guard;
    std::condition_variable changed;
    bool done = false;
  };
  auto state = std::make_shared<State>();
  std::thread watchdog([state, what, limit] {
    std::unique_lock lock(state->guard);
    if (!state->changed.wait_for(lock, limit, [&] { return state->done; })) {
      std::fprintf(stderr, "FAILED: %s did not return within %lld s\n", what,
                   static_cast<long long>(limit.count()));
      std::fflush(stderr);
      std::_Exit(1);
    }
  });
  struct Finish {
    State& state;
    std::thread& watchdog;
    ~Finish() {
      {
        std::lock_guard lock(state.guard);
        state.done = true;
      }
      state.changed.notify_all();
      watchdog.join();
    }
  } finish{*state, watchdog};
  call();
}

} // namespace jxt_test
