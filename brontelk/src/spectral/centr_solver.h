// What the eigenvector-type measures share around the eigen-solver: its
// options, its codes in centrality's terms, a compressed-row product that
// polls the interrupt check, and the answer to a dominant eigenvalue that
// is not unique.
#pragma once

#include <cstdint>

#include "eigen/eig_options.h"
#include "eigen/eig_problem.h"
#include "eigen/eig_solve_csr.h"

struct GraphExtSettings;

// Two eigenpairs at the top end of order n (n when n < 2), the maximum
// iterations as the product limit unless they are 0; the caller value is
// the message handler's context. Null and 0x803fc002 or 0x803fc003 when
// the options cannot be made.
EigOptions* centr_solver_options(const GraphExtSettings* settings, int32_t n, int32_t maxIterations, int32_t* code);

// 1 → 0x803fc002, 12 → 0x82fff283, 7 (the interrupt, through a product)
// stays 7, any other non-zero → 0x803fc003.
int32_t centr_solver_code(int32_t solverCode);

// The symmetric matrices of centrality's solves are CsrMatrix arrays whose
// values may be null: every stored value is then 1, as on an unweighted
// graph without parallel links, and no array of ones is made or read.

// A compressed-row matrix as centrality's solves multiply it: without
// reading the values when they are all 1, and times `scale`, the power of
// two that brings its largest stored magnitude into [1, 2) (1 when the
// values are all 1). The solver sizes its work and trusts its estimates by
// absolute magnitudes; so it sees the matrix alike in every unit of weight,
// exactly scaled, since a power of two rounds nothing.
struct CentrCsr {
  CsrMatrix matrix;
  bool unit;
  double scale;
};
CentrCsr centr_csr(const CsrMatrix& a);
void centr_csr_multiply(const CentrCsr& a, const double* x, double* y);

// The interrupt check is polled before every product, so a solve that is
// asked to stop ends with 7.
struct PolledProduct {
  const GraphExtSettings* settings;
  EigMatvecFn product;
  void* context;
};
int32_t centr_polled_product(void* polled, const double* x, double* y);

// The top eigenpairs of a symmetric matrix into eigenvalues[2] and out (2n
// doubles), products polled; centrality's code. The second pair is refined
// only as far as the tie test needs (centr_guide). Given n doubles of
// scratch, a matrix without negative values starts from its row sums
// (centr_row_sums), made there; without, from a random vector.
int32_t centr_solve_csr(const GraphExtSettings* settings, const CsrMatrix& a, double* sums, const EigOptions* options,
                        double* eigenvalues, double* out);

// True when the top two eigenvalues are within 1e-8 of the larger
// magnitude of the two, so that the weights' unit decides nothing (the
// eigenvalues scale with the weights, those of AᵀA with their square).
bool centr_top_pair_tied(int32_t n, const double* eigenvalues);

// What the solves of the tie test tell the solver: the start vector (or
// null) and as the separation the tie's width at the matrix's norm (an
// upper bound of every eigenvalue's magnitude), since the second pair only
// has to be told apart from the first.
EigGuide centr_guide(const double* start, double norm);

// The row sums A·1 into sums (n doubles) when no stored value is negative;
// false otherwise. A nonnegative matrix has a nonnegative dominant
// eigenvector, which the row sums cannot be orthogonal to unless they are
// all 0, and on a graph they are the degrees, much of the way to it.
bool centr_row_sums(const CsrMatrix& a, double* sums);

// A tie with a perturbation at or below 0: 0x82fff1cc reported with the
// name and returned. Above 0: 0 to go on, after the warning 0x82fff1cd at
// a print level above 0.
int32_t centr_tie_answer(const GraphExtSettings* settings, int32_t printLevel, double perturbation,
                         const char16_t* name);

// Solves A + (perturbation · μ) · J into out, J all ones and μ the
// smallest magnitude stored in A (1e20 when A stores nothing), built whole in
// compressed-row form from the settings' pool; entries stored twice for one
// place add up. 0x803fc002 when its n² entries cannot be had; otherwise
// centrality's code of the solve.
int32_t centr_solve_perturbed(const GraphExtSettings* settings, const CsrMatrix& a, double perturbation,
                              const EigOptions* options, double* out);
