/*
 * Turns typed C++ calls into calls through the stored table's function pointers, fetching the
 * table anew each time so that no call keeps a pointer from an earlier run. The templates in the
 * unnamed namespace hold the shared shapes of the collectives: they pick the element type from the
 * pointer type and decide where the in-place marker goes. The exported functions fix the type and
 * operation for a template, or build the arguments directly. Results reach callers through their
 * buffers, and the returned code tells whether the call succeeded.
 */
#include "commlib/base/grid_calls.h"

#include <limits>

#include "commlib/base/grid_binding.h"
#include "host/status.h"

namespace {

// Looks the binding up once and hands it to the call by reference, so one operation sees a single
// table throughout. Without a binding the call never runs and its buffers stay untouched.
template <typename Call>
int32_t with_grid(Call call) {
  HostGrid* grid = GridBinding_Get();
  return grid != nullptr ? call(*grid) : kStatusBadArgument;
}

// The binding counts in int32; a larger count is refused before any traffic.
template <typename Call>
int32_t with_byte_count(int64_t count, Call call) {
  // A count of 2147483647 passes and 2147483648 is refused, as is a negative one. The test
  // precedes the lookup of the binding, so a count out of range gives the same code with or
  // without a grid.
  if (count < 0 || count > std::numeric_limits<int32_t>::max()) return kStatusOutOfMemory;
  return with_grid([&](HostGrid& g) { return call(g, static_cast<int32_t>(count)); });
}

// Overloads chosen by the static type of the pointer alone; the pointer is not read, so it may be
// null. The handles come from the table because they are values of the running binding, not
// compile-time constants.
HostGridWord type_of(const HostGrid& g, const int32_t*) { return g.int32_type; }
HostGridWord type_of(const HostGrid& g, const int64_t*) { return g.int64_type; }
HostGridWord type_of(const HostGrid& g, const double*) { return g.double_type; }

using Operation = HostGridWord HostGrid::*;

template <typename T>
int32_t broadcast(T* values, int32_t count) {
  return with_grid(
      [&](HostGrid& g) { return g.broadcast(values, count, type_of(g, values), host_grid_general(&g), g.comm); });
}

// The operation is a pointer to a member of the table, so callers can name it before any table is
// known, and it is resolved on the binding found here. Only the root may pass the in-place marker
// in a rooted reduction; the other ranks send from values and have no receive buffer, hence the
// null.
template <typename T>
int32_t reduce_at_general(bool general, T* values, int32_t count, Operation operation) {
  return with_grid([&](HostGrid& g) {
    const int32_t root = host_grid_general(&g);
    if (general) return g.reduce(g.in_place, values, count, type_of(g, values), g.*operation, root, g.comm);
    return g.reduce(values, nullptr, count, type_of(g, values), g.*operation, root, g.comm);
  });
}

template <typename T>
int32_t all_reduce(const T* send, T* receive, int32_t count, Operation operation) {
  return with_grid([&](HostGrid& g) {
    // Message-passing reductions do not accept the same array as both send and receive buffer, so
    // equal pointers are replaced by the marker. Arrays that overlap only partly are not caught by
    // this test.
    const void* from = send == receive ? g.in_place : send;
    return g.all_reduce(from, receive, count, type_of(g, receive), g.*operation, g.comm);
  });
}

template <typename T>
int32_t gather_at_general(bool general, T value, T* per_rank) {
  return with_grid([&](HostGrid& g) {
    const int32_t root = host_grid_general(&g);
    const HostGridWord type = type_of(g, &value);
    if (!general) return g.gather(&value, 1, type, per_rank, 1, type, root, g.comm);
    // An in-place gather takes the root's contribution from its own slot in the receive array, so
    // the value must stand there before the call. With three captains the general is rank 3 and
    // writes per_rank[3], while ranks 0 to 2 fill the slots below.
    per_rank[root] = value;
    return g.gather(g.in_place, 1, type, per_rank, 1, type, root, g.comm);
  });
}

template <typename T>
int32_t gather_counts_at_general(bool general, const T* send, int32_t count, T* receive, const int32_t* counts,
                                 const int32_t* offsets) {
  return with_grid([&](HostGrid& g) {
    const int32_t root = host_grid_general(&g);
    const HostGridWord type = type_of(g, send);
    // The general's own stretch is taken as already in place, so whatever stands at its offset in
    // receive is kept. The counts for the captains must match what each of them passes as count.
    if (general) return g.gather_counts(g.in_place, 0, type, receive, counts, offsets, type, root, g.comm);
    return g.gather_counts(send, count, type, nullptr, nullptr, nullptr, type, root, g.comm);
  });
}

template <typename T>
int32_t all_gather_in_place(T* values, const int32_t* counts, const int32_t* offsets) {
  return with_grid([&](HostGrid& g) {
    const HostGridWord type = type_of(g, values);
    // With the marker the send count and type are ignored, and each rank's share is read from
    // values at its own offset. Counts and offsets must therefore be the same on every process.
    return g.all_gather_counts(g.in_place, 0, type, values, counts, offsets, type, g.comm);
  });
}

template <typename T>
int32_t all_to_all(const T* send, T* receive) {
  // Entry r of send goes to rank r, and entry r of receive comes from rank r.
  return with_grid([&](HostGrid& g) {
    const HostGridWord type = type_of(g, send);
    return g.all_to_all(send, 1, type, receive, 1, type, g.comm);
  });
}

}  // namespace

