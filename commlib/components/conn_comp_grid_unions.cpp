#include "commlib/components/conn_comp_grid_unions.h"

#include "commlib/base/grid_binding.h"
#include "commlib/base/grid_calls.h"
#include "commlib/base/union_find.h"
#include "commlib/components/component_unions.h"
#include "commlib/components/grid_split_report.h"
#include "community/state/pool_array.h"
#include "host/status.h"

namespace {

// The call's arrays, freed on every exit.
class SplitArrays {
 public:
  explicit SplitArrays(HostPool* pool) : pool_(pool) {}
  ~SplitArrays() {
    if (parent != nullptr) host_pool_free(pool_, parent);
    if (numbers != nullptr) host_pool_free(pool_, numbers);
  }
  SplitArrays(const SplitArrays&) = delete;
  SplitArrays& operator=(const SplitArrays&) = delete;

  // The sets over positions 1 to N, and at the general their numbers.
  bool take(int64_t nodes, bool general) {
    return pool_array(pool_, nodes + 1, true, &parent) && (!general || pool_array(pool_, nodes + 1, false, &numbers));
  }

  int32_t* parent = nullptr;
  int32_t* numbers = nullptr;

 private:
  HostPool* pool_;
};

// Every process says whether it has its arrays and lists before the first
// exchange; one that has not stops them all.
int32_t agree(int32_t own) {
  int32_t failed = own != kStatusOk ? 1 : 0;
  const int32_t code = grid_all_sum(&failed);
  if (code != kStatusOk) return code;
  if (failed == 0) return kStatusOk;
  grid_note_agreed_failure();
  return own != kStatusOk ? own : kStatusOutOfMemory;
}

// The sets of the rank before, checked before they are used.
int32_t receive_sets(int32_t* parent, int32_t nodes, int32_t from) {
  const int32_t code = grid_receive(parent + 1, nodes, from);
  if (code != kStatusOk) return code;
  return UnionFind(parent).settle(nodes) ? kStatusOk : kStatusBadArgument;
}

// Captain r takes the sets from captain r - 1, makes its own unions and
// hands them to the next captain, the last to the general.
int32_t unite_in_rank_order(const CommApp* app, const ComponentUnionLists& lists, int32_t* parent) {
  const int32_t n = app->nodes;
  const int32_t rank = app->own_rank;
  int32_t code = rank > 0 ? receive_sets(parent, n, rank - 1) : kStatusOk;
  // The grid roles have no interrupt check: the unions always finish.
  if (code == kStatusOk) lists.unite(UnionFind(parent));
  if (code == kStatusOk) code = grid_send(parent + 1, n, rank + 1, rank);
  return code;
}

// The general numbers the sets as one machine does; every process takes the numbers.
int32_t share_numbers(CommApp* app, const SplitArrays& arrays) {
  const bool general = app->role == kRoleGeneral;
  const int32_t n = app->nodes;
  int32_t count = 0;
  if (general) {
    const UnionFind sets(arrays.parent);
    count = sets.number(arrays.numbers, n, [](int32_t) { return false; });
    for (int32_t v = 0; v < n; ++v) app->labels[v] = sets.number_of(arrays.numbers, v + 1);
  }
  int32_t code = grid_broadcast(&count);
  if (code == kStatusOk) code = grid_broadcast(app->labels, n);
  if (code == kStatusOk) app->community_count = count;
  return code;
}

}  // namespace

int32_t connCompGridUnions(CommApp* app, HostPool* pool) {
  if (!grid_bound()) return kStatusBadArgument;
  const bool general = app->role == kRoleGeneral;
  const double start = noteGridSplitStart(app);
  SplitArrays arrays(pool);
  ComponentUnionLists lists(app, pool);
  int32_t own = arrays.take(app->nodes, general) ? kStatusOk : kStatusOutOfMemory;
  if (own == kStatusOk && !general) own = lists.collect();
  int32_t code = agree(own);
  if (code != kStatusOk) return code;

  code = general ? receive_sets(arrays.parent, app->nodes, app->general_rank - 1)
                 : unite_in_rank_order(app, lists, arrays.parent);
  if (code == kStatusOk) code = share_numbers(app, arrays);
  if (code == kStatusOk) reportGridSplitEnd(app, start);
  return code;
}
