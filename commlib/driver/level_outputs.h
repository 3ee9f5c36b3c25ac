// What a level adds to its stored result on request: the overlap rows
// (option 246) of the nodes a process holds, and the links between
// communities (option 247), which on a grid of several captains end up
// summed at the captain the first community hashes to.
#pragma once

#include <cstdint>

#include "community/comm_solution.h"
#include "community/state/comm_app.h"

// The soloist and the captains build their rows and lists; with more than
// one captain the general and every captain then shuffle the lists, so every
// grid process calls it at the same point. 0, or the first failing step's code.
int32_t buildLevelOutputs(CommApp* app, CommSolution* solution);
