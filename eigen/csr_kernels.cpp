/*
 * Checks compressed-row arrays, measures them, multiplies them by a vector, expands them to dense
 * form and transposes them. Nothing here allocates or keeps state between calls: results go to the
 * return value or the caller's arrays. Csr_IsWellFormed is the one function that tests starts and
 * column indexes; the others index straight through them and rely on arrays that would pass it.
 * Both products run through one row-summing loop and differ only in the term they feed it.
 */
#include "eigen/csr_kernels.h"

#include <cmath>
#include <cstddef>
#include <cstring>

bool Csr_IsWellFormed(int32_t rows, int32_t columns, const int32_t* rowStarts, const int32_t* columnIndexes,
                      const double* values) {
  if (rows < 0 || columns < 0 || rowStarts == nullptr || rowStarts[0] != 0) return false;
  for (int32_t i = 0; i < rows; ++i) {
    if (rowStarts[i + 1] < rowStarts[i]) return false;
  }
  // Starts that rise from 0 make this count non-negative, and with no entries the other two arrays
  // may be null.
  const int32_t entries = rowStarts[rows];
  if (entries == 0) return true;
  if (columnIndexes == nullptr || values == nullptr) return false;
  // Only the range is tested, so unsorted or repeated columns within a row pass.
  for (int32_t k = 0; k < entries; ++k) {
    if (columnIndexes[k] < 0 || columnIndexes[k] >= columns) return false;
  }
  return true;
}

double Csr_NormInf(int32_t n, const int32_t* rowStarts, const double* values) {
  double norm = 0.0;
  for (int32_t i = 0; i < n; ++i) {
    double sum = 0.0;
    for (int32_t k = rowStarts[i]; k < rowStarts[i + 1]; ++k) sum += std::fabs(values[k]);
    if (sum > norm) norm = sum;
  }
  return norm;
}

namespace {

// y[i] = the sum of term(k) over row i. Two running sums break the
// dependency chain of the gathered terms; every product pairs them alike.
template <typename Term>
void sum_rows(int32_t rows, const int32_t* rowStarts, double* y, Term term) {
  for (int32_t i = 0; i < rows; ++i) {
    const int32_t end = rowStarts[i + 1];
    int32_t k = rowStarts[i];
    double even = 0.0;
    double odd = 0.0;
    // Pairing counts from the row's own start: five terms put 0, 2 and 4 in even, 1 and 3 in odd.
    // A row therefore sums the same way whichever row range the call covers.
    for (; k + 1 < end; k += 2) {
      even += term(k);
      odd += term(k + 1);
    }
    if (k < end) even += term(k);
    // Written before later rows read x, so y must not overlap x.
    y[i] = even + odd;
  }
}

}  // namespace

void Csr_Matvec(int32_t rows, const int32_t* rowStarts, const int32_t* columnIndexes, const double* values,
                const double* x, double* y) {
  sum_rows(rows, rowStarts, y, [=](int32_t k) { return values[k] * x[columnIndexes[k]]; });
}

void Csr_MatvecUnit(int32_t rows, const int32_t* rowStarts, const int32_t* columnIndexes, const double* x, double* y) {
  sum_rows(rows, rowStarts, y, [=](int32_t k) { return x[columnIndexes[k]]; });
}

bool Csr_ValuesAreUnit(int64_t entries, const double* values) {
  for (int64_t k = 0; k < entries; ++k) {
    if (values[k] != 1.0) return false;
  }
  return true;
}

void Csr_ToDense(int32_t columns, int32_t rows, const int32_t* rowStarts, const int32_t* columnIndexes,
                 const double* values, double* out) {
  for (int32_t i = 0; i < rows; ++i) {
    // Widened before multiplying, since 50000 × 50000 already exceeds 32 bits.
    double* row = out + static_cast<std::ptrdiff_t>(i) * columns;
    std::memset(row, 0, sizeof(double) * static_cast<std::size_t>(columns));
    for (int32_t k = rowStarts[i]; k < rowStarts[i + 1]; ++k) row[columnIndexes[k]] += values[k];
  }
}

void Csr_Transpose(int32_t columns, int32_t rows, const int32_t* rowStarts, const int32_t* columnIndexes,
                   const double* values, int32_t* tRowStarts, int32_t* tColumnIndexes, double* tValues) {
  // Counts land one place ahead so that after the prefix sum tRowStarts[c + 1]
  // is the start of column c, the running insertion point of the scatter;
  // the scatter then leaves tRowStarts[c + 1] at the end of column c.
  std::memset(tRowStarts, 0, sizeof(int32_t) * (static_cast<std::size_t>(columns) + 1));
  const int32_t entries = rowStarts[rows];
  for (int32_t k = 0; k < entries; ++k) {
    // The last column is not counted: no later start depends on it, and its slot would lie past
    // the array.
    if (columnIndexes[k] + 2 <= columns) ++tRowStarts[columnIndexes[k] + 2];
  }
  for (int32_t c = 2; c <= columns; ++c) tRowStarts[c] += tRowStarts[c - 1];
  for (int32_t r = 0; r < rows; ++r) {
    for (int32_t k = rowStarts[r]; k < rowStarts[r + 1]; ++k) {
      // For three columns, with row 0 holding columns 0 and 2 and row 1 holding column 2, the
      // starts go from 0, 0, 1, 1 before the scatter to 0, 1, 1, 3 after it.
      const int32_t slot = tRowStarts[columnIndexes[k] + 1]++;
      tColumnIndexes[slot] = r;
      tValues[slot] = values[k];
    }
  }
  tRowStarts[0] = 0;
}
