// The unit a community run reads its link weights in, so that its sums,
// gains and modularity stay far from overflow for every accepted weight:
// the common magnitude when every weight has the same one (the weights then
// become exactly 1 and run as unit weights), else the power of two at or
// below their mean magnitude. Either division is exact, so every other
// choice stays that of the weights as given.
#pragma once

#include <cmath>
#include <cstdint>

// The unit of count weights; 1 without weights (null: every link weighs 1)
// or when their mean magnitude is no positive finite number.
inline double WeightUnit_Of(const double* weights, int64_t count) {
  if (weights == nullptr || count <= 0) return 1.0;
  const double first = std::fabs(weights[0]);
  bool common = true;
  double magnitudes = 0.0;
  for (int64_t k = 0; k < count; ++k) {
    const double magnitude = std::fabs(weights[k]);
    common = common && magnitude == first;
    magnitudes += magnitude;
  }
  const double mean = magnitudes / static_cast<double>(count);
  if (!(std::isfinite(mean) && mean > 0.0)) return 1.0;
  if (common) return first;
  int exponent = 0;
  std::frexp(mean, &exponent);  // mean = f x 2^exponent, f in [0.5, 1)
  return std::ldexp(1.0, exponent - 1);
}

// Each of count weights divided by the unit, into out (which may be weights).
inline void WeightUnit_Divide(const double* weights, int64_t count, double unit, double* out) {
  for (int64_t k = 0; k < count; ++k) out[k] = weights[k] / unit;
}
