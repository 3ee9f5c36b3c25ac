// The engine's adjacency store: every worker packs the adjacency of its node
// range into large pages of a pool of its own, one record per node.
#pragma once

#include <cstddef>
#include <cstdint>

struct HostPool;
struct AdjacencyPage;

struct AdjacencyPageList {
  HostPool* pool;               // "CreateMemPage"
  int32_t page_count;           // at least 1 once built
  int32_t page_capacity;        // bytes of every page's data area
  AdjacencyPage* first_page;
  AdjacencyPage* current_page;  // the last page while building; the reading cursor afterwards
};

// A page: this head, then the records from byte 24; the data area (count,
// pad and records) starts at byte 16.
struct AdjacencyPage {
  void* data;               // the page + 16
  AdjacencyPage* next;      // null on the last page
  int32_t record_count;
  int32_t reserved;         // the records start on a multiple of 8
};
static_assert(offsetof(AdjacencyPage, data) == 0);
static_assert(offsetof(AdjacencyPage, next) == 8);
static_assert(offsetof(AdjacencyPage, record_count) == 16);
static_assert(sizeof(AdjacencyPage) == 24);

constexpr int64_t kAdjacencyPageHead = 16;      // bytes before the data area
constexpr int64_t kAdjacencyPageMinimum = 664000;

// A node record: node number, t, t neighbour ids, a gap to a multiple of 8, t weights.
constexpr int64_t AdjacencyRecord_WeightOffset(int64_t t) { return ((4 * t + 15) / 8) * 8; }
constexpr int64_t AdjacencyRecord_Bytes(int64_t t) { return AdjacencyRecord_WeightOffset(t) + 8 * t; }
static_assert(AdjacencyRecord_Bytes(0) == 8);
static_assert(AdjacencyRecord_Bytes(1) == 24);
static_assert(AdjacencyRecord_Bytes(3) == 48);

// One decoded record.
struct AdjacencyRecord {
  int32_t node;
  int32_t count;
  const int32_t* neighbours;
  const double* weights;
};

inline const uint8_t* AdjacencyPage_FirstRecord(const AdjacencyPage* page) {
  return reinterpret_cast<const uint8_t*>(page) + sizeof(AdjacencyPage);
}

// Decodes the record at the pointer and moves the pointer past it.
inline void nextNodeRecord(const uint8_t** cursor, AdjacencyRecord* record) {
  const auto* words = reinterpret_cast<const int32_t*>(*cursor);
  record->node = words[0];
  record->count = words[1];
  record->neighbours = words + 2;
  record->weights = reinterpret_cast<const double*>(*cursor + AdjacencyRecord_WeightOffset(record->count));
  *cursor += AdjacencyRecord_Bytes(record->count);
}

// Sets the reading cursor to the first page.
inline void rewindPages(AdjacencyPageList* list) { list->current_page = list->first_page; }

// The current page's record count and first record; the cursor moves to the next page.
inline void nextPage(AdjacencyPageList* list, int32_t* records, const uint8_t** first) {
  AdjacencyPage* page = list->current_page;
  *records = page->record_count;
  *first = AdjacencyPage_FirstRecord(page);
  list->current_page = page->next;
}

// Walks one page's records in order.
template <typename Visit>
void forEachRecord(const AdjacencyPage* page, Visit&& visit) {
  const uint8_t* cursor = AdjacencyPage_FirstRecord(page);
  AdjacencyRecord record;
  for (int32_t r = 0; r < page->record_count; ++r) {
    nextNodeRecord(&cursor, &record);
    visit(record);
  }
}

// Walks a list's pages in order with a cursor of its own, so walks of
// different lists may run at once; visit(page index, page) answers false to stop.
template <typename Visit>
bool forEachPage(const AdjacencyPageList& list, Visit&& visit) {
  const AdjacencyPage* page = list.first_page;
  for (int32_t p = 0; p < list.page_count && page != nullptr; ++p, page = page->next)
    if (!visit(p, page)) return false;
  return true;
}

// Every record of a list, in page order.
template <typename Visit>
void forEachNodeRecord(const AdjacencyPageList& list, Visit&& visit) {
  forEachPage(list, [&visit](int32_t, const AdjacencyPage* page) {
    forEachRecord(page, visit);
    return true;
  });
}
