// The client's store of the general's level messages into its caller's
// solution, and of the timing table behind the last level.
#pragma once

#include <cstdint>

#include "commlib/client/client_link.h"
#include "community/comm_options.h"
#include "community/comm_solution.h"

// Longest serialised timing table the client takes (nine rows of three cells).
constexpr int32_t kClientTableBytes = 1 << 16;
// Community sizes arrive in blocks of this many; the array grows with them.
constexpr int32_t kClientSizesBlock = 1 << 14;

// What the receive loop has seen of the levels.
struct ClientLevels {
  uint32_t seen = 0;           // bit k: level k arrived with status 0
  bool last_received = false;  // the last level arrived with its table
  bool failed = false;         // a level message brought a status other than 0
};

// Reads one level message after its kind. 0; 0x803fc003 for a level that
// cannot be (a negative count; a level index out of range, not 0 first, or
// seen before; more communities than nodes; a negative size, or sizes that
// do not add up to the nodes; a modularity outside -1 to 1; a table length
// of no whole doubles or above kClientTableBytes); 0x803fc002 for a missing
// pool, block, extension or service; or the channel's code. The levels
// stored before stay. Memory grows only with what arrived.
int32_t receiveClientLevel(ClientLink& link, const CommOptions* options, CommSolution* solution, void** table_out,
                           ClientLevels* levels);
