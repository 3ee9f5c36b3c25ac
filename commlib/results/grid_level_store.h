// The grid roles' side of the results store: the captain keeps its own nodes'
// community numbers, the general keeps the counts and sends the level (and
// after the last one the timing table and the run's figures) to the client.
#pragma once

#include <cstdint>

#include "commlib/base/engine_interface.h"
#include "community/comm_solution.h"
#include "community/state/comm_app.h"

// Kind of a level message on the client link, and the end marker.
constexpr int32_t kLinkLevel = 2;
constexpr int32_t kLinkEnd = -1;
// The two zero blocks behind the last level's figures.
constexpr int64_t kLevelTailInt32Bytes = 400;
constexpr int64_t kLevelTailDoubleBytes = 776;

// 0, or 0x803fc002 for a missing pool, block, extension or service.
int32_t saveCaptainLevel(CommApp* app, const CommOptions* options, CommSolution* solution);
// The same, or the code of a send to the client that failed (this level's or
// an earlier message's): the level goes out whole or not at all.
int32_t saveGeneralLevel(CommEngineInterface* record, CommApp* app, const CommOptions* options,
                         CommSolution* solution, void** table_out);
