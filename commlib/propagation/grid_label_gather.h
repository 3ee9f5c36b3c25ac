// How the processes of a grid share the labels that a loop of label
// propagation changed. The captains' change counts are summed at the
// general, which chooses the form: with few changes only the changed nodes
// travel (node and label pairs gathered by every process), otherwise every
// captain's whole stretch of the label array is gathered in place.
#pragma once

#include <cstdint>

#include "community/state/comm_app.h"

class GridLabelGather {
 public:
  GridLabelGather(CommApp* app, HostPool* pool) : app_(app), pool_(pool) {}
  ~GridLabelGather();
  GridLabelGather(const GridLabelGather&) = delete;
  GridLabelGather& operator=(const GridLabelGather&) = delete;

  // The per-rank counts and offsets, and a captain's lists of changed nodes; 0x803fc002 when refused.
  int32_t start();
  // ch: this captain's changes in, the total of all captains out at the general.
  int32_t sum_changes(int32_t* ch);
  // Every process's label array takes the labels chosen in the loop. total:
  // the general's change total (read at the general only).
  int32_t share_labels(int32_t total);

 private:
  int32_t share_changed(int32_t listed);
  int32_t share_stretches();

  CommApp* app_;
  HostPool* pool_;
  int32_t* counts_ = nullptr;   // per rank
  int32_t* offsets_ = nullptr;  // per rank
  int32_t* changed_nodes_ = nullptr;
  int32_t* changed_labels_ = nullptr;
};
