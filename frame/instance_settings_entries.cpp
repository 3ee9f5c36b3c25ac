// Settings and record access of an instance (slots 17 to 23).
#include "core/settings/ext_settings.h"
#include "host/host_kernel.h"
#include "frame/instance_entries.h"
#include "host/status.h"

// This and the next two setters hand on whatever GraphInst_Settings returns without testing it, so
// a missing settings record is answered by the store function.
int32_t GraphInst_SetMessageHandler(GraphExtInstance* instance, HostMessageHandler* handler) {
  return GraphExtSettings_StoreMessageHandler(GraphInst_Settings(instance), handler);
}

int32_t GraphInst_SetLineSize(GraphExtInstance* instance, int32_t width) {
  return GraphExtSettings_StoreLineSize(GraphInst_Settings(instance), width);
}

int32_t GraphInst_SetInterruptCheck(GraphExtInstance* instance, void* user_data, HostInterruptCheck check) {
  return GraphExtSettings_StoreInterruptCheck(GraphInst_Settings(instance), user_data, check);
}

// Adds up both usage figures over the settings' pool and the holder's pool.
int32_t GraphInst_GetMemoryUsage(GraphExtInstance* instance, int64_t* first, int64_t* second) {
  GraphExtSettings* settings = GraphInst_Settings(instance);
  if (settings == nullptr || first == nullptr || second == nullptr) return kStatusBadArgument;
  *first = 0;
  *second = 0;
  HostPool* pools[2] = {settings->pool, instance->holder->pool};
  for (int i = 0; i < 2; ++i) {
    // GraphExt_CreateInstance gives both the same pool, and it must count once: usage of 100 and
    // 40 is reported as 100 and 40, not 200 and 80.
    if (pools[i] == nullptr || (i == 1 && pools[1] == pools[0])) continue;
    int64_t a = 0, b = 0;
    const int32_t result = pools[i]->get_usage(pools[i], &a, &b);
    // The outputs then hold the sum of the pools read so far.
    if (result != 0) return result;
    *first += a;
    *second += b;
  }
  return 0;
}

// Also null for an instance whose creation stopped before its settings were allocated.
GraphExtSettings* GraphInst_GetSettings(GraphExtInstance* instance) {
  if (instance == nullptr || instance->holder == nullptr) return nullptr;
  return instance->holder->settings;
}

void* GraphInst_GetResults(GraphExtInstance* instance) { return instance != nullptr ? instance->results : nullptr; }

void* GraphInst_GetOptions(GraphExtInstance* instance) { return instance != nullptr ? instance->options : nullptr; }
