// What the stand-in extensions saw a caller do that the host interface does
// not allow (a call out of order, a foreign or stale object, a set-up word
// left wrong). The stand-ins answer such calls with a failure where they
// can; tests also check that the ledger stayed empty.
#pragma once

#include <cstdint>
#include <string>

namespace testhost {

void record_misuse(const std::string& what);
int64_t misuse_count();
std::string last_misuse();

}  // namespace testhost
