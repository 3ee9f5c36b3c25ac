/*
 * Groups a table's nodes by label in one pass of counting, then sorts the groups by size and
 * gathers each group's nodes and inner links. The arguments are checked first, because later steps
 * index arrays by label and link end without further tests. Two numberings are in use after the
 * sort: pairs, selection and marks go by position in the size order, while the node and link lists
 * go by label. The filter narrows only the view, so the lists cover the groups it drops too. A
 * failure at any step releases the partial partition through GraphGroups_Free.
 */
#include "core/link_table/group_partition.h"

#include <algorithm>
#include <initializer_list>

#include "core/util/array_sort.h"
#include "core/link_table/group_labels.h"
#include "core/link_table/group_size_histogram.h"
#include "core/containers/int_vector.h"
#include "core/link_table/link_table.h"
#include "core/settings/separator_report.h"
#include "core/settings/ext_settings.h"
#include "host/host_kernel.h"
#include "host/status.h"
#include "core/settings/settings_report.h"

namespace {

// Print level from which the histogram, the dropped count and the separators are sent.
constexpr int32_t kReportLevel = 2;
constexpr int64_t kLinkListLeastGrowth = 200;

// Labels index the group arrays and link ends the labels, so each is checked
// once here; *groups is the largest label + 1, within GroupLabels_MostGroups.
bool table_is_sound(const GraphLinkTable* table, const int32_t* labels, int32_t* groups) {
  const int32_t n = table->node_count;
  // Link lists hold int32 link indexes.
  if (n < 0 || table->link_count < 0 || table->link_count > INT32_MAX) return false;
  if (n > 0 && labels == nullptr) return false;
  if (table->link_count > 0 && (table->from == nullptr || table->to == nullptr)) return false;
  // Negative labels are refused here, since every node must have a list to go into.
  const GroupLabelScan scan = GroupLabels_Scan(labels, n, false);
  if (!scan.accepted) return false;
  *groups = scan.group_count;
  // Both ends are checked for every link because fill_link_lists reads the labels at them
  // unguarded.
  for (int64_t k = 0; k < table->link_count; ++k) {
    if (table->from[k] < 0 || table->from[k] >= n || table->to[k] < 0 || table->to[k] >= n) return false;
  }
  return true;
}

// The partition's steps after the pairs are sorted; each returns 0 or the status to end with.
class PartitionBuilder {
 public:
  // Works on the partition in place, so lists made before a failure are already attached to it and
  // are released with it.
  PartitionBuilder(GroupPartition* partition, const GraphLinkTable* table, const int32_t* labels)
      : p_(partition), settings_(partition->settings), table_(table), labels_(labels) {}

  int32_t create_lists() {
    const std::size_t bytes = static_cast<std::size_t>(p_->group_count) * sizeof(IntVector*);
    p_->node_lists = static_cast<IntVector**>(host_pool_alloc(settings_->pool, bytes, true));
    if (p_->node_lists == nullptr) return kStatusOutOfMemory;
    p_->link_lists = static_cast<IntVector**>(host_pool_alloc(settings_->pool, bytes, true));
    if (p_->link_lists == nullptr) return kStatusOutOfMemory;
    for (int32_t i = 0; i < p_->group_count; ++i) {
      const IntPair& pair = p_->pairs[i];
      // A value no node carries keeps a zero pair naming group 0; its lists stay absent.
      if (pair.second == 0) continue;
      int32_t status = kStatusOk;
      // The slot is the label in pair.first, not i, because the pairs are already in size order.
      p_->node_lists[pair.first] = IntVector_Create(settings_, pair.second, &status);
      if (status != kStatusOk) return status;
      // The link count is not known yet, so two links per node is a first guess: a group of 5
      // nodes starts with room for 10, and fill_link_lists enlarges the list if needed.
      p_->link_lists[pair.first] = IntVector_Create(settings_, 2 * static_cast<int64_t>(pair.second), &status);
      if (status != kStatusOk) return status;
    }
    return kStatusOk;
  }

  void fill_node_lists() {
    for (int32_t i = 0; i < table_->node_count; ++i) {
      IntVector* list = p_->node_lists[labels_[i]];
      // No room check is needed: the list was created for the number of nodes counted under this
      // very label. Walking the nodes upwards leaves each list increasing.
      list->items[list->count++] = i;
    }
  }

