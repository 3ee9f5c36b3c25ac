/*
 * Refines on the captains, joins at the general and broadcasts the joined labels. Each captain's
 * numbers start from 0, so the general shifts them by the communities received before. The sum of
 * the captains' counts sizes the receive arrays, so it must be known before the results are
 * received. Sends and receives pair up in a fixed order: count, communities, nodes, numbers.
 */
#include "commlib/recursion/grid_recursion.h"

#include "commlib/base/call_blocks.h"
#include "commlib/base/engine_messages.h"
#include "commlib/base/grid_calls.h"
#include "commlib/base/grid_exchange.h"
#include "commlib/recursion/lp_recur_grid.h"
#include "commlib/relay/relay.h"
#include "core/util/clock.h"
#include "host/status.h"

namespace {

// What one captain hands the general: its relabelled nodes and their new numbers.
struct CaptainResult {
  int32_t count;
  int32_t communities;
  const int32_t* nodes;
  const int32_t* numbers;
};

CaptainResult result_of(const CommApp* app) {
  const GridExchange* x = app->engine_state.grid_exchange;
  // A captain that owns no nodes still sends two zeros and two empty arrays, because the general
  // receives from every captain.
  if (x == nullptr || x->own_count == 0) return CaptainResult{0, 0, nullptr, nullptr};
  return CaptainResult{x->own_nodes, x->small_count, x->local_node, x->relabel};
}

int32_t send_result(const CommApp* app) {
  const CaptainResult r = result_of(app);
  // The general's rank follows the captains', so it is also their number, and join_results loops
  // over the ranks below it.
  const int32_t n = app->general_rank;
  const int32_t tag = app->own_rank;
  int32_t code = grid_send(&r.count, 1, n, tag);
  if (code == kStatusOk) code = grid_send(&r.communities, 1, n, tag);
  if (code == kStatusOk) code = grid_send(r.nodes, r.count, n, tag);
  if (code == kStatusOk) code = grid_send(r.numbers, r.count, n, tag);
  return code;
}

// Captain by captain in rank order: label[node] = S + new number, S the
// communities of the captains before. Every count and number is checked
// against what the general knows before it is used.
int32_t join_results(HostPool* pool, CommApp* app, int32_t total) {
  CallBlocks blocks(pool);
  int32_t* nodes = nullptr;
  int32_t* numbers = nullptr;
  // One pair of arrays serves all captains: each part is received behind the one before, at
  // filled.
  if (!blocks.take(total, false, &nodes) || !blocks.take(total, false, &numbers)) return kStatusOutOfMemory;
  int32_t filled = 0;
  int32_t s = 0;
  for (int32_t j = 0; j < app->general_rank; ++j) {
    int32_t count = 0;
    int32_t communities = 0;
    int32_t code = grid_receive(&count, 1, j);
    if (code == kStatusOk) code = grid_receive(&communities, 1, j);
    if (code != kStatusOk) return code;
    // Both tests subtract from a known bound instead of adding to the received value, so a huge
    // count cannot overflow int32. The second one also keeps every joined label below app->nodes.
    if (count < 0 || count > total - filled || communities < 0 || communities > app->nodes - s)
      return kStatusBadArgument;
    code = grid_receive(nodes + filled, count, j);
    if (code == kStatusOk) code = grid_receive(numbers + filled, count, j);
    if (code != kStatusOk) return code;
    for (int32_t i = filled; i < filled + count; ++i) {
      if (nodes[i] < 0 || nodes[i] >= app->nodes || numbers[i] < 0 || numbers[i] >= communities)
        return kStatusBadArgument;
      // If captain 0 made 3 communities, number 2 of captain 1 becomes label 5.
      app->labels[nodes[i]] = s + numbers[i];
    }
    filled += count;
    s += communities;
  }
  // Fewer nodes than the sum announced are refused here; more were already refused inside the
  // loop.
  if (filled != total) return kStatusBadArgument;
  app->community_count = s;
  return kStatusOk;
}

}  // namespace

int32_t runGridRecursion(HostPool* pool, CommApp* app) {
  if (!grid_bound()) return kStatusBadArgument;
  const bool general = app->role == kRoleGeneral;
  const double start = Clock_Seconds(nullptr);
  if (general && app->options.print_level >= 2)
    postNote(app->engine, app->role, kLevelNote, HostCode{kMessageEngineRecurStart});
  int32_t code = lpRecurGrid(pool, app);
  if (code != kStatusOk) return code;
  int32_t total = general ? 0 : result_of(app).count;
  code = grid_sum_at_general(general, &total);
  if (code == kStatusOk) code = general ? join_results(pool, app, total) : send_result(app);
  if (code != kStatusOk) return code;
  if (general) {
    const double seconds = Clock_Seconds(nullptr) - start;
    app->task_times[kTaskGridRecursion] += seconds;
    if (app->options.debug_level > 0) {
      printLine(app->engine, app->role, app->journal, u"recursive time %.3lf", seconds);
      printLine(app->engine, app->role, app->journal, u"nComms %d", int64_t{app->community_count});
    }
  }
  return grid_broadcast(app->labels, app->nodes);
}
