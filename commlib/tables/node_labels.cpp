/*
 * Copies one node's label out of the packed label table, where entry n starts at n times the label
 * width.
 */
#include "commlib/tables/node_labels.h"

#include <algorithm>
#include <cstring>

void copy_node_label(const CommApp* app, int64_t node, uint8_t* column, int64_t width) {
  const int64_t entry = app->options.grid_words[kGridWordLabelWidth];
  const int64_t bytes = std::min(width, entry);
  if (bytes > 0) std::memcpy(column, app->engine_state.node_label + node * entry, static_cast<std::size_t>(bytes));
}
