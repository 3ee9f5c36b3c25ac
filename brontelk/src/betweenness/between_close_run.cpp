/*
 * Carries the steps that surround the searches of one betweenness or closeness run, all working
 * from one stored copy of the call's arguments. An entry point calls begin first, which refuses
 * bad arguments before a result array is touched, then take_sources, clear_results and
 * build_search_graph, and normalize once the searches are done. Those steps fill the source list
 * and the search graph that the searches and the normalisation read. What the run allocated goes
 * back in the destructor, so a caller may return after any failed step.
 */
#include "brontelk/src/betweenness/between_close_run.h"

#include <algorithm>
#include <numeric>

#include "brontelk/src/betweenness/centr_normalize.h"
#include "brontelk/src/centrality/centr_options.h"
#include "core/graph/graph.h"
#include "core/graph/graph_access.h"
#include "core/settings/ext_settings.h"
#include "core/settings/settings_report.h"
#include "core/threads/stopwatch.h"
#include "host/host_block_guard.h"
#include "host/host_kernel.h"
#include "host/status.h"

namespace {

constexpr int32_t kLastVariant = 3;
constexpr int32_t kProgressLevel = 2;

const char16_t* job_name_of(bool links, bool weighted) {
  if (links) return weighted ? u"betwNL/close(wt)" : u"betwNL/close(unwt)";
  return weighted ? u"betwN/close(wt)" : u"betwN/close(unwt)";
}

}  // namespace

BetweenCloseCall BetweenClose_Gather(const Graph* graph, const GraphCentrOptions* options,
                                     GraphCentrBrandesWork* work, double* node_betweenness, double* link_betweenness,
                                     double* closeness, double* in_sum, double* out_sum, double* largest_distance,
                                     int32_t* unreached_as_target, int32_t* unreached_as_source, int32_t weighted,
                                     int32_t source_count, const int32_t* sources) {
  BetweenCloseCall call{};
  call.graph = graph;
  call.options = options;
  call.work = work;
  // Filled by position, so the order must match the fields of BetweenCloseTargets. Neighbours of
  // the same type, such as in_sum and out_sum, would swap without a compile error.
  call.results = {node_betweenness, link_betweenness,    closeness,          in_sum,
                  out_sum,          unreached_as_target, unreached_as_source};
  call.largest_distance = largest_distance;
  call.weighted = weighted;
  call.source_count = source_count;
  call.sources = sources;
  return call;
}

BetweenCloseRun::BetweenCloseRun(const BetweenCloseCall& call)
    : call_(call), settings_(Graph_GetSettings(call.graph)) {
  ProgressName_Fill(job_name_, job_name_of(call.results.link_betweenness != nullptr, call.weighted != 0));
}

BetweenCloseRun::~BetweenCloseRun() {
  // Only a list made by take_sources is freed. A list from the caller is held through sources_
  // alone and stays the caller's.
  if (made_sources_ != nullptr) host_pool_free(settings_->pool, made_sources_);
  Stopwatch_Free(stopwatch_);
}

SearchMode BetweenCloseRun::mode() const {
  return call_.results.node_betweenness != nullptr ? SearchMode::brandes : SearchMode::closeness;
}

// The stopwatch is made only after the arguments pass, so a refused call creates none.
int32_t BetweenCloseRun::begin() {
  const int32_t status = check_arguments();
  return status != kStatusOk ? status : start_stopwatch();
}

int32_t BetweenCloseRun::check_arguments() const {
  const BetweenCloseTargets& r = call_.results;
  if (r.closeness != nullptr) {
    // The threaded worker's merge adds to unreached_as_source without a null test and relies on
    // this check.
    if (r.unreached_as_target == nullptr || r.unreached_as_source == nullptr) return kStatusBadArgument;
    const int32_t variant = call_.options->closeness_variant;
    if (variant < 0 || variant > kLastVariant) return kStatusBadArgument;
    // Directed closeness is normalised from the in- and out-sums.
    if (Graph_GetType(call_.graph) != kGraphUndirected && (r.in_sum == nullptr || r.out_sum == nullptr))
      return kStatusBadArgument;
  }
  // A link array without a node array leaves the mode at closeness, which searches no link
  // betweenness, so serials are not asked for then.
  if (mode() == SearchMode::brandes && r.link_betweenness != nullptr &&
      Graph_HasLinkAttr(call_.graph, kLinkAttrSerial) == 0) {
    return kStatusBadArgument;
  }
  // With a null list the given count is ignored, even a negative one, because take_sources uses
  // the node count instead.
  if (call_.sources == nullptr) return kStatusOk;
  if (call_.source_count < 0) return kStatusBadArgument;
  const int32_t n = Graph_NodeCount(call_.graph);
  // One byte per node, zeroed so that no node counts as listed yet; the guard frees the block on
  // every return below.
  HostBlockGuard marks(settings_->pool, host_pool_alloc_array<unsigned char>(settings_->pool, n, true));
  if (!marks) return kStatusOutOfMemory;
  auto* listed = static_cast<unsigned char*>(marks.get());
  for (int32_t i = 0; i < call_.source_count; ++i) {
    const int32_t s = call_.sources[i];
    // The range tests must precede the read of listed[s]. With n = 5 and sources 3, 1, 3, the
    // third entry finds listed[3] already 1 and is refused. Threaded workers also depend on this:
    // they add per-source results without the stripes, since no two of them share a source.
    if (s < 0 || s >= n || listed[s] != 0) return kStatusBadArgument;
    listed[s] = 1;
  }
  return kStatusOk;
}

