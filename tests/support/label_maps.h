// Record maps of labels as the grid input sets them up through "gulbo":
// description {8, 2, 22}, key information {width, 2, 0}, key size width and
// records {int32 number, label} (width + 4 bytes).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/extension.h"
#include "host/gulbo.h"

// Null when a step was refused.
GulboMap* make_label_map(HostExtension* gulbo, int32_t width);
// The label cut or zero-padded to width bytes.
std::string label_of_width(const std::string& label, int32_t width);
// Inserts {number, label}; the put answer.
int32_t insert_label(GulboMap* map, int32_t number, const std::string& label, int32_t width);
// "L0", "L1", ... each padded to the width (which must hold the longest).
std::vector<std::string> numbered_labels(int32_t count, int32_t width);
