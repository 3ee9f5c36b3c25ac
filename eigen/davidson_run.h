// State of one Davidson run, shared by the files of the iteration.
#pragma once

#include <cstddef>
#include <cstdint>

#include "eigen/eig_options.h"
#include "eigen/eig_problem.h"

struct DavidsonRun {
  const EigOptions* options;
  EigProblem* problem;
  int32_t n;
  int32_t ncv;
  // One pool block, in this order: V and W = A·V (n × ncv, leading dimension
  // n), H (ncv × ncv, leading dimension ncv, lower triangle), Y (m × m,
  // leading dimension m), θ (ncv), P (ncv), 31 spare doubles, scratch (f).
  void* block;
  double* V;
  double* W;
  double* H;
  double* Y;
  double* theta;
  double* P;
  double* scratch;
  int32_t f;         // doubles of scratch
  int32_t seed[4];   // DLARNV stream shared by every random draw of the run
  int32_t m;         // current basis size
  bool retained;     // P holds a retained direction
  double* residuals; // the caller's output
};

inline double* column(double* a, int32_t ld, int32_t j) { return a + static_cast<std::ptrdiff_t>(ld) * j; }

// Takes the working block and lays it out; 1 when it would reach 2^63 bytes
// or the pool gives none.
int32_t Davidson_TakeWorkspace(DavidsonRun* run);
void Davidson_ReturnWorkspace(DavidsonRun* run);

// DSYEVD jobz 'V', lower triangle, with its work arrays in the scratch
// area; 0 or 10.
int32_t Davidson_Syevd(DavidsonRun* run, int32_t order, double* a, int32_t lda, double* w);

// The start block of s orthonormal vectors (m = s), their products, the
// projected matrix and its Ritz pairs; 0, 10, 11 or the callback's code.
int32_t Davidson_StartBlock(DavidsonRun* run, int32_t s);

// Eigenpairs of the m × m projected matrix: θ from most to least wanted, Ritz
// coefficient vectors in the columns of Y (leading dimension m); 0 or 10.
int32_t Davidson_RayleighRitz(DavidsonRun* run);

// Restarts the basis on the best Ritz vectors plus the retained direction;
// 0 or 10.
int32_t Davidson_Restart(DavidsonRun* run);

// Solves the correction equation for pair j (θ, x in column m of V, r in
// column m of W, ρ = ‖r‖) and puts the new basis vector into column m of V,
// not yet orthonormalised. Writes residuals[j]. 0 or the callback's code.
int32_t Davidson_Correct(DavidsonRun* run, int32_t j, double rho);
