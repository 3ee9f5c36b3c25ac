// The group labels the runs by group accept, and the message that refuses one.
//
// The group count is the largest label + 1, so a host may number its groups
// past the table's node count (a table that holds a subset of its nodes, in
// groups numbered as in the whole). A value no node carries stays among the
// groups and yields nothing. Each group costs a run arrays of its own, 136
// bytes in the summary (its 104-byte result entry, the partition's pair and
// two list pointers, the walked view) and less elsewhere, so the count is
// held to the larger of the node count and kGroupCountFloor: a small table's
// group arrays stay under 36 MB, a larger table numbers at most a group per
// node, and an absurd label is refused before anything is allocated.
#pragma once

#include <cstdint>


struct GraphExtSettings;

constexpr int32_t kGroupCountFloor = 1 << 18;

struct GroupLabelScan {
  bool accepted;
  int32_t group_count;  // largest label + 1, at least 1 with a node; 0 without nodes or when refused
};

// The largest group count a table of node_count nodes takes.
int32_t GroupLabels_MostGroups(int32_t node_count);

// Scans the node_count labels: one at or above the most groups is refused,
// and so is one below 0 unless negative labels are taken (such nodes join no group and do not count in the group count).
GroupLabelScan GroupLabels_Scan(const int32_t* labels, int32_t node_count, bool negatives_taken);

// The level-4 message of a refused label: the bad-argument code, which every
// host's catalogue knows.
void GroupLabels_ReportRefused(const GraphExtSettings* settings);
