#include "brontelk/src/betweenness/between_close.h"

#include <algorithm>
#include <cstdlib>
#include <limits>

#include "brontelk/src/betweenness/between_close_run.h"
#include "brontelk/src/betweenness/source_search.h"
#include "brontelk/src/centrality/centr_options.h"
#include "brontelk/src/centrality/centr_state.h"
#include "core/graph/graph_access.h"
#include "core/settings/assert_abort.h"
#include "core/settings/ext_settings.h"
#include "core/threads/source_poll_pace.h"
#include "core/threads/stopwatch.h"
#include "core/threads/worker_progress.h"
#include "host/host_report.h"
#include "host/status.h"

namespace {

constexpr int64_t kNoWorkspaceLine = 4709;
constexpr int32_t kProgressLevel = 2;
constexpr int32_t kDebugLevelPerSource = 4;
constexpr char16_t kDebugFormat[] = u"betwness[i: %d -> s: %d]  = %g";
constexpr int64_t kDebugFormatLength = sizeof(kDebugFormat) / sizeof(char16_t) - 1;
static_assert(kDebugFormatLength == 30);

// Rows at the multiples of option 111; 0 would divide by zero and counts as
// 1, and a negative step divides like its magnitude (-1, its default before a
// run replaces it, divides every position).
int64_t row_step(int32_t option) { return option == 0 ? 1 : std::abs(static_cast<int64_t>(option)); }

class SerialRows {
 public:
  explicit SerialRows(const BetweenCloseRun& run)
      : run_(run),
        on_(run.call().options->print_level >= kProgressLevel && run.stopwatch() != nullptr &&
            run.settings()->message_handler != nullptr),
        step_(row_step(run.call().options->progress_step)) {}

  void at(int64_t position) const {
    if (on_ && position % step_ == 0) send(position);
  }
  // The row after the last source; a run without sources reads 0 %.
  void last() const {
    if (on_) send(run_.source_count());
  }
  // The next position after this one with a row; none when rows are off.
  int64_t next_after(int64_t position) const {
    return on_ ? (position / step_ + 1) * step_ : std::numeric_limits<int64_t>::max();
  }

 private:
  void send(int64_t done) const {
    WorkerProgress_SendRow(run_.settings(), kMessageSourceProgressRow, run_.job_name(), done, run_.source_count(),
                           run_.stopwatch(), 0);
  }

  const BetweenCloseRun& run_;
  bool on_;
  int64_t step_;
};

// Runs every listed source; 0, 7 when the interrupt check stopped the run, or
// a search's failure code.
int32_t search_sources(const BetweenCloseRun& run, SourceSearch* search) {
  const BetweenCloseCall& call = run.call();
  const SearchGraph& graph = run.search_graph();
  const int32_t count = run.source_count();
  const int32_t* sources = run.sources();
  const SerialRows rows(run);
  const int64_t work_per_source = graph.node_count() + 2 * graph.adjacency().entry_count();
  SourcePollPace pace(call.options->settings, run.stopwatch(), work_per_source);
  HostMessageHandler* debug = call.options->debug_level >= kDebugLevelPerSource && graph.mode() == SearchMode::brandes
                                  ? run.settings()->message_handler
                                  : nullptr;
  bool checked = false;
  for (int32_t i = 0; i < count;) {
    // A piece of sources searched together never spans a row or a poll, so
    // both come exactly where they would source by source; the first source
    // runs alone, since its time sets the spacing of the polls.
    int64_t end = i == 0 ? 1 : std::min<int64_t>(count, int64_t{i} + search->batch_limit());
    end = std::min({end, rows.next_after(i), pace.next_scheduled_after(i)});
    const int32_t piece = static_cast<int32_t>(end - i);
    rows.at(i);
    if (pace.stop_before(i, piece)) return kStatusInterrupted;
    if (!checked) {
      const int32_t status = graph.check(run.settings());
      if (status != kStatusOk) return status;
      checked = true;
    }
    search->run(sources + i, piece, call.results, call.largest_distance);
    if (debug != nullptr) {
      for (int32_t k = i; k < i + piece; ++k) {
        host_print_text(debug, 0, kDebugFormat, kDebugFormatLength, static_cast<int64_t>(k),
                        static_cast<int64_t>(sources[k]), call.results.node_betweenness[sources[k]]);
      }
    }
    pace.finished(i);
    i += piece;
  }
  return kStatusOk;
}

}  // namespace

int32_t GraphCentr_BetweenClose(const Graph* graph, const GraphCentrOptions* options, GraphCentrBrandesWork* work,
                                double* node_betweenness, double* link_betweenness, double* closeness,
                                double* in_sum, double* out_sum, double* largest_distance,
                                int32_t* unreached_as_target, int32_t* unreached_as_source, int32_t weighted,
                                int32_t source_count, const int32_t* sources, int32_t* status) {
  if (status == nullptr || largest_distance == nullptr) return kStatusBadArgument;
  *status = kStatusOk;
  GraphExtSettings* settings = Graph_GetSettings(graph);
  if (graph == nullptr || options == nullptr || settings == nullptr || settings->pool == nullptr)
    return kStatusBadArgument;
  if (work == nullptr) {
    Assert_Fail(settings, kSerialAssertSource, kNoWorkspaceLine);
    return kStatusBadArgument;
  }
  BetweenCloseRun run(BetweenClose_Gather(graph, options, work, node_betweenness, link_betweenness, closeness, in_sum,
                                          out_sum, largest_distance, unreached_as_target, unreached_as_source,
                                          weighted, source_count, sources));
  int32_t rc = run.begin();
  if (rc != kStatusOk) return rc;
  *largest_distance = 0.0;
  run.send_headers();
  rc = run.take_sources();
  if (rc != kStatusOk) return rc;
  run.clear_results();
  rc = run.build_search_graph();
  if (rc != kStatusOk) return rc;
  SourceSearch search;
  rc = search.open(run.search_graph(), work, settings->pool, options);
  if (rc != kStatusOk) return rc;
  rc = search_sources(run, &search);
  if (rc == kStatusInterrupted) {
    *status = kStatusInterrupted;
    return kStatusOk;
  }
  if (rc != kStatusOk) return rc;
  rc = run.normalize();
  if (rc != kStatusOk) return rc;
  SerialRows(run).last();
  return kStatusOk;
}
