// A worker's own small count of labels in front of the shared counters: a
// direct-mapped table whose entry, when another label takes its place or at
// the end, adds its count to the label's counter atomically.
#pragma once

#include <cstdint>

#include "commlib/base/atomic_add.h"
#include "community/state/comm_app.h"

class LabelTally {
 public:
  LabelTally() {
    for (int32_t& label : labels_) label = kEmpty;
  }

  void add(int32_t label, CommLabelCounter* counters) {
    const uint32_t slot = (static_cast<uint32_t>(label) * kSpread) >> (32 - kSlotBits);
    if (labels_[slot] != label) {
      if (labels_[slot] != kEmpty) Atomic_AddFetch(&counters[labels_[slot]].count, counts_[slot]);
      labels_[slot] = label;
      counts_[slot] = 0;
    }
    ++counts_[slot];
  }

  void flush(CommLabelCounter* counters) {
    for (int32_t slot = 0; slot < kSlots; ++slot)
      if (labels_[slot] != kEmpty) Atomic_AddFetch(&counters[labels_[slot]].count, counts_[slot]);
  }

 private:
  static constexpr int32_t kSlotBits = 10;
  static constexpr int32_t kSlots = 1 << kSlotBits;
  static constexpr int32_t kEmpty = -1;
  static constexpr uint32_t kSpread = 2654435761u;  // Knuth's multiplicative hash
  int32_t labels_[kSlots];
  int64_t counts_[kSlots];
};
