#include "core/util/array_sort.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr int64_t kSmallRange = 8;
constexpr int64_t kSmallRangeBudget = 64;
constexpr int64_t kNinetherThreshold = 40;
constexpr int kStackDepth = 64;

// Hints a partition hands to its parts.
constexpr int kHintPartition = 0;  // elements crossed the pivot: partition again at once
constexpr int kHintProbe = 1;      // try a one-move insertion pass first
constexpr int kHintUntouched = 2;  // nothing crossed: likely almost sorted

struct Range {
  int64_t lo;
  int64_t len;
  int hint;
};

class QuickSorter {
 public:
  QuickSorter(void* base, int64_t width, ArrayCompareFn compare)
      : base_(static_cast<unsigned char*>(base)),
        width_(width),
        compare_(compare),
        word_swap_(reinterpret_cast<uintptr_t>(base) % 4 == 0 && width % 4 == 0) {}

  void sort(int64_t count) {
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
  static int64_t budget_for(const Range& range) {
    if (range.len < kSmallRange) return kSmallRangeBudget;
    if (range.hint == kHintProbe) return 1;
    return range.len;
  }

  unsigned char* at(int64_t i) const { return base_ + i * width_; }
  int32_t cmp(int64_t a, int64_t b) const { return compare_(at(a), at(b)); }

  void swap(int64_t a, int64_t b) const {
    unsigned char* x = at(a);
    unsigned char* y = at(b);
    if (word_swap_) {
      for (int64_t k = 0; k < width_; k += 4) {
        uint32_t wx, wy;
        std::memcpy(&wx, x + k, 4);
        std::memcpy(&wy, y + k, 4);
        std::memcpy(x + k, &wy, 4);
        std::memcpy(y + k, &wx, 4);
      }
    } else {
      for (int64_t k = 0; k < width_; ++k) std::swap(x[k], y[k]);
    }
  }

  // Sorts [lo, lo + len) unless the budget of swaps runs out first.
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

  unsigned char* base_;
  int64_t width_;
  ArrayCompareFn compare_;
  bool word_swap_;
  Range stack_[kStackDepth];
  int top_ = 0;
};

}  // namespace

void Array_QuickSort(void* base, int64_t count, int64_t width, ArrayCompareFn compare) {
  if (count < 2 || width <= 0) return;
  QuickSorter(base, width, compare).sort(count);
}

void Array_Sort(void* base, int64_t count, int64_t width, ArrayCompareFn compare) {
  Array_QuickSort(base, count, width, compare);
}
