// The group size histogram that partitions report.
#pragma once

#include <cstdint>

#include "core/util/int_pair.h"

struct GraphExtSettings;

// The number of pairs, then one row per non-empty size class (0-2, 3-10,
// 11-100, ... up to 2147483647) with its share of the pairs in percent.
// Nothing without a message handler.
void GroupSizes_ReportHistogram(const GraphExtSettings* settings, const IntPair* pairs, int32_t count);
