#include <algorithm>
#include <cstdint>
#include <cstring>

#include "eigen/blas_lapack.h"
#include "eigen/davidson_run.h"
#include "eigen/eig_codes.h"
#include "eigen/orthonormalize.h"

namespace {

// columns 0 … K − 1 of a (n × m, leading dimension n) become a·Y[:, 0 … K − 1],
// a row block at a time through the scratch area.
void rotate_basis(DavidsonRun* run, double* a, int32_t K) {
  const int32_t n = run->n;
  const int32_t b = static_cast<int32_t>(std::min<int64_t>(run->f / K, n));
  for (int32_t first = 0; first < n; first += b) {
    const int32_t rows = std::min(b, n - first);
    blas::gemm('N', 'N', rows, K, run->m, 1.0, a + first, n, run->Y, run->m, 0.0, run->scratch, b);
    for (int32_t c = 0; c < K; ++c) blas::copy(rows, column(run->scratch, b, c), column(a, n, c) + first);
  }
}

}  // namespace

int32_t Davidson_Restart(DavidsonRun* run) {
  const int32_t m = run->m;
  const int32_t ncv = run->ncv;
  const int32_t k0 = std::min(run->problem->restart_size, m);

  int32_t p = 0;
  if (run->retained) {
    p = EigOrtho_Previous(1, run->P, ncv, k0, run->Y, m, run->scratch);
    if (p == 1) blas::copy(m, run->P, column(run->Y, m, k0));
  }
  const int32_t K = k0 + p;

  rotate_basis(run, run->V, K);
  rotate_basis(run, run->W, K);

  double* hkk = run->H + k0 + static_cast<std::ptrdiff_t>(k0) * ncv;
  if (p == 1) {
    // The retained direction's Rayleigh quotient; the kept Ritz vectors are
    // orthogonal to it, so it is the one off-Ritz entry of the new H.
    blas::symm('L', 'L', m, 1, 1.0, run->H, ncv, run->P, m, 0.0, run->scratch, m);
    blas::gemm('T', 'N', 1, 1, m, 1.0, run->P, m, run->scratch, m, 0.0, hkk, ncv);
    run->theta[k0] = *hkk;
  }

  for (int32_t i = 0; i < k0; ++i) {
    double* h = column(run->H, ncv, i);
    h[i] = run->theta[i];
    for (int32_t r = i + 1; r < K; ++r) h[r] = 0.0;
  }
  std::memset(run->Y, 0, sizeof(double) * static_cast<std::size_t>(K) * static_cast<std::size_t>(K));
  for (int32_t i = 0; i < K; ++i) run->Y[i + static_cast<std::ptrdiff_t>(i) * K] = 1.0;
  run->m = K;
  return kEigOk;
}
