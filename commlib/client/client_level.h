// The client's store of the general's level messages into its caller's
// solution, and of the timing table behind the last level.
#pragma once

#include <cstdint>

#include "commlib/client/client_link.h"
#include "community/comm_options.h"
#include "community/comm_solution.h"

// What the receive loop has seen of the levels.
struct ClientLevels {
  int32_t received = 0;       // level messages with status 0
  bool last_received = false;  // the last level arrived with its table
  bool failed = false;         // a level message brought a status other than 0
};

// Reads one level message after its kind. 0; 0x803fc003 for a negative count
// or an out-of-order level index; 0x803fc002 for a missing pool, block,
// extension or service; or the channel's code. The levels stored before stay.
int32_t receiveClientLevel(ClientLink& link, const CommOptions* options, CommSolution* solution, void** table_out,
                           ClientLevels* levels);
