// What a centrality run by group tells the root of the host's grid, when its
// settings carry a grid binding: the group statistics once, progress, and
// the outcome. Every value is an int32; the reductions sum at the root.
#pragma once

#include <cstdint>
#include <initializer_list>

#include "core/util/int_pair.h"

struct HostGrid;

class CentrGroupGrid {
 public:
  explicit CentrGroupGrid(const void* binding) : grid_(static_cast<const HostGrid*>(binding)) {}

  // The number of groups and their counts in the size classes up to 2, 10,
  // 100, 1000, 10000, 100000 and 2147483647 nodes; each group in the first
  // class that holds it. Sent once; count 0 sends zeros.
  void send_counts(const IntPair* groups, int32_t count);
  // (own rank, 4, groups done).
  void send_progress(int64_t done) const;
  // The zero counts when none were sent yet, then (own rank, 5) for an
  // interrupted run, else (own rank, 7, status, groups).
  void send_end(int32_t status, int32_t groups);

 private:
  void send_values(std::initializer_list<int32_t> values) const;

  const HostGrid* grid_;
  bool counts_sent_ = false;
};
