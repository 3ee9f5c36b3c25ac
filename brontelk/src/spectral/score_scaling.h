// The scaling of eigen-solver scores.
#pragma once

#include <cstdint>

// Divides the n scores by the first one of largest magnitude, so that it
// becomes exactly +1 and the sign of the vector is fixed, then sets every
// score of magnitude at most 1e-14 to exactly 0. All-zero scores stay.
void centr_scale_scores(double* scores, int32_t n);
