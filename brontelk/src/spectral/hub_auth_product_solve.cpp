/*
 * Finds the two top eigenpairs of MᵀM while applying M and its transpose one after the other, so
 * the product is normally not stored. The entry function compacts both matrices, bounds the norm
 * of the product and gives the solver that bound and, where possible, a starting vector. Only when
 * the top two eigenvalues tie and a perturbation is allowed does it form the product and solve
 * again. The caller's mark and dense arrays serve as scratch, with dense passing from the norm
 * step to the solver and later to the forming of the product.
 */
#include "brontelk/src/spectral/hub_auth_product_solve.h"

#include <algorithm>
#include <cmath>

#include "brontelk/src/spectral/centr_solver.h"
#include "core/settings/ext_settings.h"
#include "core/sparse_matrix/sparse_matrix.h"
#include "eigen/csr_product_ata.h"
#include "eigen/eig_codes.h"
#include "eigen/eig_solve_csr.h"
#include "host/host_block_guard.h"
#include "host/host_kernel.h"
#include "host/status.h"

namespace {

// y = Sᵀ·(S·x) with S and Sᵀ in compressed rows.
struct ProductOfRows {
  CentrCsr rows;        // S
  CentrCsr transposed;  // Sᵀ
  double* between;      // S·x
};

int32_t multiply(void* product, const double* x, double* y) {
  const auto* p = static_cast<const ProductOfRows*>(product);
  // The second pass reads what the first left in between, so one ProductOfRows cannot serve two
  // multiplications at the same time.
  centr_csr_multiply(p->rows, x, p->between);
  centr_csr_multiply(p->transposed, p->between, y);
  return kStatusOk;
}

// An upper bound of ‖MᵀM‖∞, exact when M holds no negative value: the
// largest entry of |M|ᵀ·(|M|·1). row_sums and column_sums are n-vectors.
double product_norm(const CsrMatrix& M, double* row_sums, double* column_sums) {
  // The first pass builds |M|·1 and the second spreads it over the columns. For M with rows (1, 2)
  // and (0, 3), the row sums are 3 and 3 and the column sums 1·3 = 3 and 2·3 + 3·3 = 15, so the
  // result is 15. MᵀM has rows (1, 2) and (2, 13), whose larger row sum is also 15.
  const int32_t n = M.n;
  std::fill(column_sums, column_sums + n, 0.0);
  for (int32_t i = 0; i < n; ++i) {
    double sum = 0.0;
    for (int32_t k = M.rowStarts[i]; k < M.rowStarts[i + 1]; ++k) sum += std::fabs(M.values[k]);
    row_sums[i] = sum;
  }
  for (int32_t i = 0; i < n; ++i) {
    for (int32_t k = M.rowStarts[i]; k < M.rowStarts[i + 1]; ++k)
      column_sums[M.columnIndexes[k]] += std::fabs(M.values[k]) * row_sums[i];
  }
  double norm = 0.0;
  for (int32_t j = 0; j < n; ++j) norm = std::max(norm, column_sums[j]);
  return norm;
}

// P formed and perturbed, for a tie.
int32_t solve_perturbed_product(const GraphExtSettings* settings, const SparseMatrix* M, double perturbation,
                                const EigOptions* options, double* out, int32_t* mark, double* dense) {
  const int32_t n = M->majorDim;
  int32_t entries = 0;
  int32_t* starts = nullptr;
  int32_t* indexes = nullptr;
  double* values = nullptr;
  const int32_t formed = Csr_ProductAtA(n, n, SparseMatrix_Starts(M), SparseMatrix_Indexes(M), SparseMatrix_Values(M),
                                        &entries, &starts, &indexes, &values, dense, mark, settings->pool);
  // The product routine returns solver codes, which are translated before they reach a caller that
  // expects status codes.
  if (formed != kEigOk) return centr_solver_code(formed);
  // The product's three arrays are one block, held through its values.
  HostBlockGuard product(settings->pool, values);
  return centr_solve_perturbed(settings, CsrMatrix{n, starts, indexes, values}, perturbation, options, out);
}

}  // namespace

int32_t GraphCentr_HubAuthProductSolve(const GraphExtSettings* settings, int32_t maxIterations, int32_t printLevel,
                                       double perturbation, const char16_t* name, SparseMatrix* M, SparseMatrix* Mt,
                                       double* out, int32_t* mark, double* dense, bool* tied) {
  // Cleared ahead of the checks, so the caller reads a defined value even after an early return.
  if (tied != nullptr) *tied = false;
  if (out == nullptr) return kStatusOk;
  if (settings == nullptr || settings->pool == nullptr || M == nullptr || Mt == nullptr || mark == nullptr ||
      dense == nullptr || M->majorDim != M->minorDim || Mt->majorDim != M->majorDim || M->majorDim < 1) {
    return kStatusBadArgument;
  }
  // The compressed rows built below are described by their starts alone, without separate lengths,
  // so the entries must lie without gaps first.
  int32_t code = SparseMatrix_Compact(M);
  if (code == kStatusOk) code = SparseMatrix_Compact(Mt);
  if (code != kStatusOk) return code;
  const int32_t n = M->majorDim;
  HostBlockGuard between(settings->pool, host_pool_alloc(settings->pool, sizeof(double) * static_cast<size_t>(n), false));
  if (!between) return kStatusOutOfMemory;
  EigOptions* options = centr_solver_options(settings, n, maxIterations, &code);
  if (options == nullptr) return code;
  const CsrMatrix rows{n, SparseMatrix_Starts(M), SparseMatrix_Indexes(M), SparseMatrix_Values(M)};
  const CsrMatrix transposed{n, SparseMatrix_Starts(Mt), SparseMatrix_Indexes(Mt), SparseMatrix_Values(Mt)};
  ProductOfRows product{centr_csr(rows), centr_csr(transposed), static_cast<double*>(between.get())};
  PolledProduct polled{settings, multiply, &product};
  // The buffer between is free until the solve starts, so it holds the row sums here. The norm is
  // that of the matrix inside product.rows, so the scale of each of the two factors is multiplied
  // back in.
  const double norm = product_norm(product.rows.matrix, product.between, dense) * product.rows.scale *
                      product.transposed.scale;
  // Without a negative value, |M|ᵀ·(|M|·1) is P·1: the row sums to start from.
  const double* values = SparseMatrix_Values(M);
  const bool nonnegative = std::none_of(values, values + M->entryCount, [](double v) { return v < 0.0; });
  double eigenvalues[2];
  double residuals[2];
  // dense still holds the column sums from product_norm and is the starting vector here, so
  // nothing may overwrite it between the two calls. With a negative value present those sums are
  // not P·1, and null is passed instead.
  code = centr_solver_code(EigSolve_OperatorGuided(n, M->entryCount, norm, centr_polled_product, &polled,
                                                   centr_guide(nonnegative ? dense : nullptr, norm), options,
                                                   eigenvalues, out, residuals));
  // The eigenvalues are compared only after a successful solve. A perturbed solve then writes its
  // vectors over those already in out.
  if (code == kStatusOk && centr_top_pair_tied(n, eigenvalues)) {
    if (tied != nullptr) *tied = true;
    code = centr_tie_answer(settings, printLevel, perturbation, name);
    if (code == kStatusOk) code = solve_perturbed_product(settings, M, perturbation, options, out, mark, dense);
  }
  // Once the options exist no path returns before this line, so they are freed on success and
  // failure alike.
  EigOptions_Free(&options);
  return code;
}