int32_t BetweenCloseRun::start_stopwatch() {
  // Without a timer service the run goes on with a null stopwatch, which turns the serial progress
  // rows off.
  if (settings_->timer_service == nullptr) return kStatusOk;
  int32_t status = kStatusOk;
  stopwatch_ = Stopwatch_Create(settings_, &status);
  // A null stopwatch with a status of 0 is still a failure and is reported as out of memory.
  if (stopwatch_ == nullptr) return status != kStatusOk ? status : kStatusOutOfMemory;
  return Stopwatch_Start(stopwatch_);
}

// Call once per run: a second call with a null list would overwrite made_sources_ and lose the
// first block.
int32_t BetweenCloseRun::take_sources() {
  if (call_.sources != nullptr) {
    sources_ = call_.sources;
    source_count_ = call_.source_count;
    return kStatusOk;
  }
  const int32_t n = Graph_NodeCount(call_.graph);
  made_sources_ = host_pool_alloc_array<int32_t>(settings_->pool, n, false);
  if (made_sources_ == nullptr) return kStatusOutOfMemory;
  // Fills every entry, so the block need not be zeroed; n = 4 gives 0, 1, 2, 3.
  std::iota(made_sources_, made_sources_ + n, 0);
  sources_ = made_sources_;
  source_count_ = n;
  return kStatusOk;
}

// Needed because results are added to what the arrays hold, so old values would end up in the
// sums. The largest distance is not cleared here; the entry points set it to 0 themselves.
void BetweenCloseRun::clear_results() const {
  const int32_t n = Graph_NodeCount(call_.graph);
  const int64_t m = Graph_LinkCount(call_.graph);
  const BetweenCloseTargets& r = call_.results;
  for (double* array : {r.node_betweenness, r.closeness, r.in_sum, r.out_sum})
    if (array != nullptr) std::fill(array, array + n, 0.0);
  if (r.link_betweenness != nullptr) std::fill(r.link_betweenness, r.link_betweenness + m, 0.0);
  for (int32_t* array : {r.unreached_as_target, r.unreached_as_source})
    if (array != nullptr) std::fill(array, array + n, 0);
}

int32_t BetweenCloseRun::build_search_graph() {
  // Keep this condition equal to the one in check_arguments that demands link serials, or links
  // could be built without that check.
  const bool links = mode() == SearchMode::brandes && call_.results.link_betweenness != nullptr;
  return search_graph_.build(call_.graph, settings_->pool, call_.weighted != 0, mode(), links);
}

void BetweenCloseRun::send_headers() const {
  if (call_.options->print_level < kProgressLevel) return;
  Settings_Report(settings_, kLevelTableHeader, kMessageSourceProgressHeader1);
  Settings_Report(settings_, kLevelTableHeader, kMessageSourceProgressHeader2);
}

int32_t BetweenCloseRun::normalize() const {
  const GraphCentrOptions* options = call_.options;
  const BetweenCloseTargets& r = call_.results;
  if (r.closeness != nullptr && options->normalise_closeness != 0) {
    // Needs the built search graph for its length unit, and raw sums: running it twice would
    // normalise values already normalised. If it fails, betweenness stays raw.
    const int32_t status = GraphCentr_ClosenessNormalize(
        Graph_NodeCount(call_.graph), Graph_GetType(call_.graph), options, r.closeness, r.in_sum, r.out_sum,
        r.unreached_as_target, r.unreached_as_source, *call_.largest_distance, search_graph_.length_unit(),
        source_count_, sources_);
    if (status != kStatusOk) return status;
  }
  if (options->normalise_betweenness != 0) {
    GraphCentr_NormalizeBetweenness(call_.graph, sources_, source_count_, r.node_betweenness, r.link_betweenness);
  }
  return kStatusOk;
}
