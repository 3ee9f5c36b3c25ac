// Distances of the shortest-path searches.
#pragma once

#include <cstdint>

// Stands for an infinite distance: a finite double (bit pattern
// 0x7F1A36E2EB1C432B), which every test for "unreached" compares with.
constexpr double kInfiniteDistance = 1.7976931348623155e304;
constexpr uint64_t kInfiniteDistanceBits = 0x7F1A36E2EB1C432Bull;

// A path improves on the best one only when shorter by more than this, so
// that equal-length paths found by different sums count as equal.
constexpr double kPathImprovement = 1e-14;

// Colours of the searches' per-node arrays.
constexpr int32_t kColourWhite = 0;  // not reached
constexpr int32_t kColourGrey = 1;   // reached, not finished
constexpr int32_t kColourBlack = 2;  // finished