bool grid_bound() { return GridBinding_Get() != nullptr; }

int32_t grid_broadcast(int32_t* values, int32_t count) { return broadcast(values, count); }
int32_t grid_broadcast(int64_t* values, int32_t count) { return broadcast(values, count); }
int32_t grid_broadcast(double* values, int32_t count) { return broadcast(values, count); }

// The 64-bit count is narrowed only after the range check, so a large block is refused rather than
// sent with a wrapped length.
int32_t grid_broadcast_bytes(void* bytes, int64_t count) {
  return with_byte_count(count, [&](HostGrid& g, int32_t n) {
    return g.broadcast(bytes, n, g.byte_type, host_grid_general(&g), g.comm);
  });
}

int32_t grid_sum_at_general(bool general, int32_t* values, int32_t count) {
  return reduce_at_general(general, values, count, &HostGrid::sum_operation);
}
int32_t grid_sum_at_general(bool general, int64_t* values, int32_t count) {
  return reduce_at_general(general, values, count, &HostGrid::sum_operation);
}
int32_t grid_sum_at_general(bool general, double* values, int32_t count) {
  return reduce_at_general(general, values, count, &HostGrid::sum_operation);
}
int32_t grid_max_at_general(bool general, int32_t* values, int32_t count) {
  return reduce_at_general(general, values, count, &HostGrid::max_operation);
}
int32_t grid_max_at_general(bool general, double* values, int32_t count) {
  return reduce_at_general(general, values, count, &HostGrid::max_operation);
}

// Passing values as both send and receive selects the in-place branch of all_reduce.
int32_t grid_all_sum(int32_t* values, int32_t count) {
  return all_reduce(values, values, count, &HostGrid::sum_operation);
}
int32_t grid_all_sum(int64_t* values, int32_t count) {
  return all_reduce(values, values, count, &HostGrid::sum_operation);
}
// With two distinct arrays the local addends in send survive the call.
int32_t grid_all_sum(const int64_t* send, int64_t* receive, int32_t count) {
  return all_reduce(send, receive, count, &HostGrid::sum_operation);
}
int32_t grid_all_max(int32_t* values, int32_t count) {
  return all_reduce(values, values, count, &HostGrid::max_operation);
}
int32_t grid_all_max(int64_t* values, int32_t count) {
  return all_reduce(values, values, count, &HostGrid::max_operation);
}
int32_t grid_all_min(const int32_t* send, int32_t* receive, int32_t count) {
  return all_reduce(send, receive, count, &HostGrid::min_operation);
}

int32_t grid_all_gather(int32_t value, int32_t* per_rank) {
  return with_grid(
      [&](HostGrid& g) { return g.all_gather(&value, 1, g.int32_type, per_rank, 1, g.int32_type, g.comm); });
}

int32_t grid_gather_at_general(bool general, int32_t value, int32_t* per_rank) {
  return gather_at_general(general, value, per_rank);
}
int32_t grid_gather_at_general(bool general, int64_t value, int64_t* per_rank) {
  return gather_at_general(general, value, per_rank);
}

