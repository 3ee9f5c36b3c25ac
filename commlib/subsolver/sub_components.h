// Component split of a sub-solve's level over its in-memory adjacency: a
// community whose members no internal link joins falls apart into its
// connected parts, each numbered by the node at its root.
#pragma once

#include <cstdint>

#include "community/state/comm_app.h"

// Rebuilds the community records (total degree and member count). With
// option 240 at 0 the internal weights are summed too and, when M > 0, Q
// becomes the split partition's modularity at resolution 1; with option 240
// set, as in every refinement, the internal weights stay 0 and Q as it was.
// Uses the state's first node work array for the sets.
void SubSolver_SplitComponents(CommApp* app);
