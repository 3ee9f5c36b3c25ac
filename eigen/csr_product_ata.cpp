/*
 * Builds AᵀA row by row from A and an explicit transpose, since row i of the product is the sum of
 * A's rows r scaled by each stored A[r][i]. A symbolic pass counts the result's entries so that
 * one block of the exact size can be taken, and a numeric pass then fills it. Both passes visit
 * the entries in the same order and use mark to recognise the first visit to a column, so their
 * counts agree.
 */
#include "eigen/csr_product_ata.h"

#include <cstddef>
#include <cstdint>

#include "host/host_block_guard.h"
#include "eigen/csr_kernels.h"
#include "eigen/eig_codes.h"
#include "host/host_kernel.h"

namespace {

constexpr int64_t kBlockLimit = 2147483647;

// The transpose lives in one block: values, then column indexes, then starts.
struct TransposeView {
  double* values;
  int32_t* columnIndexes;
  int32_t* rowStarts;
};

// Doubles come first so that they sit at the block's aligned start; the int32 arrays can follow at
// any entry count.
TransposeView transpose_view(void* block, int64_t entries) {
  auto* values = static_cast<double*>(block);
  auto* indexes = reinterpret_cast<int32_t*>(values + entries);
  return {values, indexes, indexes + entries};
}

}  // namespace

int32_t Csr_ProductAtA(int32_t rows, int32_t columns, const int32_t* rowStarts, const int32_t* columnIndexes,
                       const double* values, int32_t* nnzOut, int32_t** rowStartsOut,
                       int32_t** columnIndexesOut, double** valuesOut, double* dense, int32_t* mark,
                       HostPool* pool) {
  if (nnzOut == nullptr || rowStartsOut == nullptr || columnIndexesOut == nullptr || valuesOut == nullptr) {
    return kEigRejected;
  }
  *valuesOut = nullptr;
  // Validation comes before rowStarts[rows] sizes anything or a column index addresses mark and
  // dense. Workspace may be null when there are no columns.
  if (pool == nullptr || (columns > 0 && (dense == nullptr || mark == nullptr)) ||
      !Csr_IsWellFormed(rows, columns, rowStarts, columnIndexes, values)) {
    return kEigRejected;
  }

  const int64_t entries = rowStarts[rows];
  // Computed in 64 bits so the limit test sees the true size: 3 entries and 2 columns need 24 + 20
  // + 4 = 48 bytes.
  const int64_t transposeBytes = entries * 8 + (entries + columns) * 4 + 4;
  if (transposeBytes > kBlockLimit) return kEigNoMemory;
  HostBlockGuard transposeBlock(pool, host_pool_alloc(pool, static_cast<std::size_t>(transposeBytes), false));
  if (!transposeBlock) return kEigNoMemory;
  const TransposeView t = transpose_view(transposeBlock.get(), entries);
  Csr_Transpose(columns, rows, rowStarts, columnIndexes, values, t.rowStarts, t.columnIndexes, t.values);

  // Symbolic pass: the number of distinct columns reached from each row of Aᵀ.
  for (int32_t q = 0; q < columns; ++q) mark[q] = -1;
  int64_t count = 0;
  for (int32_t i = 0; i < columns; ++i) {
    for (int32_t a = t.rowStarts[i]; a < t.rowStarts[i + 1]; ++a) {
      const int32_t r = t.columnIndexes[a];
      for (int32_t b = rowStarts[r]; b < rowStarts[r + 1]; ++b) {
        const int32_t q = columnIndexes[b];
        // Storing the row number in mark avoids clearing it for each row; -1 matches no row.
        if (mark[q] != i) {
          mark[q] = i;
          ++count;
        }
      }
    }
    // Once per row is enough, because a row adds at most columns to the 64-bit count.
    if (count >= kBlockLimit) return kEigNoMemory;
  }

  const int64_t resultBytes = count * 12 + static_cast<int64_t>(columns) * 4 + 4;
  if (resultBytes > kBlockLimit) return kEigNoMemory;
  // No failing exit follows this allocation, so the plain pointer needs no guard.
  void* result = host_pool_alloc(pool, static_cast<std::size_t>(resultBytes), false);
  if (result == nullptr) return kEigNoMemory;
  auto* outValues = static_cast<double*>(result);
  auto* outIndexes = reinterpret_cast<int32_t*>(outValues + count);
  int32_t* outStarts = outIndexes + count;

  // Numeric pass: dense[q] gathers row i of the product, mark[q] says whether
  // column q was reached in this row yet.
  for (int32_t q = 0; q < columns; ++q) mark[q] = -1;
  int32_t position = 0;
  for (int32_t i = 0; i < columns; ++i) {
    const int32_t rowStart = position;
    outStarts[i] = rowStart;
    for (int32_t a = t.rowStarts[i]; a < t.rowStarts[i + 1]; ++a) {
      const int32_t r = t.columnIndexes[a];
      const double ari = t.values[a];
      for (int32_t b = rowStarts[r]; b < rowStarts[r + 1]; ++b) {
        const int32_t q = columnIndexes[b];
        if (mark[q] != i) {
          mark[q] = i;
          outIndexes[position++] = q;
          // The first visit assigns, so dense needs no clearing between rows. For A with rows (1,
          // 2) and (0, 3), entry (1, 1) starts as 2·2 = 4 and gains 3·3 to reach 13.
          dense[q] = values[b] * ari;
        } else {
          dense[q] += values[b] * ari;
        }
      }
    }
    // Sums that cancel to zero remain stored, keeping the entry count equal to the symbolic one.
    for (int32_t k = rowStart; k < position; ++k) outValues[k] = dense[outIndexes[k]];
  }
  outStarts[columns] = position;

  *nnzOut = position;
  *rowStartsOut = outStarts;
  *columnIndexesOut = outIndexes;
  *valuesOut = outValues;
  return kEigOk;
}
