// Find in a sorted list of names: the ordinal search of TFastStringList against the
// ASCII-case-folding search of the run-time layer's string list, over the same names.
// The argument is the number of names.

#include "libraries/TarvoLocale/Source/zoBaseUtils.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

QString Name(int i) {
  return QStringLiteral("SECURITY_%1_TQBR").arg((i * 7919) % 1000003);
}

template <class List> void Fill(List& list, int count) {
  for (int i = 0; i < count; ++i)
    list.Add(Name(i));
}

std::vector<QString> Probes(int count) {
  std::vector<QString> probes;
  probes.reserve(1024);
  for (int i = 0; i < 1024; ++i)
    probes.push_back(Name((i * 31) % count));
  return probes;
}

void BM_FastStringListFind(benchmark::State& state) {
  TFastStringList list;
  Fill(list, int(state.range(0)));
  const std::vector<QString> probes = Probes(int(state.range(0)));
  size_t next = 0;
  for (auto _ : state) {
    int index;
    benchmark::DoNotOptimize(list.Find(probes[next++ & 1023], index));
    benchmark::DoNotOptimize(index);
  }
}
BENCHMARK(BM_FastStringListFind)->Arg(100)->Arg(10000)->Arg(100000);

void BM_StringListFind(benchmark::State& state) {
  TStringList list;
  list.SetSorted(true);
  Fill(list, int(state.range(0)));
  const std::vector<QString> probes = Probes(int(state.range(0)));
  size_t next = 0;
  for (auto _ : state) {
    int index;
    benchmark::DoNotOptimize(list.Find(probes[next++ & 1023], index));
    benchmark::DoNotOptimize(index);
  }
}
BENCHMARK(BM_StringListFind)->Arg(100)->Arg(10000)->Arg(100000);

void BM_FastStringListAdd(benchmark::State& state) {
  for (auto _ : state) {
    TFastStringList list;
    Fill(list, int(state.range(0)));
    benchmark::DoNotOptimize(list.Count());
  }
}
BENCHMARK(BM_FastStringListAdd)->Arg(1000);

} // namespace
