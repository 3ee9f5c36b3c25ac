// A label file of the example host: one group label per node.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The labels of a label file's text, whitespace-separated, in order; false
// with "line L: label K is not a 32-bit whole number" for the first word
// that is not one, K its place among the labels.
bool parse_labels(std::string_view text, std::vector<int32_t>* labels, std::string* error);

// False, with the reason printed, unless the file can be read whole and holds
// one whole number per node and nothing else.
bool read_labels(const char* path, int32_t node_count, std::vector<int32_t>* labels);
