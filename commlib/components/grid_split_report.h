// What the general says of a component split on the grid, whichever way the
// processes split: the note at its start and, at its end, its seconds added
// to the components time and the debug lines of the count and the time.
#pragma once

#include "community/state/comm_app.h"

// At the split's start: 0x85ffe005 at print level 2 or more (general only);
// the clock, to hand to reportGridSplitEnd.
double noteGridSplitStart(const CommApp* app);
// At the split's successful end (general only).
void reportGridSplitEnd(CommApp* app, double start);
