#include "host/host_grid.h"

#include <cstring>

#include "host/host_types.h"
#include "host/status.h"

namespace {

using GridWord = void*;
using RankFn = int32_t (*)(GridWord comm, int32_t* rank);
using SendFn = int32_t (*)(const void* buffer, int32_t count, GridWord type, int32_t destination, int32_t tag,
                           GridWord comm);
using ReduceFn = int32_t (*)(const void* send, void* receive, int32_t count, GridWord type, GridWord operation,
                             int32_t root, GridWord comm);

constexpr std::size_t kRootWord = 0;
constexpr std::size_t kIntTypeWord = 3;
constexpr std::size_t kCommWord = 8;
constexpr std::size_t kRankSlot = 24;
constexpr std::size_t kSendSlot = 25;
constexpr std::size_t kReduceSlot = 34;
constexpr std::size_t kSumWord = 39;

GridWord word(const HostGrid* grid, std::size_t slot) {
  GridWord value = nullptr;
  std::memcpy(&value, reinterpret_cast<const unsigned char*>(grid) + host_slot_offset(slot), sizeof value);
  return value;
}

template <typename Fn>
Fn operation(const HostGrid* grid, std::size_t slot) {
  static_assert(sizeof(Fn) == sizeof(GridWord));
  Fn fn = nullptr;
  std::memcpy(&fn, reinterpret_cast<const unsigned char*>(grid) + host_slot_offset(slot), sizeof fn);
  return fn;
}

}  // namespace

int32_t host_grid_root(const HostGrid* grid) {
  int64_t value = 0;
  std::memcpy(&value, reinterpret_cast<const unsigned char*>(grid) + host_slot_offset(kRootWord), sizeof value);
  return static_cast<int32_t>(value);
}

int32_t host_grid_own_rank(const HostGrid* grid, int32_t* rank) {
  const auto fn = operation<RankFn>(grid, kRankSlot);
  return fn != nullptr ? fn(word(grid, kCommWord), rank) : kStatusBadArgument;
}

int32_t host_grid_send_int(const HostGrid* grid, int32_t value, int32_t tag) {
  const auto fn = operation<SendFn>(grid, kSendSlot);
  if (fn == nullptr) return kStatusBadArgument;
  return fn(&value, 1, word(grid, kIntTypeWord), host_grid_root(grid), tag, word(grid, kCommWord));
}

int32_t host_grid_sum_at_root(const HostGrid* grid, const int32_t* values, int32_t count) {
  const auto fn = operation<ReduceFn>(grid, kReduceSlot);
  if (fn == nullptr) return kStatusBadArgument;
  return fn(values, nullptr, count, word(grid, kIntTypeWord), word(grid, kSumWord), host_grid_root(grid),
            word(grid, kCommWord));
}
