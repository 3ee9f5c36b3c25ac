// The sample graphs in data/, found wherever the tests run from.
#pragma once

#include <string>

// The path of data/<name> in the source tree.
std::string sample_path(const char* name);
