/*
 * Wraps the grid table's collectives in functions that name their element type instead of
 * overloading on it. Each one goes through a common lookup of the binding, which skips the
 * operation when there is none. The two rooted sums share a helper that receives the element type
 * as a pointer to a table member and resolves it on the binding found.
 */
#include "commlib/base/grid_collectives.h"

#include "commlib/base/grid_binding.h"
#include "host/status.h"

namespace {

template <typename Call>
int32_t with_grid(Call call) {
  HostGrid* grid = GridBinding_Get();
  return grid != nullptr ? call(*grid) : kStatusBadArgument;
}

int32_t sum_at_general(bool general, void* values, int32_t count, HostGridWord HostGrid::*type) {
  return with_grid([&](HostGrid& g) {
    const int32_t root = host_grid_general(&g);
    // The root reduces in place, so its own addends are overwritten by the total; the other ranks
    // pass no receive buffer.
    if (general) return g.reduce(g.in_place, values, count, g.*type, g.sum_operation, root, g.comm);
    return g.reduce(values, nullptr, count, g.*type, g.sum_operation, root, g.comm);
  });
}

}  // namespace

int32_t grid_broadcast_int32(int32_t* values, int32_t count) {
  return with_grid([&](HostGrid& g) { return g.broadcast(values, count, g.int32_type, host_grid_general(&g), g.comm); });
}

int32_t grid_sum_at_general_int32(bool general, int32_t* values, int32_t count) {
  return sum_at_general(general, values, count, &HostGrid::int32_type);
}

int32_t grid_sum_at_general_double(bool general, double* values, int32_t count) {
  return sum_at_general(general, values, count, &HostGrid::double_type);
}

int32_t grid_all_sum_int32(int32_t* value) {
  return with_grid([&](HostGrid& g) { return g.all_reduce(g.in_place, value, 1, g.int32_type, g.sum_operation, g.comm); });
}

int32_t grid_all_max_int64(int64_t* value) {
  return with_grid([&](HostGrid& g) { return g.all_reduce(g.in_place, value, 1, g.int64_type, g.max_operation, g.comm); });
}

int32_t grid_all_gather_int32(int32_t value, int32_t* per_rank) {
  return with_grid([&](HostGrid& g) { return g.all_gather(&value, 1, g.int32_type, per_rank, 1, g.int32_type, g.comm); });
}

int32_t grid_all_gather_counts_int32(const int32_t* send, int32_t count, int32_t* receive, const int32_t* counts,
                                     const int32_t* offsets) {
  return with_grid([&](HostGrid& g) {
    // With the marker the count argument is ignored and each rank's length comes from counts, so a
    // caller passing a null send must have its stretch in receive beforehand. A rank with nothing
    // to share still has to make the call.
    const void* from = send != nullptr ? static_cast<const void*>(send) : g.in_place;
    return g.all_gather_counts(from, count, g.int32_type, receive, counts, offsets, g.int32_type, g.comm);
  });
}

int32_t grid_scatter_8_bytes(const void* send, void* receive) {
  return with_grid([&](HostGrid& g) {
    return g.scatter(send, 8, g.byte_type, receive, 8, g.byte_type, host_grid_general(&g), g.comm);
  });
}
