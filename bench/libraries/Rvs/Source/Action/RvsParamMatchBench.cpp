// TRvsParam.Match, called once per record and parameter where tables are filtered through
// parameters: a "=" list of 200 codes probed in list order (each value found at the first
// probe behind the previous hit) and in random order, each beside a plain scan of the list
// with the same-value test (resuming behind the previous hit) as the baseline, and a single
// "between".

#include "libraries/Rvs/Source/Data/RvsParams.h"
#include "libraries/Rvs/Source/Evaluator/VarUtils.h"

#include <benchmark/benchmark.h>

#include <algorithm>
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

TRvsParam* CodeParam(TRvsParams& params) {
  Variant codes = VarArrayCreate(0, kCodes - 1);
  for (int i = 0; i < kCodes; ++i)
    codes.PutElement(i, CodeText(i));
  return params.Add("CODE", codes);
}

// The baseline: the list searched item by item from behind the previous hit, wrapping.
class TScan {
 public:
  explicit TScan(const TRvsValues* items) : fItems(items) {}
  bool Find(const Variant& value) {
    const int count = fItems->Count();
    int hit = -1;
    for (int i = fStart; i < count && hit < 0; ++i)
      if (VarEquals(value, fItems->Items(i)->Value()))
        hit = i;
    for (int i = 0; i < std::min(fStart, count) && hit < 0; ++i)
      if (VarEquals(value, fItems->Items(i)->Value()))
        hit = i;
    if (hit >= 0)
      fStart = hit + 1 >= count ? 0 : hit + 1;
    return hit >= 0;
  }

 private:
  const TRvsValues* fItems;
  int fStart = 0;
};

void BM_ParamMatch_ListScan(benchmark::State& state) {
  TRvsParams params;
  TScan scan(CodeParam(params)->Items());
  const std::vector<Variant> probes = Probes(state.range(0) != 0);
  for (auto _ : state) {
    int found = 0;
    for (const Variant& probe : probes)
      found += scan.Find(probe) ? 1 : 0;
    benchmark::DoNotOptimize(found);
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(probes.size()));
  state.SetLabel(state.range(0) ? "in list order" : "random");
}

void BM_ParamMatch_List(benchmark::State& state) {
  TRvsParams params;
  TRvsParam* param = CodeParam(params);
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

BENCHMARK(BM_ParamMatch_ListScan)->Arg(1)->Arg(0);
BENCHMARK(BM_ParamMatch_List)->Arg(1)->Arg(0);
BENCHMARK(BM_ParamMatch_Between);

} // namespace
