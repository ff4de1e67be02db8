// DecimalRoundDouble beside std::nearbyint of the scaled value (the rounding without the
// tolerance), over a batch of prices, in the same run.

#include "Base/DecimalRounding.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

namespace {

constexpr int kBatch = 1024;

// The list is built on the first call and shared by both benchmarks. The fixed seed gives every
// run the same prices, from 0.000 to 9999.999 in steps of 0.001, so some lie halfway between two
// cents: a draw of 1234565 becomes 1234.565.
const std::vector<double>& Prices() {
  static const std::vector<double> kPrices = [] {
    std::vector<double> p;
    std::mt19937 rng(3);
    p.reserve(kBatch);
    for (int i = 0; i < kBatch; ++i)
      p.push_back(double(rng() % 10000000) / 1000.0);
    return p;
  }();
  return kPrices;
}

void NearbyintBaseline(benchmark::State& state) {
  const std::vector<double>& prices = Prices();
  for (auto _ : state)
    for (double p : prices)
      benchmark::DoNotOptimize(std::nearbyint(p * 100.0) / 100.0);
  // One iteration rounds the whole batch, so the count is iterations times 1024 and the rate reads
  // per price.
  state.SetItemsProcessed(int64_t(state.iterations()) * kBatch);
}

void DecimalRoundByMode(benchmark::State& state) {
  const std::vector<double>& prices = Prices();
  // The mode is the number given to Arg at registration.
  const auto ctrl = TDecimalRoundControl(state.range(0));
  for (auto _ : state)
    for (double p : prices)
      benchmark::DoNotOptimize(DecimalRoundDouble(p, 2, ctrl));
  state.SetItemsProcessed(int64_t(state.iterations()) * kBatch);
}

BENCHMARK(NearbyintBaseline);
BENCHMARK(DecimalRoundByMode)->Arg(drcHalfAwayFromZero)->Arg(drcHalfEven)->Arg(drcFloor);

} // namespace
