// Component split: after local moving a community may fall apart into pieces
// that no internal link joins. Each community is split into its connected
// parts (every link counts, light links too) and every part is numbered by
// the node at its root; the community records are rebuilt.
#pragma once

#include <cstdint>

#include "community/state/comm_app.h"

// Uses the state's two node arrays as parent and mark arrays. With option
// 240 at 0 the internal weights are rebuilt and, when M > 0, the modularity
// becomes the split partition's at resolution 1; with option 240 set the
// internal weights stay 0 and the modularity as it was.
// 0, or the code of a failing page read or release.
int32_t findConnectComponents(CommApp* app);
