// A console reporter that also keeps each benchmark's median time, from which
// the benchmarks print the ratio of a reference's time to ours.
#pragma once

#include <benchmark/benchmark.h>

#include <initializer_list>
#include <map>
#include <string>
#include <vector>

class MedianReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override;
  // The median real time of the named benchmark in seconds; 0 when it did not run.
  double median(const char* name) const;

 private:
  std::map<std::string, double> medians_;
};

// Reference median over ours, or 0 when either did not run (filtered out,
// or the reference is not built in).
double median_ratio(const MedianReporter& reporter, const char* reference, const char* ours);

struct RatioPair {
  const char* reference;
  const char* ours;
};

// The heading, then one aligned line per pair that ran: reference (its median
// time) / ours (its median time) = ratio.
void print_ratios(const MedianReporter& reporter, const char* heading, std::initializer_list<RatioPair> pairs);

// The body of a comparing benchmark's main: reads the benchmark flags, prints
// the description, runs `prepare` (the agreement check, or the building of
// our side) and gives up when it fails, runs the benchmarks asked for and
// prints the ratios under the heading. The exit code for main.
int run_with_ratios(int argc, char** argv, const std::string& description, bool (*prepare)(), const char* heading,
                    std::initializer_list<RatioPair> pairs);
