// A console reporter that also keeps each run's time, so a benchmark
// program can print ratios against its peers at the end.
#pragma once
#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

struct RATIO_REPORTER : benchmark::ConsoleReporter {
  std::map<std::string, double> ns;  // by benchmark name; runs that failed are left out
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs)
      if (!run.error_occurred) ns[run.benchmark_name()] = run.GetAdjustedRealTime();
    ConsoleReporter::ReportRuns(runs);
  }
};
