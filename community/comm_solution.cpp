/*
 * Creates, sizes, reads and frees the result record of a run. The record itself lies in the
 * settings' pool, while its per-level arrays come from a level pool that it owns, so they are
 * released together with that pool. A run calls initComm, then one of the two level initialisers,
 * and fills the slots. The getters look at the last stored level through the levels field, which
 * is why that field stays 0 until a level is there to be read.
 */
#include "community/comm_solution.h"

#include <algorithm>
#include <cstring>

#include "community/comm_options.h"
#include "core/settings/ext_settings.h"
#include "host/host_kernel.h"
#include "host/host_report.h"
#include "host/status.h"

namespace {

constexpr int32_t kStatusCode = 500;
constexpr int32_t kCommunitiesCode = 520;
constexpr int32_t kCpuSecondsCode = 700;
constexpr int32_t kElapsedSecondsCode = 701;
constexpr int32_t kModularityCode = 720;

HostPool* create_named_pool(const char* name) { return host_create_pool(HostKernel_Get(), nullptr, name); }

// Takes the pointer by reference and clears it, so a pool that was never created or is already
// gone is skipped.
void destroy_pool(HostPool*& pool) {
  if (pool == nullptr) return;
  host_pool_destroy(pool);
  pool = nullptr;
}

void report_out_of_memory(const GraphExtSettings* settings) {
  HostMessageHandler* handler = settings->message_handler;
  if (handler != nullptr) host_report(handler, kLevelError, HostCode{kStatusOutOfMemory});
}

template <typename T>
T* take_zeroed(HostPool* pool, std::size_t count) {
  return static_cast<T*>(host_pool_alloc(pool, sizeof(T) * count, true));
}

}  // namespace

// When a pool cannot be created, the record is still returned, with the status at out of memory. A
// non-null result therefore does not mean success: the caller has to check the status and still
// hand the record to GraphComm_FreeResults.
CommSolution* initComm(const CommOptions* options, int32_t* status) {
  if (options == nullptr || options->settings == nullptr) {
    *status = kStatusBadArgument;
    return nullptr;
  }
  *status = kStatusOk;
  GraphExtSettings* settings = options->settings;
  auto* solution = take_zeroed<CommSolution>(settings->pool, 1);
  if (solution == nullptr) {
    *status = kStatusOutOfMemory;
    report_out_of_memory(settings);
    return nullptr;
  }
  solution->settings = settings;
  solution->level_pool = create_named_pool("initComm");
  // Tried only after the first pool succeeded; otherwise work_pool keeps the null of the
  // zero-filled record, which the test below and the free call both rely on.
  if (solution->level_pool != nullptr) solution->work_pool = create_named_pool("initComm");
  if (solution->level_pool == nullptr || solution->work_pool == nullptr) {
    *status = kStatusOutOfMemory;
    report_out_of_memory(settings);
  }
  return solution;
}

int32_t GraphComm_FreeResults(CommSolution* solution) {
  if (solution == nullptr || solution->settings == nullptr) return kStatusOk;
  destroy_pool(solution->level_pool);
  destroy_pool(solution->work_pool);
  // Comes last, since the pool pointers and the settings are read from the record itself. The
  // settings must still exist at this point, as their pool takes the record back.
  host_pool_free(solution->settings->pool, solution);
  return kStatusOk;
}

// Takes fresh arrays on every call and frees no earlier ones; those stay in the level pool until
// it is destroyed. The resolutions argument must hold at least count values.
int32_t initLevelResults(CommSolution* solution, int32_t nodes, int32_t count, const double* resolutions) {
  if (solution == nullptr || nodes < 0 || count < 1) return kStatusBadArgument;
  HostPool* pool = solution->level_pool;
  if (pool == nullptr) return kStatusOutOfMemory;  // its creation failed
  solution->nodes = nodes;
  // Reset before the arrays are taken, so that after a failure halfway the getters see no level
  // and do not index a missing array.
  solution->levels = 0;
  solution->community_link_total = 0;
  solution->resolutions = take_zeroed<double>(pool, count);
  solution->community_numbers = take_zeroed<int32_t*>(pool, count);
  solution->community_sizes = take_zeroed<int32_t*>(pool, count);
  solution->modularity = take_zeroed<double>(pool, count);
  solution->communities = take_zeroed<int32_t>(pool, count);
  solution->community_link_counts = take_zeroed<int32_t>(pool, count);
  solution->community_link_from = take_zeroed<int32_t*>(pool, count);
  solution->community_link_to = take_zeroed<int32_t*>(pool, count);
  solution->community_link_weights = take_zeroed<double*>(pool, count);
  if (solution->resolutions == nullptr || solution->community_numbers == nullptr ||
      solution->community_sizes == nullptr || solution->modularity == nullptr || solution->communities == nullptr ||
      solution->community_link_counts == nullptr || solution->community_link_from == nullptr ||
      solution->community_link_to == nullptr || solution->community_link_weights == nullptr)
    return kStatusOutOfMemory;  // the blocks taken go with the level pool
  std::copy(resolutions, resolutions + count, solution->resolutions);
  return kStatusOk;
}

int32_t initSingleLevelResults(CommSolution* solution, int32_t nodes, double resolution) {
  const int32_t code = initLevelResults(solution, nodes, 1, &resolution);
  // Set only on success, so a failed call leaves no level for the getters to read. The one level's
  // community count reads 0 until the caller stores it.
  if (code == kStatusOk) solution->levels = 1;
  return code;
}

int32_t GraphComm_GetIntResult(const CommSolution* solution, int32_t code, int32_t* value) {
  if (solution == nullptr || value == nullptr) return kStatusBadArgument;
  switch (code) {
    case kStatusCode:
      *value = solution->status;
      return kStatusOk;
    // With 3 levels this reads index 2. Before a level is stored the answer is 0 with an ok
    // status, not an error.
    case kCommunitiesCode:
      *value = solution->levels > 0 && solution->communities != nullptr ? solution->communities[solution->levels - 1]
                                                                       : 0;
      return kStatusOk;
    default:
      return kStatusBadArgument;
  }
}

int32_t GraphComm_GetPtrResult(const CommSolution* solution, int32_t code, void* value) {
  if (solution == nullptr || value == nullptr) return kStatusBadArgument;
  // Also the modularity reported while no level is stored.
  double figure = 0.0;
  switch (code) {
    case kCpuSecondsCode:
      figure = solution->cpu_seconds;
      break;
    case kElapsedSecondsCode:
      figure = solution->elapsed_seconds;
      break;
    case kModularityCode:
      if (solution->levels > 0 && solution->modularity != nullptr) figure = solution->modularity[solution->levels - 1];
      break;
    default:
      return kStatusBadArgument;
  }
  // Copied as bytes because the target is untyped: it needs room for 8 bytes but no particular
  // alignment.
  std::memcpy(value, &figure, sizeof(figure));
  return kStatusOk;
}
