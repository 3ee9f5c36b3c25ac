// The example host's input files, read whole before any run starts.
#pragma once

#include <string>

// The file's bytes; false with "PATH: reason" (the system's, e.g. "Is a
// directory") when it cannot be opened or read to its end, so that a folder
// or a failing file is never taken for an empty graph. An empty file is read.
bool read_input_file(const char* path, std::string* text, std::string* error);
