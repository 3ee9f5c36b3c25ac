// Result codes of the eigen-solver; any other non-zero code is the
// matrix-vector callback's own, passed through unchanged.
#pragma once

#include <cstdint>

constexpr int32_t kEigOk = 0;
constexpr int32_t kEigNoMemory = 1;
constexpr int32_t kEigRejected = 9;         // option number or value, or the matrix arrays
constexpr int32_t kEigLapackFailed = 10;    // DSYEVD reported a failure
constexpr int32_t kEigOrthoFailed = 11;     // ten random replacements of one vector were not enough
constexpr int32_t kEigNotConverged = 12;    // the product limit was spent first
