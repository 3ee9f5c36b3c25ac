/*
 * A graph is built from the link lists, one summary run is made on it and its estimate is cut to
 * an integer. The build options, the graph and the results each sit in a unique_ptr, so every
 * early return frees what exists by then. *diameter is written only on full success; on any other
 * code the caller's value stays.
 */
#include "community/reduce/approx_diameter.h"

#include <memory>

#include "brontelk/src/summary/summary_core.h"
#include "brontelk/src/summary_records/summary_options.h"
#include "brontelk/src/summary_records/summary_results.h"
#include "core/graph/graph.h"
#include "core/graph/graph_add_link.h"
#include "core/graph/graph_build_options.h"
#include "core/util/missing_value.h"
#include "host/status.h"

namespace {

constexpr int32_t kBuildSummaryRequest = 24;
constexpr int32_t kUnweightedApproximation = 2;

}  // namespace

int32_t computeApproxDiameter(GraphExtSettings* settings, int32_t nodes, int64_t links,
                              const int32_t* from, const int32_t* to, int32_t* diameter) {
  // The link count is bounded because the graph builder takes it as an int32. Zero nodes or links
  // pass this check.
  if (settings == nullptr || diameter == nullptr || nodes < 0 || links < 0 || links > INT32_MAX)
    return kStatusBadArgument;
  int32_t code = kStatusOk;
  std::unique_ptr<GraphBuildOptions, decltype(&GraphBuildOptions_Free)> build(
      GraphBuildOptions_Create(settings, &code), GraphBuildOptions_Free);
  // A null result whose code still reads as success is reported as out of memory, so the caller
  // never sees 0 without an estimate.
  if (build == nullptr) return code != kStatusOk ? code : kStatusOutOfMemory;
  code = GraphBuildOptions_Set(build.get(), kBuildSummaryRequest, 1);
  if (code != kStatusOk) return code;
  build->graph_type = 0;
  std::unique_ptr<Graph, decltype(&Graph_Destroy)> graph(
      Graph_CreateFromLinks(settings, nodes, static_cast<int32_t>(links), from, to, nullptr, nullptr, build.get(),
                            &code),
      Graph_Destroy);
  if (graph == nullptr) return code != kStatusOk ? code : kStatusOutOfMemory;
  GraphSummaryOptions options{};
  options.settings = settings;
  options.exclude_self_pairs = 1;
  options.approx_diameter = kUnweightedApproximation;
  std::unique_ptr<GraphSummaryResults, decltype(&GraphSummary_FreeResults)> results(
      GraphSummary_CreateResults(settings, 0, nodes, 0, &options, &code), GraphSummary_FreeResults);
  if (code != kStatusOk || results == nullptr) return code != kStatusOk ? code : kStatusOutOfMemory;
  code = GraphSummary_CompGraph(graph.get(), results.get(), &options);
  // The call's own code and the status inside the results are separate answers, and both have to
  // be good before the estimate is used.
  if (code != kStatusOk) return code;
  // A partial figure of an interrupted or failed summary decides nothing.
  if (results->status == kStatusInterrupted) return kStatusInterrupted;
  if (results->status != kStatusOk) return kStatusBadArgument;
  // An estimate of 6.7 becomes 6. A missing one becomes the largest int32, which lies beyond every
  // smaller diameter limit.
  const double estimate = results->counts.approx_diameter_unweighted;
  *diameter = IsMissingValue(estimate) ? kDiameterUnknown : static_cast<int32_t>(estimate);
  return kStatusOk;
}
