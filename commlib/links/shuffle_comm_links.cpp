/*
 * Regroups the captains' lists of links between communities so that equal pairs meet at one
 * captain and are summed there. Each captain hashes a link's first community to a destination, the
 * ranks exchange byte counts and then the records, and the receiver's workers sum them in trees
 * that are copied back as its new list. Every rank, the general included, makes the same exchange
 * calls in the same order, with zero bytes where it has nothing. Records and bookkeeping live in a
 * pool of this call; the resulting list lives in the solution's level pool.
 */
#include "commlib/links/shuffle_comm_links.h"

#include <limits>

#include "commlib/base/comm_link_partition.h"
#include "commlib/base/comm_worker.h"
#include "commlib/base/grid_binding.h"
#include "commlib/base/grid_calls.h"
#include "commlib/links/collect_comm_links.h"
#include "commlib/links/comm_link_trees.h"
#include "commlib/workers/worker_threads.h"
#include "community/state/pool_array.h"
#include "host/host_kernel.h"
#include "host/host_pool_guard.h"
#include "host/status.h"

namespace {

constexpr int64_t kMaxTransferBytes = std::numeric_limits<int32_t>::max();
constexpr int64_t kRecordBytes = sizeof(CommLinkRecord);

// Per-rank byte counts and offsets of one all-to-all-v, 64-bit until they are
// known to fit the binding's int32 arguments.
struct Transfer {
  int64_t* send_bytes;
  int64_t* receive_bytes;
  int32_t* counts[4];  // send counts, send offsets, receive counts, receive offsets
  // Total bytes this rank receives, set only when narrow succeeds.
  int64_t received;

