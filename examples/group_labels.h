// A label file of the example host: one group label per node.
#pragma once

#include <cstdint>
#include <vector>

// False, with the reason printed, unless the file holds one whole number per node.
bool read_labels(const char* path, int32_t node_count, std::vector<int32_t>* labels);
