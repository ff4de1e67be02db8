// Recording focus events and building their batch, beside the same texts built with
// QString::arg in a loop and joined, in the same run.

#include "libraries/TarvoControls/Source/VornAnalytics.h"

#include <benchmark/benchmark.h>

namespace {

// Both cases turn 100000 focus events into one batch text per step, the baseline through a string
// list and the other through a listener that feeds a cache. Each step starts with a new list or
// cache, so no events carry over and the setup is part of the time.
constexpr int kEvents = 100000;
const QString kClasses[2] = {QStringLiteral("QLineEdit"), QStringLiteral("QComboBox")};
const QString kNames[2] = {QStringLiteral("edPrice"), QStringLiteral("cbSide")};

void ArgBaseline(benchmark::State& state) {
  const QString format = QStringLiteral(
      "{\"index\": %1, \"event\":\"ControlFocus\",\"moment\":\"%2\", \"classname\":\"%3\","
      "\"name\":\"%4\",\"prevclass\":\"%5\",\"prevname\":\"%6\"}");
  for (auto _ : state) {
    QStringList events;
    for (int i = 0; i < kEvents; ++i) {
      const QString moment =
          QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss.zzz'Z'"));
      // The number fills %1 first; the call with five strings then fills %2 to %6 in one pass. For
      // i = 4 the control is edPrice and the previous one cbSide.
      events << format.arg(i).arg(moment, kClasses[i & 1], kNames[i & 1], kClasses[(i + 1) & 1],
                                  kNames[(i + 1) & 1]);
    }
    QString batch = QStringLiteral("{\"eventcount\":%1,\"events\":[").arg(events.size());
    batch += events.join(u',');
    batch += QLatin1String("]}");
    benchmark::DoNotOptimize(batch);
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * kEvents);
}

void ListenerAndBatch(benchmark::State& state) {
  for (auto _ : state) {
    auto cache =
        std::make_shared<TVornAnalyticsCacheManager>("app", "{u}", "{s}", "h", 443, "t", nullptr);
    // One above the number of events recorded, so the count stays below the limit until the batch
    // is taken.
    cache->SetMaxCacheSize(kEvents + 1);
    TVornAnalyticsListener listener(cache, "1", {TAppActivity::ControlFocused});
    for (int i = 0; i < kEvents; ++i)
      listener.TrackControlFocused(kClasses[i & 1], kNames[i & 1]);
    benchmark::DoNotOptimize(cache->TakeBatch());
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * kEvents);
}

BENCHMARK(ArgBaseline)->Unit(benchmark::kMillisecond);
BENCHMARK(ListenerAndBatch)->Unit(benchmark::kMillisecond);

} // namespace
