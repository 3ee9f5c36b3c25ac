// The passes of one resolution: per pass its modularity, community count and
// node map (each node of the pass's problem to the next-level node that its
// community becomes), and the level that they compose into.
#pragma once

#include <cstdint>

#include "community/comm_solution.h"
#include "community/multilevel/next_level.h"
#include "community/state/comm_app.h"

struct HostPool;

struct PassHistory {
  HostPool* pool;          // "commMain": the history and its node maps
  int32_t capacity;        // option 104
  double* modularity;
  int32_t** node_maps;
  int32_t* communities;
  int32_t saved;           // passes saved in the current resolution
  int32_t first_nodes;     // node count the resolution started from; -1 before its first saved pass
};

// Room for `capacity` passes in the pool: 0 or 0x803fc002.
int32_t PassHistory_Create(HostPool* pool, int32_t capacity, PassHistory* history);

// A new resolution: no pass saved yet.
void PassHistory_Restart(PassHistory* history);

// Saves the pass of the given number (below the capacity): its modularity,
// the record's community count and each node's new node number; the saved
// count becomes pass + 1. 0 or 0x803fc002.
int32_t saveTmpSolution(PassHistory* history, int32_t pass, const CommApp* app, const NextLevelRecord* record,
                        double modularity);

// Forgets the last saved pass when more than one is saved.
void PassHistory_DropLast(PassHistory* history);

// Writes level `level` of the solution from the saved passes: each of the
// first node count entries follows the node maps in pass order; the sizes
// count them per community of the last pass. 0 or 0x803fc002.
int32_t PassHistory_WriteLevel(const PassHistory* history, CommSolution* solution, int32_t level);
