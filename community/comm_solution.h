// Result record of a community run. The host reads it in place, field by
// field, so order and widths are fixed.
#pragma once

#include <cstddef>
#include <cstdint>

struct GraphExtSettings;
struct HostPool;
struct CommOptions;

// Status of a run that failed: a run error, memory included.
constexpr int32_t kCommStatusRunFailed = -2;

struct CommSolution {
  GraphExtSettings* settings;      // its pool holds the record
  HostPool* level_pool;            // every per-level array and the overlap rows
  int64_t level_pool_words[2];     // cleared whenever the level pool is created
  int64_t reserved0[2];
  HostPool* work_pool;             // the community library's per-run memory
  int32_t levels;
  double* resolutions;             // one per level
  int32_t nodes;
  int64_t reserved1;
  int32_t** community_numbers;     // one array per level
  int32_t** community_sizes;       // one array per level
  double* modularity;              // one per level
  int32_t* communities;            // one count per level
  int32_t overlap_rows;
  int32_t* overlap_nodes;
  int32_t* overlap_communities;
  double* overlap_intensities;
  int32_t community_link_total;    // over all levels
  int32_t* community_link_counts;  // one per level
  int32_t** community_link_from;
  int32_t** community_link_to;
  double** community_link_weights;
  int32_t status;                  // result code 500
  double cpu_seconds;              // result code 700
  double elapsed_seconds;          // result code 701
  int32_t thread_count;
  void* thread_records;
  void** thread_slots;
  double memory_first;
  double memory_second;
  int64_t remote_link_count;
};
static_assert(offsetof(CommSolution, settings) == 0);
static_assert(offsetof(CommSolution, level_pool) == 8);
static_assert(offsetof(CommSolution, level_pool_words) == 16);
static_assert(offsetof(CommSolution, reserved0) == 32);
static_assert(offsetof(CommSolution, work_pool) == 48);
static_assert(offsetof(CommSolution, levels) == 56);
static_assert(offsetof(CommSolution, resolutions) == 64);
static_assert(offsetof(CommSolution, nodes) == 72);
static_assert(offsetof(CommSolution, reserved1) == 80);
static_assert(offsetof(CommSolution, community_numbers) == 88);
static_assert(offsetof(CommSolution, community_sizes) == 96);
static_assert(offsetof(CommSolution, modularity) == 104);
static_assert(offsetof(CommSolution, communities) == 112);
static_assert(offsetof(CommSolution, overlap_rows) == 120);
static_assert(offsetof(CommSolution, overlap_nodes) == 128);
static_assert(offsetof(CommSolution, overlap_communities) == 136);
static_assert(offsetof(CommSolution, overlap_intensities) == 144);
static_assert(offsetof(CommSolution, community_link_total) == 152);
static_assert(offsetof(CommSolution, community_link_counts) == 160);
static_assert(offsetof(CommSolution, community_link_from) == 168);
static_assert(offsetof(CommSolution, community_link_to) == 176);
static_assert(offsetof(CommSolution, community_link_weights) == 184);
static_assert(offsetof(CommSolution, status) == 192);
static_assert(offsetof(CommSolution, cpu_seconds) == 200);
static_assert(offsetof(CommSolution, elapsed_seconds) == 208);
static_assert(offsetof(CommSolution, thread_count) == 216);
static_assert(offsetof(CommSolution, thread_records) == 224);
static_assert(offsetof(CommSolution, thread_slots) == 232);
static_assert(offsetof(CommSolution, memory_first) == 240);
static_assert(offsetof(CommSolution, memory_second) == 248);
static_assert(offsetof(CommSolution, remote_link_count) == 256);
static_assert(sizeof(CommSolution) == 264);

// A new, empty solution with its two pools. Out of memory is also reported at level 4.
CommSolution* initComm(const CommOptions* options, int32_t* status);
// Destroys the pools that exist and frees the record; 0 also for a missing record.
int32_t GraphComm_FreeResults(CommSolution* solution);
// The slots of count levels from the level pool, zero-filled, with a copy of
// the resolutions; levels stays 0 until the caller stores one. 0, 0x803fc002,
// or 0x803fc003 for a count below 1 or negative nodes.
int32_t initLevelResults(CommSolution* solution, int32_t nodes, int32_t count, const double* resolutions);
// One level's slots, levels 1; the per-node arrays are the caller's.
int32_t initSingleLevelResults(CommSolution* solution, int32_t nodes, double resolution);
// 500 status, 520 communities of the last level.
int32_t GraphComm_GetIntResult(const CommSolution* solution, int32_t code, int32_t* value);
// 700, 701 seconds and 720 modularity of the last level, as the 8 bytes of a double.
int32_t GraphComm_GetPtrResult(const CommSolution* solution, int32_t code, void* value);
