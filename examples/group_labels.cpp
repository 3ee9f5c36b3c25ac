#include "examples/group_labels.h"

#include <cstdio>
#include <fstream>

bool read_labels(const char* path, int32_t node_count, std::vector<int32_t>* labels) {
  std::ifstream in(path);
  for (int32_t label = 0; in >> label;) labels->push_back(label);
  if (static_cast<int32_t>(labels->size()) == node_count) return true;
  std::fprintf(stderr, "qvhost: %zu labels for %d nodes\n", labels->size(), node_count);
  return false;
}