  int32_t fill_link_lists() {
    for (int64_t k = 0; k < table_->link_count; ++k) {
      const int32_t label = labels_[table_->from[k]];
      // A link between two groups belongs to neither and is left out.
      if (labels_[table_->to[k]] != label) continue;
      IntVector* list = p_->link_lists[label];
      if (list->count == list->capacity) {
        // A full list of capacity 10 asks for 200 and one of capacity 150 asks for 300, so small
        // lists do not creep up in tiny steps.
        const int32_t status = IntVector_Reserve(list, settings_, std::max(kLinkListLeastGrowth, 2 * list->capacity));
        if (status != kStatusOk) return status;
      }
      // The list holds int32 link indexes, as the drivers read them.
      list->items[list->count++] = static_cast<int32_t>(k);
    }
    return kStatusOk;
  }

 private:
  GroupPartition* p_;
  GraphExtSettings* settings_;
  const GraphLinkTable* table_;
  const int32_t* labels_;
};

IntPair* allocate_pairs(GraphExtSettings* settings, int64_t count) {
  return static_cast<IntPair*>(
      host_pool_alloc(settings->pool, static_cast<std::size_t>(std::max<int64_t>(count, 1)) * sizeof(IntPair), true));
}

struct FilterOutcome {
  int32_t status;
  bool ended;  // nothing kept: the closing separator is not sent
};

FilterOutcome apply_filter(GroupPartition* p, int32_t print_level, int32_t minimum_size, int32_t selection_count,
                           const int32_t* selection, const int32_t* marks) {
  GraphExtSettings* settings = p->settings;
  // With no filter the view shares the pairs array, and filtered stays null.
  if (minimum_size == 0 && selection == nullptr) {
    p->view = p->pairs;
    p->view_count = p->group_count;
    return {kStatusOk, false};
  }
  if (minimum_size == 0) {
    p->filtered_count = selection_count;
    p->view_count = selection_count;
    // A selection that is given but empty leaves an empty view, which is a valid result and not an
    // error.
    if (selection_count == 0) return {kStatusOk, true};
    p->filtered = allocate_pairs(settings, selection_count);
    if (p->filtered == nullptr) return {kStatusOutOfMemory, true};
    // Positions are copied as listed, so the view follows the selection's order and a position
    // named twice appears twice.
    for (int32_t i = 0; i < selection_count; ++i) p->filtered[i] = p->pairs[selection[i]];
    p->view = p->filtered;
    return {kStatusOk, false};
  }
  p->filtered = allocate_pairs(settings, p->group_count);
  if (p->filtered == nullptr) return {kStatusOutOfMemory, true};
  for (int32_t i = 0; i < p->group_count; ++i) {
    // The size must exceed the minimum: with 3, a group of 3 nodes is dropped and one of 4 is
    // kept. Here the selection acts only through the marks, so the view stays in ascending size
    // and a repeated position counts once.
    if (p->pairs[i].second > minimum_size && (marks == nullptr || marks[i] != 0)) {
      p->filtered[p->filtered_count++] = p->pairs[i];
    }
  }
  if (print_level >= kReportLevel) {
    Settings_ReportSeparator(settings);
    Settings_Report(settings, kLevelNote, kMessageGroupsDropped,
                    static_cast<int64_t>(p->group_count) - p->filtered_count);
    Settings_ReportSeparator(settings);
    if (p->filtered_count > 0) GroupSizes_ReportHistogram(settings, p->filtered, p->filtered_count);
  }
  p->view = p->filtered;
  p->view_count = p->filtered_count;
  return {kStatusOk, p->filtered_count == 0};
}

// Frees what a failed build took and gives the status.
GroupPartition* fail(GroupPartition* partition, int32_t* marks, int32_t code, int32_t* status) {
  // The marks go first, because the pool is reached through the partition that the next call
  // frees.
  if (marks != nullptr) host_pool_free(partition->settings->pool, marks);
  GraphGroups_Free(partition);
  set_status(status, code);
  return nullptr;
}

}  // namespace

