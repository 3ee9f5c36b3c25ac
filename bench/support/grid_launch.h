// A grid run started by a benchmark that acts as its client: mpirun (through
// the repository's mpirun script) starts the grid launcher on captains + 1
// processes with a private link. The client takes the general's connection
// only once every captain has read its row file, so that the timed span
// holds the run and not the parsing of text rows; a sampler thread reads
// each process's processor seconds (every thread of it), minor page faults
// and peak resident memory from /proc, so that a figure on a shared machine can be told apart
// from the load of others.
#pragma once

#include <sys/types.h>

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "testhost/grid/private_socket.h"

struct ProcessFigures {
  double processor_seconds = 0.0;
  int64_t minor_faults = 0;  // pages touched for the first time, among others
  int64_t peak_resident_kib = 0;
};

class GridLaunch {
 public:
  // Starts mpirun; every wait of the run is bounded by timeout_seconds.
  GridLaunch(int32_t processes, const std::vector<std::string>& launcher_arguments, int32_t timeout_seconds);
  ~GridLaunch();
  GridLaunch(const GridLaunch&) = delete;
  GridLaunch& operator=(const GridLaunch&) = delete;

  bool started() const { return pid_ > 0; }
  // The general's connection once the captains read their row files (one
  // path per captain, absolute), or -1 when that did not happen in time.
  int accept_general(const std::vector<std::string>& row_files);
  // Every process's figures now, by rank.
  std::vector<ProcessFigures> figures();
  // mpirun's exit code (-1 when it had to be ended after the time-out).
  int wait_end();

 private:
  bool find_ranks();
  void sample();
  bool ended();

  testhost::PrivateListener listener_;
  int32_t processes_;
  int32_t timeout_seconds_;
  pid_t pid_ = -1;
  bool ended_ = false;
  int exit_code_ = -1;
  std::vector<pid_t> rank_pids_;
  std::mutex mutex_;
  std::vector<ProcessFigures> last_;
  std::atomic<bool> sampling_{false};
  std::thread sampler_;
};
