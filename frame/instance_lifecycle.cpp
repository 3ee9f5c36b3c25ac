// Creating and destroying instances (slots 15 and 16).
#include "brontelk/src/centrality/centr_options.h"
#include "brontelk/src/centrality/centr_state.h"
#include "brontelk/src/reach/reach_options.h"
#include "brontelk/src/reach/reach_work.h"
#include "brontelk/src/summary_records/summary_options.h"
#include "brontelk/src/summary_records/summary_results.h"
#include "community/comm_options.h"
#include "community/comm_solution.h"
#include "core/settings/options_free.h"
#include "host/host_kernel.h"
#include "frame/instance_entries.h"
#include "host/status.h"

namespace {

constexpr char16_t kTimerExtension[] = u"mivlox";

// A new instance starts with the handler, line width and interrupt check its table holds at that
// moment. They are copied once, so a later change to the table's settings does not reach the
// instance through this function.
void copy_extension_settings(const GraphExtSettings& extension, GraphExtSettings* settings) {
  settings->message_handler = extension.message_handler;
  GraphExtSettings_SetLineSize(settings, extension.line_width);
  settings->interrupt_check = extension.interrupt_check;
  settings->interrupt_user_data = extension.interrupt_user_data;
}

// The options go with the kind for good: every later cast of instance->options relies on this
// pairing. An unknown kind gives null and kStatusBadArgument.
void* create_options(int32_t kind, GraphExtSettings* settings, int32_t* status) {
  switch (kind) {
    case kKindSummary:
      return GraphSummary_CreateOptions(settings, status);
    case kKindReach:
      return GraphReach_CreateOptions(settings, status);
    case kKindCentrality:
      return GraphCentr_CreateOptions(settings, status);
    case kKindCommunity:
      return GraphComm_CreateOptions(settings, status);
    default:
      *status = kStatusBadArgument;
      return nullptr;
  }
}

// A kind that never ran holds no results; freeing "nothing" must not stop the destruction.
int32_t free_results(GraphExtInstance* instance) {
  if (instance->results == nullptr) return 0;
  switch (instance->kind) {
    case kKindSummary:
      return GraphSummary_FreeResults(static_cast<GraphSummaryResults*>(instance->results));
    case kKindReach:
      return GraphReach_FreeWork(static_cast<GraphReachWork*>(instance->results));
    case kKindCentrality:
      return GraphCentr_FreeState(static_cast<GraphCentrState*>(instance->results));
    case kKindCommunity:
      return GraphComm_FreeResults(static_cast<CommSolution*>(instance->results));
    default:
      return kStatusBadArgument;
  }
}

}  // namespace

// Failures come in two forms. Before the instance and its holder exist the answer is null and
// nothing is left behind; after that the instance comes back together with a failing status, and
// the caller must still pass it to GraphExt_DestroyInstance, because it owns a pool and perhaps a
// timer.
GraphExtInstance* GraphExt_CreateInstance(GraphExtEntryTable* table, int32_t kind, int32_t* status) {
  if (table == nullptr) {
    *status = kStatusBadArgument;
    return nullptr;
  }
  // Without a bound kernel there is no host to make anything with: an argument fault, not a lack of memory.
  HostKernel* kernel = HostKernel_Get();
  if (kernel == nullptr) {
    *status = kStatusBadArgument;
    return nullptr;
  }
  *status = kStatusOk;
  // Instance, holder and settings all come from this one pool, so destroying it releases the three
  // together.
  HostPool* pool = host_create_pool(kernel, table->owner, "QUORVEL_Instance_pool");
  if (pool == nullptr) {
    *status = kStatusOutOfMemory;
    return nullptr;
  }
  auto* instance = static_cast<GraphExtInstance*>(host_pool_alloc(pool, sizeof(GraphExtInstance), true));
  // The holder stays null when the instance could not be allocated, so the one test below covers
  // both failures.
  auto* holder = instance != nullptr
                     ? static_cast<GraphExtSettingsHolder*>(host_pool_alloc(pool, sizeof(GraphExtSettingsHolder), true))
                     : nullptr;
  if (holder == nullptr) {
    host_pool_destroy(pool);
    *status = kStatusOutOfMemory;
    return nullptr;
  }
  // These fields are filled before the next step that can fail, since destruction reads the kind
  // and reaches the pool through the holder.
  instance->table = table;
  instance->kind = kind;
  instance->holder = holder;
  holder->pool = pool;

  holder->timer = host_load_extension(kTimerExtension, table->owner);
  if (holder->timer == nullptr) {
    *status = kStatusBadArgument;
    return instance;
  }
  auto* settings = static_cast<GraphExtSettings*>(host_pool_alloc(pool, sizeof(GraphExtSettings), true));
  if (settings == nullptr) {
    *status = kStatusOutOfMemory;
    return instance;
  }
  holder->settings = settings;
  settings->pool = pool;
  settings->timer_service = holder->timer;
  if (table->holder != nullptr && table->holder->settings != nullptr)
    copy_extension_settings(*table->holder->settings, settings);

  instance->options = create_options(kind, settings, status);
  return instance;
}

// Takes down in the reverse order of creation: options and results, then the timer, then the pool.
// The first failure ends the call and leaves the later steps undone. Null counts as already
// destroyed.
int32_t GraphExt_DestroyInstance(GraphExtInstance* instance) {
  if (instance == nullptr) return 0;
  GraphExtSettingsHolder* holder = instance->holder;
  if (holder == nullptr) return kStatusBadArgument;
  // An unknown kind skips options and results, but its timer and pool are still released before
  // kStatusBadArgument is returned.
  const bool known_kind = GraphExt_IsKnownKind(instance->kind);
  if (known_kind) {
    int32_t result = Options_Free(instance->options);
    // Cleared before the result is looked at, so a second destroy does not hand over the same
    // record again.
    instance->options = nullptr;
    if (result != 0) return result;
    result = free_results(instance);
    instance->results = nullptr;
    if (result != 0) return result;
  }
  if (holder->timer != nullptr) {
    const int32_t result = host_release_extension(holder->timer);
    if (result != 0) return result;
    holder->timer = nullptr;
  }
  // The pool goes last because instance and holder lie in it. Neither may be touched afterwards,
  // which is why the answer below uses only locals.
  const int32_t result = host_pool_destroy(holder->pool);
  return known_kind ? result : kStatusBadArgument;
}
