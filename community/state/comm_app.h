// The run state of one community solve: a copy of the options, the problem's
// links, per-node and per-community records, the link-alive bitmap and the
// working figures of the current level. Every array lives in the state's run
// pool; with the top-level flag the community records have a pool of their own.
#pragma once

#include <cstdint>

#include "community/comm_options.h"

struct GraphExtSettings;
struct HostPool;
struct HostExtension;
struct LinkPageFile;

// Adjacency item of link i: i+1 at its from end, -(i+1) at its to end.
struct CommNodeRecord {
  int32_t community;
  double weighted_degree;  // self-links left out
  int32_t item_count;      // 0 in file mode
  int32_t* items;          // in link order; null without items
};
static_assert(sizeof(CommNodeRecord) == 32);

struct CommCommunityRecord {
  int32_t members;         // first-level nodes
  double total_degree;     // summed weighted degrees of the members
  double internal_weight;
};
static_assert(sizeof(CommCommunityRecord) == 24);

struct CommApp {
  GraphExtSettings* settings;       // message handler, interrupt check
  HostPool* run_pool;               // "initApp": every array of the state
  HostPool* community_pool;         // "initApp": the community records at the top level; null otherwise
  CommOptions options;              // the run's options, resolutions largest first
  int32_t max_degree;               // largest item count of a node; sizes the neighbour scratch
  int32_t nodes;
  int64_t links;                    // with links doubled, each link counted at both ends
  double total_weight;              // summed weighted degrees (twice the link weight, self-links left out)
  double modularity;
  int32_t improved;                 // the last first phase raised the modularity by more than 1e-6
  CommNodeRecord* node_records;
  double* aggregated_self_weights;  // null at the first level
  int32_t* aggregated_member_counts;  // null at the first level
  CommCommunityRecord* community_records;  // community numbers run over node numbers
  uint8_t* link_alive;              // bit k: value 128 >> (k mod 8) of byte k / 8; set = alive
  int32_t* from;                    // the caller's arrays; null in file mode once released
  int32_t* to;
  double* weights;                  // null: every link weighs 1.0
  int32_t has_weights;              // the links carry weights of their own (in file mode: in the pages)
  int32_t* node_work[2];            // work arrays of the component split
  void* neighbour_scratch;          // max degree x 16 bytes
  int32_t* neighbour_ints;          // max degree
  double* neighbour_doubles;        // max degree
  LinkPageFile* link_page_file;     // null in memory
  HostExtension* darse;             // passed on to the second phase
  HostExtension* hobrint;
  HostExtension* gulbo;             // the community library's engine only
  HostExtension* suvek;
  HostExtension* ferqon;
  int32_t links_doubled;            // the links come from the link page file, listed at both ends
  int32_t file_mode;                // the links are read from the link page file; no item lists
  int32_t pass;
  double start_modularity;
  int32_t top_level;                // the solve the local driver started
  double current_resolution;        // the community library's engine only
  int32_t resolution_index;         // also the level being filled
  int32_t nested;                   // a solve of the oversize reduction: no notes, progress or debug text
};

// Memory of a state whose nodes, links and top-level flag are set: 0, or
// 0x803fc002 with the pools it made destroyed and their fields cleared.
int32_t initApp(CommApp* app);

// Destroys the pools the state still holds and clears their fields and the
// state's arrays (the link arrays stay: they may be the caller's).
void CommApp_FreeMemory(CommApp* app);
