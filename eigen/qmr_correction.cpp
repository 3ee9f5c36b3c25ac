/*
 * Computes the next basis vector of a Davidson iteration by roughly solving a linear system for a
 * correction. Davidson_Correct takes x and r from column m of V and W, lets solve_correction work
 * in five n-long parts of the scratch area, and then overwrites x with the result. Breakdown, the
 * estimates or the step cap end the solve with success; a failing product alone passes an error
 * code up.
 */
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "eigen/blas_lapack.h"
#include "eigen/davidson_run.h"
#include "eigen/eig_codes.h"

namespace {

constexpr double kEpsilon = 1.110223024625157e-16;
constexpr double kLargestStep = 9007199254740988.0;  // 2^53 - 4
constexpr int64_t kLeastInnerCap = 3000;

struct QmrOutcome {
  int64_t iterations;
  bool estimated;
  double residual_estimate;
};

// Symmetric QMR on (I - xxᵀ)(A - θI) t = -r from t = 0, with the running
// estimates of the updated eigenvalue and residual that decide when the
// correction is good enough for the outer iteration. t, delta, q, d, w are
// n-vectors of scratch.
int32_t solve_correction(DavidsonRun* run, double theta, const double* x, const double* r, double rho, double* t,
                         double* delta, double* q, double* d, double* w, QmrOutcome* out) {
  EigProblem* problem = run->problem;
  const int32_t n = run->n;
  const double ritzNorm = problem->largest_ritz;
  // A largest Ritz value of 9 and a tolerance of 1e-6 give 5e-6; from 1e12 on, a hundredth of rho
  // is used instead.
  const double t1 = ritzNorm < 1e12 ? ritzNorm * problem->tolerance / 1.8 : 0.01 * rho;
  const double t2 = problem->nev > 1 ? std::max(t1, 0.1 * rho) : t1;
  const int64_t cap = std::max(kLeastInnerCap, problem->product_limit - problem->product_count);
  const bool smallest = problem->target_end != 'L';

  blas::copy(n, r, q);
  blas::copy(n, r, d);
  double pi = blas::dot(n, r, r);
  double tau = rho;
  double thetaPrev = 0.0;
  double estimatePrev = theta;
  double g1 = 0.0, g2 = 0.0, g3 = 0.0, g4 = 0.0, g5 = 0.0;
  *out = QmrOutcome{0, false, 0.0};

  for (;;) {
    const int32_t code = EigProblem_Apply(problem, d, w);
    if (code != 0) return code;
    blas::axpy(n, -theta, d, w);
    // Takes out the part of w along x, which requires x to have unit length.
    blas::axpy(n, -blas::dot(n, x, w), x, w);

    const double sigma = blas::dot(n, d, w);
    if (sigma == 0.0) break;
    const double alpha = pi / sigma;
    if (std::fabs(alpha) < kEpsilon || std::fabs(alpha) > kLargestStep) break;

    blas::axpy(n, -alpha, w, q);
    const double big = blas::nrm2(n, q) / tau;
    // For example, big = 0.75 gives cs = 0.8 and tauNew = 0.6 · tau; big · cs is at most 1, so tau
    // does not grow.
    const double cs = 1.0 / std::sqrt(1.0 + big * big);
    const double tauNew = tau * big * cs;
    const double gamma = cs * cs * thetaPrev * thetaPrev;
    const double eta = alpha * cs * cs;
    // The first step assigns t and delta, whose scratch memory holds old data until then, so
    // neither needs clearing.
    if (out->iterations == 0) {
      blas::copy(n, d, delta);
      blas::scal(n, eta, delta);
      blas::copy(n, delta, t);
    } else {
      blas::scal(n, gamma, delta);
      blas::axpy(n, eta, d, delta);
      blas::axpy(n, 1.0, delta, t);
    }
    ++out->iterations;

    if (tauNew < t1 || pi == 0.0) break;

    g1 = gamma * g1 + pi * eta;
    g2 = gamma * (g2 + g3);
    g3 = gamma * gamma * g3 + sigma * eta * eta;
    g4 = g4 + 2.0 * g2 + g3;
    g5 = g5 - g1;

    const double normSq = 1.0 + blas::dot(n, t, t);
    const double shift = (2.0 * g5 + g4) / (1.0 + normSq);
    const double e2 = (g5 * g5 + tauNew * tauNew) / normSq - shift * shift;
    const double eps = e2 < 0.0 ? std::sqrt(tauNew * tauNew / normSq) : std::sqrt(e2);
    const double beta = std::max(0.9878, std::sqrt(tauNew / tau));
    const double estimate = theta + shift;
    // Stored before the stop tests below, so it belongs to the t they leave. A stop at the tauNew
    // test above keeps the estimate of the step before, or none on the first step.
    out->estimated = true;
    out->residual_estimate = eps;

    const double scaled = beta * std::sqrt(normSq);
    if (eps * scaled >= tauNew) break;
    if (std::max(scaled * tauNew, t2) > eps) break;
    // The estimate is expected to sink toward the smallest end and to rise toward the largest; a
    // move the other way ends the solve.
    if (smallest ? estimate > estimatePrev : estimate < estimatePrev) break;
    if (out->iterations >= cap) break;

    const double piNew = blas::dot(n, q, q);
    blas::scal(n, piNew / pi, d);
    blas::axpy(n, 1.0, q, d);
    pi = piNew;
    tau = tauNew;
    thetaPrev = big;
    estimatePrev = estimate;
  }
  return kEigOk;
}

}  // namespace

int32_t Davidson_Correct(DavidsonRun* run, int32_t j, double rho) {
  const int32_t n = run->n;
  double* x = column(run->V, n, run->m);
  const double* r = column(run->W, n, run->m);
  double* t = run->scratch;
  QmrOutcome outcome{};
  const int32_t code = solve_correction(run, run->theta[j], x, r, rho, t, t + n, t + 2 * static_cast<int64_t>(n),
                                        t + 3 * static_cast<int64_t>(n), t + 4 * static_cast<int64_t>(n), &outcome);
  if (code != kEigOk) return code;
  // A breakdown before the first step leaves no t to copy, so a random vector takes the column
  // instead.
  if (outcome.iterations == 0) {
    blas::larnv_uniform(run->seed, n, x);
  } else {
    blas::copy(n, t, x);
  }
  run->residuals[j] = outcome.estimated ? outcome.residual_estimate : rho;
  return kEigOk;
}
