/*
 * Keeps one count and the latest text of recorded misuses behind a single mutex, so recording and
 * both queries may run on several threads; a new text replaces the last, and the count only grows.
 */
#include "testhost/extensions/base/misuse_ledger.h"

#include <mutex>

namespace testhost {

namespace {

struct Ledger {
  std::mutex mutex;
  int64_t count = 0;
  std::string last;
};

// Never destroyed: stand-ins may record while the process exits.
Ledger& ledger() {
  static auto* instance = new Ledger;
  return *instance;
}

}  // namespace

void record_misuse(const std::string& what) {
  std::lock_guard<std::mutex> lock(ledger().mutex);
  ++ledger().count;
  ledger().last = what;
}

int64_t misuse_count() {
  std::lock_guard<std::mutex> lock(ledger().mutex);
  return ledger().count;
}

std::string last_misuse() {
  std::lock_guard<std::mutex> lock(ledger().mutex);
  return ledger().last;
}

}  // namespace testhost
