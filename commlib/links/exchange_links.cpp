/*
 * Moves every link whose ends share a community to the one captain that owns the community. The
 * captains count such links per community, the general sums the counts and deals out owners, and
 * the owners are broadcast. Each captain then packs one buffer per receiver, an all-rank sum tells
 * everyone how many links to expect, and the captains trade buffers in rank order. Counting and
 * packing walk the same pages under the same labels, so neither may change during the call. The
 * result stays in the run state's GridExchange.
 */
#include "commlib/links/exchange_links.h"

#include <cstring>
#include <limits>

#include "commlib/base/adjacency_page.h"
#include "commlib/base/call_blocks.h"
#include "commlib/base/grid_calls.h"
#include "commlib/base/grid_exchange.h"
#include "commlib/links/deal_communities.h"
#include "commlib/relay/relay.h"
#include "community/state/pool_array.h"
#include "core/util/clock.h"
#include "host/host_kernel.h"
#include "host/status.h"

namespace {

constexpr int64_t kMaxTransferBytes = std::numeric_limits<int32_t>::max();
constexpr int32_t kLinkKeyWord = 6;  // grid word: the input carries an 8-byte key per link

// Every adjacency entry whose two ends share a community, worker after
// worker in page order, with the entry's index among all entries (its key's).
template <typename Visit>
void for_each_internal_entry(const CommApp* app, Visit&& visit) {
  const int32_t* labels = app->labels;
  // Advances over skipped entries too, because the key array has one key for every adjacency
  // entry, internal or not.
  int64_t entry = 0;
  for (int32_t k = 0; k < app->thread_count; ++k)
    forEachNodeRecord(app->engine_state.page_lists[k], [&](const AdjacencyRecord& record) {
      const int32_t g = labels[record.node];
      for (int32_t e = 0; e < record.count; ++e, ++entry)
        if (labels[record.neighbours[e]] == g) visit(record, e, g, entry);
    });
}

void print_loads(const CommApp* app, const int64_t* loads) {
  for (int32_t c = 0; c < app->general_rank; ++c)
    printLine(app->engine, app->role, app->journal, u"captain %d nLinks %d", int64_t{c}, loads[c]);
}

// Steps of one exchange on one rank.
class Exchange {
 public:
  Exchange(HostPool* pool, CommApp* app, GridExchange* out)
      : pool_(pool), app_(app), out_(out), blocks_(pool), n_(app->general_rank) {}
  // This body runs before the members are destroyed, so the pointer array taken from blocks_ can
  // still be read while its buffers are freed.
  ~Exchange() {
    if (buffers_ == nullptr) return;
    for (int32_t c = 0; c < n_; ++c)
      if (buffers_[c] != nullptr) host_pool_free(pool_, buffers_[c]);
  }

  // The collective calls (sum, broadcast, all-rank sum, barrier) pair up across ranks by their
  // order, so general and captains must pass through them in the same sequence; only the steps
  // between them differ by role.
  int32_t run() {
    const int32_t k = app_->community_count;
    // The owner array comes straight from the pool because it outlives this object in the
    // GridExchange; the counting arrays serve this call only. The two per-rank arrays have n_ + 1
    // slots, the last for the general.
    if (!pool_array(pool_, k, false, &out_->owner) || !blocks_.take(k, true, &internal_) ||
        !blocks_.take(n_ + 1, true, &send_counts_) || !blocks_.take(n_ + 1, true, &receive_counts_))
      return kStatusOutOfMemory;
    out_->owner_count = k;
    const bool general = app_->role == kRoleGeneral;
    // The general adds only zeros to the sum below, which leaves the totals over all captains in
    // its own internal_.
    if (!general) for_each_internal_entry(app_, [&](const AdjacencyRecord&, int32_t, int32_t g, int64_t) { ++internal_[g]; });
    int32_t code = grid_sum_at_general(general, internal_, k);
    if (code == kStatusOk && general) code = deal();
    if (code == kStatusOk) code = grid_broadcast(out_->owner, k);
    if (code == kStatusOk && !general) code = fill_send_buffers();
    // Slot c becomes the number of links that all ranks together hold for captain c, its own
    // included. If captain 0 counts 4 and 1 and captain 1 counts 2 and 3, they expect 6 and 4.
    if (code == kStatusOk) code = grid_all_sum(send_counts_, receive_counts_, n_ + 1);
    if (code != kStatusOk) return code;
    if (general && app_->options.debug_level != 0) {
      print_loads(app_, receive_counts_);
      printLine(app_->engine, app_->role, app_->journal, u"captain populates links to be sent time %.3lf",
                Clock_Seconds(nullptr) - mark_);
      mark_ = Clock_Seconds(nullptr);
    }
    // The general goes straight to the barrier and waits there until the captains have traded, so
    // the time it prints next covers the whole trade.
    if (!general) code = trade();
    if (code == kStatusOk) code = grid_barrier();
    if (code == kStatusOk && general && app_->options.debug_level != 0)
      printLine(app_->engine, app_->role, app_->journal, u"captain recv link data time %.3lf",
                Clock_Seconds(nullptr) - mark_);
    return code;
  }

