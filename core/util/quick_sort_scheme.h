// The engine's one quicksort scheme, over any sequence that can compare and
// exchange two of its positions. Callers rely on the order it leaves equal
// elements in, so thresholds, pivots and partition are fixed; it is not
// stable. Ranges below 8 elements are sorted by insertion with a budget of
// 64 moves; the whole sequence first gets an insertion pass that stops at its
// first move; a pass that runs out of budget hands its range to a three-way
// partition around a median of three (up to 40 elements) or of three medians;
// the larger part waits on a stack of 64 ranges while the smaller goes on,
// partitioned at once unless nothing crossed the pivot, in which case it first
// gets an insertion pass with a budget of its length. It takes no memory.
#pragma once

#include <algorithm>
#include <cstdint>
#include <tuple>
#include <utility>

// Access: int32_t compare(int64_t a, int64_t b) const (negative, 0, positive)
// and void swap(int64_t a, int64_t b) const, the move hook every exchange goes through.
template <typename Access>
class QuickSortScheme {
 public:
  explicit QuickSortScheme(const Access& access) : access_(access) {}

  void sort(int64_t count) {
    if (count < 2) return;
    Range current{0, count, kHintProbe};
    bool partition_next = false;
    for (;;) {
      if (partition_next || (current.hint == kHintPartition && current.len >= kSmallRange)) {
        current = partition(current);
        partition_next = false;
        continue;
      }
      if (!insertion_pass(current.lo, current.len, budget_for(current))) {
        partition_next = true;
        continue;
      }
      if (top_ == 0) return;
      current = stack_[--top_];
    }
  }

 private:
  static constexpr int64_t kSmallRange = 8;
  static constexpr int64_t kSmallRangeBudget = 64;
  static constexpr int64_t kNinetherThreshold = 40;
  static constexpr int kStackDepth = 64;

  // Hints a partition hands to its parts.
  static constexpr int kHintPartition = 0;  // elements crossed the pivot: partition again at once
  static constexpr int kHintProbe = 1;      // try a one-move insertion pass first
  static constexpr int kHintUntouched = 2;  // nothing crossed: likely almost sorted

  struct Range {
    int64_t lo;
    int64_t len;
    int hint;
  };

  static int64_t budget_for(const Range& range) {
    if (range.len < kSmallRange) return kSmallRangeBudget;
    if (range.hint == kHintProbe) return 1;
    return range.len;
  }

  int32_t cmp(int64_t a, int64_t b) const { return access_.compare(a, b); }
  void swap(int64_t a, int64_t b) const { access_.swap(a, b); }

  // Sorts [lo, lo + len) unless the budget of moves runs out first.
  bool insertion_pass(int64_t lo, int64_t len, int64_t budget) const {
    for (int64_t i = lo + 1; i < lo + len; ++i) {
      for (int64_t j = i; j > lo && cmp(j - 1, j) > 0; --j) {
        swap(j - 1, j);
        if (--budget == 0) return false;
      }
    }
    return true;
  }

  int64_t median_of_three(int64_t first, int64_t second, int64_t third) const {
    const int32_t order = cmp(first, second);
    if (order == 0) return second;
    const int64_t smaller = order < 0 ? first : second;
    const int64_t larger = order < 0 ? second : first;
    if (cmp(larger, third) <= 0) return larger;
    if (cmp(smaller, third) <= 0) return third;
    return smaller;
  }

  int64_t choose_pivot(int64_t lo, int64_t len) const {
    const int64_t hi = lo + len - 1;
    const int64_t mid = lo + len / 2;
    if (len <= kNinetherThreshold) return median_of_three(lo, mid, hi);
    const int64_t d = len / 8;
    const int64_t a = median_of_three(lo, lo + d, lo + 2 * d);
    const int64_t b = median_of_three(mid - d, mid, mid + d);
    const int64_t c = median_of_three(hi - 2 * d, hi - d, hi);
    return median_of_three(a, b, c);
  }

  void swap_block(int64_t a, int64_t b, int64_t count) const {
    for (int64_t i = 0; i < count; ++i) swap(a + i, b + i);
  }

  // Three-way partition; pushes the longer part and returns the one to treat next.
  Range partition(const Range& range) {
    const int64_t lo = range.lo;
    const int64_t len = range.len;
    const int64_t hi = lo + len - 1;
    swap(lo, choose_pivot(lo, len));
    int64_t pa = lo + 1, pb = lo + 1, pc = hi, pd = hi;
    int hint = kHintUntouched;
    for (;;) {
      int32_t order;
      while (pb <= pc && (order = cmp(pb, lo)) <= 0) {
        if (order == 0) swap(pa++, pb);
        ++pb;
      }
      while (pb <= pc && (order = cmp(pc, lo)) >= 0) {
        if (order == 0) swap(pc, pd--);
        --pc;
      }
      if (pb > pc) break;
      swap(pb++, pc--);
      hint = kHintPartition;
    }
    int64_t s = std::min(pa - lo, pb - pa);
    swap_block(lo, pb - s, s);
    s = std::min(pd - pc, hi - pd);
    swap_block(pb, lo + len - s, s);

    const Range smaller_part{lo, pb - pa, hint};
    const Range greater_part{lo + len - (pd - pc), pd - pc, hint};
    if (greater_part.len < smaller_part.len) {
      stack_[top_++] = smaller_part;
      return greater_part;
    }
    stack_[top_++] = greater_part;
    return smaller_part;
  }

  const Access& access_;
  Range stack_[kStackDepth];
  int top_ = 0;
};

template <typename Access>
void quickSortScheme(const Access& access, int64_t count) {
  QuickSortScheme<Access>(access).sort(count);
}

// Parallel arrays sorted by an int32 key array (signed order); every exchange
// of two keys exchanges the same two entries of each payload array.
template <typename... Payloads>
class KeyedArrays {
 public:
  KeyedArrays(int32_t* keys, Payloads*... payloads) : keys_(keys), payloads_(payloads...) {}

  int32_t compare(int64_t a, int64_t b) const { return (keys_[a] > keys_[b]) - (keys_[a] < keys_[b]); }
  void swap(int64_t a, int64_t b) const {
    std::swap(keys_[a], keys_[b]);
    std::apply([a, b](Payloads*... arrays) { (std::swap(arrays[a], arrays[b]), ...); }, payloads_);
  }

 private:
  int32_t* keys_;
  std::tuple<Payloads*...> payloads_;
};
