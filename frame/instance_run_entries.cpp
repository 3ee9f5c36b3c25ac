// Run and record entries of an instance (slots 31 to 45). Runs whose
// analysis is not built yet refuse without touching the instance's results.
#include "brontelk/src/centrality/centr_options.h"
#include "brontelk/src/centrality/centr_state.h"
#include "brontelk/src/centrality_groups/centr_by_group.h"
#include "brontelk/src/centrality_run/centr_driver.h"
#include "brontelk/src/reach/reach_by_group.h"
#include "brontelk/src/reach/reach_options.h"
#include "brontelk/src/reach/reach_source_list.h"
#include "brontelk/src/reach/reach_threaded.h"
#include "brontelk/src/reach/reach_work.h"
#include "brontelk/src/summary/summary_by_group.h"
#include "brontelk/src/summary_records/summary_options.h"
#include "brontelk/src/summary_records/summary_results.h"
#include "brontelk/src/summary/summary_run.h"
#include "community/comm_options.h"
#include "community/comm_solution.h"
#include "community/runs/comm_runs.h"
#include "frame/instance_entries.h"
#include "host/status.h"

namespace {

// Fresh results: the last run's go first, and the run creates the new record
// straight into the instance's field, so the host can read it during the run
// (from its interrupt check, say) and after a failure.
GraphSummaryResults** fresh_summary_results(GraphExtInstance* instance) {
  // The code returned here is dropped, so a failed free does not hold up the run. The community
  // runs do stop in that case.
  GraphSummary_FreeResults(static_cast<GraphSummaryResults*>(instance->results));
  // If the run fails before it creates a record, the field is then null and not a pointer to the
  // freed one.
  instance->results = nullptr;
  // The field is untyped; the cast lets the run store its typed pointer directly into the
  // instance.
  return reinterpret_cast<GraphSummaryResults**>(&instance->results);
}

// The last run's solution goes and a new one is stored, even when its
// creation fails half way; 0, or the code that stops the run.
int32_t fresh_community_solution(GraphExtInstance* instance, CommSolution** solution) {
  // When this fails, the old pointer stays in the instance and no new solution is made.
  const int32_t freed = GraphComm_FreeResults(static_cast<CommSolution*>(instance->results));
  if (freed != kStatusOk) return freed;
  int32_t status = kStatusOk;
  *solution = initComm(static_cast<CommOptions*>(instance->options), &status);
  // Stored before the status is acted on, so a solution made only in part still belongs to the
  // instance and goes with the next run or the destruction.
  instance->results = *solution;
  // A record without its pools stays for the host to read: not as a run done.
  if (status != kStatusOk && *solution != nullptr) (*solution)->status = kCommStatusRunFailed;
  return status;
}

}  // namespace

// Replaces the solution first and runs second; a failure in the first step is returned without
// starting the run. The instance's options serve both steps.
int32_t GraphInst_RunCommunity(GraphExtInstance* instance, Graph* graph) {
  if (!GraphInst_HasOptionsOfKind(instance, kKindCommunity)) return kStatusBadArgument;
  CommSolution* solution = nullptr;
  const int32_t fresh = fresh_community_solution(instance, &solution);
  if (fresh != kStatusOk) return fresh;
  return GraphComm_Run(graph, static_cast<CommOptions*>(instance->options), solution);
}

// The same sequence as GraphInst_RunCommunity, but the run starts from a link table and not from a
// built graph.
int32_t GraphInst_RunCommunityLinks(GraphExtInstance* instance, GraphLinkTable* links) {
  if (!GraphInst_HasOptionsOfKind(instance, kKindCommunity)) return kStatusBadArgument;
  CommSolution* solution = nullptr;
  const int32_t fresh = fresh_community_solution(instance, &solution);
  if (fresh != kStatusOk) return fresh;
  return GraphComm_RunLinks(links, static_cast<CommOptions*>(instance->options), solution);
}

