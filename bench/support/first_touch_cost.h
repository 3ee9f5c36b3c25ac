// What touching fresh memory costs on this machine: on some virtual machines
// a page's first fault costs tens of microseconds, so a run in a fresh
// process (a grid run's) pays for every page it touches while a run in a
// process that ran before reuses its heap. The benchmarks print it beside
// their figures and count each run's minor page faults.
#pragma once

#include <sys/mman.h>

#include <chrono>
#include <cstddef>
#include <cstring>

// Microseconds per 4 KiB page of first touch, over 64 MiB of fresh pages.
inline double first_touch_microseconds() {
  constexpr std::size_t kBytes = std::size_t{64} << 20;
  void* block = mmap(nullptr, kBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (block == MAP_FAILED) return 0.0;
  const auto start = std::chrono::steady_clock::now();
  std::memset(block, 1, kBytes);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  munmap(block, kBytes);
  return seconds * 1e6 / static_cast<double>(kBytes / 4096);
}
