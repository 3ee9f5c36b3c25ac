/*
 * Creates the options record and reads or writes its integer fields by numeric code. The getter
 * and setter share one lookup from code to field, so they accept the same codes and refuse an
 * unknown one without changing anything. Values are stored as given, with no range check. Creation
 * ends with the same reset that can be called later to bring back the defaults.
 */
#include "brontelk/src/summary_records/summary_options.h"

#include "core/settings/ext_settings.h"
#include "host/host_kernel.h"
#include "host/status.h"

namespace {

// A new option needs a case here to be reachable by code. The settings pointer has none, so the
// setter cannot replace it.
int32_t* field_of(GraphSummaryOptions* options, int32_t code) {
  switch (code) {
    case 100: return &options->print_level;
    case 107: return &options->exclude_self_pairs;
    case 108: return &options->threads;
    case 109: return &options->min_group_size;
    case 110: return &options->thread_threshold;
    case 111: return &options->progress_step;
    case 112: return &options->progress_interval;
    case 113: return &options->nested_run;
    case 160: return &options->per_node_results;
    case 161: return &options->components;
    case 162: return &options->path_statistics;
    case 163: return &options->approx_diameter;
    default: return nullptr;
  }
}

}  // namespace

GraphSummaryOptions* GraphSummary_CreateOptions(GraphExtSettings* settings, int32_t* status) {
  if (settings == nullptr) {
    *status = kStatusBadArgument;
    return nullptr;
  }
  *status = kStatusOk;
  auto* options = static_cast<GraphSummaryOptions*>(host_pool_alloc(settings->pool, sizeof(GraphSummaryOptions), true));
  if (options == nullptr) {
    *status = kStatusOutOfMemory;
    return nullptr;
  }
  // The reset leaves this pointer and nested_run alone, so the pointer is set here, and nested_run
  // starts at 0 from the zero-filled allocation.
  options->settings = settings;
  GraphSummary_ResetOptions(options);
  return options;
}

int32_t GraphSummary_GetIntOption(const GraphSummaryOptions* options, int32_t code, int32_t* value) {
  if (options == nullptr || value == nullptr) return kStatusBadArgument;
  // The cast only allows the shared lookup to be used; the field is read, not written.
  const int32_t* field = field_of(const_cast<GraphSummaryOptions*>(options), code);
  if (field == nullptr) return kStatusBadArgument;
  *value = *field;
  return kStatusOk;
}

int32_t GraphSummary_SetIntOption(GraphSummaryOptions* options, int32_t code, int32_t value) {
  if (options == nullptr) return kStatusBadArgument;
  int32_t* field = field_of(options, code);
  if (field == nullptr) return kStatusBadArgument;
  *field = value;
  return kStatusOk;
}

void GraphSummary_ResetOptions(GraphSummaryOptions* options) {
  if (options == nullptr) return;
  options->per_node_results = 0;
  options->components = 0;
  options->path_statistics = 0;
  options->exclude_self_pairs = 1;
  options->approx_diameter = 0;
  options->threads = 1;
  options->print_level = 1;
  options->min_group_size = 0;
  options->thread_threshold = 10000;
  options->progress_step = -1;
  options->progress_interval = 5;
}
