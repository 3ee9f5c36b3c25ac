#include <algorithm>
#include <cmath>
#include <cstdint>

#include "eigen/blas_lapack.h"
#include "eigen/davidson_run.h"
#include "eigen/eig_codes.h"
#include "eigen/orthonormalize.h"

namespace {

// Random columns that close a block with a separation to tell: a single
// Krylov sequence holds one direction of an eigenvalue that repeats, and a
// few steps from a random vector bring in the others.
constexpr int32_t kRandomSteps = 3;

// Column first of V: the caller's start when it has a length, else random.
void start_vector(DavidsonRun* run, int32_t first, const double* start) {
  const int32_t n = run->n;
  double* v = column(run->V, n, first);
  if (start != nullptr) {
    blas::copy(n, start, v);
    const double length = blas::nrm2(n, v);
    if (length > 0.0 && std::isfinite(length)) {
      blas::scal(n, 1.0 / length, v);
      return;
    }
  }
  blas::larnv_uniform(run->seed, n, v);
  blas::scal(n, 1.0 / blas::nrm2(n, v), v);
}

// Columns first + 1 … end − 1 of V, each the product of the one before it
// made orthonormal to all before it, and the products of columns first …
// end − 1 in W; column first is in place and orthonormal already.
int32_t krylov_sequence(DavidsonRun* run, int32_t first, int32_t end) {
  EigProblem* problem = run->problem;
  const int32_t n = run->n;
  for (int32_t i = first + 1; i < end; ++i) {
    int32_t code = EigProblem_Apply(problem, column(run->V, n, i - 1), column(run->V, n, i));
    if (code != 0) return code;
    blas::copy(n, column(run->V, n, i), column(run->W, n, i - 1));
    code = EigOrtho_Vectors(i, i, run->V, run->seed, n, run->scratch);
    if (code != kEigOk) return code;
  }
  return EigProblem_Apply(problem, column(run->V, n, end - 1), column(run->W, n, end - 1));
}

}  // namespace

int32_t Davidson_StartBlock(DavidsonRun* run, int32_t s) {
  EigProblem* problem = run->problem;
  const int32_t n = run->n;
  const int32_t random = problem->separation > 0.0 ? std::min(kRandomSteps, s / 2) : 0;
  start_vector(run, 0, problem->start);
  int32_t code = krylov_sequence(run, 0, s - random);
  if (code != kEigOk) return code;
  if (random > 0) {
    start_vector(run, s - random, nullptr);
    code = EigOrtho_Vectors(s - random, s - random, run->V, run->seed, n, run->scratch);
    if (code != kEigOk) return code;
    code = krylov_sequence(run, s - random, s);
    if (code != kEigOk) return code;
  }
  run->m = s;
  if (s == 1) {
    run->H[0] = blas::dot(n, run->V, run->W);
  } else {
    for (int32_t i = 0; i < s; ++i) {
      blas::gemv('T', n, s - i, 1.0, column(run->V, n, i), n, column(run->W, n, i), 0.0,
                 column(run->H, run->ncv, i) + i);
    }
  }
  return Davidson_RayleighRitz(run);
}
