// The stand-in host's client channel of a grid run over a connected stream
// socket: sends in order; a receive blocks for exactly the bytes asked, as
// whole items of a known type, and answers non-zero once the peer is gone.
#pragma once

#include <atomic>
#include <cstdint>

#include "host/client_channel.h"

namespace testhost {

class SocketClientChannel : public HostClientChannel {
 public:
  // Takes the socket; it is closed with the channel.
  explicit SocketClientChannel(int fd, int32_t timeout_ms = -1);
  ~SocketClientChannel();
  SocketClientChannel(const SocketClientChannel&) = delete;
  SocketClientChannel& operator=(const SocketClientChannel&) = delete;

  // Makes the next receives fail with the code from the k-th on (1 = the next); 0 disarms.
  void fail_receive_at(int64_t k, int32_t code);
  int64_t bytes_received() const { return received_.load(); }

 private:
  static int32_t send_slot(HostClientChannel* channel, const void* buffer, int64_t bytes);
  static int32_t receive_slot(HostClientChannel* channel, void* buffer, int64_t bytes, const HostItemType* type);

  int fd_;
  int32_t timeout_ms_;
  std::atomic<int64_t> receives_{0};
  std::atomic<int64_t> fail_at_{0};
  std::atomic<int32_t> fail_code_{0};
  std::atomic<int64_t> received_{0};
};

}  // namespace testhost
