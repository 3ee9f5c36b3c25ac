// The adjacency matrix of a graph for the eigenvector and hub/authority
// centralities: lines along the major dimension (rows when row-majored,
// columns when col-majored), each a run of (minor index, value) entries with
// spare slots after it so that lines can grow in place. Compacted, a
// row-majored matrix is plain compressed-row arrays for the eigen-solver.
#pragma once

#include <cstddef>
#include <cstdint>

struct GraphExtSettings;

struct SparseMatrix {
  int32_t howMajored;     // 1 rows are the major lines, 0 columns are
  int32_t majorDim;       // number of major lines
  int32_t minorDim;       // extent of the other dimension
  int32_t entryCount;
  int32_t majorSlots;     // lines the starts array was made for
  int32_t lineCapacity;   // entries of the lengths array
  int32_t entrySpan;
  int32_t entryCapacity;  // slots of indexes and values
  double lineSpareFactor;
  double entrySpareFactor;  // spare room per line when the orientation changes
  int32_t* starts;          // first slot of each line
  int32_t* lengths;         // entries of each line; null without lines
  int32_t* indexes;         // minor index of each slot; null without entries
  double* values;           // null without entries
  GraphExtSettings* settings;  // its pool holds the matrix
};
static_assert(offsetof(SparseMatrix, howMajored) == 0);
static_assert(offsetof(SparseMatrix, majorDim) == 4);
static_assert(offsetof(SparseMatrix, minorDim) == 8);
static_assert(offsetof(SparseMatrix, entryCount) == 12);
static_assert(offsetof(SparseMatrix, majorSlots) == 16);
static_assert(offsetof(SparseMatrix, lineCapacity) == 20);
static_assert(offsetof(SparseMatrix, entrySpan) == 24);
static_assert(offsetof(SparseMatrix, entryCapacity) == 28);
static_assert(offsetof(SparseMatrix, lineSpareFactor) == 32);
static_assert(offsetof(SparseMatrix, entrySpareFactor) == 40);
static_assert(offsetof(SparseMatrix, starts) == 48);
static_assert(offsetof(SparseMatrix, lengths) == 56);
static_assert(offsetof(SparseMatrix, indexes) == 64);
static_assert(offsetof(SparseMatrix, values) == 72);
static_assert(offsetof(SparseMatrix, settings) == 80);
static_assert(sizeof(SparseMatrix) == 88);

constexpr int32_t kSparseColMajored = 0;
constexpr int32_t kSparseRowMajored = 1;

// Spare room for further lines, by the number of major lines.
double SparseMatrix_SpareFactor(int32_t majorDim);

// A matrix of majorDim lines, line i taken from lineLengths[i] entries of
// inputIndexes/inputValues starting at lineStarts[i]; each line is followed
// by one spare slot. 0x803fc003 and null for a null settings record, a
// howMajored other than 0 or 1, a negative size, missing arrays, a line
// outside the entries, line lengths that do not add up to the entry count,
// a minor index outside 0 to minorDim - 1, or sizes beyond 32 bits.
// 0x803fc002 with the partly built matrix, which the caller destroys.
SparseMatrix* SparseMatrix_Create(GraphExtSettings* settings, int32_t howMajored, int32_t majorDim,
                                  int32_t minorDim, int32_t entries, const int32_t* lineStarts,
                                  const int32_t* lineLengths, const int32_t* inputIndexes,
                                  const double* inputValues, int32_t* status);

// The same layout with the line lengths given and the entries left for the
// caller to write, line i from starts[i]; the refusals of SparseMatrix_Create
// but those that read the input lines.
SparseMatrix* SparseMatrix_CreateLines(GraphExtSettings* settings, int32_t howMajored, int32_t majorDim,
                                       int32_t minorDim, int32_t entries, const int32_t* lineLengths,
                                       int32_t* status);

// Frees the arrays and the record; nothing for null or a matrix without settings.
void SparseMatrix_Destroy(SparseMatrix* matrix);

// The same matrix stored in the other orientation, each new line listing its
// minor indexes in increasing order. 0x803fc003 and null when it would have
// no line or no entry slot (or sizes beyond 32 bits); 0x803fc002 and null
// when memory runs out.
SparseMatrix* SparseMatrix_Transpose(const SparseMatrix* matrix, int32_t* status);

// Squeezes out the spare slots so that starts are the prefix sums of the
// lengths: compressed-row arrays when row-majored. 0, 0x803fc003 for a
// missing or unbuilt matrix, 0x803fc002 with the matrix unchanged.
int32_t SparseMatrix_Compact(SparseMatrix* matrix);

// Adds up the entries of a line that share a minor index into the first of
// them, so that every (row, column) pair is stored once; each line keeps its
// start and the spare slots grow. 0, 0x803fc003 for a missing or unbuilt
// matrix, 0x803fc002 when its workspace cannot be had (matrix unchanged).
int32_t SparseMatrix_SumDuplicates(SparseMatrix* matrix);

int32_t SparseMatrix_NumRows(const SparseMatrix* matrix);
int32_t SparseMatrix_NumCols(const SparseMatrix* matrix);
int32_t SparseMatrix_NumEntries(const SparseMatrix* matrix);
int32_t* SparseMatrix_Starts(const SparseMatrix* matrix);
int32_t* SparseMatrix_Lengths(const SparseMatrix* matrix);
int32_t* SparseMatrix_Indexes(const SparseMatrix* matrix);
double* SparseMatrix_Values(const SparseMatrix* matrix);

// y = matrix · x (x of NumCols, y of NumRows entries). Col-majored matrices
// skip the columns whose x value is exactly 0. 0, or 0x803fc003 for a missing
// matrix or vector.
int32_t SparseMatrix_Multiply(const SparseMatrix* matrix, const double* x, double* y);

// y[i] = the sum over line i of value × x[minor index], for every major
// line i: the matrix itself times x when row-majored, its transpose times x
// when col-majored. 0, or 0x803fc003 for a missing matrix or vector.
int32_t SparseMatrix_MultiplyLines(const SparseMatrix* matrix, const double* x, double* y);

// 1 when the compressed-row arrays describe a square matrix whose every
// off-diagonal entry (i, j) has an entry (j, i) — the first one in row j —
// within 1e-6 of its value; else 0 (also for missing arrays or an index
// outside the matrix).
int32_t SparseMatrix_IsSymmetric(int32_t rows, int32_t columns, const int32_t* starts, const int32_t* lengths,
                                 const int32_t* indexes, const double* values);
