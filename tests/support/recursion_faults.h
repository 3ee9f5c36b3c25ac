// The host faults a refinement on the recursion pool must survive: each
// allocation, pool, event, lock and thread failing in turn, with the codes
// the refinement may answer for each.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "host/status.h"
#include "testhost/fake_host.h"

struct RecursionFault {
  std::string name;
  std::function<void(int64_t)> arm;  // fails the k-th of its kind from now
  std::vector<int32_t> codes;
};

inline std::vector<RecursionFault> recursion_faults(testhost::FakeHost& host) {
  return {
      {"allocation", [&host](int64_t k) { host.fail_allocation_at(k); }, {kStatusOutOfMemory, kStatusNoThread}},
      {"pool", [&host](int64_t k) { host.fail_pool_creation_at(k); }, {kStatusOutOfMemory, kStatusNoThread}},
      // A balanced tree of the sub-solver that gets no lock is a tree missing: out of memory.
      {"event", [&host](int64_t k) { host.fail_creation_at(testhost::ObjectKind::event, k); },
       {kStatusNoThread, kStatusOutOfMemory}},
      {"lock", [&host](int64_t k) { host.fail_creation_at(testhost::ObjectKind::lock, k); },
       {kStatusNoThread, kStatusOutOfMemory}},
      {"thread", [&host](int64_t k) { host.fail_creation_at(testhost::ObjectKind::thread, k); }, {kStatusNoThread}},
  };
}

// Disarms every fault above.
inline void disarm_recursion_faults(testhost::FakeHost& host) {
  host.fail_allocation_at(0);
  host.fail_creation_at(testhost::ObjectKind::event, 0);
  host.fail_creation_at(testhost::ObjectKind::lock, 0);
  host.fail_creation_at(testhost::ObjectKind::thread, 0);
  host.fail_pool_creation_at(0);
}
