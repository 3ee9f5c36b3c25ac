// The matrix the solver sees through its matrix-vector callback, and the
// problem record that one solve keeps.
#pragma once

#include <cstdint>

// A borrowed compressed-row matrix of order n; lives as long as one solve.
struct CsrMatrix {
  int32_t n;
  const int32_t* rowStarts;
  const int32_t* columnIndexes;
  const double* values;
};

// Stores A·x in y (n entries each) and returns 0; any other value ends the
// solve at once with that value as its result.
using EigMatvecFn = int32_t (*)(void* context, const double* x, double* y);

struct EigProblem {
  int32_t n;
  int32_t nev;        // eigenpairs sought
  char target_end;    // 'S' smallest, 'L' largest
  int32_t ncv;        // basis size
  int32_t restart_size;
  // Products are counted in 64 bits: one correction may run 3000 products
  // past a limit that is itself near 2^31.
  int64_t product_count;
  int64_t product_limit;
  int32_t step_count;
  int32_t locked_count;  // also the index of the Ritz pair being refined
  double tolerance;
  double largest_ritz;   // the solver's estimate of the matrix norm
  double stagnation_reference;
  int32_t stagnation_count;
  void* context;
  EigMatvecFn matvec;
  // n entries put first in the basis instead of a random vector; null, all
  // zero or not finite: the random one.
  const double* start;
  // Above 0: a later pair is accepted as it stands once it is told apart
  // from the first (EigGuide).
  double separation;
};

// The callback's code; counts the product.
inline int32_t EigProblem_Apply(EigProblem* problem, const double* x, double* y) {
  ++problem->product_count;
  return problem->matvec(problem->context, x, y);
}
