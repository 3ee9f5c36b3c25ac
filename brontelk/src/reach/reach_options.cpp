/*
 * Creates, reads, writes and resets the options record of the reach runs. Reading and writing both
 * find their field through field_of, so a code without a case there is refused by both. Values are
 * stored as given, without a range check; the checks before a run judge the hop limit and the
 * split.
 */
#include "brontelk/src/reach/reach_options.h"

#include "core/settings/ext_settings.h"
#include "host/host_kernel.h"
#include "host/status.h"

namespace {

int32_t* field_of(GraphReachOptions* options, int32_t code) {
  switch (code) {
    case 100: return &options->print_level;
    case 108: return &options->threads;
    case 109: return &options->min_group_size;
    case 112: return &options->progress_interval;
    case 180: return &options->hop_limit;
    case 181: return &options->clear_while_counting;
    case 182: return &options->in_out_split;
    case 183: return &options->sources_count;
    case 184: return &options->every_node_a_source;
    default: return nullptr;
  }
}

}  // namespace

GraphReachOptions* GraphReach_CreateOptions(GraphExtSettings* settings, int32_t* status) {
  if (settings == nullptr) {
    *status = kStatusBadArgument;
    return nullptr;
  }
  *status = kStatusOk;
  // The reset below does not write the reserved word, so its first value comes from this
  // allocation.
  auto* options = static_cast<GraphReachOptions*>(host_pool_alloc(settings->pool, sizeof(GraphReachOptions), true));
  if (options == nullptr) {
    *status = kStatusOutOfMemory;
    return nullptr;
  }
  options->settings = settings;
  GraphReach_ResetOptions(options);
  return options;
}

int32_t GraphReach_GetIntOption(const GraphReachOptions* options, int32_t code, int32_t* value) {
  if (options == nullptr || value == nullptr) return kStatusBadArgument;
  // The const is cast away only to share field_of with the setter; the field is just read here.
  const int32_t* field = field_of(const_cast<GraphReachOptions*>(options), code);
  if (field == nullptr) return kStatusBadArgument;
  *value = *field;
  return kStatusOk;
}

int32_t GraphReach_SetIntOption(GraphReachOptions* options, int32_t code, int32_t value) {
  if (options == nullptr) return kStatusBadArgument;
  // Code 180 with value 3, for example, finds hop_limit and stores 3 there; an unknown code
  // changes nothing.
  int32_t* field = field_of(options, code);
  if (field == nullptr) return kStatusBadArgument;
  *field = value;
  return kStatusOk;
}

// With these values a run follows one link from each source, counts the sources as reached and
// starts from cleared reached flags.
void GraphReach_ResetOptions(GraphReachOptions* options) {
  if (options == nullptr) return;
  options->threads = 1;
  options->print_level = 1;
  options->min_group_size = 0;
  options->progress_interval = 5;
  options->hop_limit = 1;
  options->clear_while_counting = 0;
  options->in_out_split = 0;
  options->sources_count = 1;
  options->every_node_a_source = 0;
}
