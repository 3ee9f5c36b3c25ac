// The median, over rounds, of the ratio of two timed runs made back to back
// in each round (each the best of a few): on a shared machine a drift
// touches both runs of a round alike, so the median ratio is steadier than
// a ratio of separately taken times.
#pragma once

#include <algorithm>
#include <vector>

#include "bench/support/best_time.h"

struct InterleavedRatio {
  double ratio;        // median of ours / reference
  double ours;         // median seconds
  double reference;    // median seconds
};

template <typename Ours, typename Reference>
InterleavedRatio interleaved_ratio(int rounds, int repeats, Ours ours, Reference reference) {
  std::vector<double> ratios, ours_times, reference_times;
  for (int r = 0; r < rounds; ++r) {
    const double o = best_seconds(repeats, ours);
    const double t = best_seconds(repeats, reference);
    ours_times.push_back(o);
    reference_times.push_back(t);
    ratios.push_back(o / t);
  }
  auto median = [](std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
  };
  return {median(ratios), median(ours_times), median(reference_times)};
}
