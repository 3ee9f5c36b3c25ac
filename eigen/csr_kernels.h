// Kernels on compressed-row matrices: int32 row starts with one entry more
// than the rows (the last the number of stored entries), int32 0-based
// column indexes and double values.
#pragma once

#include <cstdint>

// True when the arrays describe a rows × columns matrix that the kernels can
// walk without leaving them: starts begin at 0 and never decrease, every
// column index is in [0, columns).
bool Csr_IsWellFormed(int32_t rows, int32_t columns, const int32_t* rowStarts, const int32_t* columnIndexes,
                      const double* values);

// Largest absolute row sum over rows i < n; 0 for n <= 0.
double Csr_NormInf(int32_t n, const int32_t* rowStarts, const double* values);

// y[i] = sum of values[k]·x[columnIndexes[k]] over row i, for every i < rows.
// A row range is done by passing rowStarts + first and y + first: the starts
// index the whole column and value arrays.
void Csr_Matvec(int32_t rows, const int32_t* rowStarts, const int32_t* columnIndexes, const double* values,
                const double* x, double* y);

// Csr_Matvec of a matrix whose stored values are all exactly 1, without
// reading them: y[i] = the sum of x[columnIndexes[k]] over row i.
void Csr_MatvecUnit(int32_t rows, const int32_t* rowStarts, const int32_t* columnIndexes, const double* x, double* y);

// True when every one of the stored values is exactly 1.
bool Csr_ValuesAreUnit(int64_t entries, const double* values);

// rows × columns doubles, row i at i·columns; entries stored twice for one
// place are added, as Csr_Matvec adds them.
void Csr_ToDense(int32_t columns, int32_t rows, const int32_t* rowStarts, const int32_t* columnIndexes,
                 const double* values, double* out);

// The columns × rows transpose into caller arrays (columns + 1 starts, one
// slot per stored entry); each transposed row lists its entries in
// increasing order of the source row.
void Csr_Transpose(int32_t columns, int32_t rows, const int32_t* rowStarts, const int32_t* columnIndexes,
                   const double* values, int32_t* tRowStarts, int32_t* tColumnIndexes, double* tValues);
