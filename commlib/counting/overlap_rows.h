// The overlap rows of a level: for every node and every community among its
// neighbours' labels (in order of first appearance), the share of the node's
// link weight that goes into that community. Command 20 counts each worker's
// rows, command 21 writes them, worker after worker, each in page order.
#pragma once

#include <cstdint>

#include "commlib/base/comm_worker.h"
#include "community/comm_solution.h"
#include "community/state/comm_app.h"

// Command 20: the worker's row count. Always 0.
int32_t countOverlapRows(CommWorker* worker);
// Command 21: the worker's rows from its start index on. Always 0.
int32_t fillOverlapRows(CommWorker* worker);

// Counts, places and writes the rows of every worker into the solution's
// overlap arrays, made from its level-array pool for the total count. 0; 7
// interrupted; 0x803fc002 when the arrays cannot be had or the rows would
// pass the int32 count of the solution; the first failing worker's answer.
int32_t buildOverlapRows(CommApp* app, CommSolution* solution);
