// The place of each distinct label among the labels around one node, in an
// open-addressed table a worker keeps for the whole run: a node with many
// neighbours finds each neighbour's label in constant time instead of by a
// search through the labels found so far. Slots carry the stamp of the node
// they were written for, so nothing is cleared between nodes.
#pragma once

#include <cstdint>
#include <cstring>

struct LabelSlot {
  uint32_t stamp;
  int32_t place;
};

struct LabelSlotTable {
  LabelSlot* slots;  // capacity entries, zero-filled when made
  uint32_t mask;     // capacity - 1
  uint32_t shift;    // 32 - log2(capacity)
  uint32_t stamp;    // the current node's; 0 marks a slot never written
};

// The capacity for nodes of up to max_neighbours entries: a power of two at
// least twice that, so a probe run stays short.
inline int64_t LabelSlots_Capacity(int32_t max_neighbours) {
  int64_t capacity = 16;
  while (capacity < 2 * static_cast<int64_t>(max_neighbours)) capacity *= 2;
  return capacity;
}

// slots: capacity zero-filled entries.
inline void LabelSlots_Init(LabelSlotTable* table, LabelSlot* slots, int64_t capacity) {
  uint32_t shift = 32;
  for (int64_t c = capacity; c > 1; c /= 2) --shift;
  *table = {slots, static_cast<uint32_t>(capacity - 1), shift, 0};
}

// Starts the labels of a new node.
inline void LabelSlots_NextNode(LabelSlotTable* table) {
  if (++table->stamp != 0) return;
  // The stamps wrapped: no slot may look written for the new node.
  std::memset(table->slots, 0, sizeof(LabelSlot) * (static_cast<size_t>(table->mask) + 1));
  table->stamp = 1;
}

// The place of label among the node's labels found so far (label_of, k of
// them), or -1 after recording that it will take place k.
inline int32_t LabelSlots_Find(LabelSlotTable* table, const int32_t* label_of, int32_t label, int32_t k) {
  uint32_t h = (static_cast<uint32_t>(label) * 2654435769u) >> table->shift;
  for (;; h = (h + 1) & table->mask) {
    LabelSlot& slot = table->slots[h];
    if (slot.stamp != table->stamp) {
      slot = {table->stamp, k};
      return -1;
    }
    if (label_of[slot.place] == label) return slot.place;
  }
}
