#include "core/threads/work_cursor.h"

#include <algorithm>

WorkCursor::WorkCursor(int32_t count, int32_t block) : count_(std::max(count, 0)), block_(std::max(block, 1)) {}

bool WorkCursor::take(int32_t* first, int32_t* length) {
  // 64 bits: workers that keep asking after the end cannot wrap the cursor.
  const int64_t start = next_.fetch_add(block_, std::memory_order_relaxed);
  if (start >= count_) return false;
  *first = static_cast<int32_t>(start);
  *length = static_cast<int32_t>(std::min<int64_t>(block_, count_ - start));
  return true;
}
