#!/usr/bin/env python3
"""Independent transcription of the map hash kinds 2 to 9 (lookup2 in Bob
Jenkins' public form: golden-ratio start, 12-byte blocks, the tail added by a
fall-through on the length), used to produce gulbo_key_hashes_expected.h.
Run: python3 gulbo_key_hashes_reference.py > gulbo_key_hashes_expected.h"""

M = 0xFFFFFFFF


def bernstein(k):
    h = 0
    for b in k:
        h = (33 * h + b) & M
    return (h + (h >> 5)) & M


def lookup2_mix(a, b, c):
    a = (a - b - c) & M; a ^= c >> 13
    b = (b - c - a) & M; b ^= (a << 8) & M
    c = (c - a - b) & M; c ^= b >> 13
    a = (a - b - c) & M; a ^= c >> 12
    b = (b - c - a) & M; b ^= (a << 16) & M
    c = (c - a - b) & M; c ^= b >> 5
    a = (a - b - c) & M; a ^= c >> 3
    b = (b - c - a) & M; b ^= (a << 10) & M
    c = (c - a - b) & M; c ^= b >> 15
    return a, b, c


def lookup2(k, initval=0):
    a = b = 0x9e3779b9
    c = initval
    o, n = 0, len(k)
    while n >= 12:
        a = (a + int.from_bytes(k[o:o + 4], "little")) & M
        b = (b + int.from_bytes(k[o + 4:o + 8], "little")) & M
        c = (c + int.from_bytes(k[o + 8:o + 12], "little")) & M
        a, b, c = lookup2_mix(a, b, c)
        o += 12
        n -= 12
    c = (c + len(k)) & M
    t = k[o:]
    # the first byte of c is the length's
    if n >= 11: c = (c + (t[10] << 24)) & M
    if n >= 10: c = (c + (t[9] << 16)) & M
    if n >= 9: c = (c + (t[8] << 8)) & M
    if n >= 8: b = (b + (t[7] << 24)) & M
    if n >= 7: b = (b + (t[6] << 16)) & M
    if n >= 6: b = (b + (t[5] << 8)) & M
    if n >= 5: b = (b + t[4]) & M
    if n >= 4: a = (a + (t[3] << 24)) & M
    if n >= 3: a = (a + (t[2] << 16)) & M
    if n >= 2: a = (a + (t[1] << 8)) & M
    if n >= 1: a = (a + t[0]) & M
    return lookup2_mix(a, b, c)[2]


def pjw(k):
    h = 0
    for b in k:
        h = ((h << 4) + b) & M
        g = h & 0xF0000000
        if g:
            h = h ^ (g >> 24) ^ g
    return h ^ (h >> 10) ^ (h >> 20)


def rotating(k):
    h = len(k)
    for b in k:
        h = (((h << 4) | (h >> 28)) & M) ^ b
    return h ^ (h >> 10) ^ (h >> 20)


def weighted_xor(k):
    h = 1234
    n = len(k)
    for i, b in enumerate(k):
        h ^= (b * (n - 1 - i)) & M
    return h ^ (h >> 17)


def times37(k):
    h = 0
    for b in k:
        h = (37 * h + b) & M
    return h


def one_at_a_time(k):
    h = 0
    for b in k:
        h = (h + b) & M
        h = (h + (h << 10)) & M
        h ^= h >> 6
    h = (h + (h << 3)) & M
    h ^= h >> 11
    h = (h + (h << 15)) & M
    return h


def fnv_zero(k):
    h = 0
    for b in k:
        h = (h * 16777619) & M
        h ^= b
    return h


KINDS = {2: bernstein, 3: lookup2, 4: pjw, 5: rotating, 6: weighted_xor, 7: times37, 8: one_at_a_time, 9: fnv_zero}
KEYS = [b"", b"a", b"node0042", b"Zachary's karate club: 34 members", bytes(range(0xF0, 0x100)) + b"\x80\x00\x7f",
        b"abcdefghijkl", b"abcdefghijk"]


def c_bytes(k):
    return '"' + "".join("\\x%02x" % b for b in k) + '"'


print("// Produced by tests/reference/gulbo_key_hashes_reference.py: map hash kinds 2 to 9.")
print("#pragma once")
print("")
print("#include <cstdint>")
print("")
print("struct GulboKeyHashCase {")
print("  int32_t kind;")
print("  const char* key;")
print("  int32_t length;")
print("  uint32_t hash;")
print("};")
print("")
print("constexpr GulboKeyHashCase kGulboKeyHashCases[] = {")
for kind, f in KINDS.items():
    for k in KEYS:
        print("    {%d, %s, %d, 0x%08xu}," % (kind, c_bytes(k), len(k), f(k)))
print("};")
