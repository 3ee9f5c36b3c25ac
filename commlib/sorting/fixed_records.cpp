/*
 * Gives the quicksort scheme an index-based view of a flat byte array: it asks for comparisons and
 * swaps by record number, and the view turns these into byte addresses.
 */
#include "commlib/sorting/fixed_records.h"

#include <algorithm>
#include <cstring>

#include "core/util/quick_sort_scheme.h"

namespace {

class FixedRecords {
 public:
  FixedRecords(uint8_t* base, int32_t width, int32_t compare_length)
      : base_(base), width_(width), compare_length_(compare_length) {}

  int32_t compare(int64_t a, int64_t b) const { return compareRecordKeys(at(a), at(b), compare_length_); }
  void swap(int64_t a, int64_t b) const { std::swap_ranges(at(a), at(a) + width_, at(b)); }

 private:
  uint8_t* at(int64_t i) const { return base_ + i * width_; }

  uint8_t* base_;
  // Held in 64 bits so that offsets of large arrays do not overflow.
  int64_t width_;
  int32_t compare_length_;
};

}  // namespace

int32_t compareRecordKeys(const uint8_t* a, const uint8_t* b, int32_t compare_length) {
  const int order = std::memcmp(a, b, static_cast<size_t>(compare_length));
  // memcmp promises only a sign, so it is reduced to -1, 0 or 1.
  return (order > 0) - (order < 0);
}

void sortFixedRecords(uint8_t* records, int64_t count, int32_t width, int32_t compare_length) {
  if (count < 2 || width <= 0) return;
  quickSortScheme(FixedRecords(records, width, compare_length), count);
}
