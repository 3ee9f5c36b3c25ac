// The working data of one refinement of large communities: what the node
// workers (link collection) reach through the run state while the
// refinement runs, and the recursion workers (the jobs) through their pool.
// It lives in the refinement's pool, never in a caller's frame: a recursion
// worker that cannot be stopped keeps reading it after the refinement.
#pragma once

#include <cstdint>

#include "community/comm_options.h"

struct GraphExtSettings;
struct HostExtension;

struct RecurState {
  const int32_t* labels;       // the labelling being refined, one per node
  const int32_t* sizes;        // node count per community
  int32_t limit;               // a community above it is large
  int32_t* relabel;            // new number of each node; -2 until set
  int32_t* node_pos;           // a large community's member's position in its list
  int32_t** members;           // per community into one block of N; lists of small ones unfilled
  int64_t* link_count;         // collected links per community
  int64_t** link_lists;        // per community into one block of L link indexes
  int32_t* from;               // both ends and the weight of each collected link
  int32_t* to;
  double* weight;
  int64_t* thread_links;       // per node worker: links it found
  int64_t* thread_start;       // per node worker: its first slot in the link arrays
  int64_t* comm_counter;       // links collected per community, counted by atomic adds
  uint8_t* node_mark;          // 0, or 1 + the recursion worker that solved the node's community
  int32_t* worker_comms;       // per recursion worker: pieces it made; later its first number
  int32_t small_count;         // S
  int32_t first;               // the producer's community range
  int32_t end;
  int64_t chunk_budget;        // the largest link count of a community
  double start_time;           // clock seconds at the start of the refinement
  int32_t progress_count;      // progress rows sent
  int32_t progress_mark;       // the community index of the next row
  // What the jobs take of the run: they read nothing of the run state itself.
  GraphExtSettings* settings;
  HostExtension* ferqon;
  CommOptions options;         // the sub-solves' options
};

// A community above the limit; a limit of 0 or below refines nothing.
inline bool RecurState_Large(const RecurState* state, int32_t community) {
  return state->limit > 0 && state->sizes[community] > state->limit;
}

// The chunk budget is the largest link count; each community's list starts
// where the one before ends in the index block, and the counts go back to 0
// for the fill.
inline void RecurState_PlaceLinkLists(RecurState* state, int32_t communities, int64_t* index_block) {
  state->chunk_budget = 0;
  int64_t start = 0;
  for (int32_t k = 0; k < communities; ++k) {
    if (state->link_count[k] > state->chunk_budget) state->chunk_budget = state->link_count[k];
    state->link_lists[k] = index_block + start;
    start += state->link_count[k];
    state->link_count[k] = 0;
  }
}
