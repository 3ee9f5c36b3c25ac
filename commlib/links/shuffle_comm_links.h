// The links between communities on a grid of more than one captain: each
// captain sends every pair of its list to the captain that the hash of the
// pair's first community names, and replaces its list by the pairs it
// received, summed over its workers; so each pair is summed at exactly one
// captain. The general sends and receives nothing but takes part.
#pragma once

#include <cstdint>

#include "community/comm_solution.h"
#include "community/state/comm_app.h"

// General and every captain at once, after the captains' own lists. Byte
// counts travel as 64-bit numbers; when any rank would send or receive more
// than 2^31 - 1 bytes every rank fails alike. 0; 7 interrupted; 0x803fc002
// when memory cannot be had or a transfer is too large; the binding's
// failure code; else the first failing worker's answer.
int32_t shuffleCommLinks(CommApp* app, CommSolution* solution);
