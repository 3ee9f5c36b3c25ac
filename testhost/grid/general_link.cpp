/*
 * Carries the general's side of the link as two static slots that look up one process-wide
 * GeneralLink and forward to it. That object owns a connected socket, closes it when destroyed,
 * and hands checked requests to write_all and read_all, whose result it returns.
 */
#include "testhost/grid/general_link.h"

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "host/grid.h"
#include "testhost/grid/socket_io.h"

namespace testhost {

namespace {
constexpr int32_t kBadArgument = static_cast<int32_t>(0x803fc003u);
// Longest element sequence the link reads.
constexpr int32_t kMaxElements = 64;
std::atomic<GeneralLink*> g_link{nullptr};
}  // namespace

// Stores the bare pointer and takes no ownership; install(nullptr) has to come before the
// installed link is destroyed, since the destructor leaves g_link alone.
void GeneralLink::install(GeneralLink* link) { g_link.store(link); }

int32_t GeneralLink::client_receive_slot(CommEngineInterface*, void* buffer, int64_t bytes, const int32_t* elements) {
  GeneralLink* link = g_link.load();
  return link != nullptr ? link->receive(buffer, bytes, elements) : kLinkClosed;
}

int32_t GeneralLink::client_send_slot(CommEngineInterface*, const void* buffer, int64_t bytes) {
  GeneralLink* link = g_link.load();
  return link != nullptr ? link->send(buffer, bytes) : kLinkClosed;
}

GeneralLink::GeneralLink(int fd, int32_t timeout_ms, int32_t hold_ms)
    : fd_(fd), timeout_ms_(timeout_ms), hold_ms_(hold_ms) {}

GeneralLink::~GeneralLink() {
  if (fd_ >= 0) close(fd_);
}

int32_t GeneralLink::send(const void* buffer, int64_t bytes) {
  if (fd_ < 0) return kLinkClosed;
  if (bytes < 0 || (bytes > 0 && buffer == nullptr)) return kBadArgument;
  // The wait follows the checks, so a refused send returns at once.
  if (hold_ms_ > 0) std::this_thread::sleep_for(std::chrono::milliseconds(hold_ms_));
  return write_all(fd_, buffer, bytes);
}

int32_t GeneralLink::receive(void* buffer, int64_t bytes, const int32_t* elements) {
  if (fd_ < 0) return kLinkClosed;
  const int64_t described = grid_element_bytes(elements, kMaxElements);
  // A sequence describing 2704 bytes with 3600 asked is refused before a byte is read.
  if (buffer == nullptr || described != bytes || (bytes != 2704 && bytes != 3600)) return kBadArgument;
  return read_all(fd_, buffer, bytes, timeout_ms_);
}

}  // namespace testhost
