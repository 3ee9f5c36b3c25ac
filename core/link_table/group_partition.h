// The nodes of a link table grouped by their int32 label: groups sorted by
// size, a filtered view for the drivers to walk, and per group its nodes and
// the links that stay inside it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/util/int_pair.h"
#include "host/host_report.h"

struct GraphExtSettings;
struct GraphLinkTable;
struct IntVector;

struct GroupPartition {
  GraphExtSettings* settings;
  int32_t group_count;  // largest label + 1; 0 for a table without nodes
  int32_t reserved1;
  IntPair* pairs;  // {group value, node count}, ascending count
  int32_t filtered_count;
  int32_t reserved2;
  IntPair* filtered;  // pairs kept by the minimum size or the selection; null when neither applies
  int32_t view_count;
  int32_t reserved3;
  IntPair* view;           // filtered, or pairs when no filter applies
  IntVector** node_lists;  // by group value: the group's table nodes, increasing
  IntVector** link_lists;  // by group value: table links with both ends in the group, increasing
};
static_assert(offsetof(GroupPartition, settings) == 0);
static_assert(offsetof(GroupPartition, group_count) == 8);
static_assert(offsetof(GroupPartition, pairs) == 16);
static_assert(offsetof(GroupPartition, filtered_count) == 24);
static_assert(offsetof(GroupPartition, filtered) == 32);
static_assert(offsetof(GroupPartition, view_count) == 40);
static_assert(offsetof(GroupPartition, view) == 48);
static_assert(offsetof(GroupPartition, node_lists) == 56);
static_assert(offsetof(GroupPartition, link_lists) == 64);
static_assert(sizeof(GroupPartition) == 72);

// Messages of the partition (level 2, except the histogram rows at 101).
constexpr HostCode kMessageGroupHistogram{0x82fff2bdu};     // number of groups (int64)
constexpr HostCode kMessageGroupHistogramRow{0x82fff2beu};  // groups, lower and upper size (int64), percent
constexpr HostCode kMessageGroupsDropped{0x82fff2bfu};      // groups below the minimum size (int64)

// Groups the table's nodes by labels[i]. G is the largest label + 1; every
// label must lie in 0 to GroupLabels_MostGroups(n) - 1 and every link end in
// 0 to n - 1; selection values are positions in the size order, 0 to G - 1.
// A value no node carries keeps a zero pair (naming group 0) and no lists.
// With a minimum size other than 0 only groups of more nodes are kept. Print
// level 2 and above reports the size histogram.
// Null with 0x803fc003 for a bad argument, 0x803fc002 when memory runs out;
// nothing is left behind.
GroupPartition* GraphGroups_Partition(GraphExtSettings* settings, int32_t print_level, const GraphLinkTable* table,
                                      const int32_t* labels, int32_t minimum_size, int32_t selection_count,
                                      const int32_t* selection, int32_t* status);

// Nothing for null or for a partition without settings.
void GraphGroups_Free(GroupPartition* partition);
