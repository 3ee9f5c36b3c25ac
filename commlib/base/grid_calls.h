// Typed calls of the grid binding for the engine's collectives: the general
// (rank n) is the root of every rooted call and passes the in-place marker
// where it receives into its own buffer. Each answers the binding's code.
#pragma once

#include <cstdint>

#include "host/grid.h"

class GridCalls {
 public:
  GridCalls(HostGrid* grid, int32_t own_rank) : g_(grid), rank_(own_rank) {}

  int32_t general() const { return host_grid_general(g_); }
  bool is_general() const { return rank_ == general(); }
  int32_t ranks() const { return general() + 1; }

  // Sums at the general, into the general's own values.
  int32_t reduce_sum(int64_t* values, int32_t count) const {
    return g_->reduce(is_general() ? g_->in_place : values, is_general() ? values : nullptr, count, g_->int64_type,
                      g_->sum_operation, general(), g_->comm);
  }
  int32_t broadcast(int32_t* values, int32_t count) const {
    return g_->broadcast(values, count, g_->int32_type, general(), g_->comm);
  }
  int32_t broadcast(int64_t* values, int32_t count) const {
    return g_->broadcast(values, count, g_->int64_type, general(), g_->comm);
  }
  int32_t all_reduce_sum(int32_t* value) const {
    return g_->all_reduce(g_->in_place, value, 1, g_->int32_type, g_->sum_operation, g_->comm);
  }
  int32_t all_reduce_min(const int32_t* send, int32_t* receive, int32_t count) const {
    return g_->all_reduce(send == receive ? g_->in_place : send, receive, count, g_->int32_type, g_->min_operation,
                          g_->comm);
  }
  // One int32 of every rank, in rank order.
  int32_t all_gather(int32_t value, int32_t* values) const {
    return g_->all_gather(&value, 1, g_->int32_type, values, 1, g_->int32_type, g_->comm);
  }
  int32_t all_gather_counts(const int32_t* send, int32_t count, int32_t* receive, const int32_t* counts,
                            const int32_t* offsets) const {
    return g_->all_gather_counts(send, count, g_->int32_type, receive, counts, offsets, g_->int32_type, g_->comm);
  }
  // One int32 of every rank to the general, its own slot written in place.
  int32_t gather(int32_t value, int32_t* values) const {
    if (is_general()) {
      values[rank_] = value;
      return g_->gather(g_->in_place, 1, g_->int32_type, values, 1, g_->int32_type, general(), g_->comm);
    }
    return g_->gather(&value, 1, g_->int32_type, nullptr, 1, g_->int32_type, general(), g_->comm);
  }
  // A captain sends count elements; the general receives at the counts and
  // displacements and sends nothing of its own.
  template <typename T>
  int32_t gather_counts(const T* send, int32_t count, T* receive, const int32_t* counts,
                        const int32_t* displacements) const {
    HostGridWord type = type_of(send);
    if (is_general())
      return g_->gather_counts(g_->in_place, 0, type, receive, counts, displacements, type, general(), g_->comm);
    return g_->gather_counts(send, count, type, nullptr, nullptr, nullptr, type, general(), g_->comm);
  }

 private:
  HostGridWord type_of(const int32_t*) const { return g_->int32_type; }
  HostGridWord type_of(const double*) const { return g_->double_type; }

  HostGrid* g_;
  int32_t rank_;
};
