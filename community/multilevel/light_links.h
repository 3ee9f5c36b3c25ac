// Light-link removal: a link is light at one of its ends when its weight is
// no more than option 245 percent of the heaviest link at that end. Light
// links only lose their bit in the link-alive bitmap: the moving steps skip
// them, the split, the aggregation and every modularity still count them.
#pragma once

#include <cstdint>

#include "community/state/comm_app.h"

// In memory a link stays alive when either end keeps it; in file mode each
// item (each end) is decided on its own. Option 245 = 0 marks nothing.
// 0, 0x803fc002, or the code of a failing page read or release (the bitmap
// then unchanged).
int32_t removeSmallWeightLinks(CommApp* app);
