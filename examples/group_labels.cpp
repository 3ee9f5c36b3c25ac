#include "examples/group_labels.h"

#include <cstdio>
#include <sstream>
#include <string>

#include "examples/input_file.h"

bool read_labels(const char* path, int32_t node_count, std::vector<int32_t>* labels) {
  std::string text;
  std::string error;
  if (!read_input_file(path, &text, &error)) {
    std::fprintf(stderr, "qvhost: %s\n", error.c_str());
    return false;
  }
  std::istringstream in(text);
  for (int32_t label = 0; in >> label;) labels->push_back(label);
  // Reading stops early at a word that is no int32; the file must hold labels only.
  if (!in.eof()) {
    std::fprintf(stderr, "qvhost: %s: label %zu is not a 32-bit whole number\n", path, labels->size() + 1);
    return false;
  }
  if (static_cast<int32_t>(labels->size()) == node_count) return true;
  std::fprintf(stderr, "qvhost: %s: %zu labels for %d nodes\n", path, labels->size(), node_count);
  return false;
}
