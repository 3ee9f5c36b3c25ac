// The weight a run measures magnitudes in, so that multiplying every link
// weight by one constant changes no choice it makes: the label choices of
// community algorithms 11 and 12, and the distance at which closeness
// counts a node it cannot reach.
#pragma once

#include <cmath>
#include <cstdint>

// The mean of `count` weights summing to `total`: exactly 1 when every weight
// is 1, and 1 when there is nothing to average or the mean is no positive
// finite number.
inline double WeightUnit_OfMean(double total, int64_t count) {
  if (count <= 0) return 1.0;
  const double mean = total / static_cast<double>(count);
  return std::isfinite(mean) && mean > 0.0 ? mean : 1.0;
}
