// The client's reading side of the link to the general: typed receives that
// check the channel's answer, and drains of what the client does not keep.
#pragma once

#include <cstdint>

#include "host/client_channel.h"

class ClientLink {
 public:
  explicit ClientLink(HostClientChannel* channel) : channel_(channel) {}

  int32_t receive(void* buffer, int64_t bytes, int32_t item) {
    if (bytes == 0) return 0;
    const HostItemType type{item, 0};
    return channel_->receive(channel_, buffer, bytes, &type);
  }
  int32_t receive_int32(int32_t* value) { return receive(value, sizeof *value, kHostItemInt32); }
  int32_t receive_double(double* value) { return receive(value, sizeof *value, kHostItemDouble); }
  // Reads and drops `bytes` in items of the type.
  int32_t drain(int64_t bytes, int32_t item);
  int32_t send(const void* buffer, int64_t bytes) { return channel_->send(channel_, buffer, bytes); }
  HostClientChannel* channel() const { return channel_; }

 private:
  HostClientChannel* channel_;
};
