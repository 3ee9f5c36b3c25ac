/*
 * Wraps the grid binding's collectives so that the caller passes plain values while datatype,
 * operation, root and communicator are filled in here. The binding is fetched anew for each call
 * and must be stored before the first one. Reductions and the gathers of stretches work in place,
 * so the caller's buffer is both input and result.
 */
#include "commlib/input/grid_input_calls.h"

#include <limits>

#include "commlib/base/grid_binding.h"
#include "host/status.h"

namespace {

// The binding takes int32 counts: 2147483647 passes and 2147483648 is refused.
bool fits_int32(int64_t count) { return count >= 0 && count <= std::numeric_limits<int32_t>::max(); }

// Any four-byte type maps to the int32 type, so a float would be sent as an integer; the callers
// here use int32_t, int64_t and double.
template <typename T>
HostGridWord type_of(const HostGrid* g) {
  if constexpr (sizeof(T) == 4) return g->int32_type;
  else if constexpr (std::numeric_limits<T>::is_integer) return g->int64_type;
  else return g->double_type;
}

template <typename T>
int32_t at_general(bool general, T* values, int32_t count, HostGridWord operation) {
  HostGrid* g = grid_of_run();
  const int32_t root = host_grid_general(g);
  // Only the root may reduce in place. Its own value takes part in the result, so a general with
  // nothing to add must pass a neutral value, such as 0 for a sum.
  if (general) return g->reduce(g->in_place, values, count, type_of<T>(g), operation, root, g->comm);
  // The receive buffer counts at the root alone, so the others pass null and keep their values
  // unchanged.
  return g->reduce(values, nullptr, count, type_of<T>(g), operation, root, g->comm);
}

template <typename T>
int32_t broadcast(T* value) {
  HostGrid* g = grid_of_run();
  return g->broadcast(value, 1, type_of<T>(g), host_grid_general(g), g->comm);
}

}  // namespace

HostGrid* grid_of_run() { return GridBinding_Get(); }

int32_t grid_all_sum(int32_t* values, int32_t count) {
  HostGrid* g = grid_of_run();
  return g->all_reduce(g->in_place, values, count, g->int32_type, g->sum_operation, g->comm);
}

int32_t grid_all_sum(int64_t* value) {
  HostGrid* g = grid_of_run();
  return g->all_reduce(g->in_place, value, 1, g->int64_type, g->sum_operation, g->comm);
}

int32_t grid_sum_at_general(bool general, int64_t* value) {
  return at_general(general, value, 1, grid_of_run()->sum_operation);
}
int32_t grid_sum_at_general(bool general, double* value) {
  return at_general(general, value, 1, grid_of_run()->sum_operation);
}
int32_t grid_max_at_general(bool general, int32_t* value) {
  return at_general(general, value, 1, grid_of_run()->max_operation);
}

int32_t grid_broadcast(int32_t* value) { return broadcast(value); }
int32_t grid_broadcast(int64_t* value) { return broadcast(value); }
int32_t grid_broadcast(double* value) { return broadcast(value); }

int32_t grid_broadcast_bytes(void* bytes, int64_t count) {
  // The refusal comes before the collective, so every process must pass the same count; then all
  // of them refuse together and none is left waiting.
  if (!fits_int32(count)) return kStatusOutOfMemory;
  HostGrid* g = grid_of_run();
  return g->broadcast(bytes, static_cast<int32_t>(count), g->byte_type, host_grid_general(g), g->comm);
}

int32_t grid_all_gather(int32_t value, int32_t* per_rank) {
  HostGrid* g = grid_of_run();
  return g->all_gather(&value, 1, g->int32_type, per_rank, 1, g->int32_type, g->comm);
}

int32_t grid_gather_at_general(int32_t value, int32_t* per_rank) {
  HostGrid* g = grid_of_run();
  return g->gather(&value, 1, g->int32_type, per_rank, 1, g->int32_type, host_grid_general(g), g->comm);
}

int32_t grid_all_gather_records(void* records, int32_t width, const int32_t* counts, const int32_t* offsets) {
  HostGrid* g = grid_of_run();
  HostGridWord record_type = nullptr;
  // One record becomes one element, so counts and offsets are in records and stay small: 20000000
  // records of 136 bytes are 2720000000 bytes, too many for an int32 count of bytes.
  int32_t code = g->contiguous(width, g->byte_type, &record_type);
  // A derived type has to be committed before it can be used in communication.
  if (code == kStatusOk) code = g->commit(&record_type);
  if (code != kStatusOk) return code;
  // In place, the send count of 0 is ignored. Each rank's own records must already lie at its
  // offset, and counts and offsets must agree on all ranks.
  return g->all_gather_counts(g->in_place, 0, record_type, records, counts, offsets, record_type, g->comm);
}

int32_t grid_all_gather_doubles(double* values, const int32_t* counts, const int32_t* offsets) {
  HostGrid* g = grid_of_run();
  return g->all_gather_counts(g->in_place, 0, g->double_type, values, counts, offsets, g->double_type, g->comm);
}

int32_t grid_send_to_general(const void* bytes, int64_t count, int32_t own_rank) {
  if (!fits_int32(count)) return kStatusOutOfMemory;
  HostGrid* g = grid_of_run();
  // The sender's rank is the tag, which grid_receive_from expects both as source and as tag.
  return g->send(bytes, static_cast<int32_t>(count), g->byte_type, host_grid_general(g), own_rank, g->comm);
}

int32_t grid_receive_from(void* bytes, int64_t count, int32_t captain) {
  if (!fits_int32(count)) return kStatusOutOfMemory;
  HostGrid* g = grid_of_run();
  HostGridStatus status{};
  return g->receive(bytes, static_cast<int32_t>(count), g->byte_type, captain, captain, g->comm, &status);
}

int32_t grid_barrier() {
  HostGrid* g = grid_of_run();
  return g->barrier(g->comm);
}
