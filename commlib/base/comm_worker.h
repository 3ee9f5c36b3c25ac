// A node worker of the engine: one host thread that serves numbered commands
// on its share of the data (node chunk, pages or hash partition).
#pragma once

#include <cstdint>

#include "commlib/base/label_slots.h"

struct CommApp;
struct HostEvent;
struct HostThread;
struct HostPool;

// Command numbers of the engine's workers.
enum CommCommand : int32_t {
  kCommandMapRowLabels = 5,
  kCommandMapNewToLabels = 6,
  kCommandUpdateLabel = 7,
  kCommandSumIntraWeight = 8,
  kCommandComputeCommNNodes = 9,
  kCommandCopyCommNNodes = 10,
  kCommandCountNodeLinks = 12,
  kCommandSpreadMinComponent = 13,
  kCommandCreateMemPage = 14,
  kCommandCountRecurLinks = 15,
  kCommandCollectRecurLinks = 16,
  kCommandUnionLocalComponents = 17,
  kCommandCollectCrossLinks = 18,
  kCommandCountOverlapRows = 20,
  kCommandFillOverlapRows = 21,
  kCommandCollectCommLinks = 22,
  kCommandCollectShuffledCommLinks = 23,
  kCommandCollectCommLinksOnce = 24,
  kCommandSortChunkRecords = 25,
  kCommandExit = 26,
  kCommandFillNodeLists = 27,  // the input's list fill, shared out by node range
  kCommandGatherSmallMembers = 28,  // second phase: the records of the small communities' nodes
  kCommandCountSmallRows = 29,      // second phase: the row lengths of a chunk of small communities
  kCommandWriteSmallRows = 30,      // second phase: those rows into the community graph
  kCommandCollectComponentUnions = 31,  // component split: the unions of the worker's links
  kCommandStartLevelLabels = 32,        // level start: labels, sizes and generators of a node chunk
  kCommandGatherAndCountLabels = 33,    // a single machine's loop: the chosen labels taken and counted
};

struct CommWorker {
  int32_t index;             // worker number: also its hash partition and page list
  int32_t chunk_start;       // written by the poster before a chunk command
  int32_t chunk_length;      // may be 0
  int32_t current_command;
  CommApp* app;
  void* trap_buffer;         // the recovery point of a trapped fault
  HostEvent* result_event;   // the worker posts each command's result here
  HostEvent* command_event;  // the poster posts command numbers here
  HostEvent* exit_event;     // the host posts the entry's result here when the thread ends
  HostEvent* start_event;    // the thread runs once 0 is posted here
  HostThread* thread;
  HostPool* pool;            // private, flags 1, no name
  HostPool* tree_pool;       // community-link tree nodes
  uint8_t exited;            // 1 once the worker left its loop or was stopped (atomic access)
  void* input_reader;        // grid input objects
  void* reader_context;
  int32_t start_index;       // first overlap row or input record
  int32_t changed_count;
  double intra_weight;
  int32_t* label_scratch;    // maxNeighs entries each
  int32_t* tie_list;
  double* weight_scratch;
  double* score_list;
  LabelSlotTable label_slots;  // places of the labels around a node, for the longer lists
  int32_t component_count;
  // Adjacency entries counted by command 17 and the first pair slot of
  // command 18: 64 bits, a worker's pages can hold more than 2^31 entries.
  int64_t links_to_other_workers;
  int64_t pair_start;
  int64_t links_to_other_processes;
  int64_t links_to_other_communities;
  void* tree_root;
  int32_t overlap_rows;
  int32_t tree_entries;
  int32_t input_capacity;
  void* input_buffer;
  int32_t new_label_count;
};

inline bool CommWorker_Exited(const CommWorker* worker) { return __atomic_load_n(&worker->exited, __ATOMIC_ACQUIRE) != 0; }
inline void CommWorker_MarkExited(CommWorker* worker) { __atomic_store_n(&worker->exited, 1, __ATOMIC_RELEASE); }
