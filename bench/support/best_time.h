// The best and the median wall-clock time of repeated runs, for the plain
// timed benchmarks.
#pragma once

#include <algorithm>
#include <chrono>
#include <vector>

struct RepeatedSeconds {
  double best;
  double median;
};

// At least one run.
template <typename F>
RepeatedSeconds repeated_seconds(int repeats, F run) {
  std::vector<double> times;
  for (int r = 0; r < std::max(repeats, 1); ++r) {
    const auto start = std::chrono::steady_clock::now();
    run();
    times.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  std::sort(times.begin(), times.end());
  return {times.front(), times[times.size() / 2]};
}

template <typename F>
double best_seconds(int repeats, F run) {
  return repeated_seconds(repeats, run).best;
}

template <typename F>
double median_seconds(int repeats, F run) {
  return repeated_seconds(repeats, run).median;
}
