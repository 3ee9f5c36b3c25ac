// Figures of every multi-level solve: the modularity of the singleton start
// and the modularity a pass stores.
#pragma once

#include <cstdint>

#include "community/state/comm_app.h"

// Q of every node in its own community at the state's resolution: -g x
// (sum of total degrees squared) / M squared; 0 unless M > 0.
double CommApp_InitialModularity(const CommApp* app);

// The modularity a pass stores: Q at resolution 1.0 exactly, else the
// modularity at resolution 1 of the communities that hold a node. 0 or 0x803fc002.
int32_t passModularity(const CommApp* app, double resolution, double* modularity);
