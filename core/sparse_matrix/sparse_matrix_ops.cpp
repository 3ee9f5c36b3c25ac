/*
 * Multiplies a matrix by a vector and tests compressed rows for symmetry. Both products share one
 * argument check and, for row-majored matrices, the same loop of line sums. A col-majored product
 * instead scatters each column into the result. The products trust the stored indexes and vector
 * sizes, whereas the symmetry test checks each index before following it.
 */
#include <cmath>

#include "core/sparse_matrix/sparse_matrix.h"
#include "host/status.h"

namespace {

// Missing arrays are accepted only where the counts say they are not needed: lengths without
// lines, indexes and values without entries.
bool can_multiply(const SparseMatrix* matrix, const double* x, const double* y) {
  return matrix != nullptr && x != nullptr && y != nullptr && matrix->starts != nullptr &&
         (matrix->majorDim == 0 || matrix->lengths != nullptr) &&
         (matrix->entryCount == 0 || (matrix->indexes != nullptr && matrix->values != nullptr));
}

// Results are written while x is still being read, so x and y must not overlap. An empty line
// gives 0.
void multiply_lines(const SparseMatrix* matrix, const double* x, double* y) {
  const int32_t* starts = matrix->starts;
  const int32_t* lengths = matrix->lengths;
  const int32_t* indexes = matrix->indexes;
  const double* values = matrix->values;
  for (int32_t i = 0; i < matrix->majorDim; ++i) {
    double sum = 0.0;
    for (int32_t k = starts[i]; k < starts[i] + lengths[i]; ++k) sum += values[k] * x[indexes[k]];
    y[i] = sum;
  }
}

}  // namespace

int32_t SparseMatrix_MultiplyLines(const SparseMatrix* matrix, const double* x, double* y) {
  if (!can_multiply(matrix, x, y)) return kStatusBadArgument;
  multiply_lines(matrix, x, y);
  return kStatusOk;
}

int32_t SparseMatrix_Multiply(const SparseMatrix* matrix, const double* x, double* y) {
  if (!can_multiply(matrix, x, y)) return kStatusBadArgument;
  if (matrix->howMajored == kSparseRowMajored) {
    multiply_lines(matrix, x, y);
    return kStatusOk;
  }
  const int32_t* starts = matrix->starts;
  const int32_t* lengths = matrix->lengths;
  const int32_t* indexes = matrix->indexes;
  const double* values = matrix->values;
  // Columns add to y in pieces, so it has to start at zero; rows without entries keep that zero.
  for (int32_t r = 0; r < matrix->minorDim; ++r) y[r] = 0.0;
  for (int32_t i = 0; i < matrix->majorDim; ++i) {
    const double xi = x[i];
    // A skipped column adds nothing, even where it holds an infinity or NaN that would otherwise
    // turn the product into NaN.
    if (xi == 0.0) continue;
    for (int32_t k = starts[i]; k < starts[i] + lengths[i]; ++k) y[indexes[k]] += xi * values[k];
  }
  return kStatusOk;
}

// Entry (0, 1) of 2.0 matches (1, 0) of 2.0000005 but not 2.1. Each entry scans the opposite row
// from its start, so long rows make this slow.
int32_t SparseMatrix_IsSymmetric(int32_t rows, int32_t columns, const int32_t* starts, const int32_t* lengths,
                                 const int32_t* indexes, const double* values) {
  if (rows != columns || rows < 0) return 0;
  if (rows == 0) return 1;
  if (starts == nullptr || lengths == nullptr) return 0;
  for (int32_t i = 0; i < rows; ++i) {
    if (lengths[i] > 0 && (indexes == nullptr || values == nullptr)) return 0;
    for (int32_t k = starts[i]; k < starts[i] + lengths[i]; ++k) {
      const int32_t j = indexes[k];
      // The range test comes first because j then selects a row in starts and lengths.
      if (j < 0 || j >= rows) return 0;
      if (j == i) continue;
      // Only the first (j, i) entry is compared: a repeated one is not summed.
      int32_t m = starts[j];
      const int32_t end = starts[j] + lengths[j];
      while (m < end && indexes[m] != i) ++m;
      // Reaching the end of row j means there is no mirrored entry, and the test for that comes
      // first so that values is not read past the row.
      if (m == end || std::fabs(values[m] - values[k]) > 1e-6) return 0;
    }
  }
  return 1;
}
