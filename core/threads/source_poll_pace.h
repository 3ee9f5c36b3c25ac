// The interrupt polls of a single-threaded loop over source nodes: before the
// first source and then every q sources, q = ceil(1.5 / t) for the elapsed
// seconds t of the first source (20000 when t is 0, 1 without a stopwatch),
// so that a run answers about every 1.5 seconds. A first source that costs
// nothing (an isolated node) would leave a long run unpolled: between the
// scheduled polls the work done also brings one due.
#pragma once

#include <cstdint>

#include "core/settings/interrupt_pace.h"

struct GraphExtSettings;
struct Stopwatch;

class SourcePollPace {
 public:
  // work_per_source: the most one source can cost, in the units of InterruptPace.
  SourcePollPace(const GraphExtSettings* settings, Stopwatch* stopwatch, int64_t work_per_source);

  // Before sources first to first + count - 1 run as one piece (first from 0,
  // pieces in order): polls when a scheduled poll falls on first, or when the
  // work of the sources since the last poll is due. True when the check asks
  // the run to stop.
  bool stop_before(int64_t first, int64_t count = 1);
  // After the piece that began at first; the piece that began at 0 sets q.
  void finished(int64_t first);
  // The first source after first on which a poll is scheduled: a piece never
  // spans one, so that pieces poll exactly where single sources would.
  int64_t next_scheduled_after(int64_t first) const;

 private:
  const GraphExtSettings* settings_;
  Stopwatch* stopwatch_;
  bool usable_;
  int64_t work_per_source_;
  int64_t spacing_ = 1;
  double first_start_ = 0.0;
  InterruptPace pace_;
};
