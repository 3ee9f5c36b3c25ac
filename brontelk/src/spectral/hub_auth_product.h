// The product behind hub and authority scores: y = Sᵀ·(S·x) for a matrix S
// whose lines are read as rows, applied through S and its transpose without
// forming SᵀS.
#pragma once

#include <cstdint>

struct SparseMatrix;

struct HubAuthProduct {
  const SparseMatrix* first;   // lines: the rows of S
  const SparseMatrix* second;  // lines: the rows of Sᵀ
  double* between;             // n doubles: S·x
};

// y = lines(second) · (lines(first) · x); 0 or 0x803fc003.
int32_t hub_auth_product(void* product, const double* x, double* y);