int32_t GraphInst_RunSummary(GraphExtInstance* instance, Graph* graph) {
  if (!GraphInst_HasOptionsOfKind(instance, kKindSummary)) return kStatusBadArgument;
  // The old results are released while the arguments are evaluated, before GraphSummary_Comp
  // begins. Even a run that turns its graph down therefore leaves the previous results gone. Only
  // the kind and options test above comes early enough to keep them.
  return GraphSummary_Comp(graph, static_cast<GraphSummaryOptions*>(instance->options),
                           fresh_summary_results(instance));
}

int32_t GraphInst_RunSummaryByGroup(GraphExtInstance* instance, GraphLinkTable* links, GraphBuildOptions* build,
                                    const int32_t* labels) {
  // This test must stay ahead of fresh_summary_results, which treats the results as a summary
  // record without looking at the kind.
  if (!GraphInst_HasOptionsOfKind(instance, kKindSummary)) return kStatusBadArgument;
  return GraphSummary_CompByGroup(links, build, labels, static_cast<GraphSummaryOptions*>(instance->options),
                                  fresh_summary_results(instance));
}

// The record is handed to the caller and not stored in instance->results, so destroying the
// instance does not find it. The caller gives it back through GraphInst_FreeReachWork. As
// elsewhere in the create entries, status must not be null when the kind is wrong.
GraphReachWork* GraphInst_CreateReachWork(GraphExtInstance* instance, int32_t node_count, int32_t* status) {
  if (!GraphInst_HasOptionsOfKind(instance, kKindReach)) {
    *status = kStatusBadArgument;
    return nullptr;
  }
  return GraphReach_CreateWork(node_count, static_cast<GraphReachOptions*>(instance->options), status);
}

// The instance serves only as a check here, but it must still be alive and hold its options. Work
// records therefore have to be freed before the reach instance is destroyed.
int32_t GraphInst_FreeReachWork(GraphExtInstance* instance, GraphReachWork* work) {
  if (!GraphInst_HasOptionsOfKind(instance, kKindReach)) return kStatusBadArgument;
  return GraphReach_FreeWork(work);
}

// Nodes and tags share one count, so each node brings its own tag, where GraphInst_RunReachByGroup
// has one tag for the whole list. The fuzz target passes null for work2 when it has no second
// record.
int32_t GraphInst_RunReachByGroupThreaded(GraphExtInstance* instance, GraphLinkTable* links, GraphBuildOptions* build,
                                          const int32_t* labels, int32_t count, const int32_t* nodes,
                                          const int32_t* tags, GraphReachWork* work, GraphReachWork* work2) {
  if (!GraphInst_HasOptionsOfKind(instance, kKindReach)) return kStatusBadArgument;
  return GraphReach_CompByGroupThreaded(links, build, static_cast<GraphReachOptions*>(instance->options), labels,
                                        count, nodes, tags, work, work2);
}

// Results go into the caller's work record; instance->results plays no part in the reach runs.
int32_t GraphInst_RunReachByGroup(GraphExtInstance* instance, GraphLinkTable* links, GraphBuildOptions* build,
                                  const int32_t* labels, int32_t count, const int32_t* sources, int32_t tag,
                                  GraphReachWork* work) {
  if (!GraphInst_HasOptionsOfKind(instance, kKindReach)) return kStatusBadArgument;
  return GraphReach_CompByGroup(links, build, static_cast<GraphReachOptions*>(instance->options), labels, count,
                                sources, tag, work);
}

// Unlike its neighbours this entry does not return a status. The return value comes from the run
// itself, failures are reported through the status argument, and a wrong instance gives 0 there
// with kStatusBadArgument in status.
int32_t GraphInst_RunReach(GraphExtInstance* instance, Graph* graph, int32_t count, const int32_t* sources,
                           int32_t tag, GraphReachWork* work, int32_t* status) {
  if (!GraphInst_HasOptionsOfKind(instance, kKindReach)) {
    set_status(status, kStatusBadArgument);
    return 0;
  }
  // The run's value is narrowed to 32 bits to fit the signature of the entry.
  return static_cast<int32_t>(GraphReach_Comp(graph, count, sources, tag,
                                              static_cast<GraphReachOptions*>(instance->options), work, status));
}

