// The component split of a labelling on one machine: two nodes stay in one
// community only when a path of links inside it joins them, and the
// communities are renumbered from 0 in the order of their union-find roots.
// The unions are those of a walk of every worker's pages, in worker and page
// order (the workers list them, leaving out those that change nothing), so
// one input always gives the same numbers, whatever the thread count.
#pragma once

#include <cstdint>

#include "community/state/comm_app.h"

// Replaces every label by its component's number and sets the community
// count. At print level 2 or more it first sends 0x85ffe005. 0; 7 when the
// interrupt check asks to stop (labels unchanged); 0x803fc002 without scratch.
int32_t connCompLocal(CommApp* app, HostPool* pool);
