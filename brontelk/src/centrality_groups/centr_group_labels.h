// Group labels a partition can take when some nodes carry a negative label.
#pragma once

#include <cstdint>

struct HostPool;

struct CentrGroupLabels {
  const int32_t* labels;  // the host's, or the pool copy below
  int32_t* copy;          // null when the host's labels serve as they are
  int32_t unlabelled;     // the label of the nodes that join no group, or -1
};

// Nodes with a negative label join no group: when there are any, the labels
// are renumbered densely in value order into a copy and the negative ones get
// the label after the last, so the partition sees labels 0 to n - 1 only.
// group_count is one more than the largest label, which the caller has
// checked against its bound. 0, or 0x803fc002 when the copy cannot be made.
int32_t CentrGroupLabels_Make(HostPool* pool, int32_t node_count, const int32_t* labels, int32_t group_count,
                              CentrGroupLabels* out);
void CentrGroupLabels_Free(HostPool* pool, CentrGroupLabels* labels);
