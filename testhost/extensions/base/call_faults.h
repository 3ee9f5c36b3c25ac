// Failure injection for a stand-in extension: the k-th call from a chosen
// moment answers a chosen code. Several stand-ins may share one counter, so
// that a sweep over k covers every call of a protocol that spans them.
#pragma once

#include <atomic>
#include <cstdint>

namespace testhost {

class CallFaults {
 public:
  // The k-th call from now (1 = the next) answers code; k = 0 disarms.
  void fail_call_at(int64_t k, int32_t code);
  // Counts one call; true, with the code, when it is the call to fail.
  bool next_call_fails(int32_t* code);
  int64_t calls() const { return calls_.load(); }

 private:
  std::atomic<int64_t> calls_{0};
  std::atomic<int64_t> fail_at_{0};  // absolute call number; 0: none
  std::atomic<int32_t> code_{0};
};

}  // namespace testhost
