/*
 * Fills the host's channel record with static slots that cast the channel pointer back to the
 * object and run write_all or read_all on its socket. Malformed requests are recorded as misuse
 * and don't reach the socket; receives that pass the checks are counted, and that count triggers
 * the failures armed by fail_receive_at.
 */
#include "testhost/grid/socket_channel.h"

#include <unistd.h>

#include <cstring>

#include "testhost/extensions/base/misuse_ledger.h"
#include "testhost/grid/socket_io.h"

namespace testhost {

namespace {
constexpr int32_t kBadArgument = static_cast<int32_t>(0x803fc003u);
}  // namespace

SocketClientChannel::SocketClientChannel(int fd, int32_t timeout_ms) : fd_(fd), timeout_ms_(timeout_ms) {
  // Clears the base part alone and has to come before the slots are set.
  std::memset(static_cast<HostClientChannel*>(this), 0, sizeof(HostClientChannel));
  send = send_slot;
  receive = receive_slot;
}

SocketClientChannel::~SocketClientChannel() {
  if (fd_ >= 0) close(fd_);
}

void SocketClientChannel::fail_receive_at(int64_t k, int32_t code) {
  fail_code_ = code;
  // After 5 counted receives, k = 1 gives 6, the number the next one gets. fail_code_ is stored
  // first so that a receive seeing the new limit finds its code.
  fail_at_ = k == 0 ? 0 : receives_.load() + k;
}

int32_t SocketClientChannel::send_slot(HostClientChannel* channel, const void* buffer, int64_t bytes) {
  auto* self = static_cast<SocketClientChannel*>(channel);
  if (bytes < 0 || (bytes > 0 && buffer == nullptr)) {
    record_misuse("client channel: send of a negative size or of nothing");
    return kBadArgument;
  }
  return write_all(self->fd_, buffer, bytes);
}

int32_t SocketClientChannel::receive_slot(HostClientChannel* channel, void* buffer, int64_t bytes,
                                          const HostItemType* type) {
  auto* self = static_cast<SocketClientChannel*>(channel);
  const int64_t width = type != nullptr && type->zero == 0 ? host_item_width(type->code) : 0;
  if (width == 0 || bytes <= 0 || bytes % width != 0 || buffer == nullptr) {
    record_misuse("client channel: receive of no whole items of a known type");
    return kBadArgument;
  }
  const int64_t call = ++self->receives_;
  const int64_t fail_at = self->fail_at_.load();
  if (fail_at != 0 && call >= fail_at) return self->fail_code_.load();
  const int32_t rc = read_all(self->fd_, buffer, bytes, self->timeout_ms_);
  // Bytes of a receive that failed part-way are not counted.
  if (rc == 0) self->received_ += bytes;
  return rc;
}

}  // namespace testhost