 private:
  // Runs at the general only, on the summed counts. The loads are needed just for the print; the
  // owners are the result.
  int32_t deal() {
    int64_t* loads = nullptr;
    if (!blocks_.take(n_, false, &loads)) return kStatusOutOfMemory;
    const int32_t code = dealCommunities(pool_, internal_, app_->community_count, n_, out_->owner, loads);
    if (code != kStatusOk) return code;
    if (app_->options.debug_level > 0) print_loads(app_, loads);
    mark_ = Clock_Seconds(nullptr);
    return kStatusOk;
  }

  // The own communities, and one buffer of link records per owning captain.
  int32_t fill_send_buffers() {
    const int32_t rank = app_->own_rank;
    int32_t own = 0;
    for (int32_t g = 0; g < out_->owner_count; ++g) own += out_->owner[g] == rank ? 1 : 0;
    // Counted from the labels, which every process holds whole.
    int32_t own_nodes = 0;
    for (int32_t i = 0; i < app_->nodes; ++i) own_nodes += out_->owner[app_->labels[i]] == rank ? 1 : 0;
    if (!pool_array(pool_, own, false, &out_->own)) return kStatusOutOfMemory;
    out_->own_count = 0;
    for (int32_t g = 0; g < out_->owner_count; ++g)
      if (out_->owner[g] == rank) out_->own[out_->own_count++] = g;
    out_->own_nodes = own_nodes;

    const int32_t* owner = out_->owner;
    // A first walk only counts, since the buffers must be allocated at their exact size before the
    // second walk fills them.
    for_each_internal_entry(app_, [&](const AdjacencyRecord&, int32_t, int32_t g, int64_t) { ++send_counts_[owner[g]]; });
    uint8_t** buffers = nullptr;
    int64_t* filled = nullptr;
    if (!blocks_.take(n_, true, &buffers) || !blocks_.take(n_, true, &filled)) return kStatusOutOfMemory;
    // Set before any buffer is allocated, so that the destructor frees those already obtained when
    // a later one fails.
    buffers_ = buffers;
    const int32_t bytes = out_->record_bytes;
    for (int32_t c = 0; c < n_; ++c)
      if (!pool_array(pool_, send_counts_[c] * bytes, false, &buffers[c])) return kStatusOutOfMemory;
    const auto* keys = static_cast<const uint8_t*>(app_->engine_state.entry_keys);
    for_each_internal_entry(app_, [&](const AdjacencyRecord& record, int32_t e, int32_t g, int64_t entry) {
      const int32_t c = owner[g];
      // filled[c] is the number of records already in buffer c, so the new one starts right behind
      // them.
      uint8_t* at = buffers[c] + filled[c]++ * bytes;
      const GridIntraLink link{record.node, record.neighbours[e], record.weights[e]};
      std::memcpy(at, &link, sizeof link);
      // Without keys from the input the key reads 0, so every record keeps the agreed length.
      if (bytes == kGridIntraLinkKeyedBytes) {
        if (keys != nullptr) std::memcpy(at + sizeof link, keys + entry * 8, 8);
        else std::memset(at + sizeof link, 0, 8);
      }
    });
    return kStatusOk;
  }

