/*
 * Turns a run of attribute declarations into a fixed row format. Each declaration takes its offset
 * from the one before it on the pending list; AttrLayout_Finalize then copies them all into a
 * table indexed by id and creates the pool that rows are drawn from. Whether pending is null tells
 * the two phases apart, so declarations have to come before finalising and rows after it.
 */
#include "core/containers/attr_layout.h"

#include "core/containers/block_pool.h"
#include "host/host_block_guard.h"
#include "core/containers/list.h"
#include "core/settings/ext_settings.h"
#include "host/host_kernel.h"
#include "host/status.h"

namespace {

int32_t match_id(const void* declaration, void* id) {
  return static_cast<const AttrEntry*>(declaration)->id == *static_cast<int32_t*>(id) ? 1 : 0;
}

void free_declaration(GraphExtSettings* settings, void* declaration) {
  host_pool_free(settings->pool, declaration);
}

// Stepping back from the list itself gives its last node, as stepping forward from it gives the
// first in AttrLayout_Finalize. AttrLayout_Declare takes a null result to mean an empty list.
const AttrEntry* last_pending(const AttrLayout* layout) {
  return static_cast<const AttrEntry*>(List_Data(List_Prev(layout->pending)));
}

// For a value of 0 or more and a positive multiple: 5 rounded to 4 is (5 + 3) / 4 * 4 = 8, and 8
// stays 8.
int64_t round_up(int64_t value, int64_t multiple) { return (value + multiple - 1) / multiple * multiple; }

}  // namespace

AttrLayout* AttrLayout_Create(GraphExtSettings* settings, int32_t* status) {
  int32_t local = kStatusOk;
  if (status == nullptr) status = &local;
  *status = kStatusOutOfMemory;
  if (settings == nullptr) {
    *status = kStatusBadArgument;
    return nullptr;
  }
  HostBlockGuard record(settings->pool, host_pool_alloc(settings->pool, sizeof(AttrLayout), true));
  if (!record) return nullptr;
  AttrLayout* layout = static_cast<AttrLayout*>(record.get());
  layout->settings = settings;
  layout->highest_id = -1;
  // A layout without its pending list would read as finalised; give it up instead.
  layout->pending = List_Create(settings, status);
  if (layout->pending == nullptr) return nullptr;
  *status = kStatusOk;
  return static_cast<AttrLayout*>(record.release());
}

int32_t AttrLayout_Declare(AttrLayout* layout, int32_t id, int32_t type) {
  if (layout == nullptr || id < 0 || layout->pending == nullptr || type < 0 || type > kAttrTypeLast) {
    return kStatusBadArgument;
  }
  if (List_FindIf(layout->pending, &id, match_id) != nullptr) return kStatusOk;

  const AttrEntry* last = last_pending(layout);
  // A byte, an int32, a byte and a double declared in that order get offsets 0, 4, 8 and 16, and
  // the row ends at 24.
  const int64_t base = last == nullptr ? 0 : last->offset + last->size;
  HostPool* host = layout->settings->pool;
  HostBlockGuard record(host, host_pool_alloc(host, sizeof(AttrEntry), true));
  if (!record) return kStatusOutOfMemory;
  AttrEntry* declaration = static_cast<AttrEntry*>(record.get());
  declaration->id = id;
  declaration->type = static_cast<uint8_t>(type);
  if (type == kAttrTypeInt32) {
    declaration->offset = round_up(base, 4);
    declaration->size = 4;
  } else if (type == kAttrTypeByte) {
    declaration->offset = base;
    declaration->size = 1;
  } else {
    declaration->offset = round_up(base, 8);
    declaration->size = 8;
  }
  int32_t status = kStatusOk;
  // Until the append succeeds the guard owns the record and frees it on return; afterwards the
  // list does.
  if (List_Append(layout->pending, declaration, &status) == nullptr) return status;
  record.release();
  // Raised only now, so a failed declaration leaves no trace in the highest id.
  if (id > layout->highest_id) layout->highest_id = id;
  return kStatusOk;
}

int32_t AttrLayout_Finalize(AttrLayout* layout, int64_t rows_per_block) {
  if (layout == nullptr || layout->pending == nullptr) return kStatusBadArgument;
  if (layout->highest_id < 0) return kStatusOk;

  const AttrEntry* last = last_pending(layout);
  const int64_t row_size = last->offset + last->size;
  // BlockPool_Create takes the item size as an int32_t, so a longer row is refused before the cast
  // below could truncate it.
  if (row_size > INT32_MAX) return kStatusBadArgument;
  HostPool* host = layout->settings->pool;
  // Sized by the highest id, not by the number of declarations: ids 2 and 120 alone take 121
  // entries.
  const int64_t entries = static_cast<int64_t>(layout->highest_id) + 1;
  HostBlockGuard table(host, host_pool_alloc(host, static_cast<size_t>(entries) * sizeof(AttrEntry), true));
  if (!table) return kStatusOutOfMemory;
  // The row pool comes before the pending list goes, so a failure leaves the layout still declaring.
  BlockPool* row_pool = BlockPool_Create(layout->settings, static_cast<int32_t>(row_size), rows_per_block);
  if (row_pool == nullptr) return kStatusOutOfMemory;

  AttrEntry* offsets = static_cast<AttrEntry*>(table.release());
  // The zero fill cannot mark undeclared ids, since 0 is the offset of the first attribute.
  for (int64_t i = 0; i < entries; ++i) offsets[i].offset = kAttrAbsent;
  for (ListNode* node = List_Next(layout->pending); node != nullptr; node = List_Next(node)) {
    const AttrEntry* declaration = static_cast<const AttrEntry*>(List_Data(node));
    offsets[declaration->id] = *declaration;
    // Offsets rise along the list, so the value left by the last pass is the end of the row.
    layout->row_size = declaration->offset + declaration->size;
  }
  List_Destroy(layout->pending, free_declaration);
  layout->pending = nullptr;
  layout->offsets = offsets;
  layout->row_pool = row_pool;
  return kStatusOk;
}

int32_t AttrLayout_MaxId(const AttrLayout* layout) { return layout == nullptr ? -1 : layout->highest_id; }

int32_t AttrLayout_Has(const AttrLayout* layout, int32_t id) {
  if (layout == nullptr || id < 0) return 0;
  if (layout->pending != nullptr) {
    return List_FindIf(layout->pending, &id, match_id) != nullptr ? 1 : 0;
  }
  if (layout->offsets == nullptr || id > layout->highest_id) return 0;
  return layout->offsets[id].offset != kAttrAbsent ? 1 : 0;
}

// Null before finalising as well as when memory runs out. The pool does not clear a slot it
// reuses, so such a row holds old values until the caller writes them.
void* AttrLayout_NewRow(AttrLayout* layout) {
  if (layout == nullptr || layout->row_pool == nullptr) return nullptr;
  return BlockPool_Alloc(layout->row_pool);
}

// Rows go with their pool, so pointers from AttrLayout_NewRow end here too.
void AttrLayout_Destroy(AttrLayout* layout) {
  if (layout == nullptr) return;
  HostPool* host = layout->settings->pool;
  if (layout->offsets != nullptr) host_pool_free(host, layout->offsets);
  List_Destroy(layout->pending, free_declaration);
  if (layout->row_pool != nullptr) BlockPool_Destroy(layout->row_pool);
  host_pool_free(host, layout);
}
