/*
 * Solves for the top eigenpairs of a symmetric compressed-row matrix and deals with a tie between
 * the first two. A solve checks the matrix, tries its row sums as start vector, wraps it with a
 * power-of-two scale, and hands the solver a product that polls for interruption before it
 * multiplies. The caller then tests the two eigenvalues and, on a tie, either gets an error or
 * solves again on a dense matrix with a small constant added everywhere. Null values mean ones
 * throughout, so code that reads values must go through value_at or branch on null.
 */
#include "brontelk/src/spectral/centr_solver.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "brontelk/src/centrality/centr_messages.h"
#include "core/settings/ext_settings.h"
#include "eigen/csr_kernels.h"
#include "eigen/eig_codes.h"
#include "eigen/eig_solve_csr.h"
#include "host/host_block_guard.h"
#include "host/host_kernel.h"
#include "host/message_handler.h"
#include "host/status.h"

namespace {

// Shared by the tie test and the separation given to the solver; the two must agree, or the second
// eigenvalue may be too rough for the test.
constexpr double kTieWidth = 1e-8;
constexpr double kNothingStored = 1e20;
constexpr int32_t kPairs = 2;

int64_t caller_value(const GraphExtSettings* settings) {
  const HostMessageHandler* handler = settings->message_handler;
  return handler != nullptr && handler->get_context != nullptr
             ? handler->get_context(const_cast<HostMessageHandler*>(handler))
             : 0;
}

constexpr double kUnit = 1.0;

double value_at(const CsrMatrix& a, int64_t k) { return a.values != nullptr ? a.values[k] : kUnit; }

bool accepts(const CsrMatrix& a) {
  if (a.values != nullptr) return EigSolve_CsrAccepts(a.n, a.rowStarts, a.columnIndexes, a.values);
  // Only the presence of values is asked of the unit matrix's.
  return a.n >= 1 && Csr_IsWellFormed(a.n, a.n, a.rowStarts, a.columnIndexes, &kUnit);
}

// The largest row sum of magnitudes; with unit values that is the longest row, so rows of 2, 3 and
// 1 entries give 3.
double norm_inf(const CsrMatrix& a) {
  if (a.values != nullptr) return Csr_NormInf(a.n, a.rowStarts, a.values);
  int32_t longest = 0;
  for (int32_t i = 0; i < a.n; ++i) longest = std::max(longest, a.rowStarts[i + 1] - a.rowStarts[i]);
  return longest;
}

double smallest_magnitude(const CsrMatrix& a) {
  const int64_t entries = a.rowStarts[a.n];
  if (entries == 0) return kNothingStored;
  double smallest = kNothingStored;
  for (int64_t k = 0; k < entries; ++k) smallest = std::min(smallest, std::fabs(value_at(a, k)));
  return smallest;
}

}  // namespace

EigOptions* centr_solver_options(const GraphExtSettings* settings, int32_t n, int32_t maxIterations, int32_t* code) {
  int32_t made = kEigOk;
  EigOptions* options = EigOptions_Create(settings->pool, caller_value(settings), &made);
  if (options == nullptr) {
    *code = centr_solver_code(made);
    return nullptr;
  }
  // Order 1 has a single eigenpair, so only one is asked for. An iteration limit of 0 leaves the
  // solver's own product limit in place.
  int32_t set = EigOptions_SetChar(options, kEigOptionTarget, 'L');
  if (set == kEigOk) set = EigOptions_SetInt(options, kEigOptionEigenpairs, n < kPairs ? n : kPairs);
  if (set == kEigOk && maxIterations != 0) set = EigOptions_SetInt(options, kEigOptionProductLimit, maxIterations);
  if (set != kEigOk) {
    EigOptions_Free(&options);
    *code = centr_solver_code(set);
    return nullptr;
  }
  *code = kStatusOk;
  return options;
}

int32_t centr_solver_code(int32_t solverCode) {
  switch (solverCode) {
    case kEigOk: return kStatusOk;
    case kEigNoMemory: return kStatusOutOfMemory;
    case kEigNotConverged: return kMessageNoConvergence;
    case kStatusInterrupted: return kStatusInterrupted;
    default: return kStatusBadArgument;
  }
}

CentrCsr centr_csr(const CsrMatrix& a) {
  const bool unit = a.values == nullptr || Csr_ValuesAreUnit(a.rowStarts[a.n], a.values);
  double largest = 0.0;
  if (!unit) {
    for (int64_t k = 0; k < a.rowStarts[a.n]; ++k) largest = std::max(largest, std::fabs(a.values[k]));
  }
  // A largest magnitude of 10 has binary exponent 3, so the scale is 1/8 and the solver sees 1.25.
  // An all-zero or infinite largest value has no usable exponent and keeps the scale 1.
  const bool scaled = largest > 0.0 && std::isfinite(largest);
  return CentrCsr{a, unit, scaled ? std::scalbn(1.0, -std::ilogb(largest)) : 1.0};
}

void centr_csr_multiply(const CentrCsr& a, const double* x, double* y) {
  const CsrMatrix& m = a.matrix;
  if (a.unit) {
    Csr_MatvecUnit(m.n, m.rowStarts, m.columnIndexes, x, y);
  } else {
    Csr_Matvec(m.n, m.rowStarts, m.columnIndexes, m.values, x, y);
  }
  // The scale is applied to the result rather than to the values, so the caller's arrays stay
  // untouched.
  if (a.scale != 1.0) {
    for (int32_t i = 0; i < m.n; ++i) y[i] *= a.scale;
  }
}