  // Receive from the lower ranks, send to every other, receive from the
  // higher ones: with blocking calls no cycle of waits can form.
  int32_t trade() {
    // With three captains, 0 sends to 1 and 2 before it receives; 1 receives from 0, sends to 0
    // and 2, then receives from 2; 2 receives from both before it sends. Each blocking send thus
    // meets a rank that is receiving or will get there.
    const int32_t m = app_->own_rank;
    const int32_t bytes = out_->record_bytes;
    const int64_t expected = receive_counts_[m];
    if (expected < 0) return kStatusBadArgument;
    if (!pool_array(pool_, expected * bytes, true, &out_->links)) return kStatusOutOfMemory;
    int32_t code = kStatusOk;
    for (int32_t j = 0; j < m && code == kStatusOk; ++j) code = receive_from(j, expected);
    if (code != kStatusOk) return code;
    // Compares with the room left in links, so the copy below cannot run past the expected number
    // of records.
    if (send_counts_[m] > expected - out_->link_count) return kStatusBadArgument;
    // Own links are copied between the lower and the higher ranks' records, which keeps the whole
    // array in ascending order of sender.
    if (send_counts_[m] > 0)
      std::memcpy(out_->links + out_->link_count * bytes, buffers_[m], static_cast<size_t>(send_counts_[m] * bytes));
    out_->link_count += send_counts_[m];
    for (int32_t j = 0; j < n_ && code == kStatusOk; ++j)
      if (j != m) code = send_to(j);
    for (int32_t j = m + 1; j < n_ && code == kStatusOk; ++j) code = receive_from(j, expected);
    // Fewer links than the all-rank sum promised is an error as well, not a shorter list.
    if (code == kStatusOk && out_->link_count != expected) return kStatusBadArgument;
    return code;
  }

  int32_t send_to(int32_t j) {
    // The count goes even when the records cannot, so the receiver fails alike instead of waiting.
    const int64_t count = send_counts_[j];
    const int64_t size = count * out_->record_bytes;
    // The receiver derives the byte size from this number alone: 200,000,000 records of 16 bytes
    // make 3,200,000,000, so it gives up without waiting for them. A capped count is refused in
    // the same way.
    const int32_t announced = static_cast<int32_t>(count > kMaxTransferBytes ? kMaxTransferBytes : count);
    const int32_t code = grid_send(&announced, 1, j, app_->own_rank);
    if (code != kStatusOk || count == 0) return code;
    return grid_send_bytes(buffers_[j], size, j, app_->own_rank);
  }

  int32_t receive_from(int32_t j, int64_t expected) {
    int32_t count = 0;
    int32_t code = grid_receive(&count, 1, j);
    if (code != kStatusOk) return code;
    // Widened before multiplying. The size test precedes the range test, so an oversized transfer
    // is reported as lack of memory and not as a bad argument.
    const int64_t size = int64_t{count} * out_->record_bytes;
    if (size > kMaxTransferBytes) return kStatusOutOfMemory;
    if (count < 0 || count > expected - out_->link_count) return kStatusBadArgument;
    if (count == 0) return kStatusOk;
    code = grid_receive_bytes(out_->links + out_->link_count * out_->record_bytes, size, j);
    // Moves on only after a successful receive, so link_count covers complete records only.
    if (code == kStatusOk) out_->link_count += count;
    return code;
  }

  HostPool* pool_;
  CommApp* app_;
  GridExchange* out_;
  CallBlocks blocks_;
  // The number of captains, which equals the general's rank: captains are ranks 0 to n_ - 1.
  int32_t n_;
  int64_t* internal_ = nullptr;
  int64_t* send_counts_ = nullptr;
  int64_t* receive_counts_ = nullptr;
  uint8_t** buffers_ = nullptr;
  // The general's last clock reading, from which its printed times are measured.
  double mark_ = 0.0;
};

// The previous exchange's blocks; the refinement's arrays stay in the pool
// while workers that never ended may still write them.
void free_previous(HostPool* pool, GridExchange* x) {
  void* blocks[] = {x->owner, x->links, x->own, x->local_node, x->refinement_kept != 0 ? nullptr : x->relabel};
  for (void* block : blocks)
    if (block != nullptr) host_pool_free(pool, block);
}

}  // namespace

int32_t captainExchangeLinks(HostPool* pool, CommApp* app) {
  if (!grid_bound()) return kStatusBadArgument;
  GridExchange*& exchange = app->engine_state.grid_exchange;
  if (exchange == nullptr && !pool_array(pool, 1, true, &exchange)) return kStatusOutOfMemory;
  // The old blocks are reachable only through this struct, so they must be freed before it is
  // reset. A struct made just now is zeroed and has nothing to free.
  free_previous(pool, exchange);
  *exchange = GridExchange{};
  exchange->record_bytes =
      app->options.grid_words[kLinkKeyWord] != 0 ? kGridIntraLinkKeyedBytes : kGridIntraLinkBytes;
  return Exchange(pool, app, exchange).run();
}
