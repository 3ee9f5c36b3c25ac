// What the captains' exchange of the links inside communities leaves in the
// run state for the rest of the level: the owner of every community, the
// links a captain received for the communities it owns, and what the
// refinement of those communities made of them. Each exchange gives the
// previous set's blocks back to the driver's pool: only the last one feeds
// the table of links inside communities.
#pragma once

#include <cstdint>

// A received link: both ends as node numbers of the whole graph, the weight,
// and with the link-key grid word the sender's 8-byte key after them.
struct GridIntraLink {
  int32_t from;
  int32_t to;
  double weight;
};
static_assert(sizeof(GridIntraLink) == 16);
constexpr int32_t kGridIntraLinkBytes = 16;
constexpr int32_t kGridIntraLinkKeyedBytes = 24;

struct GridExchange {
  // The exchange.
  int32_t* owner;           // the captain that owns each community
  int32_t owner_count;      // communities at the exchange
  uint8_t* links;           // received links, sending captain by captain, record_bytes each
  int64_t link_count;
  int32_t record_bytes;     // 16, or 24 with link keys
  int32_t own_count;        // communities this captain owns
  int32_t* own;             // their numbers, ascending
  int32_t own_nodes;        // their summed sizes
  // The refinement of the own communities.
  int32_t* relabel;         // new number of each own node, by local number
  int32_t* local_node;      // node number of each local number
  int32_t small_count;      // community numbers in use on this captain
  int32_t refinement_kept;  // non-zero: recursion workers that never ended may still write `relabel`
};

inline const GridIntraLink* GridExchange_Link(const GridExchange* exchange, int64_t index) {
  return reinterpret_cast<const GridIntraLink*>(exchange->links + index * exchange->record_bytes);
}
