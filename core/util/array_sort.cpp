/*
 * Sorts records of any width in place by putting them behind the compare and swap calls that the
 * shared quicksort scheme works through. The scheme sees only positions; this adapter turns them
 * into addresses and moves whole records. Both entry points give the same order.
 */
#include "core/util/array_sort.h"

#include <algorithm>
#include <cstring>

#include "core/util/quick_sort_scheme.h"

namespace {

// Records of any width behind a comparator; whole records move as 4-byte
// words when the base and the width allow it, byte by byte otherwise.
class Records {
 public:
  Records(void* base, int64_t width, ArrayCompareFn compare)
      : base_(static_cast<unsigned char*>(base)),
        width_(width),
        compare_(compare),
        word_swap_(reinterpret_cast<uintptr_t>(base) % 4 == 0 && width % 4 == 0) {}

  int32_t compare(int64_t a, int64_t b) const { return compare_(at(a), at(b)); }

  // Both sides are read before either is written, so swapping a record with itself is harmless;
  // the scheme does that when the pivot already lies first. An aligned 12-byte record takes three
  // word exchanges, a 6-byte one six byte exchanges.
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

 private:
  unsigned char* at(int64_t i) const { return base_ + i * width_; }

  unsigned char* base_;
  int64_t width_;
  ArrayCompareFn compare_;
  bool word_swap_;
};

}  // namespace

void Array_QuickSort(void* base, int64_t count, int64_t width, ArrayCompareFn compare) {
  if (count < 2 || width <= 0) return;
  // The scheme keeps only a reference to this temporary, which lives until the call returns.
  quickSortScheme(Records(base, width, compare), count);
}

void Array_Sort(void* base, int64_t count, int64_t width, ArrayCompareFn compare) {
  Array_QuickSort(base, count, width, compare);
}
