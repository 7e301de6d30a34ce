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
      // A "min" aggregate stands for its runs, so that reporting aggregates
      // only still gives the ratios.
      const bool least = run.run_type == Run::RT_Aggregate && run.aggregate_name == "min";
      if (run.error_occurred || (run.run_type == Run::RT_Aggregate && !least)) continue;
      const double t = run.GetAdjustedRealTime();
      auto [at, added] = ns.try_emplace(least ? run.run_name.str() : run.benchmark_name(), t);
      if (!added && t < at->second) at->second = t;
    }
    ConsoleReporter::ReportRuns(runs);
  }
};
