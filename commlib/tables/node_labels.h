// Node labels of the grid input as the output tables copy them: a label
// table entry is the run's label width wide; a column may be wider.
#pragma once

#include <cstdint>

#include "community/state/comm_app.h"

// The node number lies within the run's nodes.
inline bool node_in_range(const CommApp* app, int64_t node) { return node >= 0 && node < app->nodes; }

// Copies node's label into a zero-filled column of `width` bytes: no more
// than one entry of the label table, so the last node's label never reads
// past the table.
void copy_node_label(const CommApp* app, int64_t node, uint8_t* column, int64_t width);
