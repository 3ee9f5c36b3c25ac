// The component split after the refinement of large communities, spread
// over the node workers: each finds the components of its own node range,
// lists the links inside a community that cross to another worker's range,
// and the driver's thread unites those pairs and renumbers densely.
#pragma once

#include <cstdint>

#include "community/state/comm_app.h"

// Replaces every label by its component's number (in ascending order of the
// components' union-find roots) and sets the community count. At print
// level 2 or more it first sends 0x85ffe005; at debug level above 0 the
// seconds of its three steps. 0; 0x803fc002; 7 or a worker command's status,
// the labels and the count then unchanged. Every array is drawn from the
// pool and freed again on every exit.
int32_t connCompRecur(CommApp* app, HostPool* pool);
