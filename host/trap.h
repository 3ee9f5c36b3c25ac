// Recovery from faults the host traps on a thread. A thread hands the host a
// trap buffer whose head is a C jmp_buf that the thread fills with setjmp;
// when the host traps a fault on that thread it records the fault's status
// and longjmps there with the value 1. The thread then fetches the status.
#pragma once

#include <csetjmp>
#include <cstdint>

// System service: the status of the fault last trapped on the calling thread (int32 out).
constexpr int64_t kHostServiceTrapStatus = 33;
// System service: the calling thread's trap buffer (a HostTrapBuffer, or null to clear it).
constexpr int64_t kHostServiceTrapBuffer = 34;
constexpr int64_t kHostServiceTrapFlags = 0x11000000;

struct HostTrapBuffer {
  std::jmp_buf recovery;
};

constexpr std::size_t kHostTrapBufferBytes = 512;
static_assert(sizeof(HostTrapBuffer) <= kHostTrapBufferBytes);
