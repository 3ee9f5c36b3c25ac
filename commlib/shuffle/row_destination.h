// The captain a grid input row belongs to: the 32-bit FNV-1a hash of its
// from label (the row's first from_width bytes), modulo the captain count.
#pragma once

#include <cstdint>

inline uint32_t fnv1a32(const uint8_t* bytes, int32_t length) {
  uint32_t hash = 0x811c9dc5u;
  for (int32_t i = 0; i < length; ++i) {
    hash ^= bytes[i];
    hash *= 16777619u;
  }
  return hash;
}

inline int32_t rowDestination(const uint8_t* row, int32_t from_width, int32_t captains) {
  return static_cast<int32_t>(fnv1a32(row, from_width) % static_cast<uint32_t>(captains));
}
