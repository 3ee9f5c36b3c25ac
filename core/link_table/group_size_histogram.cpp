/*
 * Sorts the second value of each pair into fixed size classes, then reports the total and one row
 * per class in use. One bounds table drives both the sorting and the lower limits printed.
 */
#include "core/link_table/group_size_histogram.h"

#include <iterator>

#include "core/link_table/group_partition.h"
#include "core/settings/settings_report.h"

namespace {
constexpr int64_t kClassUpperBounds[] = {2, 10, 100, 1000, 10000, 100000, 2147483647};
constexpr int kClassCount = static_cast<int>(std::size(kClassUpperBounds));
}  // namespace

void GroupSizes_ReportHistogram(const GraphExtSettings* settings, const IntPair* pairs, int32_t count) {
  if (settings == nullptr || settings->message_handler == nullptr) return;
  Settings_Report(settings, kLevelNote, kMessageGroupHistogram, static_cast<int64_t>(count));
  int64_t in_class[kClassCount] = {};
  for (int32_t i = 0; i < count; ++i) {
    // Bounds are inclusive: 10 stops at class 1 (3-10), 11 goes on to class 2. The search ends at
    // the last class, which takes whatever is left.
    int c = 0;
    while (c < kClassCount - 1 && pairs[i].second > kClassUpperBounds[c]) ++c;
    ++in_class[c];
  }
  int64_t lower = 0;
  for (int c = 0; c < kClassCount; ++c) {
    if (in_class[c] > 0) {
      // count cannot be zero here, since a filled class needs at least one pair; 2 of 8 pairs give
      // 25.0.
      const double percent = static_cast<double>(in_class[c]) * 100.0 / static_cast<double>(count);
      Settings_Report(settings, kLevelTableRow, kMessageGroupHistogramRow, in_class[c], lower, kClassUpperBounds[c],
                      percent);
    }
    lower = kClassUpperBounds[c] + 1;
  }
}
