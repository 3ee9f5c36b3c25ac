/*
 * Gives a soloist the seed itself and every grid process the 8-byte state that the general
 * scatters, so general and captains must make this call together.
 */
#include "commlib/propagation/generator_bases.h"

#include "commlib/base/grid_calls.h"
#include "community/state/pool_array.h"
#include "core/util/random.h"
#include "host/status.h"

int32_t startGenerators(CommApp* app, HostPool* pool) {
  CommEngineState& s = app->engine_state;
  const int64_t seed = app->options.seed;
  if (app->role == kRoleSoloist) {
    s.generator_base = seed;
    return kStatusOk;
  }
  const int32_t captains = app->general_rank;
  int64_t* bases = nullptr;
  if (app->role == kRoleGeneral) {
    if (!pool_array(pool, captains + 1, true, &bases)) return kStatusOutOfMemory;
    int64_t state = seed;
    int32_t node = 0;
    for (int32_t r = 0; r < captains; ++r) {
      // node is not reset between ranks, so the walk is one pass: offsets 0, 3 and 5 yield the
      // states after 0, 3 and 5 draws.
      for (; node < s.rank_node_offsets[r] && node < app->nodes; ++node) Random_Next(&state);
      bases[r] = state;
    }
  }
  int64_t base = 0;
  const int32_t code = grid_scatter_8_bytes(bases, &base);
  host_pool_release(pool, bases);
  s.generator_base = base;
  return code;
}
