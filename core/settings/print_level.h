// Print levels of nested steps.
#pragma once

#include <cstdint>
#include <limits>

// One less than the level, as a nested step prints; the lowest level stays (the host may set any value).
constexpr int32_t PrintLevel_Nested(int32_t level) {
  return level > std::numeric_limits<int32_t>::min() ? level - 1 : level;
}
