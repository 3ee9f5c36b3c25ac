// The run state of one community solve: a copy of the options, the problem's
// links, per-node and per-community records, the link-alive bitmap and the
// working figures of the current level. Every array lives in the state's run
// pool; with the top-level flag the community records have a pool of their own.
#pragma once

#include <cstdint>

#include "community/comm_options.h"
#include "community/state/job_descriptor.h"

struct GraphExtSettings;
struct HostPool;
struct HostExtension;
struct HostJournal;
struct HostEvent;
struct LinkPageFile;
struct CommEngineInterface;
struct CommWorker;
struct LabelNodeState;
struct AdjacencyPageList;
struct AdjacencyPage;
struct FerqonTree;
struct CommSolution;
struct RecurState;
struct GridExchange;
struct GulboMap;
struct SmallRowsWork;
struct ComponentUnionsWork;

// Where a grid input row holds its columns: byte offsets, -1 for a column
// the rows do not carry.
struct GridRowLayout {
  int32_t row_width;
  int32_t from_offset;
  int32_t to_offset;
  int32_t weight_offset;
  int32_t key_offset;
};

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

// Engine roles: who sends the run's notes and who holds nodes.
constexpr int32_t kRoleGeneral = 0;
constexpr int32_t kRoleCaptain = 1;
constexpr int32_t kRoleSoloist = 2;
constexpr int32_t kRoleClient = 3;

// The seconds the engine spends per task, in the order of its timing table.
enum CommTask {
  kTaskGridSetup,
  kTaskReadLinkData,
  kTaskUpdateLabels,
  kTaskGatherLabels,
  kTaskCountCommunities,
  kTaskResetCommunities,
  kTaskComponents,
  kTaskModularity,
  kTaskGridRecursion,
  kCommTasks
};

// One label's node counter; the second word is never read.
struct CommLabelCounter {
  int64_t count;
  int64_t unused;
};
static_assert(sizeof(CommLabelCounter) == 16);

using CommWorkerCommandFn = int32_t (*)(CommWorker* worker);
constexpr int32_t kCommCommandSlots = 34;  // numbers 0 to 33

