// Byte offsets of declared attributes, resolved once per traversal or search
// so that the inner loops read and write a row slot without a layout lookup.
// The checks are those of Graph_AttrSlot: a slot counts only when declared
// and wide enough for the value.
#pragma once

#include <cstdint>
#include <cstring>

#include "core/containers/attr_layout.h"

constexpr int64_t kNoAttrOffset = -1;

inline int64_t AttrLayout_SlotOffset(const AttrLayout* layout, int32_t id, int64_t size) {
  if (layout == nullptr || id < 0 || id > layout->highest_id || layout->offsets == nullptr) return kNoAttrOffset;
  const AttrEntry& entry = layout->offsets[id];
  if (entry.offset == kAttrAbsent || entry.size < size) return kNoAttrOffset;
  return entry.offset;
}

template <typename T>
inline T Attr_Read(const void* row, int64_t offset) {
  T value;
  std::memcpy(&value, static_cast<const char*>(row) + offset, sizeof(T));
  return value;
}

template <typename T>
inline void Attr_Write(void* row, int64_t offset, T value) {
  std::memcpy(static_cast<char*>(row) + offset, &value, sizeof(T));
}
