// The rows of the small communities' graph, gathered by the node workers: a
// small community's row lists every other community its nodes link to, once,
// in ascending order, with the weights of the entries that lead there summed
// in the order of a walk of every worker's pages (nodes ascending, each
// node's entries in record order). The workers first place the records of
// the small communities' nodes (command 28), then each builds the rows of its
// chunk of small communities (29) and places them in the graph (30).
#pragma once

#include <cstdint>

#include "community/state/comm_app.h"

struct CommWorker;

// One worker's rows before they are placed: from its own pool.
struct SmallRowsOfWorker {
  int32_t* neighbours;
  double* weights;
  int64_t entries;
};

struct SmallRowsWork {
  const int32_t* small_of;      // per community: its small index, or -1
  const int32_t* community_of;  // per small index: its community (ascending)
  const int32_t* member_start;  // small count + 1: the slots of each small community's nodes
  int32_t* member_fill;         // per small index, zero first: slots taken (atomic adds)
  const uint8_t** members;      // per slot: a node's record in its page
  int32_t* row_length;          // per small index
  SmallRowsOfWorker* workers;   // per worker, zero first
  const int32_t* row_starts;    // of the placed rows, per community
  int32_t* neighbours;          // the placed rows
  double* weights;
};

// Command 28 (pages): each record of a small community's node takes a slot of it.
int32_t gatherSmallMembers(CommWorker* worker);
// Command 29 (chunk of small indexes): the chunk's rows in the worker's own
// blocks and their lengths; 0x803fc002 when the worker's pool refuses.
int32_t buildSmallRows(CommWorker* worker);
// Command 30 (the same chunks): the worker's rows at their place in the graph.
int32_t placeSmallRows(CommWorker* worker);

// Frees every worker's blocks of command 29.
void freeSmallRows(CommApp* app, SmallRowsWork* work);