// The engine's working data beyond the fields the two libraries share:
// link input, adjacency pages and the worker command table.
struct CommEngineState {
  HostPool* work_pool;                    // the driver's pool for run-long arrays
  const CommWorkerCommandFn* commands;    // kCommCommandSlots entries, null where none
  AdjacencyPageList* page_lists;          // one per worker
  int64_t page_record_bytes;              // the largest adjacency record plus 8
  int32_t* link_from;                     // the table's columns, read in place
  int32_t* link_to;
  double* link_weight;                    // the table's, or a captain's rows'; null: every link weighs 1.0
  double link_weight_unit;                // link_weight is read divided by it: one machine's
                                          // mean_link_weight, 1 on the grid (rows divided as mapped)
  void* link_key;                         // grid: 8 bytes per link
  double* node_weight;                    // weight of each node's list entries
  int32_t max_neighs;                     // longest neighbour list
  int32_t* thread_first_node;             // per worker, inclusive; first 0 and last -1 when empty
  int32_t* thread_last_node;
  int32_t* neigh_count;                   // list length per local node
  int64_t* neigh_counter;                 // list entries per local node, each counted by its node's worker
  int64_t* neigh_list_start;              // start of each local node's list in the block
  int32_t* neigh_link_ids;                // every list, in node order, link indexes in link order
  int32_t first_node_id;                  // first node number of this process
  int32_t local_nodes;
  int64_t local_link_entries;
  int64_t input_links;                    // links of the input: half the entries of undirected input
  // Grid input: the rows' columns, labels and their numbering.
  GridRowLayout row_layout;
  int64_t local_rows;                     // captain: rows in its workers' stores
  uint8_t* node_label;                    // every node's label (label width bytes), in node order
  GulboMap* label2id;                     // captain: label to node number while its rows are mapped
  uint8_t* new_id_labels;                 // the to-labels that named no node (label width bytes each)
  // The unit every link weight and the resolution are divided by: the
  // weights' unit (core/util/weight_unit.h), of the table on one machine and
  // of the accepted row weights on the grid (1 for rows without weights).
  double mean_link_weight;
  int32_t* rank_link_entries;             // general: list entries per rank (n + 1)
  int64_t generator_base;                 // every level's generators start from here
  int32_t lp_loop;                        // loop of label propagation, from 1; the label update reads it
  CommSolution* solution;                 // the solution a worker command fills, while it runs
  FerqonTree* comm_link_tree;             // the workers' community-link trees hang under their own roots
  int32_t comm_link_page_count;           // every worker's pages, worker after worker, for the link trees
  const AdjacencyPage** comm_link_pages;
  const void* shuffled_links;             // the community pairs a captain received, 16 bytes each
  int64_t shuffled_link_count;
  // A sub-solve's level, in memory: node i's entries run from offset i to offset i+1.
  int64_t* adjacency_offsets;             // nodes + 1
  int32_t* adjacency_neighbours;
  double* adjacency_weights;
  RecurState* recursion;                  // the refinement of large communities, while it runs
  int32_t* comp_of_node;                  // component of each node while the split after the refinement runs
  int32_t* comp_pair_own;                 // cross-thread pairs of that split
  int32_t* comp_pair_other;
  void* entry_keys;                       // grid with link keys: 8 bytes per adjacency entry, in page order
  GridExchange* grid_exchange;            // the last exchange of links inside communities
  // Grid: per rank (n + 1 entries, the general's count 0) the nodes it holds
  // and the number of the first; null on one machine.
  int32_t* rank_node_counts;
  int32_t* rank_node_offsets;
  int32_t new_id_count;                   // grid: to-labels that named no node, numbered after the rest
  uint8_t* sort_records;                  // grid input: the rows whose chunks the workers sort
  int32_t sort_record_width;
  int32_t sort_compare_length;            // leading bytes that order the rows
  // The grid component split: every node's current number, and this process's lowered copy.
  int32_t* comp_current;
  int32_t* comp_new;
  // Threads of the run that could not be stopped within the bound: what they
  // may still read stays allocated and the run's extensions stay loaded.
  int32_t threads_left;
  SmallRowsWork* small_rows;              // the second phase's rows while the workers gather them
  ComponentUnionsWork* component_unions;  // the component split's unions while the workers list them
  // A caller who times the run learns of the end of each of its phases.
  void (*phase_done)(void* context, int32_t phase);
  void* phase_context;
};

struct CommApp {
  // Engine head.
  CommEngineInterface* engine;      // slot 10 holds the run's message handler
  int32_t role;
  HostJournal* journal;             // "dranfeld_jnl": formats the debug lines
  int32_t general_rank;             // the general's rank and the number of captains; 0 on one machine
  int32_t own_rank;
  GraphExtSettings* settings;       // message handler, interrupt check
  HostPool* run_pool;               // "initApp": every array of the state
  HostPool* community_pool;         // "initApp": the community records at the top level; null otherwise
  CommOptions options;              // the run's options, resolutions largest first
  // Engine fields.
  JobDescriptor job;                // zero when the caller gives none
  int32_t thread_count;             // node workers
  int32_t second_phase;             // the level runs the second phase
  LabelNodeState* label_states;     // one per local node, made per level
  int32_t community_count;
  int32_t* labels;                  // one per node
  int32_t* community_sizes;         // one per label
  CommLabelCounter* label_counters; // one per label
  CommWorker* workers;
  HostEvent** result_events;        // the workers' result events, in worker order
  double task_times[kCommTasks];
  int32_t largest_community;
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
  double current_resolution;        // the community library's engine only: in the weights' unit (see mean_link_weight)
  int32_t resolution_index;         // also the level being filled
  int32_t nested;                   // a solve of the oversize reduction: no notes, progress or debug text
  CommEngineState engine_state;     // the engine's working data
};

// Memory of a state whose nodes, links and top-level flag are set: 0, or
// 0x803fc002 with the pools it made destroyed and their fields cleared.
int32_t initApp(CommApp* app);

// Destroys the pools the state still holds and clears their fields and the
// state's arrays (the link arrays stay: they may be the caller's).
void CommApp_FreeMemory(CommApp* app);
// The same for one pool and the arrays it held: the community pool (with the
// community records), or the run pool (with every other array, and the
// community records when they live there).
void CommApp_FreeCommunityPool(CommApp* app);
void CommApp_FreeRunPool(CommApp* app);
