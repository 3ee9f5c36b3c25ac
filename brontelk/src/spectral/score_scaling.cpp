/*
 * Scales a score vector in place by its dominant entry and clears the rounding residue left near
 * zero.
 */
#include "brontelk/src/spectral/score_scaling.h"

#include <cmath>

namespace {
constexpr double kZeroBelow = 1e-14;
}  // namespace

void centr_scale_scores(double* scores, int32_t n) {
  int32_t largest = 0;
  for (int32_t i = 1; i < n; ++i) {
    if (std::fabs(scores[i]) > std::fabs(scores[largest])) largest = i;
  }
  if (n == 0 || scores[largest] == 0.0) return;
  // Copied first, since the loop turns scores[largest] itself into 1 partway through.
  const double divisor = scores[largest];
  for (int32_t i = 0; i < n; ++i) scores[i] /= divisor;
  for (int32_t i = 0; i < n; ++i) {
    if (std::fabs(scores[i]) <= kZeroBelow) scores[i] = 0.0;
  }
}
