// Option entries of an instance (slots 24 to 30), dispatched by kind.
#include "brontelk/src/centrality/centr_options.h"
#include "frame/no_double_option.h"
#include "brontelk/src/reach/reach_options.h"
#include "brontelk/src/summary_records/summary_options.h"
#include "community/comm_options.h"
#include "frame/instance_entries.h"
#include "host/status.h"

namespace {

// Every entry that switches on the kind asks this first, so the casts below it start from a
// non-null pointer and a known kind.
bool has_options(const GraphExtInstance* instance) {
  return instance != nullptr && instance->options != nullptr && GraphExt_IsKnownKind(instance->kind);
}

}  // namespace

// Once options are present the answer is 0 for whichever kind; nothing the kind's own reset might
// report is passed on.
int32_t GraphInst_ResetOptions(GraphExtInstance* instance) {
  if (!has_options(instance)) return kStatusBadArgument;
  void* options = instance->options;
  switch (instance->kind) {
    case kKindSummary:
      GraphSummary_ResetOptions(static_cast<GraphSummaryOptions*>(options));
      break;
    case kKindReach:
      GraphReach_ResetOptions(static_cast<GraphReachOptions*>(options));
      break;
    case kKindCentrality:
      GraphCentr_ResetOptions(static_cast<GraphCentrOptions*>(options));
      break;
    case kKindCommunity:
      GraphComm_ResetOptions(static_cast<CommOptions*>(options));
      break;
  }
  return 0;
}

// Works for centrality instances only. The source arrives untyped and is cast without a check of
// its own, so the caller must hand over centrality options; the instance's options are the target.
int32_t GraphInst_CopyOptions(GraphExtInstance* instance, void* source) {
  if (!GraphInst_HasOptionsOfKind(instance, kKindCentrality) || source == nullptr) return kStatusBadArgument;
  return GraphCentr_CopyOptions(static_cast<const GraphCentrOptions*>(source),
                                static_cast<GraphCentrOptions*>(instance->options));
}

// The same code can mean different things to different kinds, so code and value pointer go on
// unexamined and the kind's own function decides about both.
int32_t GraphInst_GetIntOption(GraphExtInstance* instance, int32_t code, int32_t* value) {
  if (!has_options(instance)) return kStatusBadArgument;
  void* options = instance->options;
  switch (instance->kind) {
    case kKindSummary:
      return GraphSummary_GetIntOption(static_cast<GraphSummaryOptions*>(options), code, value);
    case kKindReach:
      return GraphReach_GetIntOption(static_cast<GraphReachOptions*>(options), code, value);
    case kKindCentrality:
      return GraphCentr_GetIntOption(static_cast<GraphCentrOptions*>(options), code, value);
    // Community is what remains after the three cases above, given that has_options let only known
    // kinds through. A new known kind needs its own case here, or its options would be read as
    // CommOptions.
    default:
      return GraphComm_GetIntOption(static_cast<CommOptions*>(options), code, value);
  }
}

// Mirrors GraphInst_GetIntOption: range checks on the value are left to the kind, whose status is
// returned unchanged.
int32_t GraphInst_SetIntOption(GraphExtInstance* instance, int32_t code, int32_t value) {
  if (!has_options(instance)) return kStatusBadArgument;
  void* options = instance->options;
  switch (instance->kind) {
    case kKindSummary:
      return GraphSummary_SetIntOption(static_cast<GraphSummaryOptions*>(options), code, value);
    case kKindReach:
      return GraphReach_SetIntOption(static_cast<GraphReachOptions*>(options), code, value);
    case kKindCentrality:
      return GraphCentr_SetIntOption(static_cast<GraphCentrOptions*>(options), code, value);
    // Community again by elimination, with the same need for a new case when a kind is added.
    default:
      return GraphComm_SetIntOption(static_cast<CommOptions*>(options), code, value);
  }
}

// Here community has a case of its own and the default is a refusal, the other way round from the
// int entries.
int32_t GraphInst_GetDoubleOption(GraphExtInstance* instance, int32_t code, double* value) {
  if (!has_options(instance)) return kStatusBadArgument;
  void* options = instance->options;
  switch (instance->kind) {
    case kKindCentrality:
      return GraphCentr_GetDoubleOption(static_cast<GraphCentrOptions*>(options), code, value);
    case kKindCommunity:
      return GraphComm_GetDoubleOption(static_cast<CommOptions*>(options), code, value);
    // Summary and reach end here. The pointer argument picks the reading overload of
    // GraphOpt_NoDoubleOption.
    default:
      return GraphOpt_NoDoubleOption(options, code, value);
  }
}

// The kinds split as in GraphInst_GetDoubleOption; a change to one switch belongs in the other
// too.
int32_t GraphInst_SetDoubleOption(GraphExtInstance* instance, int32_t code, double value) {
  if (!has_options(instance)) return kStatusBadArgument;
  void* options = instance->options;
  switch (instance->kind) {
    case kKindCentrality:
      return GraphCentr_SetDoubleOption(static_cast<GraphCentrOptions*>(options), code, value);
    case kKindCommunity:
      return GraphComm_SetDoubleOption(static_cast<CommOptions*>(options), code, value);
    default:
      // A plain double picks the writing overload.
      return GraphOpt_NoDoubleOption(options, code, value);
  }
}

// Only community takes a list. Count and values are not compared here, so the caller must supply
// at least count numbers; code, count and pointer go on as given.
int32_t GraphInst_SetDoubleListOption(GraphExtInstance* instance, int32_t code, int32_t count, const double* values) {
  if (!GraphInst_HasOptionsOfKind(instance, kKindCommunity)) return kStatusBadArgument;
  return GraphComm_SetResolutions(static_cast<CommOptions*>(instance->options), code, count, values);
}
