// The host's client channel of a grid run: the caller's side of the link to
// the general. Sends go out in order; a receive blocks until exactly the
// bytes asked for have arrived, read as items of one type, and answers
// non-zero once the peer is gone or the bytes are no whole items.
#pragma once

#include "host/host_types.h"

struct HostClientChannel;

// Item types of a receive: {type code, 0}.
struct HostItemType {
  int32_t code;
  int32_t zero;
};
static_assert(sizeof(HostItemType) == 8);

constexpr int32_t kHostItemInt32 = 0x3000000;
constexpr int32_t kHostItemDouble = 0x5000000;  // also raw 8-byte values
constexpr int32_t kHostItemText = 0x1f400000;   // UTF-16 units
constexpr int32_t kHostItemInt64 = 0x19000000;

// Bytes of one item of the type; 0 for a code that is none of the four.
constexpr int64_t host_item_width(int32_t code) {
  return code == kHostItemInt32 ? 4 : code == kHostItemText ? 2 : (code == kHostItemDouble || code == kHostItemInt64) ? 8 : 0;
}

using HostClientSendFn = int32_t (*)(HostClientChannel* channel, const void* buffer, int64_t bytes);
using HostClientReceiveFn = int32_t (*)(HostClientChannel* channel, void* buffer, int64_t bytes,
                                        const HostItemType* type);

struct HostClientChannel {
  HostSlot slot0;
  HostSlot slot1;
  HostClientSendFn send;        // 2
  HostClientReceiveFn receive;  // 3
};
static_assert(offsetof(HostClientChannel, send) == host_slot_offset(2));
static_assert(offsetof(HostClientChannel, receive) == host_slot_offset(3));
