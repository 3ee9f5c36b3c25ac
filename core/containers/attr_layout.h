// Numbered attributes of one row kind (the graph, its nodes or its links):
// declared first, then fixed once with an offset per id and a pool of rows.
#pragma once

#include <cstddef>
#include <cstdint>

struct GraphExtSettings;
struct List;
struct BlockPool;

// Type codes: 0 int32, 1 byte, 2 double, 3 and 4 8-byte values, 5 int64.
constexpr int32_t kAttrTypeInt32 = 0;
constexpr int32_t kAttrTypeByte = 1;
constexpr int32_t kAttrTypeDouble = 2;
constexpr int32_t kAttrTypeWord = 3;
constexpr int32_t kAttrTypeWord2 = 4;
constexpr int32_t kAttrTypeInt64 = 5;
constexpr int32_t kAttrTypeLast = kAttrTypeInt64;

// Offset of an id that is not declared.
constexpr int64_t kAttrAbsent = 123456789;

// An offset-table entry, and a pending declaration of the same form.
struct AttrEntry {
  int32_t id;
  int32_t reserved0;
  int64_t offset;
  uint8_t type;
  uint8_t reserved1;
  int16_t size;
  int32_t reserved2;
};
static_assert(offsetof(AttrEntry, id) == 0);
static_assert(offsetof(AttrEntry, offset) == 8);
static_assert(offsetof(AttrEntry, type) == 16);
static_assert(offsetof(AttrEntry, size) == 18);
static_assert(sizeof(AttrEntry) == 24);

struct AttrLayout {
  GraphExtSettings* settings;
  int32_t highest_id;  // -1 while none is declared
  int32_t reserved;
  int64_t row_size;    // the end of the last declared attribute
  List* pending;       // declarations while declaring; null once finalised
  AttrEntry* offsets;  // highest id + 1 entries once finalised
  BlockPool* row_pool;
};
static_assert(offsetof(AttrLayout, settings) == 0);
static_assert(offsetof(AttrLayout, highest_id) == 8);
static_assert(offsetof(AttrLayout, row_size) == 16);
static_assert(offsetof(AttrLayout, pending) == 24);
static_assert(offsetof(AttrLayout, offsets) == 32);
static_assert(offsetof(AttrLayout, row_pool) == 40);
static_assert(sizeof(AttrLayout) == 48);

AttrLayout* AttrLayout_Create(GraphExtSettings* settings, int32_t* status);
// 0 when declared or already pending (the first type stays); 0x803fc003 for
// a null or finalised layout, a negative id or a type outside 0 to 5.
int32_t AttrLayout_Declare(AttrLayout* layout, int32_t id, int32_t type);
// Without declarations nothing happens and the layout stays unfinalised.
int32_t AttrLayout_Finalize(AttrLayout* layout, int64_t rows_per_block);
int32_t AttrLayout_MaxId(const AttrLayout* layout);
int32_t AttrLayout_Has(const AttrLayout* layout, int32_t id);
void* AttrLayout_NewRow(AttrLayout* layout);
void AttrLayout_Destroy(AttrLayout* layout);

// One index into the offset table: every attribute read of the graph goes through it.
inline void* AttrLayout_Slot(const AttrLayout* layout, void* row, int32_t id) {
  if (layout == nullptr || row == nullptr || id < 0 || id > layout->highest_id || layout->offsets == nullptr) {
    return nullptr;
  }
  const int64_t offset = layout->offsets[id].offset;
  if (offset == kAttrAbsent) return nullptr;
  return static_cast<char*>(row) + offset;
}
