/*
 * Makes, copies, edits and frees build option records, whose 32-bit fields are addressed by
 * numeric codes. Set and Get share field_of, which turns a code into a pointer to member through
 * kCodeFields, so neither needs a switch over the fields. Create and Copy take their record from
 * the settings' pool through allocate, and Create shares write_defaults with Reset. The settings
 * pointer has no code, so Set cannot change it.
 */
#include "core/graph/graph_build_options.h"

#include <cstring>

#include "core/settings/options_free.h"
#include "core/settings/ext_settings.h"
#include "host/host_kernel.h"
#include "host/status.h"
#include "core/settings/settings_report.h"

namespace {

// The field is a pointer to member, not an address, so one constant table serves every record.
struct CodeField {
  int32_t code;
  int32_t GraphBuildOptions::*field;
};

// Rows follow the record's field order, not numeric order: codes 40 to 42 stand between 24 and 25.
// The lookup scans from the top and does not depend on the order.
constexpr CodeField kCodeFields[] = {
    {1, &GraphBuildOptions::node_capacity},
    {2, &GraphBuildOptions::link_capacity},
    {3, &GraphBuildOptions::graph_type},
    {4, &GraphBuildOptions::reserved4},
    {5, &GraphBuildOptions::skip_self_links},
    {6, &GraphBuildOptions::parallel_links},
    {20, &GraphBuildOptions::shortest_path_request},
    {21, &GraphBuildOptions::reach_request},
    {22, &GraphBuildOptions::component_request},
    {23, &GraphBuildOptions::biconnected_request},
    {24, &GraphBuildOptions::summary_request},
    {40, &GraphBuildOptions::centr_path_request},
    {41, &GraphBuildOptions::centr_link_request_a},
    {42, &GraphBuildOptions::centr_link_request_b},
    {25, &GraphBuildOptions::dfs_request},
    {26, &GraphBuildOptions::link_serial_request},
    {27, &GraphBuildOptions::undirected_connectivity_request},
    {50, &GraphBuildOptions::node_key_type},
    {51, &GraphBuildOptions::node_key_length},
    {52, &GraphBuildOptions::node_weight},
    {53, &GraphBuildOptions::node_weight2},
    {54, &GraphBuildOptions::node_value54},
    {100, &GraphBuildOptions::node_index},
    {101, &GraphBuildOptions::reserved101},
    {60, &GraphBuildOptions::link_weight},
    {61, &GraphBuildOptions::link_weight2},
    {62, &GraphBuildOptions::link_value62},
    {63, &GraphBuildOptions::link_value63},
    {64, &GraphBuildOptions::link_value64},
    {70, &GraphBuildOptions::link_value70},
    {120, &GraphBuildOptions::link_serial},
    {121, &GraphBuildOptions::reserved121},
};
// The 8 bytes taken off are the settings pointer, which leaves (136 - 8) / 4 = 32 rows. Only the
// number of rows is compared, so a new field needs its own row with a code not used above.
static_assert(sizeof(kCodeFields) / sizeof(kCodeFields[0]) == (sizeof(GraphBuildOptions) - 8) / 4,
              "every field has exactly one code");

int32_t GraphBuildOptions::*field_of(int32_t code) {
  for (const CodeField& entry : kCodeFields) {
    if (entry.code == code) return entry.field;
  }
  return nullptr;
}

void write_defaults(GraphBuildOptions* options) {
  // Saved across the memset, which would otherwise null the pointer that Set reports through.
  GraphExtSettings* settings = options->settings;
  std::memset(options, 0, sizeof(*options));
  options->settings = settings;
  options->node_capacity = kBuildDefaultCapacity;
  options->link_capacity = kBuildDefaultCapacity;
  options->skip_self_links = kBuildDefaultSkipSelfLinks;
}

GraphBuildOptions* allocate(GraphExtSettings* settings, int32_t* status) {
  if (settings == nullptr || settings->pool == nullptr) {
    set_status(status, kStatusBadArgument);
    return nullptr;
  }
  auto* options = static_cast<GraphBuildOptions*>(host_pool_alloc(settings->pool, sizeof(GraphBuildOptions), true));
  set_status(status, options == nullptr ? kStatusOutOfMemory : kStatusOk);
  return options;
}

}  // namespace

GraphBuildOptions* GraphBuildOptions_Create(GraphExtSettings* settings, int32_t* status) {
  GraphBuildOptions* options = allocate(settings, status);
  if (options == nullptr) return nullptr;
  // Has to come before write_defaults, which reads this pointer from the record and puts back what
  // it found.
  options->settings = settings;
  write_defaults(options);
  return options;
}

GraphBuildOptions* GraphBuildOptions_Copy(GraphExtSettings* settings, const GraphBuildOptions* source,
                                          int32_t* status) {
  if (source == nullptr) {
    set_status(status, kStatusBadArgument);
    return nullptr;
  }
  GraphBuildOptions* options = allocate(settings, status);
  if (options == nullptr) return nullptr;
  std::memcpy(options, source, sizeof(*options));
  // The memcpy brought the source's pointer along, but this record lies in the pool of the
  // settings given, which may be another one.
  options->settings = settings;
  return options;
}

int32_t GraphBuildOptions_Set(GraphBuildOptions* options, int32_t code, int32_t value) {
  if (options == nullptr) return kStatusBadArgument;
  int32_t GraphBuildOptions::*field = field_of(code);
  if (field == nullptr) {
    Settings_Report(options->settings, kLevelError, HostCode{kStatusBadArgument});
    return kStatusBadArgument;
  }
  options->*field = value;
  return kStatusOk;
}

int32_t GraphBuildOptions_Get(const GraphBuildOptions* options, int32_t code, int32_t* value) {
  // The lookup touches only the table, so it can run before options is checked for null.
  int32_t GraphBuildOptions::*field = field_of(code);
  if (options == nullptr || value == nullptr || field == nullptr) return kStatusBadArgument;
  *value = options->*field;
  return kStatusOk;
}

void GraphBuildOptions_Reset(GraphBuildOptions* options) {
  if (options != nullptr) write_defaults(options);
}

void GraphBuildOptions_Free(GraphBuildOptions* options) { Options_Free(options); }
