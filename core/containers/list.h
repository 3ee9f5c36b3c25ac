// Doubly linked list of pointers: a graph's links in insertion order, pending
// attribute declarations and the block lists of the block pool.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

struct GraphExtSettings;
struct BlockPool;

struct ListNode {
  void* data;
  ListNode* next;
  ListNode* prev;
};
static_assert(offsetof(ListNode, data) == 0);
static_assert(offsetof(ListNode, next) == 8);
static_assert(offsetof(ListNode, prev) == 16);
static_assert(sizeof(ListNode) == 24);

// The first three fields sit where a node keeps data, next and prev, so the
// node accessors also read a head: data is the settings, next the first node,
// prev the last node.
struct List {
  GraphExtSettings* settings;
  ListNode* first;
  ListNode* last;
  int32_t count;
  int32_t reserved;
  BlockPool* node_pool;  // null: each node is a block of the settings pool
};
static_assert(offsetof(List, settings) == offsetof(ListNode, data));
static_assert(offsetof(List, first) == offsetof(ListNode, next));
static_assert(offsetof(List, last) == offsetof(ListNode, prev));
static_assert(offsetof(List, count) == 24);
static_assert(offsetof(List, reserved) == 28);
static_assert(offsetof(List, node_pool) == 32);
static_assert(sizeof(List) == 40);

constexpr int64_t kListNodesPerBlock = 100;

using ListDestroyFn = void (*)(GraphExtSettings* settings, void* data);
using ListCompareFn = int32_t (*)(const void* node_data, const void* data);
using ListPredicateFn = int32_t (*)(const void* node_data, void* argument);

List* List_Create(GraphExtSettings* settings, int32_t* status);
List* List_CreatePlain(GraphExtSettings* settings, int32_t* status);
List* List_CreateSized(GraphExtSettings* settings, int64_t nodes_per_block, int32_t* status);
void List_Destroy(List* list, ListDestroyFn callback);

namespace list_detail {
// Reads one pointer field of a node or a head without assuming which record it is.
inline void* pointer_at(const void* record, std::size_t offset) {
  if (record == nullptr) return nullptr;
  void* value;
  std::memcpy(&value, static_cast<const char*>(record) + offset, sizeof(value));
  return value;
}
}  // namespace list_detail

// Each accepts a ListNode or a List head; null gives null.
inline void* List_Data(const void* node_or_head) {
  return list_detail::pointer_at(node_or_head, offsetof(ListNode, data));
}
inline ListNode* List_Next(const void* node_or_head) {
  return static_cast<ListNode*>(list_detail::pointer_at(node_or_head, offsetof(ListNode, next)));
}
inline ListNode* List_Prev(const void* node_or_head) {
  return static_cast<ListNode*>(list_detail::pointer_at(node_or_head, offsetof(ListNode, prev)));
}

// Without a comparator the test is pointer identity.
ListNode* List_Find(const List* list, const void* data, ListCompareFn compare);
ListNode* List_FindIf(const List* list, void* argument, ListPredicateFn predicate);
void* List_Remove(List* list, ListNode* node);
ListNode* List_Append(List* list, void* data, int32_t* status);