// Takes the same arguments as GraphInst_RunReach plus one group number, and goes back to returning
// the status directly.
int32_t GraphInst_RunReachGroup(GraphExtInstance* instance, Graph* graph, int32_t count, const int32_t* sources,
                                int32_t tag, int32_t group, GraphReachWork* work) {
  if (!GraphInst_HasOptionsOfKind(instance, kKindReach)) return kStatusBadArgument;
  return GraphReach_CompGroup(graph, count, sources, tag, group, static_cast<GraphReachOptions*>(instance->options),
                              work);
}

// As with reach work, the state belongs to the caller and is not entered in instance->results. It
// is sized from counts alone, so no graph is needed yet.
GraphCentrState* GraphInst_CreateCentralityState(GraphExtInstance* instance, int32_t node_count,
                                                 int32_t link_count, int32_t workspace, int32_t* status) {
  if (!GraphInst_HasOptionsOfKind(instance, kKindCentrality)) {
    *status = kStatusBadArgument;
    return nullptr;
  }
  return GraphCentr_CreateStateByCounts(node_count, link_count, workspace,
                                        static_cast<GraphCentrOptions*>(instance->options), status);
}

// Asks for the kind but not for options, so a state can still be freed when the instance has none.
int32_t GraphInst_FreeCentralityState(GraphExtInstance* instance, GraphCentrState* state) {
  if (instance == nullptr || instance->kind != kKindCentrality) return kStatusBadArgument;
  const int32_t result = GraphCentr_FreeState(state);
  // The state may be the instance's own, left by a run. The field is then cleared, whatever the
  // free returned, so that the next run or the destruction does not free it a second time. A state
  // the caller created separately leaves the field alone.
  if (state != nullptr && state == instance->results) instance->results = nullptr;
  return result;
}

// The previous state is given up before the new one is made, so results of two runs never exist
// side by side in one instance. A null graph is refused ahead of that and leaves the last results
// in place.
int32_t GraphInst_RunCentrality(GraphExtInstance* instance, Graph* graph, void* pass_through, int32_t count,
                                const int32_t* sources) {
  if (!GraphInst_HasOptionsOfKind(instance, kKindCentrality) || graph == nullptr) return kStatusBadArgument;
  auto* options = static_cast<GraphCentrOptions*>(instance->options);
  GraphCentr_FreeState(static_cast<GraphCentrState*>(instance->results));
  int32_t status = kStatusOk;
  auto* state = GraphCentr_CreateState(graph, 1, options, &status);
  // Must come before the status test: until this line the field still points to the freed state.
  // It also keeps a partly made state within reach of the destruction.
  instance->results = state;
  if (status != kStatusOk) return status;
  return GraphCentr_CalcCentrality(graph, pass_through, count, sources, options, state);
}

// Keeps the order of GraphInst_RunCentrality: refuse, free, create, store, test, run. Here the
// link table is what must not be null.
int32_t GraphInst_RunCentralityByGroup(GraphExtInstance* instance, GraphLinkTable* links, GraphBuildOptions* build,
                                       const int32_t* labels) {
  if (!GraphInst_HasOptionsOfKind(instance, kKindCentrality) || links == nullptr) return kStatusBadArgument;
  auto* options = static_cast<GraphCentrOptions*>(instance->options);
  GraphCentr_FreeState(static_cast<GraphCentrState*>(instance->results));
  int32_t status = kStatusOk;
  auto* state = GraphCentr_CreateStateForGroups(links, 0, options, &status);
  // Stored ahead of the test for the same two reasons as in GraphInst_RunCentrality.
  instance->results = state;
  if (status != kStatusOk) return status;
  // The 0 and nullptr stand where GraphInst_RunCentrality passes its count and sources; this entry
  // takes no source list.
  return GraphCentr_CalcCentralityByGroup(links, build, labels, 0, nullptr, options, state);
}

// Works like GraphInst_FreeCentralityState: kind check only, and the field is cleared when the
// solution was the instance's own.
int32_t GraphInst_FreeCommunityResults(GraphExtInstance* instance, CommSolution* solution) {
  if (instance == nullptr || instance->kind != kKindCommunity) return kStatusBadArgument;
  const int32_t result = GraphComm_FreeResults(solution);
  if (solution != nullptr && solution == instance->results) instance->results = nullptr;
  return result;
}
