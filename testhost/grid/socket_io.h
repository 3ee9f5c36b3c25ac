// Whole reads and writes on a connected stream socket, with an optional
// time-out so that a silent peer cannot hold a caller forever.
#pragma once

#include <cstdint>

namespace testhost {

// Codes of the link.
constexpr int32_t kLinkClosed = static_cast<int32_t>(0x803fc00eu);   // the peer is gone or the link failed
constexpr int32_t kLinkTimedOut = static_cast<int32_t>(0x803fc00fu);  // nothing came within the time-out

// 0 once every byte went out.
int32_t write_all(int fd, const void* buffer, int64_t bytes);
// 0 once exactly `bytes` arrived; timeout_ms < 0 waits without end.
int32_t read_all(int fd, void* buffer, int64_t bytes, int32_t timeout_ms);

}  // namespace testhost