int32_t grid_gather_counts_at_general(bool general, const int32_t* send, int32_t count, int32_t* receive,
                                      const int32_t* counts, const int32_t* offsets) {
  return gather_counts_at_general(general, send, count, receive, counts, offsets);
}
int32_t grid_gather_counts_at_general(bool general, const double* send, int32_t count, double* receive,
                                      const int32_t* counts, const int32_t* offsets) {
  return gather_counts_at_general(general, send, count, receive, counts, offsets);
}

int32_t grid_all_gather_counts(const int32_t* send, int32_t count, int32_t* receive, const int32_t* counts,
                               const int32_t* offsets) {
  // No marker is substituted here, so send must not overlap receive; a caller whose stretch
  // already stands in the result uses the in-place form.
  return with_grid([&](HostGrid& g) {
    return g.all_gather_counts(send, count, g.int32_type, receive, counts, offsets, g.int32_type, g.comm);
  });
}
int32_t grid_all_gather_in_place(int32_t* values, const int32_t* counts, const int32_t* offsets) {
  return all_gather_in_place(values, counts, offsets);
}
int32_t grid_all_gather_in_place(double* values, const int32_t* counts, const int32_t* offsets) {
  return all_gather_in_place(values, counts, offsets);
}

int32_t grid_all_gather_records(void* records, int32_t width, const int32_t* counts, const int32_t* offsets) {
  return with_grid([&](HostGrid& g) {
    // One element of the derived type is a whole record, which keeps counts and offsets small
    // enough for int32: 100000000 records of 24 bytes are 2400000000 bytes, too many to count in
    // bytes. The type must be committed before it can carry data, and a failure in either step
    // returns before any traffic.
    HostGridWord record_type = nullptr;
    int32_t code = g.contiguous(width, g.byte_type, &record_type);
    if (code == kStatusOk) code = g.commit(&record_type);
    if (code != kStatusOk) return code;
    return g.all_gather_counts(g.in_place, 0, record_type, records, counts, offsets, record_type, g.comm);
  });
}

int32_t grid_scatter_8_bytes(const void* send, void* receive) {
  return with_grid([&](HostGrid& g) {
    return g.scatter(send, 8, g.byte_type, receive, 8, g.byte_type, host_grid_general(&g), g.comm);
  });
}

int32_t grid_all_to_all(const int32_t* send, int32_t* receive) { return all_to_all(send, receive); }
int32_t grid_all_to_all(const int64_t* send, int64_t* receive) { return all_to_all(send, receive); }

int32_t grid_all_to_all_bytes(const void* send, const int32_t* send_counts, const int32_t* send_offsets,
                              void* receive, const int32_t* receive_counts, const int32_t* receive_offsets) {
  // Counts and offsets are in bytes, so each offset must itself fit int32. What one rank sends to
  // another must equal what that rank expects from it.
  return with_grid([&](HostGrid& g) {
    return g.all_to_all_counts(send, send_counts, send_offsets, g.byte_type, receive, receive_counts,
                               receive_offsets, g.byte_type, g.comm);
  });
}

// The receiver matches on source and tag together, so own_rank must be the sender's true rank or
// the message is not picked up.
int32_t grid_send(const int32_t* values, int32_t count, int32_t to, int32_t own_rank) {
  return with_grid([&](HostGrid& g) { return g.send(values, count, g.int32_type, to, own_rank, g.comm); });
}

int32_t grid_send_bytes(const void* bytes, int64_t count, int32_t to, int32_t own_rank) {
  return with_byte_count(
      count, [&](HostGrid& g, int32_t n) { return g.send(bytes, n, g.byte_type, to, own_rank, g.comm); });
}

int32_t grid_receive(int32_t* values, int32_t count, int32_t from) {
  return with_grid([&](HostGrid& g) {
    // The status is local and dropped, so the caller must already know how many values to expect;
    // count is the room in the buffer.
    HostGridStatus status{};
    return g.receive(values, count, g.int32_type, from, from, g.comm, &status);
  });
}

int32_t grid_receive_bytes(void* bytes, int64_t count, int32_t from) {
  // Both ends apply the same range check, so an oversized block announced with the same count is
  // refused on both sides and neither waits for the other.
  return with_byte_count(count, [&](HostGrid& g, int32_t n) {
    HostGridStatus status{};
    return g.receive(bytes, n, g.byte_type, from, from, g.comm, &status);
  });
}

int32_t grid_barrier() {
  // Returns once every process of the grid has entered the barrier.
  return with_grid([&](HostGrid& g) { return g.barrier(g.comm); });
}
