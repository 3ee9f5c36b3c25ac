// A label file of the example host: one group label per node.
#pragma once

#include <cstdint>
#include <vector>

// False, with the reason printed, unless the file can be read whole and holds
// one whole number per node and nothing else.
bool read_labels(const char* path, int32_t node_count, std::vector<int32_t>* labels);
