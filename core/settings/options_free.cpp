/*
 * Frees an options record through the pool of the settings it points to.
 */
#include "core/settings/options_free.h"

#include "core/settings/ext_settings.h"
#include "host/host_kernel.h"

int32_t Options_Free(void* options) {
  if (options == nullptr) return 0;
  // The settings must still be alive at this point, as their pool takes the record back.
  GraphExtSettings* settings = *static_cast<GraphExtSettings**>(options);
  host_pool_free(settings->pool, options);
  return 0;
}
