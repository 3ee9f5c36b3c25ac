// The weight that one choice of algorithms 11 and 12 measures its ties (and
// the engine its score floor) in: the mean magnitude of the weights that
// meet where the choice is made, the voting node's own link weights or the
// entries a community's row sums. Multiplying every weight by one constant
// then changes no choice, and a link elsewhere in the graph changes none.
#pragma once

#include <cmath>
#include <cstdint>

#include "core/util/weight_unit.h"

// The mean magnitude of count weights; 1 without weights (null: every
// weight is 1).
inline double ScoreUnit_OfWeights(const double* weights, int64_t count) {
  if (weights == nullptr) return 1.0;
  double magnitudes = 0.0;
  for (int64_t k = 0; k < count; ++k) magnitudes += std::fabs(weights[k]);
  return WeightUnit_OfMean(magnitudes, static_cast<double>(count));
}
