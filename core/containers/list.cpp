/*
 * Builds and edits a doubly linked list whose nodes come either from a block pool owned by the
 * list or one by one from the settings pool. The choice is made at creation and read back from
 * node_pool, so a node returns to where it came from. Removal and destruction both detach nodes
 * through one unlink step, which keeps the ends and the count in agreement. Removal hands the data
 * pointer back, and destruction passes it to an optional callback.
 */
#include "core/containers/list.h"

#include "core/containers/block_pool.h"
#include "host/host_block_guard.h"
#include "core/settings/ext_settings.h"
#include "host/host_kernel.h"
#include "host/status.h"

namespace {

// Out of memory is set first, so the failed allocations below need only return null.
List* create_list(GraphExtSettings* settings, bool with_node_pool, int64_t nodes_per_block, int32_t* status) {
  set_status(status, kStatusOutOfMemory);
  if (settings == nullptr) {
    set_status(status, kStatusBadArgument);
    return nullptr;
  }
  HostBlockGuard head(settings->pool, host_pool_alloc(settings->pool, sizeof(List), true));
  if (!head) return nullptr;
  // The ends and the count are not assigned here: the list relies on the block coming zeroed to
  // start empty.
  List* list = static_cast<List*>(head.get());
  list->settings = settings;
  if (with_node_pool) {
    list->node_pool = BlockPool_Create(settings, sizeof(ListNode), nodes_per_block);
    if (list->node_pool == nullptr) return nullptr;
  }
  set_status(status, kStatusOk);
  return static_cast<List*>(head.release());
}

void free_node(List* list, ListNode* node) {
  if (list->node_pool != nullptr) {
    BlockPool_Free(list->node_pool, node);
  } else {
    host_pool_free(list->settings->pool, node);
  }
}

// Detaches the node without freeing it. A sole node has two null neighbours, so first and last
// both become null.
void unlink(List* list, ListNode* node) {
  if (node->prev != nullptr) {
    node->prev->next = node->next;
  } else {
    list->first = node->next;
  }
  if (node->next != nullptr) {
    node->next->prev = node->prev;
  } else {
    list->last = node->prev;
  }
  --list->count;
}

}  // namespace

List* List_Create(GraphExtSettings* settings, int32_t* status) {
  return create_list(settings, true, kListNodesPerBlock, status);
}

List* List_CreatePlain(GraphExtSettings* settings, int32_t* status) {
  return create_list(settings, false, 0, status);
}

List* List_CreateSized(GraphExtSettings* settings, int64_t nodes_per_block, int32_t* status) {
  return create_list(settings, true, nodes_per_block, status);
}

void List_Destroy(List* list, ListDestroyFn callback) {
  if (list == nullptr) return;
  GraphExtSettings* settings = list->settings;
  while (list->first != nullptr) {
    ListNode* node = list->first;
    void* data = node->data;
    // The node is out of the list before the callback runs, and its data was read before the node
    // is freed.
    unlink(list, node);
    // Nodes of a node pool go with the pool below, at once rather than one search each.
    if (list->node_pool == nullptr) host_pool_free(settings->pool, node);
    if (callback != nullptr) callback(settings, data);
  }
  if (list->node_pool != nullptr) BlockPool_Destroy(list->node_pool);
  host_pool_free(settings->pool, list);
}

// A comparator reports a match with a non-zero value, unlike strcmp, where 0 means equal.
ListNode* List_Find(const List* list, const void* data, ListCompareFn compare) {
  if (list == nullptr) return nullptr;
  for (ListNode* node = list->first; node != nullptr; node = node->next) {
    if (compare == nullptr ? node->data == data : compare(node->data, data) != 0) return node;
  }
  return nullptr;
}

ListNode* List_FindIf(const List* list, void* argument, ListPredicateFn predicate) {
  if (list == nullptr || predicate == nullptr) return nullptr;
  for (ListNode* node = list->first; node != nullptr; node = node->next) {
    if (predicate(node->data, argument) != 0) return node;
  }
  return nullptr;
}

// The node must belong to this list, whose ends and count unlink changes. A null result can also
// mean that the node held null.
void* List_Remove(List* list, ListNode* node) {
  if (list == nullptr || node == nullptr) return nullptr;
  void* data = node->data;
  unlink(list, node);
  free_node(list, node);
  return data;
}

ListNode* List_Append(List* list, void* data, int32_t* status) {
  if (list == nullptr) {
    set_status(status, kStatusBadArgument);
    return nullptr;
  }
  // The head's count is 32-bit.
  if (list->count == INT32_MAX) {
    set_status(status, kStatusBadArgument);
    return nullptr;
  }
  ListNode* node = static_cast<ListNode*>(list->node_pool != nullptr
                                              ? BlockPool_Alloc(list->node_pool)
                                              : host_pool_alloc(list->settings->pool, sizeof(ListNode), true));
  if (node == nullptr) {
    set_status(status, kStatusOutOfMemory);
    return nullptr;
  }
  // The list is first changed below, so a failed allocation leaves it as it was.
  node->data = data;
  node->next = nullptr;
  node->prev = list->last;
  if (list->last != nullptr) {
    list->last->next = node;
  } else {
    list->first = node;
  }
  list->last = node;
  ++list->count;
  set_status(status, kStatusOk);
  return node;
}
