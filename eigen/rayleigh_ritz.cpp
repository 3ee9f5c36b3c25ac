#include <cmath>
#include <cstdint>

#include "eigen/blas_lapack.h"
#include "eigen/davidson_run.h"
#include "eigen/eig_codes.h"

int32_t Davidson_Syevd(DavidsonRun* run, int32_t order, double* a, int32_t lda, double* w) {
  // LAPACK's documented minimum for jobz 'V' is 1 + 6m + 2m² doubles and
  // 3 + 5m integers; the doubles get the rest of the scratch area, so DSYEVD
  // runs its blocked code as with its own workspace query.
  const int64_t m = order;
  const int32_t liwork = static_cast<int32_t>(3 + 5 * m);
  const int64_t iworkDoubles = (liwork + 1) / 2;
  const int64_t lwork = run->f - iworkDoubles;
  if (lwork < 1 + 6 * m + 2 * m * m) return kEigLapackFailed;
  const int32_t lworkArg = static_cast<int32_t>(lwork);
  int32_t* iwork = reinterpret_cast<int32_t*>(run->scratch + lwork);
  int32_t info = 0;
  dsyevd_("V", "L", &order, a, &lda, w, run->scratch, &lworkArg, iwork, &liwork, &info, 1, 1);
  return info == 0 ? kEigOk : kEigLapackFailed;
}

int32_t Davidson_RayleighRitz(DavidsonRun* run) {
  EigProblem* problem = run->problem;
  const int32_t m = run->m;
  // For the largest end the problem of -H puts the most wanted pair first too.
  const double sign = problem->target_end == 'L' ? -1.0 : 1.0;
  for (int32_t j = 0; j < m; ++j) {
    const double* from = column(run->H, run->ncv, j);
    double* to = column(run->Y, m, j);
    for (int32_t i = j; i < m; ++i) to[i] = sign * from[i];
  }
  const int32_t code = Davidson_Syevd(run, m, run->Y, m, run->theta);
  if (code != kEigOk) return code;
  problem->largest_ritz =
      std::fmax(problem->largest_ritz, std::fmax(std::fabs(run->theta[m - 1]), std::fabs(run->theta[0])));
  if (sign < 0) {
    for (int32_t i = 0; i < m; ++i) run->theta[i] = -run->theta[i];
  }
  return kEigOk;
}
