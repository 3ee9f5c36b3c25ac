// Items 0 to count - 1 dealt to the workers of a run as they ask for them, a
// block at a time: a worker slowed by costlier items or a busier processor
// takes fewer blocks, so that the workers end together. Which worker takes
// which item varies from run to run.
#pragma once

#include <atomic>
#include <cstdint>

class WorkCursor {
 public:
  // A block below 1 counts as 1; a negative count as 0.
  WorkCursor(int32_t count, int32_t block);
  WorkCursor(const WorkCursor&) = delete;
  WorkCursor& operator=(const WorkCursor&) = delete;

  // The next block: its first item and its length (the last block may be
  // shorter); false once every item is taken. Safe on any number of threads.
  bool take(int32_t* first, int32_t* length);

  int32_t count() const { return count_; }
  int32_t block() const { return block_; }

 private:
  // Written by every worker: a cache line of its own.
  alignas(64) std::atomic<int64_t> next_{0};
  int32_t count_;
  int32_t block_;
};
