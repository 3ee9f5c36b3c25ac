/*
 * Catches median aggregates on their way to the console, stores them in seconds by function name,
 * and prints ratios from them once all benchmarks have run. The library computes aggregates only
 * for repeated runs, so a benchmark run once leaves no median and its pair is skipped.
 */
#include "bench/support/median_reporter.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

void MedianReporter::ReportRuns(const std::vector<Run>& runs) {
  for (const Run& run : runs) {
    if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median") {
      // The adjusted time is in the run's own unit; dividing by the multiplier gives seconds, so
      // 12.5 ms becomes 0.0125. Arguments are not part of function_name, so variants of one
      // function overwrite each other.
      medians_[run.run_name.function_name] =
          run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
    }
  }
  ConsoleReporter::ReportRuns(runs);
}

double MedianReporter::median(const char* name) const {
  const auto found = medians_.find(name);
  return found == medians_.end() ? 0.0 : found->second;
}

double median_ratio(const MedianReporter& reporter, const char* reference, const char* ours) {
  const double r = reporter.median(reference);
  const double o = reporter.median(ours);
  return r > 0.0 && o > 0.0 ? r / o : 0.0;
}

// Column widths are taken over all pairs, including those skipped later for want of a median.
void print_ratios(const MedianReporter& reporter, const char* heading, std::initializer_list<RatioPair> pairs) {
  int reference_width = 0;
  int ours_width = 0;
  for (const RatioPair& pair : pairs) {
    reference_width = std::max(reference_width, static_cast<int>(std::strlen(pair.reference)));
    ours_width = std::max(ours_width, static_cast<int>(std::strlen(pair.ours)));
  }
  std::printf("\n%s\n", heading);
  for (const RatioPair& pair : pairs) {
    const double ratio = median_ratio(reporter, pair.reference, pair.ours);
    if (ratio <= 0.0) continue;
    std::printf("ratio %-*s (%9.3f ms) / %-*s (%9.3f ms) = %.2f\n", reference_width, pair.reference,
                reporter.median(pair.reference) * 1e3, ours_width, pair.ours, reporter.median(pair.ours) * 1e3, ratio);
  }
}

int run_with_ratios(int argc, char** argv, const std::string& description, bool (*prepare)(), const char* heading,
                    std::initializer_list<RatioPair> pairs) {
  // Initialize removes the flags it knows from argv, so whatever is left is unrecognized.
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  std::printf("%s\n", description.c_str());
  if (!prepare()) return 1;
  MedianReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  print_ratios(reporter, heading, pairs);
  return 0;
}
