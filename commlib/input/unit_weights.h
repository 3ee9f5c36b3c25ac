// The column of 1.0 that stands for the weights of a table without them.
#pragma once

#include <cstdint>

struct CommWorker;

// Command 33: 1.0 for every link of the worker's chunk; the workers that
// later read the column are the first to touch its pages.
int32_t fillUnitWeights(CommWorker* worker);
