// The progress row a threaded driver reports after each wait interval: the
// job name field, items done, percent, processor and elapsed seconds.
#pragma once

#include <cstdint>

#include "core/threads/worker.h"
#include "host/host_report.h"

struct Stopwatch;

constexpr int32_t kProgressNameUnits = 100;

// The progress table of the loops over source nodes (shortest-path
// statistics, betweenness and closeness): two headers at level 100 without
// arguments, then rows at level 101 of name, done, percent, processor and
// elapsed seconds.
constexpr HostCode kMessageSourceProgressHeader1{0x82fff0ddu};
constexpr HostCode kMessageSourceProgressHeader2{0x82fff0deu};
constexpr HostCode kMessageSourceProgressRow{0x82fff0e4u};
// What a run without items reads where it counts as complete.
constexpr int64_t kEmptyRunComplete = 100;

// Fills a name field of 100 UTF-16 units with spaces and copies the name over its start, without terminator.
void ProgressName_Fill(char16_t* field, const char16_t* name);

struct WorkerProgress {
  Worker* const* workers;
  int32_t count;
  GraphExtSettings* settings;  // its message handler receives the rows
  Stopwatch* stopwatch;        // null: the times read 0
  HostLock* run_lock;
  int32_t* lock_held;  // null when the driver keeps no flag
  int32_t print_level;
  HostCode row_code;  // the level-101 message code of the analysis
  int64_t total;        // items of the whole run, for the percentage
  int64_t done_before;  // items counted done without a worker (items that need no work)
  int32_t needs_stopwatch;  // 1: no row without a stopwatch
  int32_t empty_reads_zero;  // 1: a run without items reads 0 %, else kEmptyRunComplete
  char16_t name[kProgressNameUnits];
};

// A WorkerProgressFn with a WorkerProgress as context. Below print level 2 it
// does nothing; otherwise, under the run lock with the lock-held flag at 1, it
// sums the done counts and sends the row at level 101.
void WorkerProgress_Report(void* context, int64_t signalled);
// The same on the record; gives the items done that the row carried, or -1
// when no row was due (below print level 2, no stopwatch where one is needed,
// or the run lock refused).
int64_t WorkerProgress_ReportDone(WorkerProgress* progress);

// Sends one progress row; percent is done * 100 / total, and empty_percent for
// a run without items.
void WorkerProgress_SendRow(GraphExtSettings* settings, HostCode code, const char16_t* name, int64_t done,
                            int64_t total, Stopwatch* stopwatch, int64_t empty_percent = kEmptyRunComplete);
