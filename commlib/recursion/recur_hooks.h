// The hooks of the single-machine refinement on the recursion pool: the
// producer deals the community range in chunks cut by link count, and each
// job solves the large communities of its chunk with the sub-solver.
#pragma once

#include <cstdint>

#include "commlib/recursion/recur_pool.h"

// The producer state from the pool, at the first community: 0 or 0x803fc002.
int32_t recurProducerInit(RecurDispatchBlock* block);
// The next chunk: communities while their summed link count stays within the
// budget (the one that passes it starts the next chunk); the last chunk takes
// the rest. Sends the progress rows; on one machine polls the interrupt
// check every 10000 communities. 0, 1 for the last chunk, or 7.
int32_t recurJobProducer(RecurDispatchBlock* block, RecurChunk* chunk);
void recurPoolFinish(RecurDispatchBlock* block);
// The worker's pool, context, solution and piece counter: 0 or 0x803fc002.
int32_t recurWorkerInit(RecurWorker* worker);
// Solves every large community of the worker's chunk: its links as a
// sub-problem of its own (an undirected link once, a directed pair once
// with the summed weight), each member marked as the worker's, its pieces
// numbered from the worker's counter. 0 or the first failing status.
int32_t recurSolveJob(RecurWorker* worker);
void recurWorkerExit(RecurWorker* worker);

// The hooks above, for RecurPool_Create.
RecurHooks RecurHooks_SingleMachine();
