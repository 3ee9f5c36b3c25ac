/*
 * Allocates the options record from the settings' pool and reads or writes its fields by numeric
 * code. Two switch tables turn a code into the address of its field, one for the 32-bit and one
 * for the double options, so a getter and its setter always mean the same field. The resolutions
 * array has a setter of its own. A code that the table in question does not hold gives
 * kStatusBadArgument, with neither the record nor the caller's value touched.
 */
#include "community/comm_options.h"

#include "core/settings/ext_settings.h"
#include "host/host_kernel.h"
#include "host/status.h"

namespace {

constexpr int32_t kResolutionsCode = 400;

// Gives the field's address inside the record, or null for a code outside the 32-bit table.
// file_mode and the grid words have no case, so the option calls cannot reach them; a new case
// opens its field to getter and setter at once.
int32_t* int_field(CommOptions* options, int32_t code) {
  switch (code) {
    case 100: return &options->print_level;
    case 101: return &options->debug_level;
    case 104: return &options->pass_limit;
    case 105: return &options->algorithm;
    case 108: return &options->engine_threads;
    case 240: return &options->size_limit;
    case 241: return &options->diameter_limit;
    case 242: return &options->limit_combination;
    case 245: return &options->light_link_percent;
    case 246: return &options->overlap_rows;
    case 247: return &options->community_links;
    case 248: return &options->resolution_count;
    case 249: return &options->free_link_arrays;
    case 250: return &options->graph_type;
    case 251: return &options->small_community_size;
    case 254: return &options->seed;
    case 255: return &options->grid_shuffle;
    case 256: return &options->engine_line_width;
    case 257: return &options->grid_table_257;
    case 258: return &options->inner_link_table;
    case 259: return &options->grid_table_259;
    case 260: return &options->grid_table_260;
    default: return nullptr;
  }
}

double* double_field(CommOptions* options, int32_t code) {
  switch (code) {
    case 340: return &options->tolerance;
    case 341: return &options->keep_label_probability;
    default: return nullptr;
  }
}

}  // namespace

CommOptions* GraphComm_CreateOptions(GraphExtSettings* settings, int32_t* status) {
  if (settings == nullptr) {
    *status = kStatusBadArgument;
    return nullptr;
  }
  *status = kStatusOk;
  // Asked for zero-filled, because the reset below skips several fields and in a new record those
  // have to start at 0.
  auto* options = static_cast<CommOptions*>(host_pool_alloc(settings->pool, sizeof(CommOptions), true));
  if (options == nullptr) {
    *status = kStatusOutOfMemory;
    return nullptr;
  }
  options->settings = settings;
  GraphComm_ResetOptions(options);
  return options;
}

void GraphComm_ResetOptions(CommOptions* options) {
  if (options == nullptr) return;
  options->print_level = 1;
  options->pass_limit = 20;
  options->diameter_limit = 0;
  options->limit_combination = 0;
  options->light_link_percent = 10;
  options->algorithm = 10;
  options->free_link_arrays = 0;
  options->small_community_size = 2;
  options->seed = 1234;
  options->overlap_rows = 0;
  options->resolution_count = 1;
  options->file_mode = 0;
  // Only the slot covered by the count of 1 is written; the later slots keep what an earlier
  // GraphComm_SetResolutions stored.
  options->resolutions[0] = 1.0;
  options->tolerance = 0.001;
  options->keep_label_probability = 0.15;
}

int32_t GraphComm_GetIntOption(const CommOptions* options, int32_t code, int32_t* value) {
  if (options == nullptr || value == nullptr) return kStatusBadArgument;
  // The cast only lets the getter share the setter's table; the field is read, not written.
  const int32_t* field = int_field(const_cast<CommOptions*>(options), code);
  if (field == nullptr) return kStatusBadArgument;
  *value = *field;
  return kStatusOk;
}

int32_t GraphComm_SetIntOption(CommOptions* options, int32_t code, int32_t value) {
  if (options == nullptr) return kStatusBadArgument;
  int32_t* field = int_field(options, code);
  if (field == nullptr) return kStatusBadArgument;
  *field = value;
  return kStatusOk;
}

int32_t GraphComm_GetDoubleOption(const CommOptions* options, int32_t code, double* value) {
  if (options == nullptr || value == nullptr) return kStatusBadArgument;
  const double* field = double_field(const_cast<CommOptions*>(options), code);
  if (field == nullptr) return kStatusBadArgument;
  *value = *field;
  return kStatusOk;
}

int32_t GraphComm_SetDoubleOption(CommOptions* options, int32_t code, double value) {
  if (options == nullptr) return kStatusBadArgument;
  double* field = double_field(options, code);
  if (field == nullptr) return kStatusBadArgument;
  *field = value;
  return kStatusOk;
}

int32_t GraphComm_SetResolutions(CommOptions* options, int32_t code, int32_t count, const double* values) {
  if (options == nullptr || values == nullptr || code != kResolutionsCode) return kStatusBadArgument;
  // Checked before the first write, so a refused call changes nothing. The upper bound protects
  // the next field: the array starts at offset 128, and a 21st value would land at 128 + 20 * 8 =
  // 288, on the tolerance.
  if (count < 1 || count > kCommMaxResolutions) return kStatusBadArgument;
  for (int32_t i = 0; i < count; ++i) options->resolutions[i] = values[i];
  return kStatusOk;
}
