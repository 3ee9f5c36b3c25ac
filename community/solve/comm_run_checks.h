// What a local community run settles and checks before it loads anything.
#pragma once

#include <cstdint>

#include "community/comm_options.h"

struct GraphLinkTable;

// The counts and columns of the caller's table: 0, or 0x803fc003 for a
// negative count, more links than int32 items can number, a missing from or
// to column under links, an end outside 0 to n-1, or, when the run will free
// the columns (option 249 on a paged run), a table without settings.
int32_t CommRun_CheckTable(const GraphLinkTable* table, const CommOptions* options);

// Writes into the caller's options what the algorithm cannot honour, with
// its warnings: label propagation runs once at 1.0 in memory, every other
// algorithm pages its links; a size or diameter limit allows one resolution
// and no community links.
void CommRun_SettleOptions(CommOptions* options);

// The settled options a local run can solve with: 0, or 0x803fc003 for a
// number of resolutions outside 1 to 20, a pass limit below 1 or an
// algorithm other than 10 and 11.
int32_t CommRun_CheckOptions(const CommOptions* options);
