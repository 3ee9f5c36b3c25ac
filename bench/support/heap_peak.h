// Bytes held by the C library's allocator in this process, and their peak:
// the benchmark that links this file takes malloc, calloc, realloc and free
// over (they forward to the C library's own), so that every library in the
// process, igraph included, is measured alike.
#pragma once

#include <cstdint>

int64_t heap_in_use();
int64_t heap_peak();
// Lowers the peak to what is held now, so that the next peak is one run's.
void heap_reset_peak();
