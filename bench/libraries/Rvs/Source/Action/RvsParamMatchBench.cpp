// TRvsParam.Match, called once per record and parameter where tables are filtered through
// parameters: a "=" list of 200 codes probed in list order (each value found at the first
// probe behind the previous hit) and in random order, and a single "between".

#include "libraries/Rvs/Source/Data/RvsParams.h"

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

namespace {

constexpr int kCodes = 200;

QString CodeText(int i) {
  return QStringLiteral("C%1").arg(i, 5, 10, QLatin1Char('0'));
}

std::vector<Variant> Probes(bool inListOrder) {
  std::vector<Variant> probes;
  std::mt19937 random(7);
  probes.reserve(10000);
  for (int i = 0; i < 10000; ++i)
    probes.emplace_back(CodeText(inListOrder ? i % kCodes : int(random() % (kCodes * 2))));
  return probes;
}

void BM_ParamMatch_List(benchmark::State& state) {
  TRvsParams params;
  Variant codes = VarArrayCreate(0, kCodes - 1);
  for (int i = 0; i < kCodes; ++i)
    codes.PutElement(i, CodeText(i));
  TRvsParam* param = params.Add("CODE", codes);
  const std::vector<Variant> probes = Probes(state.range(0) != 0);
  for (auto _ : state) {
    int found = 0;
    for (const Variant& probe : probes)
      found += param->Match(probe) ? 1 : 0;
    benchmark::DoNotOptimize(found);
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(probes.size()));
  state.SetLabel(state.range(0) ? "in list order" : "random");
}

void BM_ParamMatch_Between(benchmark::State& state) {
  TRvsParams params;
  TRvsParam* param = params.Add("PRICE", 50.0);
  param->SetRelation(prBW);
  param->SetAddon(250.5);
  std::vector<Variant> probes;
  probes.reserve(10000);
  for (int i = 0; i < 10000; ++i)
    probes.emplace_back(double(i % 300));
  for (auto _ : state) {
    int found = 0;
    for (const Variant& probe : probes)
      found += param->Match(probe) ? 1 : 0;
    benchmark::DoNotOptimize(found);
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(probes.size()));
}

BENCHMARK(BM_ParamMatch_List)->Arg(1)->Arg(0);
BENCHMARK(BM_ParamMatch_Between);

} // namespace
