// One grid run with the benchmark as its client: the rows of each captain
// come from DIRECTORY/rowsC.txt, the options from the caller (sent as they
// are), and the figures are the client's time from sending the options to
// the end marker, each process's processor seconds and peak memory, the
// levels and the general's Timing table.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "bench/support/community_bench_host.h"
#include "bench/support/grid_launch.h"
#include "commlib/base/engine_interface.h"
#include "community/comm_options.h"

struct GridConfiguration {
  int32_t captains;
  int32_t threads;  // of each process
  std::string row_directory;
  int32_t label_width;
  int32_t timeout_seconds;
};

struct GridClientFigures {
  bool ok = false;
  double seconds = 0.0;
  std::vector<ProcessFigures> processes;  // during the run, by rank (the general last)
  int32_t levels = 0;
  std::vector<int32_t> communities;
  std::vector<double> modularity;
  std::vector<std::pair<std::string, double>> timing;
};

GridClientFigures run_grid_client(CommunityBenchHost& bench, CommEngineInterface* record, CommOptions* options,
                                  const GridConfiguration& configuration);

// The busiest process's and all processes' processor seconds, the most page
// faults of one process and the largest peak memory, as one line.
std::string processor_summary(const GridClientFigures& figures);

// Prints, after `heading`, each process's processor seconds and page faults,
// then the general's Timing table and the levels, one line each.
void print_process_timing_levels(const GridClientFigures& figures, const char* heading);
