// The median wall-clock time of repeated runs, for the plain timed benchmarks.
#pragma once

#include <algorithm>
#include <chrono>
#include <vector>

inline double median_of(std::vector<double> times) {
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

template <typename F>
double seconds_of(F run) {
  const auto start = std::chrono::steady_clock::now();
  run();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}
