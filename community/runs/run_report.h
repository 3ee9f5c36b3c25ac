// The notes of a community run: its start, and after a successful run the
// times and one line per level, framed by separators.
#pragma once

#include <cstdint>

struct CommOptions;
struct CommSolution;
struct Stopwatch;

// Print level above 0: 0x82fff328; above 1 also a separator.
void CommRun_ReportStart(const CommOptions* options);

// Stores the stopwatch's processor and elapsed seconds (when there is one)
// in the solution; then, at print level above 0, the level lines (0x82fff32a
// for a level of one community, else 0x82fff32b; a modularity of magnitude
// below 1e-6 shows as 0), the times (0x82fff329) and the separators.
void CommRun_ReportEnd(const CommOptions* options, CommSolution* solution, Stopwatch* stopwatch);
