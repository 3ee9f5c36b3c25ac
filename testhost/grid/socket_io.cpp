/*
 * Loops over send and recv because a stream socket may move fewer bytes than asked, and repeats a
 * call that a signal interrupted.
 */
#include "testhost/grid/socket_io.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

namespace testhost {

int32_t write_all(int fd, const void* buffer, int64_t bytes) {
  const auto* p = static_cast<const uint8_t*>(buffer);
  while (bytes > 0) {
    // Without MSG_NOSIGNAL, sending to a closed peer would raise SIGPIPE, which by default ends
    // the process.
    const ssize_t n = send(fd, p, static_cast<size_t>(bytes), MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return kLinkClosed;
    p += n;
    bytes -= n;
  }
  return 0;
}

int32_t read_all(int fd, void* buffer, int64_t bytes, int32_t timeout_ms) {
  auto* p = static_cast<uint8_t*>(buffer);
  while (bytes > 0) {
    if (timeout_ms >= 0) {
      pollfd waiting{fd, POLLIN, 0};
      // The full time-out starts anew at each wait: at 1000 ms, a peer sending a byte every 900 ms
      // doesn't time out.
      const int ready = poll(&waiting, 1, timeout_ms);
      if (ready < 0 && errno == EINTR) continue;
      if (ready == 0) return kLinkTimedOut;
      if (ready < 0) return kLinkClosed;
    }
    const ssize_t n = recv(fd, p, static_cast<size_t>(bytes), 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return kLinkClosed;
    p += n;
    bytes -= n;
  }
  return 0;
}

}  // namespace testhost
