// The best wall-clock time of repeated runs, for the plain timed benchmarks.
#pragma once

#include <algorithm>
#include <chrono>

template <typename F>
double best_seconds(int repeats, F run) {
  double best = 1e300;
  for (int r = 0; r < repeats; ++r) {
    const auto start = std::chrono::steady_clock::now();
    run();
    best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  return best;
}
