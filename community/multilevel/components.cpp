/*
 * Finds the connected parts of the communities with a union-find over links whose two ends share a
 * community, then makes each node's root its new community number. All unions come first, then the
 * parents are flattened to roots, and after that the old numbers are overwritten and the records
 * summed again. node_work[0] and node_work[1] are overwritten, so callers must not keep anything
 * there across the call.
 */
#include "community/multilevel/components.h"

#include <cstring>

#include "community/multilevel/community_records.h"
#include "community/multilevel/multilevel_report.h"
#include "community/multilevel/problem_items.h"
#include "core/util/clock.h"

namespace {

constexpr int32_t kShortenedPerPath = 99;
constexpr char16_t kCountsText[] = u"numCommunities: %d, numComponents: %d";
constexpr char16_t kModularityText[] = u"official modularity: %.6lf";
constexpr char16_t kTimeText[] = u"time in findConnectComponents: %6.3lf %6.3lf";

int32_t root_of(const int32_t* parent, int32_t node) {
  while (parent[node] != node) node = parent[node];
  return node;
}

// Points up to 99 nodes of the path from `node` straight at `root`.
void shorten(int32_t* parent, int32_t node, int32_t root) {
  // Stopping after 99 nodes is harmless to the result: the rest of a longer path still leads to
  // the root, just in more steps.
  for (int32_t n = 0; n < kShortenedPerPath && node != root; ++n) {
    const int32_t next = parent[node];
    parent[node] = root;
    node = next;
  }
}

// The root of j's set goes under the root of i's set, which decides the roots.
void unite(int32_t* parent, int32_t i, int32_t j) {
  const int32_t root = root_of(parent, i);
  const int32_t other = root_of(parent, j);
  // If node 3 has root 1 and node 5 is its own root, uniting 3 with 5 sets parent[5] to 1, and
  // what hung under 5 follows.
  if (other != root) parent[other] = root;
  shorten(parent, i, root);
  shorten(parent, j, root);
}

// Marks each value of the array once and counts the marks; the marks are cleared again.
int32_t count_distinct(const CommApp* app, int32_t* marks, bool roots) {
  int32_t count = 0;
  for (int32_t i = 0; i < app->nodes; ++i) {
    const int32_t value = roots ? app->node_work[0][i] : app->node_records[i].community;
    if (marks[value] == 0) {
      marks[value] = 1;
      ++count;
    }
  }
  // The next count reuses the same array and needs it zeroed.
  std::memset(marks, 0, sizeof(int32_t) * static_cast<size_t>(app->nodes));
  return count;
}

int32_t rebuild_records(CommApp* app) {
  CommCommunityRecord* records = app->community_records;
  const bool with_internal = app->options.size_limit == 0;
  CommunityRecords_Rebuild(app, with_internal);
  if (!with_internal) return kStatusOk;
  // An internal link is met from both ends, so weight 3 adds 6, matching the doubled weights that
  // moveNodeToBestCandidate adds and subtracts. The self weights are already in from the rebuild.
  return ProblemItems_Walk(app, false, [&](int32_t node, const auto& items) {
    const int32_t own = app->node_records[node].community;
    for (int32_t k = 0; k < items.size(); ++k)
      if (app->node_records[items.neighbour(k)].community == own) records[own].internal_weight += items.weight(k);
    return kStatusOk;
  });
}

}  // namespace

int32_t findConnectComponents(CommApp* app) {
  const double start = Clock_Seconds(nullptr);
  int32_t* parent = app->node_work[0];
  int32_t* marks = app->node_work[1];
  for (int32_t i = 0; i < app->nodes; ++i) parent[i] = i;
  std::memset(marks, 0, sizeof(int32_t) * static_cast<size_t>(app->nodes));
  int32_t code = ProblemItems_Walk(app, false, [&](int32_t node, const auto& items) {
    const int32_t own = app->node_records[node].community;
    for (int32_t k = 0; k < items.size(); ++k) {
      const int32_t other = items.neighbour(k);
      // Taking a link from its lower end is enough for the union and skips self links.
      if (other > node && app->node_records[other].community == own) unite(parent, node, other);
    }
    return kStatusOk;
  });
  if (code != kStatusOk) return code;
  // Flattening in place works because a root is its own parent and keeps that value; afterwards
  // parent[i] can be used directly as a community number.
  for (int32_t i = 0; i < app->nodes; ++i) parent[i] = root_of(parent, i);
  // Both counts have to be taken here, while the node records still hold the communities from
  // before the split.
  if (app->options.debug_level > 0 && app->nested == 0) {
    const int32_t components = count_distinct(app, marks, true);
    const int32_t communities = count_distinct(app, marks, false);
    Multilevel_Debug(app, kCountsText, int64_t{communities}, int64_t{components});
  }
  for (int32_t i = 0; i < app->nodes; ++i) app->node_records[i].community = parent[i];
  const double split = Clock_Seconds(nullptr);

  code = rebuild_records(app);
  if (code != kStatusOk) return code;
  // The moves summed gains at the current resolution into modularity; this replaces that running
  // value by one computed from the new records.
  if (app->options.size_limit == 0 && app->total_weight > 0.0) app->modularity = CommunityRecords_Modularity(app);
  Multilevel_Debug(app, kModularityText, app->modularity);
  Multilevel_Debug(app, kTimeText, split - start, Clock_Seconds(nullptr) - split);
  return kStatusOk;
}