int32_t centr_polled_product(void* polled, const double* x, double* y) {
  const auto* p = static_cast<const PolledProduct*>(polled);
  if (GraphExtSettings_Interrupted(p->settings)) return kStatusInterrupted;
  return p->product(p->context, x, y);
}

// The eigenvalues returned are those of the scaled matrix, not of A; the tie test is relative, so
// it is unaffected, and the eigenvectors are the same for both.
int32_t centr_solve_csr(const GraphExtSettings* settings, const CsrMatrix& a, double* sums, const EigOptions* options,
                        double* eigenvalues, double* out) {
  if (!accepts(a)) return kStatusBadArgument;
  // The row sums follow the check because they walk the row starts unguarded. When a negative
  // value stops them, sums is left partly filled and no start vector is passed.
  const double* start = sums != nullptr && centr_row_sums(a, sums) ? sums : nullptr;
  CentrCsr matrix = centr_csr(a);
  auto multiply = [](void* csr, const double* x, double* y) {
    centr_csr_multiply(*static_cast<const CentrCsr*>(csr), x, y);
    return kStatusOk;
  };
  PolledProduct polled{settings, multiply, &matrix};
  double residuals[kPairs];
  // The norm must carry the same scale as the product, since the tie separation is derived from
  // it.
  const double norm = norm_inf(a) * matrix.scale;
  return centr_solver_code(EigSolve_OperatorGuided(a.n, a.rowStarts[a.n], norm, centr_polled_product, &polled,
                                                   centr_guide(start, norm), options, eigenvalues, out, residuals));
}

bool centr_top_pair_tied(int32_t n, const double* eigenvalues) {
  const double larger = std::max(std::fabs(eigenvalues[0]), std::fabs(eigenvalues[1]));
  // Eigenvalues 5 and 5.00000001 differ by 1e-8, within the width of 5e-8, and are tied; 3 and -3
  // differ by 6 and are not, although their magnitudes match.
  return n > 1 && std::fabs(eigenvalues[0] - eigenvalues[1]) <= kTieWidth * larger;
}

EigGuide centr_guide(const double* start, double norm) { return EigGuide{start, kTieWidth * norm}; }

bool centr_row_sums(const CsrMatrix& a, double* sums) {
  for (int32_t i = 0; i < a.n; ++i) {
    double sum = 0.0;
    for (int32_t k = a.rowStarts[i]; k < a.rowStarts[i + 1]; ++k) {
      const double value = value_at(a, k);
      if (value < 0.0) return false;
      sum += value;
    }
    sums[i] = sum;
  }
  return true;
}

int32_t centr_tie_answer(const GraphExtSettings* settings, int32_t printLevel, double perturbation,
                         const char16_t* name) {
  // Written as a negation so that a NaN perturbation also ends in the error.
  if (!(perturbation > 0.0)) {
    centr_report_text(settings, kLevelError, kMessageEigenNotUnique, name);
    return kMessageEigenNotUnique;
  }
  if (printLevel > 0) centr_report_text(settings, kLevelWarning, kMessageEigenPerturbed, name);
  return kStatusOk;
}

// The matrix is walked here without a check, so it must already have been accepted, as it is after
// a successful centr_solve_csr.
int32_t centr_solve_perturbed(const GraphExtSettings* settings, const CsrMatrix& a, double perturbation,
                              const EigOptions* options, double* out) {
  const int32_t n = a.n;
  // The row starts are 32-bit, so n² must be too; from n = 46341 it is not.
  const int64_t entries = int64_t{n} * n;
  if (entries > std::numeric_limits<int32_t>::max()) return kStatusOutOfMemory;
  HostPool* pool = settings->pool;
  HostBlockGuard startBlock(pool, host_pool_alloc(pool, (static_cast<size_t>(n) + 1) * sizeof(int32_t), false));
  HostBlockGuard indexBlock(pool, startBlock ? host_pool_alloc(pool, static_cast<size_t>(entries) * sizeof(int32_t), false) : nullptr);
  HostBlockGuard valueBlock(pool, indexBlock ? host_pool_alloc(pool, static_cast<size_t>(entries) * sizeof(double), false) : nullptr);
  // Each block is requested only if the one before it was obtained, so testing the last covers all
  // three.
  if (!valueBlock) return kStatusOutOfMemory;
  auto* fullStarts = static_cast<int32_t*>(startBlock.get());
  auto* fullIndexes = static_cast<int32_t*>(indexBlock.get());
  auto* fullValues = static_cast<double*>(valueBlock.get());
  // With a smallest magnitude of 0.5 and a perturbation of 0.1, each place starts at 0.05; a
  // stored 0.5 becomes 0.55 and an absent entry stays 0.05.
  const double shift = perturbation * smallest_magnitude(a);
  // The product fits 32 bits even at i = n because n² was bounded above.
  for (int32_t i = 0; i <= n; ++i) fullStarts[i] = i * n;
  for (int64_t k = 0; k < entries; ++k) {
    fullIndexes[k] = static_cast<int32_t>(k % n);
    fullValues[k] = shift;
  }
  for (int32_t i = 0; i < n; ++i) {
    for (int32_t k = a.rowStarts[i]; k < a.rowStarts[i + 1]; ++k)
      fullValues[int64_t{i} * n + a.columnIndexes[k]] += value_at(a, k);
  }
  double eigenvalues[kPairs];
  // No scratch is given for row sums, so no start vector is passed. The eigenvalues are dropped,
  // and a tie is not tested for again.
  return centr_solve_csr(settings, CsrMatrix{n, fullStarts, fullIndexes, fullValues}, nullptr, options, eigenvalues,
                         out);
}
