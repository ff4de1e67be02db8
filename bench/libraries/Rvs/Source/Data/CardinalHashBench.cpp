// The cardinal hash map (bucket count 1024 and 65536) against std::unordered_map and
// std::map, 10^6 keys: building (random and ascending keys, with bytes per entry), reads of
// random keys, repeated reads of one key (answered by the one-entry cache), and churn (one
// remove and one put). The ratio table compares it with both standard maps.

#include "BenchRatios.h"
#include "libraries/Rvs/Source/Data/CardinalHash.h"

#include <malloc.h>

#include <cstdint>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

constexpr int kCount = 1000000;

// Both lists are built on the first call, whichever is asked for, and then kept. The fixed seed
// gives each map the same random keys in the same order.
const std::vector<uint32_t>& Keys(bool ascending) {
  static const std::vector<uint32_t> kRandom = [] {
    std::mt19937 generator(99);
    std::vector<uint32_t> keys(kCount);
    for (uint32_t& key : keys)
      key = generator();
    return keys;
  }();
  static const std::vector<uint32_t> kRising = [] {
    std::vector<uint32_t> keys(kCount);
    // Key i is 7 * i, so the keys are distinct and the last, 6999993, fits in 32 bits.
    for (int i = 0; i < kCount; ++i)
      keys[size_t(i)] = uint32_t(i) * 7;
    return keys;
  }();
  return ascending ? kRising : kRandom;
}

// Small blocks are counted in uordblks and blocks that malloc maps separately in hblkhd. Without
// the second term a large bucket array could be missing from the sum.
size_t HeapInUse() {
  const struct mallinfo2 info = mallinfo2();
  return info.uordblks + info.hblkhd;
}

// Adding 1 after widening keeps key 0 from becoming a null pointer, so a null from Get can only
// mean a missing key.
void* Value(uint32_t key) {
  // NOLINTNEXTLINE(performance-no-int-to-ptr): a token, never dereferenced
  return reinterpret_cast<void*>(uintptr_t(key) + 1);
}

// Has the same three methods as Standard, so one benchmark template serves both. The bucket count
// is a template argument because the benchmarks create their map without arguments.
template <int Buckets> struct Cardinal {
  TCardinalHash c{Buckets};
  void Put(uint32_t k, void* v) { c.Put(k, v); }
  void* Get(uint32_t k) { return c.Get(k); }
  void Remove(uint32_t k) { c.Remove(k); }
};

template <class Map> struct Standard {
  Map c;
  void Put(uint32_t k, void* v) { c[k] = v; }
  void* Get(uint32_t k) {
    // A look-up with operator[] would insert a missing key, so find is used and a missing key
    // gives null.
    const auto it = c.find(k);
    return it == c.end() ? nullptr : it->second;
  }
  void Remove(uint32_t k) { c.erase(k); }
};

template <class M> void Fill(M& m, bool ascending) {
  for (uint32_t key : Keys(ascending))
    m.Put(key, Value(key));
}

template <class M> void Build(benchmark::State& state, bool ascending) {
  double bytesPerEntry = 0;
  for (auto _ : state) {
    const size_t before = HeapInUse();
    auto m = std::make_unique<M>();
    Fill(*m, ascending);
    // Read while the map is alive, so the map object, its buckets and its nodes are all included.
    bytesPerEntry = double(HeapInUse() - before) / kCount;
    // Freeing a million entries stays out of the build time.
    state.PauseTiming();
    m.reset();
    state.ResumeTiming();
  }
  state.counters["bytes/entry"] = bytesPerEntry;
  state.SetItemsProcessed(int64_t(state.iterations()) * kCount);
}

template <class M> void Get(benchmark::State& state) {
  M m;
  Fill(m, false);
  const auto& keys = Keys(false);
  size_t i = 0;
  // The keys are read in the order they were inserted and start again at the end, so each look-up
  // finds an entry.
  for (auto _ : state) {
    benchmark::DoNotOptimize(m.Get(keys[i]));
    if (++i == keys.size())
      i = 0;
  }
}

template <class M> void GetSame(benchmark::State& state) {
  M m;
  Fill(m, false);
  const uint32_t key = Keys(false)[kCount / 2];
  for (auto _ : state) {
    // Makes the compiler treat the key as used outside the loop, so that the look-up is less open
    // to being folded away.
    benchmark::DoNotOptimize(key);
    benchmark::DoNotOptimize(m.Get(key));
  }
}

template <class M> void Churn(benchmark::State& state) {
  M m;
  Fill(m, false);
  const auto& keys = Keys(false);
  size_t i = 0;
  for (auto _ : state) {
    // The key goes back in at once, so each iteration starts with the same set of keys.
    m.Remove(keys[i]);
    m.Put(keys[i], Value(keys[i]));
    if (++i == keys.size())
      i = 0;
  }
}

// The names have the form operation/variant/keys. The first two parts are the strings that main
// uses for its ratios, so both places must change together.
template <class M> void RegisterAll(const std::string& name) {
  benchmark::RegisterBenchmark(("Build/" + name + "/random").c_str(), [](benchmark::State& s) {
    Build<M>(s, false);
  })->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark(("Build/" + name + "/ascending").c_str(), [](benchmark::State& s) {
    Build<M>(s, true);
  })->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark(("Get/" + name + "/random").c_str(), Get<M>);
  benchmark::RegisterBenchmark(("GetSame/" + name + "/one key").c_str(), GetSame<M>);
  benchmark::RegisterBenchmark(("Churn/" + name + "/random").c_str(), Churn<M>);
}

} // namespace

int main(int argc, char** argv) {
  RegisterAll<Standard<std::unordered_map<uint32_t, void*>>>("std::unordered_map");
  RegisterAll<Standard<std::map<uint32_t, void*>>>("std::map");
  RegisterAll<Cardinal<1024>>("TCardinalHash-1024");
  RegisterAll<Cardinal<65536>>("TCardinalHash-65536");
  // 4 operations, 2 bucket counts and 2 baselines give 16 ratios.
  std::vector<TRatio> ratios;
  for (const char* operation : {"Build", "Get", "GetSame", "Churn"})
    for (const char* variant : {"TCardinalHash-1024", "TCardinalHash-65536"})
      for (const char* baseline : {"std::unordered_map", "std::map"})
        ratios.push_back({operation, variant, baseline});
  return RunWithRatios(argc, argv, std::move(ratios));
}
