/*
 * Finds communities by letting nodes take over labels until a sweep changes nothing or the pass
 * limit is reached. The labels start from the community fields of the node records, are swept in a
 * separate array over the flat graph, and return to the records. A key-ordered tree then turns the
 * surviving labels, which may have gaps, into consecutive community numbers with sizes for the
 * solution's single level. Scratch data lives in a pool of the run; what the solution keeps comes
 * from its level pool.
 */
#include "community/labelprop/label_propagation.h"

#include <cstddef>

#include "community/labelprop/compute_q2.h"
#include "community/labelprop/label_graph.h"
#include "community/labelprop/label_vote.h"
#include "community/multilevel/community_records.h"
#include "community/multilevel/light_links.h"
#include "community/multilevel/multilevel_report.h"
#include "community/state/ferqon_nodes.h"
#include "community/state/pool_array.h"
#include "host/host_extension_guard.h"
#include "host/host_pool_guard.h"
#include "host/message_handler.h"

namespace {

constexpr int64_t kSeed = 1234;
constexpr uint32_t kMessageLoopHeader = 0x82fff32du;  // level 100
constexpr uint32_t kMessageLoopRow = 0x82fff32eu;     // level 101: loop, changes, modularity
constexpr uint32_t kMessageLoopLimit = 0x82fff339u;   // level 3

// A node of the numbering tree: the tree's two words, the label and its member count.
struct LabelNode {
  uintptr_t tree_words[2];
  int32_t label;
  int32_t members;
};
static_assert(sizeof(LabelNode) == 24);
// The tree finds the key by its offset in the node, so the label must not move.
static_assert(offsetof(LabelNode, label) == kFerqonKeyOffset);

// Sweeps over a label array of their own; the labels go back into the node
// records at the end.
int32_t propagate(CommApp* app, HostPool* pool) {
  LabelVote vote;
  LabelGraph graph;
  int32_t* labels = nullptr;
  if (!vote.allocate(pool, app->nodes, app->max_degree) || !LabelGraph_Build(app, pool, &graph) ||
      !pool_array(pool, app->nodes, false, &labels))
    return kStatusOutOfMemory;
  for (int32_t i = 0; i < app->nodes; ++i) labels[i] = app->node_records[i].community;
  Multilevel_Note(app, kLevelTableHeader, kMessageLoopHeader);
  // The modularity only feeds the loop rows.
  const bool rows = app->options.print_level > 1 && app->nested == 0;
  int64_t random_state = kSeed;
  double q = 0.0;
  // Starts non-zero only to let the first sweep begin.
  int64_t changes = 1;
  for (int32_t t = 1; changes != 0; ++t) {
    changes = 0;
    for (int32_t i = 0; i < app->nodes; ++i) {
      const int32_t label = vote.choose(graph, labels, i, &random_state);
      if (label == labels[i]) continue;
      // Stored at once, so nodes later in the same sweep already vote on the new label; the result
      // depends on the node order.
      labels[i] = label;
      ++changes;
    }
    if (rows) computeQ2(app, graph, labels, &q);  // without memory the last figure stands
    Multilevel_Note(app, kLevelTableRow, kMessageLoopRow, int64_t{t}, changes, q);
    // Tested after the sweep: a limit of 20 allows 20 sweeps, and a limit of 0 or less still runs
    // one.
    if (t >= app->options.pass_limit) {
      Multilevel_Warn(app, kLevelWarning, kMessageLoopLimit);
      break;
    }
  }
  for (int32_t i = 0; i < app->nodes; ++i) app->node_records[i].community = labels[i];
  return kStatusOk;
}

// One level: communities numbered in the tree's key order of the final labels.
int32_t store_level(const CommApp* app, HostPool* pool, CommSolution* solution) {
  HostExtensionGuard ferqon(kFerqonName);
  if (!ferqon) return kStatusOutOfMemory;
  FerqonTreeHolder tree(ferqon_create_tree(ferqon.get(), 1));
  if (!tree) return kStatusOutOfMemory;
  int32_t* community_of_label = nullptr;
  if (!pool_array(pool, app->nodes, false, &community_of_label)) return kStatusOutOfMemory;
  int32_t code = initLevelResults(solution, app->nodes, 1, app->options.resolutions);
  if (code != kStatusOk) return code;
  FerqonNodeBlocks<LabelNode> blocks(pool);
  LabelNode* spare = blocks.take();
  int32_t communities = 0;
  for (int32_t i = 0; i < app->nodes; ++i) {
    // Checked when a node is needed, so a failed take after the last new label does not fail the
    // run.
    if (spare == nullptr) return kStatusOutOfMemory;
    spare->label = app->node_records[i].community;
    auto* holder = static_cast<LabelNode*>(ferqon_insert(tree.get(), spare));
    // Getting the spare back means its label was new and the tree now holds it, so another is
    // taken. Otherwise the spare was not linked in and serves the next node again.
    if (holder == spare) {
      ++communities;
      spare = blocks.take();
    }
    // Counts the node on whichever entry holds its label; this relies on a taken node starting
    // with 0 members.
    ++holder->members;
  }
  int32_t* numbers = nullptr;
  int32_t* sizes = nullptr;
  if (!pool_array(solution->level_pool, app->nodes, false, &numbers) ||
      !pool_array(solution->level_pool, communities, false, &sizes))
    return kStatusOutOfMemory;
  // The position in the walk becomes the community number. With final labels 4, 1, 4, 1, 1 and
  // label 1 visited first, label 1 becomes 0 and label 4 becomes 1, so the sizes are 3 and 2 and
  // the nodes get 1, 0, 1, 0, 0.
  FerqonNodes_Walk<LabelNode>(tree.get(), [&](int64_t k, const LabelNode& node) {
    community_of_label[node.label] = static_cast<int32_t>(k);
    sizes[k] = node.members;
    return kStatusOk;
  });
  for (int32_t i = 0; i < app->nodes; ++i) numbers[i] = community_of_label[app->node_records[i].community];
  solution->community_numbers[0] = numbers;
  solution->community_sizes[0] = sizes;
  solution->communities[0] = communities;
  // Stored last, when the arrays are in place; on an earlier failure the solution still shows no
  // level.
  solution->levels = 1;
  return kStatusOk;
}

}  // namespace

int32_t labelPropagation(CommApp* app, CommSolution* solution) {
  // Has to precede the propagation, because the flat graph copies the links alive at that moment
  // and is not refreshed later.
  int32_t code = removeSmallWeightLinks(app);
  if (code != kStatusOk) return code;
  CommunityRecords_Singletons(app);
  HostPoolGuard pool("labelPropagation");
  if (!pool) return kStatusOutOfMemory;
  // Without a link at any node there is nothing to vote on, and the starting communities are
  // stored as they are.
  if (app->max_degree >= 1) code = propagate(app, pool.get());
  return code == kStatusOk ? store_level(app, pool.get(), solution) : code;
}
