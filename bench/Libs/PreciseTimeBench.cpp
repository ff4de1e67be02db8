// The precise clock on the paths every log line and time stamp takes: Now (aim: well under
// 50 ns a call), the mapping alone with a fixed tick, the raw tick source, and the text form.
// Now is also measured while another thread keeps changing the clock, since readers retry
// when they overlap a change.

#include "Libs/PreciseTime.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <thread>

namespace {

void BM_TickCount(benchmark::State& state) {
  for (auto _ : state)
    benchmark::DoNotOptimize(PreciseGetTickCount());
}
BENCHMARK(BM_TickCount);

void BM_Now(benchmark::State& state) {
  TPreciseClock clock;
  for (auto _ : state)
    benchmark::DoNotOptimize(clock.Now());
}
BENCHMARK(BM_Now);
BENCHMARK(BM_Now)->Threads(4);

// Three mappings, as after a synchronisation: the search goes through all of them.
void BM_TicksToTimeThreeMappings(benchmark::State& state) {
  timeval ticks{1767225600, 0};
  TPreciseClock clock([&] { return ticks; }, timeval{1767225600, 0});
  ticks.tv_sec += 100;
  timeval server = ticks;
  IncrementTime(server, 5000);
  clock.Synchronize(server);
  timeval probe = ticks;
  IncrementTicks(probe, 1000);
  for (auto _ : state)
    benchmark::DoNotOptimize(clock.TicksToTime(probe));
}
BENCHMARK(BM_TicksToTimeThreeMappings);

void BM_NowWhileTheClockChanges(benchmark::State& state) {
  static TPreciseClock clock;
  static std::atomic<bool> stop{false};
  std::thread writer;
  if (state.thread_index() == 0) {
    stop = false;
    writer = std::thread([] {
      while (!stop.load(std::memory_order_relaxed))
        clock.Setup(PreciseGetTime());
    });
  }
  for (auto _ : state)
    benchmark::DoNotOptimize(clock.Now());
  if (state.thread_index() == 0) {
    stop = true;
    writer.join();
  }
}
BENCHMARK(BM_NowWhileTheClockChanges)->Threads(2);

void BM_TimeToString(benchmark::State& state) {
  const timeval t = PreciseGetTime();
  char buffer[32];
  for (auto _ : state)
    benchmark::DoNotOptimize(PreciseTimeToString(t, buffer, sizeof buffer, dtDateTimeMicroseconds));
}
BENCHMARK(BM_TimeToString);

} // namespace
