/*
 * Folds the current level's adjacency into one link per pair of different communities. Each such
 * pair probes the tree with a spare node: a new pair keeps that node, a known one only adds its
 * weight. Once the pairs are counted, the next level's arrays are allocated and a walk over the
 * tree fills them, so the record's community_to_new_node must be ready before the call.
 */
#include "commlib/subsolver/build_new_links2.h"

#include "commlib/subsolver/sub_adjacency.h"
#include "community/multilevel/build_new_links.h"
#include "community/state/ferqon_nodes.h"
#include "community/state/pool_array.h"
#include "host/host_pool_guard.h"

int32_t buildNewLinks2(const CommApp* current, NextLevelRecord* record, CommApp* next) {
  HostPoolGuard pool("buildNewLinks2");
  if (!pool || current->ferqon == nullptr) return kStatusOutOfMemory;
  // Declared after the pool, so the tree goes before the nodes' pool.
  FerqonTreeHolder tree(ferqon_create_tree(current->ferqon, 2));
  if (!tree) return kStatusOutOfMemory;
  FerqonNodeBlocks<CommunityPairNode> nodes(pool.get());
  CommunityPairNode* spare = nodes.take();
  if (spare == nullptr) return kStatusOutOfMemory;
  int64_t pairs = 0;
  for (int32_t i = 0; i < current->nodes; ++i) {
    const int32_t first = current->node_records[i].community;
    bool out_of_memory = false;
    SubAdjacency_Each(current, i, [&](int32_t neighbour, double weight) {
      const int32_t second = current->node_records[neighbour].community;
      // An entry exists at both ends of a link; with communities 3 and 7 only the 3 to 7 direction
      // passes, so the weight counts once.
      if (out_of_memory || first >= second) return;
      spare->first = first;
      spare->second = second;
      auto* holder = static_cast<CommunityPairNode*>(ferqon_insert(tree.get(), spare));
      // The tree now holds the spare node itself, so the next entry needs another.
      if (holder == spare) {
        ++pairs;
        spare = nodes.take();
        out_of_memory = spare == nullptr;
      }
      holder->weight += weight;
    });
    if (out_of_memory) return kStatusOutOfMemory;
  }
  record->new_links = pairs;
  HostPool* home = next->run_pool;
  if (!pool_array(home, pairs, false, &next->from) || !pool_array(home, pairs, false, &next->to) ||
      !pool_array(home, pairs, false, &next->weights))
    return kStatusOutOfMemory;
  next->links = pairs;
  next->has_weights = 1;
  return FerqonNodes_Walk<CommunityPairNode>(tree.get(), [&](int64_t k, const CommunityPairNode& pair) {
    next->from[k] = record->community_to_new_node[pair.first];
    next->to[k] = record->community_to_new_node[pair.second];
    next->weights[k] = pair.weight;
    return kStatusOk;
  });
}
