// A console reporter that also keeps each run's time, so a benchmark
// program can print ratios against its peers at the end.
#pragma once
#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

struct RATIO_REPORTER : benchmark::ConsoleReporter {
  // By benchmark name; runs that failed are left out. With repetitions the
  // least time is kept: the one other work on a shared machine disturbed least.
  std::map<std::string, double> ns;
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.error_occurred) continue;
      const double t = run.GetAdjustedRealTime();
      auto [at, added] = ns.try_emplace(run.benchmark_name(), t);
      if (!added && t < at->second) at->second = t;
    }
    ConsoleReporter::ReportRuns(runs);
  }
};
