/*
 * Counts calls and fails the one whose absolute number was armed: after 5 calls, k = 2 picks call
 * 7.
 */
#include "testhost/extensions/base/call_faults.h"

namespace testhost {

void CallFaults::fail_call_at(int64_t k, int32_t code) {
  // Stored before the number, so a call that matches the new number finds its code.
  code_.store(code);
  fail_at_.store(k > 0 ? calls_.load() + k : 0);
}

bool CallFaults::next_call_fails(int32_t* code) {
  const int64_t call = calls_.fetch_add(1) + 1;
  if (call != fail_at_.load()) return false;
  *code = code_.load();
  return true;
}

}  // namespace testhost
