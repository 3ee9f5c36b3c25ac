/*
 * Prepares labels for partitioning by giving nodes with negative labels a group of their own.
 * Without such nodes the result borrows the host's array, which must then outlive it; otherwise it
 * owns a renumbered copy from the pool, released by the matching free function.
 */
#include "brontelk/src/centrality_groups/centr_group_labels.h"

#include <algorithm>

#include "host/host_kernel.h"
#include "host/status.h"

int32_t CentrGroupLabels_Make(HostPool* pool, int32_t node_count, const int32_t* labels, int32_t group_count,
                              CentrGroupLabels* out) {
  *out = CentrGroupLabels{labels, nullptr, -1};
  if (node_count <= 0 || labels == nullptr) return kStatusOk;
  const bool negative = std::any_of(labels, labels + node_count, [](int32_t label) { return label < 0; });
  if (!negative) return kStatusOk;
  auto* dense = static_cast<int32_t*>(host_pool_alloc(pool, sizeof(int32_t) * static_cast<size_t>(group_count), false));
  out->copy = static_cast<int32_t*>(host_pool_alloc(pool, sizeof(int32_t) * static_cast<size_t>(node_count), false));
  if (dense == nullptr || out->copy == nullptr) {
    if (dense != nullptr) host_pool_free(pool, dense);
    CentrGroupLabels_Free(pool, out);
    return kStatusOutOfMemory;
  }
  // Marks unused labels with -1 and used ones with 0, then numbers the used ones upwards. Labels
  // 5, -1, 2, 5 turn 2 into 0 and 5 into 1, giving 1, 2, 0, 1 with 2 as unlabelled.
  std::fill(dense, dense + group_count, -1);
  for (int32_t i = 0; i < node_count; ++i)
    if (labels[i] >= 0) dense[labels[i]] = 0;
  int32_t next = 0;
  for (int32_t value = 0; value < group_count; ++value)
    if (dense[value] == 0) dense[value] = next++;
  // At least one node is unlabelled, so next is below n.
  for (int32_t i = 0; i < node_count; ++i) out->copy[i] = labels[i] >= 0 ? dense[labels[i]] : next;
  host_pool_free(pool, dense);
  out->labels = out->copy;
  out->unlabelled = next;
  return kStatusOk;
}

void CentrGroupLabels_Free(HostPool* pool, CentrGroupLabels* labels) {
  if (labels->copy != nullptr) host_pool_free(pool, labels->copy);
  *labels = CentrGroupLabels{nullptr, nullptr, -1};
}
