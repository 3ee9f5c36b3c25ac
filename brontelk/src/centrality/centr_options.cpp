/*
 * Makes, reads, changes, resets and copies the options record that decides which measures a
 * centrality run computes. The getters and setters turn a numeric code into a field address
 * through one of two switches, one for integers and one for doubles, and then read or write
 * through it. Creation zero-fills a record from the settings' pool, stores the settings pointer
 * and applies the defaults. The record's settings pointer belongs to that one instance, so neither
 * reset nor copy changes it.
 */
#include "brontelk/src/centrality/centr_options.h"

#include <cstring>

#include "core/settings/ext_settings.h"
#include "host/host_kernel.h"
#include "host/status.h"

namespace {

// Codes do not follow the record's order (108 is at offset 36, 110 at offset 16), so they are
// mapped one by one. Getter and setter share this switch, so a code added here becomes both
// readable and writable. An unknown code, or one of a double such as 320, gives null.
int32_t* int_field(GraphCentrOptions* options, int32_t code) {
  switch (code) {
    case 100: return &options->print_level;
    case 101: return &options->debug_level;
    case 108: return &options->threads;
    case 109: return &options->min_group_size;
    case 110: return &options->group_thread_limit;
    case 111: return &options->progress_step;
    case 112: return &options->progress_interval;
    case 113: return &options->quiet;
    case 200: return &options->eigenvector;
    case 201: return &options->degree;
    case 202: return &options->closeness;
    case 203: return &options->node_betweenness;
    case 204: return &options->link_betweenness;
    case 205: return &options->hub;
    case 206: return &options->authority;
    case 207: return &options->page_rank;
    case 208: return &options->influence;
    case 209: return &options->clustering;
    case 210: return &options->closeness_variant;
    case 211: return &options->normalise_closeness;
    case 212: return &options->normalise_betweenness;
    case 213: return &options->method;
    case 214: return &options->iteration_limit;
    case 220: return &options->stored_only;
    default: return nullptr;
  }
}

// Integer codes give null here, so a value cannot be read or written with the wrong type.
double* double_field(GraphCentrOptions* options, int32_t code) {
  switch (code) {
    case 320: return &options->damping;
    case 321: return &options->page_rank_tolerance;
    case 322: return &options->perturbation;
    default: return nullptr;
  }
}

}  // namespace

// The status pointer must not be null: it is written on every path.
GraphCentrOptions* GraphCentr_CreateOptions(GraphExtSettings* settings, int32_t* status) {
  if (settings == nullptr) {
    *status = kStatusBadArgument;
    return nullptr;
  }
  *status = kStatusOk;
  // The zero fill is what gives the reserved words a defined value, since the reset below leaves
  // them alone.
  auto* options = static_cast<GraphCentrOptions*>(host_pool_alloc(settings->pool, sizeof(GraphCentrOptions), true));
  if (options == nullptr) {
    *status = kStatusOutOfMemory;
    return nullptr;
  }
  options->settings = settings;
  GraphCentr_ResetOptions(options);
  return options;
}

int32_t GraphCentr_GetIntOption(const GraphCentrOptions* options, int32_t code, int32_t* value) {
  if (options == nullptr || value == nullptr) return kStatusBadArgument;
  // The cast only lets the getter share int_field; nothing is written through the pointer.
  const int32_t* field = int_field(const_cast<GraphCentrOptions*>(options), code);
  if (field == nullptr) return kStatusBadArgument;
  *value = *field;
  return kStatusOk;
}

// Stores the value as given; its meaning is settled where it is used. With threads at 0, for
// example, creating a state makes no thread set.
int32_t GraphCentr_SetIntOption(GraphCentrOptions* options, int32_t code, int32_t value) {
  if (options == nullptr) return kStatusBadArgument;
  int32_t* field = int_field(options, code);
  if (field == nullptr) return kStatusBadArgument;
  *field = value;
  return kStatusOk;
}

int32_t GraphCentr_GetDoubleOption(const GraphCentrOptions* options, int32_t code, double* value) {
  if (options == nullptr || value == nullptr) return kStatusBadArgument;
  const double* field = double_field(const_cast<GraphCentrOptions*>(options), code);
  // On an unknown code the caller's value stays as it was.
  if (field == nullptr) return kStatusBadArgument;
  *value = *field;
  return kStatusOk;
}

int32_t GraphCentr_SetDoubleOption(GraphCentrOptions* options, int32_t code, double value) {
  if (options == nullptr) return kStatusBadArgument;
  double* field = double_field(options, code);
  if (field == nullptr) return kStatusBadArgument;
  *field = value;
  return kStatusOk;
}

void GraphCentr_ResetOptions(GraphCentrOptions* options) {
  if (options == nullptr) return;
  options->print_level = 1;
  options->debug_level = 0;
  options->group_thread_limit = 10000;
  options->progress_step = -1;
  options->progress_interval = 5;
  options->quiet = 0;
  options->min_group_size = 0;
  options->threads = 1;
  options->eigenvector = 0;
  // With every measure at 0, a state made from these options holds no result arrays until a
  // measure is switched on.
  options->degree = 0;
  options->closeness = 0;
  options->node_betweenness = 0;
  options->link_betweenness = 0;
  options->hub = 0;
  options->authority = 0;
  options->page_rank = 0;
  options->influence = 0;
  options->clustering = 0;
  options->damping = 0.85;
  options->page_rank_tolerance = 1e-9;
  options->closeness_variant = 1;
  options->normalise_closeness = 1;
  options->normalise_betweenness = 1;
  options->method = -1;
  options->iteration_limit = kCentrIterationLimit;
  options->perturbation = 1e-6;
  options->stored_only = 0;
}

int32_t GraphCentr_CopyOptions(const GraphCentrOptions* source, GraphCentrOptions* destination) {
  if (source == nullptr || destination == nullptr) return kStatusBadArgument;
  // Saved before the copy overwrites it. A state takes its settings and pool from the options, so
  // keeping the source's pointer would tie later states to another instance.
  GraphExtSettings* own = destination->settings;
  std::memcpy(destination, source, sizeof(GraphCentrOptions));
  destination->settings = own;
  return kStatusOk;
}
