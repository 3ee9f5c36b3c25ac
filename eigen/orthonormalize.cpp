/*
 * Builds orthonormal columns by projecting a vector against the finished ones and repeating the
 * projection, since one pass can leave rounding error behind. Both functions share project_out and
 * differ in what they do with a dependent vector: EigOrtho_Vectors puts a random one in its place,
 * so the column count stays, while EigOrtho_Previous closes the gap and returns a smaller count.
 */
#include "eigen/orthonormalize.h"

#include <cmath>
#include <cstddef>
#include <cstring>

#include "eigen/blas_lapack.h"
#include "eigen/eig_codes.h"

namespace {

constexpr double kEpsilon = 1.110223024625157e-16;
// Below this share of the old norm the Pythagorean estimate has lost too many digits.
constexpr double kEstimateFloor = 1.053671212772351e-08;
constexpr double kKeepShare = 0.7071067811865475;  // accept when less than half the square was removed
constexpr double kVanished = 5.551115123125785e-16;
constexpr int kReplacements = 10;

double* column(double* a, int32_t ld, int32_t j) { return a + static_cast<std::ptrdiff_t>(ld) * j; }

// v -= A·(Aᵀ·v) with A the n × count matrix at a; h receives Aᵀ·v.
void project_out(int32_t n, int32_t count, const double* a, int32_t lda, double* v, double* h) {
  blas::gemv('T', n, count, 1.0, a, lda, v, 0.0, h);
  blas::gemv('N', n, count, -1.0, a, lda, h, 1.0, v);
}

}  // namespace

int32_t EigOrtho_Vectors(int32_t first, int32_t last, double* V, int32_t* seed, int32_t n, double* work) {
  for (int32_t j = first; j <= last; ++j) {
    double* v = column(V, n, j);
    int tries = 0;
    int pass = 0;
    double s0 = 0.0;
    for (;;) {
      ++pass;
      if (pass == 1) s0 = std::sqrt(blas::dot(n, v, v));
      double s1 = s0;
      if (j > 0) {
        project_out(n, j, V, n, v, work);
        // By Pythagoras the rest has the old square less the squares of the coefficients in work:
        // s0 = 1 with 0.36 removed gives s1 = 0.8, accepted at once; 0.64 removed gives 0.6 and a
        // second pass.
        const double rest = s0 * s0 - blas::dot(j, work, work);
        s1 = rest > 0.0 ? std::sqrt(rest) : 0.0;
      }
      if (s0 * kEstimateFloor > s1 || pass > 1) s1 = std::sqrt(blas::dot(n, v, v));

      bool replace = false;
      if (s0 * kEpsilon >= s1) {
        replace = true;
      } else if (s0 * kKeepShare < s1) {
        blas::scal(n, 1.0 / s1, v);
        break;
      } else {
        s0 = s1;
        if (pass >= 2) replace = true;
      }
      if (replace) {
        if (tries == kReplacements) return kEigOrthoFailed;
        blas::larnv_uniform(seed, n, v);
        ++tries;
        // Back to 0 so that the new vector's own norm is measured and it gets two passes as well.
        pass = 0;
      }
    }
  }
  return kEigOk;
}

int32_t EigOrtho_Previous(int32_t count, double* P, int32_t ldP, int32_t k, const double* Y, int32_t m,
                          double* work) {
  int32_t j = 0;
  while (j < count) {
    double* p = column(P, ldP, j);
    bool dropped = false;
    for (int pass = 0; pass < 3; ++pass) {
      if (k > 0) project_out(m, k, Y, m, p, work);
      if (j > 0) project_out(m, j, P, ldP, p, work);
      const double norm = blas::nrm2(m, p);
      if (norm < kVanished) {
        --count;
        // Nothing moves when the last vector vanished. Otherwise j stays, because the next vector
        // now sits in this slot.
        if (j >= count) return count;
        // The later vectors move down one slot; the ranges overlap.
        std::memmove(p, column(P, ldP, j + 1),
                     sizeof(double) * static_cast<std::size_t>(count - j) * static_cast<std::size_t>(ldP));
        dropped = true;
        break;
      }
      blas::scal(m, 1.0 / norm, p);
    }
    if (!dropped) ++j;
  }
  return count;
}
