/*
 * Creates the options records of both component searches through one template, so the two kinds
 * share the same argument check, defaults and status codes.
 */
#include "brontelk/src/components/con_comp_options.h"

#include "core/settings/ext_settings.h"
#include "host/host_kernel.h"
#include "host/status.h"

namespace {

template <typename Options>
Options* create_options(GraphExtSettings* settings, int32_t* status) {
  if (settings == nullptr || settings->pool == nullptr) {
    set_status(status, kStatusBadArgument);
    return nullptr;
  }
  // The zero fill leaves quiet and, in the record that has one, method at 0, so only the settings
  // pointer and print level need setting below.
  Options* options = static_cast<Options*>(host_pool_alloc(settings->pool, sizeof(Options), true));
  if (options == nullptr) {
    set_status(status, kStatusOutOfMemory);
    return nullptr;
  }
  options->settings = settings;
  options->print_level = 1;
  set_status(status, kStatusOk);
  return options;
}

}  // namespace

GraphConCompOptions* GraphConComp_CreateOptions(GraphExtSettings* settings, int32_t* status) {
  return create_options<GraphConCompOptions>(settings, status);
}

GraphBiConCompOptions* GraphBiConComp_CreateOptions(GraphExtSettings* settings, int32_t* status) {
  return create_options<GraphBiConCompOptions>(settings, status);
}
