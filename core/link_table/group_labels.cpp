/*
 * Turns a label array into a group count, or refuses the whole array at its first label out of
 * range, so that labels can then index arrays of that many groups.
 */
#include "core/link_table/group_labels.h"

#include <algorithm>

#include "core/settings/settings_report.h"
#include "host/status.h"

int32_t GroupLabels_MostGroups(int32_t node_count) { return std::max(node_count, kGroupCountFloor); }

GroupLabelScan GroupLabels_Scan(const int32_t* labels, int32_t node_count, bool negatives_taken) {
  if (node_count <= 0) return {true, 0};
  const int32_t most = GroupLabels_MostGroups(node_count);
  int32_t largest = 0;
  for (int32_t i = 0; i < node_count; ++i) {
    const int32_t label = labels[i];
    if (label >= most || (label < 0 && !negatives_taken)) return {false, 0};
    // Labels 0, 5, 2 give a count of 6, with the unused values included; labels that are all
    // negative, when taken, give 1.
    largest = std::max(largest, label);
  }
  return {true, largest + 1};
}

void GroupLabels_ReportRefused(const GraphExtSettings* settings) {
  Settings_Report(settings, kLevelError, HostCode{kStatusBadArgument});
}
