// The end of a local run, once the solve has stored its levels: sizes in
// input nodes, the final partition's modularity, the size-limit warning and
// the overlap rows.
#pragma once

#include <cstdint>

#include "community/comm_options.h"
#include "community/comm_solution.h"
#include "community/state/link_page_file.h"

struct GraphExtSettings;

// Recounts every level's community sizes in input nodes (a node's community
// at level L follows the levels from 0), replaces the last level's
// modularity with the standard modularity of the final partition on the
// input links (from the link page file when given, where each link is met
// at both ends, and the self-links it keeps beside its pages, else from the
// arrays; either way a self-link counts once inside its community and twice
// in its total and its node's row), warns with
// 0x82fff326 when option 240 is set and a level-0 community is larger, and
// with option 246 stores the overlap rows. Nothing changes without nodes or
// links. 0, 0x803fc002, 0x803fc003 (more rows than an int32 counts) or a
// page's code; the sizes computed so far stay.
int32_t populateOutput(GraphExtSettings* settings, CommSolution* solution, const CommOptions* options,
                       const LinkPageFile* link_page_file, int32_t nodes, int64_t links, const int32_t* from,
                       const int32_t* to, const double* weights);
