// The hash partition of community numbers among workers (and, on a grid,
// among captains): the 32-bit FNV-1a hash of the number's four bytes, low
// byte first, modulo the number of parts. Every pair of communities is summed
// by the one part its first community belongs to.
#pragma once

#include <cstdint>

inline uint32_t fnv1aOfCommunity(int32_t community) {
  const auto bits = static_cast<uint32_t>(community);
  uint32_t hash = 2166136261u;
  for (int shift = 0; shift < 32; shift += 8) {
    hash ^= (bits >> shift) & 0xffu;
    hash *= 16777619u;
  }
  return hash;
}

// parts is at least 1.
inline int32_t commLinkPartition(int32_t community, int32_t parts) {
  return static_cast<int32_t>(fnv1aOfCommunity(community) % static_cast<uint32_t>(parts));
}
