// How far k columns of length n, stored one after another, are from orthonormal.
#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

// Largest |VᵀV − I| over the first k columns.
inline double orthonormality_error(const std::vector<double>& v, int32_t n, int32_t k) {
  double worst = 0.0;
  for (int32_t a = 0; a < k; ++a) {
    for (int32_t b = 0; b < k; ++b) {
      double dot = 0.0;
      for (int32_t i = 0; i < n; ++i) dot += v[a * n + i] * v[b * n + i];
      worst = std::fmax(worst, std::fabs(dot - (a == b ? 1.0 : 0.0)));
    }
  }
  return worst;
}
