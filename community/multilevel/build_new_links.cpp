/*
 * Sums the links between each pair of communities in an ordered tree, then walks the tree to write
 * them out. pair_links fills the tree and counts its nodes, and the count goes into the record
 * before the writers run, because fill_link_arrays sizes its arrays from it. The tree nodes come
 * from a pool of this call, while the arrays come from next's run pool and outlast it.
 */
#include "community/multilevel/build_new_links.h"

#include <optional>

#include "community/multilevel/multilevel_report.h"
#include "community/multilevel/problem_items.h"
#include "community/state/ferqon_nodes.h"
#include "community/state/link_bits.h"
#include "community/state/pool_array.h"
#include "core/util/clock.h"
#include "host/host_extension_guard.h"
#include "host/host_pool_guard.h"

namespace {

constexpr char16_t kTimeText[] = u"time in buildNewLinks: %6.3lf %6.3lf";

// One record of the aggregated-link file.
struct LinkFileRecord {
  int32_t from;
  int32_t to;
  double weight;
};
static_assert(sizeof(LinkFileRecord) == 16);

using PairNodes = FerqonNodeBlocks<CommunityPairNode>;

// Every link between two communities, once from its end in the lower one.
int32_t pair_links(const CommApp* current, FerqonTree* tree, PairNodes* nodes, int64_t* pairs) {
  // One unused node is kept in hand: it serves as the search key and, when the pair is new,
  // becomes the tree's node itself, so a repeated pair allocates nothing.
  CommunityPairNode* spare = nodes->take();
  if (spare == nullptr) return kStatusOutOfMemory;
  return ProblemItems_Walk(current, false, [&](int32_t node, const auto& items) {
    const int32_t first = current->node_records[node].community;
    for (int32_t k = 0; k < items.size(); ++k) {
      const int32_t second = current->node_records[items.neighbour(k)].community;
      // Drops links inside a community and the second sight of a link from its upper end: a link
      // between communities 2 and 5 is taken at 2 and skipped at 5.
      if (first >= second) continue;
      spare->first = first;
      spare->second = second;
      // The insert gives back the node that holds the key, which is spare itself just when the
      // pair was not in the tree yet.
      auto* holder = static_cast<CommunityPairNode*>(ferqon_insert(tree, spare));
      if (holder == spare) {
        ++*pairs;
        spare = nodes->take();
        if (spare == nullptr) return kStatusOutOfMemory;
      }
      // Serves new and repeated pairs alike, which relies on take handing out nodes whose weight
      // is 0.
      holder->weight += items.weight(k);
    }
    return kStatusOk;
  });
}

int32_t write_link_file(const CommApp* current, const NextLevelRecord* record, FerqonTree* tree,
                        RecordFile* link_file) {
  RecordFileWriter writer(link_file);
  int32_t code = writer.open(current->darse, current->hobrint, sizeof(LinkFileRecord));
  if (code == kStatusOk)
    code = FerqonNodes_Walk<CommunityPairNode>(tree, [&](int64_t, const CommunityPairNode& pair) {
      // The tree is ordered by the old community numbers, so from < to holds in the output as long
      // as community_to_new_node rises with the community number.
      const LinkFileRecord link{record->community_to_new_node[pair.first], record->community_to_new_node[pair.second],
                                pair.weight};
      return writer.append(&link);
    });
  return code == kStatusOk ? writer.finish() : code;
}

int32_t fill_link_arrays(const NextLevelRecord* record, FerqonTree* tree, CommApp* next) {
  const int64_t count = record->new_links;
  HostPool* pool = next->run_pool;
  if (!pool_array(pool, count, false, &next->from) || !pool_array(pool, count, false, &next->to) ||
      !pool_array(pool, count, false, &next->weights) ||
      !pool_array(pool, LinkBits_Bytes(count), false, &next->link_alive))
    return kStatusOutOfMemory;
  // Whole bytes are set, so bits past the last link in the final byte are 1 as well; readers must
  // bound themselves by the link count.
  for (int64_t b = 0; b < LinkBits_Bytes(count); ++b) next->link_alive[b] = 0xFF;
  next->has_weights = 1;
  return FerqonNodes_Walk<CommunityPairNode>(tree, [&](int64_t k, const CommunityPairNode& pair) {
    next->from[k] = record->community_to_new_node[pair.first];
    next->to[k] = record->community_to_new_node[pair.second];
    next->weights[k] = pair.weight;
    return kStatusOk;
  });
}

}  // namespace

int32_t buildNewLinks(CommApp* current, NextLevelRecord* record, RecordFile* link_file, CommApp* next) {
  const double start = Clock_Seconds(nullptr);
  HostPoolGuard pool("buildNewLinks");
  if (!pool) return kStatusOutOfMemory;
  std::optional<HostExtensionGuard> loaded;
  HostExtension* ferqon = current->ferqon;
  if (ferqon == nullptr) {
    loaded.emplace(kFerqonName);
    if (!*loaded) return kStatusOutOfMemory;
    ferqon = loaded->get();
  }
  // Declared after the extension guard and so destroyed before it: the tree has to go while the
  // extension it came from is still loaded.
  FerqonTreeHolder tree(ferqon_create_tree(ferqon, 2));
  if (!tree) return kStatusOutOfMemory;
  PairNodes nodes(pool.get());
  int64_t pairs = 0;
  int32_t code = pair_links(current, tree.get(), &nodes, &pairs);
  if (code != kStatusOk) return code;
  const double paired = Clock_Seconds(nullptr);
  record->new_links = pairs;
  code = link_file != nullptr ? write_link_file(current, record, tree.get(), link_file)
                              : fill_link_arrays(record, tree.get(), next);
  if (code != kStatusOk) return code;
  Multilevel_Debug(current, kTimeText, paired - start, Clock_Seconds(nullptr) - paired);
  return kStatusOk;
}
