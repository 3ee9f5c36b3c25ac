/*
 * Lets two processes of one user meet over a Unix-domain stream socket. The listener makes its
 * directory, address and socket in turn and sets fd_ last, so a constructor that gave up part-way
 * leaves fd_ at -1 while the destructor still removes what was made. accept_peer and
 * connect_to_listener each loop against a steady-clock deadline, which a change of the system time
 * doesn't move.
 */
#include "testhost/grid/private_socket.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

namespace testhost {

namespace {

bool fill_address(const std::string& path, sockaddr_un* address) {
  std::memset(address, 0, sizeof *address);
  address->sun_family = AF_UNIX;
  // The terminator needs a byte too: with a sun_path of 108 bytes the longest path taken is 107.
  if (path.size() >= sizeof address->sun_path) return false;
  std::memcpy(address->sun_path, path.c_str(), path.size() + 1);
  return true;
}

}  // namespace

PrivateListener::PrivateListener() {
  const char* base = std::getenv("TMPDIR");
  std::string pattern = std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/qvgrid.XXXXXX";
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  if (mkdtemp(buffer.data()) == nullptr) return;  // made with mode 0700
  directory_ = buffer.data();
  path_ = directory_ + "/link";
  sockaddr_un address;
  if (!fill_address(path_, &address)) return;
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return;
  // The mode is narrowed between bind and listen, as no peer can connect before listen.
  if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || chmod(path_.c_str(), 0600) != 0 ||
      listen(fd, 1) != 0) {
    close(fd);
    return;
  }
  fd_ = fd;
}

PrivateListener::~PrivateListener() {
  if (fd_ >= 0) close(fd_);
  // The socket file goes first, because rmdir fails on a directory that isn't empty.
  if (!path_.empty()) unlink(path_.c_str());
  if (!directory_.empty()) rmdir(directory_.c_str());
}

int PrivateListener::accept_peer(int32_t timeout_ms) {
  if (fd_ < 0) return -1;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  for (;;) {
    // Worked out afresh each round, so interrupted polls and turned-away peers use up one shared
    // time-out.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return -1;
    pollfd waiting{fd_, POLLIN, 0};
    const int ready = poll(&waiting, 1, static_cast<int>(left.count()));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) return -1;
    const int peer = accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (peer < 0) continue;
    // Only a process of this user may speak for the grid.
    ucred credentials{};
    socklen_t size = sizeof credentials;
    if (getsockopt(peer, SOL_SOCKET, SO_PEERCRED, &credentials, &size) == 0 && credentials.uid == getuid())
      return peer;
    close(peer);
  }
}

int connect_to_listener(const std::string& path, int32_t timeout_ms) {
  sockaddr_un address;
  if (!fill_address(path, &address)) return -1;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  for (;;) {
    // A fresh socket for each try, since POSIX leaves a socket's state unspecified after a failed
    // connect.
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) return fd;
    close(fd);
    // Tested after the attempt, so a time-out of 0 still tries once.
    if (std::chrono::steady_clock::now() >= deadline) return -1;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

}  // namespace testhost
