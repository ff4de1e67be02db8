// Message look-up: every failed call fills the caller's buffer with a result-code text,
// so the look-up by key and language, the language normalisation and the per-thread
// 8-bit copy are on the error path of every exported function.

#include "jxtsrl/Vocabulary.h"
#include "jxtsrl/jxtUtils.h"

#include <benchmark/benchmark.h>

namespace {

void BM_VocabularyGet(benchmark::State& state) {
  jxtsrl::InitJxtVocabulary();
  const jxtsrl::TVocabulary& vocabulary = jxtsrl::TVocabulary::Instance();
  for (auto _ : state)
    benchmark::DoNotOptimize(vocabulary.Get("JXT_Error_33", "Russian"));
}
BENCHMARK(BM_VocabularyGet);

// A language no table holds: two language look-ups, then the English text.
void BM_VocabularyFallback(benchmark::State& state) {
  jxtsrl::InitJxtVocabulary();
  for (auto _ : state)
    benchmark::DoNotOptimize(jxtsrl::TVocabulary::Translate("ERR_21", "German"));
}
BENCHMARK(BM_VocabularyFallback);

void BM_ResultCodeText(benchmark::State& state) {
  for (auto _ : state)
    benchmark::DoNotOptimize(jxtsrl::GetJxtErrorMsg(-33, " russian "));
}
BENCHMARK(BM_ResultCodeText);

void BM_AnsiResultCodeText(benchmark::State& state) {
  for (auto _ : state)
    benchmark::DoNotOptimize(jxtsrl::AnsiGetJxtErrorMsg(-15, "Ukrainian"));
}
BENCHMARK(BM_AnsiResultCodeText)->Threads(1)->Threads(4);

} // namespace
