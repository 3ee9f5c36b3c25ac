#include "tests/support/sample_data.h"

// The build gives the folder: a path taken from __FILE__ may be relative to
// where the compiler ran, which is not where the tests run.
std::string sample_path(const char* name) { return std::string(QV_SAMPLE_DATA_DIR) + "/" + name; }
