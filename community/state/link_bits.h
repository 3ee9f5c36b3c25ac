// Bitmaps over a problem's links (or, in file mode, over the items of the
// link page file): bit k is the bit of value 128 >> (k mod 8) of byte k / 8.
// The link-alive bitmap of a run state is one; set means alive.
#pragma once

#include <cstdint>

inline int64_t LinkBits_Bytes(int64_t bits) { return (bits + 7) / 8; }

inline bool LinkBits_Test(const uint8_t* bitmap, int64_t k) {
  return (bitmap[k >> 3] & (0x80u >> (k & 7))) != 0;
}

inline void LinkBits_Set(uint8_t* bitmap, int64_t k) { bitmap[k >> 3] |= static_cast<uint8_t>(0x80u >> (k & 7)); }

inline void LinkBits_Clear(uint8_t* bitmap, int64_t k) {
  bitmap[k >> 3] &= static_cast<uint8_t>(~(0x80u >> (k & 7)));
}
