// The power iteration behind the eigenvector, hub and authority scores.
#pragma once

#include <cstdint>

struct GraphExtSettings;

// y = M·x over n entries; 0, or a code that ends the iteration with it.
using CentrProductFn = int32_t (*)(void* context, const double* x, double* y);

// Iterates out ← M·out / max|M·out| from the same pseudo-random start vector in
// every call (Random_Next from state 1, over 2147483647), at most maxIterations
// times (10000, option 214's default, when it is not above 0: the start vector
// is never an answer). It stops with 0 only once out is within 1e-5 of its
// limit in every entry, as far as the steps tell: the step's largest change
// times ρ / (1 − ρ), ρ the largest ratio of one step's largest change to the
// one before over the last ten steps from the third on, is within 1e-5 (or
// the change within 1e-12). That bound ends a run at a step from the third on
// whose change is at most n·1e-5 in L1, unless out is seen swapping at this
// step or was at such a step before (nearer its scores of two steps before
// than that change, or its last four norms rising and falling in turn); or
// when out is an eigenvector already (M·out within 1e-4 of its norm of the
// eigenvalue times out), which it tests while the last six norms alternate
// between two values (each within 1e-4 of the larger). It stops with
// 0x82fff283 (not reported), out kept as it stands, after maxIterations
// steps, checked first, or once out keeps alternating: 20 detections of
// alternating norms whose steps changed out by as much in L1 (each within a
// millionth of the largest change since the count began; one outside begins
// it again), as an iterate that swaps between two vectors or rotates does,
// while a converging one's change shrinks (or first grows). It stops with 7
// when the settings' interrupt check asks before a step. Three n-vectors of
// workspace come from the settings' pool (0x803fc002 without them).
// *eigenvalue receives the norm of the step before the last.
int32_t centr_power_iterate(const GraphExtSettings* settings, int32_t n, CentrProductFn product, void* context,
                            int32_t maxIterations, double* out, double* eigenvalue);
