#pragma once
// A console reporter that, after the usual table, prints how many times faster each
// benchmark ran than its baseline in the same run. Benchmarks are named
// "<Operation>/<Variant>/<case...>"; a comparison names the operation, the variant and the
// baseline variant, and optionally the least speed-up aimed at.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

struct TRatio {
  TRatio(std::string operation, std::string variant, std::string baseline, double aim = 0,
         std::string only = {})
      : Operation(std::move(operation)), Variant(std::move(variant)), Baseline(std::move(baseline)),
        Aim(aim), Only(std::move(only)) {}

  std::string Operation;
  std::string Variant;
  std::string Baseline;
  double Aim; // least baseline time / variant time aimed at; 0 when there is none
  // When set, only this case, or the cases that begin with it and a "/", are compared.
  std::string Only;
};

class TRatioReporter : public benchmark::ConsoleReporter {
 public:
  explicit TRatioReporter(std::vector<TRatio> ratios) : fRatios(std::move(ratios)) {}

  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs)
      if (!run.error_occurred && run.run_type == Run::RT_Iteration)
        fTimes[run.benchmark_name()] = run.GetAdjustedRealTime();
  }

  void Finalize() override {
    ConsoleReporter::Finalize();
    std::printf("\nRatios (baseline time / variant time; above 1 means the variant is faster)\n");
    for (const TRatio& ratio : fRatios) {
      const std::string prefix = ratio.Operation + "/" + ratio.Variant + "/";
      for (const auto& [name, time] : fTimes) {
        if (name.compare(0, prefix.size(), prefix) != 0)
          continue;
        const std::string rest = name.substr(prefix.size());
        if (!ratio.Only.empty() && rest != ratio.Only && rest.rfind(ratio.Only + "/", 0) != 0)
          continue;
        const auto base = fTimes.find(ratio.Operation + "/" + ratio.Baseline + "/" + rest);
        if (base == fTimes.end() || time <= 0)
          continue;
        const double speedup = base->second / time;
        std::string verdict;
        if (ratio.Aim > 0)
          verdict = speedup >= ratio.Aim ? "  aim met (>= " : "  AIM MISSED (>= ";
        std::printf("  %-14s %-22s vs %-18s %-26s %8.2fx%s", ratio.Operation.c_str(),
                    ratio.Variant.c_str(), ratio.Baseline.c_str(), rest.c_str(), speedup,
                    verdict.c_str());
        if (!verdict.empty())
          std::printf("%.2fx)", ratio.Aim);
        std::printf("\n");
      }
    }
    std::fflush(stdout);
  }

 private:
  std::vector<TRatio> fRatios;
  std::map<std::string, double> fTimes;
};

// Runs the registered benchmarks with the ratio reporter.
inline int RunWithRatios(int argc, char** argv, std::vector<TRatio> ratios) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv))
    return 1;
  TRatioReporter reporter(std::move(ratios));
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
