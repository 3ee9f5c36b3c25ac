// The restarted Davidson iteration behind EigSolve_Csr.
#pragma once

#include <cstdint>

#include "eigen/eig_options.h"
#include "eigen/eig_problem.h"

// Finds problem->nev eigenpairs at the options' target end of the matrix the
// problem's callback applies, starting from a Krylov block of s vectors.
// The problem's n, nev, ncv, restart size, stagnation reference, callback
// and, when wanted, start vector and separation are set by the caller; the
// rest is set here. Outputs as EigSolve_Csr's.
int32_t EigSolve_Run(const EigOptions* options, EigProblem* problem, int32_t s, double* eigenvalues,
                     double* eigenvectors, double* residuals);
