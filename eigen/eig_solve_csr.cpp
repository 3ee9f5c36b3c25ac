/*
 * Checks a caller's matrix or operator, chooses how large the Davidson search space should be, and
 * runs the iteration. The stored-matrix entries validate the arrays first, then measure the norm
 * and pick a serial or parallel callback. The operator entries take the norm and entry count on
 * the caller's word and pass its callback on. Both routes meet in run_sized, which turns those
 * figures into sizes, fills the problem record and hands it to the solver.
 */
#include "eigen/eig_solve_csr.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "eigen/csr_kernels.h"
#include "eigen/csr_matvec_parallel.h"
#include "eigen/davidson.h"
#include "eigen/eig_codes.h"
#include "eigen/eig_matvec.h"
#include "eigen/eig_problem.h"

namespace {

struct Sizes {
  int32_t nev;
  int32_t ncv;
  int32_t restart;
  int32_t block;  // initial block size s
};

// The cast truncates, so this rounds correctly only for values that are not negative, as the sizes
// here are.
int32_t round_half(double value) { return static_cast<int32_t>(value + 0.5); }

// With n = 1000, one eigenpair and norm 1, ncv is 15, d is 6, and restart and block are both 6.
// Raising the norm to 5000 changes only the block, to 11.
Sizes size_search_space(int32_t n, int64_t entries, int32_t eigenpairs, double norm) {
  Sizes z{};
  z.nev = std::min(eigenpairs, n);
  // Widened so that 5 * nev cannot overflow before the result is capped at n.
  const int64_t nev = z.nev;
  int64_t ncv;
  if (nev < 5) {
    ncv = norm > 1e10 ? nev + 19 : 2 * nev + 13;
  } else if (nev < 20) {
    ncv = 5 * nev;
  } else {
    // Average stored entries per row: 4000 entries in 1000 rows give 4.0, which counts as sparse.
    const bool sparse = static_cast<double>(entries) / static_cast<double>(n) < 4.9;
    ncv = sparse && norm < 1e8 ? 3 * nev : 5 * nev;
  }
  z.ncv = static_cast<int32_t>(std::min<int64_t>(ncv, n));
  const int32_t d = std::max(z.nev, round_half(0.4 * z.ncv));
  // The outer max matters for n of 1 or 2, where n - 2 is not positive. When nearly all eigenpairs
  // are wanted, restart can be smaller than nev: n = 10 with nev = 10 gives 8.
  z.restart = std::max(1, std::min(n - 2, d));
  // The tests on nev and n make n - 2 at least nev and at least 1, so the cap below cannot cut the
  // block under the eigenpairs sought.
  if (norm > 1000 && norm < 1e10 && d < 50 && z.nev < n - 1 && n > 2) {
    z.block = std::min(std::max(z.nev, round_half(0.75 * z.ncv)), n - 2);
  } else {
    z.block = d;
  }
  return z;
}

// Sizes the search space from the matrix's order, stored entries and
// infinity norm, and runs the iteration through the given callback.
int32_t run_sized(int32_t n, int64_t entries, double norm, EigMatvecFn matvec, void* context, const EigGuide& guide,
                  const EigOptions* options, double* eigenvalues, double* eigenvectors, double* residuals,
                  int64_t* products) {
  const Sizes z = size_search_space(n, entries, options->eigenpair_count, norm);
  // Zeroed so that the product count starts at 0; fields not assigned below are left for
  // EigSolve_Run to set.
  EigProblem problem{};
  problem.n = n;
  problem.nev = z.nev;
  problem.ncv = z.ncv;
  problem.restart_size = z.restart;
  problem.stagnation_reference = norm;
  problem.matvec = matvec;
  problem.context = context;
  problem.start = guide.start;
  problem.separation = guide.separation;
  const int32_t code = EigSolve_Run(options, &problem, z.block, eigenvalues, eigenvectors, residuals);
  // Written whatever the code, so a failed run still reports the products it spent.
  if (products != nullptr) *products = problem.product_count;
  return code;
}

}  // namespace

bool EigSolve_CsrAccepts(int32_t n, const int32_t* rowStarts, const int32_t* columnIndexes, const double* values) {
  // The structure check must come first, because the loop below trusts rowStarts[n] as the number
  // of values to read.
  if (n < 1 || !Csr_IsWellFormed(n, n, rowStarts, columnIndexes, values)) return false;
  // A value that is not finite would end in NaN pairs reported as converged.
  for (int32_t k = 0; k < rowStarts[n]; ++k) {
    if (!std::isfinite(values[k])) return false;
  }
  return true;
}

int32_t EigSolve_Csr(int32_t n, const int32_t* rowStarts, const int32_t* columnIndexes, const double* values,
                     const EigOptions* options, double* eigenvalues, double* eigenvectors, double* residuals) {
  return EigSolve_CsrCounting(n, rowStarts, columnIndexes, values, options, eigenvalues, eigenvectors, residuals,
                              nullptr);
}

int32_t EigSolve_CsrCounting(int32_t n, const int32_t* rowStarts, const int32_t* columnIndexes, const double* values,
                             const EigOptions* options, double* eigenvalues, double* eigenvectors,
                             double* residuals, int64_t* products) {
  // Set before the checks, so a rejected call reports 0.
  if (products != nullptr) *products = 0;
  if (options == nullptr || eigenvalues == nullptr || eigenvectors == nullptr || residuals == nullptr ||
      options->eigenpair_count < 1 || !EigSolve_CsrAccepts(n, rowStarts, columnIndexes, values)) {
    return kEigRejected;
  }
  // Both contexts live in this frame and only borrow the caller's arrays, which is enough because
  // the solve ends before the return.
  CsrMatrix matrix{n, rowStarts, columnIndexes, values};
  CsrMatvecContext parallel{&matrix, options};
  const bool serial = options->thread_count == 1;
  // Callback and context must be chosen by the same flag: each callback casts its context to its
  // own type, and the parallel one gets the options along with the matrix.
  return run_sized(n, rowStarts[n], Csr_NormInf(n, rowStarts, values), serial ? EigMatvec_Csr : EigMatvec_CsrParallel,
                   serial ? static_cast<void*>(&matrix) : static_cast<void*>(&parallel), EigGuide{nullptr, 0.0},
                   options, eigenvalues, eigenvectors, residuals, products);
}

int32_t EigSolve_Operator(int32_t n, int64_t entries, double norm, EigMatvecFn matvec, void* context,
                          const EigOptions* options, double* eigenvalues, double* eigenvectors, double* residuals) {
  return EigSolve_OperatorGuided(n, entries, norm, matvec, context, EigGuide{nullptr, 0.0}, options, eigenvalues,
                                 eigenvectors, residuals);
}

int32_t EigSolve_OperatorGuided(int32_t n, int64_t entries, double norm, EigMatvecFn matvec, void* context,
                                const EigGuide& guide, const EigOptions* options, double* eigenvalues,
                                double* eigenvectors, double* residuals) {
  // The negated comparison on the separation also refuses NaN, which a plain test for below zero
  // would let through. The guide's start vector needs no check, since null, zero or non-finite
  // ones give way to a random start.
  if (options == nullptr || eigenvalues == nullptr || eigenvectors == nullptr || residuals == nullptr || n < 1 ||
      options->eigenpair_count < 1 || matvec == nullptr || entries < 0 || !std::isfinite(norm) || norm < 0.0 ||
      !(guide.separation >= 0.0)) {
    return kEigRejected;
  }
  return run_sized(n, entries, norm, matvec, context, guide, options, eigenvalues, eigenvectors, residuals, nullptr);
}
