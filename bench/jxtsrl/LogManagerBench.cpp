// Library logging. Caller side: what one log line costs the calling thread (queueing into
// the ring; when the writer falls behind, the wait for a free record is part of it).
// Writer side: lines per second the writer thread formats and writes, starting each
// round from a full ring of 128 records.

#include "Libs/PreciseTime.h"
#include "jxtsrl/LogManager.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

namespace {

using namespace jxtsrl;

struct TempLog {
  TempLog() {
    char pattern[] = "/tmp/jxtlogbench-XXXXXX";
    folder = mkdtemp(pattern);
    file = std::make_unique<TLogFile>(folder + "/bench.log", false, leAnsi);
  }
  ~TempLog() {
    file.reset();
    std::filesystem::remove_all(folder);
  }
  std::string folder;
  std::unique_ptr<TLogFile> file;
};

const std::string kLine = "JxtRefresh(Conn=17) Tables=4 Rows=1250 Result=0 [SECURITIES,ORDERS]";

void BM_CallerPerLine(benchmark::State& state) {
  TempLog log;
  const timeval now = PreciseGetTime();
  for (auto _ : state)
    log.file->Write(kLine, kLineFlags, now);
  state.SetItemsProcessed(int64_t(state.iterations()));
}
BENCHMARK(BM_CallerPerLine);

// Texts above the record's inline buffer take a heap copy on the caller's side.
void BM_CallerPerLongLine(benchmark::State& state) {
  TempLog log;
  const std::string line(1000, 'R');
  const timeval now = PreciseGetTime();
  for (auto _ : state)
    log.file->Write(line, kLineFlags, now);
  state.SetItemsProcessed(int64_t(state.iterations()));
}
BENCHMARK(BM_CallerPerLongLine);

void BM_WriterFromFullRing(benchmark::State& state) {
  TempLog log;
  TLogManager* manager = AcquireLogManager();
  const timeval now = PreciseGetTime();
  const int lines = TLogManager::kQueueSize - 1; // the ring keeps one record free
  for (auto _ : state) {
    manager->PauseWriter(true);
    for (int i = 0; i < lines; ++i)
      log.file->Write(kLine, kLineFlags, now);
    const auto start = std::chrono::steady_clock::now();
    manager->PauseWriter(false);
    while (manager->QueuedCount() > 0)
      std::this_thread::yield();
    state.SetIterationTime(
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * lines);
  ReleaseLogManager();
}
BENCHMARK(BM_WriterFromFullRing)->UseManualTime();

} // namespace
