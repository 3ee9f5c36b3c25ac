// Distances of the shortest-path searches.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

// Stands for an infinite distance: a finite double (bit pattern
// 0x7F1A36E2EB1C432B), which every test for "unreached" compares with.
constexpr double kInfiniteDistance = 1.7976931348623155e304;
constexpr uint64_t kInfiniteDistanceBits = 0x7F1A36E2EB1C432Bull;

// Two path lengths count as equal when they differ by at most this share of
// the longer, so that equal-length paths found by different sums count as
// equal in any unit of weight. At unit weights the lengths are whole numbers
// and every choice is that of an absolute 1e-14.
constexpr double kPathTolerance = 1e-14;

inline bool PathLengthsEqual(double a, double b) { return std::fabs(a - b) <= kPathTolerance * std::max(a, b); }

// A path improves on the best one only when shorter and not equal to it.
inline bool PathImproves(double best, double candidate) { return best - candidate > kPathTolerance * best; }

// Colours of the searches' per-node arrays.
constexpr int32_t kColourWhite = 0;  // not reached
constexpr int32_t kColourGrey = 1;   // reached, not finished
constexpr int32_t kColourBlack = 2;  // finished
