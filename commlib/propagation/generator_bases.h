// Where every level's node generators start. One machine starts from the
// seed (option 254). On a grid the general walks the generator from the seed
// over the nodes in number order and hands each captain the state reached at
// its first node, so that every node draws what it would on one machine.
#pragma once

#include <cstdint>

#include "community/state/comm_app.h"

// Sets the run state's generator base. Grid roles read the per-rank node
// offsets; 0, 0x803fc002 when the general's array is refused, or the
// binding's failure.
int32_t startGenerators(CommApp* app, HostPool* pool);
