// Result entries of an instance (slots 46 to 55), dispatched by kind.
#include "brontelk/src/centrality/centr_state.h"
#include "brontelk/src/summary_records/summary_results.h"
#include "community/comm_solution.h"
#include "frame/instance_entries.h"
#include "host/status.h"

namespace {
// The one result code that has an answer before any run.
constexpr int32_t kStatusResultCode = 500;
// Stored as the value of kStatusResultCode while the instance has no results.
constexpr int32_t kNotRun = -1;

// Null stands for three cases alike: no instance, another kind, or no results yet. The kind is
// tested before the cast because results is an untyped pointer shared by all kinds.
GraphCentrState* centrality_state(GraphExtInstance* instance) {
  if (instance == nullptr || instance->kind != kKindCentrality) return nullptr;
  return static_cast<GraphCentrState*>(instance->results);
}

// The summary counterpart of centrality_state, with the same three reasons for null.
GraphSummaryResults* summary_results(GraphExtInstance* instance) {
  if (instance == nullptr || instance->kind != kKindSummary) return nullptr;
  return static_cast<GraphSummaryResults*>(instance->results);
}
}  // namespace

// Without results, code 500 stores -1 and returns 0, so a host can ask whether a run took place;
// code 501 would return kStatusBadArgument and leave the value as it was.
int32_t GraphInst_GetIntResult(GraphExtInstance* instance, int32_t code, int32_t* value) {
  if (instance == nullptr || value == nullptr) return kStatusBadArgument;
  if (instance->results == nullptr) {
    if (code != kStatusResultCode) return kStatusBadArgument;
    *value = kNotRun;
    return 0;
  }
  switch (instance->kind) {
    case kKindSummary:
      return GraphSummary_GetIntResult(static_cast<GraphSummaryResults*>(instance->results), code, value);
    case kKindCentrality:
      return GraphCentr_GetIntResult(static_cast<GraphCentrState*>(instance->results), code, value);
    case kKindCommunity:
      return GraphComm_GetIntResult(static_cast<CommSolution*>(instance->results), code, value);
    // Reach instances end here as well: this entry reads no int results from them.
    default:
      return kStatusBadArgument;
  }
}

// What value must point to depends on the kind and the code: centrality writes through it as a
// double, while summary and community receive it untyped. Unlike the int entry, there is no answer
// before a run.
int32_t GraphInst_GetPtrResult(GraphExtInstance* instance, int32_t code, void* value) {
  if (instance == nullptr || instance->results == nullptr || value == nullptr) return kStatusBadArgument;
  switch (instance->kind) {
    case kKindSummary:
      return GraphSummary_GetTimeResult(static_cast<GraphSummaryResults*>(instance->results), code, value);
    case kKindCentrality:
      return GraphCentr_GetTimeResult(static_cast<GraphCentrState*>(instance->results), code,
                                      static_cast<double*>(value));
    case kKindCommunity:
      return GraphComm_GetPtrResult(static_cast<CommSolution*>(instance->results), code, value);
    default:
      return kStatusBadArgument;
  }
}

int32_t GraphInst_Unsupported() { return kStatusBadArgument; }

// The status pointer must not be null, as it is written on both paths.
int32_t* GraphInst_GetCentralityIntArray(GraphExtInstance* instance, int32_t code, int32_t* status) {
  GraphCentrState* state = centrality_state(instance);
  if (state == nullptr) {
    *status = kStatusBadArgument;
    return nullptr;
  }
  *status = 0;
  // Status is already 0 here and is passed on, so the getter can still replace it with a failure
  // of its own.
  return GraphCentr_GetIntArray(state, code, status);
}

// Follows GraphInst_GetCentralityIntArray step by step, for the arrays of doubles.
double* GraphInst_GetCentralityArray(GraphExtInstance* instance, int32_t code, int32_t* status) {
  GraphCentrState* state = centrality_state(instance);
  if (state == nullptr) {
    *status = kStatusBadArgument;
    return nullptr;
  }
  *status = 0;
  return GraphCentr_GetArray(state, code, status);
}

// There is no status to tell the cases apart: null covers a missing instance, another kind and a
// summary that has no results.
void* GraphInst_GetSummaryCounts(GraphExtInstance* instance) {
  GraphSummaryResults* results = summary_results(instance);
  return results != nullptr ? GraphSummary_GetCounts(results) : nullptr;
}

void* GraphInst_GetSummaryGroupCounts(GraphExtInstance* instance) {
  GraphSummaryResults* results = summary_results(instance);
  return results != nullptr ? GraphSummary_GetGroupEntries(results) : nullptr;
}

void* GraphInst_GetSummaryNodeArrays(GraphExtInstance* instance) {
  GraphSummaryResults* results = summary_results(instance);
  return results != nullptr ? GraphSummary_GetNodeArrays(results) : nullptr;
}
