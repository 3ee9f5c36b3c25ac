/*
 * Turns a key's bytes into a 32-bit hash by one of eight algorithms, chosen by number in the
 * dispatcher at the end. The arithmetic is unsigned and wraps modulo 2^32, and no state is kept
 * between calls, so the same kind and bytes give the same hash. Constants, shift widths and byte
 * order are part of the result: changing one moves keys to other buckets for whoever repeats the
 * computation.
 */
#include "host/gulbo_key_hashes.h"

namespace {

using Bytes = const unsigned char*;

uint32_t bernstein(Bytes b, int32_t n) {
  uint32_t h = 0;
  for (int32_t i = 0; i < n; ++i) h = 33 * h + b[i];
  // The bytes 97, 98 give 33 * 97 + 98 = 3299; the fold adds 3299 >> 5 = 103 and returns 3402.
  return h + (h >> 5);
}

void lookup2_mix(uint32_t& a, uint32_t& b, uint32_t& c) {
  a -= b; a -= c; a ^= c >> 13;
  b -= c; b -= a; b ^= a << 8;
  c -= a; c -= b; c ^= b >> 13;
  a -= b; a -= c; a ^= c >> 12;
  b -= c; b -= a; b ^= a << 16;
  c -= a; c -= b; c ^= b >> 5;
  a -= b; a -= c; a ^= c >> 3;
  b -= c; b -= a; b ^= a << 10;
  c -= a; c -= b; c ^= b >> 15;
}

uint32_t word_at(Bytes b) {
  return b[0] | (uint32_t{b[1]} << 8) | (uint32_t{b[2]} << 16) | (uint32_t{b[3]} << 24);
}

// Bob Jenkins' lookup2 with initial value 0.
uint32_t lookup2(Bytes b, int32_t n) {
  uint32_t x = 0x9e3779b9u, y = 0x9e3779b9u, z = 0;
  int32_t left = n;
  for (; left >= 12; left -= 12, b += 12) {
    x += word_at(b);
    y += word_at(b + 4);
    z += word_at(b + 8);
    lookup2_mix(x, y, z);
  }
  // This is the whole key length, not what is left. Tail bytes enter z from bit 8 up, which keeps
  // its lowest byte for the length.
  z += static_cast<uint32_t>(n);
  // The tail: bytes 8 to 10 into z from bit 8 up, 4 to 7 into y, 0 to 3 into x.
  for (int32_t i = left - 1; i >= 0; --i) {
    const uint32_t byte = b[i];
    if (i >= 8) z += byte << (8 * (i - 7));
    else if (i >= 4) y += byte << (8 * (i - 4));
    else x += byte << (8 * i);
  }
  lookup2_mix(x, y, z);
  return z;
}

uint32_t pjw(Bytes b, int32_t n) {
  uint32_t h = 0;
  for (int32_t i = 0; i < n; ++i) {
    h = (h << 4) + b[i];
    const uint32_t g = h & 0xF0000000u;
    // The top four bits are folded into bits 4 to 7 and then cleared, so the next shift by 4
    // pushes nothing out.
    if (g != 0) h = h ^ (g >> 24) ^ g;
  }
  return h ^ (h >> 10) ^ (h >> 20);
}

uint32_t rotating(Bytes b, int32_t n) {
  uint32_t h = static_cast<uint32_t>(n);
  for (int32_t i = 0; i < n; ++i) h = ((h << 4) | (h >> 28)) ^ b[i];
  return h ^ (h >> 10) ^ (h >> 20);
}

uint32_t weighted_xor(Bytes b, int32_t n) {
  uint32_t h = 1234;
  // Weights fall from n - 1 to 0: the bytes of a three-byte key are multiplied by 2, 1 and 0.
  for (int32_t i = 0; i < n; ++i) h ^= b[i] * static_cast<uint32_t>(n - 1 - i);
  return h ^ (h >> 17);
}

uint32_t times37(Bytes b, int32_t n) {
  uint32_t h = 0;
  for (int32_t i = 0; i < n; ++i) h = 37 * h + b[i];
  return h;
}

uint32_t one_at_a_time(Bytes b, int32_t n) {
  uint32_t h = 0;
  for (int32_t i = 0; i < n; ++i) {
    h += b[i];
    h += h << 10;
    h ^= h >> 6;
  }
  h += h << 3;
  h ^= h >> 11;
  h += h << 15;
  return h;
}

uint32_t fnv_zero_basis(Bytes b, int32_t n) {
  uint32_t h = 0;
  for (int32_t i = 0; i < n; ++i) {
    h *= 16777619u;
    h ^= b[i];
  }
  return h;
}

}  // namespace

// An empty key need not give 0: kind 6 returns its seed 1234, since 1234 >> 17 is 0.
uint32_t gulbo_hash_key(int32_t kind, const unsigned char* bytes, int32_t length) {
  switch (kind) {
    case 2: return bernstein(bytes, length);
    case 3: return lookup2(bytes, length);
    case 4: return pjw(bytes, length);
    case 5: return rotating(bytes, length);
    case 6: return weighted_xor(bytes, length);
    case 7: return times37(bytes, length);
    case 8: return one_at_a_time(bytes, length);
    case 9: return fnv_zero_basis(bytes, length);
    default: return 0;
  }
}
