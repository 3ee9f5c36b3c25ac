// Releases any options record that begins with its settings pointer.
#pragma once

#include <cstdint>

int32_t Options_Free(void* options);