  // Offsets from the counts; false when a count or offset passes int32.
  bool narrow(int32_t ranks) {
    // Each offset is the sum of the counts before it: byte counts 32, 0, 48 give offsets 0, 32,
    // 32. The narrowed values may be cut off when this returns false, and they are then not used.
    int64_t send_at = 0;
    int64_t receive_at = 0;
    for (int32_t r = 0; r < ranks; ++r) {
      counts[0][r] = static_cast<int32_t>(send_bytes[r]);
      counts[1][r] = static_cast<int32_t>(send_at);
      counts[2][r] = static_cast<int32_t>(receive_bytes[r]);
      counts[3][r] = static_cast<int32_t>(receive_at);
      if (send_bytes[r] > kMaxTransferBytes || receive_bytes[r] > kMaxTransferBytes ||
          send_at > kMaxTransferBytes || receive_at > kMaxTransferBytes || receive_bytes[r] < 0)
        return false;
      send_at += send_bytes[r];
      receive_at += receive_bytes[r];
    }
    received = receive_at;
    return true;
  }
};

// Makes one solution array hold `count` elements: a new block when it had none.
template <typename T>
bool resize(HostPool* pool, T** array, int64_t count) {
  const auto bytes = static_cast<std::size_t>(count) * sizeof(T);
  void* block = *array == nullptr ? host_pool_alloc(pool, bytes, false) : host_pool_realloc(pool, *array, bytes);
  // On failure the caller's pointer stays as it was, still naming the old block.
  if (block == nullptr) return false;
  *array = static_cast<T*>(block);
  return true;
}

// A captain's received pairs, summed by its workers, become its list.
int32_t sum_received(CommApp* app, CommSolution* solution) {
  // The trees stay up on every return from here; shuffleCommLinks ends them.
  int32_t code = CommLinkTrees_Begin(app);
  if (code == kStatusOk) code = runThreadCommand(app, kCommandCollectShuffledCommLinks);
  if (code != kStatusOk) return code;
  const int64_t links = CommLinkTrees_Entries(app);
  // The solution keeps its link counts in int32, so a longer list cannot be recorded.
  if (links > std::numeric_limits<int32_t>::max()) return kStatusOutOfMemory;
  if (solution->community_link_counts == nullptr) return kStatusBadArgument;
  HostPool* pool = solution->level_pool;
  // An empty list keeps its blocks: a pool may answer a resize to nothing with nothing.
  if (links > 0 && (!resize(pool, &solution->community_link_from[0], links) ||
                    !resize(pool, &solution->community_link_to[0], links) ||
                    !resize(pool, &solution->community_link_weights[0], links)))
    return kStatusOutOfMemory;
  CommLinkTrees_Copy(app, solution->community_link_from[0], solution->community_link_to[0],
                     solution->community_link_weights[0]);
  // The counts are set last, after the arrays have been resized and filled, so an earlier failure
  // leaves the old counts.
  solution->community_link_counts[0] = static_cast<int32_t>(links);
  solution->community_link_total = static_cast<int32_t>(links);
  return kStatusOk;
}

int32_t shuffle(CommApp* app, CommSolution* solution, HostPool* pool) {
  if (!grid_bound()) return kStatusBadArgument;
  const int32_t n = app->general_rank;
  const int32_t ranks = n + 1;
  const bool captain = app->role == kRoleCaptain;
  // The general, or a captain without link counts, brings zero links but still goes through every
  // exchange below.
  const int64_t links = captain && solution->community_link_counts != nullptr ? solution->community_link_counts[0] : 0;
  Transfer t{};
  int32_t* destination = nullptr;
  int64_t* position = nullptr;
  CommLinkRecord* sent = nullptr;
  if (!pool_array(pool, ranks, true, &t.send_bytes) || !pool_array(pool, ranks, true, &t.receive_bytes) ||
      !pool_array(pool, links, false, &destination) || !pool_array(pool, links, false, &position) ||
      !pool_array(pool, links, false, &sent))
    return kStatusOutOfMemory;
  for (int32_t*& counts : t.counts)
    if (!pool_array(pool, ranks, true, &counts)) return kStatusOutOfMemory;
  const int32_t* first = links > 0 ? solution->community_link_from[0] : nullptr;
  for (int64_t i = 0; i < links; ++i) {
    destination[i] = commLinkPartition(first[i], n);
    // The byte offset inside the destination's part. The part's own start is unknown until all
    // links are counted, so it is added later.
    position[i] = t.send_bytes[destination[i]];
    t.send_bytes[destination[i]] += kRecordBytes;
  }
  int32_t code = grid_all_to_all(t.send_bytes, t.receive_bytes);
  if (code != kStatusOk) return code;
  // Every rank learns whether any rank's transfer is too large, so all fail alike.
  int32_t too_large = t.narrow(ranks) ? 0 : 1;
  code = grid_all_max(&too_large);
  if (code != kStatusOk) return code;
  if (too_large != 0) {
    grid_note_agreed_failure();
    return kStatusOutOfMemory;
  }
  for (int64_t i = 0; i < links; ++i) {
    // Both terms are multiples of the record size, so the division is exact. With 16-byte records,
    // a part starting at byte 48 and position 16 give slot 4.
    const int64_t at = (t.counts[1][destination[i]] + position[i]) / kRecordBytes;
    sent[at] = CommLinkRecord{first[i], solution->community_link_to[0][i], solution->community_link_weights[0][i]};
  }
  uint8_t* received = nullptr;
  if (!pool_array(pool, t.received, false, &received)) return kStatusOutOfMemory;
  code = grid_all_to_all_bytes(sent, t.counts[0], t.counts[1], received, t.counts[2], t.counts[3]);
  // The general leaves here: it holds no list to replace.
  if (code != kStatusOk || !captain) return code;
  app->engine_state.shuffled_links = received;
  app->engine_state.shuffled_link_count = t.received / kRecordBytes;
  return sum_received(app, solution);
}

}  // namespace

int32_t shuffleCommLinks(CommApp* app, CommSolution* solution) {
  HostPoolGuard pool("shuffleCommLinks");
  if (!pool) return kStatusOutOfMemory;
  // The received records lie in this function's pool, so the run state's pointer to them is
  // cleared below before the pool goes. The trees are ended after success and failure alike, even
  // if the shuffle stopped before making any.
  const int32_t code = shuffle(app, solution, pool.get());
  CommLinkTrees_End(app);
  app->engine_state.shuffled_links = nullptr;
  app->engine_state.shuffled_link_count = 0;
  return code;
}
