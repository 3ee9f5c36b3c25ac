// Units of weight. A run that measures its magnitudes in a unit taken from
// the weights themselves makes the same choices whatever the host's unit
// (grams or tonnes, a probability or a count): multiplying every weight by
// one constant changes none, and a run that divides its weights by their
// unit keeps its sums far from overflow for every accepted weight.
#pragma once

#include <cmath>
#include <cstdint>

// The mean of `count` magnitudes summing to `total`: exactly 1 when every
// weight is 1, and 1 when there is nothing to average or the mean is no
// positive finite number.
inline double WeightUnit_OfMean(double total, double count) {
  if (!(count > 0.0)) return 1.0;
  const double mean = total / count;
  return std::isfinite(mean) && mean > 0.0 ? mean : 1.0;
}

// The unit a community run reads its count link weights in: the common
// magnitude when every weight has the same one (the weights then become
// exactly 1 and run as unit weights), else the power of two at or below
// their mean magnitude. Either division is exact, so every other choice
// stays that of the weights as given. 1 without weights (null: every link
// weighs 1) or when their mean magnitude is no positive finite number.
// The same unit from what it rests on, as a run whose weights lie in several
// places gathers it: `count` magnitudes summing to `total`, the least and
// the greatest of them.
inline double WeightUnit_OfMagnitudes(double total, double count, double least, double greatest) {
  if (!(count > 0.0)) return 1.0;
  const double mean = total / count;
  if (!(std::isfinite(mean) && mean > 0.0)) return 1.0;
  if (least == greatest) return least;
  int exponent = 0;
  std::frexp(mean, &exponent);  // mean = f x 2^exponent, f in [0.5, 1)
  return std::ldexp(1.0, exponent - 1);
}

inline double WeightUnit_Of(const double* weights, int64_t count) {
  if (weights == nullptr || count <= 0) return 1.0;
  double least = std::fabs(weights[0]);
  double greatest = least;
  double magnitudes = 0.0;
  for (int64_t k = 0; k < count; ++k) {
    const double magnitude = std::fabs(weights[k]);
    least = std::fmin(least, magnitude);
    greatest = std::fmax(greatest, magnitude);
    magnitudes += magnitude;
  }
  return WeightUnit_OfMagnitudes(magnitudes, static_cast<double>(count), least, greatest);
}

// Each of count weights divided by the unit, into out (which may be weights).
inline void WeightUnit_Divide(const double* weights, int64_t count, double unit, double* out) {
  for (int64_t k = 0; k < count; ++k) out[k] = weights[k] / unit;
}
