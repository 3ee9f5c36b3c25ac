// Classical Gram–Schmidt orthonormalisation of basis vectors, through BLAS level 2.
#pragma once

#include <cstdint>

// Orthonormalises columns first … last of V (n rows, leading dimension n) in
// turn, each against every column before it. A column that comes out
// dependent is replaced by a random vector from the run's DLARNV seed.
// work holds at least last doubles. Result 0, or 11 when one column would
// need an eleventh replacement (the columns before it are orthonormal, the
// later ones untouched).
int32_t EigOrtho_Vectors(int32_t first, int32_t last, double* V, int32_t* seed, int32_t n, double* work);

// Makes the count vectors of length m stored in P (leading dimension ldP)
// orthonormal to the first k columns of Y (m × k, leading dimension m) and to
// each other, dropping those that vanish; returns how many remain, moved to
// the front. work holds at least max(k, count) doubles.
int32_t EigOrtho_Previous(int32_t count, double* P, int32_t ldP, int32_t k, const double* Y, int32_t m,
                          double* work);
