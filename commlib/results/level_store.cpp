/*
 * Keeps the results of a run in per-level arrays that have one slot for each resolution.
 * saveLevelSolution checks the level index, passes the general and the captain on to their own
 * savers, and stores the soloist's level itself. Level 0 has to come first, because it makes the
 * arrays that later levels write into, and levels must follow in order, because the stored count
 * is set from the index and not added up.
 */
#include "commlib/results/level_store.h"

#include <cstring>

#include "commlib/results/grid_level_store.h"
#include "community/state/pool_array.h"
#include "host/status.h"

int32_t allocSolutionLevels(CommSolution* solution, int32_t nodes, int32_t levels, const double* resolutions) {
  HostPool* pool = solution->level_pool;
  if (pool == nullptr) return kStatusOutOfMemory;
  solution->nodes = nodes;
  solution->levels = 0;
  solution->community_link_total = 0;
  // The chain stops at the first array that cannot be had. Zero-filling means that the slot of a
  // level not yet stored reads as null or 0.
  if (!pool_array(pool, levels, true, &solution->resolutions) ||
      !pool_array(pool, levels, true, &solution->community_numbers) ||
      !pool_array(pool, levels, true, &solution->community_sizes) ||
      !pool_array(pool, levels, true, &solution->modularity) ||
      !pool_array(pool, levels, true, &solution->communities) ||
      !pool_array(pool, levels, true, &solution->community_link_counts) ||
      !pool_array(pool, levels, true, &solution->community_link_from) ||
      !pool_array(pool, levels, true, &solution->community_link_to) ||
      !pool_array(pool, levels, true, &solution->community_link_weights))
    return kStatusOutOfMemory;  // the blocks taken go with the level pool
  std::memcpy(solution->resolutions, resolutions, sizeof(double) * static_cast<std::size_t>(levels));
  return kStatusOk;
}

int32_t saveLevelSolution(CommEngineInterface* record, int32_t role, HostClientChannel*, CommApp* app,
                          const CommOptions* options, CommSolution* solution, void** table_out) {
  const int32_t k = app->resolution_index;
  // Checked before the roles part, because every saver uses k as an index into arrays of
  // resolution_count slots.
  if (k < 0 || k >= options->resolution_count) return kStatusBadArgument;
  if (role == kRoleGeneral) return saveGeneralLevel(record, app, options, solution, table_out);
  if (role == kRoleCaptain) return saveCaptainLevel(app, options, solution);
  // The client receives its levels in its own loop.
  if (role != kRoleSoloist) return kStatusBadArgument;
  solution->nodes = app->nodes;
  if (k == 0) {
    const int32_t code = allocSolutionLevels(solution, app->nodes, options->resolution_count, options->resolutions);
    if (code != kStatusOk) return code;
  }
  solution->communities[k] = app->community_count;
  solution->modularity[k] = app->modularity;
  if (solution->community_numbers != nullptr && solution->community_sizes != nullptr) {
    int32_t* numbers = nullptr;
    int32_t* sizes = nullptr;
    // Both blocks are taken before either pointer is stored. On failure this level's count and
    // modularity are already written, but levels still has its old value, so the level does not
    // count as stored.
    if (!pool_array(solution->level_pool, app->nodes, false, &numbers) ||
        !pool_array(solution->level_pool, app->community_count, false, &sizes))
      return kStatusOutOfMemory;
    if (numbers != nullptr && app->labels != nullptr)
      std::memcpy(numbers, app->labels, sizeof(int32_t) * static_cast<std::size_t>(app->nodes));
    if (sizes != nullptr && app->community_sizes != nullptr)
      std::memcpy(sizes, app->community_sizes, sizeof(int32_t) * static_cast<std::size_t>(app->community_count));
    solution->community_numbers[k] = numbers;
    solution->community_sizes[k] = sizes;
  }
  // Set last, once the level is complete: after index 2 it reads 3, and slots 0 to 2 are filled.
  solution->levels = k + 1;
  return kStatusOk;
}