GroupPartition* GraphGroups_Partition(GraphExtSettings* settings, int32_t print_level, const GraphLinkTable* table,
                                      const int32_t* labels, int32_t minimum_size, int32_t selection_count,
                                      const int32_t* selection, int32_t* status) {
  int32_t groups = 0;
  if (settings == nullptr || settings->pool == nullptr || table == nullptr || !table_is_sound(table, labels, &groups) ||
      selection_count < 0 || (selection_count > 0 && selection == nullptr)) {
    set_status(status, kStatusBadArgument);
    return nullptr;
  }
  set_status(status, kStatusOk);
  auto* partition = static_cast<GroupPartition*>(host_pool_alloc(settings->pool, sizeof(GroupPartition), true));
  if (partition == nullptr) {
    set_status(status, kStatusOutOfMemory);
    return nullptr;
  }
  // This must be set before any call to fail, since GraphGroups_Free does nothing for a partition
  // without settings.
  partition->settings = settings;
  const int32_t n = table->node_count;
  // A table without nodes gives a zeroed partition with no arrays, and the selection values are
  // not looked at.
  if (n == 0) return partition;
  partition->group_count = groups;
  for (int32_t i = 0; i < selection_count; ++i) {
    // Checking the positions here lets the marks and the filter index by them freely.
    if (selection[i] < 0 || selection[i] >= groups) return fail(partition, nullptr, kStatusBadArgument, status);
  }

  partition->pairs = allocate_pairs(settings, groups);
  if (partition->pairs == nullptr) return fail(partition, nullptr, kStatusOutOfMemory, status);
  for (int32_t i = 0; i < n; ++i) {
    // Each label counts in its own slot: labels 2, 0, 2 give {0,1}, {0,0}, {2,2}, where the middle
    // pair is the value no node carries.
    partition->pairs[labels[i]].first = labels[i];
    ++partition->pairs[labels[i]].second;
  }
  // Sorting by count turns that example into {0,0}, {0,1}, {2,2}; from here on a slot's position
  // no longer tells its label.
  Array_Sort(partition->pairs, groups, sizeof(IntPair), IntPair_CompareSecond);

  int32_t* marks = nullptr;
  if (selection != nullptr) {
    marks = static_cast<int32_t*>(
        host_pool_alloc(settings->pool, static_cast<std::size_t>(groups) * sizeof(int32_t), true));
    if (marks == nullptr) return fail(partition, nullptr, kStatusOutOfMemory, status);
    // Marks are set by position in the size order, matching the index the filter uses.
    for (int32_t i = 0; i < selection_count; ++i) marks[selection[i]] = 1;
  }
  if (print_level >= kReportLevel) GroupSizes_ReportHistogram(settings, partition->pairs, groups);

  PartitionBuilder builder(partition, table, labels);
  int32_t code = builder.create_lists();
  if (code == kStatusOk) {
    builder.fill_node_lists();
    code = builder.fill_link_lists();
  }
  if (code != kStatusOk) return fail(partition, marks, code, status);

  const FilterOutcome filter = apply_filter(partition, print_level, minimum_size, selection_count, selection, marks);
  if (filter.status != kStatusOk) return fail(partition, marks, filter.status, status);
  // The closing separator is left out when the filter kept nothing.
  if (!filter.ended && print_level >= kReportLevel) Settings_ReportSeparator(settings);
  if (marks != nullptr) host_pool_free(settings->pool, marks);
  return partition;
}

void GraphGroups_Free(GroupPartition* partition) {
  if (partition == nullptr || partition->settings == nullptr) return;
  GraphExtSettings* settings = partition->settings;
  HostPool* pool = settings->pool;
  // The view is not freed on its own, as it points at one of these two arrays.
  if (partition->pairs != nullptr) host_pool_free(pool, partition->pairs);
  if (partition->filtered != nullptr) host_pool_free(pool, partition->filtered);
  for (IntVector** lists : {partition->node_lists, partition->link_lists}) {
    if (lists == nullptr) continue;
    // The lists are indexed by label, so the walk covers the whole group count, whatever the
    // filter kept.
    for (int32_t g = 0; g < partition->group_count; ++g) IntVector_Free(settings, lists[g]);
    host_pool_free(pool, lists);
  }
  host_pool_free(pool, partition);
}
