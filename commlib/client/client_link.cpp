/*
 * Drops incoming bytes by receiving them in pieces of at most 4096 into a stack buffer.
 */
#include "commlib/client/client_link.h"

#include <algorithm>

int32_t ClientLink::drain(int64_t bytes, int32_t item) {
  uint64_t scratch[512];
  while (bytes > 0) {
    const int64_t part = std::min<int64_t>(bytes, sizeof scratch);
    const int32_t rc = receive(scratch, part, item);
    if (rc != 0) return rc;
    bytes -= part;
  }
  return 0;
}
